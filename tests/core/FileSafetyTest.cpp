// No file is lost or damaged: full disks, failing writes, special files in the place of
// the program's files, damaged halls of fame and names with control characters.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "FileSizeLimit.h"
#include "GameFake.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"
#include "store/SettingsFile.h"
#include "support/Text1252.h"

namespace {

using namespace Numerella;
using NumerellaTest::FileSizeLimit;
using NumerellaTest::ReadBytes;
using NumerellaTest::WriteBytes;

// Hidden and System make leftovers visible too: temporary files with a dot name, and pipes, which
// Qt lists only with System. The default order is by name, so the result can be compared with a
// fixed list.
QStringList FilesIn(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A valid entry: the key 28 is 180 less the score of 152. Loading keeps it, so a later save has an
// old entry to carry over.
const std::string kOldHallOfFame =
    " 28 Anna                            - 01 Marzo 2004     - 19:05 - 152\r\n";
const std::string kOldSettings = "[GIOCATORI]\r\nLastPlayer=Anna\r\n";

// Every save of the program, each with the bytes it must leave when it fails.
struct Saver {
    const char* what;
    // The folder must end with a slash, because the savers append file names to it directly.
    std::function<bool(const std::string& folder)> save;  // true when it reported a failure
};

// Each saver builds its own store object, so the list can run in different folders. The two plain
// sizes fail at different moments: 40 bytes can wait in a buffer until a flush or close, while
// 20000 are more likely to be refused during the writing.
std::vector<Saver> EverySave() {
    return {
        {"small file",
         [](const std::string& folder) {
             return SaveWholeFile(folder + "Numerella.HoF", std::string(40, 'y')).has_value();
         }},
        {"large file",
         [](const std::string& folder) {
             return SaveWholeFile(folder + "Numerella.HoF", std::string(20000, 'x')).has_value();
         }},
        {"settings",
         [](const std::string& folder) {
             IniFile ini(folder + "Numerella.Ini");
             const auto error = ini.WriteString("GIOCATORI", "LastPlayer", std::string(20000, 'B'));
             // A failure counts only with the exact message, so a save that fails for another
             // reason shows up as false.
             return error && *error == "Unable to write to " + folder + "Numerella.Ini";
         }},
        {"hall of fame",
         [](const std::string& folder) {
             HallOfFame hof(folder + "Numerella.HoF");
             // Loading first puts Anna's old entry in the list, as in a real run. The 400 names
             // differ, so no line is merged, and the file would grow to 401 lines of 71 bytes,
             // 28471 in all.
             hof.Load();
             for (int i = 0; i < 400; ++i) {
                 hof.Add(HallOfFameLine::Of("P" + std::to_string(i), 38047.5, "19:05:07", 100));
             }
             const auto error = hof.Save();
             return error && *error == "Cannot create file " + folder + "Numerella.HoF";
         }},
    };
}

// Each saver gets a fresh folder, so what one leaves behind cannot hide or cause a failure of the
// next. Both files are compared every time, although a saver writes just one of them.
TEST(FailingWrites, EverySaveKeepsTheOldFileAndSaysSo) {
    for (const Saver& saver : EverySave()) {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        WriteBytes(folder + "Numerella.HoF", kOldHallOfFame);
        WriteBytes(folder + "Numerella.Ini", kOldSettings);
        bool failed = false;
        {
            // The limit holds for the whole process, so the old files are written before this
            // block. Its end restores the limit before the checks, whose output may itself go to a
            // file.
            FileSizeLimit limit(16);  // below every file the program writes
            failed = saver.save(folder);
        }
        EXPECT_TRUE(failed) << saver.what;
        EXPECT_EQ(ReadBytes(folder + "Numerella.HoF"), kOldHallOfFame) << saver.what;
        EXPECT_EQ(ReadBytes(folder + "Numerella.Ini"), kOldSettings) << saver.what;
        // Exactly the two old files may remain: no temporary file, half-written file or copy.
        EXPECT_EQ(FilesIn(dir), QStringList({"Numerella.HoF", "Numerella.Ini"})) << saver.what;
    }
}

// The same on a real full file system: a small tmpfs, when the tests may mount one.
TEST(FullDisk, EverySaveKeepsTheOldFileAndSaysSo) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    if (mount("numerella", dir.path().toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    }
    // The order matters: before the mount these files would be hidden beneath the tmpfs, and after
    // the filler there would be no room for them.
    WriteBytes(folder + "Numerella.HoF", kOldHallOfFame);
    WriteBytes(folder + "Numerella.Ini", kOldSettings);
    {
        std::ofstream filler(folder + "filler", std::ios::binary);
        const std::string block(1024, 'f');
        // Flushing each block brings the refusal out at once instead of leaving it in the stream's
        // buffer. With 64k of space the loop ends after at most 64 blocks, and the filler stays on
        // the disk to keep it full.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }
    // All savers share this one folder, since the full disk is prepared only once.
    for (const Saver& saver : EverySave()) {
        EXPECT_TRUE(saver.save(folder)) << saver.what;
        EXPECT_EQ(ReadBytes(folder + "Numerella.HoF"), kOldHallOfFame) << saver.what;
        EXPECT_EQ(ReadBytes(folder + "Numerella.Ini"), kOldSettings) << saver.what;
    }
    // A mount point cannot be removed, so this must come before the temporary folder deletes
    // itself. The checks above are EXPECT, not ASSERT, so a failed one still reaches this line.
    umount(dir.path().toLocal8Bit().constData());
}

// --- Special files ---------------------------------------------------------------------

class NamedPipes : public ::testing::Test {
  protected:
    // Must stay above the folder, whose initialiser uses it: members are initialised in the order
    // of declaration.
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/";
    // Mode 0600 lets the owner read and write, so a refusal comes from the kind of file and not
    // from its permissions.
    void Fifo(const char* name) { ASSERT_EQ(mkfifo((folder + name).c_str(), 0600), 0); }
};

TEST_F(NamedPipes, InTheHallOfFamesPlaceCountAsUnreadable) {
    Fifo("Numerella.HoF");
    HallOfFame hof(folder + "Numerella.HoF");
    hof.Load();  // returns at once instead of waiting for a writer
    EXPECT_TRUE(hof.SavingRefused());
    EXPECT_EQ(hof.Count(), 0u);
    // The function for whole files gives the same verdict: a pipe is unreadable, not missing. The
    // difference matters because a missing file may be created by a save, an unreadable one may
    // not.
    EXPECT_EQ(ReadWholeFile(folder + "Numerella.HoF").status, ReadStatus::Unreadable);
}

TEST_F(NamedPipes, InTheSettingsPlaceGiveTheDefaultsAndRefuseWrites) {
    Fifo("Numerella.Ini");
    SettingsFile file(ProgramFiles::BesideExecutable(folder + "Numerella"));
    // Reading has no error to return here, so the defaults are the only sign that the pipe was not
    // read.
    const StartupSettings read = file.Read();
    EXPECT_EQ(read.lastPlayer, "");
    EXPECT_EQ(read.settings.SecondiMax, 8);
    EXPECT_EQ(file.WriteLastPlayer("Anna"), "Unable to write to " + folder + "Numerella.Ini");
    struct stat st {};
    // A save that renames a new file over the old one could succeed on a pipe and replace it, so
    // the kind of file is checked as well as the message.
    ASSERT_EQ(stat((folder + "Numerella.Ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left in its place
}

// --- A damaged hall of fame --------------------------------------------------------------

class DamagedHallOfFame : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::string path = dir.path().toStdString() + "/Numerella.HoF";
    // The date and time are fixed, so lines differ only by name and score. The line end is left to
    // the caller.
    std::string Line(const std::string& name, int score) {
        return HallOfFameLine::Of(name, 38047.5, "19:05:07", score);
    }
};

TEST_F(DamagedHallOfFame, WhatLoadingDroppedIsKeptOnceBesideIt) {
    // The NUL needs its explicit length, since a plain literal would add nothing. Anna (key 30)
    // and Bruno (key 60) are already in rank order, so the saved file differs only by the lost
    // part.
    const std::string damaged = Line("Anna", 150) + "\r\n" + Line("Bruno", 120) + "\r\n" +
                                std::string("\0", 1) + Line("Carla", 90) + "\r\n";
    WriteBytes(path, damaged);
    HallOfFame hof(path);
    hof.Load();
    EXPECT_EQ(hof.Count(), 2u);  // loading stops at the NUL, as it always has
    // Save returns an error text or nothing, so false means success.
    ASSERT_FALSE(hof.Save());
    EXPECT_EQ(ReadBytes(path + ".bak"), damaged);
    EXPECT_EQ(ReadBytes(path), Line("Anna", 150) + "\r\n" + Line("Bruno", 120) + "\r\n");
    // Once per run: the next save leaves the copy alone.
    WriteBytes(path + ".bak", "kept");
    // Dario gives the second save something new to write. If it copied the file again, the marker
    // text just put in the copy would be gone.
    hof.Add(Line("Dario", 100));
    ASSERT_FALSE(hof.Save());
    EXPECT_EQ(ReadBytes(path + ".bak"), "kept");
}

TEST_F(DamagedHallOfFame, EqualLinesMergedAreKeptToo) {
    // Both lines are well formed, but they differ only in case, so loading holds one of them. That
    // counts as a loss, and the copy must have both.
    const std::string twice = Line("Anna", 150) + "\r\n" + Line("ANNA", 150) + "\r\n";
    WriteBytes(path, twice);
    HallOfFame hof(path);
    hof.Load();
    ASSERT_FALSE(hof.Save());
    EXPECT_EQ(ReadBytes(path + ".bak"), twice);
}

TEST_F(DamagedHallOfFame, ASoundFileGetsNoCopy) {
    WriteBytes(path, Line("Anna", 150) + "\r\n");
    HallOfFame hof(path);
    hof.Load();
    ASSERT_FALSE(hof.Save());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".bak")));
}

TEST_F(DamagedHallOfFame, NoSaveWithoutTheCopy) {
    // The length of 5 takes in the NUL and the four letters after it. Loading keeps Anna and drops
    // the tail, so a save needs a copy first.
    const std::string damaged = Line("Anna", 150) + std::string("\0tail", 5);
    WriteBytes(path, damaged);
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path + ".bak")));  // in the copy's way
    HallOfFame hof(path);
    hof.Load();
    // With a folder in the copy's place the save must report an error and leave the damaged file
    // as the only record of the tail.
    EXPECT_TRUE(hof.Save());
    EXPECT_EQ(ReadBytes(path), damaged);
}

// --- Names -------------------------------------------------------------------------------

TEST(Names, LoseTheirControlCharacters) {
    // The explicit length carries the text past its inner NUL. The bytes 81, 8D, 8F, 90 and 9D
    // have no character in Windows-1252 and go the same way as the ASCII controls.
    EXPECT_EQ(WithoutControls(std::string("An\0na\r\n\t\x1B\x7F\x81\x8D\x8F\x90\x9D!", 17)),
              "Anna!");
    // In Windows-1252 80 is the euro sign and 9F a letter, so dropping the whole range from 80 to
    // 9F would damage names.
    EXPECT_EQ(WithoutControls("Zo\xEB \x80\x9F"), "Zo\xEB \x80\x9F");  // letters and signs stay
}

}  // namespace
