// SPDX-License-Identifier: MIT
#include "cli/JsonLines.h"

#include <array>

namespace quillon::cli {

void JsonLinesSink::Add(const nlohmann::ordered_json& object) {
  // dump() without an indent gives a single line, since a newline inside a string is escaped.
  Write(object.dump() + '\n');
}

void JsonLinesSink::Write(std::string_view text) {
  stream_.Write(text);
}

void JsonLinesSink::Begin(JsonObjectWriter& line) {
  // The line is built straight in the stream's own room, which saves a copy when it fits in kRoom
  // bytes. Nothing else may be written to the stream until End.
  line.Begin(stream_.Room(kRoom), kRoom);
}

void JsonLinesSink::End(JsonObjectWriter& line) {
  const std::string_view text = line.End();
  if (line.InRoom()) {
    // The bytes already lie in the stream, so only their number is told. A line that outgrew the
    // room is in the writer's own buffer and has to be copied.
    stream_.Commit(text.size());
  } else {
    stream_.Write(text);
  }
}

// Makes space for `more` bytes after the size_ already written. own_ may be large enough from an
// earlier line, and then a line still in the stream's room is just moved over. Otherwise the new
// buffer gets twice the need: 4000 bytes written and 100 more make 8200.
void JsonObjectWriter::Grow(std::size_t more) {
  if (own_.size() < size_ + more) {
    std::vector<char> bigger(2 * (size_ + more));
    // Copied before the swap, because line_ may point into the old own_, which is freed with
    // `bigger` at the end of this block.
    std::memcpy(bigger.data(), line_, size_);
    own_.swap(bigger);
  } else if (line_ != own_.data()) {
    std::memcpy(own_.data(), line_, size_);
  }
  line_ = own_.data();
  capacity_ = own_.size();
}

namespace {

// The high bit of a byte of `word` set for each byte that is not plain, and maybe for bytes
// after it: below 0x20, from 0x7F on, a quote or a backslash. Zero when all eight are plain.
std::uint64_t NotPlain(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  // The high bit is set for a zero byte; the XOR below turns each quote or backslash into one.
  const auto zeros = [](std::uint64_t v) { return (v - kOnes) & ~v; };
  // A byte 0x1F gives 0xFF here and is marked; 0x41 gives 0x21 and is not. A borrow into the next
  // byte can mark that one wrongly, but it starts at a byte that is marked itself, so the test for
  // zero stays exact.
  const std::uint64_t below = (word - 0x20 * kOnes) & ~word;
  // 0x7F + 1 sets the high bit, 0x7E + 1 does not; bytes from 0x80 on bring it with them through
  // the OR.
  const std::uint64_t high = (word + kOnes) | word;
  return (below | high | zeros(word ^ ('"' * kOnes)) | zeros(word ^ ('\\' * kOnes))) & kHighs;
}

}  // namespace

// Eight bytes at a time; the last few bytes are looked at in a word padded with spaces.
bool JsonObjectWriter::IsPlain(std::string_view text) {
  std::size_t i = 0;
  std::uint64_t word;
  std::uint64_t notPlain = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    notPlain |= NotPlain(word);
  }
  if (i < text.size()) {
    // Spaces are plain, so the padding marks nothing, where zero bytes would count as control
    // characters. For 11 bytes the loop takes 8 and this word the other 3.
    word = 0x2020202020202020ULL;
    std::memcpy(&word, text.data() + i, text.size() - i);
    notPlain |= NotPlain(word);
  }
  return notPlain == 0;
}

void JsonObjectWriter::Escaped(std::string utf8) {
  // text_ must already hold a JSON string, or get_ref throws. dump() adds the quotes as well as
  // the escapes.
  text_.get_ref<std::string&>() = std::move(utf8);
  Raw(text_.dump());
}

namespace {

// `text` as a JSON string, decoded as TextToUtf8 does.
std::string TextJson(std::string_view text) {
  return nlohmann::json(TextToUtf8(text)).dump();
}

// Each role's member: `,"section":"code file"`.
const std::string& SectionJson(SectionRole role) {
  static const auto kJson = [] {
    // The size rests on TaskCodeFile being the last role and on the roles counting up from 0; a
    // role added after it would be looked up past the end.
    std::array<std::string, static_cast<std::size_t>(SectionRole::TaskCodeFile) + 1> json;
    for (std::size_t i = 0; i < json.size(); ++i)
      json[i] = R"(,"section":)" + TextJson(RoleName(static_cast<SectionRole>(i)));
    return json;
  }();
  return kJson[static_cast<std::size_t>(role)];
}

}  // namespace

void ReportJsonWriter::StartFile(const std::string& file) {
  file_ = file;
  // Ends after "line": so that Write can put the digits next. The new placeCount_ makes each
  // cached head out of date.
  fileHead_ = R"({"file":)" + TextJson(file) + R"(,"line":)";
  place_.clear();
  ++placeCount_;
}

// Adds one to a decimal number kept as text, which saves formatting it for each record. Trailing
// nines become zeros and the digit before them goes up: 199 becomes 200. When all digits were
// nines a 1 goes in front: 99 becomes 100.
void ReportJsonWriter::CountLine() {
  auto digit = lineDigits_.rbegin();
  for (; digit != lineDigits_.rend() && *digit == '9'; ++digit) *digit = '0';
  if (digit == lineDigits_.rend()) {
    lineDigits_.insert(lineDigits_.begin(), '1');
  } else {
    ++*digit;
  }
}

