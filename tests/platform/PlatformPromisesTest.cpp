// The platform room's promises as every system's file set keeps them, built with nothing but
// the room itself, the standard library and GoogleTest, so that the same test runs on Linux
// and, cross-built, on Windows: what stands at a name, an opening that never goes through a
// link, appends, a lock two handles cannot both hold (and that keeps no one from reading),
// folders made once, listings, renames that replace, sizes, names beyond ASCII, and the
// errors in the room's own words. The obstacles are made with std::filesystem (the links on
// Windows with the system's own call, which MinGW's library lacks); where this system's
// account cannot make a link (Windows without the privilege, or Wine, whose call makes
// none), the cases of links are skipped and say so.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/System.h"

namespace {

namespace fs = std::filesystem;
using namespace Numerella::Platform;

// u8string gives UTF-8 on both systems, whereas path::string on Windows converts to the process's
// code page. The char8_t bytes are copied by length into a plain string, the form the room's calls
// take.
std::string Utf8(const fs::path& p) {
    const std::u8string u = p.u8string();
    return {reinterpret_cast<const char*>(u.data()), u.size()};  // NOLINT
}

// The way back from Utf8. The char8_t type tells fs::path that the bytes are UTF-8; a path built
// from the plain string would be read on Windows in the process's code page, and "ò" would become
// two other letters.
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()),  // NOLINT
                                  utf8.size()));
}

