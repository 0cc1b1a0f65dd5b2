// A class folder on a real file server on this machine: a Samba share mounted twice
// through smbnetfs (two PCs) and once through sshfs, started by share.sh before these
// tests and stopped after them. Many PCs play at once, the share goes away and comes
// back, a PC dies holding a lock.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "game/Classe.h"
#include "game/GameRules.h"
#include "game/NoWindow.h"
#include "game/Session.h"
#include "platform/Files.h"
#include "store/ClassRoot.h"
#include "store/FileLock.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/Outbox.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "support/MyPro.h"

namespace {

using namespace Numerella;

std::map<std::string, std::string> Mounts() {
    std::map<std::string, std::string> out;
    std::ifstream in(std::string(NUMERELLA_SHARE_WORK) + "/mounts");
    std::string key, rest;
    while (in >> key && std::getline(in, rest)) {
        out[key] = rest.substr(rest.find_first_not_of(' '));
    }
    return out;
}

class ClassShare : public ::testing::Test {
  protected:
    void SetUp() override {
        mounts_ = Mounts();
        if (mounts_.count("skip")) {
            GTEST_SKIP() << "no share on this machine: " << mounts_["skip"];
        }
        ASSERT_TRUE(mounts_.count("smb1")) << "share.sh start did not run";
        // Every test has a class folder of its own, new on the server. Emptying one folder
        // for every test would pull the files from under the clients, which keep showing
        // them for a while.
        // The process id keeps a test run again on the same share (--gtest_repeat, a second
        // run before the share is stopped) away from the first run's folder.
        class_ = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(getpid()) + "-" + std::to_string(++runs_);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Server(""))));
        ASSERT_TRUE(Numerella::ClassRoot::Mark(Server("")));  // as the teacher's Setup does
    }
    // The class folder through a mount ("smb1", "smb2", "sshfs"), and on the server.
    static inline int runs_ = 0;
    std::string At(const std::string& mount) { return mounts_[mount] + "/" + class_ + "/"; }
    std::string Server(const std::string& name) {
        return mounts_["share"] + "/" + class_ + "/" + name;
    }

    // One PC playing: its own folder, a class folder, a child, games, training lines.
    QProcess* Player(const std::string& classFolder, const std::string& child, int games,
                     int training = 0, int suMisura = 0) {
        auto* p = new QProcess;
        pcs_.emplace_back(std::make_unique<QTemporaryDir>());
        QStringList args{pcs_.back()->path(), QString::fromStdString(classFolder),
                         QString::fromStdString(child), QString::number(games)};
        if (training > 0 || suMisura > 0) {
            args << QString::number(training) << QString::number(suMisura);
        }
        p->start(NUMERELLA_CLASS_PLAYER, args);
        players_.emplace_back(p);
        return p;
    }
    // The same PC again (its folder and so its spool): a program start that delivers.
    QProcess* Again(std::size_t pc, const std::string& classFolder, const std::string& child,
                    int games) {
        auto* p = new QProcess;
        p->start(NUMERELLA_CLASS_PLAYER, {pcs_[pc]->path(), QString::fromStdString(classFolder),
                                          QString::fromStdString(child), QString::number(games)});
        players_.emplace_back(p);
        return p;
    }
    static std::string Finish(QProcess* p) {
        EXPECT_TRUE(p->waitForFinished(120'000));
        EXPECT_EQ(p->exitCode(), 0);
        std::cerr << p->readAllStandardError().toStdString();  // what the PC complained of
        return p->readAllStandardOutput().toStdString();
    }
    // The files of a child's record on the server: one for each PC it played on.
    std::vector<std::string> RecordFiles(const std::string& child) {
        const std::string name = "Progressi-" + child + ".tsv";
        std::vector<std::string> out;
        for (const std::string& path : ProgressRecord::RecordFilesIn(Server(""))) {
            if (SplitFolder(path).second == name) {
                out.push_back(path);
            }
        }
        return out;
    }
    std::vector<Attempt> Record(const std::string& child) {
        std::vector<Attempt> out;
        ProgressRecord::ForEachMerged(RecordFiles(child), [&](const Attempt& t) {
            if (t.player == child) {
                out.push_back(t);
            }
        });
        return out;
    }
    // The lines of those files, column names included.
    std::size_t Lines(const std::string& child) {
        std::size_t n = 0;
        for (const std::string& path : RecordFiles(child)) {
            ForEachLine(path, [&n](std::string_view) { ++n; });
        }
        return n;
    }

    std::map<std::string, std::string> mounts_;
    std::string class_;
    std::vector<std::unique_ptr<QTemporaryDir>> pcs_;
    std::vector<std::unique_ptr<QProcess>> players_;
};

// What each mount refuses is learned from its file system: the FUSE clients of the share
// are asked none of it, the server's own disk everything.
TEST_F(ClassShare, EachMountIsKnownForWhatItRefuses) {
    for (const char* mount : {"smb1", "sshfs", "share"}) {
        const std::string folder = std::string(mount) == "share" ? Server("") : At(mount);
        const Platform::File dir =
            Platform::File::Open(folder, Platform::kRead | Platform::kFolder);
        ASSERT_TRUE(dir.IsOpen()) << folder;
        const Platform::Profile p = dir.ProfileOf();
        const bool local = std::string(mount) == "share";
        EXPECT_STREQ(p.name, local ? "local" : "fuse") << mount;
        EXPECT_EQ(p.noFollow, local) << mount;
        EXPECT_EQ(p.append, local) << mount;
        EXPECT_EQ(p.sharedLock, local) << mount;
        EXPECT_EQ(p.removeOpen, local) << mount;
    }
}

// Through smbnetfs, which fails O_NOFOLLOW and O_APPEND (and every open for seconds
// after): each kind of the program's own files is written, read, appended and locked,
// and the mount is still sound afterwards.
TEST_F(ClassShare, EveryKindOfFileWorksThroughAMountThatRefusesSomeFlags) {
    const std::string dir = At("smb1");
    const std::string hof = dir + "Numerella.HoF";
    ASSERT_FALSE(SaveWholeFile(hof, "  1 Anna\r\n"));
    EXPECT_FALSE(SaveWholeFile(hof, "  2 Bruno\r\n")) << "a save over a file there";
    EXPECT_EQ(ReadWholeFile(hof).bytes, "  2 Bruno\r\n");
    {
        AppendFile record(dir + "Progressi-Anna.tsv");
        ASSERT_TRUE(record.IsOpen());
        ASSERT_TRUE(record.Write("a\n") && record.Write("b\n"));
    }
    {
        AppendFile record(dir + "Progressi-Anna.tsv");
        ASSERT_TRUE(record.IsOpen());
        EXPECT_FALSE(record.IsEmpty());
        ASSERT_TRUE(record.Write("c\n"));
    }
    EXPECT_EQ(ReadWholeFile(Server("Progressi-Anna.tsv")).bytes, "a\nb\nc\n");
    {
        FileLock lock(ProgramFiles::LockPath(hof));
        EXPECT_EQ(lock.Take(1000, {}), FileLock::Outcome::Taken);
        FileLock second(ProgramFiles::LockPath(hof));
        EXPECT_EQ(second.Take(200, {}), FileLock::Outcome::Busy);
    }
    EXPECT_FALSE(FileExists(Server("Numerella.HoF.lock")));
    EXPECT_EQ(ReadWholeFile(hof).status, ReadStatus::Read) << "the mount is still sound";
}

// Three PCs at once, two through smbnetfs and one through sshfs, each with its own child:
// games and training. Afterwards every answer is in the records once and in order, the
// training logs hold their lines, and the class view lists the children.
TEST_F(ClassShare, ThreePcsPlayingAtOnceLoseAndDoubleNothing) {
    const std::vector<std::pair<std::string, std::string>> pcs = {
        {"smb1", "Giulia"}, {"smb2", "Marco"}, {"sshfs", "Sara"}};
    std::vector<QProcess*> running;
    for (const auto& [mount, child] : pcs) {
        running.push_back(Player(At(mount), child, 3, 4));
    }
    for (QProcess* p : running) {
        const std::string out = Finish(p);
        EXPECT_NE(out.find("fatto"), std::string::npos) << out;
    }
    for (std::size_t pc = 0; pc < pcs.size(); ++pc) {  // what waited comes with a next start
        Finish(Again(pc, At(pcs[pc].first), pcs[pc].second, 0));
    }
    for (const auto& [mount, child] : pcs) {
        const std::vector<Attempt> record = Record(child);
        EXPECT_EQ(record.size(), 30u) << child;
        EXPECT_EQ(Lines(child), 31u) << "no torn line";
        for (std::size_t i = 1; i < record.size(); ++i) {
            EXPECT_LE(record[i - 1].when, record[i].when) << child << " in order";
        }
        const std::string training =
            ReadWholeFile(
                Server("Training-" + child + "-" + MyPro::DataCompatta(MyPro::Now()) + ".log"))
                .bytes;
        EXPECT_NE(training.find(child + " riga 3"), std::string::npos) << training;
    }
    // Through the first PC's mount the class lists all three. A client of the share may
    // show progressi/ as it listed it a few seconds ago, before the other PCs made their
    // folders there, so the teacher's reading is tried again for as long as that lasts.
    LetturaClasse how;
    how.cartella = At("smb1");
    const std::vector<std::string> expected{"Giulia", "Marco", "Sara"};
    std::vector<std::string> names;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        names.clear();
        for (const AlunnoDellaClasse& row : LeggiClasse(how).alunni) {
            names.push_back(row.nome);
        }
        if (names == expected || clock.elapsed() > 20'000) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_EQ(names, expected);
}

// 25 PCs at once through the mounts: five children, each on five PCs at the same time.
TEST_F(ClassShare, TwentyFiveWritersAtOnceThroughTheMounts) {
    std::vector<QProcess*> all;
    const auto mount = [](int pc) { return pc % 2 == 0 ? std::string("sshfs") : "smb1"; };
    for (int pc = 0; pc < 25; ++pc) {
        all.push_back(Player(At(mount(pc)), "Alunno" + std::to_string(pc % 5), 1));
    }
    for (QProcess* p : all) {
        Finish(p);
    }
    for (std::size_t pc = 0; pc < all.size(); ++pc) {
        Finish(Again(pc, At(mount(static_cast<int>(pc))), "Alunno" + std::to_string(pc % 5), 0));
    }
    for (int child = 0; child < 5; ++child) {
        const std::string name = "Alunno" + std::to_string(child);
        EXPECT_EQ(Record(name).size(), 50u) << name;
        EXPECT_EQ(Lines(name), 55u) << name << ": every line whole, five files";
    }
}

// Ten PCs end a game at the same moment. A file server's client may show one of them the
// shared hall of fame as it was seconds ago, and its save then leaves another PC's entry
// out of the shared file; but each PC's entry is in its own file first, and the hall of
// fame is the shared file with every PC's file: read on the server, no entry is missing.
TEST_F(ClassShare, EveryEntryOfPcsSavingTheHallOfFameAtOnce) {
    std::vector<QProcess*> all;
    for (int pc = 0; pc < 10; ++pc) {
        all.push_back(Player(At(pc % 2 == 0 ? "sshfs" : "smb1"), "Alunno" + std::to_string(pc), 1));
    }
    for (QProcess* p : all) {
        const std::string out = Finish(p);
        EXPECT_NE(out.find("fatto"), std::string::npos) << out;
    }
    // On the server itself (a client may still show the folder as it was): nothing lost.
    HallOfFame shown(Server("Numerella.HoF"));
    shown.InClassFolder(Server("progressi/none/"), Server(""));
    shown.Load();
    std::string lines;
    for (const std::string& line : shown.Lines()) {
        lines += line + "\n";
    }
    for (int pc = 0; pc < 10; ++pc) {
        EXPECT_NE(lines.find("Alunno" + std::to_string(pc) + " "), std::string::npos) << pc;
    }
}

// Ten PCs saving at once take the lock of the hall of fame in turn: a lock let go while a
// PC looks at it (its holder done, the client showing a name that is gone) is tried again,
// never an error that tells the child the folder cannot be reached.
TEST_F(ClassShare, NoPcOfTenSavingAtOnceIsToldTheFolderIsUnreachable) {
    std::vector<QProcess*> all;
    for (int pc = 0; pc < 10; ++pc) {
        all.push_back(Player(At(pc % 2 == 0 ? "sshfs" : "smb1"), "Alunno" + std::to_string(pc), 1));
    }
    for (QProcess* p : all) {
        EXPECT_EQ(Finish(p), "guardia 0\nfatto\n") << "nothing to tell, and no password";
    }
}

// The same child on two PCs at the same moment, one through smbnetfs, one through sshfs:
// games, a "Su misura" game and a training on each. The FUSE clients show a file as it was
// for a while (sshfs for 20 s), so each PC appends to a file of its own, and the record
// is both files merged.
TEST_F(ClassShare, TheSameChildOnTwoPcsAtOnce) {
    QProcess* a = Player(At("smb1"), "Luca", 3, 4, 1);
    QProcess* b = Player(At("sshfs"), "Luca", 3, 4, 1);
    for (QProcess* p : {a, b}) {
        const std::string out = Finish(p);
        EXPECT_EQ(out.find("errore"), std::string::npos) << out;
    }
    Finish(Again(0, At("smb1"), "Luca", 0));
    Finish(Again(1, At("sshfs"), "Luca", 0));
    const std::vector<Attempt> record = Record("Luca");
    EXPECT_EQ(record.size(), 80u);
    EXPECT_EQ(Lines("Luca"), 82u) << "two PCs' files, each with its column names";
    EXPECT_EQ(
        std::count_if(record.begin(), record.end(), [](const Attempt& t) { return t.suMisura; }),
        20);
    for (std::size_t i = 1; i < record.size(); ++i) {
        EXPECT_LE(record[i - 1].when, record[i].when) << "in order";
    }
    // Both trainings are in the child's training log of the day, each line once.
    const std::string training =
        ReadWholeFile(Server("Training-Luca-" + MyPro::DataCompatta(MyPro::Now()) + ".log")).bytes;
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = training.find("Luca riga", at)) != std::string::npos; ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, 8u) << training;
}

