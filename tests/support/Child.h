// SPDX-License-Identifier: MIT
#pragma once

// Child processes for faults that must not touch the test process itself: a lowered limit, another
// user, a run that might hang. POSIX only.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"

namespace quillon::testing {

struct ChildResult {
  int status;  // the exit status, or 128 + the signal that ended the child
  std::string out;
  std::string err;
  long maxRssKiB;  // the child's peak resident memory
};

// Runs the program arguments[0] with `arguments` in `directory`, its standard output and error
// kept in files there (or its output sent to `outPath`, whose text is then not kept) and its
// standard input empty. `prepare` runs in the child just before the program starts (to lower a
// limit or become another user; the output files are open by then). A child still running after
// a minute is ended, so a hang fails the test instead of blocking it.
inline ChildResult RunProgram(const std::string& directory,
                              const std::vector<std::string>& arguments,
                              const std::function<void()>& prepare = {}, std::string outPath = {}) {
  const bool keepOut = outPath.empty();
  if (keepOut) outPath = directory + "/child-out.txt";
  const std::string errPath = directory + "/child-err.txt";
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
    if (prepare) prepare();
    ::alarm(60);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          keepOut ? TempDir::Read(outPath) : std::string(), TempDir::Read(errPath),
          usage.ru_maxrss};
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

// In a child run by root: becomes the user nobody, to whom file modes apply as to anyone.
inline void BecomeOrdinaryUser() {
  if (::geteuid() != 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
}

}  // namespace quillon::testing
