#include "FileLock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/System.h"
#include "store/FileStore.h"
#include "store/ProgramFiles.h"

namespace Numerella {

using namespace Platform;

namespace {

std::int64_t SteadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What the file server's clock says now: the time stamp it gives a file made beside the
// lock (removed at once). Nothing when none can be made there.
std::optional<std::int64_t> ServerNowMillis(const std::string& lockPath) {
    const std::string probe = ProgramFiles::ClockProbePath(
        lockPath, std::to_string(ProcessId()) + "-" + std::to_string(SteadyMillis()));
    File file = OpenOwnFile(probe, kWrite | kCreate | kExclusive | kNoBlock);
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    const Look look = file.Write("", 0) == 0 ? file.LookSelf() : Look{};
    file.Close();
    RemoveFile(probe);
    return look.Is(Kind::Missing) ? std::nullopt : std::optional(look.mtimeMs);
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
// caller's handle of it) is closed, and the file looked at again first.
bool RemoveIfStill(const std::string& path, const FileIdentity& was, File& open,
                   const Profile& there) {
    const auto still = [&] {
        Look now;
        return LookAt(path, now) && now.Is(Kind::File) && now.identity.SameFile(was);
    };
    if (!still()) {
        return false;
    }
    if (RemoveFile(path)) {
        return true;
    }
    open.Close();
    // Another PC that has it open for a look keeps it a moment longer (Error::Busy).
    for (int i = 0; i < there.busyRetries && LastError() == Error::Busy; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(there.busyRetryMs));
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
        RemoveIfStill(path_, mine_, heldFile_, there_);
    }
    // The handles close with their members, and their flocks with them.
}

std::string FileLock::Contents() {
    return std::to_string(ProcessId()) + "\nNumerella\n" + HostName() + "\n";
}

// The lock's file written and locked beside the lock path, then linked to it: another copy
// finds either no lock or a whole one.
std::optional<FileLock::Try> FileLock::MakeWhole() {
    static std::atomic<unsigned> tries{0};
    const std::string temporary = ProgramFiles::LockTemporaryPath(
        path_, std::to_string(ProcessId()) + "-" + std::to_string(++tries));
    File file = OpenOwnFile(temporary, kReadWrite | kCreate | kExclusive | kNoBlock);
    if (!file.IsOpen()) {
        return Try::NoRight;
    }
    there_ = file.ProfileOf();
    if (!there_.hardLink) {
        file.Close();
        RemoveFile(temporary);
        return std::nullopt;
    }
    (void)file.TryLock();  // the lock's flock, before anybody can find it
    const std::string text = Contents();
    const Look look = file.WriteAll(text) && file.Sync() ? file.LookSelf() : Look{};
    if (look.Is(Kind::Missing)) {
        file.Close();
        RemoveFile(temporary);
        return Try::NoRight;
    }
    const auto [folder, name] = SplitFolder(temporary);
    const FolderHandle dir(folder);
    const bool linked = dir.IsOpen() && dir.Folder().Link(name, SplitFolder(path_).second);
    const Error why = LastError();
    RemoveFile(temporary);
    if (linked) {
        return Made(std::move(file), look);
    }
    file.Close();
    if (why == Error::Exists) {
        SetLastError(Error::Exists);
        return Try::Held;  // judged by the caller
    }
    return std::nullopt;  // links refused here after all: made the other way
}

FileLock::Try FileLock::Made(File file, const Look& look) {
    if (there_.sharedLock && there_.removeOpen) {
        heldFile_ = std::move(file);
    } else {
        file.Close();
    }
    held_ = true;
    mine_ = look.identity;
    {
        const std::lock_guard<std::mutex> guard(seenMutex);
        HeldLocks().insert(path_);
    }
    return Try::Taken;
}

FileLock::Try FileLock::TryOnce() {
    if (OutsideTheProgramsFolders(path_)) {
        return Try::NoRight;
    }
    const std::optional<Try> whole = linksRefused_ ? std::nullopt : MakeWhole();
    linksRefused_ = !whole;
    if (whole && *whole != Try::Held) {
        return *whole;
    }
    File file = whole ? File() : OpenOwnFile(path_, kWrite | kCreate | kExclusive | kNoBlock);
    if (!whole && file.IsOpen()) {
        // Locked before it is written: a copy that finds it half-written and judges it
        // stale still cannot remove it. Not on a FUSE client of a share: its flock is
        // this PC's alone, and a handle kept open there keeps the file from being removed
        // (a Samba share refuses, and the client tells the server of a close only later).
        there_ = file.ProfileOf();
        const bool keep = there_.sharedLock && there_.removeOpen;
        if (keep) {
            (void)file.TryLock();
        }
        const std::string text = Contents();
        const Look look =
            file.Write(text.data(), text.size()) == static_cast<long long>(text.size())
                ? file.LookSelf()
                : Look{};
        if (look.Is(Kind::Missing)) {
            RemoveFile(path_);
            return Try::NoRight;
        }
        return Made(std::move(file), look);
    }
    if (whole) {
        SetLastError(Error::Exists);
    }
    if (LastError() != Error::Exists) {
        return Try::NoRight;
    }
    // Something stands at the lock path. Only a regular file can be a lock, and it is
    // read without following a link and without blocking.
    // A lock let go between the steps below shows as a name or a handle that is no more
    // (missing, or a stale handle from a network client; taken when a lock came and went
    // while it was looked at): that is no reason to give up, nor to remove anything.
    const auto goneMeanwhile = [](Error error) { return Gone(error) || error == Error::Exists; };
    File in = OpenOwnFile(path_, kRead | kNoBlock);
    if (!in.IsOpen()) {
        return goneMeanwhile(LastError()) ? Try::Gone : Try::Refused;
    }
    char buffer[512] = {};
    const Look look = in.LookSelf();
    const Error lookError = LastError();
    const bool looked = !look.Is(Kind::Missing);
    const bool regular = look.Is(Kind::File);
    const long long got = regular ? in.Read(buffer, sizeof buffer - 1) : -1;
    if (!regular) {
        return !looked && goneMeanwhile(lookError) ? Try::Gone : Try::Refused;
    }
    const Try judged =
        Judge(look, std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0));
    // A stale lock stays open until RemoveStale; any other is let go at once, as an open
    // handle on a Samba share keeps its holder from removing it.
    if (judged == Try::Stale) {
        judged_ = std::move(in);
    }
    return judged;
}

// A lock's age is told by the file server's clock, which stamped it, never by this PC's:
// a PC whose clock runs ahead would judge every fresh lock stale, and one behind would
// wait for a dead one far too long. A lock seen unchanged for kStaleMs by this PC's own
// steady clock is stale too, whatever its stamp.
FileLock::Try FileLock::Judge(const Look& look, const std::string& text) {
    const std::int64_t now = steadyMs_();
    std::int64_t unchangedMs = 0;
    {
        const std::lock_guard<std::mutex> guard(seenMutex);
        Seen& seen = SeenLocks()[path_];
        const Seen current{look.identity.device, look.identity.inode, look.mtimeMs,
                           look.identity.size, now};
        if (seen.device != current.device || seen.inode != current.inode ||
            seen.mtime != current.mtime || seen.size != current.size || seen.since > now) {
            seen = current;
        } else if (now - seen.since > kStaleMs) {
            return Try::Stale;
        }
        unchangedMs = now - seen.since;
    }
    // The server's clock is asked once per lock, by a file made beside it; after that it
    // is that answer moved on by this copy's steady clock, so a wait of many tries makes
    // no file a try.
    if (!serverMinusSteady_ && there_.serverClock) {
        if (const auto serverNow = ServerNowMillis(path_)) {
            serverMinusSteady_ = *serverNow - steadyMs_();
        }
    }
    if (serverMinusSteady_ && steadyMs_() + *serverMinusSteady_ - look.mtimeMs > kStaleMs) {
        return Try::Stale;
    }
    // "<pid>\n<program>\n<host>\n": a process of this host that is gone left it.
    const auto first = text.find('\n');
    const auto second = first == std::string::npos ? first : text.find('\n', first + 1);
    const auto third = second == std::string::npos ? second : text.find('\n', second + 1);
    if (third == std::string::npos) {
        // Empty or half-written: its copy died between making it and writing its owner (or
        // it is not one of ours). Writing takes microseconds, so a short age tells.
        const bool old = unchangedMs > kHalfWrittenMs ||
                         (serverMinusSteady_ &&
                          steadyMs_() + *serverMinusSteady_ - look.mtimeMs > kHalfWrittenMs);
        return old ? Try::Stale : Try::Held;
    }
    const std::string host = text.substr(second + 1, third - second - 1);
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (host != HostName() || end != text.c_str() + first || pid <= 0) {
        return Try::Held;
    }
    if (pid == ProcessId()) {
        const std::lock_guard<std::mutex> guard(seenMutex);
        return HeldLocks().count(path_) > 0 ? Try::Held : Try::Stale;
    }
    return ProcessRuns(pid) ? Try::Held : Try::Stale;
}

// The lock just judged stale is removed, unless another copy holds it (it is alive after
// all, or has just taken it over) or replaced it meanwhile; the next try judges the new
// one.
bool FileLock::RemoveStale() {
    File judged = std::move(judged_);
    if (!judged.IsOpen()) {
        return false;
    }
    bool removed = false;
    // A file system without a lock (Error::Unsupported) cannot tell; then the file at the
    // path must still be the one judged, which the open handle keeps from being reused.
    const bool othersHoldIt = judged.TryLock() == Error::WouldBlock;
    const Look mine = othersHoldIt ? Look{} : judged.LookSelf();
    if (!mine.Is(Kind::Missing)) {
        const Profile there = judged.ProfileOf();
        if (!there.removeOpen) {
            judged.Close();  // as the holder does there: no handle open at the removal
        }
        Look now;
        removed = !LookAt(path_, now) ? LastError() == Error::Missing
                                      : RemoveIfStill(path_, mine.identity, judged, there);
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
