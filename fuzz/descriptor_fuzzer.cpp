// SPDX-License-Identifier: MIT
// The INI reader of both descriptors, and the names taken from a descriptor's path.
#include "Fuzz.h"
#include "analysis/Descriptor.h"
#include "analysis/DescriptorKinds.h"
#include "analysis/Session.h"

using namespace quillon;

namespace {

constexpr const char* kKeys[] = {
    "Name", "Description",      "Line1",        "Line2", "Version Required", "PAR", "CODE",
    "DB",   "Password Support", "App Interface"};

// The text between the input's first "[" and the next "]", and the text before the first "="
// after it: names that the input itself may define, so that lookups also find something.
std::pair<std::string, std::string> NamesIn(std::string_view text) {
  const std::size_t open = text.find('[');
  if (open == std::string_view::npos) return {};
  const std::size_t close = text.find(']', open);
  if (close == std::string_view::npos) return {};
  const std::size_t lineEnd = text.find_first_of("\r\n", close);
  if (lineEnd == std::string_view::npos)
    return {std::string(text.substr(open + 1, close - open - 1)), {}};
  const std::size_t equals = text.find('=', lineEnd);
  if (equals == std::string_view::npos)
    return {std::string(text.substr(open + 1, close - open - 1)), {}};
  const std::size_t keyStart = text.find_last_of("\r\n", equals) + 1;
  return {std::string(text.substr(open + 1, close - open - 1)),
          std::string(text.substr(keyStart, equals - keyStart))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  testing::MemoryFiles& files = fuzz::Files();
  files.Add("d/A.app", std::string(text));
  const IniFile ini = IniFile::Read(files, "d/A.app");
  for (const char* key : kKeys) {
    ini.Value("WristApp", key);
    ini.Value("Periodic Task", key);
  }
  const auto [section, key] = NamesIn(text);
  ini.Value(section, key);
  FUZZ_CHECK(files.OpenFiles() == 0);

  // The input as a descriptor's path.
  const std::string path(text);
  const std::string directory = DirectoryOf(path);
  FUZZ_CHECK(path.compare(0, directory.size(), directory) == 0);
  FUZZ_CHECK(directory.empty() ||
             std::string_view("\\/:").find(directory.back()) != std::string_view::npos);
  const std::string extension = ExtensionOf(path);
  FUZZ_CHECK(extension.empty() ||
             (extension.front() == '.' && path.size() >= extension.size() &&
              path.compare(path.size() - extension.size(), extension.size(), extension) == 0));
  AnalysisFor(path);
  return 0;
}
