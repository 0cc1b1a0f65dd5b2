/*
 * Pins the exact output of the MyPro helpers for justified numbers, cut text, Italian dates, date
 * arithmetic and blank checks. Most text helpers go through tables: each row calls its helper
 * while the parameter list is built, and one shared test then compares the stored result with the
 * expected text. Dates travel as a number of days, built by a small local helper and handed to the
 * function under test. Weekday names and the time format depend on the clock and the locale, so
 * they have tests of their own.
 */
#include "support/MyPro.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace MyPro;

// One row of a table: got already holds the helper's answer when the test starts, so a new case
// needs only a new row and no test code.
struct TextCase {
    const char* name;
    std::string got;
    std::string want;
    // Found by GoogleTest through the argument type; it prints the short name in place of the
    // whole structure.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class TextHelpers : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextHelpers, GivesTheExactText) {
    EXPECT_EQ(GetParam().got, GetParam().want);
}

// Turns the row's name into the last part of the test name. GoogleTest accepts only letters,
// digits and underscores there, unique within an instantiation, which is why a row says Minus5 and
// not -5.
std::string PrintName(const ::testing::TestParamInfo<TextCase>& info) {
    return info.param.name;
}

// The casts are needed because braces refuse a narrowing conversion from int. Milliseconds are
// always 0 here.
TDateTime D(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime({static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m),
                           static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(h),
                           static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s), 0});
}

// Numbers keep their rightmost characters when too wide, so 1234 in 3 gives 234 and -15 in 2 loses
// its sign; text in AllineaSinistra keeps its leftmost ones. Zero padding goes in front of the
// sign: -5 in 3 gives 0-5. Widths of zero or less give an empty text. The smallest int is written
// as a subtraction because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Justification, TextHelpers,
    ::testing::Values(
        TextCase{"Spazi7w3", SpaziSinistra(7, 3), "  7"},
        TextCase{"Spazi21w3", SpaziSinistra(21, 3), " 21"},
        TextCase{"Spazi100w3", SpaziSinistra(100, 3), "100"},
        TextCase{"Spazi1234w3LosesLeadingDigit", SpaziSinistra(1234, 3), "234"},
        TextCase{"Spazi0w2", SpaziSinistra(0, 2), " 0"},
        TextCase{"Spazi7w0", SpaziSinistra(7, 0), ""},
        TextCase{"SpaziNegativeWidth", SpaziSinistra(7, -4), ""},
        TextCase{"SpaziMinus5w3", SpaziSinistra(-5, 3), " -5"},
        TextCase{"SpaziMinus15w2LosesSign", SpaziSinistra(-15, 2), "15"},
        TextCase{"SpaziMinInt", SpaziSinistra(-2147483647 - 1, 12), " -2147483648"},
        TextCase{"Zeri7w2", ZeriSinistra(7, 2), "07"},
        TextCase{"Zeri0w2", ZeriSinistra(0, 2), "00"},
        TextCase{"Zeri10w2", ZeriSinistra(10, 2), "10"},
        TextCase{"Zeri123w2", ZeriSinistra(123, 2), "23"},
        TextCase{"Zeri2004w4", ZeriSinistra(2004, 4), "2004"},
        TextCase{"ZeriMinus5w3SignAfterZeros", ZeriSinistra(-5, 3), "0-5"},
        TextCase{"ZeriWidth0", ZeriSinistra(5, 0), ""},
        TextCase{"Zeri16bit", ZeriSinistra(static_cast<std::uint16_t>(65535), 7), "0065535"},
        TextCase{"Zeri16bitCut", ZeriSinistra(static_cast<std::uint16_t>(2004), 2), "04"},
        TextCase{"AllineaPads", AllineaSinistra("abc", 5), "abc  "},
        TextCase{"AllineaCuts", AllineaSinistra("abcdefgh", 5), "abcde"},
        TextCase{"AllineaEmpty", AllineaSinistra("", 3), "   "},
        TextCase{"AllineaWidth0", AllineaSinistra("abc", 0), ""},
        TextCase{"AllineaNegative", AllineaSinistra("abc", -1), ""}),
    PrintName);

// Positions count from 1, so position 3 of abcdef gives cdef. A start below 1 gives the whole text
// and one past the end gives nothing. Lengths beyond the text return all of it, and zero or
// negative ones return an empty text, without an error.
INSTANTIATE_TEST_SUITE_P(
    Cutting, TextHelpers,
    ::testing::Values(TextCase{"DaPos3", DaPosizione("abcdef", 3), "cdef"},
                      TextCase{"DaPos6", DaPosizione("abcdef", 6), "f"},
                      TextCase{"DaPos7", DaPosizione("abcdef", 7), ""},
                      TextCase{"DaPos0", DaPosizione("abcdef", 0), "abcdef"},
                      TextCase{"DaPosMinus2", DaPosizione("abcdef", -2), "abcdef"},
                      TextCase{"DaPosEmpty", DaPosizione("", 1), ""},
                      TextCase{"Sinistra1", Sinistra("abcdef", 1), "a"},
                      TextCase{"Sinistra10", Sinistra("abcdef", 10), "abcdef"},
                      TextCase{"SinistraMinus1", Sinistra("abcdef", -1), ""},
                      TextCase{"SinistraEmpty", Sinistra("", 3), ""},
                      TextCase{"Destra2", Destra("abcdef", 2), "ef"},
                      TextCase{"Destra10", Destra("abcdef", 10), "abcdef"},
                      TextCase{"Destra0", Destra("abcdef", 0), ""},
                      TextCase{"DestraEmpty", Destra("", 2), ""},
                      TextCase{"Replica20", Replica('_', 20), std::string(20, '_')},
                      TextCase{"Replica0", Replica('_', 0), ""},
                      TextCase{"ReplicaNegative", Replica('_', -3), ""},
                      TextCase{"Spazi3", Spazi(3), "   "}, TextCase{"SpaziNeg", Spazi(-1), ""}),
    PrintName);

