// SPDX-License-Identifier: MIT
// quillon-report.exe carries what a Windows program shows of itself: the manifest (UTF-8 as its
// ANSI code page, long paths) and its version, as the window's .exe does.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "Child.h"

namespace quillon {
namespace {

// The bytes of the program's resource of `type` and `name`; empty when it has none.
std::string Resource(HMODULE program, LPCWSTR type, LPCWSTR name) {
  const HRSRC found = ::FindResourceW(program, name, type);
  if (found == nullptr) return {};
  const HGLOBAL loaded = ::LoadResource(program, found);
  const auto* bytes = static_cast<const char*>(::LockResource(loaded));
  return bytes == nullptr ? std::string() : std::string(bytes, ::SizeofResource(program, found));
}

std::string Utf16(const std::string& ascii) {
  std::string wide;
  for (const char c : ascii) wide += std::string{c, '\0'};
  return wide;
}

TEST(ResourcesTest, TheCommandLineHasItsManifestAndVersion) {
  const HMODULE program =
      ::LoadLibraryExW(testing::Wide(QUILLON_REPORT_EXE).c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr);
  const std::string manifest = Resource(program, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  EXPECT_NE(manifest.find("<activeCodePage"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos);
  EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos);
  const std::string version = Resource(program, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1));
  for (const char* value : {"quillon-report.exe", QUILLON_VERSION, "Quillon's command line"})
    EXPECT_NE(version.find(Utf16(value)), std::string::npos) << value;
  ::FreeLibrary(program);
}

}  // namespace
}  // namespace quillon

#endif
