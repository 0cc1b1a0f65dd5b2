// The class folder is the class's only while it holds the class's marker, and nothing
// inside it leads the program elsewhere: a share that is not mounted, a link planted in
// the PCs' folder, a folder of a stranger, accounts with another umask.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "Asked.h"
#include "ClassPc.h"
#include "game/Classe.h"
#include "game/Session.h"
#include "store/ClassRoot.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/Password.h"
#include "store/PcFolders.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/SettingsFile.h"
#include "support/Text1252.h"

namespace {

using namespace Numerella;
using NumerellaTest::ClassPc;

std::string ReadBytes(const std::string& path) {
    return ReadWholeFile(path).bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

PartitaFinita GiuliasGame() {
    return ClassPc::GiuliasGame();
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> out;
    for (const FolderEntry& e : EntriesIn(folder)) {
        out.push_back(e.name);
    }
    return out;
}

// The class folder is a mount point, as a technician sets up a computer room: the share
// (a folder of the "server", marked as the class's) bound on an empty folder of the PC.
struct MountedClass {
    QTemporaryDir pcDir, serverDir;
    std::string pc = pcDir.path().toStdString() + "/";
    std::string share = serverDir.path().toStdString() + "/share/";
    std::string aula = serverDir.path().toStdString() + "/aula/";
    bool mounted = false;
    MountedClass() {
        QDir().mkpath(QString::fromStdString(share));
        QDir().mkpath(QString::fromStdString(aula));
        ClassRoot::Mark(share);
    }
    ~MountedClass() {
        if (mounted) {
            ::umount2(aula.c_str(), MNT_DETACH);
        }
    }
    bool Mount() {
        mounted = ::mount(share.c_str(), aula.c_str(), nullptr, MS_BIND, nullptr) == 0;
        return mounted;
    }
    void Unmount() {
        ASSERT_EQ(::umount2(aula.c_str(), 0), 0);
        mounted = false;
    }
    ProgramFiles Files() const {
        return ConLaCartella(ProgramFiles::Installed(pc + "Numerella", pc, pc),
                             {"--cartella", aula}, nullptr);
    }
};

// The share goes (unmounted mid-week) while the folder it was mounted on stays: nothing
// lands in that empty folder of the PC, where it would lie hidden under the share once it
// is back; the child is told once, and everything reaches the share when it is mounted
// again, once and in order.
TEST(UnmountedShare, NothingGoesIntoTheEmptyFolderAndAllArrivesWhenItIsBack) {
    MountedClass c;
    if (!c.Mount()) {
        GTEST_SKIP() << "this machine does not let the tests bind a folder";
    }
    const ProgramFiles files = c.Files();
    {
        Session session(files, GameEnvironment::System());
        session.Judged(ClassPc::Answer("Giulia", 3, 0, 0));
        c.Unmount();
        ASSERT_TRUE(Names(c.aula).empty());
        for (int n = 1; n < 5; ++n) {
            session.Judged(ClassPc::Answer("Giulia", 3, n, n));
        }
        // The empty folder has no marker: the child is told that, and what to do.
        const std::vector<std::string> told = session.GameFinished(GiuliasGame(), {});
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("non ha il contrassegno di questa classe"), std::string::npos)
            << told[0];
        session.Judged(ClassPc::Answer("Giulia", 3, 5, 5));
        EXPECT_TRUE(session.GameFinished(GiuliasGame(), {}).empty()) << "told once";
        EXPECT_EQ(Names(c.aula), std::vector<std::string>{})
            << "the PC's own empty folder stays empty";
        ASSERT_TRUE(c.Mount());
    }
    Session next(c.Files(), GameEnvironment::System());  // the next start delivers
    std::vector<std::string> lines;
    ForEachLine(ProgramFiles::ProgressRecordPath(files.ClassRecordFolder(), "Giulia"),
                [&lines](std::string_view l) { lines.emplace_back(l); });
    ASSERT_EQ(lines.size(), 7u);  // the column names and six answers
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(lines[static_cast<std::size_t>(n + 1)],
                  RecordLine::Of(ClassPc::Answer("Giulia", 3, n, n)));
    }
    EXPECT_NE(ReadBytes(c.share + "Numerella.HoF").find("Giulia"), std::string::npos);
    EXPECT_TRUE(QDir(QString::fromStdString(files.SpoolFolder())).entryList(QDir::Files).empty());
}

