// What the teacher reads of the class: the grid's share of the class's right answers to
// each fact (each child's latest answers of it), its sentence for a cell, and the CSV file
// with the days of each week, each child's share of right answers and one column a table.
#include <gtest/gtest.h>

#include <QDir>

#include "ClassPc.h"
#include "game/Classe.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"

namespace {

using namespace Numerella;
using NumerellaTest::ClassPc;

constexpr std::int32_t kOggi = 46370;  // 14 December 2026

// A class folder whose children answered at one PC of the room.
struct ClassAnswers {
    ClassPc c;
    int n = 0;
    std::string Pc() const { return c.classe + ProgramFiles::kRecordsOfThePcs + "aula-1/"; }
    void Answer(const std::string& who, int a, int b, bool right, std::int32_t day,
                bool training = false) {
        QDir().mkpath(QString::fromStdString(Pc()));
        Attempt t = ClassPc::Answer(who, a, b, n++);
        t.when += day - kOggi;
        t.training = training;
        if (!right) {
            t.answer = a * b + 1;
            t.esito = Esito::Sbagliata;
        }
        ASSERT_FALSE(ProgressRecord(Pc()).Append(t));
    }
    // An answer in a game, right, wrong or out of time.
    void Answer(const std::string& who, int a, int b, Esito esito, std::int32_t day) {
        QDir().mkpath(QString::fromStdString(Pc()));
        Attempt t = ClassPc::Answer(who, a, b, n++);
        t.when += day - kOggi;
        t.esito = esito;
        if (esito == Esito::Sbagliata) {
            t.answer = a * b + 1;
        } else if (esito == Esito::Scaduta) {
            t.answer.reset();
            t.ms = 8000;
        }
        ASSERT_FALSE(ProgressRecord(Pc()).Append(t));
    }
    Classe Read(std::int32_t tabellinaMin, std::int32_t tabellinaMax) const {
        LetturaClasse how;
        how.cartella = c.classe;
        how.tabellinaMin = tabellinaMin;
        how.tabellinaMax = tabellinaMax;
        how.oggi = kOggi;
        return LeggiClasse(how);
    }
};

std::optional<int> Cell(const Classe& k, int a, int b) {
    return k.giuste[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)].Percento();
}

// After the class's first day nobody knows a fact well yet: the grid shows what the class
// got right, not a grid of "0%".
TEST(ClassGrid, AfterTheFirstDayShowsWhatTheClassGotRight) {
    ClassAnswers k;
    for (const char* who : {"Anna", "Bruno", "Carla"}) {
        k.Answer(who, 2, 3, true, kOggi);
        k.Answer(who, 2, 4, std::string(who) != "Carla", kOggi);
    }
    const Classe classe = k.Read(2, 3);
    EXPECT_EQ(Cell(classe, 2, 3), 100);
    EXPECT_EQ(Cell(classe, 2, 4), 67);
    EXPECT_EQ(classe.chiesto[2][3], 3u);
    EXPECT_EQ(classe.sannoBene[2][3], 0.0);
    EXPECT_EQ(SpiegaFatto(classe, {2, 3}),
              "giuste il 100% delle risposte (hanno risposto 3 bambini su 3); lo sa bene lo 0% "
              "della classe");
    EXPECT_EQ(Cell(classe, 3, 7), std::nullopt);
    EXPECT_EQ(SpiegaFatto(classe, {3, 7}), "mai chiesta a nessuno");
    EXPECT_FALSE(classe.sannoBene[5][5]) << "outside the range";
    EXPECT_EQ(SpiegaFatto(classe, {5, 5}), "");
    EXPECT_EQ(SpiegaFatto(classe, {11, 2}), "") << "outside the grid";
    EXPECT_EQ(classe.alunni[2].giuste.Percento(), 50);  // Carla: one of two
}

