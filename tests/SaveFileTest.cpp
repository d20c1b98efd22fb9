// SPDX-License-Identifier: MIT
// The one routine that writes a user's file: what it replaces, what it writes in place, and what
// it leaves alone when it fails. POSIX only: links, FIFOs, modes and limits make the cases.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "Checks.h"
#include "Child.h"
#include "TempDir.h"
#include "io/Error.h"
#include "io/Output.h"
#include "report/Report.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::TempDir;
using Names = std::vector<std::string>;

void Save(const std::string& path, std::string_view text) {
  SaveFile(path, [text](OutputStream& out) { out.Write(text); });
}

unsigned ModeOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(SaveFileTest, ReplacesTheFileAndLeavesWhatIsAroundIt) {
  TempDir dir;
  const mode_t umask = ::umask(0);
  ::umask(umask);

  // A new file gets the usual mode; an existing one keeps its own.
  Save(dir / "new.txt", "one\r\n");
  EXPECT_EQ(TempDir::Read(dir / "new.txt"), "one\r\n");
  EXPECT_EQ(ModeOf(dir / "new.txt"), 0666u & ~umask);
  const std::string secret = dir.Write("secret.txt", "earlier, and longer than the new text");
  fs::permissions(secret, fs::perms(0600));
  Save(secret, "two\r\n");
  EXPECT_EQ(TempDir::Read(secret), "two\r\n");
  EXPECT_EQ(ModeOf(secret), 0600u);

  // Names that a temporary of a fixed name would have taken or followed stay as they are.
  dir.Write("secret.txt.partial", "someone's file");
  const std::string victim = dir.Write("victim.txt", "not to be written");
  fs::create_symlink(victim, dir / "new.txt.partial");
  Save(secret, "three\r\n");
  Save(dir / "new.txt", "four\r\n");
  EXPECT_EQ(TempDir::Read(dir / "secret.txt.partial"), "someone's file");
  EXPECT_TRUE(fs::is_symlink(dir / "new.txt.partial"));
  EXPECT_EQ(TempDir::Read(victim), "not to be written");

  // A symbolic link stays a link (through a second one, and to a file yet to be made); the file
  // it leads to gets the report.
  dir.Write("real.txt", "old");
  fs::create_symlink("real.txt", dir / "hop.txt");
  fs::create_symlink("hop.txt", dir / "link.txt");
  fs::create_symlink("made.txt", dir / "dangling.txt");
  Save(dir / "link.txt", "five\r\n");
  Save(dir / "dangling.txt", "six\r\n");
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "hop.txt"));
  EXPECT_EQ(TempDir::Read(dir / "real.txt"), "five\r\n");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
  EXPECT_EQ(TempDir::Read(dir / "made.txt"), "six\r\n");

  // A file with two names is written in place: both names show the new report.
  dir.Write("first.txt", "old text of both names");
  fs::create_hard_link(dir / "first.txt", dir / "second.txt");
  Save(dir / "second.txt", "seven\r\n");
  EXPECT_EQ(fs::hard_link_count(dir / "first.txt"), 2u);
  EXPECT_EQ(TempDir::Read(dir / "first.txt"), "seven\r\n");

  EXPECT_EQ(dir.Names(), (Names{"dangling.txt", "first.txt", "hop.txt", "link.txt", "made.txt",
                                "new.txt", "new.txt.partial", "real.txt", "second.txt",
                                "secret.txt", "secret.txt.partial", "victim.txt"}));
}

TEST(SaveFileTest, FifoReceivesTheReport) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is there before the save: a FIFO that nobody reads is not waited for.
  const int end = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(end, 0);
  ::fcntl(end, F_SETFL, 0);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(end, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
    ::close(end);
  });
  Save(fifo, std::string(200000, 'r'));
  reader.join();
  EXPECT_EQ(received, std::string(200000, 'r'));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(dir.Names(), Names{"fifo"});
}

TEST(SaveFileTest, ReportIsWrittenFromWhereItIsKept) {
  TempDir dir;
  Report report;
  report.Append(std::string("a\xE9\0b", 4));
  report.Append("");
  report.Append(std::string(3u << 20, 'L'));  // a line of its own block, larger than the buffer
  report.Append("c");
  SaveFile(dir / "r.txt", [&report](OutputStream& out) { report.WriteTo(out, "\r\n"); });
  EXPECT_EQ(TempDir::Read(dir / "r.txt"), report.Text("\r\n"));

  // Streamed lines end in LF and are not kept.
  Report streamed;
  SaveFile(dir / "s.txt", [&streamed](OutputStream& out) {
    streamed.StreamTo(&out);
    streamed.Append("a");
    streamed.Append("");
  });
  EXPECT_EQ(TempDir::Read(dir / "s.txt"), "a\n\n");
  EXPECT_EQ(streamed.LineCount(), 0u);
}

TEST(SaveFileTest, FailureLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string old = dir.Write("report.txt", "earlier report\r\n");
  fs::create_directory(dir / "folder");
  fs::create_symlink("loop", dir / "loop");
  const std::string cases[] = {dir / "missing/report.txt", dir / "folder", dir / "loop", ""};
  for (const std::string& path : cases) {
    EXPECT_EQ(ErrorOf([&] { Save(path, "new"); }), "Unable to create file \"" + path + "\"");
  }

  // An error while the report is produced passes out as it is.
  EXPECT_THROW(SaveFile(old,
                        [](OutputStream& out) {
                          out.Write(std::string(3u << 20, 'x'));
                          throw std::runtime_error("out of memory");
                        }),
               std::runtime_error);

  // A disk that fills up halfway: with files limited to 4 KiB, the rest is refused.
  const std::string result = testing::InChild([&] {
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return ErrorOf([&] { Save(old, std::string(100000, 'n')); });
  });
  EXPECT_EQ(result, "File too large");

  EXPECT_EQ(TempDir::Read(old), "earlier report\r\n");
  EXPECT_EQ(dir.Names(), (Names{"folder", "loop", "report.txt"}));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

}  // namespace
}  // namespace quillon

#endif  // _WIN32
