// Reads that cannot be made to hold the memory: a line far longer than any the program
// writes is passed over without being held, and files of gigabytes dropped in a class
// folder are left unread, named in the teacher's view, while the class plays on.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <QDir>
#include <QTemporaryDir>

#include "Asked.h"
#include "ClassPc.h"
#include "GameFake.h"
#include "game/Classe.h"
#include "game/Session.h"
#include "store/ClassRoot.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/SettingsFile.h"

namespace {

using namespace Numerella;
using NumerellaTest::WriteBytes;

// The most memory this process has held so far, in bytes.
long long PeakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// A file of `size` bytes that takes no room: all NUL bytes and no line end.
void Sparse(const std::string& path, long long size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

struct Lines {
    const char* name;
    std::string bytes;
    std::vector<std::string> taken;
};

class LongLines : public ::testing::TestWithParam<Lines> {};

TEST_P(LongLines, ArePassedOverAndNeverHideTheOthers) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("f").toStdString();
    WriteBytes(path, GetParam().bytes);
    std::vector<std::string> taken;
    ASSERT_EQ(ForEachLine(
                  path, [&](std::string_view l) { taken.emplace_back(l); }, 8),
              ReadStatus::Read);
    EXPECT_EQ(taken, GetParam().taken);

    // Reading a file as it grows takes the same complete lines, and ends where the next
    // reading must start.
    std::vector<std::string> complete;
    long long end = 0;
    FileIdentity identity;
    ASSERT_EQ(ForEachCompleteLine(
                  path, 0, [&](std::string_view l) { complete.emplace_back(l); }, end, identity, 8),
              ReadStatus::Read);
    const std::string& bytes = GetParam().bytes;
    const bool lastEnded = bytes.empty() || bytes.back() == '\n';
    std::vector<std::string> expected = GetParam().taken;
    if (!lastEnded && !expected.empty() && bytes.size() - bytes.rfind('\n') - 1 <= 9) {
        expected.pop_back();  // the last line is not complete yet
    }
    EXPECT_EQ(complete, expected);
    EXPECT_EQ(end, static_cast<long long>(bytes.rfind('\n') + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Reads, LongLines,
    ::testing::Values(
        Lines{"short", "a\nbb\n", {"a", "bb"}},
        Lines{"exactly_the_longest", "12345678\n", {"12345678"}},
        Lines{"the_longest_with_cr", "12345678\r\nx\n", {"12345678", "x"}},
        Lines{"one_byte_over", "123456789\nx\n", {"x"}},
        Lines{"a_huge_line_between", "a\n" + std::string(1 << 20, 'z') + "\nb\n", {"a", "b"}},
        Lines{"a_huge_last_line_without_end", "a\n" + std::string(1 << 20, 'z'), {"a"}},
        Lines{"a_short_last_line_without_end", "a\nbc", {"a", "bc"}}),
    [](const auto& row) { return std::string(row.param.name); });

// The end of a game of Anna's that enters the hall of fame.
PartitaFinita AnnasGame() {
    PartitaFinita game;
    game.giocatore = "Anna";
    game.oraInizio = 46370.5;
    game.ora = "12:00:00";
    game.report = {"Anna"};
    game.voceHoF = HallOfFameLine::Of("Anna", 46370.5, "12:00:00", 80);
    return game;
}

// A class folder where someone dropped files of 2 GB as a child's record and as a PC's
// hall-of-fame entries: every PC starts, plays, saves and shows the class as before, never
// holds them in memory, and the teacher is told which files were left unread.
TEST(HugeFilesInAClass, AreLeftUnreadAndNamed) {
    QTemporaryDir pcDir, serverDir;
    const std::string pc = pcDir.path().toStdString() + "/";
    const std::string classe = serverDir.path().toStdString() + "/classe/";
    const std::string other = classe + "progressi/altro-pc/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(other)));
    ASSERT_TRUE(Numerella::ClassRoot::Mark(classe));
    Sparse(ProgramFiles::ProgressRecordPath(other, "Anna"), 2LL << 30);
    Sparse(other + HallOfFame::kOwnEntries, 2LL << 30);

    const long long before = PeakMemory();
    Session session(ConLaCartella(ProgramFiles::Installed(pc + "Numerella", pc, pc),
                                  {"--cartella", classe}, nullptr),
                    GameEnvironment::System());
    ASSERT_EQ(session.SignIn("Anna").name, "Anna");
    session.Judged(NumerellaTest::ClassPc::Answer("Anna", 3, 4, 0));
    EXPECT_EQ(SommarioDi(session, "Anna").Fact(3, 4).attempts, 1u);
    EXPECT_TRUE(session.GameFinished(AnnasGame(), {}).empty());
    EXPECT_EQ(session.HallOfFameAttuale().Count(), 1u);

    LetturaClasse how = session.LetturaDellaClasse();
    how.oggi = 46370;
    // Read alone, and at the session's door from what its index of the class found.
    for (const Classe& read : {LeggiClasse(how), session.LeggiLaClasse(how).result()}) {
        ASSERT_EQ(read.alunni.size(), 1u);
        EXPECT_EQ(read.alunni[0].nome, "Anna");
        EXPECT_EQ(read.avvisi,
                  (std::vector<std::string>{
                      "progressi/altro-pc/Progressi-Anna.tsv: troppo grande, non letto",
                      "progressi/altro-pc/Numerella.HoF: troppo grande, non letto"}));
    }
    EXPECT_LT(PeakMemory() - before, 64LL << 20);
}

// The shared hall of fame itself of 2 GB: not read, and so never saved over in this run;
// the game's entry waits in the PC's own file and the game goes on.
TEST(HugeFilesInAClass, AHugeSharedHallOfFameIsNeitherReadNorReplaced) {
    QTemporaryDir pcDir, serverDir;
    const std::string pc = pcDir.path().toStdString() + "/";
    const std::string classe = serverDir.path().toStdString() + "/classe/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(classe)));
    ASSERT_TRUE(Numerella::ClassRoot::Mark(classe));
    Sparse(classe + "Numerella.HoF", 2LL << 30);
    const long long before = PeakMemory();
    Session session(ConLaCartella(ProgramFiles::Installed(pc + "Numerella", pc, pc),
                                  {"--cartella", classe}, nullptr),
                    GameEnvironment::System());
    session.GameFinished(AnnasGame(), {});
    EXPECT_EQ(IdentityOf(classe + "Numerella.HoF").size, 2LL << 30);
    EXPECT_LT(PeakMemory() - before, 64LL << 20);
}

// The files of several PCs are merged as streams: by time, the earlier file first on
// equal times, and memory never holds a record. Measured in a process of its own, whose
// peak is its own.
TEST(RecordsMergedAsStreams, TakeEveryAnswerInOrderWithoutHoldingThem) {
    QTemporaryDir dir;
    std::vector<std::string> paths;
    constexpr int kLines = 300'000;  // about 15 MB a file
    for (int f = 0; f < 2; ++f) {
        std::string bytes = std::string(RecordLine::Header()) + "\n";
        bytes.reserve(static_cast<std::size_t>(kLines) * 48);
        for (int i = 0; i < kLines; ++i) {
            Attempt t = NumerellaTest::ClassPc::Answer("Anna", 3, 4, 0);
            t.when = 46000 + (2 * i + f) / 86400.0;  // the two files interleave second by second
            t.ms = 2 * i + f;
            bytes += RecordLine::Of(t) + "\n";
        }
        paths.push_back(dir.filePath(QString("pc%1.tsv").arg(f)).toStdString());
        WriteBytes(paths.back(), bytes);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const long long before = PeakMemory();
        std::int64_t expected = 0;
        bool inOrder = true;
        ProgressRecord::ForEachMerged(paths, [&](const Attempt& t) {
            inOrder = inOrder && t.ms == expected;
            ++expected;
        });
#ifdef __SANITIZE_ADDRESS__
        const bool bounded = true;  // the sanitizer keeps freed memory for a while
        (void)before;
#else
        const bool bounded = PeakMemory() - before < (8LL << 20);
#endif
        _exit(!inOrder ? 1 : expected != 2 * kLines ? 2 : !bounded ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: out of order, 2: answers lost, 3: memory grew";
}

}  // namespace