// A child's latest answers of a fact count (as for its verdict and the facts missed most),
// all of them; a fact missed a month ago and answered right since shows right; training,
// with the table on the screen, does not count.
TEST(ClassGrid, CountsEachChildsLatestAnswersOfAFact) {
    ClassAnswers k;
    for (int i = 0; i < 4; ++i) {
        k.Answer("Dario", 7, 8, false, kOggi - 30 + i);
    }
    for (int i = 0; i < 5; ++i) {
        k.Answer("Dario", 7, 8, true, kOggi - 5 + i);
    }
    k.Answer("Elena", 7, 8, false, kOggi);
    for (int i = 0; i < 3; ++i) {
        k.Answer("Elena", 7, 8, true, kOggi, true);
    }
    k.Answer("Elena", 3, 4, true, kOggi);
    const Classe classe = k.Read(2, 8);
    EXPECT_EQ(classe.giuste[7][8].giuste, 5u);
    EXPECT_EQ(classe.giuste[7][8].risposte, 6u);
    EXPECT_EQ(Cell(classe, 7, 8), 83);
    EXPECT_EQ(SpiegaFatto(classe, {7, 8})
                  .rfind("giuste l'83% delle risposte (hanno risposto 2 "
                         "bambini su 2); lo sa bene ",
                         0),
              0u)
        << SpiegaFatto(classe, {7, 8});
    ASSERT_EQ(classe.alunni.size(), 2u);
    const AlunnoDellaClasse& dario = classe.alunni[0];
    EXPECT_EQ(dario.giuste.giuste, 5u);
    EXPECT_EQ(dario.giuste.risposte, 5u);
    EXPECT_EQ(dario.perTabellina[7].Percento(), 100);
    EXPECT_EQ(dario.perTabellina[3].Percento(), std::nullopt);
    const AlunnoDellaClasse& elena = classe.alunni[1];
    EXPECT_EQ(elena.giuste.risposte, 2u);
    EXPECT_EQ(elena.perTabellina[7].Percento(), 0);
    EXPECT_EQ(elena.perTabellina[3].Percento(), 100);
}

// The facts the class misses most tell the answers whose time ran out apart from the wrong
// ones, among each child's latest answers, in the progress window's words.
struct ClassMisses {
    const char* name;
    std::vector<std::pair<const char*, std::vector<Esito>>> answers;  // 3 x 4, oldest first
    std::size_t misses, scadute;
    const char* said;
};
class ClassMostMissed : public ::testing::TestWithParam<ClassMisses> {};
TEST_P(ClassMostMissed, TellTimeoutsApart) {
    ClassAnswers k;
    for (const auto& [who, esiti] : GetParam().answers) {
        for (const Esito e : esiti) {
            k.Answer(who, 3, 4, e, kOggi);
        }
    }
    const Classe classe = k.Read(2, 4);
    ASSERT_EQ(classe.piuSbagliati.size(), 1u);
    const FattoDellaClasse& f = classe.piuSbagliati[0];
    EXPECT_EQ(f.fatto, (Fatto{3, 4}));
    EXPECT_EQ(f.misses, GetParam().misses);
    EXPECT_EQ(f.scadute, GetParam().scadute);
    EXPECT_EQ(TestoDelleMancate(f.misses, f.scadute), GetParam().said);
}
constexpr auto G = Esito::Giusta;
constexpr auto S = Esito::Sbagliata;
constexpr auto T = Esito::Scaduta;
INSTANTIATE_TEST_SUITE_P(
    ClassGrid, ClassMostMissed,
    ::testing::Values(
        ClassMisses{"wrong_only", {{"Anna", {S}}, {"Bruno", {S, G}}}, 2, 0, "2 errori"},
        ClassMisses{"timeouts_apart",
                    {{"Anna", {S, S}}, {"Bruno", {T, G}}},
                    3,
                    1,
                    "2 errori, tempo scaduto 1 volta"},
        ClassMisses{
            "timeouts_only", {{"Anna", {T}}, {"Bruno", {T, T}}}, 3, 3, "tempo scaduto 3 volte"},
        ClassMisses{"one_of_each",
                    {{"Anna", {T}}, {"Bruno", {S}}},
                    2,
                    1,
                    "1 errore, tempo scaduto 1 volta"},
        ClassMisses{"an_old_timeout_leaves_the_latest_five",
                    {{"Anna", {T, G, G, G, G, S}}},
                    1,
                    0,
                    "1 errore"}),
    [](const auto& row) { return std::string(row.param.name); });

