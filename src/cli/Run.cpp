// SPDX-License-Identifier: MIT
#include "cli/Run.h"
#include "analysis/DescriptorKinds.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

#include "analysis/AddressSpace.h"
#include "analysis/Flow.h"
#include "cli/AnalyseFile.h"
#include "cli/ExitStatus.h"
#include "cli/JsonLines.h"
#include "cli/Messages.h"
#include "io/Error.h"
#include "io/Files.h"
#include "io/Output.h"

namespace quillon::cli {

namespace {

// A file's bytes read into memory, read again from their start.
class HeldFile final : public InputFile {
 public:
  explicit HeldFile(const std::string& bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    const std::size_t got = std::min(count, bytes_.size() - next_);
    std::copy_n(bytes_.data() + next_, got, buffer);
    next_ += got;
    return got;
  }

 private:
  const std::string& bytes_;
  std::size_t next_ = 0;
};

// The files that the run reads: the machine's, but for the descriptors that are held in memory.
class RunFiles final : public FileSystem {
 public:
  FileKind Kind(const std::string& path) const override {
    return held_.contains(path) ? FileKind::Regular : NativeFileSystem().Kind(path);
  }
  std::unique_ptr<InputFile> Open(const std::string& path, Opening how) const override {
    const auto found = held_.find(path);
    if (found == held_.end()) return NativeFileSystem().Open(path, how);
    return std::make_unique<HeldFile>(found->second);
  }

  // Reads the descriptor at `path` into memory, up to a byte past the most that a descriptor may
  // hold (its reader then tells that it is too large). One that cannot be read is left to its
  // analysis, which tells why.
  void Hold(const std::string& path) {
    if (held_.contains(path)) return;
    try {
      const std::unique_ptr<InputFile> file = NativeFileSystem().Open(path, Opening::AsNamed);
      const std::unique_ptr<std::uint8_t[]> buffer = NewFileBuffer();
      std::string bytes;
      while (bytes.size() <= kNamedFileLimit) {
        const std::size_t got = file->Read(buffer.get(), kFileBufferSize);
        if (got == 0) break;
        bytes.append(reinterpret_cast<const char*>(buffer.get()), got);
      }
      held_.emplace(path, std::move(bytes));
    } catch (const Error&) {
    }
  }

