// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/Labels.h"
#include "cpu/CodeImage.h"
#include "cpu/InstructionTable.h"
#include "cpu/LabelTable.h"
#include "cpu/Listing.h"
#include "io/FileAccess.h"
#include "report/Report.h"
#include "report/ReportWriter.h"

namespace quillon {

// The analysis options, as the window's controls set them.
struct Options {
  bool displayDisassembly = true;  // "Display disassembly code"
  bool displayCodeBlock = true;    // "Display code block"
  int dbStructure = 2;             // the number of a DatabaseStructure; 2: fixed-sized records
  // A check's analysis goes on where a check tells a finding instead of the error: the records
  // of a fixed-sized database that the file cannot hold are not read.
  bool checking = false;
};

class Session;

// The analysis of one kind of descriptor: appends its report of the descriptor at `path`.
using Analysis = void (*)(Session& session, const std::string& path);

// Everything a window holds for its life, and quillon-report for its run (with --separate, for each
// FILE; with --compare, for each build): the report, the options, the two remembered load
// addresses, the code image, the labels and the instruction table. Successive loads share it.
class Session {
 public:
  // Prepares the session as the window's creation does: zeroed image, prepared instruction table
  // (its size check's messages go to `tableMessage`), load addresses 0, empty labels.
  explicit Session(const FileSystem& files = NativeFileSystem(),
                   const std::function<void(const std::string&)>& tableMessage = {});

  // Makes the session as a new one is, keeping its instruction table: an empty report, a zeroed
  // image, both load addresses 0 and no labels. The options stay.
  void Restart();

  // Fills the labels from a label file; see LoadLabels.
  void LoadLabels(const std::string& path, Opening how = Opening::RegularOnly,
                  LabelLineListener* listener = nullptr);

  // Runs the analysis that the descriptor's extension selects; returns false, appending nothing,
  // for any other extension. Errors pass out; the lines appended before them stay.
  bool Load(const std::string& path);

  // From now on the structure the analyses read is told to `listener`: each section and block, and
  // each line they append as a typed record; null stops it. The listener is not owned and must
  // outlive its use.
  void SetRecordListener(RecordListener* listener) { structure.SetListener(listener); }

  ReportWriter Writer() { return ReportWriter(report, image, &structure); }
  Disassembler Cpu() const { return Disassembler{image, table, labels}; }
  const FileSystem& Files() const { return files_; }

  Report report;
  Options options;
  std::int32_t StateManagerAddress = 0;
  std::int32_t BackgroundAddress = 0;
  CodeImage image;
  LabelTable labels;
  InstructionTable table;
  Structure structure;  // where the analyses are in the build they read

 private:
  const FileSystem& files_;
};

}  // namespace quillon
