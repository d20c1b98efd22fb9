// SPDX-License-Identifier: MIT
// quillon-make-examples: writes the bundled example files into a directory.
//
//   quillon-make-examples OUTDIR
//
// writes OUTDIR/labels.cfg, the wristapp OUTDIR/wristapp/WATCH.*, the periodic task
// OUTDIR/task/TICK.* and OUTDIR/wristapp-nop/WATCH.*, the wristapp built again with one NOP more
// in its COMMON block: the example of two builds for quillon-report --compare; the wristapp
// OUTDIR/wristapp-laps/LAPS.* and the periodic task OUTDIR/task-chime/CHIME.*, whose memory map
// and control flow show faults; and under OUTDIR/broken/ one small build per rule of
// quillon-report --check that breaks it. This file is their source: the code blocks below are
// written one instruction per line, its bytes followed by its assembly text, and jump targets are
// labels whose displacements are worked out from the label
// positions when the blocks are assembled. Text files get CR LF line ends, as the watch's build
// environment writes them.
//
// The wristapp WATCH is a counter of seconds from 0 to 99: its background handler counts while the
// running flag is set, STATE 0 (stopped) resets the count and starts it, STATE 1 (running) stops
// it. The periodic task TICK keeps uptime counters and four countdown timers. LAPS counts laps;
// CHIME sounds a chime every hour.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A named address of the watch.
struct Symbol {
  std::string name;
  int address;
};

// One line of a code block: a label or an instruction. An instruction is its opcode bytes, and
// for jumps and memory operands the symbol whose displacement or address follows them.
struct Line {
  enum class Kind { Label, Local, Plain, Relative8, Relative16, Address16 };

  Line(std::initializer_list<std::uint8_t> instruction) : bytes(instruction) {}
  Line(Kind k, Bytes opcode, std::string symbol)
      : kind(k), bytes(std::move(opcode)), name(std::move(symbol)) {}
  Line(Kind k, Bytes opcode, int address) : kind(k), bytes(std::move(opcode)), fixed(address) {}

  int Size() const {
    switch (kind) {
      case Kind::Label:
      case Kind::Local:
        return 0;
      case Kind::Plain:
        return static_cast<int>(bytes.size());
      case Kind::Relative8:
        return static_cast<int>(bytes.size()) + 1;
      case Kind::Relative16:
      case Kind::Address16:
        return static_cast<int>(bytes.size()) + 2;
    }
    return 0;
  }

  Kind kind = Kind::Plain;
  Bytes bytes;
  std::string name;  // the symbol, or empty for a target given by its address
  int fixed = -1;
};

// A label that labels.cfg names.
Line Label(std::string name) {
  return {Line::Kind::Label, {}, std::move(name)};
}
// A label for jumps inside its own block only, left out of labels.cfg: another block loaded over
// the same addresses starts an instruction there, which the label would name.
Line Local(std::string name) {
  return {Line::Kind::Local, {}, std::move(name)};
}
// The opcode, then a signed byte: target = address of that byte + displacement, so a JRS behind
// the prefix CE reaches one byte further than the same displacement without it.
Line Rel8(Bytes opcode, std::string target) {
  return {Line::Kind::Relative8, std::move(opcode), std::move(target)};
}
// The same, to an address that no label of the block's own names.
Line Rel8(Bytes opcode, int target) {
  return {Line::Kind::Relative8, std::move(opcode), target};
}
// The opcode, then a 16-bit displacement, low byte first, counted from its high byte.
Line Rel16(Bytes opcode, std::string target) {
  return {Line::Kind::Relative16, std::move(opcode), std::move(target)};
}
// The opcode, then the symbol's address, low byte first.
Line Addr16(Bytes opcode, std::string symbol) {
  return {Line::Kind::Address16, std::move(opcode), std::move(symbol)};
}

// A code block and the address it runs at.
struct Block {
  std::string name;
  int origin;
  std::vector<Line> lines;
};

// The tables below are laid out by hand, one instruction per line.
// clang-format off

// ---- The watch -------------------------------------------------------------------------------

constexpr int kBackgroundAddress = 0x1000;
constexpr int kStateManagerAddress = 0x1400;
constexpr int kTaskCodeLoadAddress = 0xF31A;

// Vectors of the watch's system routines, called with CALL [vector].
const std::vector<Symbol> kSystemVectors = {
    {"SysRefresh", 0x0040},   // redraws the display from the digit buffer
    {"SysBeep", 0x0042},      // sounds a short beep
    {"SysSetState", 0x0044},  // makes the state in A the wristapp's next state
};

const std::vector<Symbol> kWatchRam = {
    {"AppCounter", 0x0210},  // the count, 0 to 99
    {"AppFlags", 0x0211},    // bit 0: counting
    {"Digits", 0x0220},      // the six display digits
    {"DigitTens", 0x0224},
    {"DigitUnits", 0x0225},
};

const std::vector<Symbol> kTickRam = {
    {"TickSeconds", 0x0280},
    {"TickMinutes", 0x0281},
    {"TickHours", 0x0282},
    {"TickFlags", 0x0283},   // bit 0: hourly beep
    {"TickDays", 0x0284},    // a word
    {"TickTimers", 0x0288},  // four countdown timers, in seconds
};

// ---- Wristapp WATCH --------------------------------------------------------------------------

