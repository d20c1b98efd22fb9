// SPDX-License-Identifier: MIT
#pragma once

// Child processes: a program started with its arguments as they are, no shell between (on POSIX
// with fork and execv, on Windows with CreateProcessW); and, on POSIX, a piece of a test run in a
// process of its own, for faults that must not touch the test process itself (a lowered limit,
// another user, a run that might hang).
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // std::min, not the macro of windows.h
#endif
#include <windows.h>

#include <psapi.h>  // after windows.h, whose types it takes
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

namespace quillon::testing {

struct ChildResult {
  int status;  // the exit status; on POSIX 128 + the signal that ended the child
  std::string out;
  std::string err;
  long maxRssKiB;  // the child's peak resident memory (its peak working set on Windows)
};

#ifdef _WIN32

inline std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// One argument of a command line, quoted so that the child's C run time (and
// CommandLineToArgvW) reads it back as it was.
inline std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere they are literal.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    quoted.push_back(c);
    backslashes = 0;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

inline HANDLE InheritedFile(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

#else

// In the child of a fork whose standard files are in place: runs `prepare`, then the program
// arguments[0] with `arguments`, ended by an alarm after a minute.
[[noreturn]] inline void ExecProgram(const std::vector<std::string>& arguments,
                                     const std::function<void()>& prepare) {
  if (prepare) prepare();
  ::alarm(60);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

#endif

// Runs the program arguments[0] with `arguments` in `directory`, its standard output and error
// kept in files there (or its output sent to `outPath`, whose text is then not kept) and its
// standard input empty. `prepare` runs in the child just before the program starts (to lower a
// limit or become another user; the output files are open by then): POSIX only. A child still
// running after a minute is ended, so a hang fails the test instead of blocking it.
inline ChildResult RunProgram(const std::string& directory,
                              const std::vector<std::string>& arguments,
                              const std::function<void()>& prepare = {}, std::string outPath = {}) {
  const bool keepOut = outPath.empty();
  if (keepOut) outPath = directory + "/child-out.txt";
  const std::string errPath = directory + "/child-err.txt";
#ifdef _WIN32
  if (prepare) throw std::logic_error("RunProgram: no preparation of the child on Windows");
  std::wstring commandLine;
  for (const std::string& argument : arguments) {
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += QuotedArgument(Wide(argument));
  }
  const HANDLE in = InheritedFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = InheritedFile(Wide(outPath), GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = InheritedFile(Wide(errPath), GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const bool started =
      in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
      ::CreateProcessW(Wide(arguments.at(0)).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                       nullptr, Wide(directory).c_str(), &startup, &process);
  for (const HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  if (!started) return {127, {}, "cannot start " + arguments.at(0), 0};
  if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_TIMEOUT) {
    ::TerminateProcess(process.hProcess, 128 + 14);  // the status of the alarm on POSIX
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  PROCESS_MEMORY_COUNTERS memory{};
  ::K32GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return {static_cast<int>(status), keepOut ? TempDir::Read(outPath) : std::string(),
          TempDir::Read(errPath), static_cast<long>(memory.PeakWorkingSetSize / 1024)};
#else
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(in);
    ::close(out);
    ::close(err);
    ExecProgram(arguments, prepare);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          keepOut ? TempDir::Read(outPath) : std::string(), TempDir::Read(errPath),
          usage.ru_maxrss};
#endif
}

#ifndef _WIN32

// Runs the program as RunProgram does, but with its standard output a pipe of which only the
// first line is read before the pipe is closed, as `| head -n 1` would; `out` is that line.
inline ChildResult RunReadingFirstLine(const std::string& directory,
                                       const std::vector<std::string>& arguments,
                                       void (*prepare)() = nullptr) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {126, {}, "no pipe", 0};
  const std::string errPath = directory + "/child-err.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(pipeEnds[1], 1);
    ::dup2(err, 2);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::close(err);
    ExecProgram(arguments, prepare);
  }
  ::close(pipeEnds[1]);
  std::string line;
  char c = 0;
  while (c != '\n' && ::read(pipeEnds[0], &c, 1) == 1) line += c;
  ::close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), line,
          TempDir::Read(errPath), usage.ru_maxrss};
}

// Runs `body` in a child process and returns the text it returned (or the message of the
// exception that escaped it).
inline std::string InChild(const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    std::string text;
    try {
      text = body();
    } catch (const std::exception& e) {
      text = std::string("exception: ") + e.what();
    }
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(pipeEnds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  ::waitpid(pid, nullptr, 0);
  return text;
}

// In a child run by root: becomes the user `uid` of group `gid` and of the groups `others`, for
// good.
inline void BecomeUser(uid_t uid, gid_t gid, const std::vector<gid_t>& others = {}) {
  if (::setgroups(others.size(), others.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
      ::setresuid(uid, uid, uid) != 0)
    ::_exit(125);
}

// In a child run by root: becomes the user nobody, to whom file modes apply as to anyone.
inline void BecomeOrdinaryUser() {
  if (::geteuid() == 0) BecomeUser(65534, 65534);
}

// Frees, once `after` has passed, whatever waits in opening the FIFO at `path` for its other end:
// opens it to write and then to read, for a moment. So a program that waits where it should
// refuse at once goes on, and its test fails instead of hanging. Nothing is done when it is
// destroyed before.
class FifoWaitBreaker {
 public:
  FifoWaitBreaker(std::string path, std::chrono::milliseconds after)
      : thread_([this, path = std::move(path), after] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (done_.wait_for(lock, after, [this] { return cancelled_; })) return;
          // Opening to write without waiting succeeds only while a reader is there.
          const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          freedReader_ = writer >= 0;
          const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          done_.wait_for(lock, std::chrono::milliseconds(200), [this] { return cancelled_; });
          if (writer >= 0) ::close(writer);
          if (reader >= 0) ::close(reader);
        }) {}
  // Whether a reader was there once the time had passed: one that waited for a writer.
  bool FreedAReader() const { return freedReader_; }
  ~FifoWaitBreaker() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      cancelled_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  FifoWaitBreaker(const FifoWaitBreaker&) = delete;
  FifoWaitBreaker& operator=(const FifoWaitBreaker&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool cancelled_ = false;
  std::atomic<bool> freedReader_ = false;
  std::thread thread_;
};

// A reader of the FIFO at `path` that takes nothing and quits: opened now (so that a writer may
// open it without waiting), its room cut to one page, and closed as soon as a writer has filled
// that page.
class QuittingReader {
 public:
  explicit QuittingReader(const std::string& path)
      : end_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
        room_(end_ >= 0 ? ::fcntl(end_, F_SETPIPE_SZ, 4096) : 0),
        thread_([this] {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
          for (int waiting = 0; waiting < room_ && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (::ioctl(end_, FIONREAD, &waiting) != 0) break;
          }
          ::close(end_);
        }) {}
  ~QuittingReader() { thread_.join(); }
  QuittingReader(const QuittingReader&) = delete;
  QuittingReader& operator=(const QuittingReader&) = delete;

  bool Open() const { return end_ >= 0 && room_ > 0; }

 private:
  int end_;
  int room_;
  std::thread thread_;
};

#endif

}  // namespace quillon::testing
