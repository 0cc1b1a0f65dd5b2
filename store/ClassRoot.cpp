/*
 * Keeps a table of guarded class folders, each with the identity expected in its marker, and opens
 * paths beneath them only after that marker has been checked. ParentFolder is the way in: it finds
 * the guarded folder a path lies in, has IsTheGuardedOne compare the marker, then walks the
 * remaining names one by one from the open folder. Guard has to register a folder first, otherwise
 * its paths are opened plainly. Mark and MarkIfNew write the marker, and StandingOf works out why
 * a check failed. The table and the mount sources are shared by all threads under one mutex, which
 * is released before the share is asked for anything.
 */
#include "ClassRoot.h"

#include <openssl/rand.h>

#include <QByteArray>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/System.h"
#include "store/PathText.h"
#include "store/ProgramFiles.h"

namespace Numerella {

using namespace Platform;

namespace {

// What a verified marker looked like: while the class folder and its marker are the same
// files, unchanged, the marker is not read again (on a share that is a look at attributes
// the client keeps, not an opening on the server).
using Seen =
    std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, long long, std::int64_t>;

// An empty identity means none is known yet, so the first valid marker found is adopted. verified
// holds the look that last passed, and is empty until a check succeeds or after Mark has run.
struct Guarded {
    std::string identity;
    std::function<void(const std::string&)> adopted;
    std::optional<Seen> verified;
};

// This mutex is not recursive: nothing that takes it again, such as IdentityOf or GuardedFolderOf,
// may be called while it is held.
std::mutex& Guard() {
    static std::mutex m;
    return m;
}

std::map<std::string, Guarded>& Folders() {
    static std::map<std::string, Guarded> folders;
    return folders;
}

MountSources& Mounts() {
    static MountSources sources = MountSources::System();
    return sources;
}

std::string WithoutSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The guarded folder (with its separator) a path lies in, or is; empty when none. A
// folder guarded inside another (a test's class in a class) is found first.
std::string GuardedFolderOf(const std::string& path) {
    const std::lock_guard hold(Guard());
    std::string found;
    for (const auto& [folder, g] : Folders()) {
        // Keys end in a separator, so "/s/class/" covers "/s/class/x" but not "/s/class2". The
        // second test lets the folder itself match when it is written without its separator.
        const bool inside = path.compare(0, folder.size(), folder) == 0 || path + "/" == folder;
        if (inside && folder.size() > found.size()) {
            found = folder;
        }
    }
    return found;
}

// An identity as the marker holds it: hexadecimal digits, as Mark writes them.
std::optional<std::string> IdentityIn(const std::string& bytes) {
    std::string line = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (line.size() < 16 || line.size() > 64 ||
        line.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return std::nullopt;
    }
    return line;
}

std::optional<std::string> ReadMarker(const File& folder) {
    // Opened without blocking, so that a pipe standing at the marker's name cannot hang the
    // program. The kind is then asked of the open file itself, so it cannot be swapped between the
    // look and the read.
    File file = folder.OpenBeneath(ProgramFiles::kContrassegno, kRead | kNoBlock);
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    std::string bytes(128, '\0');
    long long got = -1;
    if (file.LookSelf().Is(Kind::File)) {
        got = file.ReadAt(0, bytes.data(), bytes.size());
    }
    file.Close();
    if (got <= 0) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(got));
    return IdentityIn(bytes);
}

// Whether the folder open at rootFd is the guarded class folder now. No lock is held
// while the share is asked: a share that hangs holds this thread, never another's look
// at its own files.
bool IsTheGuardedOne(const std::string& folder, const File& rootFolder) {
    const Look root = rootFolder.LookSelf();
    if (root.Is(Kind::Missing)) {
        return false;
    }
    const Look marker = rootFolder.LookAt(ProgramFiles::kContrassegno);
    if (!marker.Is(Kind::File)) {
        return false;
    }
    const Seen seen{root.identity.device,  root.identity.inode,  marker.identity.device,
                    marker.identity.inode, marker.identity.size, marker.identity.mtimeNs};
    {
        const std::lock_guard hold(Guard());
        const Guarded& g = Folders()[folder];
        // A match skips both the mount check and the read. A folder that lost its mount shows
        // another device or inode, so it does not match and goes through the full check.
        if (g.verified == seen) {
            return true;
        }
    }
    // A marker in the PC's own folder where a share belongs is none (read again only when
    // the folder or its marker changed).
    if (ClassRoot::UnmountedMountPointOf(folder)) {
        return false;
    }
    const std::optional<std::string> found = ReadMarker(rootFolder);
    if (!found) {
        return false;
    }
    std::function<void(const std::string&)> tell;
    {
        const std::lock_guard hold(Guard());
        Guarded& g = Folders()[folder];
        // The lock was released during the read, so another thread may have adopted an identity
        // meanwhile. The first one stands and this thread's marker is compared with it.
        if (g.identity.empty()) {
            g.identity = *found;
            tell = g.adopted;
        }
        if (g.identity != *found) {
            return false;
        }
        // The look was taken before the marker was read, so a marker changed in between differs at
        // the next look and is read again.
        g.verified = seen;
    }
    // Called with the mutex released, because the callback may come back into ClassRoot and would
    // then wait for itself.
    if (tell) {
        tell(*found);
    }
    return true;
}

}  // namespace

