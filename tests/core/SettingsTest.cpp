// The settings file: read forms, written forms, and lines kept through writes.
#include "store/SettingsFile.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "GameFake.h"
#include "platform/Files.h"
#include "store/FileStore.h"

namespace {

using namespace Numerella;
using NumerellaTest::ReadBytes;

// One text as it may stand after the equals sign, with the number expected from it. The test
// passes 8 as the default, so a row that expects 8 is a text that is refused.
struct IntCase {
    std::string text;
    std::int32_t value;
    // GoogleTest finds this by argument lookup and uses it to show the parameter of a failing row;
    // the quotes make leading blanks and the empty text visible.
    friend void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};
class IntegerForms : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerForms, ReadAsDecimalOrHexadecimalElseTheDefault) {
    EXPECT_EQ(IniInteger(GetParam().text, 8), GetParam().value);
}

// The hexadecimal rows are bounded by 32 bits: "$FFFFFFFF" fills them and is read as -1, while
// "$100000000" needs a 33rd and gives the default. Decimal texts stop at the signed range, so
// 2147483648 is refused. A prefix without digits gives the default too. The smallest value is
// written as a subtraction because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerForms,
    ::testing::Values(IntCase{"12", 12}, IntCase{"  12", 12}, IntCase{"+12", 12}, IntCase{"-3", -3},
                      IntCase{"0010", 10}, IntCase{"0x0A", 10}, IntCase{"0X0a", 10},
                      IntCase{"$A", 10}, IntCase{"xA", 10}, IntCase{"X1f", 31}, IntCase{"0x", 8},
                      IntCase{"$", 8}, IntCase{"x", 8}, IntCase{"8.5", 8}, IntCase{"abc", 8},
                      IntCase{"", 8}, IntCase{"12a", 8}, IntCase{"99999999999", 8},
                      IntCase{"2147483647", 2147483647}, IntCase{"2147483648", 8},
                      IntCase{"-2147483648", -2147483647 - 1}, IntCase{"-2147483649", 8},
                      IntCase{"$FFFFFFFF", -1}, IntCase{"$100000000", 8}, IntCase{"- 5", 8},
                      IntCase{"1 2", 8}));

// For "0", "1" and "2" the default passed is the opposite of the expected result, so falling back
// to it would fail. The words and the absent value must return the default itself.
TEST(BooleanForms, AnyNonZeroIntegerIsTrue) {
    EXPECT_FALSE(IniBool(std::string("0"), true));
    EXPECT_TRUE(IniBool(std::string("1"), false));
    EXPECT_TRUE(IniBool(std::string("2"), false));
    EXPECT_TRUE(IniBool(std::string("false"), true));  // not a number: the default
    EXPECT_FALSE(IniBool(std::string("true"), false));
    EXPECT_TRUE(IniBool(std::nullopt, true));
}

TEST(TextForms, LongValuesAreCutAt2047) {
    EXPECT_EQ(IniText(std::string(3000, 'a'), "x").size(), 2047u);
    EXPECT_EQ(IniText(std::nullopt, "x"), "x");
}

// A program folder with its executable and a working folder holding (or not) the sounds.
class SettingsFolder : public ::testing::Test {
  protected:
    // Declared before exe and ini, whose initialisers call dir.path(): members are initialised in
    // the order of declaration.
    QTemporaryDir dir;
    // Taken at construction, before SetUp moves the working folder, so that TearDown can go back
    // before the temporary folder is removed.
    QString oldCwd = QDir::currentPath();
    // Only a path to derive the other paths from: SetUp makes the folder, but no file of this
    // name.
    std::string exe = dir.path().toStdString() + "/bin/Numerella";
    std::string ini = dir.path().toStdString() + "/bin/Numerella.Ini";

    // The working folder becomes bin because a relative soundtrack is looked up from there. The
    // four bytes in the sound file are enough for the music to stay on by default.
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkpath("bin/suoni"));
        ASSERT_TRUE(QDir::setCurrent(dir.path() + "/bin"));
        WriteFile("suoni/musica1.wav", "RIFF");
    }
    void TearDown() override { QDir::setCurrent(oldCwd); }
    // The path is built from the temporary folder, not from the working folder, so it holds after
    // a test changes that one. A failed ASSERT here leaves this helper only; the calling test runs
    // on.
    void WriteFile(const std::string& relative, const std::string& bytes) {
        ASSERT_FALSE(SaveWholeFile(dir.path().toStdString() + "/bin/" + relative, bytes));
    }
    // Builds a new SettingsFile at each call, so a test checks what the file holds and not what an
    // object that wrote it may remember.
    StartupSettings Read() { return SettingsFile(ProgramFiles::BesideExecutable(exe)).Read(); }
};