// Which folder a PC takes as its class's, by the identity it kept and the marker found.
struct Marking {
    const char* name;
    const char*
        kept;  // the PC's settings: "" none, "same", "other", "elsewhere" (another folder's)
    const char* marker;  // "" none, "same", "other", or bytes that are no identity
    bool theClass;
    bool written;  // once the PC started: a new folder is marked by the first PC
};
class ClassMarker : public ::testing::TestWithParam<Marking> {};

TEST_P(ClassMarker, TellsTheClassFolderFromAnyOther) {
    const Marking& m = GetParam();
    ClassPc c;
    const std::string same = *ClassRoot::MarkerOf(c.classe);
    const std::string other = "0123456789abcdef0123456789abcdef";
    const std::string kept = std::string(m.kept) == "same"    ? same
                             : std::string(m.kept) == "other" ? other
                             : std::string(m.kept).empty()    ? std::string()
                                                              : other;
    {
        SettingsFile pcSettings(ProgramFiles::Installed(c.pc + "Numerella", c.pc, c.pc));
        const std::string keptFor = std::string(m.kept) == "elsewhere" ? "/mnt/altra/" : c.classe;
        if (!kept.empty()) {
            pcSettings.SetIdentita(keptFor, kept);
        }
    }
    const std::string marker = m.marker;
    if (marker.empty()) {
        ASSERT_TRUE(RemoveFile(c.classe + ProgramFiles::kContrassegno));
    } else if (marker == "other") {
        WriteBytes(c.classe + ProgramFiles::kContrassegno, other + "\n");
    } else if (marker != "same") {
        WriteBytes(c.classe + ProgramFiles::kContrassegno, marker);
    }
    const ProgramFiles files = c.Files();
    EXPECT_EQ(ClassRoot::IsTheClass(files.ClassFolder()), m.theClass);
    Session session(files, c.Env());
    session.Judged(ClassPc::Answer("Giulia", 3, 4, 1));
    EXPECT_EQ(c.RecordLines("Giulia").size(), m.written ? 2u : 0u);
    if (m.written && kept != same) {
        // Taken from the folder and kept for the next start.
        SettingsFile pcSettings(ProgramFiles::Installed(c.pc + "Numerella", c.pc, c.pc));
        EXPECT_EQ(pcSettings.Identita(files.ClassFolder()), *ClassRoot::MarkerOf(c.classe));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachCase, ClassMarker,
    ::testing::Values(Marking{"NewPcTakesTheMarker", "", "same", true, true},
                      Marking{"NewPcMarksAFolderWithoutMarker", "", "", false, true},
                      Marking{"KnownAndSame", "same", "same", true, true},
                      Marking{"KnownAndAnother", "same", "other", false, false},
                      Marking{"KnownAndNoMarker", "same", "", false, false},
                      Marking{"KeptForAnotherFolder", "elsewhere", "same", true, true},
                      Marking{"NewFolderForThisPc", "elsewhere", "", false, true},
                      Marking{"NotAnIdentity", "", "../../etc/passwd\n", false, false},
                      Marking{"EmptyMarker", "", "\n", false, false}),
    [](const auto& c) { return std::string(c.param.name); });

// A marker that is a link or a folder is no marker.
TEST(ClassMarkerFile, ALinkOrAFolderIsNone) {
    for (const bool link : {true, false}) {
        ClassPc c;
        const std::string marker = c.classe + ProgramFiles::kContrassegno;
        const std::string elsewhere = c.pc + "marker";
        std::filesystem::copy_file(marker, elsewhere);
        ASSERT_TRUE(RemoveFile(marker));
        if (link) {
            std::filesystem::create_symlink(elsewhere, marker);
        } else {
            std::filesystem::create_directory(marker);
        }
        EXPECT_FALSE(ClassRoot::IsTheClass(c.Files().ClassFolder())) << link;
        EXPECT_EQ(ClassRoot::Mark(c.Files().ClassFolder()), std::nullopt) << link;
    }
}

// The teacher's Setup confirmed: a folder without a marker on a PC that kept none becomes
// the class's; a PC that kept one does not mark the empty folder of a share that is not
// mounted.
TEST(SetupMarksTheFolder, OnlyWhereThePcKeptNoIdentity) {
    for (const bool kept : {false, true}) {
        ClassPc c;
        const std::string marker = c.classe + ProgramFiles::kContrassegno;
        const std::string identity = ReadBytes(marker);
        if (kept) {
            SettingsFile(ProgramFiles::Installed(c.pc + "Numerella", c.pc, c.pc))
                .SetIdentita(c.classe, identity.substr(0, 32));
        }
        ASSERT_TRUE(RemoveFile(marker));
        Session session(c.Files(), c.Env());
        session.SegnaLaCartella();
        EXPECT_EQ(FileExists(marker), !kept) << kept;
        session.Judged(ClassPc::Answer("Giulia", 3, 4, 1));
        EXPECT_EQ(c.RecordLines("Giulia").size(), kept ? 0u : 2u) << kept;
    }
}

// A folder that is the class folder's whose user planted links, with the program run as
// root: the PCs' folder and a PC's folder made links to folders only root may read, and a
// "PC" that is a link to another child's private folder. Nothing is written through them,
// nothing read through them reaches the shared hall of fame or the class's view, and the
// teacher is told what was passed over.
TEST(LinksInTheClassFolder, AreNeverGoneThroughAndTheTeacherIsTold) {
    ClassPc c;
    QTemporaryDir privateDir;
    const std::string secret = privateDir.path().toStdString() + "/segreta/";
    const std::string leaked = privateDir.path().toStdString() + "/privata/";
    QDir().mkpath(QString::fromStdString(secret));
    QDir().mkpath(QString::fromStdString(leaked));
    ::chmod(secret.c_str(), 0700);
    WriteBytes(leaked + HallOfFame::kOwnEntries,
               HallOfFameLine::Of("RIGA-PRIVATA", 46370.5, "12:00", 99) + "\r\n");
    WriteBytes(ProgramFiles::ProgressRecordPath(leaked, "Segreto"),
               std::string(RecordLine::Header()) + "\n" +
                   RecordLine::Of(ClassPc::Answer("Segreto", 2, 2, 1)) + "\n");
    const ProgramFiles files = c.Files();
    const std::string pcs = c.classe + ProgramFiles::kRecordsOfThePcs;
    QDir().mkpath(QString::fromStdString(pcs));
    std::filesystem::create_directory_symlink(leaked, pcs + "leak");
    const std::string own = files.ClassRecordFolder();
    std::filesystem::create_directory_symlink(secret, own.substr(0, own.size() - 1));
    {
        Session session(files, c.Env());
        session.Judged(ClassPc::Answer("Giulia", 3, 4, 1));
        session.GameFinished(GiuliasGame(), {});
    }
    EXPECT_TRUE(Names(secret).empty()) << "nothing written through the PC's folder";
    const std::string hof = ReadBytes(c.classe + "Numerella.HoF");
    EXPECT_EQ(hof.find("RIGA-PRIVATA"), std::string::npos);
    Session teacher(files, c.Env());
    LetturaClasse how = teacher.LetturaDellaClasse();
    how.oggi = 46370;
    for (const Classe& read : {LeggiClasse(how), teacher.LeggiLaClasse(how).result()}) {
        for (const AlunnoDellaClasse& a : read.alunni) {
            EXPECT_NE(a.nome, "Segreto");
        }
        const std::string link = std::string(ProgramFiles::kCollegamento);
        EXPECT_NE(std::find(read.avvisi.begin(), read.avvisi.end(), "progressi/leak: " + link),
                  read.avvisi.end());
        EXPECT_NE(std::find(read.avvisi.begin(), read.avvisi.end(),
                            "progressi/" + files.Station() + ": " + link),
                  read.avvisi.end());
    }
    const std::vector<std::string> names = teacher.NomiClasse();
    EXPECT_EQ(std::find(names.begin(), names.end(), "Segreto"), names.end());

    // The PCs' folder itself a link to a folder only root may write: refused as well.
    std::filesystem::remove_all(pcs);
    std::filesystem::create_directory_symlink(secret, pcs.substr(0, pcs.size() - 1));
    {
        Session session(files, c.Env());
        session.Judged(ClassPc::Answer("Giulia", 3, 5, 2));
    }
    EXPECT_TRUE(Names(secret).empty());
}

// A folder among the PCs' folders that belongs to nobody of the class (another owner,
// another group, in a class folder that not everybody may write) is passed over and told.
TEST(StrangersFolder, IsPassedOverAndTold) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    ClassPc c;
    c.Files();  // the folder guarded, as at the PC's start
    const std::string pcs = c.classe + ProgramFiles::kRecordsOfThePcs;
    const std::string stranger = pcs + "estranea/";
    QDir().mkpath(QString::fromStdString(stranger));
    ::chmod(c.classe.c_str(), 0755);
    WriteBytes(ProgramFiles::ProgressRecordPath(stranger, "Intruso"),
               std::string(RecordLine::Header()) + "\n" +
                   RecordLine::Of(ClassPc::Answer("Intruso", 2, 2, 1)) + "\n");
    ASSERT_EQ(::chown(stranger.c_str(), 54321, 54321), 0);
    std::vector<std::string> skipped;
    EXPECT_TRUE(PcFoldersOf(c.classe, &skipped).empty());
    EXPECT_EQ(skipped, std::vector<std::string>{std::string("progressi/estranea: ") +
                                                ProgramFiles::kEstranea});
    EXPECT_EQ(ReadWholeFile(ProgramFiles::ProgressRecordPath(stranger, "Intruso")).status,
              ReadStatus::Unreadable)
        << "nor is anything opened through it";
    // In a class folder that every account may write, every account is of the class.
    ::chmod(c.classe.c_str(), 0777);
    EXPECT_EQ(PcFoldersOf(c.classe).size(), 1u);
}

