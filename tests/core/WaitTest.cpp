#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/WallClock.h"

namespace {

using Numerella::WaitClock;
using Numerella::WaitMillis;

// A wall clock that moves only when the waiter sleeps, or when the test sets it.
struct FakeClock {
    std::int64_t now = 1'000'000;
    std::vector<std::int64_t> sleeps;
    int readings = 0;
    std::int64_t jumpAtReading = -1;  // reading number at which the clock jumps
    std::int64_t jumpBy = 0;

    WaitClock Clock() {
        return WaitClock{[this] {
                             ++readings;
                             if (readings == jumpAtReading) {
                                 now += jumpBy;
                             }
                             return now;
                         },
                         [this](std::int64_t ms) {
                             sleeps.push_back(ms);
                             now += ms;
                         }};
    }
};

TEST(Waits, ZeroOrNegativeReturnAfterTheFirstReading) {
    for (std::int64_t d : {0LL, -5LL, -1000LL}) {
        FakeClock c;
        const std::int64_t start = c.now;
        EXPECT_EQ(WaitMillis(d, c.Clock()), start);
        EXPECT_EQ(c.readings, 1);
        EXPECT_TRUE(c.sleeps.empty());
    }
}

TEST(Waits, ReturnAtTheEndSleepingInShortSteps) {
    FakeClock c;
    const std::int64_t start = c.now;
    EXPECT_EQ(WaitMillis(2000, c.Clock(), 10), start + 2000);
    for (std::int64_t s : c.sleeps) {
        EXPECT_LE(s, 10);
        EXPECT_GT(s, 0);
    }
    EXPECT_EQ(c.sleeps.size(), 200u);
}

TEST(Waits, AClockSetBackLengthensTheWait) {
    FakeClock c;
    c.jumpAtReading = 3;
    c.jumpBy = -500;
    const std::int64_t start = c.now;
    EXPECT_EQ(WaitMillis(100, c.Clock(), 10), start + 100);
    std::int64_t slept = 0;
    for (std::int64_t s : c.sleeps) {
        slept += s;
    }
    EXPECT_EQ(slept, 600);
}

TEST(Waits, AClockSetForwardShortensTheWait) {
    FakeClock c;
    c.jumpAtReading = 2;
    c.jumpBy = 5000;
    WaitMillis(2000, c.Clock(), 10);
    EXPECT_EQ(c.sleeps.size(), 1u);
}

// The millisecond count AttendiSec waits for: X x 1000 rounded, halves to even.
TEST(Waits, FractionalSecondsRoundHalfToEven) {
    using Numerella::RoundedMillis;
    EXPECT_EQ(RoundedMillis(0.0625), 62);  // 62.5 goes to the even neighbour
    EXPECT_EQ(RoundedMillis(0.0635), 64);  // 63.5 likewise, upward
    EXPECT_EQ(RoundedMillis(0.015), 15);
    EXPECT_EQ(RoundedMillis(0.04), 40);
    EXPECT_EQ(RoundedMillis(0.0004), 0);
    // The double nearest 0.0025 lies a little above it: 2.5000000000000000520 ms.
    EXPECT_EQ(RoundedMillis(0.0025), 3);
    EXPECT_EQ(RoundedMillis(0.0005), 1);
    EXPECT_EQ(RoundedMillis(0.0625), 62);  // an exact half still goes to the even one
    EXPECT_EQ(RoundedMillis(-1.0), 0);
    EXPECT_EQ(RoundedMillis(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(RoundedMillis(std::nan("")), 0);
}

}  // namespace

namespace {

// Whole seconds far below zero wait nothing, and no count overflows (the sanitizer build
// would stop on an overflowing product).
TEST(Waits, WholeSecondsAreHeldAtBothEnds) {
    using Numerella::WholeSecondsMillis;
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(WholeSecondsMillis(2), 2000);
    EXPECT_EQ(WholeSecondsMillis(0), 0);
    EXPECT_EQ(WholeSecondsMillis(-1), 0);
    EXPECT_EQ(WholeSecondsMillis(std::numeric_limits<std::int64_t>::min()), 0);
    EXPECT_EQ(WholeSecondsMillis(kMax / 1000), kMax / 1000 * 1000);
    EXPECT_EQ(WholeSecondsMillis(kMax / 1000 + 1), kMax);
}

}  // namespace