void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Reads with the standard library rather than with File, so a check does not rest on the code it
// checks. A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a fresh folder holding "file" (5 bytes), an empty "folder" and, where links can
// be made, "link", "dangling" and "to-folder". Tests rely on these sizes and names, and the
// listing test compares the folder's whole content, so an entry added here must be added there
// too.
class Promises : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps runs at the same time apart, the counter the tests within one run:
        // the first gets "-0", the next "-1".
        static std::atomic<int> count{0};
        root_ = fs::temp_directory_path() / ("numerella-platform-" + std::to_string(ProcessId()) +
                                             "-" + std::to_string(count++));
        // A folder left by an earlier run with the same process id would make create_directory
        // return false and fail the test before it starts.
        fs::remove_all(root_);
        ASSERT_TRUE(fs::create_directory(root_));
        // Ends in a slash, so that tests can append a bare name for the calls that take a whole
        // path.
        path_ = Utf8(root_) + "/";
        Write(root_ / "file", "bytes");
        ASSERT_TRUE(fs::create_directory(root_ / "folder"));
        // True only when all three were made. The targets are relative, so they are resolved from
        // root_, where the links lie; nothing in the set-up makes "nowhere", which keeps
        // "dangling" without a target.
        links_ = MakeLink("file", "link", false) && MakeLink("nowhere", "dangling", false) &&
                 MakeLink("folder", "to-folder", true);
        // The base handle of the calls that take a bare name. Tests that list or sync the folder
        // open it a second time with kRead.
        folder_ = File::Open(path_, kNameOnly | kFolder);
        ASSERT_TRUE(folder_.IsOpen());
    }
    void TearDown() override {
        // Closed before the removal, since on Windows an open handle can keep a folder from going
        // away. The error code below keeps a failed clean-up from throwing.
        folder_.Close();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    bool MakeLink(const char* to, const char* name, bool folder) const {
#ifdef _WIN32
        const std::wstring at = (root_ / name).wstring(), target = fs::path(to).wstring();
        // Windows fixes at creation whether a link stands for a file or a folder, so the caller
        // has to say which; a link to a folder made without the flag does not work as a folder.
        const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                            0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
        if (!::CreateSymbolicLinkW(at.c_str(), target.c_str(), flags)) {
            return false;
        }
        // Success from the call is not enough: the name must carry the reparse mark.
        // INVALID_FILE_ATTRIBUTES has all bits set, so it is ruled out first, or a name that is
        // not there would pass the bit test as a link.
        const DWORD attributes = ::GetFileAttributesW(at.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
        std::error_code ec;
        if (folder) {
            fs::create_directory_symlink(to, root_ / name, ec);
        } else {
            fs::create_symlink(to, root_ / name, ec);
        }
        return !ec;
#endif
    }
    // Asked directly by tests in which links are just one part, so that the rest still runs
    // without them; NEEDS_LINKS is for cases that are about nothing else.
    bool NeedLinks() const {
        return links_;
    }
    fs::path root_;
    std::string path_;
    File folder_;
    bool links_ = false;
};

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper function it
// would leave the helper, and the test would run on.
#define NEEDS_LINKS()                                                                     \
    if (!NeedLinks()) {                                                                   \
        GTEST_SKIP() << "this account cannot make a symbolic link here (Windows without " \
                        "the privilege, or Wine)";                                        \
    }

struct AtAName {
    const char* name;
    bool link;        // needs a symbolic link
    Kind kind;        // what a look at the name sees
    Kind followed;    // the same through a link
    Error openError;  // of an opening for reading beneath the folder (None: it opens)
};

class AName : public Promises, public ::testing::WithParamInterface<AtAName> {};

// Asks the same question by folder handle and by whole path, with and without following, and the
// answers must agree. OpenBeneath gets no kNoFollow here and must still refuse a link.
TEST_P(AName, IsToldForWhatItIs) {
    const AtAName c = GetParam();
    if (c.link) {
        NEEDS_LINKS();
    }
    EXPECT_EQ(folder_.LookAt(c.name).kind, c.kind);
    // Read before the next look, which may set the error anew.
    if (c.kind == Kind::Missing) {
        EXPECT_EQ(LastError(), Error::Missing);
    }
    EXPECT_EQ(folder_.LookAt(c.name, true).kind, c.followed);
    EXPECT_EQ(LookAtPath(path_ + c.name, false).kind, c.kind);
    EXPECT_EQ(LookAtPath(path_ + c.name, true).kind, c.followed);
    const File opened = folder_.OpenBeneath(c.name, kRead);
    EXPECT_EQ(opened.IsOpen(), c.openError == Error::None);
    if (!opened.IsOpen()) {
        EXPECT_EQ(LastError(), c.openError);
    }
}

// "dangling" shows the difference between the columns: a plain look sees Link, a followed one
// Missing, and the opening fails with Link, not Missing, because it stops at the link before its
// target matters. The names become part of the test names, so GoogleTest wants them unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EachKind, AName,
    ::testing::Values(AtAName{"file", false, Kind::File, Kind::File, Error::None},
                      AtAName{"folder", false, Kind::Folder, Kind::Folder, Error::None},
                      AtAName{"link", true, Kind::Link, Kind::File, Error::Link},
                      AtAName{"dangling", true, Kind::Link, Kind::Missing, Error::Link},
                      AtAName{"missing", false, Kind::Missing, Kind::Missing, Error::Missing}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(Promises, AWriteNeverGoesThroughALink) {
    NEEDS_LINKS();
    EXPECT_FALSE(folder_.OpenBeneath("link", kWrite | kCreate).IsOpen());
    EXPECT_EQ(LastError(), Error::Link);
    // The telling case: a creating open that followed this link would make "nowhere", which is
    // what the check on that name looks for.
    EXPECT_FALSE(folder_.OpenBeneath("dangling", kWrite | kCreate).IsOpen());
    EXPECT_EQ(LastError(), Error::Link);
    EXPECT_FALSE(fs::exists(root_ / "nowhere")) << "the link was followed";
    EXPECT_FALSE(File::Open(path_ + "link", kRead | kNoFollow).IsOpen());
    EXPECT_EQ(LastError(), Error::Link);
    EXPECT_EQ(Read(root_ / "file"), "bytes");
}

TEST_F(Promises, AnExclusiveCreationTakesOnlyAFreeName) {
    EXPECT_FALSE(folder_.OpenBeneath("file", kWrite | kCreate | kExclusive).IsOpen());
    EXPECT_EQ(LastError(), Error::Exists);
    EXPECT_EQ(Read(root_ / "file"), "bytes");

    File made = folder_.OpenBeneath("new", kReadWrite | kCreate | kExclusive);
    ASSERT_TRUE(made.IsOpen());
    // The length is given because the zero byte would otherwise end the string after 5 of its 7
    // bytes. A text mode on Windows would alter the line end on writing and take \x1a for the end
    // of the file on reading.
    EXPECT_TRUE(made.WriteAll(std::string("one\r\n\0\x1a", 7)));  // binary: no byte changes
    EXPECT_TRUE(made.Sync());
    char back[16] = {};
    EXPECT_EQ(made.ReadAt(0, back, sizeof back), 7);
    EXPECT_EQ(std::string(back, 7), std::string("one\r\n\0\x1a", 7));
    EXPECT_EQ(made.LookSelf().identity.size, 7);
    EXPECT_TRUE(made.LookSelf().identity.SameFile(folder_.LookAt("new").identity));
    EXPECT_FALSE(made.LookSelf().identity.SameFile(folder_.LookAt("file").identity));
    EXPECT_EQ(Read(root_ / "new"), std::string("one\r\n\0\x1a", 7));

    // Without kExclusive an existing name is no error, and kCreate alone must not empty the file:
    // its size stays 5.
    File opened = folder_.OpenBeneath("file", kWrite | kCreate);  // there: opened, not cut
    EXPECT_TRUE(opened.IsOpen());
    EXPECT_EQ(opened.LookSelf().identity.size, 5);
}

// The one-byte read puts the position at 1. A plain write would go there and leave "b+more"; an
// appending one goes to the end, so the file has 5 + 5 = 10 bytes and the position follows to 10.
TEST_F(Promises, AnAppendingFileWritesAtTheEndWhateverItsPosition) {
    File file = folder_.OpenBeneath("file", kReadWrite | kAppend);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Appends());
    char first[2] = {};
    EXPECT_EQ(file.Read(first, 1), 1);
    EXPECT_TRUE(file.WriteAll("+more"));
    EXPECT_EQ(file.Position(), 10);
    EXPECT_EQ(Read(root_ / "file"), "bytes+more");
    EXPECT_TRUE(file.Sync());
    const File reader = folder_.OpenBeneath("file", kRead);
    EXPECT_TRUE(reader.Sync());  // what others wrote, made lasting from a reader's handle too
    EXPECT_TRUE(File::Open(path_, kRead | kFolder).Sync());  // the folder's names
    // Appending belongs to the handle, not to the file: two more handles on the same file say no.
    EXPECT_FALSE(reader.Appends());
    EXPECT_FALSE(folder_.OpenBeneath("file", kReadWrite).Appends());
}

TEST_F(Promises, AReadAtAnOffsetLeavesThePositionAndASizeIsSetEitherWay) {
    File file = folder_.OpenBeneath("file", kReadWrite);
    ASSERT_TRUE(file.IsOpen());
    char one[2] = {};
    ASSERT_EQ(file.Read(one, 1), 1);
    char tail[8] = {};
    // Asks for 8 bytes at offset 2 of 5 and gets the 3 there are. The position stays at 1, where
    // the earlier Read left it, so the two ways of reading can be mixed on one handle.
    EXPECT_EQ(file.ReadAt(2, tail, sizeof tail), 3);
    EXPECT_EQ(std::string(tail), "tes");
    EXPECT_EQ(file.Position(), 1);
    EXPECT_EQ(file.ReadAllAt(1, 100), "ytes");
    EXPECT_EQ(file.ReadAt(50, tail, sizeof tail), 0);  // past the end: nothing, no error

    EXPECT_TRUE(file.Resize(2));
    EXPECT_EQ(file.LookSelf().identity.size, 2);
    EXPECT_EQ(file.SeekEnd(), 2);
    // Growing from 2 to 4 fills with zero bytes; the "te" cut off by the first Resize does not
    // come back.
    EXPECT_TRUE(file.Resize(4));
    EXPECT_EQ(file.ReadAllAt(0, 10), std::string("by\0\0", 4));
    EXPECT_EQ(Read(root_ / "file"), std::string("by\0\0", 4));
}

TEST_F(Promises, AHandleMovedIsOpenInOnePlaceOnly) {
    File first = folder_.OpenBeneath("file", kRead);
    ASSERT_TRUE(first.IsOpen());
    File second = std::move(first);
    EXPECT_FALSE(first.IsOpen());  // NOLINT: what is left of a moved handle is asked on purpose
    ASSERT_TRUE(second.IsOpen());
    char bytes[6] = {};
    EXPECT_EQ(second.Read(bytes, 5), 5);
    EXPECT_EQ(std::string(bytes), "bytes");
    // Assigning over an open handle lets go of the old one after the opening has failed, and that
    // must not replace the error asked for below. Close on a handle that is not open then counts
    // as success.
    second = folder_.OpenBeneath("missing", kRead);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(LastError(), Error::Missing);
    EXPECT_TRUE(second.Close());
}

// All handles are of one process, so the lock has to belong to the handle: a classic POSIX record
// lock belongs to the process and would let the second one in too.
TEST_F(Promises, TwoHandlesCannotBothHoldTheLockAndNeitherKeepsTheOtherFromReading) {
    File one = folder_.OpenBeneath("file", kRead);
    File two = folder_.OpenBeneath("file", kRead);
    ASSERT_EQ(one.TryLock(), Error::None);
    EXPECT_EQ(two.TryLock(), Error::WouldBlock);
    {
        // Holds no lock and still reads and writes. Windows enforces byte-range locks, so one laid
        // over these bytes would make the calls fail. SeekEnd puts the "!" at 5, giving "bytes!";
        // at position 0 it would overwrite the "b".
        File three = folder_.OpenBeneath("file", kReadWrite);
        EXPECT_EQ(three.TryLock(), Error::WouldBlock);
        EXPECT_EQ(three.ReadAllAt(0, 5), "bytes");  // the lock is the program's, not a wall
        EXPECT_EQ(three.SeekEnd(), 5);
        EXPECT_TRUE(three.WriteAll("!"));
    }
    one.Unlock();
    EXPECT_EQ(two.TryLock(), Error::None);
    EXPECT_EQ(one.TryLock(), Error::WouldBlock);
    // Closing alone, without Unlock, must free the lock for the next handle.
    two.Close();
    EXPECT_EQ(one.TryLock(), Error::None);
    EXPECT_EQ(Read(root_ / "file"), "bytes!");
}

// The result says whether a folder now stands at the name, `made` whether this very call created
// it. The second call therefore succeeds and sets `made` back to false.
TEST_F(Promises, AFolderIsMadeOnceAndNeverInThePlaceOfSomethingElse) {
    bool made = false;
    EXPECT_TRUE(folder_.MakeFolderIfMissing("new", false, made));
    EXPECT_TRUE(made);
    EXPECT_TRUE(fs::is_directory(root_ / "new"));
    EXPECT_TRUE(folder_.MakeFolderIfMissing("new", false, made));
    EXPECT_FALSE(made);
    EXPECT_FALSE(folder_.MakeFolderIfMissing("file", false, made));
    EXPECT_FALSE(made);
    const File none = folder_.OpenFolderName("missing");
    EXPECT_FALSE(none.IsOpen());
    // Calls on a handle that is not open fail quietly, so a walk can be chained and checked at its
    // end.
    EXPECT_FALSE(none.OpenFolderName("x").IsOpen());
    EXPECT_FALSE(File().MakeFolderIfMissing("x", false, made));
    if (NeedLinks()) {
        // The second argument decides whether a link to a folder will do as the folder. Accepted
        // or not, nothing is created, so `made` stays false.
        EXPECT_FALSE(folder_.MakeFolderIfMissing("to-folder", false, made));
        EXPECT_TRUE(folder_.MakeFolderIfMissing("to-folder", true, made));
        EXPECT_FALSE(made);
    }
}

TEST_F(Promises, TheFolderWalkGoesOnlyIntoFolders) {
    const File inner = folder_.OpenFolderName("folder");
    ASSERT_TRUE(inner.IsOpen());
    File made = inner.OpenBeneath("inside", kWrite | kCreate | kExclusive);
    ASSERT_TRUE(made.IsOpen());
    EXPECT_TRUE(fs::exists(root_ / "folder" / "inside"));
    EXPECT_FALSE(folder_.OpenFolderName("file").IsOpen());
    EXPECT_EQ(LastError(), Error::NotFolder);
    EXPECT_FALSE(File::Open(path_ + "file", kRead | kFolder).IsOpen());
    EXPECT_EQ(LastError(), Error::NotFolder);
    if (NeedLinks()) {
        // A walk cannot leave the tree through a link. The test leaves open which error is told.
        EXPECT_FALSE(folder_.OpenFolderName("to-folder").IsOpen());
    }
}

TEST_F(Promises, AListingTellsEachNameForWhatItIs) {
    // One handle listed twice tells the same names the second time.
    const File dir = File::Open(path_, kRead | kFolder);
    // Asking for owners may add to the entries but must not change names or kinds.
    for (const bool owners : {false, true}) {
        std::vector<Entry> entries;
        ASSERT_TRUE(dir.List(entries, owners));
        // A file system lists in an order of its own, so the entries are sorted by name; the
        // expected string below is written in that order. Comparing it whole also proves that "."
        // and ".." are not listed.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        std::string seen;
        for (const Entry& e : entries) {
            seen += e.name + "=" + std::to_string(static_cast<int>(e.kind)) + " ";
        }
        const auto k = [](Kind kind) { return std::to_string(static_cast<int>(kind)); };
        const std::string links = NeedLinks() ? "dangling=" + k(Kind::Link) + " " : "";
        EXPECT_EQ(
            seen,
            links + "file=" + k(Kind::File) + " folder=" + k(Kind::Folder) + " " +
                (NeedLinks() ? "link=" + k(Kind::Link) + " to-folder=" + k(Kind::Link) + " " : ""))
            << "owners " << owners;
    }
    // An empty folder is a success with no entries, a handle that is not open a failure, so a
    // caller can tell the two apart.
    std::vector<Entry> nothing;
    EXPECT_TRUE(File::Open(path_ + "folder", kRead | kFolder).List(nothing, false));
    EXPECT_TRUE(nothing.empty());
    std::vector<Entry> none;
    EXPECT_FALSE(File().List(none, false));
}

TEST_F(Promises, ASaveReplacesTheOldFileWholeByItsName) {
    Write(root_ / "Classifica.tmp", "new bytes");
    // Kept to show at the end that another file has taken the name, rather than new bytes having
    // been written into the old file.
    const FileIdentity before = folder_.LookAt("file").identity;
    {
        const File open = folder_.OpenBeneath("file", kRead);  // a reader meanwhile
        ASSERT_TRUE(open.IsOpen());
        // removeOpen tells whether this file set lets go of a name while someone has the file
        // open. Where it does not, the error must be Busy, and the same Rename succeeds once the
        // reader's block has ended.
        if (folder_.ProfileOf().removeOpen) {
            EXPECT_TRUE(folder_.Rename("Classifica.tmp", "file"));
        } else {
            // Refused for the moment, and nothing lost: the old file and the new one stay.
            EXPECT_FALSE(folder_.Rename("Classifica.tmp", "file"));
            EXPECT_EQ(LastError(), Error::Busy);
            EXPECT_EQ(Read(root_ / "Classifica.tmp"), "new bytes");
            EXPECT_EQ(Read(root_ / "file"), "bytes");
        }
        EXPECT_EQ(open.ReadAllAt(0, 10), "bytes");  // the reader keeps what it opened
    }
    if (!folder_.ProfileOf().removeOpen) {
        EXPECT_TRUE(folder_.Rename("Classifica.tmp", "file"));  // the reader has gone
    }
    EXPECT_EQ(Read(root_ / "file"), "new bytes");
    EXPECT_FALSE(fs::exists(root_ / "Classifica.tmp"));
    EXPECT_FALSE(folder_.LookAt("file").identity.SameFile(before));
    EXPECT_FALSE(folder_.Rename("Classifica.tmp", "file"));
    EXPECT_EQ(LastError(), Error::Missing);
}

TEST_F(Promises, LinkAndRemoveActOnNamesNotOnWhatLinksPointAt) {
    // A second name for the same file, not a copy, hence the same identity. Unlike Rename, Link
    // refuses a name already taken.
    EXPECT_TRUE(folder_.Link("file", "second"));
    EXPECT_TRUE(folder_.LookAt("second").identity.SameFile(folder_.LookAt("file").identity));
    EXPECT_FALSE(folder_.Link("file", "second"));
    EXPECT_EQ(LastError(), Error::Exists);
    EXPECT_TRUE(folder_.Remove("second"));
    EXPECT_FALSE(fs::exists(root_ / "second"));
    EXPECT_EQ(Read(root_ / "file"), "bytes");
    EXPECT_FALSE(folder_.Remove("second"));
    EXPECT_EQ(LastError(), Error::Missing);
    // The folder is empty here, so the refusal comes from its being a folder and not from its
    // content.
    EXPECT_FALSE(folder_.Remove("folder"));  // a name, never a folder
    EXPECT_TRUE(fs::is_directory(root_ / "folder"));
    if (NeedLinks()) {
        Write(root_ / "temporary", "new");
        EXPECT_TRUE(folder_.Rename("temporary", "link"));  // the link is replaced, not followed
        EXPECT_EQ(folder_.LookAt("link").kind, Kind::File);
        EXPECT_EQ(Read(root_ / "file"), "bytes");
        EXPECT_TRUE(folder_.Remove("dangling"));
        EXPECT_FALSE(fs::is_symlink(root_ / "dangling"));
        // The link goes although it stands for a folder, and the folder stays. Windows removes
        // such a link with RemoveDirectory, not DeleteFile, so it is a case of its own there.
        EXPECT_TRUE(folder_.Remove("to-folder"));
        EXPECT_TRUE(fs::is_directory(root_ / "folder"));
    }
}

TEST_F(Promises, AFileStillOpenIsRemovedAndItsNameIsFreeOnceNoOneHasItOpen) {
    const bool atOnce = folder_.ProfileOf().removeOpen;
    {
        File reader = folder_.OpenBeneath("file", kRead);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_TRUE(folder_.Remove("file"));
        // Without removeOpen nothing is asked about the name yet: Windows can keep it until the
        // last handle closes. The checks after the block hold for both.
        if (atOnce) {
            EXPECT_EQ(folder_.LookAt("file").kind, Kind::Missing);
        }
        EXPECT_EQ(reader.ReadAllAt(0, 10), "bytes");  // the reader keeps what it opened
    }
    EXPECT_EQ(folder_.LookAt("file").kind, Kind::Missing);
    EXPECT_FALSE(fs::exists(root_ / "file"));
    // An exclusive creation is the strictest proof that the name is free again.
    File again = folder_.OpenBeneath("file", kWrite | kCreate | kExclusive);
    EXPECT_TRUE(again.IsOpen());
}

TEST_F(Promises, NamesBeyondAsciiAreTheSameNamesForEveryone) {
    // A hex escape runs on as long as hex digits follow. Here a backslash, "-" or "." ends each
    // one; a letter from a to f right after it would be drawn into it.
    const std::string name = "Progressi-Nicol\xC3\xB2-\xE2\x82\xAC.tsv";  // UTF-8: ò and €
    File made = folder_.OpenBeneath(name, kWrite | kCreate | kExclusive);
    ASSERT_TRUE(made.IsOpen());
    EXPECT_TRUE(made.WriteAll("7x8"));
    made.Close();
    // Read through the standard library's path: had the room stored the name in another encoding,
    // its own looks could still agree with each other, but this would find nothing.
    EXPECT_EQ(Read(root_ / PathOf(name)), "7x8");
    EXPECT_EQ(folder_.LookAt(name).kind, Kind::File);
    EXPECT_EQ(LookAtPath(path_ + name, false).kind, Kind::File);
    std::vector<Entry> entries;
    ASSERT_TRUE(File::Open(path_, kRead | kFolder).List(entries, false));
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [&](const Entry& e) { return e.name == name; }));
    EXPECT_TRUE(MatchesWildcard("progressi-*.TSV", name));
    EXPECT_TRUE(folder_.Remove(name));
    EXPECT_FALSE(fs::exists(root_ / PathOf(name)));
}

