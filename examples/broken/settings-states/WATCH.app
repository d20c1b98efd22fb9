; Counter wristapp, bundled with Quillon as an example
[WristApp]
Name=Counter
Description = "Counts seconds from 0 to 99"
Line1=COUNTER
Line2=START/STOP
Version Required=2.0
PAR=WATCH.PAR
CODE=WATCH.COD
DB=WATCH.DB
Password Support=No
App Interface=Yes