// The music is on here only because SetUp put the default sound file under the working folder;
// without that file the switch would be read as off.
TEST_F(SettingsFolder, NoFileGivesTheDefaults) {
    const StartupSettings r = Read();
    EXPECT_EQ(r.lastPlayer, "");
    EXPECT_EQ(r.settings.SecondiMax, 8);
    EXPECT_EQ(r.settings.LineeSecondi, 10);
    EXPECT_EQ(r.settings.TabellinaMin, 2);
    EXPECT_EQ(r.settings.TabellinaMax, 4);
    EXPECT_TRUE(r.settings.SuonaMusica);
    EXPECT_EQ(r.settings.ColonnaSonora, "suoni\\musica1.wav");
    EXPECT_EQ(ReadBytes(ini), "<missing>");  // reading creates nothing
}

TEST_F(SettingsFolder, NamesAreFoundWhateverTheirCaseAndLfEndsWork) {
    // Mixes section and key names in other cases, bare LF ends, two hexadecimal forms, blanks
    // around a number and a last line without an end.
    WriteFile("Numerella.Ini",
              "[giocatori]\nlastplayer=Anna\n[Parametri]\nSECONDIMAX=0x0A\n"
              "lineesecondi=$C\nTabellinaMin=3\ntabellinamax= 7 \nSuonaMusica=false");
    const StartupSettings r = Read();
    EXPECT_EQ(r.lastPlayer, "Anna");
    EXPECT_EQ(r.settings.SecondiMax, 10);
    EXPECT_EQ(r.settings.LineeSecondi, 12);
    EXPECT_EQ(r.settings.TabellinaMin, 3);
    EXPECT_EQ(r.settings.TabellinaMax, 7);
    // "false" is no integer, so the default, true, stands.
    EXPECT_TRUE(r.settings.SuonaMusica);
}

TEST_F(SettingsFolder, BrokenNumbersMissingKeysAndOtherSectionsGiveDefaults) {
    // SecondiMax stands in two sections: the 12 under [ALTRO] must not be taken for the one in
    // [PARAMETRI], whose own text is broken. TabellinaMin is absent altogether, and SuonaMusica is
    // the one well-formed value.
    WriteFile("Numerella.Ini",
              "[ALTRO]\r\nSecondiMax=12\r\n[PARAMETRI]\r\nSecondiMax=8.5\r\n"
              "LineeSecondi=abc\r\nTabellinaMax=99999999999\r\nSuonaMusica=0\r\n");
    const StartupSettings r = Read();
    EXPECT_EQ(r.settings.SecondiMax, 8);
    EXPECT_EQ(r.settings.LineeSecondi, 10);
    EXPECT_EQ(r.settings.TabellinaMin, 2);
    EXPECT_EQ(r.settings.TabellinaMax, 4);
    EXPECT_FALSE(r.settings.SuonaMusica);
}

// The file says nothing of SuonaMusica, whose default is on, so the false comes from the sound
// file that is not found. The path handed back is the default one, put behind the program's
// folder.
TEST_F(SettingsFolder, AMissingSoundtrackSwitchesTheMusicOffAndPointsBesideTheProgram) {
    WriteFile("Numerella.Ini", "[PARAMETRI]\r\nColonnaSonora=suoni\\sparita.wav\r\n");
    const StartupSettings r = Read();
    EXPECT_FALSE(r.settings.SuonaMusica);
    EXPECT_EQ(r.settings.ColonnaSonora, dir.path().toStdString() + "/bin/suoni\\musica1.wav");
    // Not written back.
    EXPECT_EQ(ReadBytes(ini), "[PARAMETRI]\r\nColonnaSonora=suoni\\sparita.wav\r\n");
}

