// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "cpu/CodeImage.h"
#include "cpu/Listing.h"
#include "io/Files.h"
#include "report/Format.h"
#include "report/Record.h"
#include "report/Report.h"
#include "report/Structure.h"

namespace quillon {

// Appends the report's lines: each operation reads one field or line of a companion file and
// appends it in the column layout that every section shares. Each operation knows what kind of
// line it writes and tells `structure`'s listener, when there is one, a typed record of it.
class ReportWriter {
 public:
  ReportWriter(Report& report, CodeImage& image, Structure* structure = nullptr)
      : report_(report), image_(image), structure_(structure) {}

  // A line of no other kind.
  void AddLine(std::string_view text);
  void AddBlankLine();
  void AddTitle(std::string_view title);
  void AddRule(const Rule& rule);
  // `lineNumber`: the descriptor's line that gives the value, from 1; 0 when none does.
  void AddSummaryLine(std::string_view label, std::string_view value, std::size_t lineNumber);
  // The name line that opens a section: a descriptor's or a companion file's.
  void AddFileName(std::string_view path);

  // Reads one byte and appends its field line; returns it.
  std::uint16_t ReadByteField(TFByte& file, std::string_view name);
  // Reads a word stored low byte first and appends its field line; returns it.
  std::uint16_t ReadWordField(TFByte& file, std::string_view name);

  // Reads `count` bytes, appends them sixteen to a dump line and copies them into the code image
  // from `address` on. An address outside 0..65535 copies nothing (-1 is used for data that is not
  // code); bytes whose place would lie above 65535 are shown but not stored.
  void DumpBytes(TFByte& file, std::int32_t address, std::uint16_t count);
  // The same reading and copying as DumpBytes, without report lines.
  void LoadBytes(TFByte& file, std::int32_t address, std::uint16_t count);

  // Appends the absolute address line of a stored offset: offset + 7, not reduced to 16 bits.
  void AddAbsoluteAddress(std::uint16_t offset);

  // Reads the next line of a settings file and appends it numbered with `lineNumber`, which then
  // advances by one.
  void ReadSettingLine(TextFile& file, std::int32_t& lineNumber, std::string_view name);
  // The same, then returns the line's text read as an integer; a text that is not one fails with
  // '"' + text + '" is an invalid integer'.
  std::int32_t ReadSettingCount(TextFile& file, std::int32_t& lineNumber, std::string_view name);

  // Opens the section of a companion file: its name line and its size line.
  void AddFileHeader(std::string_view path, std::uint64_t size);

  // Appends the listing line of the instruction at `address`, built by `line` in place at the
  // report's end; returns the address of the next instruction (see DisassembleLine).
  std::int32_t AddListingLine(const Disassembler& cpu, std::int32_t address, ListingLine& line);

 private:
  void ReadBlock(TFByte& file, std::int32_t address, std::uint16_t count, bool show);
  void AddDumpLine(std::uint64_t position, const std::uint8_t* bytes, unsigned count);
  // `bytes` as hex digits at `digits`, two for each; returns them.
  static std::string_view HexDigits(std::span<const std::uint8_t> bytes, char* digits);
  // Appends the line `line` has built; returns where it lies.
  std::string_view AppendListingLine(ListingLine& line);
  // Tells the listener the record of the listing line `text` of `instruction`.
  void TellListing(std::string_view text, const ListingSpans& spans,
                   const Instruction& instruction);
  void AddSetting(std::int32_t number, std::string_view name, std::string_view text);
  // Appends `text` and, when there is a listener, tells it the line as a record of `kind` whose
  // members `fill` sets.
  template <class Fill>
  void Append(std::string_view text, RecordKind kind, Fill&& fill) {
    report_.Append(text);
    Tell(text, kind, std::forward<Fill>(fill));
  }
  // Tells the listener, when there is one, the line just appended.
  template <class Fill>
  void Tell(std::string_view text, RecordKind kind, Fill&& fill) {
    if (!Listening()) return;
    Record record;
    record.kind = kind;
    record.text = text;
    record.line = report_.LinesAppended() - 1;
    fill(record);
    structure_->Tell(record);
  }
  bool Listening() const { return structure_ != nullptr && structure_->Listening(); }
  void Append(std::string_view text, RecordKind kind) {
    Append(text, kind, [](Record&) {});
  }

  Report& report_;
  CodeImage& image_;
  Structure* structure_;
  Record listing_;               // the record of each listing line in turn
  Instruction instruction_;      // its instruction
  char listingDigits_[4 * 2]{};  // its bytes
};

// The integer conversion of a settings count line: optional blanks and tabs, an optional sign, an
// optional base prefix ("$", "0x" or "0X" hexadecimal, "%" binary, "&" octal) and at least one
// digit with nothing after it. Decimal values must fit in 32 signed bits; other bases may use all
// 32 bits. Fails with '"' + text + '" is an invalid integer'.
std::int32_t ParseSettingInteger(std::string_view text);

}  // namespace quillon
