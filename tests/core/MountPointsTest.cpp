// What the system knows of its mount points and which are mounted: the texts of fstab, of
// systemd's units and of mountinfo, and the rule that tells a class folder in the PC's own
// empty folder where a share belongs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "store/MountPoints.h"

namespace {

using namespace Numerella;
using Points = std::vector<std::string>;

// The result keeps the order of the lines. A second field that is no absolute path ("none",
// "proc") is dropped, as are comments, even indented ones, and a line with one field. A noauto
// share stays in, since it is known even while not mounted. The slash at the end of "/home/aula/"
// goes, but "/" itself stays.
TEST(Fstab, MountPointsOfEveryKindOfLine) {
    // The doubled backslashes put fstab's own octal escapes into the text: \040 is a space, \011 a
    // tab and \134 a backslash. The tmpfs line ends in \r\n and lacks the last two numbers, yet
    // still counts.
    const std::string fstab =
        "# /etc/fstab: static file system information.\n"
        "UUID=1234-abcd  /               ext4    errors=remount-ro 0 1\n"
        "\n"
        "   # an indented comment /mnt/nascosta\n"
        "/dev/sda2\tnone\tswap\tsw\t0\t0\n"
        "//server/scuola /mnt/scuola cifs noauto,user,credentials=/etc/cred 0 0\n"
        "server:/classi /mnt/le\\040classi nfs defaults 0 0\n"
        "/srv/aula /home/aula/ none bind 0 0\n"
        "/srv/x /mnt/tab\\011e\\134b none bind,x-systemd.automount 0 0\n"
        "tmpfs /tmp tmpfs defaults\r\n"
        "only-one-field\n"
        "proc proc proc defaults 0 0\n";
    EXPECT_EQ(FstabMountPoints(fstab), (Points{"/", "/mnt/scuola", "/mnt/le classi", "/home/aula",
                                               "/mnt/tab\te\\b", "/tmp"}));
}

struct UnitCase {
    const char* name;
    const char* text;
    // Empty when the unit names no mount point, which is not the same as an empty path.
    std::optional<std::string> where;
};
class Unit : public ::testing::TestWithParam<UnitCase> {};

TEST_P(Unit, WhereOfAMountOrAutomount) {
    EXPECT_EQ(UnitMountPoint(GetParam().text), GetParam().where);
}

// Where counts only inside [Mount] or [Automount]; blanks around the key and the value are cut,
// and so is a slash at the end. The last assignment wins, and an empty one clears those before it,
// so /mnt/a followed by "Where=" leaves nothing. A relative path is refused.
INSTANTIATE_TEST_SUITE_P(
    EachCase, Unit,
    ::testing::Values(
        UnitCase{"Mount", "[Unit]\nDescription=Scuola\n\n[Mount]\nWhat=//s/x\nWhere=/mnt/scuola\n",
                 "/mnt/scuola"},
        UnitCase{"Automount", "[Automount]\n  Where = /mnt/auto/ \nTimeoutIdleSec=60\n",
                 "/mnt/auto"},
        UnitCase{"WhereOfAnotherSection", "[Install]\nWhere=/mnt/no\n[Mount]\nWhat=x\n",
                 std::nullopt},
        UnitCase{"CommentedOut", "[Mount]\n#Where=/mnt/no\n;Where=/mnt/neither\n", std::nullopt},
        UnitCase{"MaskedEmpty", "", std::nullopt},
        UnitCase{"LaterWins", "[Mount]\nWhere=/mnt/a\nWhere=/mnt/b\n", "/mnt/b"},
        UnitCase{"EmptyUndoes", "[Mount]\nWhere=/mnt/a\nWhere=\n", std::nullopt},
        UnitCase{"Relative", "[Mount]\nWhere=mnt/a\n", std::nullopt}),
    [](const auto& c) { return std::string(c.param.name); });

// The fourth field is the root inside the mounted file system and the fifth is where it is
// mounted. The bind mount tells them apart: /srv/aula is the fourth, /home/aula the fifth. A line
// with too few fields is skipped.
TEST(Mountinfo, TheFifthFieldUnescaped) {
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:35 / /mnt/le\\040classi rw,nosuid - cifs //s/classi rw\n"
        "41 22 8:1 /srv/aula /home/aula rw - ext4 /dev/sda1 rw\n"
        "short line\n";
    EXPECT_EQ(MountedPoints(mountinfo), (Points{"/", "/mnt/le classi", "/home/aula"}));
}

struct RuleCase {
    const char* name;
    Points known, mounted;
    const char* folder;
    // The mount point that should hold the folder but is not mounted; empty when the folder's
    // place is mounted or no known point holds it.
    std::optional<std::string> unmounted;
};
class Rule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rule, TheDeepestMountPointThatHoldsTheFolderDecides) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(UnmountedMountPointOf(c.folder, MountTable{c.known, c.mounted}), c.unmounted);
}

