// SPDX-License-Identifier: MIT
// The one routine that writes a user's file: what it replaces, what it writes in place, and what
// it leaves alone when it fails. POSIX only: links, FIFOs, modes and limits make the cases.
#ifndef _WIN32

#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "Checks.h"
#include "Child.h"
#include "TempDir.h"
#include "analysis/DescriptorKinds.h"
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
  // The reader is there before the save: a FIFO that nobody reads is not waited for. (A writer
  // of the test's own keeps its reads waiting for the save's bytes rather than at an end.)
  const int end = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(end, 0);
  const int held = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(held, 0);
  ::fcntl(end, F_SETFL, 0);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; received.size() < 200000 && (n = ::read(end, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
  });
  const std::string failure = ErrorOf([&] { Save(fifo, std::string(200000, 'r')); });
  ::close(held);
  reader.join();
  ::close(end);
  EXPECT_EQ(failure, "");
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
  // Or in the line end they are given, built in place or not.
  SaveFile(dir / "s.txt", [&streamed](OutputStream& out) {
    streamed.StreamTo(&out, "\r\n");
    streamed.Append("a");
    std::copy_n("bc", 2, streamed.LineRoom(2));
    streamed.AppendBuilt(2);
  });
  EXPECT_EQ(TempDir::Read(dir / "s.txt"), "a\r\nbc\r\n");
}

TEST(SaveFileTest, StreamedReportGoesOutInFewLargeWrites) {
  // Each write of the stream is one packet of the socket: a line that fills the buffer to its
  // last byte, between many short ones, built in place or not, goes out whole in a few writes.
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
  const int room = 1 << 20;
  ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  std::vector<std::string> packets;
  std::thread reader([&] {
    std::string packet(1 << 17, '\0');
    for (ssize_t n; (n = ::recv(ends[1], packet.data(), packet.size(), 0)) > 0;)
      packets.push_back(packet.substr(0, static_cast<std::size_t>(n)));
  });
  std::string expected;
  {
    OutputStream out(ends[0], 1 << 16);
    Report report;
    report.StreamTo(&out);
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 3000; ++i) {
        report.Append("line");
        std::copy_n("built", 5, report.LineRoom(5));
        report.AppendBuilt(5);
      }
      report.Append(std::string(65535, 'L'));
      // After one byte: the line and its LF fill the buffer, which is drained first.
      out.Flush();
      report.Append("");
      std::fill_n(report.LineRoom(65535), 65535, 'B');
      report.AppendBuilt(65535);
      for (int i = 0; i < 3000; ++i) expected += "line\nbuilt\n";
      expected += std::string(65535, 'L') + "\n\n" + std::string(65535, 'B') + "\n";
    }
    EXPECT_TRUE(out.Flush());
  }
  ::shutdown(ends[0], SHUT_WR);
  reader.join();
  ::close(ends[0]);
  ::close(ends[1]);
  std::string received;
  for (const std::string& packet : packets) received += packet;
  EXPECT_TRUE(received == expected) << received.size() << " bytes of " << expected.size();
  EXPECT_LE(packets.size(), 12u);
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

// Skips the test unless it runs as root (as in CI), saying what root is needed for.
#define REQUIRE_ROOT(needed) \
  if (::geteuid() != 0) GTEST_SKIP() << "runs as root only (as in CI), for " needed

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status;
}

// The message and the reason of the SaveError that `save` ends with ("" for none).
std::pair<std::string, std::string> SaveFailureOf(const std::function<void()>& save) {
  try {
    save();
  } catch (const SaveError& e) {
    return {e.what(), e.Reason()};
  }
  return {};
}

// Set once the test itself opens a FIFO's other end.
std::atomic<bool> released = false;

