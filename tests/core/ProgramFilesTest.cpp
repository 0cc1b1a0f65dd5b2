// Where the program keeps its files, run from its own folder and installed.
#include "store/ProgramFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "store/SettingsFile.h"

namespace {

using namespace Numerella;

// Checks which folders are chosen for settings, scores, logs and sounds, and how file names are
// built. The fixture lays out a small installation tree in a temporary folder, and each of its
// tests asks ForExecutable for the paths that follow from it. The second half needs no disk: a
// table pairs each built name with the text expected.
class ProgramFolders : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir must stay above root, and
    // root above the two paths built from it.
    std::string root = dir.path().toStdString() + "/";
    std::string data = root + "home/.local/share/Numerella/";
    std::string sounds = root + "usr/share/numerella/";
    // Only usr/bin is made here. The data and sound folders are left missing, so a test can tell
    // whether ForExecutable created one.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "usr/bin"))); }
};

TEST_F(ProgramFolders, AFolderHoldingItsSoundsKeepsEverythingBesideTheProgram) {
    // The sounds folder beside the executable is what selects the mode that keeps the files
    // together; without it the next test gets the installed one.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "usr/bin/suoni")));
    const ProgramFiles f = ProgramFiles::ForExecutable(root + "usr/bin/Numerella", data, sounds);
    EXPECT_FALSE(f.IsInstalled());
    EXPECT_EQ(f.SettingsPath(), root + "usr/bin/Numerella.Ini");
    EXPECT_EQ(f.HallOfFamePath(), root + "usr/bin/Numerella.HoF");
    EXPECT_EQ(f.GameLogFolder(), root + "usr/bin/");
    EXPECT_EQ(f.TrainingLogFolder(), "");  // the working folder
    // The stored path uses a backslash; it comes back with a slash and still relative.
    EXPECT_EQ(f.SoundPath("suoni\\gong1.wav"), "suoni/gong1.wav");
    EXPECT_EQ(f.SoundChooserFolder(), root + "usr/bin/suoni");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(data)));  // nothing made elsewhere
}

TEST_F(ProgramFolders, InstalledItWritesInTheUsersDataFolder) {
    const ProgramFiles f = ProgramFiles::ForExecutable(root + "usr/bin/numerella", data, sounds);
    EXPECT_TRUE(f.IsInstalled());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(data)).isDir());  // created when missing
    EXPECT_EQ(f.SettingsPath(), data + "Numerella.Ini");
    EXPECT_EQ(f.HallOfFamePath(), data + "Numerella.HoF");
    EXPECT_EQ(f.GameLogFolder(), data);
    EXPECT_EQ(f.TrainingLogFolder(), data);
    // The stored relative paths find the installed sounds from any working folder.
    EXPECT_EQ(f.SoundPath("suoni\\musica1.wav"), sounds + "suoni/musica1.wav");
    // An absolute path is returned as it is, without the sounds folder in front.
    EXPECT_EQ(f.SoundPath("/altrove/brano.wav"), "/altrove/brano.wav");
    EXPECT_EQ(f.FallbackSoundtrack(), sounds + "suoni\\musica1.wav");
    EXPECT_EQ(f.SoundChooserFolder(), sounds + "suoni");
}

TEST_F(ProgramFolders, InstalledTheDefaultSoundtrackIsFoundWhereverItStarts) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(sounds + "suoni")));
    // An empty file is enough, since only its presence matters here.
    QFile wav(QString::fromStdString(sounds + "suoni/musica1.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();
    const ProgramFiles f = ProgramFiles::ForExecutable(root + "usr/bin/numerella", data, sounds);
    const StartupSettings read = SettingsFile(f).Read();
    EXPECT_TRUE(read.settings.SuonaMusica);
    // The setting keeps its stored form, relative and with the backslash, not the full path of the
    // file that was found.
    EXPECT_EQ(read.settings.ColonnaSonora, "suoni\\musica1.wav");
}

}  // namespace

namespace {

using Numerella::ProgramFiles;

// Every file the program names, in one place; a name never leaves its folder.
struct NameCase {
    const char* name;
    // The path is worked out while the case is being built, so the test body only compares two
    // strings.
    std::string path, expected;
};

class ProgramFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProgramFileNames, AreBuiltInOnePlace) {
    EXPECT_EQ(GetParam().path, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramFileNames,
    ::testing::Values(
        NameCase{"gameLog", ProgramFiles::GameLogPath("/d/", "Zo\xEB/x", 38047.5, "12:00:00"),
                 "/d/Numerella-Zo\xC3\xAB_x-20040301-12_00_00.log"},
        NameCase{"trainingLog", ProgramFiles::TrainingLogPath("", "a:b", "20261214"),
                 "Training-a_b-20261214.log"},
        NameCase{"progressRecord", ProgramFiles::ProgressRecordPath("/d/", "Zo\xC3\xAB*"),
                 "/d/Progressi-Zo\xC3\xAB_.tsv"},
        NameCase{"export", ProgramFiles::ExportName("..\\a", 38047),
                 "Progressi-.._a-2004-03-01.csv"},
        NameCase{"classExport", ProgramFiles::ClassExportName("/scuola/3B/", 38047),
                 "Classe-3B-2004-03-01.csv"},
        NameCase{"classExportOfAName", ProgramFiles::ClassExportName("/s/a:b", 46371),
                 "Classe-a_b-2026-12-15.csv"},
        NameCase{"playerOfARecord", ProgramFiles::PlayerOfRecordFile("Progressi- bruno.tsv"),
                 " bruno"},
        NameCase{"noRecord", ProgramFiles::PlayerOfRecordFile("Progressi.tsv"), ""},
        NameCase{"notARecord", ProgramFiles::PlayerOfRecordFile("Training-a-1.log"), ""},
        NameCase{"backup", ProgramFiles::BackupPath("/d/Numerella.HoF"), "/d/Numerella.HoF.bak"},
        NameCase{"lock", ProgramFiles::LockPath("/d/Numerella.HoF"), "/d/Numerella.HoF.lock"}),
    [](const ::testing::TestParamInfo<NameCase>& p) { return std::string(p.param.name); });

}  // namespace