// Paths match by whole names, so /mnt/scuola does not hold /mnt/scuola2/3a. With nested points
// only the inner one counts: if it is missing it is reported although the outer one is mounted,
// and if it is mounted the missing outer one does not matter. A folder under no known point is
// never reported.
INSTANTIATE_TEST_SUITE_P(
    EachCase, Rule,
    ::testing::Values(
        RuleCase{"KnownAndMounted",
                 {"/", "/mnt/scuola"},
                 {"/", "/mnt/scuola"},
                 "/mnt/scuola/3a/",
                 std::nullopt},
        RuleCase{"KnownNotMounted", {"/", "/mnt/scuola"}, {"/"}, "/mnt/scuola/3a/", "/mnt/scuola"},
        RuleCase{"TheMountPointItself", {"/mnt/scuola"}, {"/"}, "/mnt/scuola", "/mnt/scuola"},
        RuleCase{
            "ANameThatOnlyBeginsAlike", {"/mnt/scuola"}, {"/"}, "/mnt/scuola2/3a", std::nullopt},
        RuleCase{"NotUnderAnyKnown", {"/mnt/scuola"}, {"/"}, "/home/maestra/classe", std::nullopt},
        RuleCase{"NestedInnerNotMounted",
                 {"/mnt/scuola", "/mnt/scuola/aule"},
                 {"/", "/mnt/scuola"},
                 "/mnt/scuola/aule/3a",
                 "/mnt/scuola/aule"},
        RuleCase{"NestedInnerMountedOuterNot",
                 {"/mnt/scuola", "/mnt/scuola/aule"},
                 {"/", "/mnt/scuola/aule"},
                 "/mnt/scuola/aule/3a",
                 std::nullopt},
        RuleCase{"MountedButUnknown",
                 {},
                 {"/", "/media/chiavetta"},
                 "/media/chiavetta/3a",
                 std::nullopt},
        RuleCase{"NoTablesAtAll", {}, {}, "/mnt/scuola/3a", std::nullopt}),
    [](const auto& c) { return std::string(c.param.name); });

// The tables read from files: a unit of the administrator's folder hides the vendor's of
// that name, a vendor unit counts only when enabled, a masked one names nothing.
TEST(MountTableRead, UnitsByTheirFoldersAndWhatEnablesThem) {
    QTemporaryDir dir;
    // The slash at the end lets the paths below be joined by plain concatenation.
    const std::string root = dir.path().toStdString() + "/";
    // An ofstream does not create folders, so the parents are made first. The temporary stream
    // closes at the end of its statement, so each file is complete before the tables are read.
    const auto write = [&root](const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
        std::ofstream(root + path, std::ios::binary) << text;
    };
    write("fstab", "//s/x /mnt/fstab cifs noauto 0 0\n");
    write("mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    write("etc/mnt-scuola.mount", "[Mount]\nWhere=/mnt/scuola\n");
    write("etc/mnt-nascosta.mount", "");  // masked: hides the vendor's
    // The entry in a .wants folder is what enables the vendor's unit of the same name. The mount
    // point is written twice but expected once.
    write("etc/multi-user.target.wants/mnt-abilitata.mount", "[Mount]\nWhere=/mnt/abilitata\n");
    write("run/mnt-auto.automount", "[Automount]\nWhere=/mnt/auto\n");
    // The suffix decides what is a unit here: a .service is passed over even with a [Mount]
    // section in it.
    write("run/mnt-auto.service", "[Mount]\nWhere=/mnt/non-una-unita\n");
    write("vendor/mnt-nascosta.mount", "[Mount]\nWhere=/mnt/nascosta\n");
    write("vendor/tmp.mount", "[Mount]\nWhere=/tmp\n");  // installed, never enabled
    write("vendor/mnt-abilitata.mount", "[Mount]\nWhere=/mnt/abilitata\n");
    // A link to /dev/null is systemd's usual way to mask a unit, and it reads as an empty text.
    // The etc folder must already exist here; the writes above made it.
    std::filesystem::create_symlink("/dev/null", root + "etc/mnt-mascherata.mount");
    write("vendor/mnt-mascherata.mount", "[Mount]\nWhere=/mnt/mascherata\n");
    // Units in the etc and run folders count as they are; those in the vendor folder need
    // enabling.
    const MountSources sources{
        root + "fstab", {root + "etc", root + "run"}, {root + "vendor"}, root + "mountinfo"};
    MountTable table = MountTable::Read(sources);
    // Sorted so that the comparison does not depend on the order in which the units are found.
    std::sort(table.known.begin(), table.known.end());
    EXPECT_EQ(table.known, (Points{"/mnt/abilitata", "/mnt/auto", "/mnt/fstab", "/mnt/scuola"}));
    EXPECT_EQ(table.mounted, Points{"/"});
    EXPECT_EQ(UnmountedMountPointOf("/mnt/scuola/3a", sources), "/mnt/scuola");
    EXPECT_EQ(UnmountedMountPointOf("/tmp/classe", sources), std::nullopt);
    EXPECT_EQ(UnmountedMountPointOf("/mnt/nascosta/3a", sources), std::nullopt);
}

// A folder reached through a link is judged where it leads, as the kernel shows mounts.
TEST(MountTableRead, AFolderThroughALinkIsJudgedWhereItLeads) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    std::filesystem::create_directories(root + "/mnt/scuola/3a");
    std::filesystem::create_directory_symlink(root + "/mnt/scuola", root + "/collegamento");
    std::ofstream(root + "/fstab") << "//s/x " << root << "/mnt/scuola cifs noauto 0 0\n";
    // Only "/" is mounted, so the share that fstab names is known but missing.
    std::ofstream(root + "/mountinfo") << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    const MountSources sources{root + "/fstab", {}, {}, root + "/mountinfo"};
    // As text this path is not under the share's mount point; it matches only once the link is
    // followed.
    EXPECT_EQ(UnmountedMountPointOf(root + "/collegamento/3a/", sources), root + "/mnt/scuola");
    // The last folder does not exist, yet the link before it must still be followed.
    EXPECT_EQ(UnmountedMountPointOf(root + "/collegamento/manca/", sources), root + "/mnt/scuola");
    EXPECT_EQ(UnmountedMountPointOf(root + "/altro/", sources), std::nullopt);
}

}  // namespace
