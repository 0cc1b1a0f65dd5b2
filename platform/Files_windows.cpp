// The files and folders of Files.h on Windows. Paths come in as UTF-8 and go to the system
// as UTF-16; every file is binary (the system's own calls know no text mode). A name in a
// folder is opened beneath the folder's handle itself (NtCreateFile with the folder as its
// root, the system's own openat), never through a link, junction or mount point at that
// name: such a name is refused as a link is on POSIX (a reparse point whose filter only
// keeps the data elsewhere, as a cloud folder's file, is opened as the file it is). The calls that
// take only paths (a rename, a hard link, a new folder, a listing) are given the folder's path as
// the system tells it from the handle (GetFinalPathNameByHandleW) and the one name in it.
//
// A handle is kept in the int of File: Windows handles have 32 significant bits (so that
// 32- and 64-bit programs can share them), and a valid one is never negative.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/Files.h"

namespace Numerella::Platform {

Profile ProfileOfHandle(HANDLE handle);  // Profile_windows.cpp

// UTF-8 to UTF-16 and back; bytes that are not UTF-8 give an empty text (and an error).
std::wstring WideOf(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                        static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) {
        return {};
    }
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                          out.data(), n);
    return out;
}

std::string Utf8Of(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

namespace {

// Newer than MinGW's headers: the refusal of a symbolic link, and a removal that takes the
// name away at once.
#ifndef ERROR_STOPPED_ON_SYMLINK
constexpr DWORD ERROR_STOPPED_ON_SYMLINK = 681;
#endif
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

HANDLE HandleOf(int fd) {
    return fd < 0 ? INVALID_HANDLE_VALUE
                  : reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));  // NOLINT
}

int FdOf(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        return -1;
    }
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));  // NOLINT
}

// The lock is one byte far past any data, so that it is advisory as flock is: a lock taken
// on the bytes themselves would keep every other handle from reading them.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFEu, kLockOffsetHigh = 0x7FFFFFFFu;

// A path for the system: UTF-16 with its own separators. A text that is not UTF-8 names
// nothing.
bool PathOf(const std::string& path, std::wstring& out) {
    out = WideOf(path);
    if (out.empty()) {
        ::SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return false;
    }
    for (wchar_t& c : out) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return true;
}

// What the system calls the folder of a handle now, as a path that takes one name more.
bool FolderPath(HANDLE folder, std::wstring& out) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            return false;
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(n + 1);
    }
    if (!path.empty() && path.back() != L'\\') {
        path += L'\\';
    }
    out = std::move(path);
    return true;
}

bool PathBeneath(HANDLE folder, const std::string& name, std::wstring& out) {
    std::wstring base, leaf;
    if (!FolderPath(folder, base) || !PathOf(name, leaf)) {
        return false;
    }
    out = base + leaf;
    return true;
}