void ClassRoot::Guard(const std::string& folder, const std::string& identity,
                      std::function<void(const std::string&)> adopted) {
    const std::lock_guard hold(Numerella::Guard());
    // Guarding a folder again replaces its entry and forgets the verified look. A kept identity
    // that is not 16 to 64 lowercase hexadecimal digits counts as none, so the next marker found
    // is adopted.
    Folders()[folder] =
        Guarded{IdentityIn(identity).value_or(std::string()), std::move(adopted), std::nullopt};
}

std::string ClassRoot::IdentityOf(const std::string& folder) {
    const std::lock_guard hold(Numerella::Guard());
    const auto it = Folders().find(folder);
    return it == Folders().end() ? std::string() : it->second.identity;
}

bool ClassRoot::Guards(const std::string& path) {
    return !GuardedFolderOf(WithoutSeparator(path)).empty();
}

bool ClassRoot::IsTheClass(const std::string& folder) {
    const ParentFolder at(folder);
    return at.IsOpen();
}

bool ClassRoot::OfTheClass(const Look& folder, const Look& classFolder) {
    return folder.uid == classFolder.uid || folder.uid == EffectiveUser() ||
           folder.gid == classFolder.gid || classFolder.AnybodyWrites();
}

void ClassRoot::LikeItsFolder(const File& folder, const File& made) {
    TakeGroupAndModes(folder, made);
}

std::optional<std::string> ClassRoot::MarkerOf(const std::string& folder) {
    const File dir = File::Open(WithoutSeparator(folder), kNameOnly | kFolder);
    if (!dir.IsOpen()) {
        return std::nullopt;
    }
    return ReadMarker(dir);
}

std::optional<std::string> ClassRoot::Mark(const std::string& folder) {
    if (UnmountedMountPointOf(folder)) {
        return std::nullopt;
    }
    File dir = File::Open(WithoutSeparator(folder), kNameOnly | kFolder);
    if (!dir.IsOpen()) {
        return std::nullopt;
    }
    std::optional<std::string> identity = ReadMarker(dir);
    if (!identity) {
        // A new marker is written whole beside the name and then put there: linked when
        // the file system can (two PCs that mark at once keep the first); where it cannot,
        // made at the name exclusively (the first again); renamed over a broken marker.
        // Another PC's marker that came meanwhile is never replaced.
        unsigned char random[16];
        // Without good random bytes nothing is written and no identity is returned. The 16 bytes
        // become 32 digits, within the range IdentityIn accepts.
        if (RAND_bytes(random, sizeof random) == 1) {
            const std::string made =
                QByteArray(reinterpret_cast<const char*>(random), sizeof random)
                    .toHex()
                    .toStdString();
            const std::string temporary = ProgramFiles::TemporaryName(ProgramFiles::kContrassegno,
                                                                      std::to_string(ProcessId()));
            File out = dir.OpenBeneath(temporary, kWrite | kCreate | kExclusive, 0644);
            if (out.IsOpen()) {
                const std::string text = made + "\n";
                const bool written =
                    out.Write(text.data(), text.size()) == static_cast<long long>(text.size()) &&
                    out.Sync();
                out.Close();
                // Linking fails when the name is taken, so the first marker wins. After a failure
                // the name is looked at again: missing means linking itself did not work, and a
                // file that holds no identity is the broken marker that may be replaced.
                if (written && !dir.Link(temporary, ProgramFiles::kContrassegno)) {
                    const Look there = dir.LookAt(ProgramFiles::kContrassegno);
                    if (there.Is(Kind::Missing)) {
                        File at = dir.OpenBeneath(ProgramFiles::kContrassegno,
                                                  kWrite | kCreate | kExclusive, 0644);
                        if (at.IsOpen()) {
                            if (at.Write(text.data(), text.size()) ==
                                static_cast<long long>(text.size())) {
                                at.Sync();
                            }
                        }
                    } else if (there.Is(Kind::File) && !ReadMarker(dir)) {
                        dir.Rename(temporary, ProgramFiles::kContrassegno);
                    }
                }
                // After a successful link this removes only the second name of the same file; the
                // marker stays.
                dir.Remove(temporary);
            }
            // Read back instead of returning what was made here: if another PC's marker came
            // first, its identity is the one to keep.
            identity = ReadMarker(dir);
        }
    }
    dir.Close();
    if (identity) {
        const std::lock_guard hold(Numerella::Guard());
        const auto it = Folders().find(folder);
        if (it != Folders().end()) {
            // The identity now in the folder replaces the kept one, even if they differ. The
            // adopted callback is not called, so the caller has to store the returned value.
            it->second.identity = *identity;
            it->second.verified.reset();
        }
    }
    return identity;
}

