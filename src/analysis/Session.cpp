// SPDX-License-Identifier: MIT
#include "analysis/Session.h"

#include "analysis/Descriptor.h"
#include "analysis/Labels.h"

namespace quillon {

namespace {

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

DescriptorKind KindOfDescriptor(const std::string& path) {
  const std::string extension = UpperAscii(ExtensionOf(path));
  if (extension == ".APP") return DescriptorKind::WristApp;
  if (extension == ".TSK") return DescriptorKind::PeriodicTask;
  return DescriptorKind::Other;
}

Session::Session(const FileSystem& files,
                 const std::function<void(const std::string&)>& tableMessage)
    : files_(files) {
  image.Clear();
  InitInstructionTable(table, tableMessage);
}

void Session::LoadLabels(const std::string& path) {
  quillon::LoadLabels(labels, files_, path);
}

bool Session::Load(const std::string& path) {
  switch (KindOfDescriptor(path)) {
    case DescriptorKind::WristApp:
      AnalyzeWristApp(path);
      return true;
    case DescriptorKind::PeriodicTask:
      AnalyzePeriodicTask(path);
      return true;
    case DescriptorKind::Other:
      break;
  }
  return false;
}

}  // namespace quillon
