// SPDX-License-Identifier: MIT
#include "app/model/ReportFindings.h"

#include <algorithm>

#include "io/Error.h"

namespace quillon {

// Findings are kept in one list, those of the rules and label files in front and those of the
// loads behind, with fileFindings_ as the boundary. Restart comes first because it replaces the
// checker. Label lines then reach the checker through the listener that StartLabels returns, and a
// load's sections, blocks and records are forwarded to it between StartLoad and FinishLoad.
// LabelsRead and FinishLoad each have Gather move the checker's results into the list and rebuild
// onLines_, the line-ordered index that Next, Previous and AddMarks search by bisection.
ReportFindings::ReportFindings() : checker_(RuleSettings()) {}

void ReportFindings::Restart(const FileSystem& files, const std::string& rulesPath) {
  findings_.clear();
  onLines_.clear();
  fileFindings_ = 0;
  rulesRead_ = false;
  std::vector<Finding> mistakes;
  const auto mistake = [&](std::int64_t line, std::string message) {
    Finding finding;
    finding.file = rulesPath;
    finding.textFile = true;
    finding.line = line;
    finding.rule = rule::kRulesFile;
    finding.severity = Severity::Error;
    finding.message = std::move(message);
    mistakes.push_back(std::move(finding));
  };
  RuleSettings settings;
  // A missing rules file is no mistake: the default settings apply and rulesRead_ stays false.
  if (files.Kind(rulesPath) != FileKind::Missing) {
    try {
      RulesFile read = ReadRulesFile(files, rulesPath, Opening::RegularOnly);
      settings = std::move(read.settings);
      for (RulesMistake& wrong : read.mistakes) mistake(wrong.line, std::move(wrong.message));
      rulesRead_ = true;
    } catch (const Error& e) {
      // When reading throws, `settings` still holds its defaults, and the failure becomes a single
      // finding with line -1, as it belongs to no line of the file.
      mistake(-1, WithFullStop(e.what()));
    }
  }
  // The whole checker is replaced, so nothing it held under the earlier rules carries over.
  checker_ = Checker(std::move(settings));
  findings_ = std::move(mistakes);
  fileFindings_ = findings_.size();
}

LabelLineListener& ReportFindings::StartLabels(const std::string& path) {
  checker_.StartLabels(path);
  return checker_;
}

void ReportFindings::LabelsRead() {
  Gather(true);
}

void ReportFindings::StartLoad(const std::string& path) {
  checker_.StartLoad(path);
}

void ReportFindings::FinishLoad(const ReportMap& map, const LabelTable& labels) {
  // The load that just ended is the map's last one. With no load in the map there is no flow to
  // pass, yet the checker is still told of the end so that Gather can take its findings.
  const std::size_t loads = map.Space().Loads().size();
  if (loads == 0) {
    checker_.FinishLoad(map.Space(), 0, labels);
  } else {
    checker_.FinishLoad(map.Space(), loads - 1, labels, &map.Flow(loads - 1));
  }
  Gather(false);
}

void ReportFindings::Clear() {
  // The files' findings fill the front, so cutting the list to their number drops just the loads':
  // with 2 of 7 from files, the last 5 go.
  findings_.resize(fileFindings_);
  onLines_.clear();
}

void ReportFindings::Gather(bool ofFiles) {
  std::vector<Finding> found = checker_.TakeFindings();
  // A load's findings in the order of their lines; those of no line first.
  std::stable_sort(found.begin(), found.end(),
                   [](const Finding& a, const Finding& b) { return a.reportLine < b.reportLine; });
  // Findings of the label file go in at the boundary, behind the rules file's mistakes and before
  // any load's: with 2 file findings and 5 of loads, they start at index 2.
  const auto at =
      ofFiles ? findings_.begin() + static_cast<std::ptrdiff_t>(fileFindings_) : findings_.end();
  findings_.insert(at, std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
  if (ofFiles) fileFindings_ += found.size();
  // An insertion at the boundary shifts the findings behind it, so the old indices can't be kept.
  onLines_.clear();
  for (std::size_t i = 0; i < findings_.size(); ++i)
    if (findings_[i].reportLine >= 0) onLines_.push_back(i);
  // Loads follow each other in the report, so their findings stay in line order.
  std::stable_sort(onLines_.begin(), onLines_.end(), [this](std::size_t a, std::size_t b) {
    return findings_[a].reportLine < findings_[b].reportLine;
  });
}

void ReportFindings::OnSectionStart(const Section& section) {
  checker_.OnSectionStart(section);
}

void ReportFindings::OnSectionEnd(const Section& section) {
  checker_.OnSectionEnd(section);
}

void ReportFindings::OnBlockStart(const Block& block) {
  checker_.OnBlockStart(block);
}

void ReportFindings::OnBlockEnd(const Block& block) {
  checker_.OnBlockEnd(block);
}

void ReportFindings::OnRecord(const Record& record) {
  checker_.OnRecord(record);
}

namespace {

// The first of `onLines` whose finding lies on a line after `line` (with `after`), or on `line`
// or after it.
std::vector<std::size_t>::const_iterator FirstFrom(const std::vector<Finding>& findings,
                                                   const std::vector<std::size_t>& onLines,
                                                   std::size_t line, bool after) {
  // Report lines are signed, with negative values for findings on no line, so the comparison is
  // made in the signed type.
  const auto target = static_cast<std::int64_t>(line);
  return std::partition_point(onLines.begin(), onLines.end(), [&](std::size_t i) {
    return after ? findings[i].reportLine <= target : findings[i].reportLine < target;
  });
}

}  // namespace

std::optional<std::size_t> ReportFindings::Next(std::size_t line) const {
  if (onLines_.empty()) return std::nullopt;
  const auto next = FirstFrom(findings_, onLines_, line, true);
  return next == onLines_.end() ? onLines_.front() : *next;
}

std::optional<std::size_t> ReportFindings::Previous(std::size_t line) const {
  if (onLines_.empty()) return std::nullopt;
  const auto at = FirstFrom(findings_, onLines_, line, false);
  return at == onLines_.begin() ? onLines_.back() : at[-1];
}

void ReportFindings::AddMarks(std::size_t line, LineMarks& marks) const {
  // Findings of one line are neighbours in onLines_, so the walk stops at the first other line.
  // The stable sort keeps their list order, which decides whose rule is named.
  auto at = FirstFrom(findings_, onLines_, line, false);
  std::size_t count = 0;
  const Finding* first = nullptr;
  for (; at != onLines_.end() && findings_[*at].reportLine == static_cast<std::int64_t>(line);
       ++at) {
    if (first == nullptr) first = &findings_[*at];
    ++count;
  }
  // The control flow's own mark may tell a suspicious target already, in words.
  if (first == nullptr || !marks.finding.empty()) return;
  marks.finding = "\u25A0 " + std::string(first->rule);
  // The named finding is not counted again: three on a line give " +2".
  if (count > 1) marks.finding += " +" + std::to_string(count - 1);
}

}  // namespace quillon