// Loaded at the background address: the background handler and the routines the states share.
const Block kCommon{"COMMON", kBackgroundAddress, {
    Label("Background"),
    Addr16({0xCE, 0xD0}, "AppFlags"),    // LD A, [AppFlags]
    {0x96, 0x01},                        // BIT A, #01H
    Rel8({0xE6}, "BackgroundDone"),      // JRS Z, BackgroundDone
    Addr16({0xCE, 0xD0}, "AppCounter"),  // LD A, [AppCounter]
    {0x80},                              // INC A
    {0x32, 0x64},                        // CP A, #64H
    Rel8({0xE4}, "BackgroundStore"),     // JRS C, BackgroundStore
    {0x38},                              // XOR A, A
    Label("BackgroundStore"),
    Addr16({0xCE, 0xD4}, "AppCounter"),  // LD [AppCounter], A
    Rel16({0xF2}, "ShowCounter"),        // CARL ShowCounter
    Label("BackgroundDone"),
    {0xF8},                              // RET

    Label("ShowCounter"),                // the count as two digits
    Addr16({0xCE, 0xD0}, "AppCounter"),  // LD A, [AppCounter]
    {0xB1, 0x00},                        // LD B, #00H
    Label("TensLoop"),
    {0x32, 0x0A},                        // CP A, #0AH
    Rel8({0xCE, 0xE0}, "TensDone"),      // JRS LT, TensDone
    {0x12, 0x0A},                        // SUB A, #0AH
    {0x81},                              // INC B
    Rel8({0xF1}, "TensLoop"),            // JRS TensLoop
    Label("TensDone"),
    Addr16({0xCE, 0xD4}, "DigitUnits"),  // LD [DigitUnits], A
    Addr16({0xCE, 0xD5}, "DigitTens"),   // LD [DigitTens], B
    Addr16({0xFB}, "SysRefresh"),        // CALL [SysRefresh]
    {0xF8},                              // RET

    Label("ClearDigits"),                // all six digits to 0
    Addr16({0xC5}, "Digits"),            // LDw HL, #Digits
    {0xB1, 0x06},                        // LD B, #06H
    {0x38},                              // XOR A, A
    Label("ClearLoop"),
    {0x68},                              // LD [HL], A
    {0x91},                              // INCw HL
    Rel8({0xF5}, "ClearLoop"),           // DJR NZ, ClearLoop
    {0xF8},                              // RET
}};

// The state handlers are entered with the event in A: 01H the state was entered, 02H the
// start/stop key, 03H the reset key.

// STATE 0, stopped: shows the count; the reset key clears it, the start/stop key starts counting.
const Block kStopped{"STATE 0", kStateManagerAddress, {
    Label("StateEntry"),
    {0x32, 0x01},                        // CP A, #01H
    Rel8({0xE7}, "stopped_key"),         // JRS NZ, stopped_key
    Addr16({0xCE, 0xD0}, "AppFlags"),    // LD A, [AppFlags]
    {0x22, 0xFE},                        // AND A, #FEH
    Addr16({0xCE, 0xD4}, "AppFlags"),    // LD [AppFlags], A
    Rel16({0xF3}, "ShowCounter"),        // JRL ShowCounter
    Local("stopped_key"),
    {0x32, 0x03},                        // CP A, #03H
    Rel8({0xE7}, "StoppedStart"),        // JRS NZ, StoppedStart
    {0x38},                              // XOR A, A
    Addr16({0xCE, 0xD4}, "AppCounter"),  // LD [AppCounter], A
    Rel16({0xF2}, "ClearDigits"),        // CARL ClearDigits
    Rel16({0xF3}, "ShowCounter"),        // JRL ShowCounter
    Label("StoppedStart"),
    {0x32, 0x02},                        // CP A, #02H
    Rel8({0xE7}, "StoppedDone"),         // JRS NZ, StoppedDone
    {0xB0, 0x01},                        // LD A, #01H
    Addr16({0xFB}, "SysSetState"),       // CALL [SysSetState]
    Label("StoppedDone"),
    {0xF8},                              // RET
}};

// STATE 1, running: sets the counting flag with a beep; the start/stop key stops counting.
const Block kRunning{"STATE 1", kStateManagerAddress, {
    Label("StateEntry"),
    {0x32, 0x01},                        // CP A, #01H
    Rel8({0xE7}, "RunningKey"),          // JRS NZ, RunningKey
    Addr16({0xCE, 0xD0}, "AppFlags"),    // LD A, [AppFlags]
    {0x2A, 0x01},                        // OR A, #01H
    Addr16({0xCE, 0xD4}, "AppFlags"),    // LD [AppFlags], A
    Addr16({0xFB}, "SysBeep"),           // CALL [SysBeep]
    {0xF8},                              // RET
    Label("RunningKey"),
    {0x32, 0x02},                        // CP A, #02H
    Rel8({0xE7}, "RunningDone"),         // JRS NZ, RunningDone
    {0xB0, 0x00},                        // LD A, #00H
    Addr16({0xFB}, "SysSetState"),       // CALL [SysSetState]
    Label("RunningDone"),
    {0xF8},                              // RET
}};

// ---- Periodic task TICK ----------------------------------------------------------------------

// Every second: the seconds counter and the countdown timers, with a beep when one runs out.
const Block kSecond{"SECOND", kTaskCodeLoadAddress, {
    Label("TaskEntry"),
    Addr16({0xCE, 0xD0}, "TickSeconds"),  // LD A, [TickSeconds]
    {0x80},                               // INC A
    {0x32, 0x3C},                         // CP A, #3CH
    Rel8({0xE4}, "second_store"),         // JRS C, second_store
    {0x38},                               // XOR A, A
    Local("second_store"),
    Addr16({0xCE, 0xD4}, "TickSeconds"),  // LD [TickSeconds], A
    Addr16({0xC6}, "TickTimers"),         // LDw IX, #TickTimers
    {0xB1, 0x04},                         // LD B, #04H
    Label("TimerLoop"),
    {0x46},                               // LD A, [IX]
    {0x28},                               // OR A, A
    Rel8({0xE6}, "TimerNext"),            // JRS Z, TimerNext
    {0x88},                               // DEC A
    {0x60},                               // LD [IX], A
    Rel8({0xE7}, "TimerNext"),            // JRS NZ, TimerNext
    {0xA0},                               // PUSHw BA
    {0xA2},                               // PUSHw IX
    Addr16({0xFB}, "SysBeep"),            // CALL [SysBeep]
    {0xAA},                               // POPw IX
    {0xA8},                               // POPw BA
    Label("TimerNext"),
    {0x92},                               // INCw IX
    Rel8({0xF5}, "TimerLoop"),            // DJR NZ, TimerLoop
    {0xF8},                               // RET
}};

// Every minute: the minutes counter.
const Block kMinute{"MINUTE", kTaskCodeLoadAddress, {
    Label("TaskEntry"),
    Addr16({0xCE, 0xD0}, "TickMinutes"),  // LD A, [TickMinutes]
    {0x80},                               // INC A
    {0x32, 0x3C},                         // CP A, #3CH
    Rel8({0xE4}, "minute_store"),         // JRS C, minute_store
    {0x38},                               // XOR A, A
    Local("minute_store"),
    Addr16({0xCE, 0xD4}, "TickMinutes"),  // LD [TickMinutes], A
    {0xF8},                               // RET
}};

