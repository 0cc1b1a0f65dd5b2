#include "FileLock.h"

#include "store/Profilo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "store/FileStore.h"

namespace Numerella {

namespace {

std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

std::int64_t SteadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t Millis(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// What the file server's clock says now: the time stamp it gives a file made beside the
// lock (removed at once). Nothing when none can be made there.
std::optional<std::int64_t> ServerNowMillis(const std::string& lockPath) {
    const std::string probe =
        lockPath + "." + std::to_string(::getpid()) + "-" + std::to_string(SteadyMillis()) + ".ora";
    const int fd =
        OpenOwnFile(AT_FDCWD, probe, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    const bool looked = ::write(fd, "", 0) == 0 && fstat(fd, &st) == 0;
    ::close(fd);
    RemoveFile(probe);
    return looked ? std::optional(Millis(st.st_mtim)) : std::nullopt;
}

// The locks this process found held, as it first found them, and when by its own steady
// clock: a lock unchanged for kStaleMs of that clock is stale whatever its time stamp says
// (one dated in the future, by a server or a PC whose clock is wrong, is otherwise never
// old).
struct Seen {
    std::uint64_t device = 0, inode = 0;
    std::int64_t mtime = 0;
    long long size = 0;
    std::int64_t since = 0;
};
std::mutex seenMutex;
std::map<std::string, Seen>& SeenLocks() {
    static std::map<std::string, Seen> seen;
    return seen;
}

// The locks this process holds now, by their paths (under seenMutex): a lock of this
// process found at any other path was left behind (its folder went away while it was held,
// and came back) and is stale at once, not after kStaleMs.
std::multiset<std::string>& HeldLocks() {
    static std::multiset<std::string> held;
    return held;
}

}  // namespace

FileLock::FileLock(std::string path, std::function<std::int64_t()> steadyMs)
    : path_(std::move(path)), steadyMs_(steadyMs ? std::move(steadyMs) : SteadyMillis) {}

namespace {

// Removes the file at `path` if it is still the file `was` describes. A file open on a
// Windows or Samba share cannot be removed while a handle holds it: then `open` (the
// caller's handle of it) is closed and set to -1, and the file looked at again first.
bool RemoveIfStill(const std::string& path, const struct stat& was, int& open) {
    const auto still = [&] {
        struct stat now {};
        return LookAt(path, now) && S_ISREG(now.st_mode) && now.st_dev == was.st_dev &&
               now.st_ino == was.st_ino;
    };
    if (!still()) {
        return false;
    }
    if (RemoveFile(path)) {
        return true;
    }
    if (open >= 0) {
        ::close(open);
        open = -1;
    }
    // Another PC that has it open for a look keeps it a moment longer (EBUSY).
    for (int i = 0; i < 20 && errno == EBUSY; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!still()) {
            return false;
        }
        if (RemoveFile(path)) {
            return true;
        }
    }
    return false;
}

}  // namespace

FileLock::~FileLock() {
    // Only the lock this object made goes: one taken over in the meantime stays.
    if (held_) {
        {
            const std::lock_guard<std::mutex> guard(seenMutex);
            const auto it = HeldLocks().find(path_);
            if (it != HeldLocks().end()) {
                HeldLocks().erase(it);
            }
        }
        struct stat mine {};
        mine.st_dev = static_cast<dev_t>(device_);
        mine.st_ino = static_cast<ino_t>(inode_);
        RemoveIfStill(path_, mine, held_fd_);
    }
    for (const int fd : {held_fd_, judged_fd_}) {
        if (fd >= 0) {
            ::close(fd);  // its flock goes with it
        }
    }
}

std::string FileLock::Contents() {
    return std::to_string(::getpid()) + "\nNumerella\n" + HostName() + "\n";
}

FileLock::Try FileLock::TryOnce() {
    if (OutsideTheProgramsFolders(path_)) {
        return Try::NoRight;
    }
    const int fd =
        OpenOwnFile(AT_FDCWD, path_, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        // Locked before it is written: a copy that finds it half-written and judges it
        // stale still cannot remove it. Not on a FUSE client of a share: its flock is
        // this PC's alone, and a handle kept open there keeps the file from being removed
        // (a Samba share refuses, and the client tells the server of a close only later).
        const Profilo there = ProfiloDi(fd);
        const bool keep = there.flockDiTutti && there.togliAperto;
        if (keep) {
            ::flock(fd, LOCK_EX | LOCK_NB);
        }
        const std::string text = Contents();
        struct stat st {};
        const bool ok =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            fstat(fd, &st) == 0;
        if (!ok) {
            RemoveFile(path_);
            ::close(fd);
            return Try::NoRight;
        }
        if (keep) {
            held_fd_ = fd;
        } else {
            ::close(fd);
        }
        held_ = true;
        device_ = st.st_dev;
        inode_ = st.st_ino;
        {
            const std::lock_guard<std::mutex> guard(seenMutex);
            HeldLocks().insert(path_);
        }
        return Try::Taken;
    }
    if (errno != EEXIST) {
        return Try::NoRight;
    }
    // Something stands at the lock path. Only a regular file can be a lock, and it is
    // read without following a link and without blocking.
    // A lock let go between the steps below shows as a name or a handle that is no more
    // (ENOENT, or ESTALE from a network client; EEXIST when a lock came and went while
    // it was looked at): that is no reason to give up, nor to remove anything.
    const auto goneMeanwhile = [](int error) {
        return error == ENOENT || error == ESTALE || error == EEXIST;
    };
    const int in = OpenOwnFile(AT_FDCWD, path_, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in < 0) {
        return goneMeanwhile(errno) ? Try::Gone : Try::Refused;
    }
    struct stat st {};
    char buffer[512] = {};
    const bool looked = fstat(in, &st) == 0;
    const int lookError = errno;
    const bool regular = looked && S_ISREG(st.st_mode);
    const ssize_t got = regular ? ::read(in, buffer, sizeof buffer - 1) : -1;
    if (!regular) {
        ::close(in);
        return !looked && goneMeanwhile(lookError) ? Try::Gone : Try::Refused;
    }
    const Try judged = Judge(st, std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0));
    // A stale lock stays open until RemoveStale; any other is let go at once, as an open
    // handle on a Samba share keeps its holder from removing it.
    if (judged == Try::Stale) {
        judged_fd_ = in;
    } else {
        ::close(in);
    }
    return judged;
}

// A lock's age is told by the file server's clock, which stamped it, never by this PC's:
// a PC whose clock runs ahead would judge every fresh lock stale, and one behind would
// wait for a dead one far too long. A lock seen unchanged for kStaleMs by this PC's own
// steady clock is stale too, whatever its stamp.
FileLock::Try FileLock::Judge(const struct stat& st, const std::string& text) {
    const std::int64_t now = steadyMs_();
    {
        const std::lock_guard<std::mutex> guard(seenMutex);
        Seen& seen = SeenLocks()[path_];
        const Seen current{st.st_dev, st.st_ino, Millis(st.st_mtim), st.st_size, now};
        if (seen.device != current.device || seen.inode != current.inode ||
            seen.mtime != current.mtime || seen.size != current.size || seen.since > now) {
            seen = current;
        } else if (now - seen.since > kStaleMs) {
            return Try::Stale;
        }
    }
    // The server's clock is asked once per lock, by a file made beside it; after that it
    // is that answer moved on by this copy's steady clock, so a wait of many tries makes
    // no file a try.
    if (!serverMinusSteady_) {
        if (const auto serverNow = ServerNowMillis(path_)) {
            serverMinusSteady_ = *serverNow - steadyMs_();
        }
    }
    if (serverMinusSteady_ && steadyMs_() + *serverMinusSteady_ - Millis(st.st_mtim) > kStaleMs) {
        return Try::Stale;
    }
    // "<pid>\n<program>\n<host>\n": a process of this host that is gone left it.
    const auto first = text.find('\n');
    const auto second = first == std::string::npos ? first : text.find('\n', first + 1);
    const auto third = second == std::string::npos ? second : text.find('\n', second + 1);
    if (third == std::string::npos) {
        return Try::Held;  // being written, or not one of ours: judged by its age alone
    }
    const std::string host = text.substr(second + 1, third - second - 1);
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (host != HostName() || end != text.c_str() + first || pid <= 0) {
        return Try::Held;
    }
    if (pid == ::getpid()) {
        const std::lock_guard<std::mutex> guard(seenMutex);
        return HeldLocks().count(path_) > 0 ? Try::Held : Try::Stale;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM ? Try::Held : Try::Stale;
}

// The lock just judged stale is removed, unless another copy holds it (it is alive after
// all, or has just taken it over) or replaced it meanwhile; the next try judges the new
// one.
bool FileLock::RemoveStale() {
    int judged = judged_fd_;
    judged_fd_ = -1;
    if (judged < 0) {
        return false;
    }
    struct stat mine {};
    bool removed = false;
    // A file system without flock (EOPNOTSUPP, ENOLCK) cannot tell; then the file at the
    // path must still be the one judged, which the open handle keeps from being reused.
    const bool othersHoldIt = ::flock(judged, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!othersHoldIt && fstat(judged, &mine) == 0) {
        if (!ProfiloDi(judged).togliAperto) {
            ::close(judged);  // as the holder does there: no handle open at the removal
            judged = -1;
        }
        struct stat there {};
        removed = !LookAt(path_, there) ? errno == ENOENT : RemoveIfStill(path_, mine, judged);
    }
    if (judged >= 0) {
        ::close(judged);
    }
    return removed;
}

FileLock::Outcome FileLock::Take(std::int64_t maxWaitMs,
                                 const std::function<void(std::int64_t ms)>& pause) {
    constexpr std::int64_t kStepMs = 50;
    const std::int64_t start = steadyMs_();
    for (int staleTries = 0, goneTries = 0;;) {
        switch (TryOnce()) {
            case Try::Taken:
                return Outcome::Taken;
            case Try::NoRight:
                return Outcome::NoRight;
            case Try::Refused:
                return Outcome::Refused;
            case Try::Stale:
                if (++staleTries <= 3 && RemoveStale()) {
                    continue;
                }
                break;
            case Try::Gone:
                if (++goneTries <= 3) {
                    continue;
                }
                break;  // many copies taking it in turn: waited for like a held one
            case Try::Held:
                break;
        }
        const std::int64_t waited = steadyMs_() - start;
        if (waited >= maxWaitMs) {
            return Outcome::Busy;
        }
        const std::int64_t step = std::min(kStepMs, maxWaitMs - waited);
        if (pause) {
            pause(step);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(step));
        }
    }
}

}  // namespace Numerella