// A name opened beneath a folder's handle, the reparse point at the name itself and never
// what it points at (unless follow).
HANDLE OpenAt(HANDLE root, const std::string& name, ACCESS_MASK access, ULONG disposition,
              ULONG options, bool follow = false) {
    std::wstring wide;
    if (!PathOf(name, wide)) {
        return INVALID_HANDLE_VALUE;
    }
    UNICODE_STRING text;
    text.Buffer = wide.data();
    text.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status = ::NtCreateFile(
        &handle, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr,
        FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, disposition,
        options | FILE_SYNCHRONOUS_IO_NONALERT | (follow ? 0 : FILE_OPEN_REPARSE_POINT), nullptr,
        0);
    if (status < 0) {
        ::SetLastError(::RtlNtStatusToDosError(status));
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

ACCESS_MASK AccessOf(unsigned access) {
    if (access & kNameOnly) {
        // FILE_TRAVERSE is a file's right to run: asked of folders only.
        return FILE_READ_ATTRIBUTES | ((access & kFolder) ? FILE_TRAVERSE : 0);
    }
    ACCESS_MASK mask = 0;
    if (access & kRead) {
        mask |= FILE_GENERIC_READ;
    }
    if (access & kWrite) {
        // Without the right to write anywhere, every write goes to the end.
        mask |= (access & kAppend) ? FILE_GENERIC_WRITE & ~FILE_WRITE_DATA : FILE_GENERIC_WRITE;
    }
    if (access & kFolder) {
        mask |= FILE_LIST_DIRECTORY | FILE_TRAVERSE;
    }
    return mask;
}

ULONG DispositionOf(unsigned access) {
    if ((access & kCreate) && (access & kExclusive)) {
        return FILE_CREATE;
    }
    return (access & kCreate) ? FILE_OPEN_IF : FILE_OPEN;
}

constexpr std::int64_t kUnixEpochIn100ns = 116'444'736'000'000'000;

std::int64_t UnixNs(const FILETIME& t) {
    const std::int64_t ticks =
        (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return (ticks - kUnixEpochIn100ns) * 100;
}

// A reparse point that names another place (a symbolic link, a junction, a mount point) is a
// link; one whose filter keeps the data elsewhere (a file of a cloud folder, deduplicated or
// compressed by the system) is the file or folder it is.
bool IsLinkTag(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag);
}

Kind KindOf(DWORD attributes, DWORD tag) {
    return IsLinkTag(attributes, tag)                ? Kind::Link
           : (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder
                                                     : Kind::File;
}

// The attributes and reparse tag of an open handle; false when they cannot be told.
bool TagOf(HANDLE handle, FILE_ATTRIBUTE_TAG_INFO& tag) {
    return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) != 0;
}

// Windows keeps no Unix modes, owner or group: a file shows as this account's own (see
// EffectiveUser), writable unless it is read-only, and a folder as one that is walked.
Look LookOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    ::SetLastError(NO_ERROR);
    if (const DWORD type = ::GetFileType(handle); type != FILE_TYPE_DISK) {
        Look other;  // a pipe or a device
        other.kind =
            type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR ? Kind::Missing : Kind::Other;
        return other;
    }
    if (!::GetFileInformationByHandle(handle, &info)) {
        return {};
    }
    Look look;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    look.kind = KindOf(info.dwFileAttributes, TagOf(handle, tag) ? tag.ReparseTag : 0);
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    look.mode = look.kind == Kind::Folder ? 0755u : readOnly ? 0444u : 0644u;
    const std::int64_t ns = UnixNs(info.ftLastWriteTime);
    look.identity = {
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        look.kind == Kind::Folder
            ? 0
            : static_cast<long long>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                     info.nFileSizeLow),
        ns};
    look.mtimeMs = ns / 1'000'000;
    return look;
}

bool IsFolderHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A link where none is followed; a reparse point that cannot be told is taken for one.
bool IsLink(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!TagOf(handle, tag)) {
        BY_HANDLE_FILE_INFORMATION info{};
        return !::GetFileInformationByHandle(handle, &info) ||
               (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }
    return IsLinkTag(tag.FileAttributes, tag.ReparseTag);
}

// A reparse point of a filter that keeps the data (not a link).
bool IsDataReparse(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return TagOf(handle, tag) && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           !IsLinkTag(tag.FileAttributes, tag.ReparseTag);
}

// Closes a handle without changing what the caller is told of the failure before.
void CloseKeepingError(HANDLE handle) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    ::SetLastError(error);
}

// An opening that met a reparse point where none is followed: refused as a link.
HANDLE RefuseReparse(HANDLE handle) {
    if (handle != INVALID_HANDLE_VALUE && IsLink(handle)) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_STOPPED_ON_SYMLINK);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

HANDLE RefuseFile(HANDLE handle, unsigned access) {
    if (handle != INVALID_HANDLE_VALUE && (access & kFolder) && !IsFolderHandle(handle)) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_DIRECTORY);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

}  // namespace

Error LastError() {
    switch (::GetLastError()) {
        case NO_ERROR:
            return Error::None;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DELETE_PENDING:  // a name that goes as its last handle closes
        case ERROR_INVALID_NAME:
            return Error::Missing;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return Error::Exists;
        case ERROR_STOPPED_ON_SYMLINK:
        case ERROR_CANT_RESOLVE_FILENAME:
        case ERROR_CANT_ACCESS_FILE:
            return Error::Link;
        case ERROR_FILE_INVALID:  // the volume of an open file was changed behind it
            return Error::Stale;
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY:
            return Error::Busy;
        case ERROR_LOCK_VIOLATION:
        case ERROR_LOCK_FAILED:
            return Error::WouldBlock;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_NETWORK_ACCESS_DENIED:
            return Error::Denied;
        case ERROR_WRITE_PROTECT:
            return Error::ReadOnly;
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_NOT_CONNECTED:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_CONNECTION_ABORTED:
        case ERROR_NOT_READY:
            return Error::NotConnected;
        case ERROR_DIRECTORY:
            return Error::NotFolder;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
        case ERROR_CALL_NOT_IMPLEMENTED:
            return Error::Unsupported;
        default:
            return Error::Other;
    }
}