TEST(SaveFileTest, LinksAndFilesOfOthersInAStickyFolderAreRefused) {
  REQUIRE_ROOT("the files and links of other users");
  // The system's temporary folder as another user may plant names in it: everyone may write it,
  // and names stay their owners'. The rule is the program's own: whatever the machine's
  // fs.protected_symlinks says, only a link of the user or of the folder's owner is followed.
  TempDir dir;
  const std::string shared = dir / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms(01777));
  const std::string mine = dir.Write("mine.txt", "root's own file");
  const auto plant = [&](const std::string& name, uid_t owner) {
    const std::string link = shared + "/" + name;
    fs::create_symlink(mine, link);
    EXPECT_EQ(::lchown(link.c_str(), owner, owner), 0);
    return link;
  };
  const std::string planted = dir.Write("shared/planted.txt", "another user's file");
  ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
  const struct {
    std::string path;
    bool refused;
  } cases[] = {
      {plant("theirs.txt", 65534), true},  // another user's link to a file of root's
      {planted, true},               // another user's file, which root's report would give away
      {plant("own.txt", 0), false},  // the user's own link
  };
  for (const auto& c : cases) {
    const auto [message, reason] = SaveFailureOf([&] { Save(c.path, "report"); });
    EXPECT_EQ(message, c.refused ? "Unable to create file \"" + c.path + "\"" : "") << c.path;
    EXPECT_EQ(reason, c.refused ? "Permission denied" : "") << c.path;
    EXPECT_EQ(TempDir::Read(mine), c.refused ? "root's own file" : "report") << c.path;
    dir.Write("mine.txt", "root's own file");
  }
  EXPECT_EQ(TempDir::Read(planted), "another user's file");

  // Another user's FIFO is refused before it is opened to write: its reader, waiting for a
  // writer, never sees one come and go (an end of file).
  const std::string fifo = shared + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(::chown(fifo.c_str(), 65534, 65534), 0);
  std::atomic<bool> writerCame = false;
  std::thread reader([&] {
    const int end = ::open(fifo.c_str(), O_RDONLY);  // waits for a writer
    writerCame = !released;
    if (end >= 0) ::close(end);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reader is waiting
  EXPECT_EQ(SaveFailureOf([&] { Save(fifo, "report"); }).second, "Permission denied");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  released = true;
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // frees the reader
  reader.join();
  ::close(writer);
  EXPECT_FALSE(writerCame);

  // A link of the folder's owner is followed by anyone; a link of a third user is not.
  ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
  const std::string ownersLink = plant("owners.txt", 65534);
  const std::string thirdLink = plant("third.txt", 65533);
  ASSERT_EQ(::chown(mine.c_str(), 65532, 65532), 0);
  fs::permissions(mine, fs::perms(0666));
  const std::string result = testing::InChild([&] {
    testing::BecomeUser(65532, 65532);
    return ErrorOf([&] { Save(ownersLink, "through the owner's link"); }) + "|" +
           ErrorOf([&] { Save(thirdLink, "through a third user's link"); });
  });
  EXPECT_EQ(result, "|Unable to create file \"" + thirdLink + "\"");
  EXPECT_EQ(TempDir::Read(mine), "through the owner's link");
}

// Saves "report.txt" in a folder that everyone may write, over and over, while another user keeps
// putting a FIFO, with its reader waiting, in the place of the name, and taking it away again. In
// between, a file of the saving user has the name (with a second name when `severalNames`), so
// that the save looks up a file it may write and finds the FIFO there a moment later. Returns how
// often a FIFO was opened to write, as the watch on each FIFO tells when it is closed.
int FifoWritesDuringSaves(const TempDir& dir, bool severalNames) {
  const std::string shared = dir / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms(01777));
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return -1;
  int fifoWrites = 0;
  const auto take = [&] {
    alignas(struct inotify_event) char events[4096];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
        if ((event->mask & IN_CLOSE_WRITE) != 0) ++fifoWrites;
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
      }
    }
  };
  const std::string report = shared + "/report.txt";
  const std::string planted = shared + "/planted";
  const std::string mine = shared + "/mine";
  const std::string alias = shared + "/alias";
  std::atomic<bool> done = false;
  std::thread other([&] {
    while (!done) {
      if (::mkfifo(planted.c_str(), 0666) != 0) continue;
      ::chown(planted.c_str(), 65534, 65534);
      if (::inotify_add_watch(watch, planted.c_str(), IN_CLOSE_WRITE) < 0) {
        ::unlink(planted.c_str());
        continue;
      }
      const int reader = ::open(planted.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ::mknod(mine.c_str(), S_IFREG | 0644, 0);
      if (severalNames) {
        ::link(mine.c_str(), alias.c_str());
        ::rename(alias.c_str(), report.c_str());
      } else {
        ::rename(mine.c_str(), report.c_str());
      }
      // The FIFO and the file trade places over and over: whenever the FIFO comes, a save may just
      // have found the file.
      for (int swap = 0; swap < 100 && !done; ++swap)
        ::renameat2(AT_FDCWD, planted.c_str(), AT_FDCWD, report.c_str(), RENAME_EXCHANGE);
      ::unlink(report.c_str());
      ::unlink(planted.c_str());
      ::unlink(mine.c_str());
      ::close(reader);
      take();
    }
  });
  for (int i = 0; i < 3000; ++i) {
    SaveFailureOf([&] { Save(report, "report"); });
  }
  done = true;
  other.join();
  take();
  ::close(watch);
  return fifoWrites;
}

