// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/Flow.h"
#include "cli/AnalyseFile.h"
#include "io/Output.h"
#include "report/Format.h"
#include "report/Record.h"

namespace quillon::cli {

// The record of the error that ended the analysis of `file`: its message, the companion file it
// names, if any, and the section and block where it ended.
nlohmann::ordered_json ErrorJson(const std::string& file, const Outcome& outcome);

// One JSON object written member by member into a line of text, for the report's many lines.
// Each member's `key` is the caller's constant text of its name, quoted, with the colon and,
// after the first member, the comma before it: `,"text":`; Raw writes what a line begins with,
// such as `{"file":...,"line":`. Every text value that is not plain is escaped by the JSON
// library. The line is built in the room it is given, the output's own buffer, and moves into a
// buffer of its own only when it outgrows that room.
class JsonObjectWriter {
 public:
  // Starts a line in `room` of `capacity` bytes, or in the line's own buffer when it is null.
  void Begin(char* room, std::size_t capacity) {
    line_ = room != nullptr ? room : own_.data();
    capacity_ = room != nullptr ? capacity : own_.size();
    size_ = 0;
  }
  // `text` is 8-bit text: a name or value, read as TextToUtf8 does. Returns whether it was
  // plain: printable ASCII without a quote or a backslash, which stands for itself in JSON.
  // `plain` tells that it is known to be so (a part of a plain text), which spares looking.
  template <std::size_t N>
  bool Text(const char (&key)[N], std::string_view text, bool plain = false) {
    Put(key);
    return PutText(text, plain, TextToUtf8);
  }
  // `text` is a report line, each byte the character of the same code (Latin-1), so that the
  // line's bytes can be had back.
  bool Line(std::string_view text) { return PutText(text, false, Latin1ToUtf8); }
  // `json` is a value the JSON library has written already.
  template <std::size_t N>
  void Json(const char (&key)[N], std::string_view json) {
    Put(key);
    Raw(json);
  }
  template <std::size_t N>
  void Number(const char (&key)[N], std::int64_t value) {
    Put(key);
    Reserve(kDigits);
    const auto [end, error] = std::to_chars(line_ + size_, line_ + size_ + kDigits, value);
    size_ = static_cast<std::size_t>(end - line_);
  }
  void Raw(std::string_view text) {
    Reserve(text.size());
    std::memcpy(line_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  // The object, closed and followed by a line feed.
  std::string_view End() {
    Put("}\n");
    return {line_, size_};
  }
  // Whether the line still lies in the room Begin gave it.
  bool InRoom() const { return line_ != own_.data(); }

 private:
  static constexpr std::size_t kDigits = 20;  // of any 64-bit number, with its sign

  // Writes `text` as a JSON text, decoded by `decode` where it is not plain.
  bool PutText(std::string_view text, bool plain, std::string (*decode)(std::string_view)) {
    if (!plain && !IsPlain(text)) {
      Escaped(decode(text));
      return false;
    }
    Reserve(text.size() + 2);
    line_[size_] = '"';
    std::memcpy(line_ + size_ + 1, text.data(), text.size());
    line_[size_ + 1 + text.size()] = '"';
    size_ += text.size() + 2;
    return true;
  }
  // Whether `text` is plain: printable ASCII without a quote or a backslash.
  static bool IsPlain(std::string_view text);
  // Writes `utf8` as the JSON library escapes it.
  void Escaped(std::string utf8);
  void Reserve(std::size_t more) {
    if (capacity_ - size_ < more) Grow(more);
  }
  // A constant text: its size known where it is written.
  template <std::size_t N>
  void Put(const char (&text)[N]) {
    Reserve(N - 1);
    std::memcpy(line_ + size_, text, N - 1);
    size_ += N - 1;
  }
  // Moves the line into its own buffer, with room for `more` bytes after it.
  void Grow(std::size_t more);

  std::vector<char> own_ = std::vector<char>(256);
  char* line_ = own_.data();
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  nlohmann::json text_ = std::string();
};

// Where JSON Lines go: a stream.
class JsonLinesSink {
 public:
  explicit JsonLinesSink(OutputStream& stream) : stream_(stream) {}
  // Writes `text`, lines already made.
  void Write(std::string_view text);
  // Writes `object` and a line feed.
  void Add(const nlohmann::ordered_json& object);
  // Starts `line` where it is to be written.
  void Begin(JsonObjectWriter& line);
  // Writes the line begun with Begin.
  void End(JsonObjectWriter& line);

 private:
  static constexpr std::size_t kRoom = 4096;  // for a line in the stream's buffer

  OutputStream& stream_;
};

// What the control flow tells of one listing record.
struct ListingFlow {
  bool reached = false;
  FlowFinding finding = FlowFinding::None;
};

// The report as JSON Lines: one object per line, written as the writer tells it.
class ReportJsonWriter final : public RecordListener {
 public:
  explicit ReportJsonWriter(OutputStream& stream) : out_(stream) {}

  // The next FILE's listing records, the n-th of them with the members `"reached"` and, where
  // there is one, `"finding"` of `flow[n]`.
  void TellFlow(std::vector<ListingFlow> flow) {
    flow_ = std::move(flow);
    listings_ = 0;
  }

  // The FILE, as given, that the next records belong to.
  void StartFile(const std::string& file);
  void OnSectionStart(const Section& section) override;
  void OnSectionEnd(const Section& section) override;
  void OnBlockStart(const Block& block) override;
  void OnBlockEnd(const Block& block) override;
  void OnRecord(const Record& record) override;
  // The record of the error that ended the FILE's analysis.
  void AddError(const Outcome& outcome);

 private:
  // Counts one more line.
  void CountLine();
  // Writes `record`, after `head`, with what `flow` tells when it is a listing record.
  void Write(const Record& record, const std::string& head, const ListingFlow* flow);
  // The members that a record of `kind` begins with after its line number, up to the name of its
  // text: its kind, section and block.
  const std::string& Head(RecordKind kind);

  static constexpr std::size_t kKinds = static_cast<std::size_t>(RecordKind::Text) + 1;

  JsonLinesSink out_;
  std::vector<ListingFlow> flow_;  // see TellFlow
  std::size_t listings_ = 0;       // the FILE's listing records so far
  std::string file_;
  std::string fileHead_;          // the record's start up to its line number: {"file":...,"line":
  std::string section_;           // the section member, as the JSON library writes its name
  std::string place_;             // the section and block members
  std::uint64_t placeCount_ = 0;  // how often the place changed
  std::array<std::string, kKinds> heads_;
  std::array<std::uint64_t, kKinds> headPlaces_{};  // the place count each head was made for
  // The number of the run's last report line, in decimal digits, counted up as text.
  std::string lineDigits_ = "0";
  JsonObjectWriter json_;
};

}  // namespace quillon::cli