// The sound file still lies beside the program, so a lookup from the executable's folder would
// find it and leave the music on.
TEST_F(SettingsFolder, ARelativeSoundtrackIsLookedUpFromTheWorkingFolder) {
    ASSERT_TRUE(QDir::setCurrent(dir.path()));  // suoni/ is not here
    EXPECT_FALSE(Read().settings.SuonaMusica);
}

// The order of the two calls sets the order of the sections: the name creates the file with
// [GIOCATORI], then the settings append [PARAMETRI]. The blanks around the name are written as
// given.
TEST_F(SettingsFolder, TheFirstWritesCreateTheFileInTheirOrder) {
    SettingsFile file(ProgramFiles::BesideExecutable(exe));
    Settings s;
    s.TabellinaMax = 9;
    s.SuonaMusica = false;
    ASSERT_FALSE(file.WriteLastPlayer("  Anna "));
    ASSERT_FALSE(file.WriteSettings(s));
    EXPECT_EQ(ReadBytes(ini),
              "[GIOCATORI]\r\nLastPlayer=  Anna \r\n[PARAMETRI]\r\nTabellinaMin=2\r\n"
              "TabellinaMax=9\r\nSecondiMax=8\r\nLineeSecondi=10\r\nSuonaMusica=0\r\n"
              "ColonnaSonora=suoni\\musica1.wav\r\n");
    const StartupSettings r = Read();
    EXPECT_EQ(r.settings.TabellinaMax, 9);
    EXPECT_FALSE(r.settings.SuonaMusica);
    EXPECT_EQ(r.settings.ColonnaSonora, "suoni\\musica1.wav");
}

// The existing key is found whatever its case and keeps its text up to the equals sign, so
// "secondimax = 12" becomes "secondimax =15". Keys not yet there go after the section's last
// filled line, before the blank one. The last line, which has no end, gets one before the new
// section is appended; otherwise the section's header would run into the comment.
TEST_F(SettingsFolder, WritesKeepEveryOtherLineByteForByte) {
    const std::string before =
        "; settings of Numerella\r\n"
        "[Parametri]\r\n"
        "secondimax = 12\r\n"
        "Nota=lasciami stare\r\n"
        "riga senza uguale\r\n"
        "\r\n"
        "[Altro]\n"
        "x=1\n"
        "; ultima riga senza fine";
    WriteFile("Numerella.Ini", before);
    SettingsFile file(ProgramFiles::BesideExecutable(exe));
    Settings s;
    s.SecondiMax = 15;
    ASSERT_FALSE(file.WriteSettings(s));
    ASSERT_FALSE(file.WriteLastPlayer("Bruno"));
    EXPECT_EQ(ReadBytes(ini),
              "; settings of Numerella\r\n"
              "[Parametri]\r\n"
              "secondimax =15\r\n"
              "Nota=lasciami stare\r\n"
              "riga senza uguale\r\n"
              "TabellinaMin=2\r\n"
              "TabellinaMax=4\r\n"
              "LineeSecondi=10\r\n"
              "SuonaMusica=1\r\n"
              "ColonnaSonora=suoni\\musica1.wav\r\n"
              "\r\n"
              "[Altro]\n"
              "x=1\n"
              "; ultima riga senza fine\r\n"
              "[GIOCATORI]\r\n"
              "LastPlayer=Bruno\r\n");
}

// CR and LF each become a blank, which gives the two blanks before "[PARAMETRI]" in the name read
// back. The value stays on one line, so SecondiMax keeps its default of 8.
TEST_F(SettingsFolder, AValueCannotForgeAnotherKey) {
    SettingsFile file(ProgramFiles::BesideExecutable(exe));
    ASSERT_FALSE(file.WriteLastPlayer("Anna\r\n[PARAMETRI]\r\nSecondiMax=1"));
    EXPECT_EQ(Read().settings.SecondiMax, 8);
    EXPECT_EQ(Read().lastPlayer, "Anna  [PARAMETRI]  SecondiMax=1");
}

// The first equals sign ends the key and later ones belong to the value; a pair of quotes around
// the value is dropped on reading.
TEST_F(SettingsFolder, QuotesAndEqualSignsInValues) {
    WriteFile("Numerella.Ini", "[GIOCATORI]\r\nLastPlayer=\"a=b\"\r\n");
    EXPECT_EQ(Read().lastPlayer, "a=b");
}

