// SPDX-License-Identifier: MIT
#pragma once

// The one rule by which bytes become text wherever they are shown: in the window, in JSON, in a
// console.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

// `text` with each byte taken as the character of the same code (Latin-1), in UTF-8: the
// report's 8-bit text where each byte must be had back from its character.
std::string Latin1ToUtf8(std::string_view text);

// The length of the well-formed UTF-8 character that starts at `at` (below text.size()), 0 when
// none does there.
std::size_t Utf8Length(std::string_view text, std::size_t at);

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

// How every text of the report is read where it is shown to a person or a script: as it is where
// it is valid UTF-8 (a path or value the user wrote in UTF-8), else byte by byte as Latin-1.
std::string TextToUtf8(std::string_view text);

}  // namespace quillon
