/*
 * Checks the conversions between UTF-8 and Windows-1252 bytes, and the mapping that turns a text
 * into a usable file name. Most conversion checks compare exact bytes, and two also convert back,
 * so a lossy mapping shows.
 */
#include "support/Text1252.h"

#include <gtest/gtest.h>

namespace {

using namespace Numerella;

TEST(Text1252, AccentedLettersAndTheEuroRoundTrip) {
    const std::string cp = "Lunedì è €";  // this file is UTF-8
    const std::string bytes = Utf8ToCp1252(cp);
    EXPECT_EQ(bytes, "Luned\xEC \xE8 \x80");
    EXPECT_EQ(Cp1252ToUtf8(bytes), cp);
}

TEST(Text1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // Starts at 1, so the NUL byte is left out; the other 255 values must each decode to something
    // that encodes back to the same byte.
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Text1252, UnrepresentableAndMalformedBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1252("日本"), "??");
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");  // cut in the middle of a character
    EXPECT_EQ(Utf8ToCp1252("\xFF"
                           "b"),
              "?b");
}

struct NameCase {
    std::string in;
    std::string out;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << "name " << c.out; }
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, ReplaceWhatAFileNameCannotHold) {
    EXPECT_EQ(FileNameForm(GetParam().in), GetParam().out);
}

// Each unusable byte becomes one underscore, so lengths stay equal: five bytes with a tab, 0x01
// and 0x7F give "a_b__". Dots, spaces and 0xEC pass unchanged.
INSTANTIATE_TEST_SUITE_P(Names, FileNames,
                         ::testing::Values(NameCase{"Anna", "Anna"},
                                           NameCase{"  Anna  ", "  Anna  "},
                                           NameCase{"../../etc/passwd", ".._.._etc_passwd"},
                                           NameCase{"a\\b/c:d*e?f<g>h|i\"j", "a_b_c_d_e_f_g_h_i_j"},
                                           NameCase{std::string("a\tb\x01\x7F", 5), "a_b__"},
                                           NameCase{"Luned\xEC", "Luned\xEC"},
                                           NameCase{"19:05:07", "19_05_07"}));

}  // namespace