// Every hour: the hours counter, and a beep when the hourly beep is on.
const Block kHour{"HOUR", kTaskCodeLoadAddress, {
    Label("TaskEntry"),
    Addr16({0xCE, 0xD0}, "TickHours"),    // LD A, [TickHours]
    {0x80},                               // INC A
    {0x32, 0x18},                         // CP A, #18H
    Rel8({0xE4}, "hour_store"),           // JRS C, hour_store
    {0x38},                               // XOR A, A
    Local("hour_store"),
    Addr16({0xCE, 0xD4}, "TickHours"),    // LD [TickHours], A
    Addr16({0xCE, 0xD0}, "TickFlags"),    // LD A, [TickFlags]
    {0x96, 0x01},                         // BIT A, #01H
    Rel8({0xE6}, "hour_done"),            // JRS Z, hour_done
    Addr16({0xFB}, "SysBeep"),            // CALL [SysBeep]
    Local("hour_done"),
    {0xF8},                               // RET
}};

// Every day: the 16-bit days counter.
const Block kDay{"DAY", kTaskCodeLoadAddress, {
    Label("TaskEntry"),
    Addr16({0xB8}, "TickDays"),           // LDw BA, [TickDays]
    {0x90},                               // INCw BA
    Addr16({0xBC}, "TickDays"),           // LDw [TickDays], BA
    {0xF8},                               // RET
}};

// ---- Examples for the memory map and control flow --------------------------------------------
//
// Two small builds with faults of the kind the memory map and the control flow show, each in a
// folder of its own. Their code and variables lie clear of the addresses the examples above name.

constexpr int kLapsBackgroundAddress = 0x2000;
constexpr int kLapsStateManagerAddress = 0x2030;

const std::vector<Symbol> kLapsRam = {
    {"LapsFlags", 0x0300},  // bit 0: timing
    {"LapsTicks", 0x0301},  // seconds of the running lap
    {"LapsCount", 0x0302},  // laps taken
};

const std::vector<Symbol> kChimeRam = {
    {"ChimeFlags", 0x0310},  // bit 0: chime on
    {"ChimeCount", 0x0311},  // minutes since the last chime
};

// Wristapp LAPS, a lap counter. Its COMMON block has grown past the state manager address: its
// last routine, LapsReset, runs into the STATE area, where each state's code overwrites it.
const Block kLapsCommon{"COMMON", kLapsBackgroundAddress, {
    Label("LapsBackground"),
    Addr16({0xCE, 0xD0}, "LapsFlags"),   // LD A, [LapsFlags]
    {0x96, 0x01},                        // BIT A, #01H
    Rel8({0xE6}, "LapsIdle"),            // JRS Z, LapsIdle
    Addr16({0xCE, 0xD0}, "LapsTicks"),   // LD A, [LapsTicks]
    {0x80},                              // INC A
    Addr16({0xCE, 0xD4}, "LapsTicks"),   // LD [LapsTicks], A
    Rel16({0xF2}, "LapsShow"),           // CARL LapsShow
    Label("LapsIdle"),
    {0xF8},                              // RET

    Label("LapsShow"),                   // the lap count in the units digit
    Addr16({0xCE, 0xD0}, "LapsCount"),   // LD A, [LapsCount]
    Addr16({0xCE, 0xD4}, "DigitUnits"),  // LD [DigitUnits], A
    Addr16({0xFB}, "SysRefresh"),        // CALL [SysRefresh]
    {0xF8},                              // RET

    Label("LapsReset"),                  // no laps, no ticks, not timing
    {0x38},                              // XOR A, A
    Addr16({0xCE, 0xD4}, "LapsCount"),   // LD [LapsCount], A
    Addr16({0xCE, 0xD4}, "LapsTicks"),   // LD [LapsTicks], A
    Addr16({0xCE, 0xD4}, "LapsFlags"),   // LD [LapsFlags], A
    Addr16({0xCE, 0xD4}, "DigitUnits"),  // LD [DigitUnits], A
    Addr16({0xFB}, "SysRefresh"),        // CALL [SysRefresh]
    Addr16({0xFB}, "SysBeep"),           // CALL [SysBeep]
    {0xF8},                              // RET
}};

// STATE 0, stopped: the start/stop key starts timing, the reset key clears the laps.
const Block kLapsStopped{"STATE 0", kLapsStateManagerAddress, {
    Label("LapsEntry"),
    {0x32, 0x01},                        // CP A, #01H
    Rel8({0xE7}, "stopped_key"),         // JRS NZ, stopped_key
    Rel16({0xF3}, "LapsShow"),           // JRL LapsShow
    Local("stopped_key"),
    {0x32, 0x02},                        // CP A, #02H
    Rel8({0xE7}, "stopped_reset"),       // JRS NZ, stopped_reset
    Addr16({0xCE, 0xD0}, "LapsFlags"),   // LD A, [LapsFlags]
    {0x2A, 0x01},                        // OR A, #01H
    Addr16({0xCE, 0xD4}, "LapsFlags"),   // LD [LapsFlags], A
    {0xB0, 0x01},                        // LD A, #01H
    Addr16({0xFB}, "SysSetState"),       // CALL [SysSetState]
    {0xF8},                              // RET
    Local("stopped_reset"),
    {0x32, 0x03},                        // CP A, #03H
    Rel8({0xE7}, "stopped_done"),        // JRS NZ, stopped_done
    Rel16({0xF2}, "LapsReset"),          // CARL LapsReset
    Local("stopped_done"),
    {0xF8},                              // RET
    Local("stopped_lap"),                // a lap taken: counted and shown
    Addr16({0xCE, 0xD0}, "LapsCount"),   // LD A, [LapsCount]
    {0x80},                              // INC A
    Addr16({0xCE, 0xD4}, "LapsCount"),   // LD [LapsCount], A
    Rel16({0xF3}, "LapsShow"),           // JRL LapsShow
}};

// STATE 1, timing: the start/stop key stops, the lap key takes a lap, with a jump to the lap
// routine that only STATE 0 holds: beyond STATE 1's own end.
const Block kLapsTiming{"STATE 1", kLapsStateManagerAddress, {
    Label("LapsEntry"),
    {0x32, 0x02},                        // CP A, #02H
    Rel8({0xE7}, "timing_lap"),          // JRS NZ, timing_lap
    {0xB0, 0x00},                        // LD A, #00H
    Addr16({0xFB}, "SysSetState"),       // CALL [SysSetState]
    {0xF8},                              // RET
    Local("timing_lap"),
    {0x32, 0x04},                        // CP A, #04H
    Rel8({0xE6}, 0x2053),                // JRS Z, 2053H
    {0xF8},                              // RET
}};

