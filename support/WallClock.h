// The local wall clock in milliseconds, and the wait loop built on it.
//
// Kept apart from MyPro.h so that tests can drive the wait loop with a clock of their own.
#pragma once

#include <cstdint>
#include <functional>

namespace Numerella {

// Milliseconds since 30 December 1899 00:00 of the local wall clock.
std::int64_t LocalMillis();
// The same for an instant given in milliseconds since 1 January 1970 UTC, in the local
// time zone of the process (TZ).
std::int64_t LocalMillisAt(std::int64_t unixMs);

// Milliseconds of a clock that only goes forward (from an unspecified start): what an
// answer took is measured on it, so a change of the wall clock (daylight saving, a
// correction) never lengthens or shortens it.
std::int64_t SteadyMillis();

struct WaitClock {
    std::function<std::int64_t()> read;             // a wall-clock reading in ms
    std::function<void(std::int64_t ms)> sleepFor;  // sleep about that long
};

// Reads the clock once for the start, then polls it until a reading is at or after
// start + durationMs, sleeping at most maxStepMs between readings. Returns the last
// reading. A duration of 0 or less returns after the first reading.
std::int64_t WaitMillis(std::int64_t durationMs, const WaitClock& clock,
                        std::int64_t maxStepMs = 10);

WaitClock SystemWaitClock();

// Whole seconds in milliseconds, held at both ends: a negative time is 0, and no product
// overflows.
std::int64_t WholeSecondsMillis(std::int64_t seconds);

// Seconds taken to the nearest millisecond, a product exactly halfway going to the even
// neighbour; 0 for anything not above 0, the largest count for anything too large.
std::int64_t RoundedMillis(double seconds);

}  // namespace Numerella
