// SPDX-License-Identifier: MIT
#include "analysis/DescriptorKinds.h"

#include <string_view>

#include "analysis/Descriptor.h"
#include "analysis/task/PeriodicTask.h"
#include "analysis/wristapp/WristApp.h"

namespace quillon {

namespace {

// Each kind of descriptor: its extension in upper case, its analysis and the files that reads.
struct DescriptorKind {
  // Holds the dot too, as ExtensionOf returns it. KindOf folds only the path's extension, so an
  // entry with lower-case letters here would never match.
  std::string_view extension;
  Analysis analyze;
  std::vector<std::string> (*files)(const FileSystem& files, const std::string& path);
};

constexpr DescriptorKind kDescriptorKinds[] = {
    {".APP", AnalyzeWristApp, WristAppFiles},
    {".TSK", AnalyzePeriodicTask, PeriodicTaskFiles},
};

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The result points into the constant table, so it stays valid after the call. A path without an
// extension gives null, since no entry is empty.
const DescriptorKind* KindOf(const std::string& path) {
  const std::string extension = UpperAscii(ExtensionOf(path));
  for (const DescriptorKind& kind : kDescriptorKinds) {
    if (extension == kind.extension) return &kind;
  }
  return nullptr;
}

}  // namespace

Analysis AnalysisFor(const std::string& path) {
  const DescriptorKind* kind = KindOf(path);
  return kind != nullptr ? kind->analyze : nullptr;
}

// Uses the same lookup as AnalysisFor, so a path that selects no analysis lists no files either.
std::vector<std::string> FilesOf(const FileSystem& files, const std::string& path) {
  const DescriptorKind* kind = KindOf(path);
  return kind != nullptr ? kind->files(files, path) : std::vector<std::string>();
}

}  // namespace quillon
