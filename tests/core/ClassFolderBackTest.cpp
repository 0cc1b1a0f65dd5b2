// A class folder that goes and comes back, a new one that works without the teacher's
// Setup, one at a mount point with the share not mounted, and one refused for its marker:
// what the PC delivers, what it marks, and what it says.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ClassPc.h"
#include "game/Session.h"
#include "store/ClassRoot.h"
#include "store/FileStore.h"
#include "store/MountPoints.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/SettingsFile.h"
#include "support/Text1252.h"

namespace {

using namespace Numerella;
using NumerellaTest::ClassPc;
using Told = std::vector<std::string>;

std::string ReadBytes(const std::string& path) {
    return ReadWholeFile(path).bytes;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::size_t Waiting(const ProgramFiles& files) {
    return static_cast<std::size_t>(
        QDir(QString::fromStdString(files.SpoolFolder())).entryList(QDir::Files).size());
}

// The share goes at the game's end and comes back later: a try delivers everything that
// waited without another answer, and the child hears it once; a second time away is told
// again, and its coming back again.
TEST(FolderBack, ATryDeliversWhatWaitedWithoutANewAnswerAndSaysSoOnce) {
    ClassPc c;
    Session session(c.Files(), c.Env());
    session.Judged(ClassPc::Answer("Giulia", 3, 0, 0));
    c.Unreachable();
    for (int n = 1; n < 4; ++n) {
        session.Judged(ClassPc::Answer("Giulia", 3, n, n));
    }
    EXPECT_EQ(session.GameFinished(ClassPc::GiuliasGame(), {}),
              Told{ProgressRecord::kNonRaggiungibile});
    EXPECT_TRUE(session.RiprovaLaConsegna().empty()) << "still away: nothing to say";
    EXPECT_GT(Waiting(c.Files()), 0u);
    c.Reachable();
    EXPECT_EQ(session.RiprovaLaConsegna(), Told{Session::kDiNuovoRaggiungibile});
    EXPECT_EQ(c.RecordLines("Giulia").size(), 5u) << "the column names and four answers";
    EXPECT_TRUE(Contains(ReadBytes(c.classe + "Numerella.HoF"), "Giulia"));
    EXPECT_EQ(QDir(QString::fromStdString(c.classe)).entryList({"Numerella-Giulia-*.log"}).size(),
              1);
    EXPECT_EQ(Waiting(c.Files()), 0u);
    EXPECT_TRUE(session.RiprovaLaConsegna().empty()) << "told once";
    EXPECT_EQ(session.CartellaNonRaggiungibile(), "");

    // Away again, and back at the next game's end: the game's end says it.
    c.Unreachable();
    session.Judged(ClassPc::Answer("Giulia", 3, 4, 4));
    EXPECT_EQ(session.GameFinished(ClassPc::GiuliasGame(), {}),
              Told{ProgressRecord::kNonRaggiungibile});
    c.Reachable();
    session.Judged(ClassPc::Answer("Giulia", 3, 5, 5));
    EXPECT_EQ(session.GameFinished(ClassPc::GiuliasGame(), {}),
              Told{Session::kDiNuovoRaggiungibile});
    EXPECT_TRUE(session.RiprovaLaConsegna().empty());
    EXPECT_EQ(c.RecordLines("Giulia").size(), 7u);
}

// The folder goes and comes back in the middle of a game: what waited went (by a try, or
// with the next answer), and the game's end says nothing that is no longer true.
TEST(FolderBack, AwayAndBackWithinAGameLeavesNoWarning) {
    for (const bool byATry : {true, false}) {
        ClassPc c;
        Session session(c.Files(), c.Env());
        session.Judged(ClassPc::Answer("Giulia", 3, 0, 0));
        c.Unreachable();
        session.Judged(ClassPc::Answer("Giulia", 3, 1, 1));
        session.Judged(ClassPc::Answer("Giulia", 3, 2, 2));
        c.Reachable();
        if (byATry) {
            EXPECT_TRUE(session.RiprovaLaConsegna().empty()) << "the child was never told";
        }
        session.Judged(ClassPc::Answer("Giulia", 3, 3, 3));
        EXPECT_TRUE(session.GameFinished(ClassPc::GiuliasGame(), {}).empty()) << byATry;
        EXPECT_EQ(c.RecordLines("Giulia").size(), 5u) << byATry;
        EXPECT_EQ(Waiting(c.Files()), 0u) << byATry;
    }
}

// A new, empty class folder chosen on the command line: the first PC marks it and keeps
// its identity, the next takes the same one; both write there. A folder that is not there
// is neither made nor marked.
TEST(NewClassFolder, WorksWithoutSetupOnEveryPc) {
    QTemporaryDir server, pc1, pc2;
    const std::string classe = server.path().toStdString() + "/nuova/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(classe)));
    const auto files = [&classe](const QTemporaryDir& pc) {
        const std::string own = pc.path().toStdString() + "/";
        return ConLaCartella(ProgramFiles::Installed(own + "Numerella", own, own),
                             {"--cartella", classe}, nullptr);
    };
    std::optional<std::string> identity;
    for (const QTemporaryDir* pc : {&pc1, &pc2}) {
        const ProgramFiles f = files(*pc);
        Session session(f, GameEnvironment::System());
        session.Judged(ClassPc::Answer("Giulia", 3, 1, 1));
        EXPECT_TRUE(session.GameFinished(ClassPc::GiuliasGame(), {}).empty());
        if (!identity) {
            identity = ClassRoot::MarkerOf(classe);
            ASSERT_TRUE(identity);
        }
        EXPECT_EQ(ClassRoot::MarkerOf(classe), identity) << "marked once";
        const std::string own = pc->path().toStdString() + "/";
        EXPECT_EQ(SettingsFile(ProgramFiles::Installed(own + "Numerella", own, own))
                      .Identita(f.ClassFolder()),
                  *identity);
        EXPECT_TRUE(FileExists(ProgramFiles::ProgressRecordPath(f.ClassRecordFolder(), "Giulia")));
    }

    const std::string missing = server.path().toStdString() + "/manca/";
    const std::string own = pc1.path().toStdString() + "/";
    Session session(ConLaCartella(ProgramFiles::Installed(own + "Numerella", own, own),
                                  {"--cartella", missing}, nullptr),
                    GameEnvironment::System());
    session.Judged(ClassPc::Answer("Giulia", 3, 1, 1));
    EXPECT_TRUE(session.RiprovaLaConsegna().empty());
    EXPECT_FALSE(QDir(QString::fromStdString(missing)).exists());
}

// The system's tables as a test gives them: an fstab naming some mount points, and the
// kernel's real mountinfo; the system's again afterwards.
struct KnownMountPoints {
    QTemporaryDir dir;
    explicit KnownMountPoints(const std::vector<std::string>& points) {
        std::ofstream fstab(dir.path().toStdString() + "/fstab");
        fstab << "# the test's own\n";
        for (const std::string& point : points) {
            fstab << "//server/scuola " << point << " cifs noauto,user 0 0\n";
        }
        ClassRoot::UseMountSources(
            {dir.path().toStdString() + "/fstab", {}, {}, "/proc/self/mountinfo"});
    }
    ~KnownMountPoints() { ClassRoot::UseMountSources(MountSources::System()); }
};

// The PC's own folder where fstab mounts the school's share, with the share not mounted: a
// new PC marks nothing there and writes nothing there, not even beside a marker someone
// left in it, and says which share is missing; the teacher's "--adotta" refuses it. Once
// the share is mounted there (a bind mount stands for it), all that waited arrives.
TEST(UnmountedMountPoint, IsNeverMarkedNorWrittenAndTheShareMissingIsNamed) {
    QTemporaryDir pcDir, serverDir;
    const std::string aula = serverDir.path().toStdString() + "/aula";
    const std::string share = serverDir.path().toStdString() + "/share/";
    const std::string classe = aula + "/classe/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(classe)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(share + "classe")));
    ASSERT_TRUE(ClassRoot::Mark(share + "classe/"));
    KnownMountPoints known({aula});
    const std::string pc = pcDir.path().toStdString() + "/";
    const ProgramFiles own = ProgramFiles::Installed(pc + "Numerella", pc, pc);
    const ProgramFiles files = ConLaCartella(own, {"--cartella", classe}, nullptr);

    EXPECT_EQ(ClassRoot::Mark(classe), std::nullopt);
    const std::optional<Adozione> adottata = AdottaLaCartella(own, {"--adotta", classe});
    ASSERT_TRUE(adottata);
    EXPECT_EQ(adottata->esito, 1);
    EXPECT_TRUE(Contains(adottata->testo, Utf8ToCp1252(aula))) << adottata->testo;
    {
        Session session(files, GameEnvironment::System());
        session.Judged(ClassPc::Answer("Giulia", 3, 1, 1));
        const Told told = session.GameFinished(ClassPc::GiuliasGame(), {});
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(Contains(told[0], "la condivisione " + aula + " non \xE8 montata")) << told[0];
        EXPECT_EQ(session.CartellaNonRaggiungibile(), told[0]);
        EXPECT_TRUE(QDir(QString::fromStdString(classe)).isEmpty()) << "not even a marker";

        // A marker left there by hand is none while the share is not mounted.
        std::filesystem::copy_file(share + "classe/" + ProgramFiles::kContrassegno,
                                   classe + ProgramFiles::kContrassegno);
        session.Judged(ClassPc::Answer("Giulia", 3, 2, 2));
        session.RiprovaLaConsegna();
        EXPECT_EQ(
            QDir(QString::fromStdString(classe)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{ProgramFiles::kContrassegno});
        std::filesystem::remove(classe + ProgramFiles::kContrassegno);

        if (::mount(share.c_str(), aula.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            GTEST_SKIP() << "this machine does not let the tests bind a folder";
        }
        EXPECT_EQ(session.RiprovaLaConsegna(), Told{Session::kDiNuovoRaggiungibile});
        EXPECT_EQ(session.CartellaNonRaggiungibile(), "");
        ::umount2(aula.c_str(), MNT_DETACH);
    }
    std::vector<std::string> lines;
    ForEachLine(ProgramFiles::ProgressRecordPath(
                    share + "classe/progressi/" + files.Station() + "/", "Giulia"),
                [&lines](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(lines.size(), 3u) << "the column names and both answers";
}

// Why a class folder is refused, in the child's message after the game, in the text a view
// shows, when the teacher's windows stay shut, and first in "Classe"'s notes.
struct Refusal {
    const char* name;
    const char* how;  // "nomarker", "other", "away"
    std::vector<const char*> says;
};
class RefusedFolder : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedFolder, SaysWhyAndWhatToDo) {
    const Refusal& r = GetParam();
    ClassPc c;
    {
        Session first(c.Files(), c.Env());  // this PC keeps the class's identity
        first.Judged(ClassPc::Answer("Giulia", 3, 0, 0));
    }
    const std::string how = r.how;
    const std::string marker = c.classe + ProgramFiles::kContrassegno;
    if (how == "nomarker") {
        ASSERT_TRUE(RemoveFile(marker));
    } else if (how == "other") {
        std::ofstream(marker, std::ios::trunc) << "0123456789abcdef0123456789abcdef\n";
    } else {
        c.Unreachable();
    }
    Session session(c.Files(), c.Env());
    session.Judged(ClassPc::Answer("Giulia", 3, 1, 1));
    const Told told = session.GameFinished(ClassPc::GiuliasGame(), {});
    ASSERT_EQ(told.size(), 1u);
    for (const char* part : r.says) {
        EXPECT_TRUE(Contains(told[0], part)) << told[0];
    }
    const std::string motivo = session.CartellaNonRaggiungibile();
    EXPECT_EQ(motivo, told[0]);
    if (how == "away") {
        EXPECT_EQ(told[0], ProgressRecord::kNonRaggiungibile);
        EXPECT_EQ(session.PasswordNonLeggibile(), Session::kPasswordNonLeggibile);
        return;
    }
    EXPECT_TRUE(Contains(told[0], ProgramFiles::kContrassegno));
    EXPECT_EQ(session.PasswordNonLeggibile(),
              "La password della classe non si pu\xF2 leggere. " + motivo);
    QFuture<Classe> reading = session.LeggiLaClasse(session.LetturaDellaClasse());
    reading.waitForFinished();
    ASSERT_FALSE(reading.result().avvisi.empty());
    EXPECT_EQ(reading.result().avvisi.front(), Cp1252ToUtf8(motivo));
    EXPECT_FALSE(FileExists(marker) && how == "nomarker") << "a PC that kept one marks nothing";
}

INSTANTIATE_TEST_SUITE_P(
    EachCase, RefusedFolder,
    ::testing::Values(Refusal{"NoMarker",
                              "nomarker",
                              {"non ha il contrassegno di questa classe",
                               "forse la condivisione non \xE8 montata", "--adotta", "Chiedete"}},
                      Refusal{"AnotherClassMarker",
                              "other",
                              {"ha il contrassegno di un'altra classe", "Setup e OK", "--adotta"}},
                      Refusal{"Away", "away", {"non \xE8 raggiungibile"}}),
    [](const auto& c) { return std::string(c.param.name); });

// "Numerella --adotta <cartella>": what the technician is told, and what it does.
struct Adoption {
    const char* name;
    const char* folder;  // under the test's server: "nuova" exists, "marcata" is marked
    bool withFolder;
    int esito;
    const char* says;
};
class Adopt : public ::testing::TestWithParam<Adoption> {};

TEST_P(Adopt, MarksTheFolderOrSaysWhyNot) {
    const Adoption& a = GetParam();
    QTemporaryDir server, pc;
    const std::string root = server.path().toStdString() + "/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "nuova")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "marcata")));
    const std::optional<std::string> marked = ClassRoot::Mark(root + "marcata/");
    ASSERT_TRUE(marked);
    const std::string own = pc.path().toStdString() + "/";
    const ProgramFiles files = ProgramFiles::Installed(own + "Numerella", own, own);
    const std::string folder = root + a.folder;
    std::vector<std::string> args{"--adotta"};
    if (a.withFolder) {
        args.push_back(folder);
    }
    const std::optional<Adozione> done = AdottaLaCartella(files, args);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->esito, a.esito);
    EXPECT_TRUE(Contains(done->testo, a.says)) << done->testo;
    const std::optional<std::string> there = ClassRoot::MarkerOf(folder + "/");
    EXPECT_EQ(there.has_value(), a.esito == 0);
    if (a.esito == 0) {
        EXPECT_EQ(SettingsFile(files).Identita(folder + "/"), *there);
        if (std::string(a.folder) == "marcata") {
            EXPECT_EQ(there, marked) << "the class's identity stays";
        }
    }
    EXPECT_FALSE(QDir(QString::fromStdString(root + "manca")).exists());
}

INSTANTIATE_TEST_SUITE_P(
    EachCase, Adopt,
    ::testing::Values(Adoption{"New", "nuova", true, 0, "\xE8 ora la cartella della classe"},
                      Adoption{"AlreadyMarked", "marcata", true, 0, "era gi\xE0"},
                      Adoption{"Missing", "manca", true, 1, "non esiste"},
                      Adoption{"NoFolderGiven", "nuova", false, 2, "Uso: Numerella --adotta"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(Adopt, WithoutTheOptionNothingHappens) {
    QTemporaryDir pc;
    const std::string own = pc.path().toStdString() + "/";
    EXPECT_EQ(AdottaLaCartella(ProgramFiles::Installed(own + "Numerella", own, own),
                               {"--cartella", "/tmp"}),
              std::nullopt);
}

#ifdef NUMERELLA_PROGRAM_PATH
// The program itself, installed (a copy without its sounds beside it), with no display.
TEST(Adopt, TheProgramSaysItAndEnds) {
    QTemporaryDir bin, home, server;
    const QString exe = bin.filePath("Numerella");
    ASSERT_TRUE(QFile::copy(NUMERELLA_PROGRAM_PATH, exe));
    const std::string folder = server.path().toStdString() + "/classe";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.remove("XDG_DATA_HOME");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    for (const int expected : {0, 2}) {
        p.start(exe, expected == 0 ? QStringList{"--adotta", QString::fromStdString(folder)}
                                   : QStringList{"--adotta"});
        ASSERT_TRUE(p.waitForFinished(30'000));
        EXPECT_EQ(p.exitCode(), expected);
        const QString out = expected == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
        EXPECT_TRUE(out.contains(expected == 0 ? QString::fromUtf8("è ora la cartella della classe")
                                               : QStringLiteral("Uso:")))
            << out.toStdString();
    }
    EXPECT_TRUE(ClassRoot::MarkerOf(folder + "/"));
}
#endif

// The folder of a PC in progressi/: its host name as a teacher reads it, then 8 digits.
struct Station {
    const char* host;
    std::uint32_t random;
    const char* name;
};
class StationNames : public ::testing::TestWithParam<Station> {};

TEST_P(StationNames, AreTheHostNameThenTheShortIdentity) {
    EXPECT_EQ(ProgramFiles::StationName(GetParam().host, GetParam().random), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    EachCase, StationNames,
    ::testing::Values(Station{"aula3-pc07", 0x1a2b3c4du, "aula3-pc07-1a2b3c4d"},
                      Station{"AULA3-PC07.scuola.lan", 0xffu, "aula3-pc07-000000ff"},
                      Station{"Aula 3 / PC#7", 1u, "aula-3-pc-7-00000001"},
                      Station{"laborat\xC3\xB3rio", 2u, "laborat-rio-00000002"},
                      Station{"", 0u, "pc-00000000"}, Station{"localhost", 3u, "pc-00000003"},
                      Station{"---", 4u, "pc-00000004"},
                      Station{"a-very-long-host-name-of-a-school-pc-in-room-3", 5u,
                              "a-very-long-host-name-of-a-sch-00000005"}));

// A PC that kept a name of an earlier version goes on writing in the folder it wrote in;
// a PC without one takes a name of the new form.
TEST(StationNames, AKeptNameStays) {
    QTemporaryDir pc, server;
    const std::string own = pc.path().toStdString() + "/";
    {
        std::ofstream ini(own + "Numerella.Ini");
        ini << "[CLASSE]\r\nPostazione=Aula3.scuola.lan-1a2b3\r\n";
    }
    const std::string classe = server.path().toStdString() + "/classe";
    const ProgramFiles kept = ConLaCartella(ProgramFiles::Installed(own + "Numerella", own, own),
                                            {"--cartella", classe}, nullptr);
    EXPECT_EQ(kept.Station(), "Aula3.scuola.lan-1a2b3");
    QTemporaryDir fresh;
    const std::string other = fresh.path().toStdString() + "/";
    const std::string made =
        ConLaCartella(ProgramFiles::Installed(other + "Numerella", other, other),
                      {"--cartella", classe}, nullptr)
            .Station();
    ASSERT_GT(made.size(), 9u);
    EXPECT_EQ(made[made.size() - 9], '-');
    EXPECT_EQ(made.substr(made.size() - 8).find_first_not_of("0123456789abcdef"), std::string::npos)
        << made;
}

}  // namespace
