// SPDX-License-Identifier: MIT
// The save routine on Windows keeps the promises it makes everywhere: a file another program has
// open with delete sharing is replaced, one it holds without is left as it was, a file with two
// names and a device are written in place, and a read-only file is refused.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Child.h"
#include "TempDir.h"
#include "io/Output.h"

namespace quillon {
namespace {

using testing::TempDir;
using testing::Wide;
using Names = std::vector<std::string>;

void Save(const std::string& path, const std::string& text) {
  SaveFile(path, [&text](OutputStream& out) { out.Write(text); });
}

// The message of the SaveError that the save throws, or "" when it succeeds.
std::string SaveFailure(const std::string& path, const std::string& text) {
  try {
    Save(path, text);
  } catch (const SaveError& e) {
    return e.what() + std::string("|") + e.Reason();
  }
  return "";
}

// The file opened for reading as another program would open it, with `sharing`.
HANDLE Held(const std::string& path, DWORD sharing) {
  return ::CreateFileW(Wide(path).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(SaveFileWindowsTest, ReplacesAFileHeldOpenWithDeleteSharing) {
  TempDir dir;
  const std::string report = dir.Write("r\xC3\xA9port.txt", "old report");
  const HANDLE held = Held(report, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Save(report, "new report\r\n");
  ::CloseHandle(held);
  EXPECT_EQ(TempDir::Read(report), "new report\r\n");
  EXPECT_EQ(dir.Names(), Names{"r\xC3\xA9port.txt"});
}

TEST(SaveFileWindowsTest, AFileHeldWithoutDeleteSharingStaysAsItWas) {
  TempDir dir;
  const std::string report = dir.Write("report.txt", "old report");
  const HANDLE held = Held(report, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string failure = SaveFailure(report, "new report");
  ::CloseHandle(held);
  // Refused with the system's own words for it, after a few tries.
  EXPECT_TRUE(failure.starts_with("Unable to create file \"" + report + "\"|")) << failure;
  EXPECT_GT(failure.size(), ("Unable to create file \"" + report + "\"|").size());
  EXPECT_EQ(TempDir::Read(report), "old report");
  EXPECT_EQ(dir.Names(), Names{"report.txt"});
}

TEST(SaveFileWindowsTest, WritesInPlaceWhereTheFileHasTwoNamesOrIsADevice) {
  TempDir dir;
  const std::string first = dir.Write("first.txt", "old text of both names");
  const std::string second = dir / "second.txt";
  ASSERT_TRUE(::CreateHardLinkW(Wide(second).c_str(), Wide(first).c_str(), nullptr));
  Save(second, "new\r\n");
  EXPECT_EQ(TempDir::Read(first), "new\r\n");
  EXPECT_EQ(TempDir::Read(second), "new\r\n");
  const HANDLE file = Held(first, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  BY_HANDLE_FILE_INFORMATION information{};
  EXPECT_TRUE(::GetFileInformationByHandle(file, &information));
  ::CloseHandle(file);
  EXPECT_EQ(information.nNumberOfLinks, 2u);

  EXPECT_EQ(SaveFailure("NUL", std::string(100000, 'n')), "");
  EXPECT_EQ(dir.Names(), (Names{"first.txt", "second.txt"}));
}

TEST(SaveFileWindowsTest, ReadOnlyFileAndMissingFolderAreRefused) {
  TempDir dir;
  const std::string locked = dir.Write("locked.txt", "kept");
  ASSERT_TRUE(::SetFileAttributesW(Wide(locked).c_str(), FILE_ATTRIBUTE_READONLY));
  for (const std::string& path : {locked, dir / "missing/report.txt", dir / ""}) {
    const std::string failure = SaveFailure(path, "new");
    EXPECT_TRUE(failure.starts_with("Unable to create file \"" + path + "\"|")) << failure;
  }
  EXPECT_EQ(TempDir::Read(locked), "kept");
  EXPECT_TRUE(::GetFileAttributesW(Wide(locked).c_str()) & FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW(Wide(locked).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir.Names(), Names{"locked.txt"});
}

}  // namespace
}  // namespace quillon

#endif  // _WIN32
