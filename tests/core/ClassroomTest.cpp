// The classroom simulation's children as a test of the schedule: six children, played
// through the real session and rules, each reaching their goal within the games promised,
// for several draws of their answers; and the first games of each, pinned.
#include <gtest/gtest.h>

#include "Scolaresca.h"

namespace {

using namespace Scolaresca;

struct Goal {
    const char* name;
    Tipo child;
    std::size_t games;  // played
    std::function<bool(const std::vector<Dopo>&)> met;
};

class ClassroomGoals : public ::testing::TestWithParam<std::tuple<Goal, std::uint32_t>> {};

TEST_P(ClassroomGoals, AreMetByTheSchedule) {
    const auto& [goal, seed] = GetParam();
    const std::vector<Dopo> games = Gioca(goal.child, false, goal.games, seed);
    EXPECT_TRUE(goal.met(games)) << goal.name << ", seed " << seed;
}

const Goal kGoals[] = {
    {"forteKnowsNinetyPercentWellWithinTwentyGames", Tipo::Forte, 20,
     [](const std::vector<Dopo>& g) { return g.back().saiBene * 10 >= 99 * 9; }},
    {"deboleIsAskedEveryWeakFactWithinSixGames", Tipo::Debole, 6,
     [](const std::vector<Dopo>& g) { return g.back().deboliChiesti == 12; }},
    {"deboleKnowsEightyPercentOfThemWellWithinThirty", Tipo::Debole, 30,
     [](const std::vector<Dopo>& g) { return g.back().deboliSaputi * 10 >= 12 * 8; }},
    {"lentaKnowsEightyPercentWellWithinThirty", Tipo::Lenta, 30,
     [](const std::vector<Dopo>& g) { return g.back().saiBene * 10 >= 99 * 8; }},
    {"lentaNeverHasMoreThanTwentyFiveDue", Tipo::Lenta, 40,
     [](const std::vector<Dopo>& g) { return Massimo(g, 0, &Dopo::daRipassare) <= 25; }},
    {"nuovoIsAskedEveryFactWithinForty", Tipo::Nuovo, 40,
     [](const std::vector<Dopo>& g) { return g.back().chiesti == 99; }},
    {"nuovoMeetsAtMostFourUnknownFactsAGameAfterThePlacement", Tipo::Nuovo, 40,
     [](const std::vector<Dopo>& g) {
         return Massimo(g, GiochiDiPiazzamento(g), &Dopo::nuoviIgnoti) <= 4;
     }},
    {"nuovoMeetsTwoUnknownFactsAGameAtLeast", Tipo::Nuovo, 40,
     [](const std::vector<Dopo>& g) { return MinimoIgnoti(g, GiochiDiPiazzamento(g)) >= 2; }},
    // Knows only x 0, x 1 and x 10: after the placement every game brings two to four of
    // the facts he does not know, not facts of a rule he knows.
    {"regoleMeetsTwoToFourUnknownFactsEveryGameAfterThePlacement", Tipo::Regole, 40,
     [](const std::vector<Dopo>& g) {
         const std::size_t from = GiochiDiPiazzamento(g);
         return MinimoIgnoti(g, from) >= 2 && Massimo(g, from, &Dopo::nuoviIgnoti) <= 4;
     }},
    {"regoleIsAskedEveryFactWithinForty", Tipo::Regole, 40,
     [](const std::vector<Dopo>& g) { return g.back().chiesti == 99; }},
    // A new child on the tables 2 to 5.
    {"piccoloMeetsTwoToFourUnknownFactsEveryGameAfterThePlacement", Tipo::Piccolo, 12,
     [](const std::vector<Dopo>& g) {
         const std::size_t from = GiochiDiPiazzamento(g);
         return MinimoIgnoti(g, from) >= 2 && Massimo(g, from, &Dopo::nuoviIgnoti) <= 4;
     }},
    {"piccoloMeetsTwentyFactsInThreeGames", Tipo::Piccolo, 3,
     [](const std::vector<Dopo>& g) { return g.back().chiesti >= 20; }},
    {"piccoloIsAskedEveryFactWithinTwelve", Tipo::Piccolo, 12,
     [](const std::vector<Dopo>& g) { return g.back().chiesti == 44; }},
    {"piccoloMeetsNewFactsOfMoreThanOneTable", Tipo::Piccolo, 12,
     [](const std::vector<Dopo>& g) { return NuoviDaUnaTabella(g, GiochiDiPiazzamento(g)) == 0; }},
    // A fact answered right and fast is not asked again the same day, whoever plays.
    {"forteIsNotAskedAgainTheSameDayWhatHeKnew", Tipo::Forte, 40,
     [](const std::vector<Dopo>& g) { return VelociRipetuti(g) == 0; }},
    {"deboleIsNotAskedAgainTheSameDayWhatSheKnew", Tipo::Debole, 40,
     [](const std::vector<Dopo>& g) { return VelociRipetuti(g) == 0; }},
    {"lentaIsNotAskedAgainTheSameDayWhatSheKnew", Tipo::Lenta, 40,
     [](const std::vector<Dopo>& g) { return VelociRipetuti(g) == 0; }},
    {"piccoloIsNotAskedAgainTheSameDayWhatHeKnew", Tipo::Piccolo, 12,
     [](const std::vector<Dopo>& g) { return VelociRipetuti(g) == 0; }},
};

INSTANTIATE_TEST_SUITE_P(Children, ClassroomGoals,
                         ::testing::Combine(::testing::ValuesIn(kGoals),
                                            ::testing::Values(1u, 2u, 3u)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) + "_seed" +
                                    std::to_string(std::get<1>(p.param));
                         });