void SetLastError(Error error) {
    DWORD code = ERROR_GEN_FAILURE;
    switch (error) {
        case Error::None:
            code = NO_ERROR;
            break;
        case Error::Missing:
            code = ERROR_FILE_NOT_FOUND;
            break;
        case Error::Exists:
            code = ERROR_FILE_EXISTS;
            break;
        case Error::Link:
            code = ERROR_STOPPED_ON_SYMLINK;
            break;
        case Error::Stale:
            code = ERROR_FILE_INVALID;
            break;
        case Error::Busy:
            code = ERROR_SHARING_VIOLATION;
            break;
        case Error::WouldBlock:
            code = ERROR_LOCK_VIOLATION;
            break;
        case Error::Denied:
            code = ERROR_ACCESS_DENIED;
            break;
        case Error::ReadOnly:
            code = ERROR_WRITE_PROTECT;
            break;
        case Error::NotConnected:
            code = ERROR_NOT_CONNECTED;
            break;
        case Error::NotFolder:
            code = ERROR_DIRECTORY;
            break;
        case Error::Unsupported:
            code = ERROR_NOT_SUPPORTED;
            break;
        case Error::Other:
            code = ERROR_GEN_FAILURE;
            break;
    }
    ::SetLastError(code);
}

File::~File() {
    if (fd_ >= 0) {
        CloseKeepingError(HandleOf(fd_));
    }
}