// Two children's accounts on the PCs of a class folder that every account may write, each
// with umask 022: the first makes the PCs' folder, and the second can still make its own
// folder there, because what the program makes takes the class folder's write bits. A
// PCs' folder that an account may not write says which folder and why, not "unreachable".
class TwoAccounts : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0 || !QFile::exists("/usr/bin/setpriv")) {
            GTEST_SKIP() << "needs root and setpriv to play as two accounts";
        }
        QDir().mkpath(QString::fromStdString(classe));
        ::chmod(server.path().toStdString().c_str(), 0755);
        ::chmod(pcs.path().toStdString().c_str(), 0755);
        ::chmod(classe.c_str(), 0777);
        ASSERT_TRUE(ClassRoot::Mark(classe));
    }
    // Plays a game as the account uid, with umask 022; what the player printed.
    std::string Play(unsigned uid, const std::string& name) {
        const std::string pc = pcs.path().toStdString() + "/" + std::to_string(uid);
        QDir().mkpath(QString::fromStdString(pc));
        EXPECT_EQ(::chown(pc.c_str(), uid, uid), 0);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(pc));
        p.setProcessEnvironment(env);
        p.start("/bin/sh",
                {"-c",
                 "umask 022 && exec setpriv --reuid=" + QString::number(uid) +
                     " --regid=" + QString::number(uid) + " --clear-groups \"$0\" \"$@\"",
                 NUMERELLA_CLASS_PLAYER, QString::fromStdString(pc), QString::fromStdString(classe),
                 QString::fromStdString(name), "1"});
        EXPECT_TRUE(p.waitForFinished(60'000));
        return p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
    }
    QTemporaryDir server, pcs;
    std::string classe = server.path().toStdString() + "/classe/";
};

