#include "FileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>

#include "store/ClassRoot.h"
#include "store/Profilo.h"
#include "support/Text1252.h"

namespace Numerella {

int OpenOwnFile(int dirFd, const std::string& name, int flags, unsigned mode) {
    if (dirFd == AT_FDCWD) {
        // A path: its folder first, walked without links beneath the class folder.
        const ParentFolder at(name);
        if (!at.IsOpen()) {
            return -1;
        }
        const int fd = OpenOwnFile(at.Fd(), at.Name(), flags, mode);
        if (fd >= 0 && at.Guarded() && (flags & O_CREAT)) {
            ClassRoot::LikeItsFolder(at.Fd(), fd);
        }
        return fd;
    }
    const Profilo there = ProfiloDi(dirFd);
    if (!there.append) {
        flags &= ~O_APPEND;  // the writer appends under a lock there
    }
    if (there.noFollow) {
        return ::openat(dirFd, name.c_str(), flags | O_NOFOLLOW, mode);
    }
    flags &= ~O_NOFOLLOW;
    if ((flags & O_CREAT) && (flags & O_EXCL)) {
        return ::openat(dirFd, name.c_str(), flags, mode);  // never follows a link
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The name itself, never what a link there points at. An O_PATH opening asks
        // nothing of the file system, so it takes O_NOFOLLOW, and it does not depend on
        // what a network client remembers of the file (as a look and then an opening by
        // name, compared, would: such a client may show a file replaced on the server as
        // it was for seconds).
        const int at = ::openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (at < 0) {
            if (errno != ENOENT || !(flags & O_CREAT)) {
                return -1;
            }
            const int fd = ::openat(dirFd, name.c_str(), flags | O_EXCL, mode);
            if (fd >= 0 || errno != EEXIST) {
                return fd;
            }
            continue;  // made meanwhile by someone else: look at it
        }
        struct stat st {};
        const bool looked = fstat(at, &st) == 0;
        const int lookError = errno;
        if (!looked || S_ISLNK(st.st_mode)) {
            ::close(at);
            if (!looked && lookError == ESTALE) {
                continue;  // a network client's memory of a file gone on the server
            }
            errno = looked ? ELOOP : lookError;
            return -1;
        }
        // Opened again through that handle: the very file found, whatever stands at the
        // name by now.
        const int fd =
            ::open(("/proc/self/fd/" + std::to_string(at)).c_str(), flags & ~O_CREAT, mode);
        const int error = errno;
        ::close(at);
        errno = error;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool MayWriteAt(const std::string& path) {
    struct stat st {};
    if (!LookAt(path, st)) {
        return errno == ENOENT;
    }
    return S_ISREG(st.st_mode);
}

bool LookAt(const std::string& path, struct stat& st) {
    const ParentFolder at(path);
    return at.IsOpen() && fstatat(at.Fd(), at.Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool RemoveFile(const std::string& path) {
    const ParentFolder at(path);
    return at.IsOpen() && ::unlinkat(at.Fd(), at.Name().c_str(), 0) == 0;
}

bool OutsideTheProgramsFolders(const std::string& path) {
    return !path.empty() && path.front() != '/' && path.find('/') != std::string::npos;
}

std::string CannotCreate(const std::string& path) {
    return "Cannot create file " + Utf8ToCp1252(path);
}

FolderHandle::FolderHandle(const std::string& folder, Links links) {
    // The folder's own last name is not followed either; a trailing separator would make
    // the system follow it whatever the flags say, so it goes.
    std::string name = folder.empty() ? std::string(".") : folder;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    fd_ = links == Links::Refuse ? OpenOwnFile(AT_FDCWD, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                 : ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderHandle::~FolderHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool MakeFolderIfMissing(const std::string& folder) {
    const ParentFolder at(folder);
    if (!at.IsOpen()) {
        return false;
    }
    const char* name = at.Name().c_str();
    // Beneath the class folder a link is no folder; elsewhere (the PC's own folders) the
    // user's links are theirs.
    const int look = at.Guarded() ? AT_SYMLINK_NOFOLLOW : 0;
    struct stat st {};
    if (fstatat(at.Fd(), name, &st, look) == 0) {
        return S_ISDIR(st.st_mode);
    }
    if (errno != ENOENT) {
        return false;
    }
    if (::mkdirat(at.Fd(), name, 0777) == 0) {
        if (at.Guarded()) {
            const int made = OpenOwnFile(at.Fd(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (made >= 0) {
                ClassRoot::LikeItsFolder(at.Fd(), made);
                ::close(made);
            }
        }
        return true;
    }
    const int error = errno;
    // Made meanwhile by another PC is as good as made here.
    if (fstatat(at.Fd(), name, &st, look) == 0 && S_ISDIR(st.st_mode)) {
        return true;
    }
    errno = error;
    return false;
}

std::pair<std::string, std::string> SplitFolder(const std::string& path) {
    const std::string folder = FolderOf(path);
    return {folder, path.substr(folder.size())};
}

namespace {

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A name for the temporary beside the file, new for every save of this process.
std::string TemporaryName(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    std::mt19937 rng(std::random_device{}());
    return "." + name.substr(0, 200) + "." + std::to_string(::getpid()) + "." +
           std::to_string(counter++) + "." + std::to_string(rng()) + ".tmp";
}

bool WriteAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Written by hand rather than with QSaveFile: QSaveFile opens the name again after any
// check of ours and resolves a link it finds then, so its temporary would be renamed over
// whatever the link points at. Here the name is never resolved after the folder is open:
// the temporary is made in that folder with O_EXCL, and renameat replaces whatever stands
// at the name (a link included) without following it.
StagedSave::StagedSave(const std::string& path, const std::string& bytes, Links folderLinks)
    : path_(path) {
    const auto [folder, name] = SplitFolder(path);
    name_ = name;
    if (OutsideTheProgramsFolders(path) || !IsPlainName(name)) {
        return;
    }
    dir_ = std::make_unique<FolderHandle>(folder, folderLinks);
    if (!dir_->IsOpen()) {
        return;
    }
    // Anything but a regular file (a link, a named pipe, a device, a folder) is not the
    // program's file and is left as it is. A regular file keeps its permissions.
    mode_t mode = 0666;
    struct stat st {};
    if (fstatat(dir_->Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return;
        }
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return;
    }
    const std::string temporary = TemporaryName(name);
    const int fd = OpenOwnFile(dir_->Fd(), temporary,
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) {
        return;
    }
    // Every write reaches the system at once and is checked, so a full disk is seen here;
    // the data is on the disk before the rename makes it the file.
    if (st.st_mode != 0) {
        ::fchmod(fd, mode);  // the umask took bits of the old file's mode away; best effort
    } else if (ClassRoot::Guards(path)) {
        ClassRoot::LikeItsFolder(dir_->Fd(), fd);
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlinkat(dir_->Fd(), temporary.c_str(), 0);
        return;
    }
    temporary_ = temporary;
}

StagedSave::~StagedSave() {
    if (!temporary_.empty()) {
        ::unlinkat(dir_->Fd(), temporary_.c_str(), 0);
    }
}

bool StagedSave::Commit() {
    if (temporary_.empty()) {
        return false;
    }
    if (::renameat(dir_->Fd(), temporary_.c_str(), dir_->Fd(), name_.c_str()) != 0) {
        return false;  // the temporary goes with this object
    }
    temporary_.clear();
    ::fsync(dir_->Fd());  // the rename itself on the disk; a folder that cannot is no error
    return true;
}

std::optional<std::string> SaveWholeFile(const std::string& path, const std::string& bytes,
                                         Links folderLinks) {
    StagedSave save(path, bytes, folderLinks);
    if (!save.Commit()) {
        return CannotCreate(path);
    }
    return std::nullopt;
}

ReadOnlyFile::ReadOnlyFile(const std::string& path, Links links) {
    // Non-blocking, so a named pipe (or a device) cannot hold the program at the opening;
    // then anything but a regular file is refused.
    // O_NOFOLLOW: a link in the place of a file is a file that cannot be read, never the
    // file it points at (the program may run as root).
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    fd_ =
        links == Links::Refuse ? OpenOwnFile(AT_FDCWD, path, kFlags) : ::open(path.c_str(), kFlags);
    if (fd_ < 0) {
        // A link, dangling or not, is a file that cannot be read, not a missing one (never
        // followed, it fails with ELOOP). A name that was there when a network client last
        // looked and is gone on the server now is missing.
        struct stat st {};
        const bool gone = errno == ENOENT || errno == ESTALE;
        status_ = gone && (links == Links::Refuse || lstat(path.c_str(), &st) != 0)
                      ? ReadStatus::Missing
                      : ReadStatus::Unreadable;
        return;
    }
    struct stat st {};
    status_ =
        fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? ReadStatus::Read : ReadStatus::Unreadable;
    size_ = st.st_size;
    identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                 static_cast<long long>(st.st_size)};
}

FileIdentity IdentityOf(const std::string& path) {
    struct stat st {};
    if (!LookAt(path, st)) {
        return {};
    }
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<long long>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

ReadStatus ForEachCompleteLine(const std::string& path, long long from,
                               const std::function<void(std::string_view)>& take, long long& end,
                               FileIdentity& identity, std::size_t longestLine) {
    LineReader lines(path, from, true, longestLine);
    identity = lines.Identity();
    for (std::string_view line; lines.Next(line);) {
        take(line);
    }
    end = lines.End();
    return lines.Status();
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool ReadOnlyFile::Next(char* into, std::size_t size, std::size_t& got) {
    got = 0;
    if (status_ != ReadStatus::Read) {
        return false;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, into, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

std::string ReadOnlyFile::ReadAt(long long offset, std::size_t n) const {
    std::string out(n, '\0');
    std::size_t got = 0;
    while (status_ == ReadStatus::Read && got < n) {
        const ssize_t r =
            ::pread(fd_, out.data() + got, n - got, offset + static_cast<long long>(got));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            break;
        }
        got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return out;
}

FileBytes ReadWholeFile(const std::string& path, long long largest) {
    ReadOnlyFile file(path);
    if (file.Status() != ReadStatus::Read) {
        return {file.Status(), {}};
    }
    if (file.Size() > largest) {
        return {ReadStatus::Unreadable, {}};
    }
    std::string bytes;
    char buffer[65536];
    for (std::size_t got = 0;;) {
        if (!file.Next(buffer, sizeof buffer, got)) {
            return {ReadStatus::Unreadable, {}};
        }
        if (got == 0) {
            return {ReadStatus::Read, std::move(bytes)};
        }
        if (static_cast<long long>(bytes.size() + got) > largest) {
            return {ReadStatus::Unreadable, {}};  // it grew while it was read
        }
        bytes.append(buffer, got);
    }
}

ReadStatus ForEachLine(const std::string& path, const std::function<void(std::string_view)>& take,
                       std::size_t longestLine) {
    LineReader lines(path, 0, false, longestLine);
    for (std::string_view line; lines.Next(line);) {
        take(line);
    }
    return lines.Status();
}

LineReader::LineReader(const std::string& path, long long from, bool wholeLinesOnly,
                       std::size_t longestLine)
    : file_(std::make_unique<ReadOnlyFile>(path)),
      at_(from),
      end_(from),
      wholeLinesOnly_(wholeLinesOnly),
      longest_(longestLine),
      status_(file_->Status()) {}

LineReader::~LineReader() = default;
LineReader::LineReader(LineReader&&) noexcept = default;

const FileIdentity& LineReader::Identity() const {
    return file_->Identity();
}

bool LineReader::Fill() {
    if (pos_ > 0) {
        buffer_.erase(0, pos_);
        at_ += static_cast<long long>(pos_);
        pos_ = 0;
    }
    const long long next = at_ + static_cast<long long>(buffer_.size());
    if (status_ != ReadStatus::Read || next >= file_->Size()) {
        return false;
    }
    constexpr std::size_t kPiece = 1 << 16;
    const std::string piece = file_->ReadAt(next, kPiece);
    if (piece.empty()) {
        status_ = ReadStatus::Unreadable;
        return false;
    }
    buffer_ += piece;
    return true;
}

bool LineReader::Next(std::string_view& line) {
    for (;;) {
        const std::size_t lf = buffer_.find('\n', pos_);
        if (lf != std::string::npos) {
            line = std::string_view(buffer_).substr(pos_, lf - pos_);
            pos_ = lf + 1;
            end_ = at_ + static_cast<long long>(pos_);
            if (std::exchange(skipping_, false)) {
                continue;  // the end of a line too long to be one
            }
        } else if (buffer_.size() - pos_ > longest_ + 1) {  // + 1: a CR before the LF
            skipping_ = true;                               // passed over, never held
            at_ += static_cast<long long>(buffer_.size());
            buffer_.clear();
            pos_ = 0;
            continue;
        } else if (Fill()) {
            continue;
        } else if (!wholeLinesOnly_ && !skipping_ && pos_ < buffer_.size() &&
                   status_ == ReadStatus::Read) {
            line = std::string_view(buffer_).substr(pos_);  // a last line without its end
            pos_ = buffer_.size();
        } else {
            return false;
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.size() <= longest_) {
            return true;
        }
    }
}

AppendFile::AppendFile(const std::string& path) {
    // O_NOFOLLOW: a link in the place of the file is refused, not followed; O_NONBLOCK: a
    // named pipe without a reader fails at once instead of waiting for one.
    if (OutsideTheProgramsFolders(path)) {
        return;
    }
    fd_ = OpenOwnFile(AT_FDCWD, path,
                      O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        return;
    }
    // Where the file system refused O_APPEND it was not asked: every write then goes to
    // the end as it is when it is made, which is the end of the file as long as the
    // writers take turns (a shared record is appended under its lock).
    append_ = (fcntl(fd_, F_GETFL) & O_APPEND) != 0;
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    size_ = st.st_size;
    char last = '\n';
    if (size_ > 0 && ::pread(fd_, &last, 1, size_ - 1) != 1) {
        last = '\0';  // unknown: end the line to be safe
    }
    endsLine_ = last == '\n';
}

AppendFile::~AppendFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool AppendFile::Write(const std::string& bytes) {
    if (!append_ && ::lseek(fd_, 0, SEEK_END) < 0) {
        return false;
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (done > 0) {
                endsLine_ = bytes[done - 1] == '\n';
            }
            size_ += static_cast<long long>(done);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    size_ += static_cast<long long>(bytes.size());
    if (!bytes.empty()) {
        endsLine_ = bytes.back() == '\n';
    }
    lastTo_ = ::lseek(fd_, 0, SEEK_CUR);
    lastFrom_ = lastTo_ < 0 ? -1 : lastTo_ - static_cast<long long>(bytes.size());
    return true;
}

FileIdentity AppendFile::Identity() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        return {};
    }
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<long long>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::string AppendFile::Tail(std::size_t n) const {
    const FileIdentity now = Identity();
    const long long from = std::max(0LL, now.size - static_cast<long long>(n));
    std::string out(static_cast<std::size_t>(now.size - from), '\0');
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t r =
            ::pread(fd_, out.data() + got, out.size() - got, from + static_cast<long long>(got));
        if (r <= 0) {
            break;
        }
        got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return out;
}

bool AppendFile::Sync() const {
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

void BackupBeforeSave::Loaded(const std::string& bytes, bool dropped) {
    pending_ = dropped;
    original_ = dropped ? bytes : std::string();
}

std::optional<std::string> BackupBeforeSave::Write(const std::string& backupPath) {
    if (!pending_) {
        return std::nullopt;
    }
    if (auto error = SaveWholeFile(backupPath, original_)) {
        return error;
    }
    pending_ = false;
    original_.clear();
    return std::nullopt;
}

std::vector<std::string> SplitTextLines(const std::string& bytes) {
    std::vector<std::string> lines;
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < end) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(bytes.substr(start, i - start));
            i += (c == '\r' && i + 1 < end && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < end) {
        lines.push_back(bytes.substr(start, end - start));
    }
    return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

bool FileExists(const std::string& path) {
    // As a look by path would, through a link at its name (a sound the user chose).
    const ParentFolder at(path);
    struct stat st {};
    return at.IsOpen() && fstatat(at.Fd(), at.Name().c_str(), &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + extension;
    }
    return path.substr(0, dot) + extension;
}

std::string NativePath(const std::string& storedPath) {
    std::string out = storedPath;
#ifndef _WIN32
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
#endif
    return Cp1252ToUtf8(out);
}

std::vector<FolderEntry> EntriesIn(const std::string& folder, bool owners) {
    std::vector<FolderEntry> out;
    std::string name = folder.empty() ? std::string(".") : folder;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    const int fd = OpenOwnFile(AT_FDCWD, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return out;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return out;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") {
            continue;
        }
        FolderEntry entry{n, FolderEntry::Other, {}};
        // What the listing tells of the kind is enough unless the owner is asked (or the
        // file system does not tell): a look at each name is a question to a share.
        if (!owners && e->d_type != DT_UNKNOWN) {
            entry.kind = e->d_type == DT_REG   ? FolderEntry::File
                         : e->d_type == DT_DIR ? FolderEntry::Folder
                         : e->d_type == DT_LNK ? FolderEntry::Link
                                               : FolderEntry::Other;
            out.push_back(std::move(entry));
            continue;
        }
        struct stat st {};
        if (fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.kind = S_ISREG(st.st_mode)   ? FolderEntry::File
                         : S_ISDIR(st.st_mode) ? FolderEntry::Folder
                         : S_ISLNK(st.st_mode) ? FolderEntry::Link
                                               : FolderEntry::Other;
            entry.uid = st.st_uid;
            entry.gid = st.st_gid;
        }
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return out;
}

// The program's own listing, not QDir's: the folder is opened as every file of the
// program is (walked without links beneath the class folder), a name that is not UTF-8 (a
// share of another character set) is kept as it is so that the file can be opened, and a
// link is never listed as what it points at.
std::vector<std::string> NamesIn(const std::string& folder, const std::string& wildcard,
                                 bool folders) {
    std::vector<std::string> out;
    const FolderEntry::Kind wanted = folders ? FolderEntry::Folder : FolderEntry::File;
    for (FolderEntry& e : EntriesIn(folder)) {
        // As the file managers do, a name that starts with a dot is hidden: the program's
        // own temporaries are named so.
        if (e.kind == wanted && e.name.front() != '.' &&
            ::fnmatch(wildcard.c_str(), e.name.c_str(), FNM_CASEFOLD) == 0) {
            out.push_back(std::move(e.name));
        }
    }
    return out;
}

}  // namespace Numerella
