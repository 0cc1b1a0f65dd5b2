// The PC's outbox loses nothing and makes nothing up: after each fault on the PC's side
// (a copy of the program killed at any step of an Enqueue or a Drop, a torn last item, NUL
// bytes or a line of 100 MB in the file, two copies of the program enqueueing at once, the
// PC's disk full, an older version's spool and journal) every item comes out exactly once
// and in order. The kills are real: a child process of this test ends itself with SIGKILL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <set>

#include "store/FileStore.h"
#include "store/Outbox.h"
#include "store/ProgramFiles.h"

namespace {

using namespace Numerella;

void AppendRaw(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// Runs body in a child process and waits for it; the child's end: SIGKILL, or its exit.
int InChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

// The class folder as the receiving side keeps it: each identity taken once, in the order
// delivered.
struct Receiver {
    std::vector<OutboxItem> arrived;
    std::set<OutboxId> ids;
    // One delivery: what waits arrives, then leaves the outbox.
    void Deliver(Outbox& outbox) {
        std::vector<OutboxId> done;
        for (const OutboxItem& item : outbox.Pending()) {
            if (ids.insert(item.id).second) {
                arrived.push_back(item);
            }
            done.push_back(item.id);
        }
        EXPECT_TRUE(outbox.Drop(done));
    }
    std::vector<std::string> Bytes() const {
        std::vector<std::string> out;
        for (const OutboxItem& item : arrived) {
            out.push_back(item.bytes);
        }
        return out;
    }
};

struct OutboxFolder : ::testing::Test {
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/Numerella-in-attesa/";
    std::string path = folder + ProgramFiles::kOutboxName;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Outbox::SetStepHook({});
    }
    void TearDown() override { Outbox::SetStepHook({}); }
    Outbox Make(std::uint64_t run = Outbox::RandomRun()) { return Outbox(path, "aula-pc1", run); }
    // Answers as the record writes them: one line each.
    static std::string Answer(int n) {
        return "Anna\t3\t4\t12\tgiusta\t" + std::to_string(n) + "\n";
    }
    // Every file in the spool folder but the outbox and its set-aside copies.
    std::vector<std::string> Others() const {
        std::vector<std::string> out;
        for (const auto& e : EntriesIn(folder)) {
            if (e.name != ProgramFiles::kOutboxName && e.name.rfind("Messo-da-parte-", 0) != 0) {
                out.push_back(e.name);
            }
        }
        return out;
    }
};

// --- The framing ---------------------------------------------------------------------------

class Framing : public ::testing::TestWithParam<std::string> {};

TEST_P(Framing, AnItemComesBackAsItWasAndAnyCutOrChangedByteIsRefused) {
    const OutboxItem item{{"aula 3\\pc", 0x0123456789abcdefULL, 42},
                          OutboxKind::TrainingLines,
                          "Training-Anna Maria-20270105.log",
                          GetParam()};
    const std::string line = Outbox::Frame(item);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line.find('\0'), std::string::npos);
    const auto back = Outbox::Unframe(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, item.id);
    EXPECT_EQ(back->kind, item.kind);
    EXPECT_EQ(back->target, item.target);
    EXPECT_EQ(back->bytes, item.bytes);
    // A torn item (cut anywhere) is no item.
    for (std::size_t cut = 0; cut < line.size(); cut += 1 + line.size() / 40) {
        EXPECT_FALSE(Outbox::Unframe(line.substr(0, cut))) << cut;
    }
    // Nor one with a byte changed, in its identity or its bytes.
    for (std::size_t at = 0; at < line.size(); at += 1 + line.size() / 40) {
        std::string changed = line;
        changed[at] = changed[at] == 'x' ? 'y' : 'x';
        EXPECT_FALSE(Outbox::Unframe(changed)) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, Framing,
                         ::testing::Values(std::string(), "Anna\t3\t4\t12\tgiusta\t1234\n",
                                           std::string("due\r\nrighe \\n con\0NUL\r\n", 23),
                                           "Ges\xF9 \xE8 qui \\ \\s \\0\n",
                                           std::string(3000, ' ')));

TEST(OutboxFramingTest, GarbageAndNulBytesAreNoItem) {
    EXPECT_FALSE(Outbox::Unframe(""));
    EXPECT_FALSE(Outbox::Unframe(std::string(64, '\0')));
    EXPECT_FALSE(Outbox::Unframe("NUM1 0 pc 0000000000000001 1 t 3 00000000 abc"));
    EXPECT_FALSE(Outbox::Unframe("NUM1 9 pc 0000000000000001 1 t 0 00000000 "));
}

// --- The faults on the PC's side, as a table -------------------------------------------------

enum class Fault {
    TornLastItem,
    NulBytes,
    HugeLine,
    KilledAtEnqueueHeld,
    KilledAtEnqueueHalf,
    KilledAtEnqueueWritten,
    KilledAtEnqueueSynced,
    KilledAtDropHeld,
    KilledAtDropStaged,
    KilledAtDropRenamed,
    TwoCopiesAtOnce,
};

struct Case {
    const char* name;
    Fault fault;
};

class OutboxFault : public OutboxFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(OutboxFault, EveryItemArrivesOnceAndInOrder) {
    Receiver classFolder;
    std::vector<std::string> expected;
    {
        Outbox before = Make();
        for (int n = 1; n <= 3; ++n) {
            ASSERT_TRUE(before.Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv", Answer(n)));
            expected.push_back(Answer(n));
        }
    }
    const auto killedAt = [&](const char* step, const std::function<void(Outbox&)>& work) {
        EXPECT_EQ(InChild([&] {
                      Outbox::SetStepHook([step](const char* now) {
                          if (std::string(now) == step) {
                              ::raise(SIGKILL);
                          }
                      });
                      Outbox copy = Make();
                      work(copy);
                  }),
                  SIGKILL);
    };
    const auto enqueueKilled = [&](const char* step, bool arrives) {
        killedAt(step, [&](Outbox& copy) {
            copy.Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv", Answer(4));
        });
        if (arrives) {
            expected.push_back(Answer(4));
        }
    };
    const auto dropKilled = [&](const char* step) {
        // What waits reached the class folder; the Drop after it was cut short.
        std::vector<OutboxId> done;
        Outbox look = Make();
        for (const OutboxItem& item : look.Pending()) {
            if (classFolder.ids.insert(item.id).second) {
                classFolder.arrived.push_back(item);
            }
            done.push_back(item.id);
        }
        killedAt(step, [&](Outbox& copy) { copy.Drop(done); });
    };
    switch (GetParam().fault) {
        case Fault::TornLastItem: {
            OutboxItem torn{
                {"aula-pc1", 7, 1}, OutboxKind::Answer, "Progressi-Anna.tsv", Answer(1234)};
            const std::string line = Outbox::Frame(torn);
            AppendRaw(path, line.substr(0, line.size() - 3));  // "...giusta\t12"
            break;
        }
        case Fault::NulBytes:
            AppendRaw(path, std::string(100, '\0') + "\n" + std::string(7, '\0'));
            break;
        case Fault::HugeLine:
            AppendRaw(path, std::string(100 << 20, 'x') + "\n");
            break;
        case Fault::KilledAtEnqueueHeld:
            enqueueKilled("enqueue:held", false);
            break;
        case Fault::KilledAtEnqueueHalf:
            enqueueKilled("enqueue:half", false);
            break;
        case Fault::KilledAtEnqueueWritten:
            enqueueKilled("enqueue:written", true);
            break;
        case Fault::KilledAtEnqueueSynced:
            enqueueKilled("enqueue:synced", true);
            break;
        case Fault::KilledAtDropHeld:
            dropKilled("drop:held");
            break;
        case Fault::KilledAtDropStaged:
            dropKilled("drop:staged");
            break;
        case Fault::KilledAtDropRenamed:
            dropKilled("drop:renamed");
            break;
        case Fault::TwoCopiesAtOnce: {
            std::vector<pid_t> children;
            for (int c = 0; c < 2; ++c) {
                const pid_t child = ::fork();
                if (child == 0) {
                    Outbox copy(path, "aula-pc1", 100 + c);
                    bool all = true;
                    for (int n = 0; n < 150; ++n) {
                        all = copy.Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv",
                                           Answer(1000 * (c + 1) + n)) &&
                              all;
                    }
                    ::_exit(all ? 0 : 1);
                }
                children.push_back(child);
            }
            for (const pid_t child : children) {
                int status = 0;
                ::waitpid(child, &status, 0);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            break;
        }
    }
    // The program goes on: a new run adds one more, and everything is delivered.
    {
        Outbox after = Make();
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(after.Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv", Answer(99)));
        // A killed copy's hold went with it: nothing waits for it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
        classFolder.Deliver(after);
        classFolder.Deliver(after);
        EXPECT_TRUE(after.Pending().empty());
    }
    expected.push_back(Answer(99));
    if (GetParam().fault == Fault::TwoCopiesAtOnce) {
        // Each copy's items in its own order, none missing, none twice.
        std::map<std::uint64_t, std::vector<std::uint64_t>> seqs;
        for (const OutboxItem& item : classFolder.arrived) {
            seqs[item.id.run].push_back(item.id.seq);
        }
        for (const std::uint64_t run : {100, 101}) {
            ASSERT_EQ(seqs[run].size(), 150u);
            for (std::size_t i = 0; i < 150; ++i) {
                EXPECT_EQ(seqs[run][i], i + 1);
            }
        }
        EXPECT_EQ(classFolder.arrived.size(), 3u + 300u + 1u);
    } else {
        EXPECT_EQ(classFolder.Bytes(), expected);
    }
    // No lock file, no journal: the outbox and nothing else.
    for (const std::string& other : Others()) {
        EXPECT_NE(other.rfind('.', 0), std::string::npos) << other;  // at most a hidden temporary
    }
    Outbox last = Make();
    if (GetParam().fault == Fault::HugeLine) {
        // The file over the bound was set aside, told once, and kept for the teacher.
        ASSERT_EQ(last.SetAside().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PcSide, OutboxFault,
    ::testing::Values(Case{"TornLastItem", Fault::TornLastItem}, Case{"NulBytes", Fault::NulBytes},
                      Case{"HugeLine", Fault::HugeLine},
                      Case{"KilledAtEnqueueHeld", Fault::KilledAtEnqueueHeld},
                      Case{"KilledAtEnqueueHalf", Fault::KilledAtEnqueueHalf},
                      Case{"KilledAtEnqueueWritten", Fault::KilledAtEnqueueWritten},
                      Case{"KilledAtEnqueueSynced", Fault::KilledAtEnqueueSynced},
                      Case{"KilledAtDropHeld", Fault::KilledAtDropHeld},
                      Case{"KilledAtDropStaged", Fault::KilledAtDropStaged},
                      Case{"KilledAtDropRenamed", Fault::KilledAtDropRenamed},
                      Case{"TwoCopiesAtOnce", Fault::TwoCopiesAtOnce}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OutboxFolder, AnOutboxOverTheBoundIsSetAsideToldOnceAndWhatFollowsGoesOn) {
    Outbox outbox = Make();
    ASSERT_TRUE(outbox.Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv", Answer(1)));
    AppendRaw(path, std::string(100 << 20, 'x') + "\n");
    ASSERT_TRUE(outbox.Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv", Answer(2)));
    const auto notice = outbox.TakeNotice();
    ASSERT_TRUE(notice);
    const auto aside = outbox.SetAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(notice->find("messi da parte in " + folder + aside[0]), std::string::npos) << *notice;
    EXPECT_FALSE(outbox.TakeNotice());                           // once
    EXPECT_GT(IdentityOf(folder + aside[0]).size, 100LL << 20);  // kept as it was
    EXPECT_LT(IdentityOf(path).size, 4096);
    Receiver classFolder;
    classFolder.Deliver(outbox);
    EXPECT_EQ(classFolder.Bytes(), (std::vector<std::string>{Answer(1), Answer(2)}));
}

TEST_F(OutboxFolder, AFolderInTheOutboxsPlaceIsSetAsideAndNothingStops) {
    QDir().mkpath(QString::fromStdString(path + "/dentro"));
    Outbox outbox = Make();
    EXPECT_TRUE(outbox.Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv", Answer(1)));
    EXPECT_FALSE(outbox.NotSaved());
    EXPECT_TRUE(outbox.TakeNotice());
    ASSERT_EQ(outbox.SetAside().size(), 1u);
    EXPECT_TRUE(QDir(QString::fromStdString(folder + outbox.SetAside()[0] + "/dentro")).exists());
    Receiver classFolder;
    classFolder.Deliver(outbox);
    EXPECT_EQ(classFolder.Bytes(), std::vector<std::string>{Answer(1)});
}

// --- The PC's own disk full -----------------------------------------------------------------

TEST_F(OutboxFolder, ThePcsDiskFullKeepsTheItemsInMemoryAndWritesThemWhenThereIsRoom) {
    QDir().mkpath(QString::fromStdString(folder));
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "a small file system for a full disk needs root here";
    }
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{folder};
    const std::string filler = folder + "filler";
    AppendRaw(filler, std::string(64 << 10, 'f'));  // as much as it takes
    Outbox outbox = Make();
    EXPECT_FALSE(outbox.Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv", Answer(1)));
    EXPECT_FALSE(outbox.Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv", Answer(2)));
    EXPECT_TRUE(outbox.NotSaved());
    ASSERT_EQ(outbox.Pending().size(), 2u);
    ::unlink(filler.c_str());
    ASSERT_TRUE(outbox.Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv", Answer(3)));
    EXPECT_FALSE(outbox.NotSaved());
    // On the disk now, in order: another run (the program started again) finds them.
    Outbox next = Make();
    Receiver classFolder;
    classFolder.Deliver(next);
    EXPECT_EQ(classFolder.Bytes(), (std::vector<std::string>{Answer(1), Answer(2), Answer(3)}));
}

// --- An older version's spool ---------------------------------------------------------------

struct OlderSpool : OutboxFolder {
    std::string classRecords = dir.path().toStdString() + "/classe/progressi/aula-pc1/";
    void SetUp() override {
        OutboxFolder::SetUp();
        QDir().mkpath(QString::fromStdString(folder));
        QDir().mkpath(QString::fromStdString(classRecords));
        // Three answers waited; a delivery cut short put the first two in the record, and
        // its journal says where.
        AppendRaw(folder + "Progressi-Anna.tsv",
                  Answer(1) + Answer(2) + Answer(3) + "Anna\t3\t4\t1");
        const std::string header = "Giocatore\tA\tB\tRisposta\tEsito\tms\n";
        AppendRaw(classRecords + "Progressi-Anna.tsv", header + Answer(1) + Answer(2));
        AppendRaw(folder + "Progressi-Anna.tsv.consegna",
                  std::to_string(header.size()) + "\n0\n" + Answer(1) + Answer(2) + Answer(3));
        // A version that kept no journal: its record ends with what waited.
        AppendRaw(folder + "Progressi-Bruno.tsv", "Bruno\t2\t2\t4\tgiusta\t1\n");
        AppendRaw(classRecords + "Progressi-Bruno.tsv", header + "Bruno\t2\t2\t4\tgiusta\t1\n");
        AppendRaw(folder + "Training-Anna-20270105.log", "riga 1\r\nriga 2\r\n");
        AppendRaw(folder + "Numerella-Anna-20270105-101010-aula-pc1.log", "Partita\r\n");
        AppendRaw(folder + "Numerella.HoF", "voce uno\r\nvoce due\r\n");
    }
    std::vector<std::string> Delivered() {
        Outbox outbox = Make();
        Receiver classFolder;
        classFolder.Deliver(outbox);
        return classFolder.Bytes();
    }
    const std::vector<std::string> expected{Answer(3), "Partita\r\n", "riga 1\r\nriga 2\r\n",
                                            "voce uno\r\n", "voce due\r\n"};
};

TEST_F(OlderSpool, ItsFilesBecomeItemsOnceWithoutWhatItsJournalSaysWasDelivered) {
    Outbox outbox = Make();
    EXPECT_EQ(outbox.ImportOlderSpool(classRecords), expected.size());
    EXPECT_TRUE(Others().empty()) << Others().front();  // the old files and the journal went
    EXPECT_EQ(outbox.ImportOlderSpool(classRecords), 0u);
    EXPECT_EQ(Delivered(), expected);
}

TEST_F(OlderSpool, AnImportKilledBeforeTheOldFilesWentAddsNothingTwice) {
    EXPECT_EQ(InChild([&] {
                  Outbox::SetStepHook([](const char* now) {
                      if (std::string(now) == "enqueue:synced") {
                          ::raise(SIGKILL);
                      }
                  });
                  Make().ImportOlderSpool(classRecords);
              }),
              SIGKILL);
    EXPECT_FALSE(Others().empty());  // the old files are still there
    Outbox outbox = Make();
    EXPECT_EQ(outbox.ImportOlderSpool(classRecords), 0u);
    EXPECT_TRUE(Others().empty());
    EXPECT_EQ(Delivered(), expected);
}

TEST_F(OlderSpool, AnOldFileOverTheBoundIsSetAsideAndTheRestIsImported) {
    AppendRaw(folder + "Progressi-Carla.tsv", std::string(65 << 20, 'x'));
    Outbox outbox = Make();
    EXPECT_EQ(outbox.ImportOlderSpool(classRecords), expected.size());
    const auto notice = outbox.TakeNotice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find("Progressi-Carla.tsv"), std::string::npos);
    ASSERT_EQ(outbox.SetAside().size(), 1u);
    EXPECT_EQ(Delivered(), expected);
}

}  // namespace