// Periodic task CHIME, a chime every hour that can be turned off.
const Block kChimeSecond{"SECOND", kTaskCodeLoadAddress, {
    Label("TaskEntry"),
    Addr16({0xCE, 0xD0}, "ChimeFlags"),  // LD A, [ChimeFlags]
    {0x96, 0x01},                        // BIT A, #01H
    Rel8({0xE7}, 0xF31C),                // JRS NZ, F31CH: into the LD above, past its opcode
    {0xF8},                              // RET
}};

const Block kChimeMinute{"MINUTE", kTaskCodeLoadAddress, {
    Label("TaskEntry"),
    Addr16({0xCE, 0xD0}, "ChimeCount"),  // LD A, [ChimeCount]
    {0x80},                              // INC A
    Addr16({0xCE, 0xD4}, "ChimeCount"),  // LD [ChimeCount], A
    {0xF8},                              // RET
    {0xB0, 0x00},                        // LD A, #00H: left over, no path reaches it
    Addr16({0xCE, 0xD4}, "ChimeCount"),  // LD [ChimeCount], A
    {0xF8},                              // RET
}};

const Block kChimeHour{"HOUR", kTaskCodeLoadAddress, {
    Label("TaskEntry"),
    Addr16({0xCE, 0xD0}, "ChimeFlags"),  // LD A, [ChimeFlags]
    {0x96, 0x01},                        // BIT A, #01H
    Rel8({0xE6}, "chime_done"),          // JRS Z, chime_done
    {0xB0, 0x00},                        // LD A, #00H
    Addr16({0xCE, 0xD4}, "ChimeCount"),  // LD [ChimeCount], A
    Addr16({0xFB}, "SysBeep"),           // CALL [SysBeep]
    Local("chime_done"),
    {0xF8},                              // RET
}};

const Block kChimeDay{"DAY", kTaskCodeLoadAddress, {
    Label("TaskEntry"),
    {0xF8},                              // RET
}};

// clang-format on

// ---- Assembly --------------------------------------------------------------------------------

std::string Hex4(int value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}

struct Assembled {
  Bytes code;
  std::vector<int> starts;     // the address of every instruction
  std::vector<Symbol> labels;  // the labels for labels.cfg
};

int Lookup(const std::map<std::string, int>& locals, const std::map<std::string, int>& globals,
           const std::string& name, const Block& block) {
  if (auto it = locals.find(name); it != locals.end()) return it->second;
  if (auto it = globals.find(name); it != globals.end()) return it->second;
  throw std::runtime_error(block.name + ": unknown label " + name);
}

// Assembles the blocks together, so that a block can jump to a label of another block.
std::vector<Assembled> Assemble(const std::vector<const Block*>& blocks,
                                const std::vector<Symbol>& data) {
  // One name per address and one address per name, as labels.cfg can only hold that.
  std::map<std::string, int> globals;
  std::map<int, std::string> names;
  auto define = [&](const std::string& name, int address, const std::string& where) {
    auto [it, added] = globals.emplace(name, address);
    auto [at, named] = names.emplace(address, name);
    if ((!added && it->second != address) || (!named && at->second != name))
      throw std::runtime_error(where + ": label " + name + " clashes with another");
  };
  for (const Symbol& symbol : data) define(symbol.name, symbol.address, "data");

  std::vector<std::map<std::string, int>> locals(blocks.size());
  std::vector<Assembled> result(blocks.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    int address = blocks[b]->origin;
    for (const Line& line : blocks[b]->lines) {
      if (line.kind == Line::Kind::Label) {
        define(line.name, address, blocks[b]->name);
        result[b].labels.push_back({line.name, address});
      } else if (line.kind == Line::Kind::Local) {
        if (!locals[b].emplace(line.name, address).second)
          throw std::runtime_error(blocks[b]->name + ": label " + line.name + " twice");
      } else {
        result[b].starts.push_back(address);
      }
      address += line.Size();
    }
  }

  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const Block& block = *blocks[b];
    Bytes& code = result[b].code;
    for (const Line& line : block.lines) {
      if (line.kind == Line::Kind::Label || line.kind == Line::Kind::Local) continue;
      const int address = block.origin + static_cast<int>(code.size());
      const int last = address + line.Size() - 1;
      code.insert(code.end(), line.bytes.begin(), line.bytes.end());
      if (line.kind == Line::Kind::Plain) continue;
      const int target =
          line.name.empty() ? line.fixed : Lookup(locals[b], globals, line.name, block);
      if (line.kind == Line::Kind::Relative8) {
        const int displacement = target - last;
        if (displacement < -128 || displacement > 127)
          throw std::runtime_error(block.name + ": " +
                                   (line.name.empty() ? Hex4(target) : line.name) +
                                   " out of reach of a short jump");
        code.push_back(static_cast<std::uint8_t>(displacement & 0xFF));
      } else {
        const int value = line.kind == Line::Kind::Relative16 ? target - last : target;
        code.push_back(static_cast<std::uint8_t>(value & 0xFF));
        code.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
      }
    }
  }

  // A labels.cfg label shows in front of every instruction listed at its address, so no other
  // block loaded over that address may start an instruction there.
  for (const Assembled& block : result) {
    for (const Symbol& label : block.labels) {
      for (std::size_t other = 0; other < blocks.size(); ++other) {
        const Assembled& overlay = result[other];
        const bool named = std::any_of(overlay.labels.begin(), overlay.labels.end(),
                                       [&](const Symbol& own) { return own.name == label.name; });
        const bool starts = std::find(overlay.starts.begin(), overlay.starts.end(),
                                      label.address) != overlay.starts.end();
        if (starts && !named)
          throw std::runtime_error(label.name + " would name an instruction of " +
                                   blocks[other]->name);
      }
    }
  }
  return result;
}

// ---- Files -----------------------------------------------------------------------------------

void PutByte(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value));
}
void PutWord(Bytes& out, int value) {
  PutByte(out, value & 0xFF);
  PutByte(out, (value >> 8) & 0xFF);
}