// The folder "missing" is never made, so the file cannot be created. The error comes back as a
// text naming the path, and a second write through the same object fails as well.
TEST_F(SettingsFolder, AFailedWriteSaysSoAndStopsTheRest) {
    SettingsFile file(
        ProgramFiles::BesideExecutable(dir.path().toStdString() + "/missing/Numerella"));
    const auto error = file.WriteSettings(Settings{});
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "Unable to write to " + dir.path().toStdString() + "/missing/Numerella.Ini");
    EXPECT_TRUE(file.WriteLastPlayer("Anna"));
}

// A folder at the file's path can be neither read nor written: the write must report an error and
// leave the folder alone, while reading falls back to the defaults.
TEST_F(SettingsFolder, AnUnreadableFileIsNotReplaced) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("bin/Numerella.Ini"));  // a folder in its place
    SettingsFile file(ProgramFiles::BesideExecutable(exe));
    EXPECT_TRUE(file.WriteLastPlayer("Anna"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(ini)).isDir());
    EXPECT_EQ(Read().lastPlayer, "");
}

// --- Two writers at once ------------------------------------------------------------------

// One writer of the PC's settings file: its i-th change, and whether the file holds it.
struct Writer {
    // Also the end of a file name in TwoCopiesAtOnce, so the two writers of one case need
    // different names.
    const char* name;
    // Returns the error of the write, or nothing when it went through or when the setter used
    // gives no result.
    std::function<std::optional<std::string>(SettingsFile&, int)> write;
    // Takes the path of the settings file, reads it afresh and tells whether the value of change i
    // is there.
    std::function<bool(const std::string& ini, int)> holds;
};

std::string Nth(const char* what, int i) {
    return what + std::to_string(i);
}

// Sixteen digits and the closing zero fill the buffer: 299 gives "000000000000012b".
std::string IdentityNumber(int i) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016x", static_cast<unsigned>(i));
    return hex;
}

const Writer kCartella{
    "Cartella", [](SettingsFile& f, int i) { return f.WriteCartella(Nth("/scuola/classe", i)); },
    [](const std::string& ini, int i) {
        return IniFile(ini).ReadString("PARAMETRI", "Cartella", "") == Nth("/scuola/classe", i);
    }};
const Writer kColonnaSonora{
    "ColonnaSonora",
    [](SettingsFile& f, int i) {
        Settings s;
        // Two keys come from one i, so a save that kept only one of them would be noticed.
        s.SuonaMusica = i % 2 == 0;
        s.ColonnaSonora = Nth("suoni\\musica", i);
        return f.WriteSettings(s);
    },
    [](const std::string& ini, int i) {
        const IniFile file(ini);
        // The default given for SuonaMusica is the opposite of the value expected, so a missing
        // key counts as a lost change: for i = 4 true is expected and the default is false.
        return file.ReadString("PARAMETRI", "ColonnaSonora", "") == Nth("suoni\\musica", i) &&
               file.ReadBool("PARAMETRI", "SuonaMusica", i % 2 != 0) == (i % 2 == 0);
    }};
const Writer kLastPlayer{
    "LastPlayer", [](SettingsFile& f, int i) { return f.WriteLastPlayer(Nth("Bambino", i)); },
    [](const std::string& ini, int i) {
        return IniFile(ini).ReadString("GIOCATORI", "LastPlayer", "") == Nth("Bambino", i);
    }};
// As the class folder's guard keeps an identity it found, on whichever thread.
const Writer kIdentita{
    "Identita",
    [](SettingsFile& f, int i) -> std::optional<std::string> {
        // No result is looked at here; a change that was not stored shows only when holds reads
        // the file.
        f.SetIdentita("/scuola/classe/", IdentityNumber(i));
        return std::nullopt;
    },
    [](const std::string& ini, int i) {
        // Cuts the four characters of ".Ini" to get back the executable's path, from which
        // BesideExecutable derives the same settings file again.
        return SettingsFile(ProgramFiles::BesideExecutable(ini.substr(0, ini.size() - 4)))
                   .Identita("/scuola/classe/") == IdentityNumber(i);
    }};
const Writer kPasswordVista{"PasswordVista",
                            [](SettingsFile& f, int i) -> std::optional<std::string> {
                                f.SetPasswordVista(i % 2 == 0);
                                return std::nullopt;
                            },
                            [](const std::string& ini, int i) {
                                // The value alternates with i, so a change taken back leaves the
                                // opposite one. Change 0 writes true, which a missing key, read as
                                // false, does not match.
                                return IniFile(ini).ReadBool("CLASSE", "PasswordVista", false) ==
                                       (i % 2 == 0);
                            }};

