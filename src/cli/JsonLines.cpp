// SPDX-License-Identifier: MIT
#include "cli/JsonLines.h"

#include <algorithm>
#include <charconv>

namespace quillon::cli {

void JsonOutput::Add(const nlohmann::ordered_json& object) {
  std::string line = object.dump();
  line += '\n';
  AddLine(line);
}

void JsonOutput::AddLine(std::string_view line) {
  if (stream_ != nullptr) {
    stream_->Write(line);
  } else {
    text_ += line;
  }
}

void JsonLine::Key(std::string_view key) {
  if (line_.size() > 1) line_ += ',';
  line_ += '"';
  line_ += key;
  line_ += "\":";
}

void JsonLine::Text(std::string_view key, std::string_view text) {
  Key(key);
  // Printable ASCII other than the quote and the backslash stands for itself in a JSON string,
  // and most of a report is made of it: such a text is copied as it is. Any other goes through
  // the JSON library, which does all escaping.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
  });
  if (plain) {
    line_ += '"';
    line_ += text;
    line_ += '"';
    return;
  }
  text_.get_ref<std::string&>() = Latin1ToUtf8(text);
  line_ += text_.dump();
}

void JsonLine::Json(std::string_view key, std::string_view json) {
  Key(key);
  line_ += json;
}

void JsonLine::Number(std::string_view key, std::int64_t value) {
  Key(key);
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  line_.append(digits, end);
}

std::string_view JsonLine::End() {
  line_ += "}\n";
  return line_;
}

void JsonLines::StartFile(const std::string& file) {
  file_ = file;
  fileJson_ = nlohmann::json(Latin1ToUtf8(file)).dump();
}

void JsonLines::OnRecord(const Record& record) {
  JsonLine& o = json_;
  o.Begin();
  o.Json("file", fileJson_);
  o.Number("line", static_cast<std::int64_t>(++line_));
  o.Text("kind", KindName(record.kind));
  o.Text("text", record.text);
  switch (record.kind) {
    case RecordKind::Field:
      o.Number("offset", static_cast<std::int64_t>(record.offset));
      o.Text("name", record.name);
      o.Number("value", record.value);
      o.Number("size", record.size);
      break;
    case RecordKind::Dump:
      o.Number("offset", static_cast<std::int64_t>(record.offset));
      o.Text("bytes", record.bytes);
      break;
    case RecordKind::Listing:
      o.Number("address", record.address);
      o.Text("bytes", record.bytes);
      o.Text("mnemonic", record.mnemonic);
      o.Text("operands", record.operands);
      if (!record.label.empty()) o.Text("label", record.label);
      if (record.target >= 0) o.Number("target", record.target);
      break;
    case RecordKind::Address:
      o.Number("address", record.address);
      break;
    case RecordKind::FileName:
      o.Text("path", record.path);
      break;
    case RecordKind::Size:
      o.Number("bytes", static_cast<std::int64_t>(record.fileSize));
      break;
    case RecordKind::Setting:
      o.Number("number", record.number);
      o.Text("name", record.name);
      o.Text("value", record.valueText);
      break;
    case RecordKind::Summary:
      o.Text("name", record.name);
      o.Text("value", record.valueText);
      break;
    case RecordKind::Title:
    case RecordKind::Rule:
    case RecordKind::Blank:
    case RecordKind::Text:
      break;
  }
  out_.AddLine(o.End());
}

void JsonLines::AddError(const std::string& message, const std::optional<std::string>& companion) {
  out_.Add(ErrorJson(file_, message, companion));
}

nlohmann::ordered_json ErrorJson(const std::string& file, const std::string& message,
                                 const std::optional<std::string>& companion) {
  nlohmann::ordered_json o;
  o["file"] = Latin1ToUtf8(file);
  o["kind"] = "error";
  o["message"] = Latin1ToUtf8(message);
  if (companion) o["companion"] = Latin1ToUtf8(*companion);
  return o;
}

}  // namespace quillon::cli