// NomeMese pads its name to ten characters, while DataLunga uses the name without that padding.
// The rows with a time late in the day show that the date is taken from the whole days and not
// rounded up to the next one.
INSTANTIATE_TEST_SUITE_P(
    Dates, TextHelpers,
    ::testing::Values(TextCase{"MeseMarzo", NomeMese(D(2004, 3, 5)), "Marzo     "},
                      TextCase{"MeseSettembre", NomeMese(D(2010, 9, 30)), "Settembre "},
                      TextCase{"MeseGennaio", NomeMese(D(2005, 1, 1)), "Gennaio   "},
                      TextCase{"LungaMarzo", DataLunga(D(2004, 3, 5)), "05 Marzo 2004"},
                      TextCase{"LungaDicembre", DataLunga(D(2003, 12, 25)), "25 Dicembre 2003"},
                      TextCase{"LungaGennaio", DataLunga(D(2005, 1, 1)), "01 Gennaio 2005"},
                      TextCase{"LungaIgnoresTime", DataLunga(D(2004, 3, 1, 23, 59, 59)),
                               "01 Marzo 2004"},
                      TextCase{"Compatta", DataCompatta(D(2003, 12, 31, 23, 59)), "20031231"},
                      TextCase{"CompattaMarzo", DataCompatta(D(2004, 3, 5, 14, 30)), "20040305"}),
    PrintName);

// Settembre, the longest name, has nine letters, so even that one carries a trailing space.
TEST(MyProDates, EveryMonthNameIsTenCharacters) {
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(NomeMese(D(2020, m, 1)).size(), 10u) << "month " << m;
    }
}

// The whole part counts days and the fraction is the part of the day gone by: 1 March 2004 is day
// 38047, and 18 of 24 hours add 0.75.
TEST(MyProDates, DateTimeIsDaysSince30December1899) {
    EXPECT_DOUBLE_EQ(D(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(D(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(D(2004, 3, 1, 18, 0, 0), 38047.75);
}

// A millisecond is about 0.0000000116 of a day and seldom exact in a double, so decoding has to
// round or a value could come back one short. The cases include a leap day, the last millisecond
// of a year, which must not carry into the next, and 1 March 1900, a year without 29 February.
TEST(MyProDates, EncodeAndDecodeRoundTripToTheMillisecond) {
    const DateParts cases[] = {{2004, 3, 1, 19, 5, 7, 123},
                               {1999, 12, 31, 23, 59, 59, 999},
                               {2024, 2, 29, 0, 0, 0, 0},
                               {2026, 12, 14, 6, 21, 55, 1},
                               {1900, 3, 1, 12, 0, 0, 500}};
    for (const DateParts& p : cases) {
        const DateParts back = DecodeDateTime(EncodeDateTime(p));
        EXPECT_EQ(back.year, p.year);
        EXPECT_EQ(back.month, p.month);
        EXPECT_EQ(back.day, p.day);
        EXPECT_EQ(back.hour, p.hour);
        EXPECT_EQ(back.minute, p.minute);
        EXPECT_EQ(back.second, p.second);
        EXPECT_EQ(back.millisecond, p.millisecond);
    }
}

// Day 0 is a Saturday, so the remainder of the day number by 7 gives the weekday, with 0 standing
// for 7: 38047 = 7 * 5435 + 2, a Monday.
TEST(MyProDates, WeekdayCountsFromSunday) {
    EXPECT_EQ(DayOfWeek(D(2004, 3, 1)), 2);    // a Monday
    EXPECT_EQ(DayOfWeek(D(2026, 12, 13)), 1);  // a Sunday
    EXPECT_EQ(DayOfWeek(D(2026, 12, 19)), 7);  // a Saturday
    EXPECT_EQ(DayOfWeek(D(1899, 12, 30)), 7);
}

// GiornoOggi takes no date, so the expected name is picked by today's weekday, less 1 because the
// table starts at 0. Byte EC is the accented i, a single byte in this encoding.
TEST(MyProDates, WeekdayNamesAreWindows1252) {
    const std::string oggi = GiornoOggi();
    const std::string all[] = {"Domenica",   "Luned\xEC",  "Marted\xEC", "Mercoled\xEC",
                               "Gioved\xEC", "Venerd\xEC", "Sabato"};
    EXPECT_EQ(oggi, all[DayOfWeek(Date()) - 1]);
}

// The C locale is set first because the time format follows LC_TIME; there it is hours, minutes
// and seconds, two digits each, on a 24-hour clock.
TEST(MyProDates, TimeToStrUsesTheLocaleLongTimeFormat) {
    std::setlocale(LC_TIME, "C");
    EXPECT_EQ(TimeToStr(D(2004, 3, 1, 9, 5, 7)), "09:05:07");
    EXPECT_EQ(TimeToStr(D(2004, 3, 1, 19, 5, 7)), "19:05:07");
}

// Characters up to the space count as blank, including NUL and 1F; the explicit length 3 keeps the
// NUL inside the string. Byte EC is negative where char is signed, so it must be compared as
// unsigned to count as a letter.
TEST(MyProVuota, BlankAndControlTextsAreEmpty) {
    EXPECT_TRUE(Vuota(""));
    EXPECT_TRUE(Vuota("   "));
    EXPECT_TRUE(Vuota("\t"));
    EXPECT_TRUE(Vuota(std::string("\0 \x1F", 3)));
    EXPECT_FALSE(Vuota(" a "));
    EXPECT_FALSE(Vuota("\xEC"));  // an accented letter is a character, not a blank
}

}  // namespace
