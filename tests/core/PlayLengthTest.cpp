// SPDX-License-Identifier: MIT
// The play length in whole seconds at the edges of the 32-bit range. A walk cannot get
// there in a test's time: a frame lasts at most 0.145 s (1152 samples at 8000 Hz), so
// the sum passes 2^31 s only after some 15 billion frames, several minutes of walking
// even through a fake file. So the conversion the walk ends with is checked on its own;
// the sanitizer build reports any conversion of an out-of-range double.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "FrameHeader.h"

namespace {

TEST(PlayLength, WholeSecondsTruncateAndAreHeldToThe32BitRange)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const struct {
        double seconds;
        std::int32_t whole;
    } cases[] = {
        {0.0, 0},
        {26.0625, 26},
        {-0.9, 0},  // toward zero, not down
        {-3.5, -3},
        {2147483646.9, kMax - 1},
        {2147483647.0, kMax},
        {2147483648.0, kMax},  // the first sum past the range
        {1e12, kMax},
        {-2147483648.0, kMin},
        {-2147483649.0, kMin},  // the first sum below it
        {-1e12, kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::fixed << c.seconds);
        EXPECT_EQ(frame_header::WholeSeconds(c.seconds), c.whole);
    }
}

}  // namespace