TEST_F(TwoAccounts, EachMakesItsFolderWhateverTheFirstOneMade) {
    const std::string first = Play(40001, "Anna");
    ASSERT_EQ(first.find("errore"), std::string::npos) << first;
    struct stat st {};
    ASSERT_EQ(::stat((classe + "progressi").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u) << "the class folder's write bits, not the umask's";
    const std::string second = Play(40002, "Bruno");
    EXPECT_EQ(second.find("errore"), std::string::npos) << second;
    EXPECT_EQ(second.find("in attesa"), std::string::npos) << second;
    EXPECT_EQ(ProgressRecord::RecordFilesIn(classe).size(), 2u);
}

TEST_F(TwoAccounts, APcsFolderThatCannotBeMadeIsToldPlainly) {
    QDir().mkpath(QString::fromStdString(classe + "progressi"));
    ::chmod((classe + "progressi").c_str(), 0755);  // made by root, before this version
    const std::string said = Play(40003, "Carla");
    EXPECT_NE(said.find("Impossibile creare la cartella " + classe + "progressi/"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("non ha il permesso di scrivere in " + classe + "progressi/"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("non \xE8 raggiungibile"), std::string::npos) << said;
    EXPECT_NE(said.find("in attesa"), std::string::npos) << "kept on the PC: " << said;
}

// "Cancella" in a class folder where a PC's file of entries is a named pipe and another
// "PC" is a link: the files it can empty are emptied together with the shared file, the
// pipe and the link are left as they are, the teacher is told which file kept its entries,
// and the list shows what the files hold.
TEST(EmptyingTheClassHallOfFame, EmptiesWhatItCanAllTogetherAndNamesTheRest) {
    ClassPc c;
    const ProgramFiles files = c.Files();
    const std::string pcs = c.classe + ProgramFiles::kRecordsOfThePcs;
    for (const char* pc : {"aula-1", "aula-2", "aula-3"}) {
        QDir().mkpath(QString::fromStdString(pcs + pc));
    }
    WriteBytes(pcs + "aula-1/" + HallOfFame::kOwnEntries,
               HallOfFameLine::Of("Anna", 46370.5, "12:00", 80) + "\r\n");
    ASSERT_EQ(::mkfifo((pcs + "aula-2/" + HallOfFame::kOwnEntries).c_str(), 0644), 0);
    QTemporaryDir elsewhere;
    const std::string outside = elsewhere.path().toStdString() + "/";
    WriteBytes(outside + HallOfFame::kOwnEntries,
               HallOfFameLine::Of("Esterno", 46370.5, "12:00", 70) + "\r\n");
    std::filesystem::create_directory_symlink(outside, pcs + "aula-4");
    WriteBytes(c.classe + "Numerella.HoF",
               HallOfFameLine::Of("Bruno", 46370.5, "12:00", 60) + "\r\n");

    Session session(files, c.Env());
    ASSERT_EQ(session.HallOfFameAttuale().Count(), 2u);  // Anna's and Bruno's
    const std::optional<std::string> told = session.SvuotaHallOfFame({});
    ASSERT_TRUE(told);
    EXPECT_EQ(*told, std::string(HallOfFame::kNonSvuotati) + "progressi/aula-2/Numerella.HoF");
    EXPECT_EQ(ReadBytes(pcs + "aula-1/" + HallOfFame::kOwnEntries), "");
    EXPECT_EQ(ReadBytes(c.classe + "Numerella.HoF"), "");
    EXPECT_NE(ReadBytes(outside + HallOfFame::kOwnEntries), "") << "nothing through the link";
    struct stat st {};
    ASSERT_EQ(::lstat((pcs + "aula-2/" + HallOfFame::kOwnEntries).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(session.HallOfFameAttuale().Count(), 0u);
}

// A shared file that can be read but not replaced (a file mounted on its name, which no
// rename replaces): nothing is emptied, and the list shows what the files hold, not an
// empty list until the next start.
TEST(EmptyingTheClassHallOfFame, IsNothingAtAllWhenTheSharedFileCannotBeReplaced) {
    ClassPc c;
    const ProgramFiles files = c.Files();
    const std::string own = c.classe + ProgramFiles::kRecordsOfThePcs + "aula-1/";
    QDir().mkpath(QString::fromStdString(own));
    const std::string anna = HallOfFameLine::Of("Anna", 46370.5, "12:00", 80) + "\r\n";
    WriteBytes(own + HallOfFame::kOwnEntries, anna);
    const std::string shared = c.classe + "Numerella.HoF";
    WriteBytes(shared, anna);
    WriteBytes(c.pc + "copia.HoF", anna);
    if (::mount((c.pc + "copia.HoF").c_str(), shared.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "this machine does not let the tests bind a file";
    }
    Session session(files, c.Env());
    ASSERT_EQ(session.HallOfFameAttuale().Count(), 1u);
    const std::optional<std::string> told = session.SvuotaHallOfFame({});
    ::umount2(shared.c_str(), MNT_DETACH);
    EXPECT_EQ(told, CannotCreate(shared));
    EXPECT_EQ(ReadBytes(own + HallOfFame::kOwnEntries), anna) << "all or nothing";
    EXPECT_EQ(session.HallOfFameAttuale().Count(), 1u) << "the list is what the files hold";
}

// A folder or a link where the hall of fame's lock goes: the answers are delivered as ever,
// and the child's PC says what stands in the way, once, not that the share went.
TEST(SomethingAtTheHallOfFamesLock, IsToldForWhatItIs) {
    for (const bool link : {false, true}) {
        ClassPc c;
        const ProgramFiles files = c.Files();
        const std::string lock = c.classe + "Numerella.HoF.lock";
        if (link) {
            std::filesystem::create_symlink(c.pc, lock);
        } else {
            QDir().mkpath(QString::fromStdString(lock));
        }
        Session session(files, c.Env());
        session.Judged(ClassPc::Answer("Giulia", 3, 4, 1));
        const std::vector<std::string> told = session.GameFinished(GiuliasGame(), {});
        ASSERT_EQ(told.size(), 1u) << link;
        EXPECT_EQ(told[0],
                  std::string(HallOfFame::kBloccoNonValido) + lock + HallOfFame::kBloccoDaTogliere);
        EXPECT_EQ(c.RecordLines("Giulia").size(), 2u) << "the answer is in the class folder";
        EXPECT_TRUE(session.GameFinished(GiuliasGame(), {}).empty()) << "told once";
    }
}

// Only names a child could have typed are offered as the class's: not those of records
// planted with control characters, bytes that are no UTF-8, a path, or characters the name
// box does not take.
struct Offered {
    const char* name;
    bool offered;
};
class ClassNamesOffered : public ::testing::TestWithParam<Offered> {};
TEST_P(ClassNamesOffered, OnlyWhatAChildCouldHaveTyped) {
    EXPECT_EQ(NomeDigitabile(GetParam().name), GetParam().offered);
    ClassPc c;
    const std::string other = c.classe + ProgramFiles::kRecordsOfThePcs + "altro-pc/";
    QDir().mkpath(QString::fromStdString(other));
    Attempt t = ClassPc::Answer(GetParam().name, 2, 3, 1);
    WriteBytes(other + "Progressi-x.tsv",
               std::string(RecordLine::Header()) + "\n" + RecordLine::Of(t) + "\n");
    WriteBytes(other + "Progressi-Marta.tsv",
               std::string(RecordLine::Header()) + "\n" +
                   RecordLine::Of(ClassPc::Answer("Marta", 2, 3, 1)) + "\n");
    Session session(c.Files(), c.Env());
    const std::vector<std::string> names = session.NomiClasse();
    EXPECT_EQ(names.size(), GetParam().offered ? 2u : 1u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Marta"), names.end());
}
INSTANTIATE_TEST_SUITE_P(
    EachName, ClassNamesOffered,
    ::testing::Values(Offered{"Giulia", true}, Offered{"\xC3\x89lodie D'Amico", true},
                      Offered{"Gi\x01ulia", false}, Offered{"Latin\xE8", false},
                      Offered{"../../etc/passwd", false}, Offered{"a\\b", false},
                      Offered{"\xE5\x90\x8D", false},           // not in the box
                      Offered{"Abcdefghijklmnopqrstu", false},  // 21
                      Offered{"Abcdefghijklmnopqrst", true}));

// A record whose file name came from a share of another character set (Latin-1) is read
// under its name: the child is in the class's view and in their own progress.
TEST(LatinFileName, IsReadUnderItsDecodedName) {
    ClassPc c;
    const ProgramFiles files = c.Files();
    const std::string other = c.classe + ProgramFiles::kRecordsOfThePcs + "altro-pc/";
    QDir().mkpath(QString::fromStdString(other));
    WriteBytes(other + "Progressi-Latin\xE8.tsv",
               std::string(RecordLine::Header()) + "\n" +
                   RecordLine::Of(ClassPc::Answer("Latin\xC3\xA8", 2, 3, 1)) + "\n");
    EXPECT_EQ(ProgramFiles::PlayerOfRecordFile("Progressi-Latin\xE8.tsv"), "Latin\xC3\xA8");
    Session session(files, c.Env());
    EXPECT_EQ(SommarioDi(session, "Latin\xC3\xA8").Fact(2, 3).attempts, 1u);
    LetturaClasse how = session.LetturaDellaClasse();
    how.oggi = 46370;
    const Classe read = session.LeggiLaClasse(how).result();
    ASSERT_EQ(read.alunni.size(), 1u);
    EXPECT_EQ(read.alunni[0].nome, "Latin\xC3\xA8");
}

// Dates: a day its month does not have is no date; an answer dated in the future counts
// as of today, and the teacher is told of the child's record.
TEST(RecordDates, ImpossibleOnesAreNoDatesAndFutureOnesAreToday) {
    const auto at = [](const char* when) {
        return RecordLine::Parse(std::string("Anna\t") + when + "\tgioco\t3\t4\t12\tgiusta\t1500");
    };
    EXPECT_FALSE(at("2026-02-31 10:00:00"));
    EXPECT_FALSE(at("2026-04-31 10:00:00"));
    EXPECT_FALSE(at("2023-02-29 10:00:00"));
    EXPECT_FALSE(at("2100-02-29 10:00:00"));
    EXPECT_TRUE(at("2024-02-29 10:00:00"));
    EXPECT_TRUE(at("2000-02-29 10:00:00"));
    EXPECT_TRUE(at("2026-12-31 23:59:59"));

    ClassPc c;
    const std::string other = c.classe + ProgramFiles::kRecordsOfThePcs + "altro-pc/";
    QDir().mkpath(QString::fromStdString(other));
    WriteBytes(other + "Progressi-Anna.tsv",
               std::string(RecordLine::Header()) + "\n" +
                   "Anna\t9999-12-31 10:00:00\tgioco\t3\t4\t12\tgiusta\t1500\n");
    WriteBytes(other + "Progressi-Bruno.tsv",
               std::string(RecordLine::Header()) + "\n" +
                   RecordLine::Of(ClassPc::Answer("Bruno", 2, 3, 1)) + "\n");
    Session session(c.Files(), c.Env());
    LetturaClasse how = session.LetturaDellaClasse();
    how.oggi = 46370;
    const Classe read = session.LeggiLaClasse(how).result();
    ASSERT_EQ(read.alunni.size(), 2u);
    EXPECT_EQ(read.alunni[0].ultimo, 46370) << "not 31/12/9999";
    EXPECT_TRUE(read.alunni[0].dateFuture);
    EXPECT_EQ(read.alunni[0].risposte7, 1u);
    EXPECT_FALSE(read.alunni[1].dateFuture);
    EXPECT_EQ(read.avvisi, std::vector<std::string>{std::string("Anna") + kDateFuture});
}

// The class's settings made unreadable to a child's account (a normal user's chmod 000):
// the PC that saw a password keeps the teacher's windows shut; it does not open them.
TEST_F(TwoAccounts, AClassSettingsFileThatCannotBeReadKeepsThePasswordsWindowsShut) {
    {
        SettingsFile teacher(ConLaCartella(
            ProgramFiles::Installed(classe + "../maestra", classe + "../", classe + "../"),
            {"--cartella", classe}, nullptr));
        ASSERT_FALSE(teacher.WritePasswordDigest(PasswordDigest("maestrina")));
    }
    ::chmod((classe + "Numerella.Ini").c_str(), 0644);
    EXPECT_NE(Play(40010, "Dora").find("guardia 1"), std::string::npos);
    ::chmod((classe + "Numerella.Ini").c_str(), 0);
    const std::string said = Play(40010, "Dora");
    EXPECT_NE(said.find("guardia 2"), std::string::npos) << said;
}

// Names as a listing gives them: what is not UTF-8 is read as Windows-1252, and no control
// character reaches a window.
struct Shown {
    std::string bytes, shown;
    bool utf8;
};
class NamesShown : public ::testing::TestWithParam<Shown> {};
TEST_P(NamesShown, AsAPersonCanReadThem) {
    EXPECT_EQ(IsUtf8(GetParam().bytes), GetParam().utf8);
    EXPECT_EQ(Mostrabile(GetParam().bytes), GetParam().shown);
}
INSTANTIATE_TEST_SUITE_P(
    EachName, NamesShown,
    ::testing::Values(Shown{"Giulia", "Giulia", true},
                      Shown{"Latin\xC3\xA8", "Latin\xC3\xA8", true},
                      Shown{"Latin\xE8", "Latin\xC3\xA8", false},  // Latin-1
                      Shown{"a\nb\x7F", "a?b?", true}, Shown{"c1\xC2\x85x", "c1?x", true},
                      Shown{"\xC0\xAF", "\xC3\x80\xC2\xAF", false},                  // overlong '/'
                      Shown{"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", false},  // surrogate
                      Shown{"\xE2\x82", "\xC3\xA2\xE2\x80\x9A", false},              // cut short
                      Shown{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true}));

}  // namespace