TEST(SaveFileTest, FifoPutInTheNamesPlaceDuringASaveIsNeverOpened) {
  REQUIRE_ROOT("the FIFOs of another user");
  // Whatever the save found under the name, a file of one name or nothing, it never opens the FIFO
  // that has taken the name since to write.
  TempDir dir;
  EXPECT_EQ(FifoWritesDuringSaves(dir, false), 0);
}

TEST(SaveFileTest, FifoPutInTheNameOfAFileWithSeveralNamesIsNeverOpened) {
  REQUIRE_ROOT("the FIFOs of another user");
  // A file with another name, written in place, is opened to write as the lookup found it, not as
  // the name has it by then.
  TempDir dir;
  EXPECT_EQ(FifoWritesDuringSaves(dir, true), 0);
}

TEST(SaveFileTest, ChainsOfUpToFortyLinksAreFollowed) {
  TempDir dir;
  dir.Write("target.txt", "old");
  std::string previous = "target.txt";
  for (int i = 1; i <= 41; ++i) {
    const std::string name = "link" + std::to_string(i);
    fs::create_symlink(previous, dir / name);
    previous = name;
  }
  EXPECT_EQ(ErrorOf([&] { Save(dir / "link40", "through forty links"); }), "");
  EXPECT_EQ(TempDir::Read(dir / "target.txt"), "through forty links");
  EXPECT_TRUE(fs::is_symlink(dir / "link40"));
  const auto [message, reason] = SaveFailureOf([&] { Save(dir / "link41", "one too many"); });
  EXPECT_EQ(message, "Unable to create file \"" + dir / "link41" + "\"");
  EXPECT_EQ(reason, "Too many levels of symbolic links");
  EXPECT_EQ(TempDir::Read(dir / "target.txt"), "through forty links");
}

TEST(SaveFileTest, SystemLinksToOpenFilesAreWrittenThrough) {
  // /dev/stdout and /dev/fd/N lead to what a descriptor has open, here a pipe, which only the
  // system can follow: the bytes go into the pipe.
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string received;
    std::thread reader([&] {
      char buffer[4096];
      for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    });
    EXPECT_EQ(ErrorOf([&] { Save(prefix + std::to_string(ends[1]), std::string(100000, 'p')); }),
              "")
        << prefix;
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received, std::string(100000, 'p')) << prefix;
  }
}

TEST(SaveFileTest, OwnOpenFileIsWrittenThroughAsItWasOpened) {
  // /dev/stdout, /dev/fd/N and /dev/stderr of a log opened to append add to it, as `echo >>`
  // does: the descriptor is written, not the file opened anew and emptied. One opened to write
  // from its start is written where it stands.
  TempDir dir;
  const std::string log = dir.Write("log.txt", "earlier lines\n");
  const int descriptor = ::open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(ErrorOf([&] { Save("/dev/fd/" + std::to_string(descriptor), "appended\n"); }), "");
  EXPECT_EQ(ErrorOf([&] { Save("/proc/self/fd/" + std::to_string(descriptor), "and more\n"); }),
            "");
  ::close(descriptor);
  EXPECT_EQ(TempDir::Read(log), "earlier lines\nappended\nand more\n");
  EXPECT_EQ(dir.Names(), Names{"log.txt"});

  const std::string standard = testing::InChild([&] {
    const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ::dup2(appending, 1);
    ::dup2(appending, 2);
    const std::string failure = ErrorOf([&] { Save("/dev/stdout", "from stdout\n"); });
    return failure + "|" + ErrorOf([&] { Save("/dev/stderr", "from stderr\n"); });
  });
  EXPECT_EQ(standard, "|");
  EXPECT_EQ(TempDir::Read(log), "earlier lines\nappended\nand more\nfrom stdout\nfrom stderr\n");

  // One only read is no place for a report.
  const int reading = ::open(log.c_str(), O_RDONLY);
  const auto [message, reason] =
      SaveFailureOf([&] { Save("/dev/fd/" + std::to_string(reading), "x"); });
  ::close(reading);
  EXPECT_EQ(reason, "Bad file descriptor");
}