struct WritersCase {
    Writer one, other;
    // Names the pair in a failure message; the functions in a Writer have no readable form.
    friend void PrintTo(const WritersCase& c, std::ostream* os) {
        *os << c.one.name << " and " << c.other.name;
    }
};

// Takes the parameter through WithParamInterface because SettingsFolder already derives from Test;
// TestWithParam would bring in a second Test base.
class TwoWritersAtOnce : public SettingsFolder,
                         public ::testing::WithParamInterface<WritersCase> {};

// Two threads, each through a SettingsFile of its own (as the door's and the guard's), each
// changing its own keys many times at once: each finds its change in the file right after
// making it (no write of the other took it back), and the file holds the last of both.
TEST_P(TwoWritersAtOnce, NeitherLosesTheOthersChange) {
    constexpr int kTimes = 300;
    WriteFile("Numerella.Ini", "; scritto a mano\r\n[PARAMETRI]\r\nSecondiMax=12\r\n");
    std::atomic<int> ready{0};
    // Both threads run this. Each writes only to its own string, which the test reads after the
    // joins, so the strings need no lock and the checks stay in the main thread.
    const auto run = [this, &ready](const Writer& w, std::string& lost) {
        SettingsFile file(ProgramFiles::BesideExecutable(exe));
        ++ready;
        // Holds each thread until the other has its SettingsFile too, so that the two loops
        // overlap instead of running one after the other.
        while (ready.load() < 2) {
            std::this_thread::yield();
        }
        // Stops at the first change lost, so the message names that change and not a later result
        // of it.
        for (int i = 0; i < kTimes && lost.empty(); ++i) {
            if (auto error = w.write(file, i)) {
                lost = *error;
            } else if (!w.holds(ini, i)) {
                lost = std::string(w.name) + " " + std::to_string(i) + " taken back";
            }
        }
    };
    std::string lostOne, lostOther;
    // std::thread copies its arguments; the wrappers pass the writer and the string by reference,
    // so the result reaches this function.
    std::thread one(run, std::cref(GetParam().one), std::ref(lostOne));
    std::thread other(run, std::cref(GetParam().other), std::ref(lostOther));
    one.join();
    other.join();
    EXPECT_EQ(lostOne, "");
    EXPECT_EQ(lostOther, "");
    EXPECT_TRUE(GetParam().one.holds(ini, kTimes - 1));
    EXPECT_TRUE(GetParam().other.holds(ini, kTimes - 1));
    const std::string bytes = ReadBytes(ini);
    // A search from the end limited to position 0 finds the text only at the very start. It stops
    // at the equals sign because kColonnaSonora saves a whole Settings, which turns the 12 into
    // the default 8.
    EXPECT_EQ(bytes.rfind("; scritto a mano\r\n[PARAMETRI]\r\nSecondiMax=", 0), 0u) << bytes;
}

// This PC's name among the class's PCs is looked for and made in one change: two threads
// that ask for it at once, on a file that has none yet, get the same name, and it is kept.
TEST_F(SettingsFolder, TwoThreadsAskingForThePcsNameAtOnceKeepOne) {
    for (int round = 0; round < 20; ++round) {
        // Each round must begin with no name stored, or the threads would just read the one from
        // the round before. In the first round there is nothing to remove.
        std::remove(ini.c_str());
        std::atomic<int> ready{0};
        std::string names[2];
        const auto ask = [this, &ready](std::string& name) {
            SettingsFile file(ProgramFiles::BesideExecutable(exe));
            ++ready;
            while (ready.load() < 2) {
                std::this_thread::yield();
            }
            name = file.Postazione();
        };
        std::thread one(ask, std::ref(names[0]));
        std::thread other(ask, std::ref(names[1]));
        one.join();
        other.join();
        // Two empty names would be equal as well, so this comes before the comparison.
        ASSERT_FALSE(names[0].empty());
        ASSERT_EQ(names[0], names[1]) << "round " << round;
        // A third object gets the same name, which shows that it was kept in the file and not only
        // in the objects of the threads.
        EXPECT_EQ(SettingsFile(ProgramFiles::BesideExecutable(exe)).Postazione(), names[0]);
    }
}