void ReportJsonWriter::OnSectionStart(const Section& section) {
  section_ = SectionJson(section.role);
  place_ = section_;
  ++placeCount_;
}

void ReportJsonWriter::OnSectionEnd(const Section&) {
  place_.clear();
  ++placeCount_;
}

void ReportJsonWriter::OnBlockStart(const Block& block) {
  // Built from section_ and not added to place_, so a block replaces the one before it, and
  // OnBlockEnd can go back to the section alone.
  place_ = section_ + R"(,"block":)" + TextJson(block.name);
  ++placeCount_;
}

void ReportJsonWriter::OnBlockEnd(const Block&) {
  place_ = section_;
  ++placeCount_;
}

const std::string& ReportJsonWriter::Head(RecordKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  std::string& head = heads_[index];
  // The head of a kind is rebuilt only when the place has changed since it was last made, so a run
  // of records in one block reuses it.
  if (headPlaces_[index] != placeCount_) {
    headPlaces_[index] = placeCount_;
    head = R"(,"kind":")" + std::string(KindName(kind)) + '"' + place_ + R"(,"text":)";
  }
  return head;
}

void ReportJsonWriter::OnRecord(const Record& record) {
  CountLine();
  const ListingFlow* flow = nullptr;
  // Flow entries are matched to listing records by order alone: the first entry belongs to the
  // first listing record. Once they run out, flow stays null and "reached" and "finding" are left
  // out.
  if (record.kind == RecordKind::Listing && listings_ < flow_.size()) flow = &flow_[listings_++];
  Write(record, Head(record.kind), flow);
}

void ReportJsonWriter::Write(const Record& record, const std::string& head,
                             const ListingFlow* flow) {
  JsonObjectWriter& o = json_;
  out_.Begin(o);
  o.Raw(fileHead_);
  o.Raw(lineDigits_);
  // The head ends with "text": so the record's line must follow at once.
  o.Raw(head);
  // The members that are parts of the line: plain when the line is.
  const bool plain = o.Line(record.text);
  switch (record.kind) {
    case RecordKind::Field:
      o.Number(R"(,"offset":)", static_cast<std::int64_t>(record.offset));
      o.Text(R"(,"name":)", record.name);
      o.Number(R"(,"ordinal":)", record.ordinal);
      o.Number(R"(,"value":)", record.value);
      o.Number(R"(,"size":)", record.size);
      break;
    case RecordKind::Dump:
      o.Number(R"(,"offset":)", static_cast<std::int64_t>(record.offset));
      o.Text(R"(,"bytes":)", record.bytes, true);  // hex digits
      break;
    case RecordKind::Listing:
      o.Number(R"(,"address":)", record.instruction->address);
      o.Text(R"(,"bytes":)", record.bytes, true);          // hex digits
      o.Text(R"(,"mnemonic":)", record.Mnemonic(), true);  // from the instruction table
      o.Text(R"(,"operands":)", record.Operands(), plain);
      if (record.spans.labelSize > 0) o.Text(R"(,"label":)", record.Label(), plain);
      // A negative target means none, and "relative" is then left out too; address 0 is a valid
      // target.
      if (record.instruction->target >= 0) {
        o.Number(R"(,"target":)", record.instruction->target);
        o.Json(R"(,"relative":)", record.instruction->relative ? "true" : "false");
      }
      if (flow != nullptr) {
        o.Json(R"(,"reached":)", flow->reached ? "true" : "false");
        if (flow->finding != FlowFinding::None) {
          o.Text(R"(,"finding":)", FindingName(flow->finding), true);
        }
      }
      break;
    case RecordKind::Address:
      o.Number(R"(,"offset":)", static_cast<std::int64_t>(record.offset));
      break;
    case RecordKind::FileName:
      o.Text(R"(,"path":)", record.path, plain);
      break;
    case RecordKind::Size:
      o.Number(R"(,"size":)", static_cast<std::int64_t>(record.fileSize));
      break;
    case RecordKind::Setting:
      o.Number(R"(,"number":)", record.number);
      o.Text(R"(,"name":)", record.name);
      o.Number(R"(,"ordinal":)", record.ordinal);
      o.Text(R"(,"content":)", record.valueText, plain);
      break;
    case RecordKind::Summary:
      o.Text(R"(,"name":)", record.name);
      o.Number(R"(,"ordinal":)", record.ordinal);
      o.Text(R"(,"content":)", record.valueText, plain);
      break;
    case RecordKind::Title:
    case RecordKind::Rule:
      o.Text(R"(,"title":)", record.name, plain);
      break;
    case RecordKind::Blank:
    case RecordKind::Text:
      break;
  }
  out_.End(o);
}

void ReportJsonWriter::AddError(const Outcome& outcome) {
  // file_ is kept as it was given, since ErrorJson does the conversion to UTF-8 itself.
  out_.Add(ErrorJson(file_, outcome));
}

nlohmann::ordered_json ErrorJson(const std::string& file, const Outcome& outcome) {
  nlohmann::ordered_json o;
  o["file"] = TextToUtf8(file);
  o["kind"] = "error";
  o["section"] = RoleName(outcome.section);
  if (!outcome.block.empty()) o["block"] = TextToUtf8(outcome.block);
  o["message"] = TextToUtf8(outcome.message);
  if (outcome.companion) o["companion"] = TextToUtf8(*outcome.companion);
  return o;
}

}  // namespace quillon::cli
