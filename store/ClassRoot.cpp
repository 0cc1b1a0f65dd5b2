#include "ClassRoot.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <map>
#include <mutex>
#include <tuple>

#include "store/FileStore.h"

namespace Numerella {

namespace {

// What a verified marker looked like: while the class folder and its marker are the same
// files, unchanged, the marker is not read again (on a share that is a look at attributes
// the client keeps, not an opening on the server).
using Seen = std::tuple<dev_t, ino_t, dev_t, ino_t, off_t, std::int64_t>;

struct Guarded {
    std::string identity;
    std::function<void(const std::string&)> adopted;
    std::optional<Seen> verified;
};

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

std::optional<std::string> ReadMarker(int folderFd) {
    const int fd = OpenOwnFile(folderFd, ClassRoot::kContrassegno,
                               O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    std::string bytes(128, '\0');
    ssize_t got = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        do {
            got = ::pread(fd, bytes.data(), bytes.size(), 0);
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    if (got <= 0) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(got));
    return IdentityIn(bytes);
}

// Whether the folder open at rootFd is the guarded class folder now. No lock is held
// while the share is asked: a share that hangs holds this thread, never another's look
// at its own files.
bool IsTheGuardedOne(const std::string& folder, int rootFd) {
    struct stat root {
    }, marker{};
    if (fstat(rootFd, &root) != 0 ||
        fstatat(rootFd, ClassRoot::kContrassegno, &marker, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(marker.st_mode)) {
        return false;
    }
    const Seen seen{
        root.st_dev,    root.st_ino,
        marker.st_dev,  marker.st_ino,
        marker.st_size, marker.st_mtim.tv_sec * 1'000'000'000LL + marker.st_mtim.tv_nsec};
    {
        const std::lock_guard hold(Guard());
        const Guarded& g = Folders()[folder];
        if (g.verified == seen) {
            return true;
        }
    }
    // A marker in the PC's own folder where a share belongs is none (read again only when
    // the folder or its marker changed).
    if (ClassRoot::UnmountedMountPointOf(folder)) {
        return false;
    }
    const std::optional<std::string> found = ReadMarker(rootFd);
    if (!found) {
        return false;
    }
    std::function<void(const std::string&)> tell;
    {
        const std::lock_guard hold(Guard());
        Guarded& g = Folders()[folder];
        if (g.identity.empty()) {
            g.identity = *found;
            tell = g.adopted;
        }
        if (g.identity != *found) {
            return false;
        }
        g.verified = seen;
    }
    if (tell) {
        tell(*found);
    }
    return true;
}

}  // namespace

void ClassRoot::Guard(const std::string& folder, const std::string& identity,
                      std::function<void(const std::string&)> adopted) {
    const std::lock_guard hold(Numerella::Guard());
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

bool ClassRoot::OfTheClass(const struct stat& folder, const struct stat& classFolder) {
    return folder.st_uid == classFolder.st_uid || folder.st_uid == ::geteuid() ||
           folder.st_gid == classFolder.st_gid || (classFolder.st_mode & S_IWOTH) != 0;
}

void ClassRoot::LikeItsFolder(int dirFd, int fd) {
    struct stat folder {
    }, made{};
    if (fstat(dirFd, &folder) != 0 || fstat(fd, &made) != 0 || made.st_uid != ::geteuid()) {
        return;
    }
    if (made.st_gid != folder.st_gid) {
        (void)::fchown(fd, static_cast<uid_t>(-1), folder.st_gid);  // a group this account has
    }
    const mode_t mode =
        S_ISDIR(made.st_mode) ? (folder.st_mode & 07777) | S_IRWXU : 0644 | (folder.st_mode & 0022);
    if ((made.st_mode & 07777) != mode) {
        (void)::fchmod(fd, mode);
    }
}

std::optional<std::string> ClassRoot::MarkerOf(const std::string& folder) {
    const int fd = ::open(WithoutSeparator(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    auto found = ReadMarker(fd);
    ::close(fd);
    return found;
}

std::optional<std::string> ClassRoot::Mark(const std::string& folder) {
    if (UnmountedMountPointOf(folder)) {
        return std::nullopt;
    }
    const int fd = ::open(WithoutSeparator(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> identity = ReadMarker(fd);
    if (!identity) {
        // A new marker is written whole beside the name and then put there: linked when
        // the file system can (two PCs that mark at once keep the first); where it cannot,
        // made at the name exclusively (the first again); renamed over a broken marker.
        // Another PC's marker that came meanwhile is never replaced.
        unsigned char random[16];
        if (RAND_bytes(random, sizeof random) == 1) {
            const std::string made =
                QByteArray(reinterpret_cast<const char*>(random), sizeof random)
                    .toHex()
                    .toStdString();
            const std::string temporary =
                std::string(".") + kContrassegno + "." + std::to_string(::getpid()) + ".tmp";
            const int out = OpenOwnFile(fd, temporary,
                                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
            if (out >= 0) {
                const std::string text = made + "\n";
                const bool written =
                    ::write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                    ::fsync(out) == 0;
                ::close(out);
                struct stat there {};
                if (written && ::linkat(fd, temporary.c_str(), fd, kContrassegno, 0) != 0) {
                    if (fstatat(fd, kContrassegno, &there, AT_SYMLINK_NOFOLLOW) != 0) {
                        const int at =
                            OpenOwnFile(fd, kContrassegno,
                                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
                        if (at >= 0) {
                            if (::write(at, text.data(), text.size()) ==
                                static_cast<ssize_t>(text.size())) {
                                ::fsync(at);
                            }
                            ::close(at);
                        }
                    } else if (S_ISREG(there.st_mode) && !ReadMarker(fd)) {
                        ::renameat(fd, temporary.c_str(), fd, kContrassegno);
                    }
                }
                ::unlinkat(fd, temporary.c_str(), 0);
            }
            identity = ReadMarker(fd);
        }
    }
    ::close(fd);
    if (identity) {
        const std::lock_guard hold(Numerella::Guard());
        const auto it = Folders().find(folder);
        if (it != Folders().end()) {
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
    struct stat st {};
    const std::string path = WithoutSeparator(folder);
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::lstat((folder + kContrassegno).c_str(), &st) == 0 || errno != ENOENT) {
        return std::nullopt;
    }
    return Mark(folder);
}

ClassRoot::Standing ClassRoot::StandingOf(const std::string& folder, std::string* mountPoint) {
    if (IsTheClass(folder)) {
        return Standing::TheClass;
    }
    if (const auto point = UnmountedMountPointOf(folder)) {
        if (mountPoint) {
            *mountPoint = *point;
        }
        return Standing::NotMounted;
    }
    struct stat st {};
    if (::stat(WithoutSeparator(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return Standing::Missing;
    }
    if (::lstat((folder + kContrassegno).c_str(), &st) != 0) {
        return errno == ENOENT ? Standing::NoMarker : Standing::Missing;
    }
    const std::optional<std::string> there = MarkerOf(folder);
    const std::string known = IdentityOf(folder);
    return !there || (!known.empty() && *there != known) ? Standing::OtherMarker
                                                         : Standing::Missing;
}

std::optional<std::string> ClassRoot::UnmountedMountPointOf(const std::string& folder) {
    MountSources sources;
    {
        const std::lock_guard hold(Numerella::Guard());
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
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        return;
    }
    guarded_ = true;
    int at = ::open(WithoutSeparator(root).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) {
        return;
    }
    if (!IsTheGuardedOne(root, at)) {
        ::close(at);
        errno = ENOTCONN;
        return;
    }
    struct stat classFolder {};
    fstat(at, &classFolder);
    const std::string rest = p.size() > root.size() ? p.substr(root.size()) : std::string();
    std::string name = ".";
    for (std::size_t from = 0; from < rest.size();) {
        const std::size_t slash = std::min(rest.find('/', from), rest.size());
        const std::string part = rest.substr(from, slash - from);
        from = slash + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            ::close(at);
            errno = EACCES;  // never out of the class folder
            return;
        }
        if (slash >= rest.size()) {
            name = part;
            break;
        }
        const int next = ::openat(at, part.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        struct stat st {};
        const bool theClass =
            next >= 0 && fstat(next, &st) == 0 && ClassRoot::OfTheClass(st, classFolder);
        ::close(at);
        if (!theClass) {
            if (next >= 0) {
                ::close(next);
            }
            errno = next < 0 ? error : EACCES;
            return;
        }
        at = next;
    }
    fd_ = at;
    name_ = name;
}

ParentFolder::~ParentFolder() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace Numerella