TEST_F(Promises, ALocalFolderTakesTheProgramsOwnWays) {
    const Profile p = folder_.ProfileOf();
    EXPECT_STREQ(p.name, "local");
    EXPECT_TRUE(p.noFollow && p.append && p.sharedLock);
    EXPECT_STREQ(folder_.OpenBeneath("file", kRead).ProfileOf().name, "local");
}

struct Wildcard {
    const char* wildcard;
    const char* name;
    bool matches;
};

class Wildcards : public ::testing::TestWithParam<Wildcard> {};

TEST_P(Wildcards, MatchLettersOfEitherCase) {
    const Wildcard c = GetParam();
    EXPECT_EQ(MatchesWildcard(c.wildcard, c.name), c.matches) << c.wildcard << " " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, Wildcards,
    ::testing::Values(Wildcard{"Progressi-*.tsv", "progressi-ANNA.TSV", true},
                      Wildcard{"Progressi-*.tsv", "Progressi-.tsv", true},
                      Wildcard{"Progressi-*.tsv", "Progressi-anna.tsv.tmp", false},
                      Wildcard{"Progressi-*.tsv", "Allenamento-anna.tsv", false},
                      Wildcard{"*.lock", "classe.lock", true}, Wildcard{"*.lock", "lock", false},
                      Wildcard{"PC-??", "pc-07", true}, Wildcard{"PC-??", "PC-7", false},
                      Wildcard{"PC-[0-9]*", "PC-12", true}, Wildcard{"PC-[0-9]*", "PC-x", false},
                      Wildcard{"PC-[!0-9]", "PC-x", true}, Wildcard{"*", "", true}));

