/*
 * Cuts and pads byte strings, and turns a day-count double into calendar fields and back. The
 * justifying functions pad to more than the width, then cut with Sinistra or Destra, so a positive
 * width is met exactly. Date functions first round to whole milliseconds and split off the day by
 * floor division; DecodeDateTime does this for the text forms, which then pick names or digits
 * from its fields. Waits are passed on with the caller's clock, and nothing is kept between calls.
 */
#include "MyPro.h"

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "WallClock.h"

namespace MyPro {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// 30 December 1899, the day the date-time value counts from, in days since 1970-01-01.
constexpr std::int64_t kEpochOffsetDays =
    std::chrono::sys_days{std::chrono::year{1899} / 12 / 30}.time_since_epoch().count();

constexpr std::array<const char*, 12> kMesi = {"Gennaio",   "Febbraio", "Marzo",    "Aprile",
                                               "Maggio",    "Giugno",   "Luglio",   "Agosto",
                                               "Settembre", "Ottobre",  "Novembre", "Dicembre"};

// Sunday first; the accented names end in the single Windows-1252 byte for "ì" (0xEC).
constexpr std::array<const char*, 7> kGiorni = {
    "Domenica", "Luned\xEC", "Marted\xEC", "Mercoled\xEC", "Gioved\xEC", "Venerd\xEC", "Sabato"};

// The cast to unsigned char matters where char is signed: the final 0xEC of "Lunedì" would
// otherwise be negative and count as a control. A text of nothing but blanks leaves b equal to e
// and gives the empty text.
std::string TrimControls(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) {
        ++b;
    }
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) {
        --e;
    }
    return s.substr(b, e - b);
}

std::int64_t ToMillis(TDateTime d) {
    // Dates far outside the calendar cannot come from the clock; clamp them rather than
    // overflow the conversion.
    const double ms = std::round(d * static_cast<double>(kMsPerDay));
    constexpr double kLimit = 1e15;
    // Written as a negated comparison so that NaN, for which every comparison is false, is caught
    // here too and never reaches the cast.
    if (!(ms > -kLimit)) {
        return static_cast<std::int64_t>(-kLimit);
    }
    if (!(ms < kLimit)) {
        return static_cast<std::int64_t>(kLimit);
    }
    return static_cast<std::int64_t>(ms);
}

// Division rounding down, where C++ rounds toward zero. One millisecond before day 0 is -1 /
// 86400000 = 0 with a remainder, so q becomes -1, the day before; the time of day left over is
// then never negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

}  // namespace

std::string Sinistra(const std::string& s, std::int32_t n) {
    if (n <= 0) {
        return {};
    }
    return s.substr(0, static_cast<std::size_t>(n));
}

std::string Destra(const std::string& s, std::int32_t n) {
    if (n <= 0) {
        return {};
    }
    const auto count = static_cast<std::size_t>(n);
    // Comparing first keeps the unsigned subtraction from wrapping when the text is shorter than
    // n.
    return count >= s.size() ? s : s.substr(s.size() - count);
}

std::string DaPosizione(const std::string& s, std::int32_t p) {
    if (p <= 1) {
        return s;
    }
    // Position 3 of "abcde" is offset 2 and gives "cde".
    const auto start = static_cast<std::size_t>(p) - 1;
    return start >= s.size() ? std::string{} : s.substr(start);
}

std::string Replica(char c, std::int32_t n) {
    return n <= 0 ? std::string{} : std::string(static_cast<std::size_t>(n), c);
}

std::string Spazi(std::int32_t n) {
    return Replica(' ', n);
}

std::string AllineaSinistra(const std::string& s, std::int32_t w) {
    return Sinistra(s + Spazi(w), w);
}

// A number wider than w loses its leading digits: 12345 in width 3 gives "345".
std::string SpaziSinistra(std::int32_t n, std::int32_t w) {
    return Destra(Spazi(w) + std::to_string(n), w);
}

