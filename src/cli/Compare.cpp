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
#include "compare/DifferenceFormat.h"
#include "io/Error.h"

namespace quillon::cli {

namespace {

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
    sessions[i]->options = ComparedOptions(sessions[i]->options);
    sessions[i]->SetRecordListener(builds[i]);
    sessions[i]->report.StreamTo(&NoOutput());
    outcomes[i] = AnalyseFile(*sessions[i], arguments.files[i]);
    builds[i]->failed = !outcomes[i].done;
  }
  int status = kCompareSame;
  // The differences go out as they are found, then the errors.
  const auto write = [&](OutputStream& out) {
    JsonLinesSink json(out);
    CompareBuilds(oldBuild, newBuild, [&](const Difference& d) {
      status = kCompareDiffer;
      if (arguments.jsonLines) {
        json.Add(DifferenceJson(d));
      } else {
        // A control character of a build's text is escaped as a message escapes it.
        out.Write(OneLine(DifferenceText(d)));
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