TEST(SaveFileTest, InputsAreRefusedByEveryName) {
  TempDir dir;
  const std::string input = dir.Write("input.app", "the descriptor");
  fs::create_hard_link(input, dir / "other-name.app");
  fs::create_symlink("input.app", dir / "link.app");
  dir.Write("unread.txt", "old report");
  SaveOptions options;
  EXPECT_EQ(IdentityOf(dir / "missing.app"), std::nullopt);
  options.inputs = {*IdentityOf(input)};
  const int open = ::open(input.c_str(), O_WRONLY | O_APPEND);
  for (const std::string& name :
       {input, dir / "other-name.app", dir / "link.app", "/dev/fd/" + std::to_string(open)}) {
    bool written = false;
    const auto [message, reason] = SaveFailureOf([&] {
      SaveFile(
          name,
          [&](OutputStream& out) {
            written = true;
            out.Write("report");
          },
          options);
    });
    EXPECT_EQ(message, "Unable to create file \"" + name + "\"");
    EXPECT_EQ(reason, "it is an input of this run") << name;
    EXPECT_FALSE(written) << name;
  }
  ::close(open);
  EXPECT_EQ(TempDir::Read(input), "the descriptor");
  // Any other file is saved as usual.
  SaveFile(
      dir / "unread.txt", [](OutputStream& out) { out.Write("new report"); }, options);
  EXPECT_EQ(TempDir::Read(dir / "unread.txt"), "new report");
  EXPECT_EQ(dir.Names(), (Names{"input.app", "link.app", "other-name.app", "unread.txt"}));
}

TEST(SaveFileTest, LockHeldByAnotherProgramRefusesTheSaveInTime) {
  // Anyone who may read a file can hold a shared lock on it: a save in place waits for it about
  // two seconds, telling the waiting that it goes on, and then gives up with the file as it was.
  TempDir dir;
  const std::string report = dir.Write("report.txt", "old report");
  fs::create_hard_link(report, dir / "second name.txt");
  const std::string result = testing::InChild([&] {
    ::alarm(20);  // a save that waits without end fails the test
    const int held = ::open(report.c_str(), O_RDONLY);
    ::flock(held, LOCK_SH);
    SaveOptions options;
    int waits = 0;
    options.waiting = [&waits] { ++waits; };
    const auto start = std::chrono::steady_clock::now();
    const auto [message, reason] = SaveFailureOf([&] {
      SaveFile(
          report, [](OutputStream& out) { out.Write("new"); }, options);
    });
    const auto waited = std::chrono::steady_clock::now() - start;
    return reason + "|" + std::to_string(waits > 10) + "|" +
           std::to_string(waited > std::chrono::milliseconds(1500) &&
                          waited < std::chrono::seconds(5));
  });
  EXPECT_EQ(result, "the file is locked by another program|1|1");
  EXPECT_EQ(TempDir::Read(report), "old report");
  EXPECT_EQ(dir.Names(), (Names{"report.txt", "second name.txt"}));
}

TEST(SaveFileTest, ReadLeaseHoldsUpNoReplacedFile) {
  // Another program's read lease on a file breaks when the file is opened to write: a file that
  // is replaced whole is not, and the lease stays; one written in place waits for its end as for
  // a lock.
  TempDir dir;
  const std::string report = dir.Write("report.txt", "old report");
  const std::string linked = dir.Write("linked.txt", "old linked report");
  fs::create_hard_link(linked, dir / "linked too.txt");
  const std::string result = testing::InChild([&] {
    ::alarm(20);
    std::signal(SIGIO, SIG_IGN);  // what tells the lease's holder to let go
    const int leased = ::open(report.c_str(), O_RDONLY);
    const int alsoLeased = ::open(linked.c_str(), O_RDONLY);
    if (::fcntl(leased, F_SETLEASE, F_RDLCK) != 0 || ::fcntl(alsoLeased, F_SETLEASE, F_RDLCK) != 0)
      return std::string("no leases");
    const std::string replaced = ErrorOf([&] { Save(report, "new report"); });
    const bool kept = ::fcntl(leased, F_GETLEASE) == F_RDLCK;
    const auto [message, reason] = SaveFailureOf([&] { Save(linked, "new"); });
    return replaced + "|" + std::to_string(kept) + "|" + reason;
  });
  if (result == "no leases") GTEST_SKIP() << "the file system gives no leases";
  EXPECT_EQ(result, "|1|the file is locked by another program");
  EXPECT_EQ(TempDir::Read(report), "new report");
  EXPECT_EQ(TempDir::Read(linked), "old linked report");
  EXPECT_EQ(dir.Names(), (Names{"linked too.txt", "linked.txt", "report.txt"}));
}

