// SPDX-License-Identifier: MIT
// A text file read line by line (io/Files.h).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MemoryFiles.h"
#include "io/Files.h"

namespace quillon {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  TextFile Text(std::string text) {
    files.Add("t", std::move(text));
    return TextFile(files.Open("t", Opening::AsNamed));
  }

  testing::MemoryFiles files;
};

TEST_F(TextFileTest, TextLinesEndAtCrLfOrCrLf) {
  TextFile file = Text("a\rb\nc\r\nd\n\re");
  std::vector<std::string> lines;
  while (!file.AtEnd()) lines.emplace_back(file.ReadLine());
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(file.ReadLine(), "");
  // A file that starts with a line end starts with an empty line, whichever end that is.
  for (const std::string start : {"\n", "\r", "\r\n"}) {
    TextFile empty = Text(start + "b\n");
    EXPECT_EQ(empty.ReadLine(), "") << start.size();
    EXPECT_EQ(empty.ReadLine(), "b") << start.size();
    EXPECT_TRUE(empty.AtEnd());
  }
}

// A file that comes in pieces of any size, as from a pipe, reads as the same lines: a line split
// between two reads, and a CR LF whose CR ends one read and whose LF begins the next.
TEST_F(TextFileTest, TextLinesAreTheSameWhateverPiecesTheFileComesIn) {
  const std::string text = "a\rb\nc\r\nd\n\re\r\r\nlonger line\r\n\r\nlast";
  const std::vector<std::string> expected{"a", "b", "c",           "d", "",
                                          "e", "",  "longer line", "",  "last"};
  for (std::size_t step = 1; step <= text.size(); ++step) {
    files.ReadAtMost(step);
    TextFile file = Text(text);
    std::vector<std::string> lines;
    while (!file.AtEnd()) lines.emplace_back(file.ReadLine());
    EXPECT_EQ(lines, expected) << step << " bytes a read";
  }
}

TEST_F(TextFileTest, TextLinesLongerThanTheBufferAndCrLfAcrossIt) {
  // The first line's CR is the last byte of the second read, its LF the first of the third.
  std::string text(2 * kTextBufferSize - 1, 'x');
  text += "\r\nsecond\r";
  text += std::string(kTextBufferSize, 'y');
  TextFile file = Text(text);
  EXPECT_EQ(file.ReadLine(), std::string(2 * kTextBufferSize - 1, 'x'));
  EXPECT_EQ(file.ReadLine(), "second");
  EXPECT_EQ(file.ReadLine(), std::string(kTextBufferSize, 'y'));
  EXPECT_TRUE(file.AtEnd());
}

}  // namespace
}  // namespace quillon