std::optional<std::string> ClassRoot::MarkIfNew(const std::string& folder) {
    if (!Guards(folder) || !IdentityOf(folder).empty()) {
        return std::nullopt;
    }
    const std::string path = WithoutSeparator(folder);
    // The order matters: LastError has to follow the marker's look directly. A look can also come
    // back Missing because the share failed, and only Error::Missing proves that there is no
    // marker.
    if (!LookAtPath(path, true).Is(Kind::Folder) ||
        !LookAtPath(folder + ProgramFiles::kContrassegno, false).Is(Kind::Missing) ||
        LastError() != Error::Missing) {
        return std::nullopt;
    }
    return Mark(folder);
}

ClassRoot::Standing ClassRoot::StandingOf(const std::string& folder, std::string* mountPoint) {
    if (IsTheClass(folder)) {
        return Standing::TheClass;
    }
    // Asked before the marker, since the empty folder under an absent mount would otherwise be
    // told as NoMarker.
    if (const auto point = UnmountedMountPointOf(folder)) {
        if (mountPoint) {
            *mountPoint = *point;
        }
        return Standing::NotMounted;
    }
    if (!LookAtPath(WithoutSeparator(folder), true).Is(Kind::Folder)) {
        return Standing::Missing;
    }
    if (LookAtPath(folder + ProgramFiles::kContrassegno, false).Is(Kind::Missing)) {
        return LastError() == Error::Missing ? Standing::NoMarker : Standing::Missing;
    }
    const std::optional<std::string> there = MarkerOf(folder);
    const std::string known = IdentityOf(folder);
    // A readable marker that does not contradict the kept identity ends as Missing: the folder
    // could not be reached a moment ago for some other reason.
    return !there || (!known.empty() && *there != known) ? Standing::OtherMarker
                                                         : Standing::Missing;
}

std::optional<std::string> ClassRoot::UnmountedMountPointOf(const std::string& folder) {
    MountSources sources;
    {
        const std::lock_guard hold(Numerella::Guard());
        // Copied under the mutex so that the mount tables are read without holding it.
        sources = Mounts();
    }
    return Numerella::UnmountedMountPointOf(folder, sources);
}

void ClassRoot::UseMountSources(const MountSources& sources) {
    const std::lock_guard hold(Numerella::Guard());
    Mounts() = sources;
}

ParentFolder::ParentFolder(const std::string& path) {
    const std::string p = WithoutSeparator(path);
    const std::string root = GuardedFolderOf(p);
    if (root.empty()) {
        const auto [folder, name] = SplitFolder(p);
        name_ = name.empty() ? std::string(".") : name;
        folder_ = File::Open(folder.empty() ? "." : folder, kNameOnly | kFolder);
        return;
    }
    guarded_ = true;
    File at = File::Open(WithoutSeparator(root), kNameOnly | kFolder);
    if (!at.IsOpen()) {
        return;
    }
    if (!IsTheGuardedOne(root, at)) {
        // Closed before the error is set, so that closing cannot overwrite what the caller reads.
        at.Close();
        SetLastError(Error::NotConnected);
        return;
    }
    const Look classFolder = at.LookSelf();
    const std::string rest = p.size() > root.size() ? p.substr(root.size()) : std::string();
    std::string name = ".";
    // With root "/s/c/" and path "/s/c/pc1/a.txt", rest is "pc1/a.txt": "pc1" is opened as a
    // folder, then "a.txt" reaches the end and becomes the name. That last name is not opened or
    // checked here. An empty rest leaves the class folder itself and ".".
    for (std::size_t from = 0; from < rest.size();) {
        const std::size_t slash = std::min(rest.find('/', from), rest.size());
        const std::string part = rest.substr(from, slash - from);
        from = slash + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            at.Close();
            SetLastError(Error::Denied);  // never out of the class folder
            return;
        }
        if (slash >= rest.size()) {
            name = part;
            break;
        }
        File next = at.OpenFolderName(part);
        // Taken right after the open, because the look and the closing that follow may change it.
        // It is passed on only when the folder did not open; one that opened but is not the
        // class's gives Denied.
        const Error error = LastError();
        const Look st = next.LookSelf();
        const bool theClass =
            next.IsOpen() && !st.Is(Kind::Missing) && ClassRoot::OfTheClass(st, classFolder);
        at.Close();
        if (!theClass) {
            const bool opened = next.IsOpen();
            next.Close();
            SetLastError(opened ? Error::Denied : error);
            return;
        }
        at = std::move(next);
    }
    // Set only once the whole walk has succeeded, so after an early return IsOpen is false while
    // Guarded is still true.
    folder_ = std::move(at);
    name_ = name;
}

ParentFolder::~ParentFolder() = default;

}  // namespace Numerella