// The first pair changes keys of one section, [PARAMETRI]; the last changes [CLASSE] and
// [PARAMETRI], so both neighbouring lines and separate sections are covered.
INSTANTIATE_TEST_SUITE_P(Keys, TwoWritersAtOnce,
                         ::testing::Values(WritersCase{kCartella, kColonnaSonora},
                                           WritersCase{kLastPlayer, kIdentita},
                                           WritersCase{kPasswordVista, kCartella}));

// --- Two copies of the program on one PC --------------------------------------------------

// Copies of the program as child processes of this test, held at a gate until every one is
// ready and then let go at the same moment; each writes what it has to tell in a file of its
// own and ends with _exit (0: done as it should).
class Copies {
  public:
    Copies() { started_ = ::pipe(gate_) == 0; }
    // Matters when a test leaves early on a failed ASSERT: copies not yet collected are killed and
    // waited for, so none outlives the test. After Succeeded the list is empty and nothing is
    // killed.
    ~Copies() {
        Open();
        for (const pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool Started() const { return started_; }
    // Call it before Open. The child closes its own writing end, since the read meets the end of
    // the pipe only once every writing end is closed. It leaves through _exit, which skips
    // destructors: a normal exit could run the fixture's cleanup and remove the folder the other
    // copies still use. A failed fork adds no pid, so Succeeded then returns fewer than were asked
    // for.
    void Start(const std::function<int()>& copy) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate_[1]);
            char c;
            (void)!::read(gate_[0], &c, 1);  // the gate's end: every copy goes at once
            ::_exit(copy());
        }
        if (pid > 0) {
            pids_.push_back(pid);
        }
    }
    void Open() {
        if (gate_[1] >= 0) {
            ::close(gate_[1]);
            ::close(gate_[0]);
            // Marks the gate as closed, so the second call, from Succeeded or the destructor, does
            // not close descriptor numbers that may by then belong to something else.
            gate_[1] = -1;
        }
    }
    // How many copies ended with 0; each ended.
    int Succeeded() {
        // Without this the copies would stay blocked at the gate and waitpid would never return.
        Open();
        int ok = 0;
        for (const pid_t pid : pids_) {
            int status = 0;
            // A copy ended by a signal is not counted, nor is one that returned another code.
            if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0) {
                ++ok;
            }
        }
        // These pids are collected and the system may give them out again, so the destructor must
        // not signal them.
        pids_.clear();
        return ok;
    }

  private:
    // The pipe's reading end, then its writing end; -1 stands for not open.
    int gate_[2] = {-1, -1};
    bool started_ = false;
    std::vector<pid_t> pids_;
};

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// a copy ends with _exit, which runs no destructor of its own.
void Tell(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Copies started at the same moment on a settings file that has no PC's name yet each ask
// for it: every copy gets the same name, and the file keeps it.
TEST_F(SettingsFolder, CopiesStartedAtOnceKeepOnePcsName) {
    constexpr int kCopies = 4;
    for (int round = 0; round < 25; ++round) {
        std::remove(ini.c_str());
        // A gate opens only once, so each round needs new Copies.
        Copies copies;
        ASSERT_TRUE(copies.Started());
        const std::string told = dir.path().toStdString() + "/name-";
        for (int k = 0; k < kCopies; ++k) {
            copies.Start([this, told, k] {
                Tell(told + std::to_string(k),
                     SettingsFile(ProgramFiles::BesideExecutable(exe)).Postazione());
                return 0;
            });
        }
        // Waits for every copy to end, so the files read below are complete and belong to this
        // round.
        ASSERT_EQ(copies.Succeeded(), kCopies);
        const std::string kept = SettingsFile(ProgramFiles::BesideExecutable(exe)).Postazione();
        ASSERT_FALSE(kept.empty());
        for (int k = 0; k < kCopies; ++k) {
            ASSERT_EQ(ReadBytes(told + std::to_string(k)), kept)
                << "round " << round << ", copy " << k;
        }
    }
}

class TwoCopiesAtOnce : public SettingsFolder, public ::testing::WithParamInterface<WritersCase> {};

// Two copies of the program, each changing its own keys many times at once: each finds its
// change in the file right after making it (no save of the other copy took it back), and
// the file holds the last of both, and the lines a hand wrote.
TEST_P(TwoCopiesAtOnce, NeitherLosesTheOthersChange) {
    constexpr int kTimes = 200;
    WriteFile("Numerella.Ini", "; scritto a mano\r\n[PARAMETRI]\r\nSecondiMax=12\r\n");
    const std::string told = dir.path().toStdString() + "/lost-";
    Copies copies;
    ASSERT_TRUE(copies.Started());
    for (const Writer* w : {&GetParam().one, &GetParam().other}) {
        // A failed check inside a child would not reach the parent's test result, so a copy
        // reports through a file and its exit code.
        copies.Start([this, w, told] {
            SettingsFile file(ProgramFiles::BesideExecutable(exe));
            for (int i = 0; i < kTimes; ++i) {
                if (auto error = w->write(file, i)) {
                    Tell(told + w->name, *error);
                    return 1;
                }
                if (!w->holds(ini, i)) {
                    Tell(told + w->name,
                         std::string(w->name) + " " + std::to_string(i) + " taken back");
                    return 1;
                }
            }
            return 0;
        });
    }
    const int succeeded = copies.Succeeded();
    // The file exists only if that copy told of a trouble, and its text becomes the failure
    // message. The count below also catches a copy that died without telling.
    for (const char* name : {GetParam().one.name, GetParam().other.name}) {
        const QString lost = QString::fromStdString(told + name);
        EXPECT_FALSE(QFileInfo::exists(lost)) << ReadBytes(lost.toStdString());
    }
    EXPECT_EQ(succeeded, 2);
    EXPECT_TRUE(GetParam().one.holds(ini, kTimes - 1));
    EXPECT_TRUE(GetParam().other.holds(ini, kTimes - 1));
    const std::string bytes = ReadBytes(ini);
    EXPECT_EQ(bytes.rfind("; scritto a mano\r\n[PARAMETRI]\r\nSecondiMax=", 0), 0u) << bytes;
}

INSTANTIATE_TEST_SUITE_P(Keys, TwoCopiesAtOnce,
                         ::testing::Values(WritersCase{kCartella, kColonnaSonora},
                                           WritersCase{kLastPlayer, kIdentita},
                                           WritersCase{kPasswordVista, kLastPlayer}));

// The class settings file, on the share, keeps the share's ways (some shares refuse the
// system's lock): its changes take no lock of the copies; the PC's own file's do.
TEST_F(SettingsFolder, OnlyThePcsOwnFileIsLockedForTheCopies) {
    const std::string classe = dir.path().toStdString() + "/classe/";
    ASSERT_TRUE(QDir(dir.path()).mkpath("classe"));
    const ProgramFiles files = ProgramFiles::BesideExecutable(exe).WithClassFolder(classe, "pc");
    SettingsFile file(files);
    Settings s;
    s.TabellinaMax = 7;
    ASSERT_FALSE(file.WriteSettings(s));
    ASSERT_FALSE(file.WritePasswordDigest("abc"));
    EXPECT_EQ(IniFile(files.ClassSettingsPath()).ReadInteger("PARAMETRI", "TabellinaMax", 0), 7);
    EXPECT_EQ(IniFile(files.ClassSettingsPath()).ReadString("CLASSE", "Password", ""), "abc");
    // Hidden entries are listed too, so a lock file with a dot name in the class folder would also
    // break the equality.
    EXPECT_EQ(QDir(QString::fromStdString(classe))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"Numerella.Ini"});
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(ProgramFiles::SettingsLockPath(ini))));
}

