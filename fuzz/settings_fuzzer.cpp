// SPDX-License-Identifier: MIT
// The settings files of both kinds of program (.scr and .psc) and the conversion of their count
// lines.
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "Fuzz.h"
#include "analysis/Session.h"
#include "analysis/task/PeriodicTask.h"
#include "analysis/wristapp/WristApp.h"

using namespace quillon;

namespace {

// The two ways a settings section may end early: a count line that is no integer, or a count
// that runs on past the end of the file.
bool IsSettingsError(const std::string& message) {
  constexpr std::string_view kInvalid = "\" is an invalid integer";
  constexpr std::string_view kPastEnd = " runs past the end of the file";
  const auto endsWith = [&](std::string_view tail) {
    return message.size() >= tail.size() &&
           message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
  };
  return message.empty() || (message.front() == '"' && endsWith(kInvalid)) ||
         (message.rfind("Count ", 0) == 0 && endsWith(kPastEnd));
}

// A text of blanks and tabs, an optional sign and decimal digits only.
bool IsPlainDecimal(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  std::size_t digits = start;
  if (text[digits] == '+' || text[digits] == '-') ++digits;
  return digits < text.size() &&
         text.find_first_not_of("0123456789", digits) == std::string_view::npos;
}

void CheckConversion(const std::string& text) {
  std::int32_t value = 0;
  const bool converted = fuzz::ErrorOf([&] { value = ParseSettingInteger(text); }).empty();
  if (IsPlainDecimal(text)) {
    // strtoll saturates far beyond 32 bits, which is as good as any value out of range.
    errno = 0;
    const long long expected = std::strtoll(text.c_str(), nullptr, 10);
    const bool fits = errno == 0 && expected >= INT32_MIN && expected <= INT32_MAX;
    FUZZ_CHECK(converted == fits);
    FUZZ_CHECK(!converted || value == expected);
  }
  if (converted) FUZZ_CHECK(ParseSettingInteger(std::to_string(value)) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  testing::MemoryFiles& files = fuzz::Files();
  files.Add("w/A.scr", std::string(text));
  files.Add("t/T.psc", std::string(text));
  Session& session = fuzz::FreshSession();
  FUZZ_CHECK(IsSettingsError(fuzz::ErrorOf([&] { ReportBuildSettings(session, "w/A"); })));
  FUZZ_CHECK(IsSettingsError(fuzz::ErrorOf([&] { ReportTaskSettings(session, "t/T"); })));
  FUZZ_CHECK(files.OpenFiles() == 0);

  CheckConversion(std::string(text.substr(0, text.find_first_of("\r\n"))));
  return 0;
}
