// A class folder on a real file server on this machine: a Samba share mounted twice
// through smbnetfs (two PCs) and once through sshfs, started by share.sh before these
// tests and stopped after them. Many PCs play at once, the share goes away and comes
// back, a PC dies holding a lock.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "game/Classe.h"
#include "store/FileLock.h"
#include "store/FileStore.h"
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
        // Every test starts from an empty class folder.
        QDir share(QString::fromStdString(mounts_["share"]));
        for (const QString& f : share.entryList(QDir::Files | QDir::Hidden)) {
            share.remove(f);
        }
    }
    std::string At(const std::string& mount) { return mounts_[mount] + "/"; }
    std::string Server(const std::string& name) { return mounts_["share"] + "/" + name; }

    // One PC playing: its own folder, a class folder, a child, games, training lines.
    QProcess* Player(const std::string& classFolder, const std::string& child, int games,
                     int training = 0) {
        auto* p = new QProcess;
        pcs_.emplace_back(std::make_unique<QTemporaryDir>());
        QStringList args{pcs_.back()->path(), QString::fromStdString(classFolder),
                         QString::fromStdString(child), QString::number(games)};
        if (training > 0) {
            args << QString::number(training);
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
        return p->readAllStandardOutput().toStdString();
    }
    std::vector<Attempt> Record(const std::string& child) {
        std::vector<Attempt> out;
        ProgressRecord::ForEachInFile(
            ProgramFiles::ProgressRecordPath(mounts_["share"] + "/", child), child,
            [&out](const Attempt& t) { out.push_back(t); });
        return out;
    }
    std::size_t Lines(const std::string& path) {
        std::size_t n = 0;
        ForEachLine(path, [&n](std::string_view) { ++n; });
        return n;
    }

    std::map<std::string, std::string> mounts_;
    std::vector<std::unique_ptr<QTemporaryDir>> pcs_;
    std::vector<std::unique_ptr<QProcess>> players_;
};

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
        EXPECT_EQ(Lines(Server("Progressi-" + child + ".tsv")), 31u) << "no torn line";
        for (std::size_t i = 1; i < record.size(); ++i) {
            EXPECT_LE(record[i - 1].when, record[i].when) << child << " in order";
        }
        const std::string training =
            ReadWholeFile(
                Server("Training-" + child + "-" + MyPro::DataCompatta(MyPro::Now()) + ".log"))
                .bytes;
        EXPECT_NE(training.find(child + " riga 3"), std::string::npos) << training;
    }
    LetturaClasse how;
    how.cartella = At("smb1");
    std::vector<std::string> names;
    for (const AlunnoDellaClasse& row : LeggiClasse(how).alunni) {
        names.push_back(row.nome);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Giulia", "Marco", "Sara"}));
}

// 25 PCs at once through the mounts, each with its own child.
TEST_F(ClassShare, TwentyFiveWritersAtOnceThroughTheMounts) {
    std::vector<QProcess*> all;
    const auto mount = [](int pc) { return pc % 2 == 0 ? std::string("sshfs") : "smb1"; };
    for (int pc = 0; pc < 25; ++pc) {
        all.push_back(Player(At(mount(pc)), "Alunno" + std::to_string(pc), 1));
    }
    for (QProcess* p : all) {
        Finish(p);
    }
    for (std::size_t pc = 0; pc < all.size(); ++pc) {
        Finish(Again(pc, At(mount(static_cast<int>(pc))), "Alunno" + std::to_string(pc), 0));
    }
    for (int pc = 0; pc < 25; ++pc) {
        const std::string child = "Alunno" + std::to_string(pc);
        EXPECT_EQ(Record(child).size(), 10u) << child;
    }
}

// Known to fail under load, for the same reason as below: each PC saves the hall of fame
// under its lock after reading it, but a FUSE client may hand it the file as it was
// seconds ago, and the save then leaves out another PC's entry.
TEST_F(ClassShare, DISABLED_EveryEntryOfPcsSavingTheHallOfFameAtOnce) {
    std::vector<QProcess*> all;
    for (int pc = 0; pc < 10; ++pc) {
        all.push_back(Player(At(pc % 2 == 0 ? "sshfs" : "smb1"), "Alunno" + std::to_string(pc), 1));
    }
    for (QProcess* p : all) {
        Finish(p);
    }
    const std::string hof = ReadWholeFile(Server("Numerella.HoF")).bytes;
    for (int pc = 0; pc < 10; ++pc) {
        EXPECT_NE(hof.find("Alunno" + std::to_string(pc) + " "), std::string::npos) << pc;
    }
}

// Known to fail, and why: the same child on two PCs at the same moment. The FUSE clients
// keep a file's size for a while (sshfs for 20 s, the kernel for 1 s), so a PC that takes
// the record's lock can still see an old end and write over the other PC's last lines.
// Appending to one shared file cannot be made safe over such clients; the record of a
// class needs a file per PC and child, merged when read.
TEST_F(ClassShare, DISABLED_TheSameChildOnTwoPcsAtOnce) {
    QProcess* a = Player(At("smb1"), "Luca", 3);
    QProcess* b = Player(At("sshfs"), "Luca", 3);
    Finish(a);
    Finish(b);
    Finish(Again(0, At("smb1"), "Luca", 0));
    Finish(Again(1, At("sshfs"), "Luca", 0));
    EXPECT_EQ(Record("Luca").size(), 60u);
    EXPECT_EQ(Lines(Server("Progressi-Luca.tsv")), 61u);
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

// A PC killed while it held the record's lock: the lock names a process that is gone,
// and the next PC takes it over at once.
TEST_F(ClassShare, AStaleLockOfAKilledCopyIsTakenOver) {
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    const std::string lock = At("smb1") + "Progressi-Pia.tsv.lock";
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    ASSERT_FALSE(SaveWholeFile(lock, std::to_string(child) + "\nNumerella\n" + host + "\n"));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string out = Finish(Player(At("smb2"), "Pia", 1));
    EXPECT_EQ(out.find("errore"), std::string::npos) << out;
    EXPECT_EQ(Record("Pia").size(), 10u);
    EXPECT_FALSE(FileExists(Server("Progressi-Pia.tsv.lock")));
}

}  // namespace