TEST(SaveFileTest, ReaderOfTheOldReportKeepsReadingIt) {
  TempDir dir;
  const std::string report = dir.Write("report.txt", "the old report, as it was");
  std::ifstream reader(report, std::ios::binary);
  char start[8] = {};
  reader.read(start, 8);
  Save(report, std::string(100000, 'n'));
  const std::string rest(std::istreambuf_iterator<char>(reader), {});
  EXPECT_EQ(std::string(start, 8) + rest, "the old report, as it was");
  EXPECT_EQ(TempDir::Read(report), std::string(100000, 'n'));
}

TEST(SaveFileTest, NewFileTakesTheFoldersDefaultAcl) {
  // Where a folder has a default ACL, a new file gets what `echo > file` gives it: that ACL with
  // the bits of mode 0666, whatever the process's file mode mask says.
  TempDir dir;
  const std::string folder = dir / "shared";
  fs::create_directory(folder);
  const acl_t acl = ::acl_from_text("u::rwx,g::r-x,g:65533:rw-,m::rwx,o::r-x");
  ASSERT_NE(acl, nullptr);
  const int set = ::acl_set_file(folder.c_str(), ACL_TYPE_DEFAULT, acl);
  ::acl_free(acl);
  if (set != 0) GTEST_SKIP() << "the file system keeps no ACLs";
  const mode_t umask = ::umask(022);
  Save(folder + "/report.txt", "report");
  ::umask(umask);
  const acl_t kept = ::acl_get_file((folder + "/report.txt").c_str(), ACL_TYPE_ACCESS);
  char* text = ::acl_to_any_text(kept, nullptr, ',', TEXT_ABBREVIATE);
  EXPECT_STREQ(text, "u::rw-,g::r-x,g:65533:rw-,m::rw-,o::r--");
  ::acl_free(text);
  ::acl_free(kept);
  EXPECT_EQ(ModeOf(folder + "/report.txt"), 0664u);
  EXPECT_EQ(TempDir::Read(folder + "/report.txt"), "report");
}

TEST(SaveFileTest, FileWithoutAclStaysWithoutOneInAFolderWithADefaultAcl) {
  // The temporary inherits the folder's default ACL; the old file had none, and its replacement
  // has none either: the named group gains nothing, the mode is the old one.
  TempDir dir;
  const std::string folder = dir / "shared";
  fs::create_directory(folder);
  const std::string report = folder + "/report.txt";
  { std::ofstream(report) << "old"; }
  ASSERT_EQ(::chmod(report.c_str(), 0640), 0);
  const acl_t acl = ::acl_from_text("u::rwx,g::r-x,g:65533:rw-,m::rwx,o::r-x");
  ASSERT_NE(acl, nullptr);
  const int set = ::acl_set_file(folder.c_str(), ACL_TYPE_DEFAULT, acl);
  ::acl_free(acl);
  if (set != 0) GTEST_SKIP() << "the file system keeps no ACLs";
  Save(report, "new");
  EXPECT_EQ(::acl_extended_file(report.c_str()), 0);
  EXPECT_EQ(ModeOf(report), 0640u);
  EXPECT_EQ(TempDir::Read(report), "new");
}

TEST(SaveFileTest, FileBoundByAMountIsWrittenInPlace) {
  REQUIRE_ROOT("a mount");
  // No rename may replace a file that a mount binds over its name: it is written in place, as
  // `echo >` writes it, and the file it shows gets the report.
  TempDir dir;
  const std::string source = dir.Write("source.txt", "old report, a longer one");
  const std::string bound = dir.Write("bound.txt", "the file under the mount");
  const std::string result = testing::InChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(source.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return std::string("no mount");
    const std::string failure = ErrorOf([&] { Save(bound, "new report"); });
    return failure + "|" + TempDir::Read(bound);
  });
  if (result == "no mount") GTEST_SKIP() << "no mount may be made here";
  EXPECT_EQ(result, "|new report");
  EXPECT_EQ(TempDir::Read(source), "new report");
  EXPECT_EQ(TempDir::Read(bound), "the file under the mount");
  EXPECT_EQ(dir.Names(), (Names{"bound.txt", "source.txt"}));
}

