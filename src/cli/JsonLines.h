// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

 private:
  OutputStream* stream_;
  std::string& text_;
};

// The report as JSON Lines: one object per line, written as the writer tells it.
class JsonLines final : public RecordListener {
 public:
  JsonLines(OutputStream* stream, std::string& text) : out_(stream, text) {}

  // The FILE, as given, that the next records belong to.
  void StartFile(const std::string& file) {
    file_ = file;
    fileText_ = Latin1ToUtf8(file);
  }
  void OnRecord(const Record& record) override;
  // The record of an error that ended the FILE's analysis; `companion` is the companion file it
  // names, if any.
  void AddError(const std::string& message, const std::optional<std::string>& companion);

 private:
  JsonOutput out_;
  std::string file_;
  std::string fileText_;    // in UTF-8
  std::uint64_t line_ = 0;  // of the whole run's report
  nlohmann::ordered_json object_;
};

}  // namespace quillon::cli
