// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AddressSpace.h"
#include "analysis/Flow.h"
#include "analysis/Labels.h"
#include "analysis/checks/Finding.h"
#include "analysis/checks/RulesFile.h"
#include "report/Record.h"

namespace quillon {

// The facts of one load that the rules of its files look at, gathered from the structure the
// analyses tell; what lies where in memory, the address space model tells.
struct CheckedBlock {
  std::string name;
  BlockKind kind = BlockKind::Code;
  std::int32_t number = -1;
  std::int64_t sizeOffset = -1;  // a code block: the offset of its size word
  std::uint32_t size = 0;        // the size word
  std::string sizeName;          // its field's name, as "STATE 1 code block size"
};

struct CheckedField {
  std::string name;
  std::string block;
  std::uint32_t ordinal;
  std::uint64_t offset;
  std::uint32_t value;
  std::int64_t line;
  std::int64_t names = -1;  // an address field: the offset its absolute-address line tells
};

struct CheckedSetting {
  std::string name;
  std::int64_t number;  // its line in the file
  std::string text;
  std::int64_t line;
};

struct CheckedSection {
  SectionRole role = SectionRole::Descriptor;
  std::string file;
  bool missing = false;
  bool ended = false;
  std::int64_t line = -1;  // the report line of its first record
  std::optional<std::uint64_t> fileSize;
  std::uint64_t end = 0;  // the end of the furthest byte read
  std::vector<CheckedField> fields;
  std::vector<CheckedBlock> blocks;
  std::vector<CheckedSetting> settings;  // or a descriptor's summary lines, numbered 0
};

struct CheckedLoad {
  std::string descriptor;
  int number = 0;
  std::vector<CheckedSection> sections;

  const CheckedSection* Find(SectionRole role) const;
};

// Checks builds against the rules: told a build's structure as the analyses read it (and the
// lines of the label file as its reader reads them), it gathers the facts, and at each load's
// end runs the rules that ground in them.
class Checker final : public RecordListener, public LabelLineListener {
 public:
  explicit Checker(RuleSettings settings);

  // The label file at `path` is read next.
  void StartLabels(const std::string& path);
  void OnLabelLine(std::string_view line, const std::optional<LabelEntry>& entry) override;

  // A load of the descriptor at `path` begins.
  void StartLoad(const std::string& path);
  // The load has ended, read to its end or not: its rules are run, those of code in memory on
  // load `load` of `space`, the same load as the model made it, with its labels; `flow` is the
  // load's control flow when it has been traced already.
  void FinishLoad(const AddressSpace& space, std::size_t load, const LabelTable& labels,
                  const LoadFlow* flow = nullptr);
  // A finding, at its rule's severity; dropped when the rule is off.
  void Add(Finding finding);

  void OnSectionStart(const Section& section) override;
  void OnSectionEnd(const Section& section) override;
  void OnBlockStart(const Block& block) override;
  void OnBlockEnd(const Block& block) override;
  void OnRecord(const Record& record) override;

  const std::vector<Finding>& Findings() const { return findings_; }
  // The findings so far, which the checker then forgets.
  std::vector<Finding> TakeFindings() { return std::exchange(findings_, {}); }
  const CheckedLoad& Load() const { return load_; }
  const RuleSettings& Settings() const { return settings_; }

 private:
  // The severity of a rule of the table under the settings, looked up once for each.
  Severity SeverityOf(std::string_view id) const;
  bool On(std::string_view id) const { return SeverityOf(id) != Severity::Off; }
  CheckedSection* Current() { return load_.sections.empty() ? nullptr : &load_.sections.back(); }

  // A finding of this load.
  void AddInLoad(Finding finding);
  void CheckCodeFile(const CheckedSection& section);
  void CheckMemory(const AddressSpace& space, std::size_t load, const LabelTable& labels,
                   const LoadFlow& flow);
  void CheckBlock(const AddressSpace& space, const BlockPlace& place, const BlockFlow& flow);
  void CheckDatabase(const CheckedSection& section, bool& cut);
  void CheckTrailing(const CheckedSection& section, bool cut);
  void CheckSettings();

  RuleSettings settings_;
  std::vector<Severity> severities_;  // of each rule of Rules(), in its order
  std::vector<Finding> findings_;
  CheckedLoad load_;
  bool inBlock_ = false;
  // The label file: its path, the line being read, and the first label of each address and the
  // line of the last, which the table holds.
  std::string labelFile_;
  std::int64_t labelLine_ = 0;
  std::map<std::uint16_t, std::pair<std::string, std::int64_t>> labelled_;
  std::map<std::uint16_t, std::int64_t> lastLabelLines_;
};

}  // namespace quillon