TEST(SaveFileTest, FilesAreSavedWhereThereIsNoProc) {
  REQUIRE_ROOT("a mount");
  // Without /proc the file that the lookup found is opened by its name: a file of one name is
  // still replaced, and one of two names written in place.
  TempDir dir;
  const std::string single = dir.Write("single.txt", "old");
  const std::string linked = dir.Write("linked.txt", "old, and longer");
  fs::create_hard_link(linked, dir / "other.txt");
  const std::string result = testing::InChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
      return std::string("no mount");
    return ErrorOf([&] { Save(single, "one name"); }) + "|" +
           ErrorOf([&] { Save(linked, "two names"); });
  });
  if (result == "no mount") GTEST_SKIP() << "no mount may be made here";
  EXPECT_EQ(result, "|");
  EXPECT_EQ(TempDir::Read(single), "one name");
  EXPECT_EQ(TempDir::Read(dir / "other.txt"), "two names");
  EXPECT_TRUE(fs::equivalent(linked, dir / "other.txt"));
  EXPECT_EQ(dir.Names(), (Names{"linked.txt", "other.txt", "single.txt"}));
}

TEST(SaveFileTest, TemporaryIsTheUsersAloneWhileItIsWritten) {
  TempDir dir;
  const std::string report = dir.Write("report.txt", "old");
  fs::permissions(report, fs::perms(0644));
  ::mode_t during = 0;
  std::size_t temporaries = 0;
  SaveFile(report, [&](OutputStream& out) {
    out.Write("new");
    for (const std::string& name : dir.Names()) {
      if (name == "report.txt") continue;
      ++temporaries;
      during = StatusOf(dir / name).st_mode & 07777;
    }
  });
  EXPECT_EQ(temporaries, 1u);
  EXPECT_EQ(during, 0600u);
  EXPECT_EQ(ModeOf(report), 0644u);
  EXPECT_EQ(TempDir::Read(report), "new");
}

TEST(SaveFileTest, OwnerGroupModeAclAndAttributesAreKept) {
  REQUIRE_ROOT("files of other users and groups");
  TempDir dir;
  const std::string report = dir.Write("report.txt", "old");
  ASSERT_EQ(::chown(report.c_str(), 65534, 65533), 0);
  ASSERT_EQ(::chmod(report.c_str(), 04750), 0);
  // The group's bits of a file with an ACL are its mask: a new file of mode 0750 would give the
  // named user rwx.
  const acl_t acl = ::acl_from_text("u::rwx,u:65532:rwx,g::r-x,m::r--,o::---");
  ASSERT_NE(acl, nullptr);
  const int aclSet = ::acl_set_file(report.c_str(), ACL_TYPE_ACCESS, acl);
  ::acl_free(acl);
  const int attributeSet = ::setxattr(report.c_str(), "user.origin", "build 7", 7, 0);
  if (aclSet != 0 || attributeSet != 0)
    GTEST_SKIP() << "the file system keeps no ACLs or attributes";
  const auto aclText = [&] {
    const acl_t kept = ::acl_get_file(report.c_str(), ACL_TYPE_ACCESS);
    char* text = ::acl_to_any_text(kept, nullptr, ',', TEXT_ABBREVIATE);
    std::string shown = text;
    ::acl_free(text);
    ::acl_free(kept);
    return shown;
  };
  const std::string before = aclText();

  Save(report, "new");
  const struct stat status = StatusOf(report);
  EXPECT_EQ(TempDir::Read(report), "new");
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65533u);
  EXPECT_EQ(status.st_mode & 07777, 04740u);
  EXPECT_EQ(aclText(), before);
  char attribute[16] = {};
  EXPECT_EQ(::getxattr(report.c_str(), "user.origin", attribute, sizeof attribute), 7);
  EXPECT_STREQ(attribute, "build 7");
  EXPECT_EQ(dir.Names(), Names{"report.txt"});
}

