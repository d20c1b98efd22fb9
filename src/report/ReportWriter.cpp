// SPDX-License-Identifier: MIT
#include "report/ReportWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "cpu/Hex.h"
#include "io/Error.h"
#include "report/Format.h"

namespace quillon {

// Reads fields, dumps and settings from companion files, lays each out as a report line and
// mirrors it as a record to a listener. The read comes first, then the line goes into the report,
// either through Append or built in place between LineRoom and AppendBuilt, and last Tell fills a
// record if someone listens. A read that throws therefore leaves no line of its own behind.
// Records view buffers that are local or soon reused, so a listener must copy what it wants to
// keep.
std::uint16_t ReportWriter::ReadByteField(TFByte& file, std::string_view name) {
  const std::uint64_t position = file.Position();
  const std::uint8_t value = file.ReadByte();
  Append(FieldLine(position, name, value, 2), RecordKind::Field, [&](Record& record) {
    record.offset = position;
    record.name = name;
    record.value = value;
    record.size = 1;
  });
  return value;
}

std::uint16_t ReportWriter::ReadWordField(TFByte& file, std::string_view name) {
  // Taken before the reads, which move the position: the record's offset is that of the low byte.
  const std::uint64_t position = file.Position();
  // Two statements fix the order of the reads, which a single expression would leave open. Bytes
  // 00 14 give 0x14 * 256 + 0 = 5120.
  const unsigned low = file.ReadByte();
  const unsigned high = file.ReadByte();
  const auto value = static_cast<std::uint16_t>(high * 256 + low);
  Append(FieldLine(position, name, value, 4), RecordKind::Field, [&](Record& record) {
    record.offset = position;
    record.name = name;
    record.value = value;
    record.size = 2;
  });
  return value;
}

void ReportWriter::ReadBlock(TFByte& file, std::int32_t address, std::uint16_t count, bool show) {
  // Tests only where the block starts; a block that starts inside the image and runs past its end
  // is still handed to StoreBytes.
  const bool stored = address >= 0 && address < CodeImage::kSize;
  std::uint8_t bytes[16];  // the bytes of one dump line
  for (unsigned done = 0; done < count;) {
    const std::uint64_t linePosition = file.Position();
    // A count of 20 gives one line of 16 bytes and one of 4.
    const unsigned wanted = std::min(16U, count - done);
    // Each byte is stored as soon as it is read: a read that fails keeps those before it, and
    // only a whole line is shown.
    for (unsigned got = 0; got < wanted;) {
      // ReadSome may return fewer bytes than asked for, so the loop goes on until the line is
      // full.
      const std::size_t n = file.ReadSome(bytes + got, wanted - got);
      if (stored) image_.StoreBytes(std::int64_t{address} + done + got, bytes + got, n);
      got += static_cast<unsigned>(n);
    }
    done += wanted;
    if (show) AddDumpLine(linePosition, bytes, wanted);
  }
}

void ReportWriter::AddDumpLine(std::uint64_t position, const std::uint8_t* bytes, unsigned count) {
  if (report_.InDryRun()) {
    report_.Append({});
    Tell({}, RecordKind::Dump, [&](Record& record) {
      record.offset = position;
      record.data = std::span(bytes, count);
    });
    return;
  }
  // Each byte as two digits and a blank, copied four bytes at a time from a table.
  static constexpr auto kPieces = [] {
    std::array<std::array<char, 4>, 256> pieces{};
    for (std::size_t value = 0; value < pieces.size(); ++value) {
      pieces[value] = {kHexPairs[2 * value], kHexPairs[2 * value + 1], ' ', ' '};
    }
    return pieces;
  }();
  char text[16 * 3 + 1];
  for (unsigned i = 0; i < count; ++i) std::memcpy(text + 3 * i, kPieces[bytes[i]].data(), 4);
  const std::size_t size =
      PutDumpLine(report_.LineRoom(kDumpLineRoom), position, std::string_view(text, 3 * count));
  char digits[16 * 2];  // the same bytes as hex digits, for the record
  Tell(report_.AppendBuilt(size), RecordKind::Dump, [&](Record& record) {
    record.offset = position;
    record.data = std::span(bytes, count);
    record.bytes = HexDigits(record.data, digits);
  });
}

// `digits` needs room for two characters per byte; no NUL is added. Byte CE (206) takes the pair
// at index 412 of the table.
std::string_view ReportWriter::HexDigits(std::span<const std::uint8_t> bytes, char* digits) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    std::memcpy(digits + 2 * i, &kHexPairs[2 * std::size_t{bytes[i]}], 2);
  return {digits, 2 * bytes.size()};
}

void ReportWriter::DumpBytes(TFByte& file, std::int32_t address, std::uint16_t count) {
  ReadBlock(file, address, count, true);
}

void ReportWriter::LoadBytes(TFByte& file, std::int32_t address, std::uint16_t count) {
  ReadBlock(file, address, count, false);
}

void ReportWriter::AddAbsoluteAddress(std::uint16_t offset) {
  // Widened before adding, so offset FFFF gives 10006 instead of wrapping to 6.
  const std::uint32_t address = std::uint32_t{offset} + 7;
  Append(AbsoluteAddressLine(address), RecordKind::Address,
         [address](Record& record) { record.offset = address; });
}

void ReportWriter::ReadSettingLine(TextFile& file, std::int32_t& lineNumber,
                                   std::string_view name) {
  AddSetting(lineNumber++, name, file.ReadLine());
}