// The share is unmounted while a PC plays, then mounted again: the PC tells the child
// once, keeps what it could not write, and its next start delivers it once.
TEST_F(ClassShare, TheShareGoesAwayAndComesBack) {
    const std::string mountPoint =
        mounts_["remount-smb1"].substr(mounts_["remount-smb1"].rfind(' ') + 1);
    Finish(Player(At("smb1"), "Sara", 1));
    ASSERT_EQ(std::system(("fusermount -u " + mountPoint).c_str()), 0);
    const std::string told = Finish(Again(0, At("smb1"), "Sara", 2));
    EXPECT_NE(told.find("non \xE8 raggiungibile"), std::string::npos) << told;
    EXPECT_EQ(Record("Sara").size(), 10u);
    ASSERT_EQ(std::system(mounts_["remount-smb1"].c_str()), 0);
    for (int i = 0; i < 100 && !QDir(QString::fromStdString(At("smb1"))).exists(); ++i) {
        usleep(100'000);
    }
    Finish(Again(0, At("smb1"), "Sara", 0));
    EXPECT_EQ(Record("Sara").size(), 30u);
    Finish(Again(0, At("smb1"), "Sara", 0));
    EXPECT_EQ(Record("Sara").size(), 30u) << "delivered once";
    EXPECT_NE(ReadWholeFile(Server("Numerella.HoF")).bytes.find("Sara"), std::string::npos);
}

// A copy killed while it held a lock: the lock names a process that is gone, and the
// next copy takes it over at once, the hall of fame's in the class folder and a record's
// in the PC's own folder there.
TEST_F(ClassShare, AStaleLockOfAKilledCopyIsTakenOver) {
    Finish(Player(At("smb1"), "Pia", 1));
    ASSERT_EQ(RecordFiles("Pia").size(), 1u);
    const std::string recordLock = ProgramFiles::LockPath(RecordFiles("Pia").front());
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string held = std::to_string(child) + "\nNumerella\n" + host + "\n";
    ASSERT_FALSE(SaveWholeFile(Server("Numerella.HoF.lock"), held));
    ASSERT_FALSE(SaveWholeFile(recordLock, held));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string out = Finish(Again(0, At("smb2"), "Pia", 1));
    EXPECT_EQ(out.find("errore"), std::string::npos) << out;
    EXPECT_EQ(Record("Pia").size(), 20u);
    EXPECT_FALSE(FileExists(Server("Numerella.HoF.lock")));
    EXPECT_FALSE(FileExists(recordLock));
}

}  // namespace

