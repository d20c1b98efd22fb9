// SPDX-License-Identifier: MIT
#include "cli/JsonLines.h"

namespace quillon::cli {

void JsonOutput::Add(const nlohmann::ordered_json& object) {
  const std::string line = object.dump();
  if (stream_ != nullptr) {
    stream_->Write(line);
    stream_->Put('\n');
  } else {
    text_ += line;
    text_ += '\n';
  }
}

void JsonLines::OnRecord(const Record& record) {
  nlohmann::ordered_json& o = object_;
  o = nlohmann::ordered_json::object();
  o["file"] = fileText_;
  o["line"] = ++line_;
  o["kind"] = KindName(record.kind);
  o["text"] = Latin1ToUtf8(record.text);
  switch (record.kind) {
    case RecordKind::Field:
      o["offset"] = record.offset;
      o["name"] = Latin1ToUtf8(record.name);
      o["value"] = record.value;
      o["size"] = record.size;
      break;
    case RecordKind::Dump:
      o["offset"] = record.offset;
      o["bytes"] = record.bytes;
      break;
    case RecordKind::Listing:
      o["address"] = record.address;
      o["bytes"] = record.bytes;
      o["mnemonic"] = record.mnemonic;
      o["operands"] = Latin1ToUtf8(record.operands);
      if (!record.label.empty()) o["label"] = Latin1ToUtf8(record.label);
      if (record.target >= 0) o["target"] = record.target;
      break;
    case RecordKind::Address:
      o["address"] = record.address;
      break;
    case RecordKind::FileName:
      o["path"] = Latin1ToUtf8(record.path);
      break;
    case RecordKind::Size:
      o["bytes"] = record.fileSize;
      break;
    case RecordKind::Setting:
      o["number"] = record.number;
      o["name"] = Latin1ToUtf8(record.name);
      o["value"] = Latin1ToUtf8(record.valueText);
      break;
    case RecordKind::Summary:
      o["name"] = Latin1ToUtf8(record.name);
      o["value"] = Latin1ToUtf8(record.valueText);
      break;
    case RecordKind::Title:
    case RecordKind::Rule:
    case RecordKind::Blank:
    case RecordKind::Text:
      break;
  }
  out_.Add(o);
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
