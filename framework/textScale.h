// The interface text scale: the one rule for a scale read from the per-user settings, which both deliverables fill
// into their host context (skinHost.h) and every window of theirs turns into font heights. Portable, so that the
// native tests check it too. What the user can pick is the settings program's concern (selectorRules.h).
#pragma once

#include <cstdint>

// A stored text scale within these bounds is taken as it stands (a scale the selector does not offer, such as 90,
// included). Anything else was not written by the suite's own programs: zero or less makes the UI font vanish or turn
// upside down, a large one makes fonts thousands of pixels high (the window stalls rasterising them, and the
// process's memory grows without end), and 9 points times a scale near INT32_MAX overflows. Such a value gives the
// default.
constexpr int32_t kMinTextScale = 50;
constexpr int32_t kMaxTextScale = 200;
constexpr int32_t kDefaultTextScale = 100;

constexpr int32_t saneTextScale(int32_t stored) {
    return stored >= kMinTextScale && stored <= kMaxTextScale ? stored : kDefaultTextScale;
}
