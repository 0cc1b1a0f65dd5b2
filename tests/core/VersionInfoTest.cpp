// The version information reader: the program's own data, PE files, and bad files.
#include "support/VersionInfo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "PeBuilder.h"
#include "store/FileStore.h"

namespace {

using namespace Numerella;

// The values expected of the program's own data. Several tests also use it to show that an object
// still holds that data, or holds it again, after another file was named.
void ExpectProgramData(const TVersionInfo& v) {
    EXPECT_TRUE(v.HaveVersionInfo());
    EXPECT_EQ(v.Language(), 0x0410);
    EXPECT_EQ(v.CharSet(), 0x04E4);
    // Language and character set as four hex digits each, joined: 0x0410 and 0x04E4 give
    // "041004E4".
    EXPECT_EQ(v.TranslationKey(), "041004E4");
    EXPECT_EQ(v.GetValue("FileVersion"), "1.1.3.4");
    EXPECT_EQ(v.GetValue("ProductVersion"), "1.0.0.0");
    EXPECT_EQ(v.GetValue("FileDescription"), "Numerella");
    EXPECT_EQ(v.GetValue("InternalName"), "Numerella");
    EXPECT_EQ(v.GetValue("ProductName"), "Numerella");
    EXPECT_EQ(v.GetValue("CompanyName"), "Vostrani");
    EXPECT_EQ(v.GetValue("companyname"), "Vostrani");  // names ignore case
    // A name that is present with an empty value gives an empty string; a name that is absent
    // gives the message on the next line.
    EXPECT_EQ(v.GetValue("LegalCopyright"), "");
    EXPECT_EQ(v.GetValue("Version"), "No such VersionInfo");
    // Compared as unsigned because the top bit is set, which would make a signed 32-bit value
    // negative.
    EXPECT_EQ(static_cast<std::uint32_t>(v.Signature()), 0xFEEF04BDu);
    EXPECT_EQ(v.StrucVersion(), 0x00010000);
    // Each word holds two version parts, the first in the high 16 bits: 1 and 1 here, 3 and 4 in
    // the next, together 1.1.3.4.
    EXPECT_EQ(v.FileVersionMS(), (1 << 16) | 1);
    EXPECT_EQ(v.FileVersionLS(), (3 << 16) | 4);
    EXPECT_EQ(v.ProductVersionMS(), (1 << 16) | 1);
    EXPECT_EQ(v.ProductVersionLS(), (3 << 16) | 4);
    EXPECT_EQ(v.FileFlagsMask(), 0x3F);
    EXPECT_EQ(v.FileFlags(), 0);
    EXPECT_EQ(v.FileOS(), 4);
    EXPECT_EQ(v.FileType(), 1);
    EXPECT_EQ(v.FileSubtype(), 0);
    EXPECT_EQ(v.FileDateMS(), 0);
    EXPECT_EQ(v.FileDateLS(), 0);
}

// The test program carries the program's version data, as the program does.
TEST(OwnVersion, TheRunningExecutableServesTheProgramsData) {
    // Construction alone reads the running executable, so no call to GetFileInfo is needed here.
    TVersionInfo v;
    EXPECT_TRUE(v.AutoGetInfo());
    EXPECT_EQ(v.FileName(), RunningExecutablePath());
    ExpectProgramData(v);
}

#ifdef NUMERELLA_PROGRAM_PATH
TEST(OwnVersion, TheBuiltProgramCarriesTheSameData) {
    TVersionInfo v;
    v.SetFileName(NUMERELLA_PROGRAM_PATH);
    v.GetFileInfo();
    ExpectProgramData(v);
}
#endif

class Files : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.path().toStdString() + "/" + name;
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before the path is returned. Writing the same name again replaces the earlier content.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Language, code page, versions and strings differ from the program's own, so values left over
    // from the first read would show. The fixed words agree with the string: 0x20003 and 0x40005
    // are 2.3 and 4.5.
    static VersionDescription Other() {
        VersionDescription d;
        d.language = 0x0409;
        d.codePage = 0x04B0;
        d.fixed = {0xFEEF04BD, 0x10000, 0x20003, 0x40005, 0x60007, 0x80009, 0x3F,
                   1,          0x40004, 2,       3,       0x11,    0x22};
        d.strings = {{"FileVersion", "2.3.4.5"}, {"CompanyName", "Caf\xE9 & Co"}};
        return d;
    }
};

TEST_F(Files, APeFileWrittenByTheTestIsRead) {
    for (bool plus : {false, true}) {
        const std::string path =
            Write("other.exe", NumerellaTest::MakePe(BuildVersionBlock(Other()), plus));
        TVersionInfo v;
        v.SetFileName(path);
        v.GetFileInfo();
        EXPECT_TRUE(v.HaveVersionInfo());
        EXPECT_EQ(v.Language(), 0x0409);
        EXPECT_EQ(v.CharSet(), 0x04B0);
        EXPECT_EQ(v.TranslationKey(), "040904B0");
        EXPECT_EQ(v.GetValue("FileVersion"), "2.3.4.5");
        EXPECT_EQ(v.GetValue("CompanyName"), "Caf\xE9 & Co");
        EXPECT_EQ(v.FileVersionMS(), 0x20003);
        EXPECT_EQ(v.FileType(), 2);
        EXPECT_EQ(v.FileDateLS(), 0x22);
    }
}

