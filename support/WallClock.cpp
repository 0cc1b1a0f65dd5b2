/*
 * Turns the system clock into local wall-clock milliseconds and waits on such a clock by polling.
 * LocalMillis passes the current instant to LocalMillisAt, and SystemWaitClock pairs LocalMillis
 * with a thread sleep for WaitMillis. The conversions from seconds saturate, and WaitMillis
 * accepts their largest result.
 */
#include "WallClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <thread>

#include "platform/System.h"

namespace Numerella {

std::int64_t LocalMillis() {
    using namespace std::chrono;
    return LocalMillisAt(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::int64_t LocalMillisAt(std::int64_t unixMs) {
    using namespace std::chrono;
    // A floored remainder, so instants before 1970 split correctly: -1 gives ms 999 and t -1.
    const std::int64_t ms = ((unixMs % 1000) + 1000) % 1000;
    const std::time_t t = static_cast<std::time_t>((unixMs - ms) / 1000);
    std::tm local{};
    Platform::LocalTime(t, local);
    const year_month_day ymd{year{local.tm_year + 1900},
                             month{static_cast<unsigned>(local.tm_mon + 1)},
                             day{static_cast<unsigned>(local.tm_mday)}};
    // Counts calendar dates, 25569 for 1 January 1970, so a day adds 24 hours even when daylight
    // saving changes its length.
    const std::int64_t days = (sys_days{ymd} - sys_days{year{1899} / 12 / 30}).count();
    const std::int64_t secs = (local.tm_hour * 60LL + local.tm_min) * 60LL + local.tm_sec;
    return days * 86'400'000LL + secs * 1000LL + ms;
}

std::int64_t SteadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t WaitMillis(std::int64_t durationMs, const WaitClock& clock, std::int64_t maxStepMs) {
    const std::int64_t start = clock.read();
    // Tested before adding, because signed overflow is undefined; a huge duration ends at the
    // largest count.
    const std::int64_t end = durationMs > std::numeric_limits<std::int64_t>::max() - start
                                 ? std::numeric_limits<std::int64_t>::max()
                                 : start + std::max<std::int64_t>(durationMs, 0);
    std::int64_t reading = start;
    while (reading < end) {
        // The last sleep shrinks to what is left. The end stays fixed, so a clock moved forward
        // past it finishes the wait at the next reading.
        clock.sleepFor(std::min(end - reading, maxStepMs));
        reading = clock.read();
    }
    return reading;
}

std::int64_t RoundedMillis(double seconds) {
    // The product is taken exactly (a double's 53 bits times 1000 fit the 64 bits of an
    // extended double), so only a true half goes to the even neighbour: 0.0025 s, a
    // double a little above 2.5 ms, waits 3 ms. nearbyint rounds in the current mode, which
    // is to nearest with halves to even.
    const long double ms = std::nearbyint(static_cast<long double>(seconds) * 1000.0L);
    // Negated so that NaN also gives 0.
    if (!(ms > 0)) {
        return 0;
    }
    // Just under 2^63 (about 9.223e18), which keeps the cast below in range.
    if (ms >= 9.2e18L) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(ms);
}

std::int64_t WholeSecondsMillis(std::int64_t seconds) {
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000;
    if (seconds < 0) {
        return 0;
    }
    return seconds > kMaxSeconds ? std::numeric_limits<std::int64_t>::max() : seconds * 1000;
}

WaitClock SystemWaitClock() {
    return WaitClock{LocalMillis, [](std::int64_t ms) {
                         std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                     }};
}

}  // namespace Numerella
