// SPDX-License-Identifier: MIT
#pragma once

// A function of the listing's inner loop, which every instruction of a block passes through: it
// is inlined whatever the compiler would choose, as the decode and the line's format are then
// scheduled together.
#if defined(__GNUC__)
#define QUILLON_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define QUILLON_ALWAYS_INLINE inline
#endif
