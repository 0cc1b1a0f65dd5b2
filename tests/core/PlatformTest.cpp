// The platform room's promises on POSIX, with obstacles built by the system's own calls: what
// stands at a name (a pipe, a link) and the error of a failed call in the room's own words, an
// opening that never goes through a link, a listing that tells a link from what it points at,
// and the group and modes a file made in a class folder takes. The promises every system's
// file set keeps (appends, moved handles, locks, folders made once) are tested for both
// systems in tests/platform.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "GameFake.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace {

using namespace Numerella::Platform;
using NumerellaTest::ReadBytes;
using NumerellaTest::WriteBytes;

// Each test gets its own temporary folder with a plain file, a folder, two links and a pipe, so a
// test may rename or remove them without touching another's.
class PlatformFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        folder_ = File::Open(path_, kNameOnly | kFolder);
        ASSERT_TRUE(folder_.IsOpen());
        WriteBytes(path_ + "file", "bytes");
        ASSERT_EQ(::mkdir((path_ + "folder").c_str(), 0755), 0);
        // Both targets are relative, so they resolve beside the link. "nowhere" is not created
        // here: if it turns up later, a creation went through the dangling link.
        ASSERT_EQ(::symlink("file", (path_ + "link").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere", (path_ + "dangling").c_str()), 0);
        ASSERT_EQ(::mkfifo((path_ + "pipe").c_str(), 0644), 0);
    }
    // The order of these members matters: path_ is built from tmp_, and folder_, destroyed first,
    // lets go of the folder before tmp_ removes it.
    QTemporaryDir tmp_;
    std::string path_ = tmp_.path().toStdString() + "/";
    File folder_;
};

// One row per obstacle. "dangling" shows why three answers are needed: the look sees a Link, the
// followed look Missing, and the opening is refused as Link, not as Missing.
struct AtAName {
    const char* name;
    Kind kind;        // what a look at the name sees
    Kind followed;    // the same through a link
    Error openError;  // of an opening for reading beneath the folder (None: it opens)
};

class WhatStandsAtAName : public PlatformFiles, public ::testing::WithParamInterface<AtAName> {};

