// The rule both deliverables apply to a stored text scale: the scales the suite writes are kept (a scale the selector
// does not offer, such as 90, included), anything else gives 100. Runs natively and under Wine.
#include "textScale.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>

namespace {
TEST(TextScale, StoredValues) {
    const struct {
        int32_t stored;
        int32_t taken;
    } cases[] = {
        // stored, taken
        // clang-format off
        {100, 100}, {75, 75}, {125, 125},
        {90, 90},                             // no selector item, yet a sane scale
        {50, 50}, {200, 200},                 // the bounds
        {49, 100}, {201, 100},                // just outside them
        {0, 100}, {-1, 100}, {-100, 100}, {INT_MIN, 100},
        {1000, 100}, {400000, 100}, {1000000, 100},
        {INT_MAX, 100},                       // 9 points times this would overflow
        // clang-format on
    };
    for (size_t row = 0; row < std::size(cases); ++row)
        EXPECT_EQ(saneTextScale(cases[row].stored), cases[row].taken) << "row " << row;
}
} // namespace