// A copy that holds the lock of the PC's settings file keeps another copy's change waiting;
// killed while it holds it, it lets it go at once: the waiting change goes through then, and
// so does the next, though the lock's file is still there.
TEST_F(SettingsFolder, ACopyKilledHoldingTheLockKeepsNoWriteWaiting) {
    const std::string lockPath = ProgramFiles::SettingsLockPath(ini);
    // Carries one byte from the child, sent after its attempt at the lock, so the test does not
    // have to guess when the lock is held.
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The loop below never leaves this block, so the File object lives, and the lock with it,
        // until the process is killed.
        Platform::File lock = Platform::File::Open(lockPath, Platform::kRead | Platform::kCreate);
        const char held = lock.TryLock() == Platform::Error::None ? 'y' : 'n';
        (void)!::write(told[1], &held, 1);
        while (true) {
            ::pause();  // until it is killed
        }
    }
    ASSERT_GT(holder, 0);
    ::close(told[1]);
    char held = 0;
    // Blocks until the child has answered. The parent has closed its own writing end, so a child
    // that dies first gives a read of 0 and a failure instead of an endless wait.
    ASSERT_EQ(::read(told[0], &held, 1), 1);
    ::close(told[0]);
    if (held != 'y') {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        FAIL() << "the holder could not take the lock";
    }

    using Clock = std::chrono::steady_clock;
    // Read while the thread still runs, hence atomic; error is plain because it is read only after
    // the join.
    std::atomic<bool> written{false};
    std::optional<std::string> error;
    std::thread waiting([this, &written, &error] {
        error = SettingsFile(ProgramFiles::BesideExecutable(exe)).WriteLastPlayer("Anna");
        written = true;
    });
    // Gives the thread time to reach the lock. A write that ignored the lock would be done by
    // then, and written would be true.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Noted before the kill, since the write is expected to go through after it.
    const bool writtenWhileHeld = written.load();
    const auto killed = Clock::now();
    ::kill(holder, SIGKILL);
    int status = 0;
    ::waitpid(holder, &status, 0);
    waiting.join();
    const auto afterKill = Clock::now() - killed;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_FALSE(writtenWhileHeld);
    EXPECT_LT(afterKill, std::chrono::milliseconds(1000));  // not the wait's whole end
    EXPECT_FALSE(error);
    EXPECT_EQ(Read().lastPlayer, "Anna");

    // The file left behind must not count as a held lock: the system drops the lock with the
    // process, and the next write has to go through quickly with the file in place.
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(lockPath)));
    const auto start = Clock::now();
    EXPECT_FALSE(SettingsFile(ProgramFiles::BesideExecutable(exe)).WriteLastPlayer("Bruno"));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(Read().lastPlayer, "Bruno");
}

}  // namespace