// A code block record: its size word, a reserved byte and the code.
Bytes CodeRecord(const Bytes& code) {
  Bytes record;
  PutWord(record, static_cast<int>(code.size()) + 3);
  PutByte(record, 0x00);
  record.insert(record.end(), code.begin(), code.end());
  return record;
}

std::string TextFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

Bytes ParameterBlock(int codeHeap, int stateManagerAddress, int backgroundAddress) {
  Bytes par;
  PutByte(par, 0x10);                 // CoreAppSystemDataOffset
  PutByte(par, 1);                    // NbResTOD
  PutByte(par, 0);                    // NbResBackup
  PutByte(par, 0);                    // NbResTimeZoneCheck
  PutByte(par, 0);                    // NbResTimer
  PutByte(par, 1);                    // NbResStopwatch
  PutByte(par, 0);                    // NbResSynchroTimer
  PutByte(par, 0x03);                 // LcdFlags1
  PutByte(par, 0x00);                 // LcdFlags2
  PutWord(par, codeHeap);             // HeapRequireCode
  PutWord(par, 0x0010);               // HeapRequireASD
  PutWord(par, 0x0020);               // HeapRequireADD
  PutByte(par, 0x01);                 // CoreACDEepromApp
  PutByte(par, 0x02);                 // AppType
  PutByte(par, 0x00);                 // AppInstance
  PutWord(par, 0x0000);               // ASDaddressOffset
  PutWord(par, 0x0010);               // ADDaddressOffset
  PutWord(par, stateManagerAddress);  // StateManagerAddress
  PutWord(par, backgroundAddress);    // BackgroundAddress
  PutWord(par, 0x0001);               // BannerMsg
  return par;
}

// Fixed-sized: the last three counts kept, each with the hour and minute it was kept at and a
// flags byte (bit 0: kept by the reset key).
Bytes Database() {
  const std::vector<Bytes> records = {
      {0x2A, 0x08, 0x15, 0x00},
      {0x63, 0x0C, 0x00, 0x01},
      {0x07, 0x11, 0x2D, 0x00},
  };
  const Bytes headerRest = {0x01, 0x00};  // format version, flags
  const int headerSize = 3 + static_cast<int>(headerRest.size());
  const int recordSize = 4;
  const int size = 5 + headerSize + static_cast<int>(records.size()) * recordSize;
  Bytes db;
  PutWord(db, 0x0020);  // Allocation size
  PutWord(db, size);    // Database Size
  PutByte(db, headerSize);
  PutWord(db, static_cast<int>(records.size()));
  PutByte(db, recordSize);
  db.insert(db.end(), headerRest.begin(), headerRest.end());
  for (const Bytes& record : records) db.insert(db.end(), record.begin(), record.end());
  return db;
}

// Header, the eeprom addresses of the blocks (their file offsets less 7), then the records.
Bytes WristAppCode(const Bytes& common, const std::vector<Bytes>& states, int databaseSize) {
  const Bytes specificHeader = {static_cast<std::uint8_t>(states.size()),
                                0x00};  // number of states, first state
  const int records = 1 + static_cast<int>(states.size());
  std::vector<Bytes> blocks = {CodeRecord(common)};
  for (const Bytes& state : states) blocks.push_back(CodeRecord(state));
  int offset = 7 + static_cast<int>(specificHeader.size()) + 2 * records;
  std::vector<int> offsets;
  for (const Bytes& block : blocks) {
    offsets.push_back(offset);
    offset += static_cast<int>(block.size());
  }
  Bytes cod;
  PutWord(cod, offset);  // Allocation size: the whole file
  PutWord(cod, databaseSize);
  PutByte(cod, 2 + static_cast<int>(specificHeader.size()));
  PutWord(cod, records);
  cod.insert(cod.end(), specificHeader.begin(), specificHeader.end());
  for (int blockOffset : offsets) PutWord(cod, blockOffset - 7);
  for (const Bytes& block : blocks) cod.insert(cod.end(), block.begin(), block.end());
  return cod;
}

// Header, task mask, the eeprom addresses of the four blocks (their file offsets less 8), then
// the SECOND, MINUTE, HOUR and DAY records.
Bytes TaskCode(const std::vector<Bytes>& tasks) {
  std::vector<Bytes> blocks;
  for (const Bytes& task : tasks) blocks.push_back(CodeRecord(task));
  int offset = 16;
  std::vector<int> offsets;
  for (const Bytes& block : blocks) {
    offsets.push_back(offset);
    offset += static_cast<int>(block.size());
  }
  Bytes cod;
  PutWord(cod, offset);  // Allocation size: the whole file
  PutWord(cod, 0);       // Database Size
  PutByte(cod, 11);      // App specific Header Size: the nine bytes below and the two above
  PutWord(cod, static_cast<int>(blocks.size()));
  PutByte(cod, 0x0F);  // Periodic task mask: second, minute, hour and day
  for (int blockOffset : offsets) PutWord(cod, blockOffset - 8);
  for (const Bytes& block : blocks) cod.insert(cod.end(), block.begin(), block.end());
  return cod;
}

// clang-format off
const std::vector<std::string> kWatchDescriptor = {
    "; Counter wristapp, bundled with Quillon as an example",
    "[WristApp]",
    "Name=Counter",
    "Description = \"Counts seconds from 0 to 99\"",
    "Line1=COUNTER",
    "Line2=START/STOP",
    "Version Required=2.0",
    "PAR=WATCH.PAR",
    "CODE=WATCH.COD",
    "DB=WATCH.DB",
    "Password Support=No",
    "App Interface=Yes",
};

std::vector<std::string> WatchSettings() {
  std::vector<std::string> lines = {
      "Counter",                      // Application name
      "WATCH",                        // Folder name
      "Counts seconds from 0 to 99",  // Description
      "COUNTER",                      // Banner Line 1
      "START/STOP",                   // Banner Line 2
      "2.0",                          // Version required
      "No",                           // Password Support
      "Yes",                          // Database Support
      "Yes",                          // PC interface
      "C:\\WristApps\\WATCH\\Header",  // Header directory
      "C:\\WristApps\\WATCH\\Source",  // Source directory
      "C:\\WristApps\\WATCH\\Build",   // Build directory
      "C:\\WristApps\\Include",        // Include directory
      "C:\\S1C88\\Bin",                // Assembler directory
      "5",                            // Numbers of type of source file
      "1", "WatchPar.asm",            // parameter files
      "2", "Watch.inc", "WatchRam.inc",  // header files
      "1", "Background.asm",          // background handler files
      "1", "Common.asm",              // common files
      "1", "Stopped.asm",             // state 0 files
      "1", "Running.asm",             // state 1 files
  };
  for (int state = 2; state <= 20; ++state) lines.push_back("0");
  return lines;
}

