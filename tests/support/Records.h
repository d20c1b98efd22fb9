// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace quillon::testing {

// Keeps JSON Lines that the running test produced, so that every record the tests produce is
// checked against docs/records.schema.json once they have run (tests/check-records.py): in a file
// of the test's own under QUILLON_RECORDS_DIR, begun afresh by the first keep of the process.
inline void KeepRecords(std::string_view jsonLines) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr
                         ? std::string(test->test_suite_name()) + "." + test->name()
                         : std::string("outside-tests");
  for (char& c : name)
    if (c == '/') c = '_';
  const std::filesystem::path directory(QUILLON_RECORDS_DIR);
  std::filesystem::create_directories(directory);
  static std::set<std::string> begun;
  const bool first = begun.insert(name).second;
  std::ofstream out(directory / (name + ".jsonl"),
                    std::ios::binary | (first ? std::ios::trunc : std::ios::app));
  out << jsonLines;
}

}  // namespace quillon::testing