std::int32_t ReportWriter::ReadSettingCount(TextFile& file, std::int32_t& lineNumber,
                                            std::string_view name) {
  const std::string_view text = file.ReadLine();
  // Appended before it is parsed, so a bad count still shows in the report when the conversion
  // throws.
  AddSetting(lineNumber++, name, text);
  return ParseSettingInteger(text);
}

void ReportWriter::AddSetting(std::int32_t number, std::string_view name, std::string_view text) {
  Append(SettingLine(number, name, text), RecordKind::Setting, [&](Record& record) {
    record.number = number;
    record.name = name;
    record.valueText = text;
  });
}

void ReportWriter::AddLine(std::string_view text) {
  Append(text, RecordKind::Text);
}

void ReportWriter::AddBlankLine() {
  Append("", RecordKind::Blank);
}

void ReportWriter::AddTitle(std::string_view title) {
  Append(TitleLine(title), RecordKind::Title, [title](Record& record) { record.name = title; });
}

void ReportWriter::AddRule(const Rule& rule) {
  Append(RuleLine(rule), RecordKind::Rule, [&rule](Record& record) { record.name = rule.title; });
}

void ReportWriter::AddSummaryLine(std::string_view label, std::string_view value,
                                  std::size_t lineNumber) {
  Append(SummaryLine(label, value), RecordKind::Summary, [&](Record& record) {
    record.name = label;
    record.valueText = value;
    record.number = static_cast<std::int64_t>(lineNumber);
  });
}

void ReportWriter::AddFileName(std::string_view path) {
  Append(FileNameLine(path), RecordKind::FileName, [path](Record& record) { record.path = path; });
}

void ReportWriter::AddFileHeader(std::string_view path, std::uint64_t size) {
  AddFileName(path);
  Append(FileSizeLine(size), RecordKind::Size, [size](Record& record) { record.fileSize = size; });
}

std::int32_t ReportWriter::AddListingLine(const Disassembler& cpu, std::int32_t address,
                                          ListingLine& line) {
  if (report_.InDryRun()) {
    // Told from where it is decoded: a copy of it would be read back before its parts are stored.
    const Instruction instruction = Decode(cpu.image, cpu.table, address);
    report_.Append({});
    if (Listening()) TellListing({}, ListingSpans{}, instruction);
    return instruction.Next();
  }
  // Nothing is appended until the line is whole: an instruction that cannot be read leaves the
  // report as it was.
  line.BuildIn(report_.LineRoom(ListingLine::kRoom));
  const std::int32_t next = DisassembleLine(cpu, address, line, instruction_);
  const std::string_view text = AppendListingLine(line);
  if (Listening()) TellListing(text, line.spans, instruction_);
  return next;
}

std::string_view ReportWriter::AppendListingLine(ListingLine& line) {
  // The room is used only if the line still lies in it. Otherwise it was never committed, and
  // Append below simply takes space from the same point.
  if (line.InRoom()) return report_.AppendBuilt(line.Size());
  const std::string_view text = line.Text();  // long labels moved it into a string of its own
  report_.Append(text);
  return text;
}

void ReportWriter::TellListing(std::string_view text, const ListingSpans& spans,
                               const Instruction& instruction) {
  // Every listing record sets the same members, so one record serves all the lines.
  Record& record = listing_;
  record.kind = RecordKind::Listing;
  record.text = text;
  record.line = report_.LinesAppended() - 1;
  record.instruction = &instruction;
  record.spans = spans;
  record.data = instruction.Bytes();
  record.bytes = text.empty() ? std::string_view() : HexDigits(record.data, listingDigits_);
  structure_->Tell(record);
}

std::int32_t ParseSettingInteger(std::string_view text) {
  // Builds the error without throwing it, so that each failing check can throw it with the whole
  // original text, blanks and sign included.
  const auto invalid = [text] {
    // A message reaches the user as a C string, which a NUL byte would cut short: it shows as a
    // blank there (the setting line keeps it).
    std::string shown(text);
    std::replace(shown.begin(), shown.end(), '\0', ' ');
    return Error("\"" + shown + "\" is an invalid integer");
  };
  std::string_view rest = text;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  bool negative = false;
  // The sign comes before the base prefix: "-$10" is -16, while "$-10" is rejected below.
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  // Without a prefix the number is decimal, even with leading zeros: "010" is 10.
  int base = 10;
  if (rest.starts_with('$')) {
    base = 16;
    rest.remove_prefix(1);
  } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
    base = 16;
    rest.remove_prefix(2);
  } else if (rest.starts_with('%')) {
    base = 2;
    rest.remove_prefix(1);
  } else if (rest.starts_with('&')) {
    base = 8;
    rest.remove_prefix(1);
  }
  // Only digits of the base may follow; from_chars would accept a sign of its own.
  if (rest.empty() || rest.front() == '+' || rest.front() == '-') throw invalid();
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
  // from_chars stops at the first character that is no digit of the base, so `end` must be checked
  // as well: "12 " and "12a" both fail here. A number too large for 64 bits comes back as an
  // error.
  if (error != std::errc() || end != rest.data() + rest.size()) throw invalid();
  if (base == 10) {
    // The negative range reaches one further: "-2147483648" passes, "2147483648" does not. The
    // 64-bit value below lets that magnitude be negated without overflow.
    if (magnitude > (negative ? 2147483648ULL : 2147483647ULL)) throw invalid();
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
  }
  // Other bases give a 32-bit pattern, taken as a signed integer.
  if (magnitude > 0xFFFFFFFFULL) throw invalid();
  auto bits = static_cast<std::uint32_t>(magnitude);
  // Negates modulo 2^32: "$FFFFFFFF" and "-$1" both give -1, and "-$FFFFFFFF" gives 1.
  if (negative) bits = 0U - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace quillon
