#include "Profilo.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <map>
#include <mutex>

namespace Numerella {

namespace {

constexpr long kFuseMagic = 0x65735546;

Profilo Impara(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) == 0 && static_cast<long>(fs.f_type) == kFuseMagic) {
        return {false, false, false, false};
    }
    return {};
}

}  // namespace

// A statfs of a FUSE file system is a question to its server, every time: the answer is
// kept by device (the session's door and the window's thread both ask).
Profilo ProfiloDi(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return Impara(fd);
    }
    static std::mutex guard;
    static std::map<dev_t, Profilo> known;
    {
        const std::lock_guard<std::mutex> hold(guard);
        if (const auto it = known.find(st.st_dev); it != known.end()) {
            return it->second;
        }
    }
    const Profilo learned = Impara(fd);
    const std::lock_guard<std::mutex> hold(guard);
    known.emplace(st.st_dev, learned);
    return learned;
}

}  // namespace Numerella
