// The files and folders of Files.h on a POSIX system (Linux).
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/Files.h"

namespace Numerella::Platform {

// Answers the calls of a File with Linux descriptor calls, most of them relative to the folder
// handle the File holds, so a name is looked up in that very folder even if its path is renamed
// meanwhile. An opening wraps whatever the system returned, -1 included: a failed one is a File
// that is not open, with the reason in errno until LastError translates it. Clean-up that could
// overwrite errno therefore saves and restores it. What the file system refuses, as its Profile
// tells, decides the route for opening files and making folders.
Profile ProfileOfFd(int fd);  // Profile_posix.cpp

namespace {

// O_CLOEXEC is set whatever was asked, so a program started from this one does not inherit the
// handle.
int Flags(unsigned access) {
    int flags = O_CLOEXEC | O_NOCTTY;
    // Both bits are compared for read-write, since one alone also gives a nonzero result: kWrite |
    // kCreate is 10, 10 & 3 is 2 and not 3, so it opens O_WRONLY. With neither bit, as for kFolder
    // alone, it is O_RDONLY.
    flags |= (access & kReadWrite) == kReadWrite ? O_RDWR : (access & kWrite) ? O_WRONLY : O_RDONLY;
    if (access & kAppend) {
        flags |= O_APPEND;
    }
    if (access & kCreate) {
        flags |= O_CREAT;
    }
    if (access & kExclusive) {
        flags |= O_EXCL;
    }
    if (access & kFolder) {
        flags |= O_DIRECTORY;
    }
    if (access & kNoBlock) {
        flags |= O_NONBLOCK;
    }
    // With O_PATH the kernel heeds only O_CLOEXEC, O_DIRECTORY and O_NOFOLLOW among the other
    // flags.
    if (access & kNameOnly) {
        flags |= O_PATH;
    }
    if (access & kNoFollow) {
        flags |= O_NOFOLLOW;
    }
    return flags;
}

Kind KindOf(mode_t mode) {
    return S_ISREG(mode)   ? Kind::File
           : S_ISDIR(mode) ? Kind::Folder
           : S_ISLNK(mode) ? Kind::Link
                           : Kind::Other;
}

Look LookOf(const struct stat& st) {
    Look look;
    look.kind = KindOf(st.st_mode);
    // Drops the file type but keeps the setuid, setgid and sticky bits beside the permissions;
    // TakeGroupAndModes hands them on from folder to folder.
    look.mode = st.st_mode & 07777;
    look.uid = st.st_uid;
    look.gid = st.st_gid;
    // The seconds are widened to 64 bits before they are multiplied. A change at 5 s and
    // 250,000,000 ns gives 5,250,000,000 here and 5,250 in mtimeMs.
    look.identity = {
        static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
        static_cast<long long>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    look.mtimeMs =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    return look;
}

}  // namespace

// A call that succeeds does not reset errno, so the answer means something only right after a call
// that failed.
Error LastError() {
    switch (errno) {
        case 0:
            return Error::None;
        case ENOENT:
            return Error::Missing;
        case EEXIST:
            return Error::Exists;
        case ELOOP:
            return Error::Link;
        case ESTALE:
            return Error::Stale;
        case EBUSY:
            return Error::Busy;
        case EWOULDBLOCK:
            return Error::WouldBlock;
        case EACCES:
        case EPERM:
            return Error::Denied;
        case EROFS:
            return Error::ReadOnly;
        case ENOTCONN:
            return Error::NotConnected;
        case ENOTDIR:
            return Error::NotFolder;
        case EOPNOTSUPP:
        case ENOLCK:
            return Error::Unsupported;
        default:
            return Error::Other;
    }
}

// The inverse of LastError: each value is stored as an errno that LastError reads back as the same
// value. Other has no code of its own; EIO reaches it through the default there. A new Error value
// needs a case in both.
void SetLastError(Error error) {
    switch (error) {
        case Error::None:
            errno = 0;
            break;
        case Error::Missing:
            errno = ENOENT;
            break;
        case Error::Exists:
            errno = EEXIST;
            break;
        case Error::Link:
            errno = ELOOP;
            break;
        case Error::Stale:
            errno = ESTALE;
            break;
        case Error::Busy:
            errno = EBUSY;
            break;
        case Error::WouldBlock:
            errno = EWOULDBLOCK;
            break;
        case Error::Denied:
            errno = EACCES;
            break;
        case Error::ReadOnly:
            errno = EROFS;
            break;
        case Error::NotConnected:
            errno = ENOTCONN;
            break;
        case Error::NotFolder:
            errno = ENOTDIR;
            break;
        case Error::Unsupported:
            errno = EOPNOTSUPP;
            break;
        case Error::Other:
            errno = EIO;
            break;
    }
}

File::~File() {
    if (fd_ >= 0) {
        const int error = errno;  // what the caller is told is the failure before this
        ::close(fd_);
        errno = error;
    }
}

// The source is left at -1, so its destructor closes nothing; a second close could hit a number
// already given to another file.
File::File(File&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        // The old descriptor closes with this temporary at the end of the block, which also
        // preserves errno. Without the self check above, a move onto itself would close the file.
        File gone(std::exchange(fd_, -1));
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

bool File::Close() {
    // The handle is forgotten before the result is known: Linux releases the descriptor even when
    // the close reports an error, so it must not be closed again. An already closed File answers
    // true.
    return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0;
}

File File::Open(const std::string& path, unsigned access, unsigned mode) {
    return File(::open(path.c_str(), Flags(access), mode));
}

File File::OpenBeneath(const std::string& name, unsigned access, unsigned mode) const {
    const Profile there = ProfileOf();
    int flags = Flags(access);
    if (!there.append) {
        flags &= ~O_APPEND;  // the writer appends under a lock there
    }
    if (there.noFollow) {
        return File(::openat(fd_, name.c_str(), flags | O_NOFOLLOW, mode));
    }
    // Besides being refused by this file system, O_NOFOLLOW would make the reopening below fail,
    // since the entry under /proc/self/fd is itself a link.
    flags &= ~O_NOFOLLOW;
    if ((flags & O_CREAT) && (flags & O_EXCL)) {
        return File(::openat(fd_, name.c_str(), flags, mode));  // never follows a link
    }
    // A second round serves a name that appeared between the look and the creation, or a stale
    // handle.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The name itself, never what a link there points at. An O_PATH opening asks
        // nothing of the file system, so it takes O_NOFOLLOW, and it does not depend on
        // what a network client remembers of the file (as a look and then an opening by
        // name, compared, would: such a client may show a file replaced on the server as
        // it was for seconds).
        const int at = ::openat(fd_, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (at < 0) {
            if (errno != ENOENT || !(flags & O_CREAT)) {
                return File();
            }
            // O_EXCL keeps the creation from following a link put at the name since the look;
            // EEXIST then sends it round again to examine what is there.
            const int fd = ::openat(fd_, name.c_str(), flags | O_EXCL, mode);
            if (fd >= 0 || errno != EEXIST) {
                return File(fd);
            }
            continue;  // made meanwhile by someone else: look at it
        }
        struct stat st {};
        const bool looked = fstat(at, &st) == 0;
        const int lookError = errno;
        if (!looked || S_ISLNK(st.st_mode)) {
            ::close(at);
            if (!looked && lookError == ESTALE && there.staleHandles) {
                continue;  // a network client's memory of a file gone on the server
            }
            // ELOOP is what LastError reads as Error::Link, the same answer as the system's own
            // refusal gives.
            errno = looked ? ELOOP : lookError;
            return File();
        }
        // Opened again through that handle: the very file found, whatever stands at the
        // name by now.
        const int fd =
            ::open(("/proc/self/fd/" + std::to_string(at)).c_str(), flags & ~O_CREAT, mode);
        const int error = errno;
        ::close(at);
        errno = error;
        return File(fd);
    }
    errno = EEXIST;
    return File();
}

File File::OpenFolderName(const std::string& name) const {
    // Such a handle serves as the starting point for calls on names, but its entries cannot be
    // read: List needs a folder opened without O_PATH. A link at the name fails as NotFolder.
    return File(::openat(fd_, name.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
}

Look File::LookAt(const std::string& name, bool followLink) const {
    struct stat st {};
    // Any failure, not just an absent name, comes back as Kind::Missing.
    if (fd_ < 0 || fstatat(fd_, name.c_str(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return {};
    }
    return LookOf(st);
}

bool File::Remove(const std::string& name) const {
    // Flag 0 removes a file or a link itself, never a folder.
    return fd_ >= 0 && ::unlinkat(fd_, name.c_str(), 0) == 0;
}

bool File::Rename(const std::string& from, const std::string& to) const {
    // A file already at the new name is replaced in one step.
    return fd_ >= 0 && ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0;
}

bool File::Link(const std::string& from, const std::string& to) const {
    // Unlike Rename, this fails with Error::Exists when the new name is taken.
    return fd_ >= 0 && ::linkat(fd_, from.c_str(), fd_, to.c_str(), 0) == 0;
}

bool File::MakeFolderIfMissing(const std::string& name, bool followLink, bool& made) const {
    made = false;
    const int look = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
    struct stat st {};
    if (ProfileOf().lookBeforeMkdir) {
        if (fstatat(fd_, name.c_str(), &st, look) == 0) {
            return S_ISDIR(st.st_mode);
        }
        if (errno != ENOENT) {
            return false;
        }
    }
    // The umask cuts 0777 down; TakeGroupAndModes can widen it afterwards.
    if (::mkdirat(fd_, name.c_str(), 0777) == 0) {
        made = true;
        return true;
    }
    // The look that follows may change errno, and the caller should learn why mkdirat failed.
    const int error = errno;
    // Made meanwhile by another PC is as good as made here.
    if (fstatat(fd_, name.c_str(), &st, look) == 0 && S_ISDIR(st.st_mode)) {
        return true;
    }
    errno = error;
    return false;
}

bool File::List(std::vector<Entry>& out, bool owners) const {
    // closedir closes the descriptor it was given, so the listing works on a copy and this File
    // stays open.
    const int fd = fd_ < 0 ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    // The copy shares the handle's place in the folder: an earlier listing left it at the end.
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") {
            continue;
        }
        Entry entry{n, Kind::Other, 0, 0};
        // What the listing tells of the kind is enough unless the owner is asked (or the
        // file system does not tell): a look at each name is a question to a share.
        if (!owners && e->d_type != DT_UNKNOWN) {
            entry.kind = e->d_type == DT_REG   ? Kind::File
                         : e->d_type == DT_DIR ? Kind::Folder
                         : e->d_type == DT_LNK ? Kind::Link
                                               : Kind::Other;
            out.push_back(std::move(entry));
            continue;
        }
        // If this look fails, the name is still listed, as Kind::Other with owner 0.
        struct stat st {};
        if (fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.kind = KindOf(st.st_mode);
            entry.uid = st.st_uid;
            entry.gid = st.st_gid;
        }
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

Look File::LookSelf() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        return {};
    }
    return LookOf(st);
}

// Starts again when a signal interrupts it; 0 means the end of the file.
long long File::Read(char* into, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd_, into, n);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

long long File::ReadAt(long long offset, char* into, std::size_t n) const {
    for (;;) {
        // pread leaves the handle's position alone, so it does not disturb Read.
        const ssize_t got = ::pread(fd_, into, n, offset);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

long long File::Write(const char* bytes, std::size_t n) {
    for (;;) {
        const ssize_t done = ::write(fd_, bytes, n);
        if (done >= 0 || errno != EINTR) {
            return done;
        }
    }
}

bool File::WriteAll(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const long long n = Write(bytes.data() + done, bytes.size() - done);
        // Zero counts as a failure too, or the loop could spin forever. What earlier rounds wrote
        // stays in the file.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool File::Sync() const {
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

bool File::Resize(long long size) const {
    for (;;) {
        if (fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0) {
            return true;
        }
        if (fd_ < 0 || errno != EINTR) {
            return false;
        }
    }
}

long long File::SeekEnd() {
    return ::lseek(fd_, 0, SEEK_END);
}

long long File::Position() const {
    return ::lseek(fd_, 0, SEEK_CUR);
}

bool File::Appends() const {
    // The handle is checked first because a failed fcntl returns -1, which has every bit set and
    // would read as appending.
    return fd_ >= 0 && (::fcntl(fd_, F_GETFL) & O_APPEND) != 0;
}

bool File::SetMode(unsigned mode) const {
    return ::fchmod(fd_, static_cast<mode_t>(mode)) == 0;
}

bool File::SetGroup(unsigned gid) const {
    // An owner of -1 leaves the owner unchanged.
    return ::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(gid)) == 0;
}

Error File::TryLock() const {
    // flock ties the lock to the opening, not to the process: a second opening of the same file in
    // this program gets WouldBlock as well.
    return ::flock(fd_, LOCK_EX | LOCK_NB) == 0 ? Error::None : LastError();
}

void File::Unlock() const {
    if (fd_ >= 0) {
        (void)::flock(fd_, LOCK_UN);
    }
}

Profile File::ProfileOf() const {
    return ProfileOfFd(fd_);
}

void TakeGroupAndModes(const File& folder, const File& made) {
    const Look dir = folder.LookSelf(), it = made.LookSelf();
    if (dir.Is(Kind::Missing) || it.Is(Kind::Missing) || it.uid != ::geteuid()) {
        return;
    }
    if (it.gid != dir.gid) {
        (void)made.SetGroup(dir.gid);  // a group this account has
    }
    // Under a folder of mode 02775, a new folder gets 02775 and a file 0644 | 0020 = 0664; under
    // 0755 a file stays 0644. The owner's full rights on a folder are added whatever the parent
    // has.
    const unsigned mode = it.Is(Kind::Folder) ? dir.mode | S_IRWXU : 0644 | (dir.mode & 0022);
    if (it.mode != mode) {
        (void)made.SetMode(mode);
    }
}

Look LookAtPath(const std::string& path, bool followLink) {
    struct stat st {};
    if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        return {};
    }
    return LookOf(st);
}

bool MatchesWildcard(const std::string& wildcard, const std::string& name) {
    // Without further flags a star also matches a leading dot or a slash. "Progressi-*.tsv" takes
    // "PROGRESSI-3.TSV".
    return ::fnmatch(wildcard.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace Numerella::Platform