namespace {

// The processes that serve the sshfs mount: the children of the listening sshd, and theirs.
std::vector<pid_t> SshfsServers() {
    std::ifstream in(std::string(NUMERELLA_SHARE_WORK) + "/run/sshd.pid");
    pid_t listener = 0;
    in >> listener;
    std::vector<pid_t> out, look{listener};
    while (!look.empty()) {
        const pid_t parent = look.back();
        look.pop_back();
        std::ifstream children("/proc/" + std::to_string(parent) + "/task/" +
                               std::to_string(parent) + "/children");
        for (pid_t child = 0; children >> child;) {
            out.push_back(child);
            look.push_back(child);
        }
    }
    return out;
}

// A window without widgets whose clock is a real timer on the event loop, as the game's
// window has: the markers it is told to change are counted.
class ClockedWindow : public NoWindow {
  public:
    GameRules* rules = nullptr;
    int markersChanged = 0;
    bool report = false;
    ClockedWindow() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { rules->Timer1Timer(); });
    }
    void SetTimerInterval(std::int32_t ms) override { timer_.setInterval(ms); }
    void SetTimerEnabled(bool on) override { on ? timer_.start() : timer_.stop(); }
    void SetMarkerVisible(std::int32_t, bool) override { ++markersChanged; }
    void ShowReportScreen() override { report = true; }

  private:
    QTimer timer_;
};

void RunEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(5'000);
    }
}

}  // namespace

// The server of the sshfs mount stops answering for 20 s while a child plays: the game's
// thread goes on (the clock's markers move, the questions come, the game ends) before the
// server is back, and then every answer, the game's log and its hall-of-fame entry arrive
// once.
TEST_F(ClassShare, AServerThatStopsAnsweringNeverStopsTheGame) {
    static int argc = 1;
    static char name[] = "ClassShareTest";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir pc;
    const std::string own = pc.path().toStdString() + "/";
    const ProgramFiles files = ConLaCartella(ProgramFiles::Installed(own + "Numerella", own, own),
                                             {"--cartella", At("sshfs")}, nullptr);
    std::vector<std::string> told;
    {
        Session session(files, GameEnvironment::System(), Door::Mode::Worker);
        session.Ascolta({[&told](const std::vector<std::string>& e) {
                             told.insert(told.end(), e.begin(), e.end());
                         },
                         {},
                         {},
                         {}});
        ASSERT_FALSE(session.SignIn("Ugo").error);
        session.Finish();
        ClockedWindow window;
        GameRules rules(window, session, session.Environment());
        window.rules = &rules;
        rules.BtSIClick(session.Impostazioni(), session.NomeGiocatore());
        rules.PnNumero0Click(rules.Fattore1() * rules.Fattore2());
        session.Finish();  // the first answer is on the server: the record is there

        const std::vector<pid_t> servers = SshfsServers();
        ASSERT_FALSE(servers.empty());
        std::atomic<bool> resumed{false};
        for (pid_t p : servers) {
            ASSERT_EQ(kill(p, SIGSTOP), 0);
        }
        std::thread server([&] {
            std::this_thread::sleep_for(std::chrono::seconds(20));
            for (pid_t p : servers) {
                kill(p, SIGCONT);
            }
            resumed = true;
        });
        for (int q = 1; q < 10; ++q) {
            const int markers = window.markersChanged;
            RunEventsFor(1'200);  // the child thinks, the clock runs a step or more
            EXPECT_GT(window.markersChanged, markers) << "the markers moved at question " << q;
            rules.PnNumero0Click(rules.Fattore1() * rules.Fattore2());
            session.ChiediDaRipassare("Ugo", [](std::size_t) {});  // the name screen's count
        }
        // The report comes once the game is on the PC's disk, within moments.
        for (int waited = 0; waited < 2'000 && !window.report; waited += 10) {
            RunEventsFor(10);
        }
        EXPECT_TRUE(window.report);
        EXPECT_FALSE(resumed) << "the game waited for the server";
        // Meanwhile the nine answers reach the PC's own disk within moments: a program
        // stopped now would lose none.
        const Outbox outbox(files.OutboxPath(), files.Station());
        std::size_t spooled = 0;
        for (int waited = 0; waited < 2'000 && spooled < 9; waited += 10) {
            RunEventsFor(10);
            spooled = 0;
            for (const OutboxItem& item : outbox.Pending()) {
                spooled += item.kind == OutboxKind::Answer && item.target == "Progressi-Ugo.tsv";
            }
        }
        EXPECT_EQ(spooled, 9u);
        EXPECT_FALSE(resumed);
        server.join();
        session.Finish();
    }
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(Record("Ugo").size(), 10u);
    EXPECT_EQ(Lines("Ugo"), 11u) << "each answer once";
    EXPECT_NE(ReadWholeFile(Server("Numerella.HoF")).bytes.find("Ugo"), std::string::npos);
    EXPECT_EQ(QDir(QString::fromStdString(Server(""))).entryList({"Numerella-Ugo-*.log"}).size(),
              1);
}

// A new folder of the share, without the marker: the first PC marks it by itself and the
// other, through the other mount, takes the same marker; both deliver. Without the marker
// again (a share mounted at the wrong place, a folder made anew), a PC that kept the
// class's identity writes nothing through either mount and says so, and delivers once the
// marker is back.
TEST_F(ClassShare, ANewFolderIsMarkedByTheFirstPcAndOneWithoutTheMarkerIsNotWritten) {
    ASSERT_TRUE(RemoveFile(Server(ProgramFiles::kContrassegno)));
    const std::vector<std::string> mounts = {"smb1", "sshfs"};
    for (const std::string& mount : mounts) {
        Finish(Player(At(mount), "Nina" + mount, 1));
    }
    const std::optional<std::string> marker = ClassRoot::MarkerOf(Server(""));
    ASSERT_TRUE(marker) << "marked by the first PC";
    // A client may show the marker missing for a while (sshfs keeps what it saw up to 20 s).
    for (std::size_t pc = 0; pc < mounts.size(); ++pc) {
        const std::string child = "Nina" + mounts[pc];
        for (int tries = 0; tries < 40 && Record(child).size() < 10; ++tries) {
            Finish(Again(pc, At(mounts[pc]), child, 0));
            if (Record(child).size() < 10) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        }
        EXPECT_EQ(Record(child).size(), 10u) << child;
        EXPECT_EQ(Lines(child), 11u) << "once";
    }
    EXPECT_EQ(ClassRoot::MarkerOf(Server("")), marker) << "one marker for the class";

    ASSERT_TRUE(RemoveFile(Server(ProgramFiles::kContrassegno)));
    std::this_thread::sleep_for(std::chrono::seconds(21));  // every client sees it gone
    for (std::size_t pc = 0; pc < mounts.size(); ++pc) {
        const std::string child = "Nina" + mounts[pc];
        const std::string out = Finish(Again(pc, At(mounts[pc]), child, 1));
        EXPECT_NE(out.find("non ha il contrassegno di questa classe"), std::string::npos) << out;
        EXPECT_NE(out.find("in attesa Progressi-" + child + ".tsv"), std::string::npos) << out;
        EXPECT_EQ(Record(child).size(), 10u) << "nothing written there";
    }
    EXPECT_FALSE(ClassRoot::MarkerOf(Server(""))) << "a PC that kept the identity marks nothing";
    std::ofstream(Server(ProgramFiles::kContrassegno), std::ios::binary) << *marker << "\n";
    for (std::size_t pc = 0; pc < mounts.size(); ++pc) {
        const std::string child = "Nina" + mounts[pc];
        for (int tries = 0; tries < 40 && Record(child).size() < 20; ++tries) {
            Finish(Again(pc, At(mounts[pc]), child, 0));
            if (Record(child).size() < 20) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        }
        EXPECT_EQ(Record(child).size(), 20u) << child;
        EXPECT_EQ(Lines(child), 21u) << "once";
    }
}

// Links planted on the server among the PCs' folders, as sshfs shows them: a "PC" that
// leads to a folder outside the class, and one that leads to another PC's folder. The
// class view through sshfs reads neither and names both; nothing is written through them.
TEST_F(ClassShare, LinksAmongThePcsFoldersAreNeitherReadNorWrittenThroughSshfs) {
    Finish(Player(At("sshfs"), "Olga", 1));
    ASSERT_EQ(Record("Olga").size(), 10u);
    QTemporaryDir outside;
    const std::string elsewhere = outside.path().toStdString() + "/";
    ::chmod(elsewhere.c_str(), 0755);
    const std::string planted =
        std::string(RecordLine::Header()) + "\n" +
        RecordLine::Of(Attempt{"Pirata", 46370.5, false, 2, 2, 4, Esito::Giusta, 900}) + "\n";
    std::ofstream(elsewhere + "Progressi-Pirata.tsv", std::ios::binary) << planted;
    std::filesystem::create_directory_symlink(elsewhere, Server("progressi/fuori"));
    LetturaClasse how;
    how.cartella = At("sshfs");
    how.oggi = 46370;
    const std::string pc = pcs_[0]->path().toStdString() + "/";
    ConLaCartella(ProgramFiles::Installed(pc + "Numerella", pc, pc), {"--cartella", At("sshfs")},
                  nullptr);  // the folder guarded as that PC guards it
    std::vector<std::string> names;
    Classe read;
    for (int tries = 0; tries < 40; ++tries) {  // until the client shows the new link
        read = LeggiClasse(how);
        if (std::find(read.avvisi.begin(), read.avvisi.end(),
                      std::string("progressi/fuori: ") + ProgramFiles::kCollegamento) !=
            read.avvisi.end()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    for (const AlunnoDellaClasse& row : read.alunni) {
        names.push_back(row.nome);
    }
    EXPECT_EQ(names, std::vector<std::string>{"Olga"});
    EXPECT_NE(std::find(read.avvisi.begin(), read.avvisi.end(),
                        std::string("progressi/fuori: ") + ProgramFiles::kCollegamento),
              read.avvisi.end());
    Finish(Again(0, At("sshfs"), "Olga", 1));
    EXPECT_EQ(ReadWholeFile(elsewhere + "Progressi-Pirata.tsv").bytes, planted);
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files).size(), 1);
}
