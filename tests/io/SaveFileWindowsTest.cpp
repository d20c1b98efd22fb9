// SPDX-License-Identifier: MIT
// The save routine on Windows keeps the promises it makes everywhere: a file another program has
// open with delete sharing is replaced, one it holds without is left as it was, a file with two
// names and a device are written in place under a lock that waits for another program's only so
// long, a read-only file is refused, and so is a file of the run's inputs by any of its names.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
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

TEST(SaveFileWindowsTest, InputsAreRefusedByEveryName) {
  // The same file by volume and index, through a second name too; nothing is written.
  TempDir dir;
  const std::string input = dir.Write("input.app", "the descriptor");
  const std::string other = dir / "other.app";
  ASSERT_TRUE(::CreateHardLinkW(Wide(other).c_str(), Wide(input).c_str(), nullptr));
  dir.Write("unread.txt", "old report");
  SaveOptions options;
  ASSERT_TRUE(IdentityOf(input).has_value());
  EXPECT_EQ(IdentityOf(dir / "missing.app"), std::nullopt);
  options.inputs = {*IdentityOf(input)};
  for (const std::string& name : {input, other}) {
    bool written = false;
    try {
      SaveFile(
          name,
          [&](OutputStream& out) {
            written = true;
            out.Write("report");
          },
          options);
      ADD_FAILURE() << name << " saved";
    } catch (const SaveError& e) {
      EXPECT_EQ(e.what(), "Unable to create file \"" + name + "\"");
      EXPECT_EQ(e.Reason(), "it is an input of this run");
    }
    EXPECT_FALSE(written) << name;
  }
  EXPECT_EQ(TempDir::Read(input), "the descriptor");
  SaveFile(
      dir / "unread.txt", [](OutputStream& out) { out.Write("new report"); }, options);
  EXPECT_EQ(TempDir::Read(dir / "unread.txt"), "new report");
}

TEST(SaveFileWindowsTest, LockHeldByAnotherProgramRefusesTheSaveInTime) {
  // A file of two names is written in place; another handle's lock on it holds the save up about
  // two seconds, and then the save gives up with the file as it was.
  TempDir dir;
  const std::string first = dir.Write("first.txt", "old report");
  const std::string second = dir / "second.txt";
  ASSERT_TRUE(::CreateHardLinkW(Wide(second).c_str(), Wide(first).c_str(), nullptr));
  const HANDLE held = Held(first, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  OVERLAPPED whole{};
  ASSERT_TRUE(::LockFileEx(held, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole));
  SaveOptions options;
  int waits = 0;
  options.waiting = [&waits] { ++waits; };
  const DWORD start = ::GetTickCount();
  std::string reason;
  try {
    SaveFile(
        second, [](OutputStream& out) { out.Write("new"); }, options);
  } catch (const SaveError& e) {
    reason = e.Reason();
  }
  const DWORD waited = ::GetTickCount() - start;
  ::CloseHandle(held);
  EXPECT_EQ(reason, "the file is locked by another program");
  EXPECT_GT(waits, 10);
  EXPECT_GE(waited, 1500u);
  EXPECT_EQ(TempDir::Read(first), "old report");
  // Once the lock is gone the save goes through.
  Save(second, "new");
  EXPECT_EQ(TempDir::Read(first), "new");
}

}  // namespace
}  // namespace quillon

#endif  // _WIN32