// A share in whole per cent: rounded, never 0 with a right answer nor 100 with a wrong one.
struct Share {
    const char* name;
    Conteggio conteggio;
    std::optional<int> percento;
};
class ClassGridShare : public ::testing::TestWithParam<Share> {};
TEST_P(ClassGridShare, IsTheShareInWholePerCent) {
    EXPECT_EQ(GetParam().conteggio.Percento(), GetParam().percento);
}
INSTANTIATE_TEST_SUITE_P(
    ClassGrid, ClassGridShare,
    ::testing::Values(Share{"no_answer", {0, 0}, std::nullopt}, Share{"none_right", {0, 5}, 0},
                      Share{"all_right", {5, 5}, 100}, Share{"two_of_three", {2, 3}, 67},
                      Share{"one_of_three", {1, 3}, 33}, Share{"half", {1, 2}, 50},
                      Share{"one_of_a_hundred_and_fifty", {1, 150}, 1},
                      Share{"one_right_of_three_hundred", {1, 300}, 1},
                      Share{"one_wrong_of_three_hundred", {299, 300}, 99},
                      Share{"one_wrong_of_two_hundred", {199, 200}, 99}),
    [](const auto& row) { return std::string(row.param.name); });

// The sentence of a cell, as the grid's tooltip shows it: Italian articles before the
// shares, one child or many.
struct Sentence {
    const char* name;
    Conteggio giuste;
    std::size_t chiesto;
    std::optional<double> sannoBene;
    std::string said;
};
class ClassGridSentence : public ::testing::TestWithParam<Sentence> {};
TEST_P(ClassGridSentence, SaysWhatTheCellShows) {
    Classe classe;
    classe.alunni.resize(9);
    classe.giuste[7][8] = GetParam().giuste;
    classe.chiesto[7][8] = GetParam().chiesto;
    classe.sannoBene[7][8] = GetParam().sannoBene;
    EXPECT_EQ(SpiegaFatto(classe, {7, 8}), GetParam().said);
}
INSTANTIATE_TEST_SUITE_P(
    ClassGrid, ClassGridSentence,
    ::testing::Values(
        Sentence{"nobody_knows_it_well_yet",
                 {7, 10},
                 7,
                 0.0,
                 "giuste il 70% delle risposte (hanno risposto 7 bambini su 9); lo sa bene lo 0% "
                 "della classe"},
        Sentence{"one_child",
                 {1, 1},
                 1,
                 1.0 / 9,
                 "giuste il 100% delle risposte (ha risposto 1 bambino su 9); lo sa bene l'11% "
                 "della classe"},
        Sentence{"eight_of_nine_know_it",
                 {40, 45},
                 9,
                 8.0 / 9,
                 "giuste l'89% delle risposte (hanno risposto 9 bambini su 9); lo sa bene l'89% "
                 "della classe"},
        Sentence{"eight_per_cent_right",
                 {1, 12},
                 3,
                 0.0,
                 "giuste l'8% delle risposte (hanno risposto 3 bambini su 9); lo sa bene lo 0% "
                 "della classe"},
        Sentence{"never_asked", {0, 0}, 0, 0.0, "mai chiesta a nessuno"},
        Sentence{"outside_the_range", {0, 0}, 0, std::nullopt, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The class's CSV file, byte for byte: the weeks named by their days, each child's share of
// right answers in all and table by table, empty where the child answered nothing.
TEST(ClassCsv, NamesTheWeeksByTheirDaysAndGivesTheSharesOfRightAnswers) {
    Classe classe;
    classe.oggi = kOggi;
    classe.tabellinaMin = 2;
    classe.tabellinaMax = 3;
    AlunnoDellaClasse anna;
    anna.nome = "Anna";
    anna.ultimo = kOggi;
    anna.risposte7 = 12;
    anna.sapute = 3;
    anna.fatti = 22;
    anna.daRipassare = 4;
    anna.settimane = {0, 5, 0, 12};
    anna.giuste = {14, 20};
    anna.perTabellina[2] = {9, 10};
    anna.perTabellina[3] = {5, 10};
    anna.perTabellina[7] = {1, 1};  // outside the range: no column
    AlunnoDellaClasse bruno;
    bruno.nome = "Bruno";
    bruno.fatti = 22;
    classe.alunni = {anna, bruno};
    EXPECT_EQ(ClasseCsv(classe),
              "\xEF\xBB\xBF"
              "alunno;ultimo_giorno;risposte_7_giorni;sai_bene;fatti;da_ripassare_oggi;"
              "settimana_17/11/2026-23/11/2026;settimana_24/11/2026-30/11/2026;"
              "settimana_01/12/2026-07/12/2026;settimana_08/12/2026-14/12/2026;giuste_%;"
              "tabellina_2_giuste_%;tabellina_3_giuste_%\r\n"
              "Anna;14/12/2026;12;3;22;4;0;5;0;12;70;90;50\r\n"
              "Bruno;;0;0;22;0;0;0;0;0;;;\r\n");
}

// One column a table of the range, as the setup's range gives it: tables above 10 are
// asked as 10 x n, a range typed backwards is read in order.
struct TableColumns {
    const char* name;
    std::int32_t tabellinaMin, tabellinaMax;
    std::string tail;  // how the head row ends
};
class ClassCsvTables : public ::testing::TestWithParam<TableColumns> {};
TEST_P(ClassCsvTables, HasAColumnForEachTableOfTheRange) {
    Classe classe;
    classe.oggi = kOggi;
    classe.tabellinaMin = GetParam().tabellinaMin;
    classe.tabellinaMax = GetParam().tabellinaMax;
    const std::string csv = ClasseCsv(classe);
    const std::string tail = "giuste_%" + GetParam().tail + "\r\n";
    ASSERT_GE(csv.size(), tail.size());
    EXPECT_EQ(csv.substr(csv.size() - tail.size()), tail) << csv;
}
INSTANTIATE_TEST_SUITE_P(
    ClassCsv, ClassCsvTables,
    ::testing::Values(
        TableColumns{"one_table", 5, 5, ";tabellina_5_giuste_%"},
        TableColumns{"up_to_twelve", 9, 12, ";tabellina_9_giuste_%;tabellina_10_giuste_%"},
        TableColumns{"backwards", 4, 3, ";tabellina_3_giuste_%;tabellina_4_giuste_%"}),
    [](const auto& row) { return std::string(row.param.name); });

// A child read from the folder: the shares of the CSV file are those of the grid.
TEST(ClassCsv, GivesTheSharesOfAReadingOfTheFolder) {
    ClassAnswers k;
    k.Answer("Anna", 2, 3, true, kOggi);
    k.Answer("Anna", 2, 4, false, kOggi);
    k.Answer("Anna", 3, 4, true, kOggi - 10);
    k.Answer("Anna", 9, 9, true, kOggi);  // outside the range
    const std::string csv = ClasseCsv(k.Read(2, 4));
    EXPECT_NE(csv.find(";giuste_%;tabellina_2_giuste_%;tabellina_3_giuste_%;tabellina_4_giuste_%"
                       "\r\nAnna;14/12/2026;"),
              std::string::npos)
        << csv;
    EXPECT_EQ(csv.substr(csv.size() - 13), ";67;50;100;\r\n") << csv;
}

}  // namespace