const std::vector<std::string> kTickDescriptor = {
    "[Periodic Task]",
    "Name=Tick",
    "Description=Uptime counters and countdown timers",
    "Version Required=2.0",
    "CODE=TICK.COD",
    "App Interface=No",
};

const std::vector<std::string> kTickSettings = {
    "Tick",                                   // Application name
    "TICK",                                   // Folder name
    "Uptime counters and countdown timers",  // Description
    "2.0",                                    // Version required
    "No",                                     // PC interface
    "Yes",                                    // Allow minute task execution
    "Yes",                                    // Allow hour task execution
    "Yes",                                    // Allow daily task execution
    "C:\\Tasks\\TICK\\Header",                // Header directory
    "C:\\Tasks\\TICK\\Source",                // Source directory
    "C:\\Tasks\\TICK\\Build",                 // Build directory
    "C:\\WristApps\\Include",                 // Include directory
    "C:\\S1C88\\Bin",                         // Assembler directory
    "4",                                      // Numbers of type of source file
    "2", "Minute.asm", "Counters.inc",        // minute task files
    "1", "Hour.asm",                          // hour task files
    "1", "Day.asm",                           // day task files
};

const std::vector<std::string> kLapsDescriptor = {
    "; Lap counter wristapp, bundled with Quillon as an example for the memory map",
    "[WristApp]",
    "Name=Laps",
    "Description = \"Counts laps\"",
    "Line1=LAPS",
    "Line2=START/STOP",
    "Version Required=2.0",
    "PAR=LAPS.PAR",
    "CODE=LAPS.COD",
    "DB=LAPS.DB",
    "Password Support=No",
    "App Interface=No",
};

std::vector<std::string> LapsSettings() {
  std::vector<std::string> lines = {
      "Laps",                         // Application name
      "LAPS",                         // Folder name
      "Counts laps",                  // Description
      "LAPS",                         // Banner Line 1
      "START/STOP",                   // Banner Line 2
      "2.0",                          // Version required
      "No",                           // Password Support
      "Yes",                          // Database Support
      "No",                           // PC interface
      "C:\\WristApps\\LAPS\\Header",  // Header directory
      "C:\\WristApps\\LAPS\\Source",  // Source directory
      "C:\\WristApps\\LAPS\\Build",   // Build directory
      "C:\\WristApps\\Include",       // Include directory
      "C:\\S1C88\\Bin",               // Assembler directory
      "5",                            // Numbers of type of source file
      "1", "LapsPar.asm",             // parameter files
      "1", "LapsRam.inc",             // header files
      "1", "Background.asm",          // background handler files
      "1", "Common.asm",              // common files
      "1", "Stopped.asm",             // state 0 files
      "1", "Timing.asm",              // state 1 files
  };
  for (int state = 2; state <= 20; ++state) lines.push_back("0");
  return lines;
}

const std::vector<std::string> kChimeDescriptor = {
    "[Periodic Task]",
    "Name=Chime",
    "Description=A chime every hour",
    "Version Required=2.0",
    "CODE=CHIME.COD",
    "App Interface=No",
};

const std::vector<std::string> kChimeSettings = {
    "Chime",                                  // Application name
    "CHIME",                                  // Folder name
    "A chime every hour",                     // Description
    "2.0",                                    // Version required
    "No",                                     // PC interface
    "Yes",                                    // Allow minute task execution
    "Yes",                                    // Allow hour task execution
    "Yes",                                    // Allow daily task execution
    "C:\\Tasks\\CHIME\\Header",               // Header directory
    "C:\\Tasks\\CHIME\\Source",               // Source directory
    "C:\\Tasks\\CHIME\\Build",                // Build directory
    "C:\\WristApps\\Include",                 // Include directory
    "C:\\S1C88\\Bin",                         // Assembler directory
    "4",                                      // Numbers of type of source file
    "1", "Minute.asm",                        // minute task files
    "1", "Hour.asm",                          // hour task files
    "1", "Day.asm",                           // day task files
};

// clang-format on

// labels.cfg: a line without "=" is not an entry, so the headings below are skipped.
std::vector<std::string> LabelFile(
    const std::vector<std::pair<std::string, std::vector<Symbol>>>& groups) {
  std::vector<std::string> lines;
  std::map<std::string, int> written;
  for (const auto& [heading, symbols] : groups) {
    if (!lines.empty()) lines.push_back("");
    lines.push_back("; " + heading);
    for (const Symbol& symbol : symbols)
      if (written.emplace(symbol.name, symbol.address).second)
        lines.push_back(symbol.name + "=" + Hex4(symbol.address));
  }
  return lines;
}

