// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "Checks.h"
#include "Child.h"
#include "TempDir.h"
#include "io/Error.h"
#include "io/FileAccess.h"
#include "io/Files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#endif

namespace quillon {
namespace {

using testing::TempDir;

using testing::ErrorOf;

// The message that opening `path` as a companion fails with; empty when it opens.
std::string OpenFailure(const std::string& path) {
  return ErrorOf([&] { OpenCompanion(NativeFileSystem(), path); });
}

TEST(FileAccessTest, OpenFailuresCarryTheirMessages) {
  TempDir dir;
  dir.Write("file", "x");
  std::filesystem::create_directory(dir.Path("sub"));
  EXPECT_EQ(OpenFailure(dir / "missing"), "File not found");
  EXPECT_EQ(OpenFailure(dir / "nodir/missing"), "Invalid filename");
  EXPECT_EQ(OpenFailure(dir / "file/below"), "Invalid filename");
  EXPECT_EQ(OpenFailure(dir / "sub"), "Is a directory");
  EXPECT_EQ(OpenFailure(dir / "sub/"), "Is a directory");
  EXPECT_EQ(OpenFailure((dir / "file") + std::string(1, '\0') + "x"), "Invalid filename");
  EXPECT_EQ(OpenFailure(dir / "file"), "");
}

#ifndef _WIN32
TEST(FileAccessTest, CompanionThatIsNoRegularFileIsRefusedBeforeItIsOpened) {
  // Opening a FIFO, even without waiting, is what its writer waits for: a writer that waits
  // there never sees the companion come. (Opening a device may do things too.)
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> released = false;
  std::atomic<bool> readerCame = false;
  std::thread writer([&] {
    const int end = ::open(fifo.c_str(), O_WRONLY);  // waits for a reader
    readerCame = !released;
    if (end >= 0) ::close(end);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the writer is waiting
  EXPECT_EQ(OpenFailure(fifo), "Not a regular file");
  EXPECT_EQ(OpenFailure("/dev/null"), "Not a regular file");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  released = true;
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // frees the writer
  writer.join();
  ::close(reader);
  EXPECT_FALSE(readerCame);
}

TEST(FileAccessTest, FifoIsNeverOpened) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Opening a FIFO without a writer would block; it is opened without waiting and refused.
  const testing::FifoWaitBreaker breaker(dir / "fifo", std::chrono::seconds(3));
  EXPECT_EQ(OpenFailure(dir / "fifo"), "Not a regular file");
  EXPECT_FALSE(breaker.FreedAReader());
  EXPECT_FALSE(CompanionExists(NativeFileSystem(), dir / "fifo"));
}
#endif

#ifndef _WIN32
TEST(FileAccessTest, WhatIsOpenedIsDecidedOnTheOpenedFile) {
  // A name that keeps turning from a regular file into a FIFO and back: a kind looked up before
  // the open would let the open wait for a FIFO's writer. Whatever an open catches, it is the
  // regular file whole or refused at once. (A writer that looks in now and then frees an open
  // that waits, which then reads nothing.)
  TempDir dir;
  const std::string name = dir.Write("companion", "regular bytes");
  const std::string other = dir / "other";
  ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
  std::atomic<bool> done = false;
  std::atomic<unsigned> swaps = 0;
  std::thread swapper([&] {
    while (!done) {
      ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
      ++swaps;
      for (const std::string& fifo : {name, other}) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
      }
    }
  });
  int regular = 0;
  for (int i = 0; i < 300; ++i) {
    // Each open after a swap at least: on a busy machine the opens could otherwise all run while
    // the swapper waits for a processor, the name a FIFO all along.
    for (const unsigned seen = swaps; swaps == seen;) std::this_thread::yield();
    try {
      TFByte file(OpenCompanion(NativeFileSystem(), name));
      std::string bytes;
      for (std::uint64_t n = 0; n < file.Size(); ++n) bytes += static_cast<char>(file.ReadByte());
      EXPECT_EQ(bytes, "regular bytes");
      ++regular;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Not a regular file");
    }
  }
  done = true;
  swapper.join();
  EXPECT_GT(regular, 0);
}

TEST(FileAccessTest, ReadFailureGivesTheSystemsReason) {
  // The memory of a process reads as a regular file, but not from its start.
  TempDir dir;
  std::filesystem::create_symlink("/proc/self/mem", dir / "mem");
  EXPECT_EQ(ErrorOf([&] { TFByte(OpenCompanion(NativeFileSystem(), dir / "mem")).ReadByte(); }),
            "Input/output error");
}

TEST(FileAccessTest, KindTellsAMissingFileFromOneThatCannotBeReached) {
  TempDir dir;
  dir.Write("file", "x");
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink("nothing", dir / "broken");
  std::filesystem::create_symlink("loop", dir / "loop");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    FileKind kind;
  } cases[] = {
      {dir / "missing", FileKind::Missing},    {dir / "nodir/missing", FileKind::Missing},
      {dir / "file/below", FileKind::Missing}, {dir / "broken", FileKind::Missing},
      {dir / "loop", FileKind::Unreachable},   {dir / std::string(300, 'n'), FileKind::Unreachable},
      {dir / "file", FileKind::Regular},       {dir / "sub", FileKind::Directory},
      {dir / "fifo", FileKind::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativeFileSystem().Kind(c.path), c.kind) << c.path;
  }
  EXPECT_EQ(OpenFailure(dir / "loop"), "Too many levels of symbolic links");
}
#endif

TEST(FileAccessTest, ReadsBytesAndSize) {
  TempDir dir;
  TFByte file(OpenCompanion(NativeFileSystem(), dir.Write("f", std::string("\x01\xFF", 2))));
  EXPECT_EQ(file.Size(), 2u);
  EXPECT_EQ(file.ReadByte(), 1);
  EXPECT_EQ(file.ReadByte(), 0xFF);
  EXPECT_THROW(file.ReadByte(), Error);
  EXPECT_TRUE(CompanionExists(NativeFileSystem(), dir / "f"));
  EXPECT_FALSE(CompanionExists(NativeFileSystem(), dir / "g"));
}

}  // namespace
}  // namespace quillon
