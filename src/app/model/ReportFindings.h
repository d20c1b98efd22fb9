// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/checks/Checker.h"
#include "app/model/LineMarks.h"
#include "app/model/ReportMap.h"
#include "io/FileAccess.h"

namespace quillon {

// What the checks find in the report's loads, under the rules of the rules file beside
// labels.cfg: the rows of the findings list, the steps of F8 and Shift+F8 and the finding marks
// at the lines' ends. Told the structure of each load as the analysis reads it, and the lines of
// the label file as they are read.
class ReportFindings : public RecordListener, public LineMarkSource {
 public:
  static constexpr const char* kRulesFile = "quillon-rules.ini";

  ReportFindings();

  // Starts afresh with no finding: the rules file `rulesPath` is read when it is there, and a
  // mistake in it is a finding of its line.
  void Restart(const FileSystem& files, const std::string& rulesPath = kRulesFile);
  // Whether a rules file was read.
  bool RulesRead() const { return rulesRead_; }
  // The label file at `path` is read next, told to the listener returned.
  LabelLineListener& StartLabels(const std::string& path);
  // The label file has been read.
  void LabelsRead();
  // A load of the descriptor at `path` begins; it ends, read to its end or not, its memory and
  // control flow as the map's last load tells them, with its labels.
  void StartLoad(const std::string& path);
  void FinishLoad(const ReportMap& map, const LabelTable& labels);
  // The report was emptied: the loads' findings go, those of the label and rules files stay.
  void Clear();

  void OnSectionStart(const Section& section) override;
  void OnSectionEnd(const Section& section) override;
  void OnBlockStart(const Block& block) override;
  void OnBlockEnd(const Block& block) override;
  void OnRecord(const Record& record) override;

  // Those of the rules and label files first, then the loads' by their report line.
  const std::vector<Finding>& Findings() const { return findings_; }
  // The first finding on a line after `line`, or the last on a line before it, wrapping around;
  // none without a finding on a line.
  std::optional<std::size_t> Next(std::size_t line) const;
  std::optional<std::size_t> Previous(std::size_t line) const;

  // "■ rule" after the references, and "+N" for more on the line, unless the line has a finding
  // mark already.
  void AddMarks(std::size_t line, LineMarks& marks) const override;

 private:
  void Gather(bool ofFiles);

  Checker checker_;
  bool rulesRead_ = false;
  std::vector<Finding> findings_;
  std::size_t fileFindings_ = 0;  // how many of them are the rules and label files'
  // The indices of the findings with a line, in line order.
  std::vector<std::size_t> onLines_;
};

}  // namespace quillon
