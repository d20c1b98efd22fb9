// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Checks.h"
#include "MemoryFiles.h"
#include "analysis/Session.h"
#include "io/Error.h"

// What the fuzz targets share. Each target feeds its input to one reader through the in-memory
// file system and checks what must hold for any input: the reader ends with an Error carrying a
// message or not at all (any other exception escapes and is a finding), and the properties each
// target states with FUZZ_CHECK.

// Stops the run with a message; libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

namespace quillon::fuzz {

// Runs `step`; returns the message of the Error that ends it, or "" when it ends normally.
template <typename Step>
std::string ErrorOf(Step&& step) {
  try {
    step();
  } catch (const Error& e) {
    const std::string message = e.what();
    FUZZ_CHECK(!message.empty());
    return message;
  }
  return {};
}

// Where an input made of several files is cut: each part is one file.
inline constexpr std::string_view kSeparator = "\n--next file--\n";

// The input cut into `count` files at each kSeparator; missing files are empty and the last file
// keeps whatever follows.
inline std::vector<std::string> SplitInput(std::string_view input, std::size_t count) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    const std::size_t cut = input.find(kSeparator);
    if (cut == std::string_view::npos) break;
    parts.emplace_back(input.substr(0, cut));
    input.remove_prefix(cut + kSeparator.size());
  }
  parts.emplace_back(input);
  parts.resize(count);
  return parts;
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Whether every line of `part` stands in `whole`, in the same order.
inline bool IsSubsequence(const std::vector<std::string>& part,
                          const std::vector<std::string>& whole) {
  std::size_t next = 0;
  for (const std::string& line : whole) {
    if (next < part.size() && part[next] == line) ++next;
  }
  return next == part.size();
}

// Whether two images hold the same bytes: an image is its 65,536 bytes and nothing else, so its
// object compares whole, far faster than address by address.
inline bool SameBytes(const CodeImage& a, const CodeImage& b) {
  static_assert(std::has_unique_object_representations_v<CodeImage>);
  return std::memcmp(&a, &b, sizeof(CodeImage)) == 0;
}

// The in-memory files that a target's inputs are read from. Each input adds its files under the
// same names, so nothing of an earlier input is left to be read.
inline testing::MemoryFiles& Files() {
  static testing::MemoryFiles files;
  return files;
}

// A session over Files(), handed out as a new one is: no lines, a zeroed image, load addresses 0
// and the options as at start; only the labels stay as an earlier input left them, as in a window
// that loads one file after another. Making a session is cheap (some 5 us, since the label table
// holds only the labelled addresses). Targets that compare two runs use the sessions 0 and 1.
inline Session& FreshSession(int index = 0) {
  static Session sessions[2] = {Session(Files()), Session(Files())};
  Session& session = sessions[index];
  session.report.Clear();
  session.image.Clear();
  session.StateManagerAddress = 0;
  session.BackgroundAddress = 0;
  session.options = Options();
  return session;
}

// Runs a code file step twice in fresh sessions, once with dumps and listings shown and once with
// both hidden, and checks that the options decide only which lines appear, never which bytes are
// read: the same error, the hidden run's lines all in the shown run in order, and the same code
// image. A listing that needs a byte beyond the image ends only the shown run, so then nothing is
// compared. `step` runs the step in the session it is given.
template <typename Step>
void CheckOptionsDecideOnlyLines(Step&& step) {
  Session& shown = FreshSession(0);
  const std::string shownError = ErrorOf([&] { step(shown); });
  Session& hidden = FreshSession(1);
  hidden.options.displayCodeBlock = false;
  hidden.options.displayDisassembly = false;
  const std::string hiddenError = ErrorOf([&] { step(hidden); });
  if (shownError.rfind("Invalid address requested for write (", 0) == 0) return;
  FUZZ_CHECK(hiddenError == shownError);
  FUZZ_CHECK(IsSubsequence(testing::Lines(hidden.report), testing::Lines(shown.report)));
  FUZZ_CHECK(SameBytes(hidden.image, shown.image));
}

}  // namespace quillon::fuzz
