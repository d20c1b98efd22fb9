// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace quillon {

// What a report line is, as the writer operation that appended it knows.
enum class RecordKind {
  Field,     // a byte or word field
  Dump,      // up to sixteen bytes of a block
  Listing,   // one instruction of a disassembly listing
  Address,   // the absolute address after an address field
  FileName,  // the name line that opens a section
  Size,      // the file size line under it
  Setting,   // a numbered line of a settings file
  Summary,   // a line of a descriptor's summary
  Title,     // "** ... **"
  Rule,      // "-- ... ----"
  Blank,     // an empty line
  Text,      // any other line
};

// The lower-case name of a kind, as machine-readable output spells it.
std::string_view KindName(RecordKind kind);

// One report line with its typed members. Only the members of its kind are set; the views stay
// valid only during the listener's call.
struct Record {
  RecordKind kind = RecordKind::Text;
  std::string_view text;  // the line exactly as appended

  std::uint64_t offset = 0;  // Field, Dump: the position in the file of the first byte
  std::string_view name;     // Field, Setting, Summary; Title, Rule: the title
  std::uint32_t value = 0;   // Field
  int size = 0;              // Field: 1 or 2 bytes
  std::string_view bytes;    // Dump, Listing: the bytes as hex digits, "CED011"

  std::uint32_t address = 0;    // Listing, Address
  std::string_view mnemonic;    // Listing
  std::string_view operands;    // Listing: as shown, labels included
  std::string_view label;       // Listing: the label that starts the line, or empty
  std::int32_t target = -1;     // Listing: the address an operand names, or -1
  std::string_view targetText;  // Listing: where the operands name it, a part of `operands`
  bool targetRelative = false;  // Listing: the target is a displacement from the instruction

  std::string_view path;       // FileName
  std::uint64_t fileSize = 0;  // Size
  std::int64_t number = 0;     // Setting: the line number
  std::string_view valueText;  // Setting, Summary
};

// Told of every line a ReportWriter appends, right after it is appended.
class RecordListener {
 public:
  virtual ~RecordListener() = default;
  virtual void OnRecord(const Record& record) = 0;
};

}  // namespace quillon