// The zeros go in front of the whole number text, sign included: -5 in width 4 is cut from
// "0000-5" to "00-5".
std::string ZeriSinistra(std::int32_t n, std::int32_t w) {
    return Destra(Replica('0', w) + std::to_string(n), w);
}

std::string ZeriSinistra(std::uint16_t n, std::int32_t w) {
    return Destra(Replica('0', w) + std::to_string(n), w);
}

bool Vuota(const std::string& s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) > 32) {
            return false;
        }
    }
    return true;
}

// The month must be 1 to 12, as the calendar conversion is unspecified otherwise. The time is
// added forward even before day 0: 18:00 on day -1 is -1 + 0.75 = -0.25, which DecodeDateTime
// floors back to day -1 and 18:00.
TDateTime EncodeDateTime(const DateParts& p) {
    using namespace std::chrono;
    const year_month_day ymd{year{p.year}, month{p.month}, day{p.day}};
    const std::int64_t dayCount = sys_days{ymd}.time_since_epoch().count() - kEpochOffsetDays;
    const std::int64_t ms = ((p.hour * 60LL + p.minute) * 60LL + p.second) * 1000LL + p.millisecond;
    return static_cast<double>(dayCount) + static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

DateParts DecodeDateTime(TDateTime d) {
    using namespace std::chrono;
    const std::int64_t total = ToMillis(d);
    const std::int64_t dayCount = FloorDiv(total, kMsPerDay);
    std::int64_t ms = total - dayCount * kMsPerDay;
    const year_month_day ymd{sys_days{days{dayCount + kEpochOffsetDays}}};
    DateParts p;
    p.year = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
    p.month = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month()));
    p.day = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.day()));
    p.millisecond = static_cast<std::uint16_t>(ms % 1000);
    ms /= 1000;
    p.second = static_cast<std::uint16_t>(ms % 60);
    ms /= 60;
    p.minute = static_cast<std::uint16_t>(ms % 60);
    p.hour = static_cast<std::uint16_t>(ms / 60);
    return p;
}

int DayOfWeek(TDateTime d) {
    const std::int64_t days = FloorDiv(ToMillis(d), kMsPerDay);
    // Day 0, 30 December 1899, was a Saturday (7).
    const std::int64_t wd = ((days % 7) + 7 + 6) % 7;  // 0 = Sunday
    return static_cast<int>(wd) + 1;
}

std::string NomeMese(TDateTime d) {
    const DateParts p = DecodeDateTime(d);
    return Sinistra(std::string(kMesi.at(p.month - 1u)) + Spazi(10), 10);
}

std::string DataLunga(TDateTime d) {
    const DateParts p = DecodeDateTime(d);
    return ZeriSinistra(p.day, 2) + " " + TrimControls(NomeMese(d)) + " " + ZeriSinistra(p.year, 4);
}

std::string DataCompatta(TDateTime d) {
    const DateParts p = DecodeDateTime(d);
    return ZeriSinistra(p.year, 4) + ZeriSinistra(p.month, 2) + ZeriSinistra(p.day, 2);
}

std::string GiornoOggi() {
    return kGiorni.at(static_cast<std::size_t>(DayOfWeek(Date()) - 1));
}

TDateTime Now() {
    return static_cast<double>(Numerella::LocalMillis()) / static_cast<double>(kMsPerDay);
}

TDateTime Date() {
    return static_cast<double>(FloorDiv(Numerella::LocalMillis(), kMsPerDay));
}

std::string TimeToStr(TDateTime d) {
    const DateParts p = DecodeDateTime(d);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    char buffer[64];
    // Only the time fields matter to "%X", so the weekday may stay 0. A result too long for the
    // buffer gives n = 0 and an empty text.
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%X", &tm);
    return std::string(buffer, n);
}

void Attendi(std::int64_t secondi, const Numerella::WaitClock& clock) {
    Numerella::WaitMillis(Numerella::WholeSecondsMillis(secondi), clock);
}

void AttendiSec(double secondi, const Numerella::WaitClock& clock) {
    Numerella::WaitMillis(Numerella::RoundedMillis(secondi), clock);
}

}  // namespace MyPro