 private:
  std::map<std::string, std::string> held_;
};

RunFiles& TheRunFiles() {
  static RunFiles files;
  return files;
}

}  // namespace

std::unique_ptr<Session> NewSession(const Arguments& arguments) {
  auto session = std::make_unique<Session>(
      TheRunFiles(), [](const std::string& message) { std::cerr << message << "\n"; });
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

// What the control flow tells of each listing record of the FILE `descriptor`, in report order:
// traced on the model that a dry run of its analysis builds. The session is left as the dry run
// found it (its image, the two load addresses and the report's count of lines), so that the
// analysis that writes the records runs as it would have without it.
std::vector<ListingFlow> FlowOfListings(Session& session, const std::string& descriptor) {
  AddressSpace space;
  const CodeImage image = session.image;
  const std::int32_t stateManager = session.StateManagerAddress;
  const std::int32_t background = session.BackgroundAddress;
  session.SetRecordListener(&space);
  session.report.BeginDryRun();
  AnalyseFile(session, descriptor);
  session.report.EndDryRun();
  session.image = image;
  session.StateManagerAddress = stateManager;
  session.BackgroundAddress = background;
  std::size_t count = 0;
  for (const SpaceLoad& load : space.Loads())
    for (const SpaceBlock& block : load.blocks) count += block.instructions.size();
  std::vector<ListingFlow> listings;
  listings.reserve(count);
  for (std::size_t load = 0; load < space.Loads().size(); ++load) {
    const LoadFlow flow = TraceFlow(space, load, session.labels);
    for (const BlockFlow& block : flow.blocks)
      for (std::size_t i = 0; i < block.reached.size(); ++i)
        listings.push_back(ListingFlow{block.reached[i], block.findings[i]});
  }
  return listings;
}

// Adds the identity of each file that the run reads to `inputs`: `others`, each FILE with the
// files its descriptor names, the label files and the rules file. Files that are not there are
// passed over.
void AddInputs(const Arguments& arguments, const std::vector<std::string>& others,
               std::vector<FileIdentity>& inputs) {
  const auto add = [&](const std::string& path) {
    if (const std::optional<FileIdentity> identity = IdentityOf(path)) inputs.push_back(*identity);
  };
  for (const std::string& path : others) add(path);
  for (const std::string& file : arguments.files) {
    add(file);
    for (const std::string& read : FilesOf(TheRunFiles(), file)) add(read);
  }
  add(arguments.labelsPath);
  if (!arguments.rulesPath.empty()) add(arguments.rulesPath);
  for (const auto* own : {&arguments.oldLabelsPath, &arguments.newLabelsPath}) {
    if (*own) add(**own);
  }
}

}  // namespace

std::optional<SaveOptions> PrepareOutput(const Arguments& arguments,
                                         const std::vector<std::string>& otherInputs) {
  SaveOptions options;
  const bool toStandardOutput = arguments.ToStandardOutput();
  const std::optional<FileIdentity> standardOutput =
      toStandardOutput ? StandardOutputFile() : std::nullopt;
  // A pipe or a terminal is no file that the run could read.
  if (toStandardOutput && !standardOutput.has_value()) return options;
  // A descriptor that is not a regular file (a FIFO, a device) can be read only once: it is read
  // now, so that the files it names are known, and its analysis reads the same bytes.
  for (const std::string& file : arguments.files) {
    if (AnalysisFor(file) != nullptr && NativeFileSystem().Kind(file) == FileKind::Other)
      TheRunFiles().Hold(file);
  }
  AddInputs(arguments, otherInputs, options.inputs);
  if (toStandardOutput) {
    const FileIdentity written = standardOutput.value_or(FileIdentity{});
    if (std::find(options.inputs.begin(), options.inputs.end(), written) != options.inputs.end()) {
      Say(std::string("standard output: ") + kInputOfTheRun);
      return std::nullopt;
    }
  }
  return options;
}

int RunReport(const Arguments& arguments, std::unique_ptr<Session> session,
              const SaveOptions& saving) {
  const bool toStandardOutput = arguments.ToStandardOutput();
  int status = kExitDone;
  // The report streams as it grows, through one large buffer: on standard output written out
  // after each FILE, so the lines of a failed analysis are out before its message; into a saved
  // file as it fills (the file is replaced only once all of it is written). JSON Lines go the same
  // way, and the report's own lines are dropped.
  const auto write = [&](OutputStream& out) {
    // A fresh session, as a run of one FILE starts: only the labels are kept. (A label table is
    // large: it is copied only where a run needs a second session.)
    const LabelTable labels = arguments.separate ? session->labels : LabelTable();
    ReportJsonWriter json(out);
    const auto attach = [&](Session& target) {
      if (arguments.jsonLines) {
        target.SetRecordListener(&json);
        target.report.StreamTo(&NoOutput());
      } else {
        target.report.StreamTo(&out, toStandardOutput ? "\n" : "\r\n");
      }
    };
    attach(*session);
    for (std::size_t i = 0; i < arguments.files.size(); ++i) {
      const std::string& descriptor = arguments.files[i];
      if (arguments.separate && i > 0) {
        session = NewSession(arguments);
        session->labels = labels;
        attach(*session);
      }
      json.StartFile(descriptor);
      // With --flow, each FILE's flow is traced before its records are written, so that each
      // listing record tells it as it goes.
      if (arguments.flow) {
        json.TellFlow(FlowOfListings(*session, descriptor));
        session->SetRecordListener(&json);
      }
      const Outcome outcome = AnalyseFile(*session, descriptor);
      if (arguments.jsonLines && !outcome.done) json.AddError(outcome);
      if (toStandardOutput && !FlushStandardOutput()) return false;
      if (!outcome.done) {
        std::cerr << OneLine(descriptor + ": " + outcome.line) << "\n";
        status = kExitFailure;
      }
      // A save that has failed tells why once it ends.
      if (out.Failed()) break;
    }
    return true;
  };

  if (toStandardOutput) return write(StandardOutput()) ? status : kExitFailure;
  try {
    SaveFile(arguments.outputPath, write, saving);
  } catch (const SaveError& e) {
    Say(SaveFailure(e));
    return kExitFailure;
  }
  return status;
}

}  // namespace quillon::cli
