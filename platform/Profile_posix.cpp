// The profile table of Profile.h, and how a POSIX system (Linux) tells which row a file
// system is: by its type, asked once per device.
#include <sys/stat.h>
#include <sys/vfs.h>

#include <map>
#include <mutex>

#include "platform/Profile.h"

namespace Numerella::Platform {

namespace {

constexpr long kFuseMagic = 0x65735546;

// One row per file system that needs its own ways; any other is the first.
struct Row {
    long magic;
    Profile profile;
};
constexpr Row kTable[] = {
    {0, Profile{}},
    // smbnetfs, sshfs and the other FUSE clients of a share.
    {kFuseMagic, Profile{.name = "fuse",
                         .noFollow = false,
                         .append = false,
                         .sharedLock = false,
                         .removeOpen = false,
                         .hardLink = false}},
};

Profile Learn(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) == 0) {
        for (const Row& row : kTable) {
            if (row.magic != 0 && static_cast<long>(fs.f_type) == row.magic) {
                return row.profile;
            }
        }
    }
    return kTable[0].profile;
}

}  // namespace

// A statfs of a FUSE file system is a question to its server, every time: the answer is
// kept by device (the session's door and the window's thread both ask).
Profile ProfileOfFd(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return Learn(fd);
    }
    static std::mutex guard;
    static std::map<dev_t, Profile> known;
    {
        const std::lock_guard<std::mutex> hold(guard);
        if (const auto it = known.find(st.st_dev); it != known.end()) {
            return it->second;
        }
    }
    const Profile learned = Learn(fd);
    const std::lock_guard<std::mutex> hold(guard);
    known.emplace(st.st_dev, learned);
    return learned;
}

}  // namespace Numerella::Platform
