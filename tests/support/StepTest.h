// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Checks.h"
#include "MemoryFiles.h"
#include "analysis/Session.h"

namespace quillon::testing {

// The tests of a step that reports one companion file, such as a code file: the step run in a
// session of in-memory files on the file `name` in the folder `directory`.
class StepTest : public ::testing::Test {
 protected:
  using Step = void (*)(Session& session, const std::string& directory, const std::string& name);

  StepTest(Step step, std::string directory, std::string name)
      : step_(step), directory_(std::move(directory)), name_(std::move(name)) {}

  // Reports `bytes` as the step's file; returns the error's message, empty if none.
  std::string Run(const std::string& bytes) {
    files.Add(directory_ + name_, bytes);
    return Run();
  }
  std::string Run() {
    return ErrorOf([this] { step_(session, directory_, name_); });
  }

  // Reports `bytes` again under each choice of the code blocks' options but the full report's (the
  // rules and dumps without the listing, the listing without them, neither), each into an emptied
  // report and image, and then calls `check(dump, listing)`.
  template <class Check>
  void RunEachCodeOption(const std::string& bytes, Check check) {
    for (const auto& [dump, listing] :
         {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
      SCOPED_TRACE(::testing::Message() << "dump " << dump << ", listing " << listing);
      session.report.Clear();
      session.image.Clear();
      session.options.displayCodeBlock = dump;
      session.options.displayDisassembly = listing;
      EXPECT_EQ(Run(bytes), "");
      check(dump, listing);
    }
  }

  // Reports `bytes` cut off after each count of bytes below `count`, each into an emptied report,
  // and then calls `check()`; ends at a fatal failure.
  template <class Check>
  void RunEachTruncation(const std::string& bytes, std::size_t count, Check check) {
    for (std::size_t readable = 0; readable < count; ++readable) {
      SCOPED_TRACE(readable);
      session.report.Clear();
      files.Add(directory_ + name_, bytes);
      files.Truncate(directory_ + name_, readable);
      EXPECT_EQ(Run(), "Read past end of file");
      check();
      if (HasFatalFailure()) return;
    }
  }

  std::vector<std::uint8_t> Image(std::int32_t address, int count) const {
    return ImageBytes(session.image, address, count);
  }

  MemoryFiles files;
  Session session{files};

 private:
  Step step_;
  std::string directory_;
  std::string name_;
};

}  // namespace quillon::testing