// Every look is made twice, beneath the open folder and by whole path, and both must agree.
TEST_P(WhatStandsAtAName, IsToldInTheRoomsOwnWords) {
    const AtAName c = GetParam();
    EXPECT_EQ(folder_.LookAt(c.name).kind, c.kind);
    // Read straight after the look, before another call can set a different error. A dangling link
    // skips this check, since the unfollowed look does find something there.
    if (c.kind == Kind::Missing) {
        EXPECT_EQ(LastError(), Error::Missing);
    }
    EXPECT_EQ(folder_.LookAt(c.name, true).kind, c.followed);
    EXPECT_EQ(LookAtPath(path_ + c.name, false).kind, c.kind);
    EXPECT_EQ(LookAtPath(path_ + c.name, true).kind, c.followed);
    // A plain POSIX opening of a pipe for reading waits for a writer, and none comes here;
    // kNoBlock keeps the "pipe" row from hanging.
    const File opened = folder_.OpenBeneath(c.name, kRead | kNoBlock);
    EXPECT_EQ(opened.IsOpen(), c.openError == Error::None);
    if (!opened.IsOpen()) {
        EXPECT_EQ(LastError(), c.openError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, WhatStandsAtAName,
    ::testing::Values(AtAName{"file", Kind::File, Kind::File, Error::None},
                      AtAName{"folder", Kind::Folder, Kind::Folder, Error::None},
                      AtAName{"link", Kind::Link, Kind::File, Error::Link},
                      AtAName{"dangling", Kind::Link, Kind::Missing, Error::Link},
                      AtAName{"pipe", Kind::Other, Kind::Other, Error::None},
                      AtAName{"missing", Kind::Missing, Kind::Missing, Error::Missing}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(PlatformFiles, AWriteNeverGoesThroughALinkAndAnExclusiveCreationTakesOnlyAFreeName) {
    EXPECT_FALSE(folder_.OpenBeneath("link", kWrite | kCreate).IsOpen());
    EXPECT_EQ(LastError(), Error::Link);
    // An ordinary creating open would follow this link and make its target, so the refusal alone
    // is not enough: the next check looks for "nowhere" on the disk.
    EXPECT_FALSE(folder_.OpenBeneath("dangling", kWrite | kCreate).IsOpen());
    EXPECT_EQ(::access((path_ + "nowhere").c_str(), F_OK), -1) << "the link was followed";
    EXPECT_FALSE(folder_.OpenBeneath("file", kWrite | kCreate | kExclusive).IsOpen());
    EXPECT_EQ(LastError(), Error::Exists);
    // Still the bytes from SetUp: neither the refused write through "link" nor the refused
    // exclusive creation emptied or changed the file.
    EXPECT_EQ(ReadBytes(path_ + "file"), "bytes");

    File made = folder_.OpenBeneath("new", kReadWrite | kCreate | kExclusive);
    ASSERT_TRUE(made.IsOpen());
    EXPECT_TRUE(made.WriteAll("one\n"));
    EXPECT_TRUE(made.Sync());
    // Eight zeroed bytes for a file of four: ReadAt reports the 4 it found, and the zeros left
    // over end the string compared below.
    char back[8] = {};
    EXPECT_EQ(made.ReadAt(0, back, sizeof back), 4);
    EXPECT_EQ(std::string(back), "one\n");
    EXPECT_EQ(made.LookSelf().identity.size, 4);
    EXPECT_TRUE(made.LookSelf().identity.SameFile(folder_.LookAt("new").identity));
}

TEST_F(PlatformFiles, TheFolderWalkNeverGoesThroughALink) {
    // This link leads to a real folder, so its refusal below can only come from its being a link.
    ASSERT_EQ(::symlink("folder", (path_ + "to-folder").c_str()), 0);
    EXPECT_TRUE(folder_.OpenFolderName("folder").IsOpen());
    EXPECT_FALSE(folder_.OpenFolderName("to-folder").IsOpen());
    EXPECT_FALSE(folder_.OpenFolderName("file").IsOpen());
    EXPECT_EQ(LastError(), Error::NotFolder);
}

TEST_F(PlatformFiles, AListingTellsEachNameForWhatItIs) {
    // Asking for owners may add the uid but must not change the names or kinds listed, so the same
    // expectation serves both rounds.
    for (const bool owners : {false, true}) {
        const File dir = File::Open(path_, kRead | kFolder);
        std::vector<Entry> entries;
        ASSERT_TRUE(dir.List(entries, owners));
        // A folder's listing comes in no fixed order; sorting makes it comparable as one string.
        // The exact match also proves that "." and ".." are left out.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        std::string seen;
        for (const Entry& e : entries) {
            seen += e.name + "=" + std::to_string(static_cast<int>(e.kind)) + " ";
            if (owners) {
                EXPECT_EQ(e.uid, ::geteuid()) << e.name;
            }
        }
        const auto k = [](Kind kind) { return std::to_string(static_cast<int>(kind)); };
        EXPECT_EQ(seen, "dangling=" + k(Kind::Link) + " file=" + k(Kind::File) +
                            " folder=" + k(Kind::Folder) + " link=" + k(Kind::Link) +
                            " pipe=" + k(Kind::Other) + " ")
            << "owners " << owners;
    }
    std::vector<Entry> none;
    // A File that was never opened reports failure.
    EXPECT_FALSE(File().List(none, false));
}

TEST_F(PlatformFiles, RenameLinkAndRemoveActOnNamesNotOnWhatLinksPointAt) {
    EXPECT_TRUE(folder_.Link("file", "second"));
    EXPECT_TRUE(folder_.LookAt("second").identity.SameFile(folder_.LookAt("file").identity));
    // Unlike the Rename below, Link does not replace a name already taken.
    EXPECT_FALSE(folder_.Link("file", "second"));
    EXPECT_EQ(LastError(), Error::Exists);
    WriteBytes(path_ + "temporary", "new");
    EXPECT_TRUE(folder_.Rename("temporary", "link"));  // the link is replaced, not followed
    EXPECT_EQ(folder_.LookAt("link").kind, Kind::File);
    // Had the rename followed the link, "file" would now hold "new".
    EXPECT_EQ(ReadBytes(path_ + "file"), "bytes");
    // The link itself goes, though its target doesn't exist; the second Remove then finds the name
    // missing.
    EXPECT_TRUE(folder_.Remove("dangling"));
    EXPECT_FALSE(folder_.Remove("dangling"));
    EXPECT_EQ(LastError(), Error::Missing);
}

// The folder is 02775: group write, and the set-group-ID bit. With a umask of 022 a new file or
// folder gets no group write, so the modes expected below must come from TakeGroupAndModes.
TEST_F(PlatformFiles, WhatIsMadeInAFolderTakesItsGroupAndWriteBits) {
    ASSERT_EQ(::chmod((path_ + "folder").c_str(), 02775), 0);
    const File dir = folder_.OpenFolderName("folder");
    const mode_t before = ::umask(022);
    File file = dir.OpenBeneath("file", kWrite | kCreate | kExclusive, 0600);
    bool made = false;
    ASSERT_TRUE(dir.MakeFolderIfMissing("sub", false, made));
    ::umask(before);
    ASSERT_TRUE(file.IsOpen());
    TakeGroupAndModes(dir, file);
    // Made as 0600, the file gains the group's write bit but neither execute nor set-group-ID:
    // 0664. The subfolder below takes the whole 02775.
    EXPECT_EQ(file.LookSelf().mode, 0664u);
    const File sub = dir.OpenBeneath("sub", kRead | kFolder);
    TakeGroupAndModes(dir, sub);
    EXPECT_EQ(sub.LookSelf().mode, 02775u);
    EXPECT_EQ(sub.LookSelf().gid, dir.LookSelf().gid);
}

TEST_F(PlatformFiles, ALocalFolderRefusesNothing) {
    const Profile p = folder_.ProfileOf();
    EXPECT_STREQ(p.name, "local");
    EXPECT_TRUE(p.noFollow && p.append && p.sharedLock && p.removeOpen);
}

// The pattern must cover the whole name: "*" may stand for nothing, but a ".tmp" after ".tsv" is
// no match.
TEST(PlatformNames, AWildcardMatchesLettersOfEitherCase) {
    EXPECT_TRUE(MatchesWildcard("Progressi-*.tsv", "progressi-ANNA.TSV"));
    EXPECT_TRUE(MatchesWildcard("Progressi-*.tsv", "Progressi-.tsv"));
    EXPECT_FALSE(MatchesWildcard("Progressi-*.tsv", "Progressi-anna.tsv.tmp"));
    EXPECT_FALSE(MatchesWildcard("Progressi-*.tsv", "Allenamento-anna.tsv"));
}

// The list is kept by hand, so a new Error value has to be added here to be tested.
TEST(PlatformErrors, EachErrorIsToldBackAsItWasSet) {
    for (const Error e :
         {Error::None, Error::Missing, Error::Exists, Error::Link, Error::Stale, Error::Busy,
          Error::WouldBlock, Error::Denied, Error::ReadOnly, Error::NotConnected, Error::NotFolder,
          Error::Unsupported, Error::Other}) {
        SetLastError(e);
        EXPECT_EQ(LastError(), e) << static_cast<int>(e);
    }
    EXPECT_TRUE(Gone(Error::Missing));
    EXPECT_TRUE(Gone(Error::Stale));
    // A denied access doesn't show that the file is gone, so it must not count as Gone.
    EXPECT_FALSE(Gone(Error::Denied));
}

TEST(PlatformSystem, TellsThisProcessFromOneThatEnded) {
    EXPECT_EQ(ProcessId(), static_cast<long>(::getpid()));
    EXPECT_TRUE(ProcessRuns(ProcessId()));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child at once, so it doesn't run on into the parent's checks or the test
    // program's exit handlers.
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    // The child must be waited for first: until then an ended process keeps its id as a zombie and
    // could still seem to run.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(ProcessRuns(child));
    EXPECT_EQ(EffectiveUser(), ::geteuid());
    // One byte is held back so that the name stays zero-terminated even when it fills the buffer.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(HostName(), host);
    std::tm local{};
    // Only success is checked, since the hour and even the date of time 0 depend on the PC's time
    // zone.
    EXPECT_TRUE(LocalTime(0, local));
    EXPECT_FALSE(RunningExecutablePath().empty());
    EXPECT_EQ(LookAtPath(RunningExecutablePath(), true).kind, Kind::File);
}

}  // namespace