File::File(File&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        File gone(std::exchange(fd_, -1));
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

bool File::Close() {
    return fd_ < 0 || ::CloseHandle(HandleOf(std::exchange(fd_, -1))) != 0;
}

File File::Open(const std::string& path, unsigned access, unsigned /*mode*/) {
    std::wstring wide;
    if (!PathOf(path, wide)) {
        return File();
    }
    DWORD disposition = OPEN_EXISTING;
    if ((access & kCreate) && (access & kExclusive)) {
        disposition = CREATE_NEW;
    } else if (access & kCreate) {
        disposition = OPEN_ALWAYS;
    }
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // a folder opens too
    if (access & (kNoFollow | kExclusive)) {
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    HANDLE handle = ::CreateFileW(wide.c_str(), AccessOf(access) | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  disposition, flags, nullptr);
    if (handle != INVALID_HANDLE_VALUE && disposition == OPEN_ALWAYS) {
        ::SetLastError(NO_ERROR);  // "it was there already" is no failure
    }
    if (access & kNoFollow) {
        handle = RefuseReparse(handle);
    }
    return File(FdOf(RefuseFile(handle, access)));
}

File File::OpenBeneath(const std::string& name, unsigned access, unsigned /*mode*/) const {
    if (fd_ < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return File();
    }
    unsigned asked = access;
    if (!ProfileOf().append) {
        asked &= ~static_cast<unsigned>(kAppend);  // the writer appends under a lock there
    }
    const ULONG options = (access & kFolder) ? FILE_DIRECTORY_FILE : 0;
    HANDLE handle = OpenAt(HandleOf(fd_), name, AccessOf(asked), DispositionOf(access), options);
    if (handle != INVALID_HANDLE_VALUE && IsDataReparse(handle)) {
        // Its data comes through its filter only: opened again the ordinary way, and taken
        // only if it is still the very file found first (no link put there meanwhile).
        const FileIdentity found = LookOf(handle).identity;
        ::CloseHandle(handle);
        handle = OpenAt(HandleOf(fd_), name, AccessOf(asked), FILE_OPEN, options, true);
        if (handle != INVALID_HANDLE_VALUE && !LookOf(handle).identity.SameFile(found)) {
            ::CloseHandle(handle);
            ::SetLastError(ERROR_STOPPED_ON_SYMLINK);
            return File();
        }
        return File(FdOf(handle));
    }
    return File(FdOf(RefuseReparse(handle)));
}

File File::OpenFolderName(const std::string& name) const {
    if (fd_ < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return File();
    }
    HANDLE handle = OpenAt(HandleOf(fd_), name, FILE_READ_ATTRIBUTES | FILE_TRAVERSE, FILE_OPEN,
                           FILE_DIRECTORY_FILE);
    return File(FdOf(RefuseReparse(handle)));
}

Look File::LookAt(const std::string& name, bool followLink) const {
    if (fd_ < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return {};
    }
    HANDLE handle = OpenAt(HandleOf(fd_), name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0, followLink);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    const Look look = LookOf(handle);
    CloseKeepingError(handle);
    return look;
}

bool File::Remove(const std::string& name) const {
    if (fd_ < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    HANDLE handle = OpenAt(HandleOf(fd_), name, DELETE, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    // A name, never a folder (a link to a folder is a name): as unlink.
    if (IsFolderHandle(handle) && !IsLink(handle)) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // The name goes at once where the system can (Windows 10 and later); elsewhere when
    // its last handle closes.
    FILE_DISPOSITION_INFO_EX now{FILE_DISPOSITION_FLAG_DELETE |
                                 FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    FILE_DISPOSITION_INFO later{TRUE};
    const bool removed =
        ::SetFileInformationByHandle(handle, kFileDispositionInfoEx, &now, sizeof now) ||
        ::SetFileInformationByHandle(handle, FileDispositionInfo, &later, sizeof later);
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    ::SetLastError(removed ? NO_ERROR : error);
    return removed;
}

namespace {

// A rename as POSIX makes it (Windows 10 and later): the name beneath the same folder's
// handle, replacing a file that readers still have open (they keep what they opened).
bool RenameBeneath(HANDLE folder, const std::string& from, const std::string& to) {
    std::wstring target;
    if (!PathOf(to, target)) {
        return false;
    }
    HANDLE source = OpenAt(folder, from, DELETE, FILE_OPEN, 0);
    if (source == INVALID_HANDLE_VALUE) {
        return false;
    }
    struct Header {
        DWORD flags;
        HANDLE root;
        DWORD length;
    };
    const std::size_t bytes = target.size() * sizeof(wchar_t);
    std::vector<char> info(offsetof(Header, length) + sizeof(DWORD) + bytes + sizeof(wchar_t), 0);
    const Header header{0x1 | 0x2, folder, static_cast<DWORD>(bytes)};  // replace, POSIX ways
    std::memcpy(info.data(), &header, sizeof header);
    std::memcpy(info.data() + offsetof(Header, length) + sizeof(DWORD), target.data(), bytes);
    const bool renamed = ::SetFileInformationByHandle(
        source, static_cast<FILE_INFO_BY_HANDLE_CLASS>(22),  // FileRenameInfoEx
        info.data(), static_cast<DWORD>(info.size()));
    CloseKeepingError(source);
    return renamed;
}

}  // namespace

bool File::Rename(const std::string& from, const std::string& to) const {
    if (fd_ < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (RenameBeneath(HandleOf(fd_), from, to)) {
        return true;
    }
    const Error first = LastError();
    if (first == Error::Missing || first == Error::Link) {
        return false;
    }
    // Where the system has no such rename, the whole-file save of any Windows: written
    // through before it returns (a file another handle has open is not replaced there).
    std::wstring a, b;
    if (!PathBeneath(HandleOf(fd_), from, a) || !PathBeneath(HandleOf(fd_), to, b)) {
        return false;
    }
    if (::MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    // Refused although this account may remove the old file: another handle has it open
    // (see Profile::removeOpen), a refusal of the moment, not of rights.
    if (::GetLastError() == ERROR_ACCESS_DENIED) {
        HANDLE old = OpenAt(HandleOf(fd_), to, DELETE, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
        if (old != INVALID_HANDLE_VALUE) {
            ::CloseHandle(old);
            ::SetLastError(ERROR_SHARING_VIOLATION);
        } else {
            ::SetLastError(ERROR_ACCESS_DENIED);
        }
    }
    return false;
}

bool File::Link(const std::string& from, const std::string& to) const {
    std::wstring a, b;
    if (fd_ < 0 || !PathBeneath(HandleOf(fd_), from, a) || !PathBeneath(HandleOf(fd_), to, b)) {
        return false;
    }
    return ::CreateHardLinkW(b.c_str(), a.c_str(), nullptr);
}

bool File::MakeFolderIfMissing(const std::string& name, bool followLink, bool& made) const {
    made = false;
    if (fd_ < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (ProfileOf().lookBeforeMkdir) {
        const Look there = LookAt(name, followLink);
        if (!there.Is(Kind::Missing)) {
            if (!there.Is(Kind::Folder)) {
                ::SetLastError(ERROR_ALREADY_EXISTS);
            }
            return there.Is(Kind::Folder);
        }
        if (LastError() != Error::Missing) {
            return false;
        }
    }
    std::wstring path;
    if (!PathBeneath(HandleOf(fd_), name, path)) {
        return false;
    }
    if (::CreateDirectoryW(path.c_str(), nullptr)) {
        made = true;
        return true;
    }
    const DWORD error = ::GetLastError();
    // Made meanwhile by another PC is as good as made here.
    if (LookAt(name, followLink).Is(Kind::Folder)) {
        return true;
    }
    ::SetLastError(error);
    return false;
}

bool File::List(std::vector<Entry>& out, bool /*owners*/) const {
    std::wstring pattern;
    if (fd_ < 0 || !FolderPath(HandleOf(fd_), pattern)) {
        if (fd_ < 0) {
            ::SetLastError(ERROR_INVALID_HANDLE);
        }
        return false;
    }
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;  // nothing in it, not even "."
    }
    do {
        const std::wstring n = found.cFileName;
        if (n == L"." || n == L"..") {
            continue;
        }
        // Windows keeps no owner numbers: every name shows as this account's (uid 0).
        // The reparse tag of a reparse point is in dwReserved0.
        out.push_back({Utf8Of(n), KindOf(found.dwFileAttributes, found.dwReserved0), 0, 0});
    } while (::FindNextFileW(search, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    ::SetLastError(error == ERROR_NO_MORE_FILES ? NO_ERROR : error);
    return error == ERROR_NO_MORE_FILES;
}

Look File::LookSelf() const {
    if (fd_ < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return {};
    }
    return LookOf(HandleOf(fd_));
}

namespace {

DWORD Chunk(std::size_t n) {
    return n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
}

long long ReadHere(HANDLE handle, char* into, std::size_t n, OVERLAPPED* at) {
    DWORD got = 0;
    if (::ReadFile(handle, into, Chunk(n), &got, at)) {
        return got;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) {
        ::SetLastError(NO_ERROR);
        return 0;
    }
    return -1;
}

bool Seek(HANDLE handle, long long to, DWORD from, long long* now) {
    LARGE_INTEGER distance, result;
    distance.QuadPart = to;
    if (!::SetFilePointerEx(handle, distance, &result, from)) {
        return false;
    }
    if (now != nullptr) {
        *now = result.QuadPart;
    }
    return true;
}

}  // namespace

long long File::Read(char* into, std::size_t n) {
    return ReadHere(HandleOf(fd_), into, n, nullptr);
}

long long File::ReadAt(long long offset, char* into, std::size_t n) const {
    // A read at an offset moves a handle's position on Windows: it is put back, as pread
    // leaves it.
    HANDLE handle = HandleOf(fd_);
    long long position = 0;
    if (!Seek(handle, 0, FILE_CURRENT, &position)) {
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    const long long got = ReadHere(handle, into, n, &at);
    const DWORD error = ::GetLastError();
    Seek(handle, position, FILE_BEGIN, nullptr);
    ::SetLastError(error);
    return got;
}

long long File::Write(const char* bytes, std::size_t n) {
    DWORD done = 0;
    if (!::WriteFile(HandleOf(fd_), bytes, Chunk(n), &done, nullptr)) {
        return -1;
    }
    return done;
}

bool File::WriteAll(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const long long n = Write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool File::Sync() const {
    HANDLE handle = HandleOf(fd_);
    if (fd_ < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // A folder's changes (a rename) were written through by the call that made them.
    if (IsFolderHandle(handle)) {
        return true;
    }
    if (::FlushFileBuffers(handle)) {
        return true;
    }
    if (::GetLastError() != ERROR_ACCESS_DENIED) {
        return false;
    }
    // A handle only for reading may not flush: one for writing, of the same file, may.
    HANDLE writer = ::ReOpenFile(handle, GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (writer == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool flushed = ::FlushFileBuffers(writer);
    CloseKeepingError(writer);
    return flushed;
}

bool File::Resize(long long size) const {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return fd_ >= 0 &&
           ::SetFileInformationByHandle(HandleOf(fd_), FileEndOfFileInfo, &end, sizeof end);
}

long long File::SeekEnd() {
    long long now = -1;
    return Seek(HandleOf(fd_), 0, FILE_END, &now) ? now : -1;
}

long long File::Position() const {
    long long now = -1;
    return Seek(HandleOf(fd_), 0, FILE_CURRENT, &now) ? now : -1;
}

bool File::Appends() const {
    PUBLIC_OBJECT_BASIC_INFORMATION info{};
    if (fd_ < 0 ||
        ::NtQueryObject(HandleOf(fd_), ObjectBasicInformation, &info, sizeof info, nullptr) < 0) {
        return false;
    }
    return (info.GrantedAccess & FILE_APPEND_DATA) != 0 &&
           (info.GrantedAccess & FILE_WRITE_DATA) == 0;
}

// Windows has no modes: the owner's write bit is the file's read-only attribute.
bool File::SetMode(unsigned mode) const {
    FILE_BASIC_INFO basic{};
    HANDLE handle = HandleOf(fd_);
    if (fd_ < 0 || !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        return false;
    }
    const DWORD before = basic.FileAttributes;
    if (mode & 0200) {
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    } else {
        basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (basic.FileAttributes == before) {
        return true;
    }
    if (basic.FileAttributes == 0) {
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;  // left as they are
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

// Windows keeps no group of a file: what others may do there is the folder's, inherited.
bool File::SetGroup(unsigned /*gid*/) const {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

Error File::TryLock() const {
    OVERLAPPED at{};
    at.Offset = kLockOffsetLow;
    at.OffsetHigh = kLockOffsetHigh;
    if (fd_ >= 0 && ::LockFileEx(HandleOf(fd_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                                 0, 1, 0, &at)) {
        return Error::None;
    }
    if (fd_ < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
    }
    return LastError();
}

void File::Unlock() const {
    if (fd_ >= 0) {
        OVERLAPPED at{};
        at.Offset = kLockOffsetLow;
        at.OffsetHigh = kLockOffsetHigh;
        (void)::UnlockFileEx(HandleOf(fd_), 0, 1, 0, &at);
    }
}

Profile File::ProfileOf() const {
    return ProfileOfHandle(HandleOf(fd_));
}

// A file or folder made in a folder takes the folder's permissions by Windows's own
// inheritance; there is no group or mode to copy.
void TakeGroupAndModes(const File& /*folder*/, const File& /*made*/) {}

Look LookAtPath(const std::string& path, bool followLink) {
    std::wstring wide;
    if (!PathOf(path, wide)) {
        return {};
    }
    HANDLE handle = ::CreateFileW(
        wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    const Look look = LookOf(handle);
    CloseKeepingError(handle);
    return look;
}

namespace {

wchar_t Folded(wchar_t c) {
    return static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(                  // NOLINT
        ::CharLowerW(reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(c)))));  // NOLINT
}

// fnmatch's * ? and [...] on UTF-16, letters of either case alike.
bool Matches(const wchar_t* w, const wchar_t* n) {
    for (; *w != L'\0'; ++w, ++n) {
        if (*w == L'*') {
            while (w[1] == L'*') {
                ++w;
            }
            for (const wchar_t* rest = n;; ++rest) {
                if (Matches(w + 1, rest)) {
                    return true;
                }
                if (*rest == L'\0') {
                    return false;
                }
            }
        }
        if (*n == L'\0') {
            return false;
        }
        if (*w == L'?') {
            continue;
        }
        if (*w == L'[') {
            const wchar_t* p = w + 1;
            const bool negate = *p == L'!' || *p == L'^';
            p += negate ? 1 : 0;
            bool in = false;
            for (bool first = true; *p != L'\0' && (first || *p != L']'); first = false, ++p) {
                if (p[1] == L'-' && p[2] != L'\0' && p[2] != L']') {
                    in = in || (Folded(*n) >= Folded(p[0]) && Folded(*n) <= Folded(p[2]));
                    p += 2;
                } else {
                    in = in || Folded(*n) == Folded(*p);
                }
            }
            if (*p != L']') {  // no end: an ordinary letter
                if (*n != L'[') {
                    return false;
                }
                continue;
            }
            if (in == negate) {
                return false;
            }
            w = p;
            continue;
        }
        if (Folded(*w) != Folded(*n)) {
            return false;
        }
    }
    return *n == L'\0';
}

}  // namespace

bool MatchesWildcard(const std::string& wildcard, const std::string& name) {
    return Matches(WideOf(wildcard).c_str(), WideOf(name).c_str());
}

}  // namespace Numerella::Platform