TEST(SaveFileTest, OwnerAndGroupStayWhenAnOrdinaryUserSaves) {
  REQUIRE_ROOT("files of other users");
  // An ordinary user may write root's file, but a new file would be the user's: the file is
  // written in place and stays root's. A file the user may not write is refused.
  TempDir dir;
  fs::permissions(dir / "", fs::perms(0777));
  const std::string shared = dir.Write("shared.txt", "old");
  fs::permissions(shared, fs::perms(0666));
  const std::string locked = dir.Write("locked.txt", "old");
  fs::permissions(locked, fs::perms(0444));
  const std::string result = testing::InChild([&] {
    testing::BecomeOrdinaryUser();
    const auto [message, reason] = SaveFailureOf([&] { Save(locked, "new"); });
    return ErrorOf([&] { Save(shared, "new"); }) + "|" + message + "|" + reason;
  });
  EXPECT_EQ(result, "|Unable to create file \"" + locked + "\"|Permission denied");
  EXPECT_EQ(StatusOf(shared).st_uid, 0u);
  EXPECT_EQ(TempDir::Read(shared), "new");
  EXPECT_EQ(TempDir::Read(locked), "old");
  EXPECT_EQ(dir.Names(), (Names{"locked.txt", "shared.txt"}));

  // A user's own file of a group the user is in is replaced, and keeps its group.
  const std::string grouped = dir.Write("grouped.txt", "old");
  ASSERT_EQ(::chown(grouped.c_str(), 65534, 65533), 0);
  fs::permissions(grouped, fs::perms(0640));
  EXPECT_EQ(testing::InChild([&] {
              testing::BecomeUser(65534, 65534, {65533});
              return ErrorOf([&] { Save(grouped, "new"); });
            }),
            "");
  EXPECT_EQ(StatusOf(grouped).st_gid, 65533u);
  EXPECT_EQ(StatusOf(grouped).st_mode & 07777, 0640u);
  EXPECT_EQ(TempDir::Read(grouped), "new");
}