// The schedule as it was misses each goal: the simulation tells the two apart.
TEST(ClassroomBefore, MissedTheGoals) {
    EXPECT_LT(Gioca(Tipo::Forte, true, 20).back().saiBene * 10, 99u * 9);
    EXPECT_LT(Gioca(Tipo::Debole, true, 6).back().deboliChiesti, 12u);
    EXPECT_GT(Massimo(Gioca(Tipo::Lenta, true, 40), 0, &Dopo::daRipassare), 25u);
}

// The first games as planned (before they are shuffled), the same for every draw: a new
// child's placement is the same whoever plays it; what follows depends on their answers.
struct FirstGames {
    const char* name;
    Tipo child;
    std::vector<std::vector<Fatto>> plans;
};

class ClassroomFirstGames : public ::testing::TestWithParam<FirstGames> {};

TEST_P(ClassroomFirstGames, ArePlannedSo) {
    const std::vector<Dopo> games = Gioca(GetParam().child, false, GetParam().plans.size());
    for (std::size_t g = 0; g < GetParam().plans.size(); ++g) {
        EXPECT_EQ(games[g].piano, GetParam().plans[g]) << "game " << g + 1;
    }
}

// Eight halves of the tables 2 to 9, each table and second factor once, the halves
// alternating, and two facts of a rule in the least met tables and columns.
const std::vector<Fatto> kPrimoPiazzamento = {{2, 2}, {3, 6}, {4, 3}, {5, 7},  {6, 4},
                                              {7, 8}, {8, 5}, {9, 9}, {10, 0}, {2, 1}};
// The other eight halves, and two more facts of a rule.
const std::vector<Fatto> kSecondoPiazzamento = {{2, 6}, {3, 2}, {4, 7}, {5, 3},   {6, 8},
                                                {7, 4}, {8, 9}, {9, 5}, {10, 10}, {3, 0}};

INSTANTIATE_TEST_SUITE_P(
    Children, ClassroomFirstGames,
    ::testing::Values(
        // Knew the placement: checked on the hard core first (6 to 9 by 6 to 9, the
        // facts least met of their tables and columns), two facts of a rule a game.
        FirstGames{
            "forte",
            Tipo::Forte,
            {kPrimoPiazzamento,
             kSecondoPiazzamento,
             {{4, 1}, {4, 10}, {6, 6}, {6, 7}, {6, 9}, {7, 6}, {7, 7}, {7, 9}, {8, 6}, {8, 7}}}},
        // Missed 8 x 5: it comes first the next game, and the placement goes on.
        FirstGames{
            "debole",
            Tipo::Debole,
            {kPrimoPiazzamento,
             {{8, 5}, {2, 6}, {3, 2}, {4, 7}, {5, 3}, {6, 8}, {7, 4}, {8, 9}, {9, 10}, {10, 1}}}},
        // Missed five: they come first, the placement takes the rest.
        FirstGames{
            "nuovo",
            Tipo::Nuovo,
            {kPrimoPiazzamento,
             {{3, 6}, {4, 3}, {6, 4}, {7, 8}, {9, 9}, {2, 6}, {3, 2}, {4, 7}, {5, 10}, {6, 0}}}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