std::vector<Symbol> Labels(const std::vector<const Assembled*>& blocks) {
  std::vector<Symbol> labels;
  for (const Assembled* block : blocks)
    labels.insert(labels.end(), block->labels.begin(), block->labels.end());
  return labels;
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteFile(const std::filesystem::path& path, const Bytes& content) {
  WriteFile(path, std::string(content.begin(), content.end()));
}

// `block` with a NOP before its line `at`.
Block WithNop(Block block, std::size_t at) {
  block.lines.insert(block.lines.begin() + static_cast<std::ptrdiff_t>(at), Line{0xFF});
  return block;
}

// The files of a build by name, as they are written: text files as their lines.
struct Build {
  std::map<std::string, Bytes> binary;
  std::map<std::string, std::vector<std::string>> text;
};

// A wristapp named `stem`: its descriptor, build settings, parameter block with its two load
// addresses, the code file of its COMMON block and states, and the database.
Build WristAppBuild(const std::string& stem, const std::vector<std::string>& descriptor,
                    const std::vector<std::string>& settings, int stateManagerAddress,
                    int backgroundAddress, const Assembled& common,
                    const std::vector<const Assembled*>& states) {
  const Bytes db = Database();
  std::size_t longest = 0;
  std::vector<Bytes> stateCode;
  for (const Assembled* state : states) {
    longest = std::max(longest, state->code.size());
    stateCode.push_back(state->code);
  }
  const int codeHeap = static_cast<int>(common.code.size() + longest);
  Build build;
  build.text[stem + ".app"] = descriptor;
  build.text[stem + ".scr"] = settings;
  build.binary[stem + ".PAR"] = ParameterBlock(codeHeap, stateManagerAddress, backgroundAddress);
  build.binary[stem + ".COD"] = WristAppCode(common.code, stateCode, static_cast<int>(db.size()));
  build.binary[stem + ".DB"] = db;
  return build;
}

Build WatchBuild(const Assembled& common, const Assembled& stopped, const Assembled& running) {
  return WristAppBuild("WATCH", kWatchDescriptor, WatchSettings(), kStateManagerAddress,
                       kBackgroundAddress, common, {&stopped, &running});
}

Build LapsBuild(const Assembled& common, const Assembled& stopped, const Assembled& timing) {
  return WristAppBuild("LAPS", kLapsDescriptor, LapsSettings(), kLapsStateManagerAddress,
                       kLapsBackgroundAddress, common, {&stopped, &timing});
}

// A periodic task named `stem`: its descriptor, settings and the code file of its SECOND,
// MINUTE, HOUR and DAY blocks.
Build TaskBuild(const std::string& stem, const std::vector<std::string>& descriptor,
                const std::vector<std::string>& settings, const std::vector<Assembled>& tasks) {
  Build build;
  build.text[stem + ".tsk"] = descriptor;
  build.text[stem + ".psc"] = settings;
  build.binary[stem + ".COD"] =
      TaskCode({tasks[0].code, tasks[1].code, tasks[2].code, tasks[3].code});
  return build;
}

Build TickBuild(const std::vector<Assembled>& tasks) {
  return TaskBuild("TICK", kTickDescriptor, kTickSettings, tasks);
}

Build ChimeBuild(const std::vector<Assembled>& tasks) {
  return TaskBuild("CHIME", kChimeDescriptor, kChimeSettings, tasks);
}

void WriteBuild(const std::filesystem::path& folder, const Build& build) {
  for (const auto& [name, bytes] : build.binary) WriteFile(folder / name, bytes);
  for (const auto& [name, lines] : build.text) WriteFile(folder / name, TextFile(lines));
}

// ---- Broken builds ---------------------------------------------------------------------------

void SetWord(Bytes& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// `block` with `lines` after its last line.
Block WithTail(Block block, std::initializer_list<Line> lines) {
  block.lines.insert(block.lines.end(), lines);
  return block;
}

// `block` with its line `at` replaced by `line`.
Block WithLine(Block block, std::size_t at, Line line) {
  block.lines[at] = std::move(line);
  return block;
}

// The builds under OUTDIR/broken/, each named after the rule it breaks; a build whose rule is off
// by default has the quillon-rules.ini that turns it on, and one whose labels differ its own
// labels.cfg. `labels` are the lines of the shared labels.cfg.
void WriteBrokenBuilds(const std::filesystem::path& dir, const std::vector<Symbol>& data,
                       const std::vector<std::string>& labels) {
  const std::vector<Assembled> code =
      Assemble({&kCommon, &kStopped, &kRunning, &kSecond, &kMinute, &kHour, &kDay}, data);
  const Build watch = WatchBuild(code[0], code[1], code[2]);
  const std::vector<Assembled> tasks(code.begin() + 3, code.end());
  const Build tick = TickBuild(tasks);
  // STATE 1 built from `running`, with the other blocks as they are.
  const auto withRunning = [&](const Block& running, std::vector<Symbol> more = {}) {
    more.insert(more.begin(), data.begin(), data.end());
    const std::vector<Assembled> built = Assemble({&kCommon, &kStopped, &running}, more);
    return WatchBuild(built[0], built[1], built[2]);
  };
  const auto rules = [](Build build, std::vector<std::string> lines) {
    build.text["quillon-rules.ini"] = std::move(lines);
    return build;
  };
  const auto withLabels = [&](Build build, std::initializer_list<std::string> more) {
    std::vector<std::string> lines = labels;
    lines.push_back("");
    lines.push_back("; Lines that break a rule");
    lines.insert(lines.end(), more);
    build.text["labels.cfg"] = std::move(lines);
    return build;
  };

  // The address table's STATE 1 entry, at offset 13, three bytes off.
  Build table = watch;
  Bytes& cod = table.binary["WATCH.COD"];
  SetWord(cod, 13, (cod[13] | cod[14] << 8) + 3);
  WriteBuild(dir / "table-record", table);

  // A SECOND block of 3,303 code bytes: NOPs in front of its code, which ends at 10000H.
  Block second = kSecond;
  const std::vector<Assembled> plain = Assemble({&kSecond}, data);
  const std::size_t pad = 3303 - plain[0].code.size();
  second.lines.insert(second.lines.begin() + 1, pad, Line{0xFF});
  const std::vector<Assembled> padded = Assemble({&second}, data);
  WriteBuild(dir / "block-past-ffff", TickBuild({padded[0], tasks[1], tasks[2], tasks[3]}));

  // STATE 1 ends with the first byte of LD A, #nn after its last RET.
  WriteBuild(dir / "instruction-past-block", withRunning(WithTail(kRunning, {{0xB0}})));

  // COMMON at 13C1H: its last three bytes reach into the STATE area at 1400H.
  Block low = kCommon;
  low.origin = 0x13C1;
  const std::vector<Assembled> overlap = Assemble({&low, &kStopped, &kRunning}, data);
  Build reaching = WatchBuild(overlap[0], overlap[1], overlap[2]);
  SetWord(reaching.binary["WATCH.PAR"], 24, low.origin);
  reaching.text["labels.cfg"] = LabelFile({
      {"Watch system vectors", kSystemVectors},
      {"Wristapp WATCH: variables", kWatchRam},
      {"Wristapp WATCH: COMMON block at 13C1", Labels({&overlap[0]})},
      {"Wristapp WATCH: STATE blocks", Labels({&overlap[1], &overlap[2]})},
  });
  WriteBuild(dir / "common-state-overlap", reaching);

  // A BAD opcode (7CH) after STATE 1's last RET, where no path goes.
  WriteBuild(dir / "bad-opcode", withRunning(WithTail(kRunning, {{0x7C}})));

  // The database names four records; the file holds three.
  Build fit = watch;
  SetWord(fit.binary["WATCH.DB"], 5, 4);
  WriteBuild(dir / "database-fit", fit);

  // Two bytes after the parameter block's 28.
  Build trailing = watch;
  trailing.binary["WATCH.PAR"].insert(trailing.binary["WATCH.PAR"].end(), {0x00, 0x00});
  WriteBuild(dir / "trailing-bytes", trailing);

  // Label lines that look right but give no label, or another address.
  WriteBuild(dir / "label-syntax",
             withLabels(tick, {"MAIN = F31A", "Loop=F32D ;the timer loop", "Entry=00F31A"}));
  WriteBuild(dir / "label-twice", withLabels(tick, {"Start=F31A"}));
  // F31BH lies inside the first instruction of each of the four blocks.
  WriteBuild(dir / "label-inside-instruction", withLabels(tick, {"Middle=F31B"}));

  // STATE 1's first branch goes to 1401H, inside its own CP A, #01H.
  WriteBuild(
      dir / "target-inside-instruction",
      withRunning(WithLine(kRunning, 2, Rel8({0xE7}, "InsideEntry")), {{"InsideEntry", 0x1401}}));
  // STATE 1's first branch goes to StoppedStart, 1420H: past STATE 1's end at 141BH.
  WriteBuild(dir / "target-beyond-block",
             withRunning(WithLine(kRunning, 2, Rel8({0xE7}, "StoppedStart"))));
  // STATE 1 calls 0800H, outside every block, which no label names.
  WriteBuild(dir / "target-unnamed",
             withRunning(WithLine(kRunning, 6, Rel16({0xF2}, "Nowhere")), {{"Nowhere", 0x0800}}));
  // STATE 1's OR A, #01H becomes a BAD opcode and a NOP, on the path from its entry.
  WriteBuild(dir / "bad-on-path", withRunning(WithLine(kRunning, 4, {0x7C, 0xFF})));
  // A NOP after STATE 1's last RET.
  WriteBuild(dir / "unreached", withRunning(WithTail(kRunning, {{0xFF}})));

  // The rules a rules file turns on.
  Build texts = watch;
  texts.text["WATCH.scr"][0] = "Counter 2";
  WriteBuild(dir / "settings-texts", rules(texts, {"[rules]", "settings-texts = warning"}));
  Build database = watch;
  database.text["WATCH.scr"][7] = "No";
  WriteBuild(dir / "settings-database",
             rules(database, {"[rules]", "settings-database = warning"}));
  Build states = watch;
  std::vector<std::string>& scr = states.text["WATCH.scr"];
  const auto state2 = std::find(scr.end() - 19, scr.end(), "0");
  *state2 = "1";
  scr.insert(state2 + 1, "Extra.asm");
  WriteBuild(dir / "settings-states", rules(states, {"[rules]", "settings-states = warning"}));
  Build allowed = tick;
  allowed.text["TICK.psc"][7] = "No";
  WriteBuild(dir / "settings-tasks", rules(allowed, {"[rules]", "settings-tasks = warning"}));
  WriteBuild(dir / "budget-common", rules(watch, {"[budgets]", "common = 64"}));
  WriteBuild(dir / "budget-state", rules(watch, {"[budgets]", "state = 32"}));
  WriteBuild(dir / "budget-task", rules(tick, {"[budgets]", "task = 32"}));
  WriteBuild(dir / "budget-state-area-end", rules(watch, {"[budgets]", "state-area-end = 1420"}));
  WriteBuild(dir / "budget-reserved",
             rules(watch, {"[budgets]", "reserved = 0200-02FF, 1420-14FF"}));
}

void WriteExamples(const std::filesystem::path& dir) {
  std::vector<Symbol> data = kSystemVectors;
  for (const std::vector<Symbol>* ram : {&kWatchRam, &kTickRam, &kLapsRam, &kChimeRam})
    data.insert(data.end(), ram->begin(), ram->end());
  // Assembled together, so that no label of one example names a line of another.
  const std::vector<Assembled> code =
      Assemble({&kCommon, &kStopped, &kRunning, &kSecond, &kMinute, &kHour, &kDay, &kLapsCommon,
                &kLapsStopped, &kLapsTiming, &kChimeSecond, &kChimeMinute, &kChimeHour, &kChimeDay},
               data);
  const Assembled& common = code[0];
  const Assembled& stopped = code[1];
  const Assembled& running = code[2];
  WriteBuild(dir / "wristapp", WatchBuild(common, stopped, running));

  // After the INC A of the background handler: the code behind it moves up by one byte, and with
  // it the targets of the branches into it, from the COMMON block and from the states.
  const Block commonWithNop = WithNop(kCommon, 6);
  const std::vector<Assembled> withNop = Assemble({&commonWithNop, &kStopped, &kRunning}, data);
  WriteBuild(dir / "wristapp-nop", WatchBuild(withNop[0], withNop[1], withNop[2]));
  WriteBuild(dir / "task", TickBuild({code.begin() + 3, code.begin() + 7}));

  WriteBuild(dir / "wristapp-laps", LapsBuild(code[7], code[8], code[9]));
  WriteBuild(dir / "task-chime", ChimeBuild({code.begin() + 10, code.end()}));

  const std::vector<std::string> labels = LabelFile({
      {"Watch system vectors", kSystemVectors},
      {"Wristapp WATCH: variables", kWatchRam},
      {"Wristapp WATCH: COMMON block at the background address", Labels({&common})},
      {"Wristapp WATCH: STATE blocks at the state manager address", Labels({&stopped, &running})},
      {"Periodic task TICK: variables", kTickRam},
      {"Periodic task TICK: code blocks, all loaded at F31A",
       Labels({&code[3], &code[4], &code[5], &code[6]})},
      {"Wristapp LAPS: variables", kLapsRam},
      {"Wristapp LAPS: COMMON block at the background address", Labels({&code[7]})},
      {"Wristapp LAPS: STATE blocks at the state manager address", Labels({&code[8], &code[9]})},
      {"Periodic task CHIME: variables", kChimeRam},
  });
  WriteFile(dir / "labels.cfg", TextFile(labels));
  WriteBrokenBuilds(dir / "broken", data, labels);
}

}  // namespace
}  // namespace quillon

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillon-make-examples OUTDIR\n";
    return 2;
  }
  try {
    quillon::WriteExamples(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "quillon-make-examples: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
