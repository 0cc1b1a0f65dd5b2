// Numbers and days in Italian running text: the article as the number is read aloud, its
// forms joined to a preposition, the days with lower-case months.
#include "support/Italiano.h"

#include <gtest/gtest.h>

#include "support/MyPro.h"

namespace {

using namespace Numerella;

// One row of the tables below. The call under test runs while the row is built, when googletest
// expands the tables and before a test body starts, so the tests only compare two finished texts.
struct Written {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its suite. "eight" can stand in both Articles and
    // Shares because the suite's prefix keeps them apart.
    const char* name;
    std::string got;
    std::string want;
    // Googletest finds this by argument-dependent lookup. Without it a row would print as raw
    // bytes, with pointer values that can change from run to run.
    friend void PrintTo(const Written& c, std::ostream* os) { *os << c.name; }
};

// Holds no state: the three suites share it, and with it the one test body.
class ItalianText : public ::testing::TestWithParam<Written> {};

TEST_P(ItalianText, ReadsAsItalianWritesIt) {
    EXPECT_EQ(GetParam().got, GetParam().want);
}

std::string PrintName(const ::testing::TestParamInfo<Written>& info) {
    return info.param.name;
}

// The braces refuse a narrowing from int, hence the casts of the three fields. The time fields are
// all zero, and the outer cast keeps just the whole number that the day functions take.
std::int32_t Day(int y, int m, int d) {
    return static_cast<std::int32_t>(
        MyPro::EncodeDateTime({static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m),
                               static_cast<std::uint16_t>(d), 0, 0, 0, 0}));
}

// The text after the number is ConArticolo's third argument, so a row with "%" and no preposition
// must still fill the second.
constexpr auto kNessuna = Preposizione::Nessuna;

// The first sound of the spoken number decides, so neither the first digit nor the last ones are
// enough. 11 and 11000 elide, but 111 starts with "cento" and 1100 with "mille"; 8, 80 and 800
// elide, but 18 is "diciotto". A million elides through its "un", while -8 starts with "meno". A
// preposition changes the form but not the choice: 9 would take "il", so with Di it gives "del".
INSTANTIATE_TEST_SUITE_P(
    Articles, ItalianText,
    ::testing::Values(Written{"zero", Articolo(0), "lo"},  // "zero"
                      Written{"one", Articolo(1), "l'"},   // "uno"
                      Written{"two", Articolo(2), "il"},
                      Written{"eight", Articolo(8), "l'"},      // "otto"
                      Written{"eleven", Articolo(11), "l'"},    // "undici"
                      Written{"eighteen", Articolo(18), "il"},  // "diciotto"
                      Written{"twentyfive", Articolo(25), "il"},
                      Written{"eighty", Articolo(80), "l'"},  // "ottanta"
                      Written{"eightyeight", Articolo(88), "l'"},
                      Written{"hundred", Articolo(100), "il"},
                      Written{"hundredeleven", Articolo(111), "il"},  // "centoundici"
                      Written{"eighthundred", Articolo(800), "l'"},   // "ottocento"
                      Written{"thousand", Articolo(1000), "il"},      // "mille"
                      Written{"eleventhundred", Articolo(1100), "il"},
                      Written{"eightthousand", Articolo(8000), "l'"},
                      Written{"eleventhousand", Articolo(11000), "l'"},    // "undicimila"
                      Written{"eighteenthousand", Articolo(18000), "il"},  // "diciottomila"
                      Written{"amillion", Articolo(1000000), "l'"},        // "un milione"
                      Written{"twomillion", Articolo(2000000), "il"},
                      Written{"negative", Articolo(-8), "il"},  // "meno otto"
                      Written{"ofZero", Articolo(0, Preposizione::Di), "dello"},
                      Written{"fromEleven", Articolo(11, Preposizione::Da), "dall'"},
                      Written{"toTwentyfive", Articolo(25, Preposizione::A), "al"},
                      Written{"inEight", Articolo(8, Preposizione::In), "nell'"},
                      Written{"onOne", Articolo(1, Preposizione::Su), "sull'"},
                      Written{"onZero", Articolo(0, Preposizione::Su), "sullo"},
                      Written{"ofNine", Articolo(9, Preposizione::Di), "del"}),
    PrintName);

