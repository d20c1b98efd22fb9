// SPDX-License-Identifier: MIT
#include "cli/Check.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "analysis/checks/Checker.h"
#include "cli/AnalyseFile.h"
#include "cli/ExitStatus.h"
#include "cli/Messages.h"
#include "cli/Run.h"
#include "io/Error.h"
#include "io/Output.h"
#include "report/Format.h"

namespace quillon::cli {

namespace {

// The data of a workflow command: %, CR and LF escaped as the syntax requires, and every other
// control character as on standard error.
std::string GithubData(std::string_view text) {
  // CR and LF are replaced before OneLine sees the text, so they take the %0D and %0A form and not
  // its own escape. A % already in the text becomes %25, so a literal "%0A" goes out as %250A and
  // is not read as a line break.
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '%':
        escaped += "%25";
        break;
      case '\r':
        escaped += "%0D";
        break;
      case '\n':
        escaped += "%0A";
        break;
      default:
        escaped += c;
    }
  }
  return OneLine(escaped);
}

// A property's value: ":" and "," escaped too.
std::string GithubProperty(std::string_view text) {
  std::string escaped;
  // The loop runs over the result of GithubData, so the % of %3A and %2C is not escaped a second
  // time: "a:50%,b" gives a%3A50%25%2Cb.
  for (const char c : GithubData(text)) {
    if (c == ':') {
      escaped += "%3A";
    } else if (c == ',') {
      escaped += "%2C";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// A severity that is neither an error nor a warning falls to the default and becomes a notice.
std::string_view GithubCommand(Severity severity) {
  switch (severity) {
    case Severity::Error:
      return "error";
    case Severity::Warning:
      return "warning";
    default:
      return "notice";
  }
}

// Writes the findings a line each, then the summary.
void WriteTextFindings(OutputStream& out, std::span<const Finding> findings) {
  std::string line;
  for (const Finding& finding : findings) {
    line.clear();
    AppendFindingLine(line, finding);
    // Most lines are printable ASCII, which stands for itself.
    if (!std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
      line = OneLine(line);
    // The newline goes on after the test above: it is itself outside the printable range and would
    // send each line through OneLine.
    line += '\n';
    out.Write(line);
  }
  out.Write(FindingsSummary(findings) + "\n");
}

// ordered_json keeps members in the order they are assigned, so moving a line here changes the
// output. Members without a value are left out: load 0 means none, while offset, line and address
// may be 0 and are negative for none.
nlohmann::ordered_json FindingJson(const Finding& finding) {
  nlohmann::ordered_json o;
  if (finding.load > 0) o["file"] = TextToUtf8(finding.descriptor);
  o["kind"] = "finding";
  o["path"] = TextToUtf8(finding.file);
  o["rule"] = finding.rule;
  o["severity"] = SeverityName(finding.severity);
  if (finding.load > 0) o["load"] = finding.load;
  if (finding.offset >= 0) o["offset"] = finding.offset;
  if (finding.line >= 0) o["number"] = finding.line;
  if (!finding.block.empty()) o["block"] = TextToUtf8(finding.block);
  if (finding.address >= 0) o["address"] = finding.address;
  o["message"] = TextToUtf8(finding.message);
  return o;
}

std::string JsonFindings(std::span<const Finding> findings) {
  std::string text;
  std::size_t counts[3] = {};
  for (const Finding& finding : findings) {
    text += FindingJson(finding).dump() + "\n";
    // The severity's number is the index, so errors must be 0, warnings 1 and notes 2, as the
    // summary below reads them. A further severity would need a larger array.
    ++counts[static_cast<int>(finding.severity)];
  }
  nlohmann::ordered_json summary;
  summary["kind"] = "findings";
  summary["errors"] = counts[0];
  summary["warnings"] = counts[1];
  summary["notes"] = counts[2];
  return text + summary.dump() + "\n";
}

// Reads the rules file; a mistake in it is a usage error naming the file and the line.
std::optional<RuleSettings> ReadRules(const Arguments& arguments) {
  // No rules file means default settings, not a failure; the empty optional stands for a file that
  // could not be used.
  if (arguments.rulesPath.empty()) return RuleSettings();
  try {
    RulesFile file = ReadRulesFile(NativeFileSystem(), arguments.rulesPath);
    if (file.mistakes.empty()) return std::move(file.settings);
    for (const RulesMistake& mistake : file.mistakes)
      Say(arguments.rulesPath + ": line " + std::to_string(mistake.line) + ": " + mistake.message);
  } catch (const Error& e) {
    Say(e.companion() ? *e.companion() + ": " + e.what() : std::string(e.what()));
  }
  // Reached after mistakes and after a read error alike, with the reason already told; RunCheck
  // turns it into kExitUsage.
  return std::nullopt;
}

}  // namespace

std::string GithubFindings(std::span<const Finding> findings) {
  std::string text;
  for (const Finding& finding : findings) {
    text += "::";
    text += GithubCommand(finding.severity);
    text += " file=" + GithubProperty(TextToUtf8(finding.file));
    if (finding.textFile && finding.line >= 0) text += ",line=" + std::to_string(finding.line);
    text += ",title=" + GithubProperty(finding.rule);
    // The line number is taken out of a copy, so that FindingPlace has none to put into the
    // message.
    Finding placed = finding;
    placed.line = -1;
    const std::string place = FindingPlace(placed);
    text += "::" + GithubData(TextToUtf8((place.empty() ? "" : place + ": ") + finding.message));
    text += "\n";
  }
  return text + FindingsSummary(findings) + "\n";
}

int RunCheck(const Arguments& arguments, const SaveOptions& saving) {
  const std::optional<RuleSettings> settings = ReadRules(arguments);
  if (!settings) return kExitUsage;
  // A copy, since the caller's arguments are const and each NewSession below must get the changed
  // options.
  Arguments checking = arguments;
  checking.options.checking = true;
  // No line is shown: the model decodes each block's instructions from the image itself, as the
  // listing would, and the dumps are of no rule.
  checking.options.displayDisassembly = false;
  checking.options.displayCodeBlock = false;
  std::unique_ptr<Session> session = NewSession(checking);
  Checker checker(*settings);
  checker.StartLabels(arguments.labelsPath);
  try {
    session->LoadLabels(arguments.labelsPath,
                        arguments.labelsGiven ? Opening::AsNamed : Opening::RegularOnly, &checker);
  } catch (const Error& e) {
    const std::string line =
        e.companion() ? *e.companion() + ": " + e.what() : std::string(e.what());
    if (arguments.labelsGiven) {
      Say(line);
      return kExitUsage;
    }
    // Without --labels a label file that fails to load costs a warning, and the run goes on.
    std::cerr << "warning: " << OneLine(line) << "\n";
  }
  // Taken after the label file is loaded and before the first FILE is analysed, so that with
  // `separate` each later session starts from these labels and not from what an earlier FILE left.
  // Otherwise the table stays empty and is not used.
  const LabelTable labels = arguments.separate ? session->labels : LabelTable();
  // The model of each load's memory, made afresh for each FILE.
  AddressSpace space;
  RecordTee listeners(checker, space);
  int status = kExitDone;
  for (std::size_t i = 0; i < arguments.files.size(); ++i) {
    if (arguments.separate && i > 0) {
      session = NewSession(checking);
      session->labels = labels;
    }
    // Done for each FILE because the session may be a new one, which needs the listener and the
    // discarded report output set again, and whose image and table `space` has to use.
    session->SetRecordListener(&listeners);
    space.DecodeUnlisted(session->image, session->table);
    session->report.StreamTo(&NoOutput());
    const std::string& descriptor = arguments.files[i];
    // StartLoad and FinishLoad enclose the analysis. FinishLoad is given the memory model of this
    // FILE, so it must run before the next Clear, and it runs for a failed analysis too.
    checker.StartLoad(descriptor);
    space.Clear();
    const Outcome outcome = AnalyseFile(*session, descriptor);
    checker.FinishLoad(space, 0, session->labels);
    if (!outcome.done) {
      std::cerr << OneLine(descriptor + ": " + outcome.line) << "\n";
      // A failed FILE does not end the loop: the others are still analysed and the findings still
      // written, and the status waits until then.
      status = kExitUsage;
    }
  }

  const std::vector<Finding>& findings = checker.Findings();
  const auto write = [&](OutputStream& out) {
    if (arguments.jsonLines) {
      out.Write(JsonFindings(findings));
    } else if (arguments.github) {
      out.Write(GithubFindings(findings));
    } else {
      WriteTextFindings(out, findings);
    }
  };
  if (arguments.ToStandardOutput()) {
    write(StandardOutput());
    if (!FlushStandardOutput()) return kExitUsage;
  } else {
    try {
      SaveFile(arguments.outputPath, write, saving);
    } catch (const SaveError& e) {
      Say(SaveFailure(e));
      return kExitUsage;
    }
  }
  // A failed analysis outranks the findings: with one FILE failed and an error found in another,
  // the status is 2, not 1. Warnings and notes alone give 0.
  if (status != kExitDone) return status;
  const bool error = std::any_of(findings.begin(), findings.end(),
                                 [](const Finding& f) { return f.severity == Severity::Error; });
  return error ? kExitFailure : kExitDone;
}

}  // namespace quillon::cli
