// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace quillon {

// Bytes and the text that every front end reads them as: the bytes themselves where they are
// valid UTF-8, else each byte as the Latin-1 character of its code; the text in UTF-8.
struct TextCase {
  std::string_view bytes;
  std::string_view utf8;
};

inline constexpr TextCase kTextCases[] = {
    {"==[FILENAME: /home/T\xC3\xA9l\xC3\xA9"
     "chargements/W.app]==",
     "==[FILENAME: /home/T\xC3\xA9l\xC3\xA9"
     "chargements/W.app]=="},
    {"Name=Montre \xE9t\xE9", "Name=Montre \xC3\xA9t\xC3\xA9"},
    {"\x80 \x93x\x94 \x81", "\xC2\x80 \xC2\x93x\xC2\x94 \xC2\x81"},
    // Three and four bytes, and the lowest code point of each length: U+0080, U+0800, U+10000.
    {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"\xC2\x80|\xE0\xA0\x80|\xF0\x90\x80\x80", "\xC2\x80|\xE0\xA0\x80|\xF0\x90\x80\x80"},
    // The highest code point, and the last one before the surrogates and the first after them.
    {"\xF4\x8F\xBF\xBF \xED\x9F\xBF \xEE\x80\x80", "\xF4\x8F\xBF\xBF \xED\x9F\xBF \xEE\x80\x80"},
    // Each length's highest code point written one byte longer (overlong), a surrogate, past
    // U+10FFFF, a sequence cut short: not UTF-8, so each byte is a character of its own.
    {"overlong \xC1\xBF", "overlong \xC3\x81\xC2\xBF"},
    {"overlong \xE0\x9F\xBF", "overlong \xC3\xA0\xC2\x9F\xC2\xBF"},
    {"overlong \xF0\x8F\xBF\xBF", "overlong \xC3\xB0\xC2\x8F\xC2\xBF\xC2\xBF"},
    {"surrogate \xED\xA0\x80", "surrogate \xC3\xAD\xC2\xA0\xC2\x80"},
    {"past \xF4\x90\x80\x80", "past \xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
    {"cut \xE2\x82", "cut \xC3\xA2\xC2\x82"},
    {"cut \xF0\x9F\x98", "cut \xC3\xB0\xC2\x9F\xC2\x98"},
};

}  // namespace quillon
