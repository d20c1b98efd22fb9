// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "io/Output.h"
#include "report/Format.h"
#include "report/Record.h"

namespace quillon::cli {

// The record of an error that ended the analysis of `file`; `companion` is the companion file it
// names, if any.
nlohmann::ordered_json ErrorJson(const std::string& file, const std::string& message,
                                 const std::optional<std::string>& companion);

// Where JSON Lines go: a stream, or else a text that gathers them.
class JsonOutput {
 public:
  JsonOutput(OutputStream* stream, std::string& text) : stream_(stream), text_(text) {}
  // Writes `object` and a line feed.
  void Add(const nlohmann::ordered_json& object);
  // Writes a line that ends with its line feed.
  void AddLine(std::string_view line);

 private:
  OutputStream* stream_;
  std::string& text_;
};

// One JSON object written member by member into a line of text, for the report's many lines:
// the keys are the caller's own constant names, and every text value is escaped by the JSON
// library.
class JsonLine {
 public:
  void Begin() { line_.assign(1, '{'); }
  // `text` is 8-bit report text, read as Latin-1.
  void Text(std::string_view key, std::string_view text);
  // `json` is a value the JSON library has written already.
  void Json(std::string_view key, std::string_view json);
  void Number(std::string_view key, std::int64_t value);
  // The object, closed and followed by a line feed.
  std::string_view End();

 private:
  void Key(std::string_view key);

  std::string line_;
  nlohmann::json text_ = std::string();
};

// The report as JSON Lines: one object per line, written as the writer tells it.
class JsonLines final : public RecordListener {
 public:
  JsonLines(OutputStream* stream, std::string& text) : out_(stream, text) {}

  // The FILE, as given, that the next records belong to.
  void StartFile(const std::string& file);
  void OnRecord(const Record& record) override;
  // The record of an error that ended the FILE's analysis; `companion` is the companion file it
  // names, if any.
  void AddError(const std::string& message, const std::optional<std::string>& companion);

 private:
  JsonOutput out_;
  std::string file_;
  std::string fileJson_;    // as the JSON library writes it
  std::uint64_t line_ = 0;  // of the whole run's report
  JsonLine json_;
  std::vector<std::string> mnemonics_;  // as written, by operation, when first used
};

}  // namespace quillon::cli