namespace {

using Numerella::ImpostazioniDaDialogo;
using Numerella::NumeriDigitati;

// The setup dialog's numbers as OK stores them (min, max, seconds, markers shown).
struct DialogCase {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    NumeriDigitati typed;
    std::array<std::int32_t, 4> stored;  // TabellinaMin, TabellinaMax, SecondiMax, LineeSecondi
};

class DialogNumbers : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogNumbers, AreHeldToTheRangesTheDialogOffers) {
    // The base carries a soundtrack that the dialog's numbers do not touch; it has to come through
    // unchanged.
    Numerella::Settings base;
    base.ColonnaSonora = "altro.wav";
    const Numerella::Settings s = ImpostazioniDaDialogo(base, GetParam().typed);
    EXPECT_EQ(
        (std::array<std::int32_t, 4>{s.TabellinaMin, s.TabellinaMax, s.SecondiMax, s.LineeSecondi}),
        GetParam().stored);
    EXPECT_EQ(s.ColonnaSonora, "altro.wav");
}

// The rows show tables held to 2 to 10, seconds to 5 to 20 and markers to even numbers from 6 to
// 14, an odd one going down: 9 gives 8. The minimum is then lowered to the maximum, so 9 and 3
// give 3 and 3. In "largest" the pair is first held to 10 and 2, then becomes 2 and 2. An
// unreadable maximum takes the top of its range, the other three the bottom.
INSTANTIATE_TEST_SUITE_P(
    Setup, DialogNumbers,
    ::testing::Values(
        DialogCase{"asTyped", {3, 7, 12, 9}, {3, 7, 12, 8}},
        DialogCase{"above", {99, 25, 60, 40}, {10, 10, 20, 14}},
        DialogCase{"below", {0, 0, 1, 1}, {2, 2, 5, 6}},
        DialogCase{"minAboveMax", {9, 3, 8, 11}, {3, 3, 8, 10}},
        DialogCase{
            "unreadable", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {2, 10, 5, 6}},
        DialogCase{"largest", {2147483647, -2147483647 - 1, 2147483647, 0}, {2, 2, 20, 6}}),
    [](const ::testing::TestParamInfo<DialogCase>& p) { return std::string(p.param.name); });

}  // namespace
