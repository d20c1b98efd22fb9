; Lap counter wristapp, bundled with Quillon as an example for the memory map
[WristApp]
Name=Laps
Description = "Counts laps"
Line1=LAPS
Line2=START/STOP
Version Required=2.0
PAR=LAPS.PAR
CODE=LAPS.COD
DB=LAPS.DB
Password Support=No
App Interface=No