TEST(SaveFileTest, FailuresTellTheSystemsReason) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  const struct {
    std::string path;
    std::string message;
    std::string reason;
  } cases[] = {
      // A device that is full: the file is there, the writing fails.
      {"/dev/full", "No space left on device", "No space left on device"},
      // A FIFO that nobody reads fails at once instead of waiting for a reader.
      {fifo, "No such device or address", "No such device or address"},
      {dir / "folder", "Unable to create file \"" + dir / "folder" + "\"", "Is a directory"},
      {dir / "missing/report.txt", "Unable to create file \"" + dir / "missing/report.txt" + "\"",
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    const testing::FifoWaitBreaker breaker(fifo, std::chrono::seconds(3));
    const auto [message, reason] = SaveFailureOf([&] { Save(c.path, std::string(10000, 'x')); });
    EXPECT_EQ(message, c.message) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
}

TEST(SaveFileTest, DiskThatFillsUpLeavesTheOldFileAndTellsWhy) {
  REQUIRE_ROOT("a small file system of its own");
  // A file system of 64 KiB, on which the temporary of a 1 MiB report runs out of room.
  TempDir dir;
  const std::string small = dir / "small";
  fs::create_directory(small);
  if (::mount("quillon-test", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  const std::string report = dir.Write("small/report.txt", "earlier report");
  const auto [message, reason] = SaveFailureOf([&] { Save(report, std::string(1 << 20, 'x')); });
  EXPECT_EQ(message, "No space left on device");
  EXPECT_EQ(reason, "No space left on device");
  EXPECT_EQ(TempDir::Read(report), "earlier report");
  EXPECT_EQ(dir.Names("small"), Names{"report.txt"});
}

TEST(SaveFileTest, ReaderThatQuitsIsABrokenPipeNotTheEnd) {
  // The reader takes nothing and quits: the writer, which had filled the pipe, learns so from
  // its write. Run in a child, where the signal that would end the program ends only the child.
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string result = testing::InChild([&] {
    const testing::QuittingReader reader(fifo);
    return ErrorOf([&] { Save(fifo, std::string(1 << 20, 'x')); });
  });
  EXPECT_EQ(result, "Broken pipe");
}

TEST(SaveFileTest, SignalThatEndsTheProgramMidSaveLeavesNoTemporary) {
  TempDir dir;
  const std::string report = dir.Write("report.txt", "earlier report");
  // Every signal whose default action ends the program; a fault, too, where the handler only
  // removes the temporary and the fault then ends the program. AddressSanitizer takes the faults
  // for its own report, so a sanitized build tries only the others.
  std::vector<int> signals{SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT,      SIGUSR1, SIGUSR2,
                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,      SIGABRT, SIGTRAP,
                           SIGSYS,  SIGIO,     SIGPWR,  SIGRTMIN + 2, SIGRTMAX};
#if !defined(__SANITIZE_ADDRESS__)
  signals.insert(signals.end(), {SIGBUS, SIGSEGV, SIGFPE, SIGILL, 0});
#endif
  for (const int signal : signals) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      Save(report, "half");  // an earlier save ends as usual
      SaveFile(report, [signal](OutputStream& out) {
        out.Write(std::string(3u << 20, 'x'));
        if (signal != 0) {
          ::raise(signal);
        } else {
          // A page that may not be touched, touched.
          void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
          *static_cast<volatile char*>(page) = 1;
        }
      });
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == (signal != 0 ? signal : SIGSEGV))
        << signal;
    EXPECT_EQ(TempDir::Read(report), "half") << signal;
    EXPECT_EQ(dir.Names(), Names{"report.txt"}) << signal;
  }
}

TEST(SaveFileTest, SignalIgnoredAtTheStartStaysIgnored) {
  TempDir dir;
  const std::string report = dir.Write("report.txt", "earlier report");
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGQUIT, SIG_IGN);
    std::signal(SIGUSR1, SIG_IGN);
    SaveFile(report, [](OutputStream& out) {
      out.Write("new ");
      ::raise(SIGQUIT);
      ::raise(SIGUSR1);
      out.Write("report");
    });
    // And after the save as before it.
    ::raise(SIGQUIT);
    ::_exit(std::signal(SIGUSR1, SIG_DFL) == SIG_IGN ? 0 : 3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(TempDir::Read(report), "new report");
}

TEST(SaveFileTest, SavesInPlaceAtOnceNeverMix) {
  // Two processes save different reports into a file of two names at the same time, each in
  // pieces: the file ends as one of them, whole.
  TempDir dir;
  const std::string first = dir.Write("first.txt", "old");
  fs::create_hard_link(first, dir / "second.txt");
  constexpr std::size_t kPiece = 1 << 16;
  constexpr int kPieces = 16;
  for (int round = 0; round < 4; ++round) {
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
      children[i] = ::fork();
      if (children[i] == 0) {
        const char letter = i == 0 ? 'a' : 'b';
        SaveFile(i == 0 ? first : dir / "second.txt", [letter](OutputStream& out) {
          for (int piece = 0; piece < kPieces; ++piece) {
            out.Write(std::string(kPiece, letter));
            out.Flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        });
        ::_exit(0);
      }
    }
    for (const pid_t child : children) ::waitpid(child, nullptr, 0);
    const std::string saved = TempDir::Read(first);
    ASSERT_EQ(saved.size(), kPiece * kPieces);
    EXPECT_TRUE(saved == std::string(saved.size(), 'a') || saved == std::string(saved.size(), 'b'))
        << "round " << round << ": " << std::count(saved.begin(), saved.end(), 'a') << " of "
        << saved.size() << " bytes from the first save";
  }
}

TEST(SaveFileTest, FolderThatTakesNoNewFileIsSavedInPlace) {
  REQUIRE_ROOT("an immutable folder");
  // An immutable folder takes no temporary, even from root: the file in it is written in place.
  TempDir dir;
  const std::string folder = dir / "frozen";
  fs::create_directory(folder);
  const std::string report = dir.Write("frozen/report.txt", "earlier report, longer");
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  const bool frozen = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags |= FS_IMMUTABLE_FL, ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0);
  if (!frozen) {
    ::close(descriptor);
    GTEST_SKIP() << "the file system has no immutable folders";
  }
  const std::string message = ErrorOf([&] { Save(report, "new"); });
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
  ::close(descriptor);
  EXPECT_EQ(message, "");
  EXPECT_EQ(TempDir::Read(report), "new");
  EXPECT_EQ(dir.Names("frozen"), Names{"report.txt"});
}

}  // namespace
}  // namespace quillon

#endif  // _WIN32
