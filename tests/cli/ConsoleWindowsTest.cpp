// SPDX-License-Identifier: MIT
// quillon-report in a Windows console: what it writes shows as the characters it means (UTF-8
// where valid, else each byte as Latin-1), whatever the console's code page; into a file the
// bytes stay as they are. The console is a screen buffer of the test's own, read back cell by
// cell.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Child.h"
#include "TempDir.h"
#include "io/Text.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::Wide;
using Arguments = std::vector<std::string>;

const fs::path kExamples = fs::path(QUILLON_SOURCE_DIR) / "examples";
constexpr SHORT kWidth = 160;
constexpr SHORT kHeight = 400;

// A console screen buffer that a child can write to, in the console of this process.
HANDLE NewScreen() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE screen =
      ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return screen;
  ::SetConsoleScreenBufferSize(screen, COORD{kWidth, kHeight});
  return screen;
}

// The screen's rows up to the cursor, each without its trailing blanks, as lines in UTF-8.
std::string Shown(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(screen, &info);
  const SHORT rows = info.dwCursorPosition.Y;
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(kWidth) * rows);
  SMALL_RECT area{0, 0, static_cast<SHORT>(kWidth - 1), static_cast<SHORT>(rows - 1)};
  if (rows > 0 &&
      !::ReadConsoleOutputW(screen, cells.data(), COORD{kWidth, rows}, COORD{0, 0}, &area)) {
    return "(unreadable)";
  }
  std::wstring text;
  for (SHORT row = 0; row < rows; ++row) {
    std::wstring line;
    for (SHORT column = 0; column < kWidth; ++column)
      line += cells[static_cast<std::size_t>(row) * kWidth + column].Char.UnicodeChar;
    line.erase(line.find_last_not_of(L' ') + 1);
    text += line + L'\n';
  }
  std::string utf8(text.size() * 3, '\0');
  utf8.resize(static_cast<std::size_t>(
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

// Runs `commandLine` in `directory` with `out` and `err` as its standard output and error and
// `flags` for CreateProcessW; its exit status, 127 when it could not start.
DWORD Started(std::wstring commandLine, const std::string& directory, HANDLE out, HANDLE err,
              DWORD flags = 0) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  DWORD status = 127;
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        Wide(directory).c_str(), &startup, &process)) {
    return status;
  }
  if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_TIMEOUT)
    ::TerminateProcess(process.hProcess, 128 + 14);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return status;
}

struct ConsoleRun {
  DWORD status;
  std::string out;  // the rows of the screen that was standard output
  std::string err;  // and of the one that was standard error
};

// Runs quillon-report with `arguments` in `directory`, its standard output and error two screens
// of this process's console.
ConsoleRun InConsole(const std::string& directory, const Arguments& arguments) {
  const HANDLE out = NewScreen();
  const HANDLE err = NewScreen();
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    return {127, {}, "no console screen buffer"};
  }
  std::wstring commandLine = testing::QuotedArgument(Wide(QUILLON_REPORT_EXE));
  for (const std::string& argument : arguments)
    commandLine += L' ' + testing::QuotedArgument(Wide(argument));
  const DWORD status = Started(commandLine, directory, out, err);
  ConsoleRun run{status, Shown(out), Shown(err)};
  ::CloseHandle(out);
  ::CloseHandle(err);
  return run;
}

// What a file gets, read line by line by the one rule of text, each line without its trailing
// blanks, as the rows of a console show them.
std::string AsText(const std::string& bytes) {
  std::string text;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    std::string line = TextToUtf8(bytes.substr(start, next - start));
    line.erase(line.find_last_not_of(" \n") + 1);
    text += line + '\n';
    start = next;
  }
  return text;
}

class ConsoleTest : public ::testing::Test {
 protected:
  // A test process without a console (the tests' output a pipe, as under CTest) runs the test
  // again in a process of its own with a console that shows no window; true when it did so, the
  // run's failures then this test's.
  bool RanInAConsole() {
    if (::GetConsoleCP() != 0) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring commandLine =
        testing::QuotedArgument(self) + L" --gtest_filter=" +
        Wide(std::string(test->test_suite_name()) + "." + test->name());
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE log = ::CreateFileW(Wide(dir / "console-run.txt").c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    const DWORD status = Started(commandLine, dir / "", log, log, CREATE_NO_WINDOW);
    ::CloseHandle(log);
    EXPECT_EQ(status, 0u) << TempDir::Read(dir / "console-run.txt");
    return true;
  }

  // The example wristapp, its description spelled in Latin-1 ("Compte été"), in the test's folder.
  void LatinExample() {
    fs::copy(kExamples / "wristapp", dir.Path("wristapp"));
    fs::copy_file(kExamples / "labels.cfg", dir.Path("labels.cfg"));
    std::string scr = TempDir::Read(dir / "wristapp/WATCH.scr");
    const std::string old = "Counts seconds from 0 to 99";
    scr.replace(scr.find(old), old.size(), "Compte \xE9t\xE9");
    fs::remove(dir.Path("wristapp/WATCH.scr"));
    dir.Write("wristapp/WATCH.scr", scr);
  }

  TempDir dir;
};

TEST_F(ConsoleTest, ShowsTheCharactersTheBytesMean) {
  if (RanInAConsole()) return;
  const ConsoleRun compare =
      InConsole(kExamples.string(), {"--compare", "wristapp/WATCH.app", "wristapp-nop/WATCH.app"});
  EXPECT_EQ(compare.status, 1u) << compare.err;
  EXPECT_NE(
      compare.out.find("WATCH.PAR: HeapRequireCode: 107 (0x006B) \xE2\x86\x92 108 (0x006C)\n"),
      std::string::npos)
      << compare.out;

  LatinExample();
  const ConsoleRun report = InConsole(dir / "", {"wristapp/WATCH.app", "absent-\xC3\xA9.app"});
  EXPECT_EQ(report.status, 1u);
  EXPECT_NE(report.out.find("Compte \xC3\xA9t\xC3\xA9\n"), std::string::npos) << report.out;
  EXPECT_EQ(report.err.substr(0, 15), "absent-\xC3\xA9.app: ") << report.err;

  // Line for line what a file gets, read by the rule; the file keeps the bytes themselves.
  const testing::ChildResult file = testing::RunProgram(
      dir / "", {QUILLON_REPORT_EXE, "wristapp/WATCH.app", "absent-\xC3\xA9.app"});
  EXPECT_NE(file.out.find("Compte \xE9t\xE9\n"), std::string::npos);
  EXPECT_EQ(report.out, AsText(file.out));
  EXPECT_EQ(report.err, AsText(file.err));
}

TEST_F(ConsoleTest, HelpAndUsageErrorsShowInTheConsole) {
  if (RanInAConsole()) return;
  const ConsoleRun help = InConsole(dir / "", {"--help"});
  EXPECT_EQ(help.status, 0u);
  EXPECT_NE(help.out.find("README.txt beside quillon-report.exe"), std::string::npos) << help.out;
  const ConsoleRun usage = InConsole(dir / "", {"--db-structure", "\xC3\xA9"});
  EXPECT_EQ(usage.status, 2u);
  EXPECT_NE(usage.err.find("\xC3\xA9"), std::string::npos) << usage.err;
  EXPECT_NE(usage.err.find("Run quillon-report --help for more.\n"), std::string::npos);
}

}  // namespace
}  // namespace quillon

#endif
