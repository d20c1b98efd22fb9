// SPDX-License-Identifier: MIT
#include "cli/JsonLines.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace quillon::cli {

void JsonOutput::Add(const nlohmann::ordered_json& object) {
  const std::string line = object.dump() + '\n';
  if (stream_ != nullptr) {
    stream_->Write(line);
  } else {
    text_ += line;
  }
}

void JsonOutput::Begin(JsonLine& line) {
  if (stream_ != nullptr) {
    line.Begin(stream_->Room(kRoom), kRoom);
  } else {
    line.Begin(nullptr, 0);
  }
}

void JsonOutput::End(JsonLine& line) {
  const std::string_view text = line.End();
  if (stream_ == nullptr) {
    text_ += text;
  } else if (line.InRoom()) {
    stream_->Commit(text.size());
  } else {
    stream_->Write(text);
  }
}

void JsonLine::Grow(std::size_t more) {
  if (own_.size() < size_ + more) {
    std::vector<char> bigger(2 * (size_ + more));
    std::memcpy(bigger.data(), line_, size_);
    own_.swap(bigger);
  } else if (line_ != own_.data()) {
    std::memcpy(own_.data(), line_, size_);
  }
  line_ = own_.data();
  capacity_ = own_.size();
}

namespace {

constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// Whether all eight bytes of `word` are plain, tested at once: none below 0x20, none from 0x7F
// on, no quote and no backslash.
bool PlainWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto hasZero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  const bool below = ((word - 0x20 * kOnes) & ~word & kHighs) != 0;
  const bool high = ((word + kOnes) | word) & kHighs;
  return !below && !high && !hasZero(word ^ ('"' * kOnes)) && !hasZero(word ^ ('\\' * kOnes));
}

}  // namespace

bool JsonLine::Text(std::string_view key, std::string_view text, bool plain) {
  Put(key);
  // Plain text, most of a report, is copied as it is, looked at as it is copied; any other goes
  // through the JSON library, which does all escaping.
  if (capacity_ - size_ < text.size() + 2) Grow(text.size() + 2);
  char* const start = line_ + size_;
  char* out = start;
  *out++ = '"';
  if (plain) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  } else {
    std::size_t i = 0;
    bool isPlain = true;
    for (; isPlain && i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      std::memcpy(out, &word, 8);
      out += 8;
      isPlain = PlainWord(word);
    }
    for (; isPlain && i < text.size(); ++i) {
      isPlain = kPlain[static_cast<unsigned char>(text[i])];
      *out++ = text[i];
    }
    if (!isPlain) {
      text_.get_ref<std::string&>() = Latin1ToUtf8(text);
      Put(text_.dump());  // over what was copied so far
      return false;
    }
  }
  *out++ = '"';
  size_ += static_cast<std::size_t>(out - start);
  return true;
}

void JsonLine::Number(std::string_view key, std::int64_t value) {
  Put(key);
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void JsonLines::StartFile(const std::string& file) {
  file_ = file;
  fileJson_ = nlohmann::json(TextToUtf8(file)).dump();
}

void JsonLines::OnRecord(const Record& record) {
  JsonLine& o = json_;
  out_.Begin(o);
  o.Json(R"("file":)", fileJson_);
  o.Number(R"(,"line":)", static_cast<std::int64_t>(++line_));
  o.Text(R"(,"kind":)", KindName(record.kind));
  const bool plain = o.Text(R"(,"text":)", record.text);
  switch (record.kind) {
    case RecordKind::Field:
      o.Number(R"(,"offset":)", static_cast<std::int64_t>(record.offset));
      o.Text(R"(,"name":)", record.name);
      o.Number(R"(,"value":)", record.value);
      o.Number(R"(,"size":)", record.size);
      break;
    case RecordKind::Dump:
      o.Number(R"(,"offset":)", static_cast<std::int64_t>(record.offset));
      o.Text(R"(,"bytes":)", record.bytes);
      break;
    case RecordKind::Listing:
      o.Number(R"(,"address":)", record.address);
      o.Text(R"(,"bytes":)", record.bytes);
      o.Text(R"(,"mnemonic":)", record.mnemonic);
      // The operands and the label are parts of the line's text.
      o.Text(R"(,"operands":)", record.operands, plain);
      if (!record.label.empty()) o.Text(R"(,"label":)", record.label, plain);
      if (record.target >= 0) o.Number(R"(,"target":)", record.target);
      break;
    case RecordKind::Address:
      o.Number(R"(,"address":)", record.address);
      break;
    case RecordKind::FileName:
      o.Json(R"(,"path":)", nlohmann::json(TextToUtf8(record.path)).dump());
      break;
    case RecordKind::Size:
      o.Number(R"(,"bytes":)", static_cast<std::int64_t>(record.fileSize));
      break;
    case RecordKind::Setting:
      o.Number(R"(,"number":)", record.number);
      o.Text(R"(,"name":)", record.name);
      o.Text(R"(,"value":)", record.valueText);
      break;
    case RecordKind::Summary:
      o.Text(R"(,"name":)", record.name);
      o.Text(R"(,"value":)", record.valueText);
      break;
    case RecordKind::Title:
    case RecordKind::Rule:
    case RecordKind::Blank:
    case RecordKind::Text:
      break;
  }
  out_.End(o);
}

void JsonLines::AddError(const std::string& message, const std::optional<std::string>& companion) {
  out_.Add(ErrorJson(file_, message, companion));
}

nlohmann::ordered_json ErrorJson(const std::string& file, const std::string& message,
                                 const std::optional<std::string>& companion) {
  nlohmann::ordered_json o;
  o["file"] = TextToUtf8(file);
  o["kind"] = "error";
  o["message"] = TextToUtf8(message);
  if (companion) o["companion"] = TextToUtf8(*companion);
  return o;
}

}  // namespace quillon::cli