TEST(PlatformErrorsEverywhere, EachErrorIsToldBackAsItWasSet) {
    // Written out by hand, so an Error added to the room has to be added here to be covered.
    for (const Error e :
         {Error::None, Error::Missing, Error::Exists, Error::Link, Error::Stale, Error::Busy,
          Error::WouldBlock, Error::Denied, Error::ReadOnly, Error::NotConnected, Error::NotFolder,
          Error::Unsupported, Error::Other}) {
        // windows.h declares a SetLastError too, taking a DWORD; the argument's type picks the
        // room's own.
        SetLastError(e);
        EXPECT_EQ(LastError(), e) << static_cast<int>(e);
    }
}

TEST(PlatformSystemEverywhere, TellsThisProcessThisPcAndItsClock) {
    EXPECT_GT(ProcessId(), 0);
    EXPECT_TRUE(ProcessRuns(ProcessId()));
    EXPECT_FALSE(HostName().empty());
    std::tm local{};
    // 31,536,000 seconds is midnight UTC on 1 January 1971. West of Greenwich it is still 31
    // December 1970, and tm_year counts from 1900, hence 70 or 71.
    ASSERT_TRUE(LocalTime(86'400 * 365, local));  // a year after 1970 began, anywhere
    EXPECT_TRUE(local.tm_year == 70 || local.tm_year == 71) << local.tm_year;
    const std::string me = RunningExecutablePath();
    // Tied to the name of the test program: renaming its build target means changing this text.
    EXPECT_NE(me.find("numerella_platform_tests"), std::string::npos) << me;
    EXPECT_EQ(LookAtPath(me, true).kind, Kind::File);
}

}  // namespace
