// SPDX-License-Identifier: MIT
#include "analysis/Session.h"

#include "analysis/DescriptorKinds.h"
#include "analysis/Labels.h"

namespace quillon {

Session::Session(const FileSystem& files,
                 const std::function<void(const std::string&)>& tableMessage)
    : files_(files) {
  InitInstructionTable(table, tableMessage);
}

void Session::Restart() {
  report.Clear();
  image.Clear();
  StateManagerAddress = 0;
  BackgroundAddress = 0;
  labels.Clear();
}

void Session::LoadLabels(const std::string& path, Opening how, LabelLineListener* listener) {
  // Qualified, because inside the class the plain name finds this member function and hides the
  // free one that fills the table.
  quillon::LoadLabels(labels, files_, path, how, listener);
}

bool Session::Load(const std::string& path) {
  const Analysis analyze = AnalysisFor(path);
  if (analyze == nullptr) return false;
  // Comes after the extension check, so a path that is turned down leaves the structure of the
  // previous load untouched.
  structure.Restart();
  analyze(*this, path);
  return true;
}

}  // namespace quillon
