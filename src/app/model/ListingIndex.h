// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "cpu/LabelTable.h"
#include "report/Record.h"

namespace quillon {

// Which report lines are listing lines: their address, their length in bytes, where their
// instruction's text begins and the address an operand names, told by the report writer as each
// line is appended. Go to and the way a reload finds its place again look lines up here.
class ListingIndex : public RecordListener {
 public:
  void OnRecord(const Record& record) override;
  void Clear();

  // The line of `address` in the latest listing that holds it, else the nearest listing line
  // before it.
  std::optional<std::size_t> LineOfAddress(std::uint16_t address) const;
  // The line where `address` labels an instruction, else the first line whose operand names it,
  // else as LineOfAddress: the line of the instruction that covers it.
  std::optional<std::size_t> LineOfLabelledAddress(std::uint16_t address) const;
  // The line of `address` in the listings that lie within the lines [first, end), if one covers it.
  std::optional<std::size_t> LineOfAddressWithin(std::size_t first, std::size_t end,
                                                 std::uint16_t address) const;
  // The address that an operand of the listing line `line` names, if it is one.
  std::optional<std::uint16_t> TargetOfLine(std::size_t line) const;
  // The address of the listing line `line`, if it is one.
  std::optional<std::uint16_t> AddressOfLine(std::size_t line) const;
  // The bytes of the instruction of the listing line `line`, if it is one.
  std::optional<std::size_t> LengthOfLine(std::size_t line) const;
  // Where the instruction's text (mnemonic and operands) begins in the listing line `line`.
  std::optional<std::size_t> InstructionColumnOfLine(std::size_t line) const;

 private:
  struct Entry {
    std::uint32_t line;
    std::uint16_t address;
    std::uint16_t target;
    std::uint16_t instruction;  // the column where the mnemonic begins
    std::uint8_t length;        // bytes of the instruction
    bool targeted;              // whether an operand names `target`
  };
  // One listing: a run of listing lines one after another.
  struct Run {
    std::size_t first;  // index of its first entry
    std::size_t end;    // one past its last
  };

  const Entry* EntryOfLine(std::size_t line) const;
  // The line of `address` in the latest listing that covers it.
  std::optional<std::size_t> LineCovering(std::uint16_t address) const;
  // The line of `address` in `run`, if its instructions cover it.
  std::optional<std::size_t> LineInRun(const Run& run, std::uint16_t address) const;

  std::vector<Entry> entries_;
  std::vector<Run> runs_;
};

// What the user asked Go to for: "1A2B", "1A2BH", "0x1A2B", ":N" or a label's name.
struct GoToRequest {
  enum class Kind { Address, Line, Label } kind = Kind::Label;
  std::uint16_t address = 0;
  std::size_t line = 0;  // counted from 1
  QString label;
};
// Reads a go-to text; none when it is empty or a hexadecimal address or line number out of range.
std::optional<GoToRequest> ParseGoTo(const QString& text);

// The address a label names, exactly or else without regard to case.
std::optional<std::uint16_t> AddressOfLabel(const LabelTable& labels, const QString& name);

}  // namespace quillon
