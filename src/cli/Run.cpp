// SPDX-License-Identifier: MIT
#include "cli/Run.h"

#include <iostream>
#include <vector>

#include "analysis/AddressSpace.h"
#include "analysis/Flow.h"
#include "cli/AnalyseFile.h"
#include "cli/ExitStatus.h"
#include "cli/JsonLines.h"
#include "cli/Messages.h"
#include "io/Error.h"
#include "io/Output.h"

namespace quillon::cli {

bool FlushStandardOutput() {
  OutputStream& out = StandardOutput();
  if (out.Flush()) return true;
  if (!out.PipeClosed()) Say("standard output: " + out.FailureText());
  return false;
}

std::unique_ptr<Session> NewSession(const Arguments& arguments) {
  auto session = std::make_unique<Session>(
      NativeFileSystem(), [](const std::string& message) { std::cerr << message << "\n"; });
  session->options = arguments.options;
  return session;
}

bool LoadLabels(Session& session, const std::string& path, bool given) {
  try {
    // A label file given by name may be a pipe; the one looked for by default only a regular file.
    session.LoadLabels(path, given ? Opening::AsNamed : Opening::RegularOnly);
  } catch (const Error& e) {
    // A failure while the file was read names the file; one to open it names it in its text.
    const std::string line =
        e.companion() ? *e.companion() + ": " + e.what() : std::string(e.what());
    if (given) {
      Say(line);
      return false;
    }
    std::cerr << "warning: " << OneLine(line) << "\n";
  }
  return true;
}

namespace {

// What the control flow of the loads the model holds tells of each of their listing records, in
// report order.
std::vector<ListingFlow> FlowOfListings(const AddressSpace& space, const Session& session) {
  std::vector<ListingFlow> listings;
  for (std::size_t load = 0; load < space.Loads().size(); ++load) {
    const LoadFlow flow = TraceFlow(space, load, session.table, session.labels);
    for (const BlockFlow& block : flow.blocks)
      for (std::size_t i = 0; i < block.reached.size(); ++i)
        listings.push_back(ListingFlow{block.reached[i], block.findings[i]});
  }
  return listings;
}

}  // namespace

int RunReport(const Arguments& arguments, std::unique_ptr<Session> session) {
  const bool jsonLines = arguments.jsonLines;
  const bool toStandardOutput = arguments.ToStandardOutput();
  // A fresh session, as a run of one FILE starts: only the labels are kept. (A label table is
  // large: it is copied only where a run needs a second session.)
  const LabelTable labels = arguments.separate ? session->labels : LabelTable();
  // On standard output the report streams as it grows, through one large buffer written out after
  // each FILE, so the lines of a failed analysis are out before its message. JSON Lines go the
  // same way (for --output they gather until the end), and the report's own lines are dropped.
  std::string savedJson;
  JsonLines json(toStandardOutput ? &StandardOutput() : nullptr, savedJson);
  // With --flow, each FILE's records are held until its flow is traced from the model of its load.
  AddressSpace space;
  RecordTee flowListeners(json, space);
  if (arguments.flow) json.HoldForFlow();
  const auto attach = [&](Session& target) {
    if (jsonLines) {
      target.SetRecordListener(arguments.flow ? static_cast<RecordListener*>(&flowListeners)
                                              : &json);
      target.report.StreamTo(&NoOutput());
    } else if (toStandardOutput) {
      target.report.StreamTo(&StandardOutput());
    }
  };
  attach(*session);
  std::vector<std::unique_ptr<Session>> finished;  // with --separate, for --output
  int status = kExitDone;
  for (std::size_t i = 0; i < arguments.files.size(); ++i) {
    const std::string& descriptor = arguments.files[i];
    if (arguments.separate && i > 0) {
      finished.push_back(std::move(session));
      if (toStandardOutput || jsonLines) finished.clear();
      session = NewSession(arguments);
      session->labels = labels;
      attach(*session);
    }
    json.StartFile(descriptor);
    const Outcome outcome = AnalyseFile(*session, descriptor);
    if (arguments.flow) {
      json.ReleaseHeld(FlowOfListings(space, *session));
      space.Clear();
    }
    if (jsonLines && !outcome.done) json.AddError(outcome);
    if (toStandardOutput && !FlushStandardOutput()) return kExitFailure;
    if (!outcome.done) {
      std::cerr << OneLine(descriptor + ": " + outcome.line) << "\n";
      status = kExitFailure;
    }
  }

  if (!toStandardOutput) {
    try {
      SaveFile(arguments.outputPath, [&](OutputStream& out) {
        if (jsonLines) {
          out.Write(savedJson);
          return;
        }
        for (const auto& earlier : finished) earlier->report.WriteTo(out, "\r\n");
        session->report.WriteTo(out, "\r\n");
      });
    } catch (const SaveError& e) {
      Say(SaveFailure(e));
      return kExitFailure;
    }
  }
  return status;
}

}  // namespace quillon::cli
