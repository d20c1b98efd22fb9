// SPDX-License-Identifier: MIT
#include "cli/Compare.h"

#include <iostream>
#include <memory>
#include <utility>

#include "cli/AnalyseFile.h"
#include "cli/ExitStatus.h"
#include "cli/JsonLines.h"
#include "cli/Messages.h"
#include "cli/Run.h"
#include "compare/Compare.h"
#include "io/Error.h"

namespace quillon::cli {

namespace {

using Json = nlohmann::ordered_json;

// An instruction as a listing shows it, or null when this side has none.
Json InstructionJson(const std::optional<InstructionSide>& side) {
  if (!side) return nullptr;
  Json o;
  o["address"] = side->address;
  if (!side->label.empty()) o["label"] = TextToUtf8(side->label);
  o["mnemonic"] = side->mnemonic;
  o["operands"] = TextToUtf8(side->operands);
  o["bytes"] = side->bytes;
  return o;
}

// One side of a difference: null when it is not there, else an object whose members are named
// and typed as in the records of a report: a file's "path", a summary value's or a setting's
// "content", a field's "value", a file's or a block's "size", a record's "bytes", an instruction's
// listing members.
Json SideJson(const Difference& d, bool old) {
  if (d.item == Difference::Item::Instruction)
    return InstructionJson(old ? d.oldInstruction : d.newInstruction);
  const std::optional<std::uint32_t>& number = old ? d.oldNumber : d.newNumber;
  const std::optional<std::string>& value = old ? d.oldValue : d.newValue;
  switch (d.item) {
    case Difference::Item::Field:
      return number ? Json{{"value", *number}} : Json();
    case Difference::Item::FileSize:
    case Difference::Item::Block:
      return number ? Json{{"size", *number}} : Json();
    case Difference::Item::Section:
      return value ? Json{{"path", TextToUtf8(*value)}} : Json();
    case Difference::Item::Record:
      return value ? Json{{"bytes", *value}} : Json();
    case Difference::Item::Summary:
    case Difference::Item::Setting:
    case Difference::Item::Instruction:
      break;
  }
  return value ? Json{{"content", TextToUtf8(*value)}} : Json();
}

Json DifferenceJson(const Difference& d) {
  Json o;
  o["kind"] = "difference";
  o["change"] = ChangeName(d.change);
  o["item"] = ItemName(d.item);
  o["section"] = RoleName(d.role);
  if (!d.block.empty()) o["block"] = TextToUtf8(d.block);
  if (!d.name.empty()) o["name"] = TextToUtf8(d.name);
  if (d.ordinal) o["ordinal"] = *d.ordinal;
  if (d.byte) o["byte"] = *d.byte;
  o["old"] = SideJson(d, true);
  o["new"] = SideJson(d, false);
  if (d.item == Difference::Item::Instruction) {
    o["oldAddress"] = d.oldAddress;
    o["newAddress"] = d.newAddress;
  }
  if (d.item == Difference::Item::Block && d.change == Difference::Change::Changed) {
    o["inserted"] = d.inserted;
    o["removed"] = d.removed;
    o["changed"] = d.changed;
  }
  o["text"] = d.text;
  return o;
}

// Loads each side's label file: its own where one was given, else the one label file, read once.
bool LoadSideLabels(const Arguments& arguments, Session& oldSession, Session& newSession) {
  const Session* shared = nullptr;  // the side that read the one label file
  const std::pair<Session*, const std::optional<std::string>*> sides[] = {
      {&oldSession, &arguments.oldLabelsPath}, {&newSession, &arguments.newLabelsPath}};
  for (const auto& [session, own] : sides) {
    if (*own) {
      if (!LoadLabels(*session, **own, true)) return false;
    } else if (shared != nullptr) {
      session->labels = shared->labels;
    } else {
      if (!LoadLabels(*session, arguments.labelsPath, arguments.labelsGiven)) return false;
      shared = session;
    }
  }
  return true;
}

}  // namespace

int RunCompare(const Arguments& arguments, const SaveOptions& saving) {
  const std::unique_ptr<Session> sessions[2] = {NewSession(arguments), NewSession(arguments)};
  if (!LoadSideLabels(arguments, *sessions[0], *sessions[1])) return kCompareError;
  BuildRecords oldBuild(*sessions[0]), newBuild(*sessions[1]);
  BuildRecords* builds[2] = {&oldBuild, &newBuild};
  Outcome outcomes[2];
  for (int i = 0; i < 2; ++i) {
    sessions[i]->report.StreamTo(&NoOutput());
    outcomes[i] = AnalyseFile(*sessions[i], arguments.files[i]);
    builds[i]->failed = !outcomes[i].done;
  }
  int status = kCompareSame;
  // The differences go out as they are found, then the errors.
  const auto write = [&](OutputStream& out) {
    std::string unused;
    JsonOutput json(&out, unused);
    CompareBuilds(oldBuild, newBuild, [&](const Difference& d) {
      status = kCompareDiffer;
      if (arguments.jsonLines) {
        json.Add(DifferenceJson(d));
      } else {
        out.Write(d.text);
        out.Put('\n');
      }
    });
    for (int i = 0; i < 2; ++i) {
      if (outcomes[i].done) continue;
      std::cerr << OneLine(arguments.files[i] + ": " + outcomes[i].line) << "\n";
      if (arguments.jsonLines) json.Add(ErrorJson(arguments.files[i], outcomes[i]));
      status = kCompareError;
    }
  };
  if (arguments.ToStandardOutput()) {
    write(StandardOutput());
    return FlushStandardOutput() ? status : kCompareError;
  }
  try {
    SaveFile(arguments.outputPath, write, saving);
  } catch (const SaveError& e) {
    Say(SaveFailure(e));
    return kCompareError;
  }
  return status;
}

}  // namespace quillon::cli