TEST_F(Files, WritingFileNameReadsNothingAndGetFileInfoForgetsTheStrings) {
    const std::string plain = Write("plain.txt", Bytes{'h', 'e', 'l', 'l', 'o'});
    TVersionInfo v;
    v.SetFileName(plain);
    EXPECT_EQ(v.FileName(), plain);
    ExpectProgramData(v);  // unchanged
    // Reading a file without version data clears the strings and the flag but leaves the numbers,
    // so callers must look at HaveVersionInfo before using them.
    v.GetFileInfo();
    EXPECT_FALSE(v.HaveVersionInfo());
    EXPECT_EQ(v.GetValue("FileVersion"), "No such VersionInfo");
    EXPECT_EQ(v.GetValue("CompanyName"), "No such VersionInfo");
    // The fixed values and the translation keep what the last good read gave.
    EXPECT_EQ(v.Language(), 0x0410);
    EXPECT_EQ(v.FileVersionLS(), (3 << 16) | 4);
}

TEST_F(Files, AutoGetInfoSequences) {
    const std::string other = Write("other.exe", NumerellaTest::MakePe(BuildVersionBlock(Other())));
    TVersionInfo v;
    v.SetFileName(other);
    v.SetAutoGetInfo(true);  // already true: nothing happens, even with another file named
    EXPECT_EQ(v.GetValue("FileVersion"), "1.1.3.4");
    // A real change of the setting triggers a read. Switching it off keeps the file named;
    // switching it on again also puts the running executable back as the file name.
    v.SetAutoGetInfo(false);  // re-reads the file now named
    EXPECT_FALSE(v.AutoGetInfo());
    EXPECT_EQ(v.GetValue("FileVersion"), "2.3.4.5");
    EXPECT_EQ(v.FileName(), other);
    v.SetAutoGetInfo(true);  // back to the running program
    EXPECT_EQ(v.FileName(), RunningExecutablePath());
    ExpectProgramData(v);
}

TEST_F(Files, FilesWithoutVersionDataAndFilesThatAreNotThere) {
    // The braced list needs one element type, hence the explicit std::string around the literals.
    // It covers an empty file, a bare two-byte header, another format, a folder, a missing file
    // and an empty path.
    for (const std::string& path :
         {Write("empty", {}), Write("short.exe", Bytes{'M', 'Z'}),
          Write("elf", Bytes{0x7F, 'E', 'L', 'F', 2, 1, 1}), dir.path().toStdString(),
          dir.path().toStdString() + "/missing.exe", std::string("/bin/sh"), std::string()}) {
        EXPECT_FALSE(VersionDataOfFile(path)) << path;
    }
}

TEST_F(Files, EveryTruncationOfAPeFileIsRejectedOrRead) {
    const Bytes pe = NumerellaTest::MakePe(BuildVersionBlock(Other()));
    // Stops below the full size, so each file tried is really cut short. Steps of 7 keep the
    // number of files written small.
    for (std::size_t n = 0; n < pe.size(); n += 7) {
        const std::string path =
            Write("cut.exe", Bytes(pe.begin(), pe.begin() + static_cast<long>(n)));
        TVersionInfo v([](const std::string& p) { return VersionDataOfFile(p); });
        v.SetFileName(path);
        v.GetFileInfo();
        EXPECT_FALSE(v.HaveVersionInfo()) << "cut at " << n;
    }
}

TEST_F(Files, EveryTruncationOfTheProgramsSectionIsSafe) {
    const auto data = VersionDataOfFile(RunningExecutablePath());
    ASSERT_TRUE(data);
    for (std::size_t n = 0; n <= data->size(); ++n) {
        const Bytes cut(data->begin(), data->begin() + static_cast<long>(n));
        // Ignores the path and serves the cut bytes, so the object parses them during
        // construction.
        TVersionInfo v([&](const std::string&) { return std::optional<Bytes>(cut); });
        const std::string value = v.GetValue("FileVersion");
        EXPECT_TRUE(value == "No such VersionInfo" || value.size() <= 7) << n;
    }
}

TEST(VersionBlock, BuildAndParseRoundTrip) {
    VersionDescription d;
    d.language = 0x0410;
    d.codePage = 0x04E4;
    d.fixed[0] = 0xFEEF04BD;
    // Index 12 is the last fixed value. Setting the first and the last shows up a block that is
    // shifted or one value short.
    d.fixed[12] = 0xDEADBEEF;
    // Covers an empty value and bytes above 0x7F, which must come back unchanged.
    d.strings = {{"FileVersion", "1.1.3.4"}, {"Empty", ""}, {"Accents", "Luned\xEC \x80"}};
    const auto back = ParseVersionBlock(BuildVersionBlock(d));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->language, d.language);
    EXPECT_EQ(back->codePage, d.codePage);
    EXPECT_EQ(back->fixed, d.fixed);
    EXPECT_EQ(back->strings, d.strings);
}

TEST(VersionBlock, ABlockWithLengthsThatLieIsRejected) {
    VersionDescription d;
    d.fixed[0] = 0xFEEF04BD;
    d.strings = {{"FileVersion", "1"}};
    Bytes b = BuildVersionBlock(d);
    Bytes longer = b;
    // The first two bytes hold the block's length, low byte first, so this claims 65535 bytes.
    longer[0] = 0xFF;  // claims more bytes than there are
    longer[1] = 0xFF;
    EXPECT_FALSE(QueryVersionValue(longer, "\\"));
    Bytes shorter = b;
    shorter[0] = 4;  // shorter than a block header
    shorter[1] = 0;
    EXPECT_FALSE(QueryVersionValue(shorter, "\\"));
    // The untouched block is accepted, which shows that the length alone caused the two
    // rejections.
    EXPECT_TRUE(QueryVersionValue(b, "\\"));
}

}  // namespace