// An elided article ends in its apostrophe and touches the digits, as in "l'8%"; "il" and "lo"
// need a space, as in "il 25%". With the third argument left out nothing follows the number:
// "dall'11".
INSTANTIATE_TEST_SUITE_P(
    Shares, ItalianText,
    ::testing::Values(Written{"none", ConArticolo(0, kNessuna, "%"), "lo 0%"},
                      Written{"one", ConArticolo(1, kNessuna, "%"), "l'1%"},
                      Written{"eight", ConArticolo(8, kNessuna, "%"), "l'8%"},
                      Written{"eleven", ConArticolo(11, kNessuna, "%"), "l'11%"},
                      Written{"quarter", ConArticolo(25, kNessuna, "%"), "il 25%"},
                      Written{"seventy", ConArticolo(70, kNessuna, "%"), "il 70%"},
                      Written{"eightythree", ConArticolo(83, kNessuna, "%"), "l'83%"},
                      Written{"all", ConArticolo(100, kNessuna, "%"), "il 100%"},
                      Written{"ofEight", ConArticolo(8, Preposizione::Di, "%"), "dell'8%"},
                      Written{"fromEleven", ConArticolo(11, Preposizione::Da), "dall'11"},
                      Written{"ofZero", ConArticolo(0, Preposizione::Di, "%"), "dello 0%"}),
    PrintName);

// A month outside 1 to 12 gives an empty text. DalAl writes only what differs: 9 to 15 December
// names the month once, 28 November to 4 December names both, and 29 December 2026 to 4 January
// 2027 adds both years. Each end picks its own article, so 2 to 8 March is "dal 2 all'8 marzo".
// Equal ends drop the range and leave a single day with its article.
INSTANTIATE_TEST_SUITE_P(
    Days, ItalianText,
    ::testing::Values(
        Written{"january", NomeDelMese(1), "gennaio"},
        Written{"december", NomeDelMese(12), "dicembre"}, Written{"noMonth", NomeDelMese(0), ""},
        Written{"beyondDecember", NomeDelMese(13), ""},
        Written{"dayAndMonth", GiornoEMese(Day(2027, 1, 11)), "11 gennaio"},
        Written{"withTheYear", GiornoEMese(Day(2027, 1, 11), true), "11 gennaio 2027"},
        Written{"theEleventh", DataConArticolo(Day(2027, 1, 11)), "l'11 gennaio"},
        Written{"theFirst", DataConArticolo(Day(2027, 3, 1)), "l'1 marzo"},
        Written{"theEighth", DataConArticolo(Day(2026, 8, 8)), "l'8 agosto"},
        Written{"theNinth", DataConArticolo(Day(2026, 9, 9)), "il 9 settembre"},
        Written{"christmas", DataConArticolo(Day(2026, 12, 25)), "il 25 dicembre"},
        Written{"theEighteenth", DataConArticolo(Day(2026, 5, 18)), "il 18 maggio"},
        Written{"fromTheEighth", DataConArticolo(Day(2027, 3, 8), Preposizione::Da),
                "dall'8 marzo"},
        Written{"ofTheEleventhWithYear", DataConArticolo(Day(2027, 1, 11), Preposizione::Di, true),
                "dell'11 gennaio 2027"},
        Written{"weekInAMonth", DalAl(Day(2026, 12, 9), Day(2026, 12, 15)), "dal 9 al 15 dicembre"},
        Written{"weekFromTheFirst", DalAl(Day(2027, 3, 1), Day(2027, 3, 7)), "dall'1 al 7 marzo"},
        Written{"weekToTheEighth", DalAl(Day(2027, 3, 2), Day(2027, 3, 8)), "dal 2 all'8 marzo"},
        Written{"weekToTheEleventh", DalAl(Day(2027, 1, 5), Day(2027, 1, 11)),
                "dal 5 all'11 gennaio"},
        Written{"weekAcrossMonths", DalAl(Day(2026, 11, 28), Day(2026, 12, 4)),
                "dal 28 novembre al 4 dicembre"},
        Written{"weekAcrossYears", DalAl(Day(2026, 12, 29), Day(2027, 1, 4)),
                "dal 29 dicembre 2026 al 4 gennaio 2027"},
        Written{"oneDay", DalAl(Day(2026, 12, 11), Day(2026, 12, 11)), "l'11 dicembre"}),
    PrintName);

}  // namespace
