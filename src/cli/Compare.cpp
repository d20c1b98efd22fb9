// SPDX-License-Identifier: MIT
#include "cli/Compare.h"

#include <iostream>

#include "analysis/compare/Compare.h"
#include "cli/AnalyseFile.h"
#include "cli/ExitStatus.h"
#include "cli/JsonLines.h"
#include "cli/Messages.h"
#include "cli/Run.h"
#include "io/Error.h"

namespace quillon::cli {

namespace {

using Json = nlohmann::ordered_json;

Json InstructionJson(const std::optional<InstructionSide>& side, std::uint32_t address) {
  Json o;
  o["address"] = address;
  if (!side) return o;
  if (!side->label.empty()) o["label"] = TextToUtf8(side->label);
  o["mnemonic"] = side->mnemonic;
  o["operands"] = TextToUtf8(side->operands);
  o["bytes"] = side->bytes;
  return o;
}

// One side of a difference: a number, a text, an instruction or null when it is not there.
Json SideJson(const Difference& d, bool old) {
  if (d.item == Difference::Item::Instruction)
    return InstructionJson(old ? d.oldInstruction : d.newInstruction,
                           old ? d.oldAddress : d.newAddress);
  if (const std::optional<std::uint32_t>& number = old ? d.oldNumber : d.newNumber) {
    if (d.item == Difference::Item::Block) return Json{{"size", *number}};
    return *number;
  }
  if (const std::optional<std::string>& value = old ? d.oldValue : d.newValue)
    return TextToUtf8(*value);
  return nullptr;
}

Json DifferenceJson(const Difference& d) {
  Json o;
  o["kind"] = "difference";
  o["change"] = ChangeName(d.change);
  o["item"] = ItemName(d.item);
  o["section"] = TextToUtf8(d.section);
  if (!d.block.empty()) o["block"] = TextToUtf8(d.block);
  if (!d.name.empty()) o["name"] = TextToUtf8(d.name);
  o["old"] = SideJson(d, true);
  o["new"] = SideJson(d, false);
  if (d.item == Difference::Item::Block && d.change == Difference::Change::Changed) {
    o["inserted"] = d.inserted;
    o["removed"] = d.removed;
    o["changed"] = d.changed;
  }
  o["text"] = d.text;
  return o;
}

// Analyses OLD in `oldSession` and NEW in `newSession`, both fresh, and appends to `out` what
// differs, one line each (or one JSON object each with `jsonLines`); errors go to standard error.
// Returns the exit status.
int Compare(Session& oldSession, Session& newSession, const std::string& oldPath,
            const std::string& newPath, bool jsonLines, std::string& out) {
  BuildRecords builds[2];
  Outcome outcomes[2];
  Session* sessions[2] = {&oldSession, &newSession};
  const std::string* paths[2] = {&oldPath, &newPath};
  for (int i = 0; i < 2; ++i) {
    sessions[i]->SetRecordListener(&builds[i]);
    sessions[i]->report.StreamTo(&NoOutput());
    outcomes[i] = AnalyseFile(*sessions[i], *paths[i]);
    builds[i].failed = !outcomes[i].done;
  }
  JsonOutput json(nullptr, out);
  bool differ = false;
  CompareBuilds(builds[0], builds[1], [&](const Difference& d) {
    differ = true;
    if (jsonLines) {
      json.Add(DifferenceJson(d));
    } else {
      out += d.text;
      out += '\n';
    }
  });
  int status = differ ? kCompareDiffer : kCompareSame;
  for (int i = 0; i < 2; ++i) {
    if (outcomes[i].done) continue;
    std::cerr << OneLine(*paths[i] + ": " + outcomes[i].line) << "\n";
    if (jsonLines) json.Add(ErrorJson(*paths[i], outcomes[i]));
    status = kCompareError;
  }
  return status;
}

}  // namespace

int RunCompare(const Arguments& arguments, Session& oldSession) {
  std::unique_ptr<Session> newSession = NewSession(arguments);
  newSession->labels = oldSession.labels;
  std::string differences;
  const int status = Compare(oldSession, *newSession, arguments.files[0], arguments.files[1],
                             arguments.jsonLines, differences);
  if (arguments.ToStandardOutput()) {
    StandardOutput().Write(differences);
    return FlushStandardOutput() ? status : kCompareError;
  }
  try {
    SaveFile(arguments.outputPath, [&differences](OutputStream& out) { out.Write(differences); });
  } catch (const SaveError& e) {
    Say(SaveFailure(e));
    return kCompareError;
  }
  return status;
}

}  // namespace quillon::cli
