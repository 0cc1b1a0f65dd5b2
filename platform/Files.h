// The program's one way to the operating system's files and folders: handles, looks and
// errors of its own, so that nothing above this room sees a descriptor, a stat structure
// or errno. Files_posix.cpp answers them on Linux, Files_windows.cpp on Windows (where the
// int of a File holds the system's handle); a system with other calls is one more file set
// beside them. What a file system refuses or does its own way is in Profile.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Profile.h"

namespace Numerella::Platform {

// Why the last call of this room failed, on the calling thread.
enum class Error {
    None,
    Missing,       // no such name
    Exists,        // the name is taken (an exclusive creation)
    Link,          // a symbolic link where none is followed
    Stale,         // a network client's handle of a file gone on the server
    Busy,          // the file is in use and cannot be removed now (a Samba share)
    WouldBlock,    // a lock another handle holds
    Denied,        // no permission
    ReadOnly,      // a read-only file system
    NotConnected,  // a share that went (or a folder that is not the class's)
    NotFolder,     // a folder was asked for
    Unsupported,   // the file system cannot do it (no lock there)
    Other,
};
Error LastError();
// What a refusal of the caller's own tells its callers (a folder that is not the class's is
// NotConnected, a way out of it Denied).
void SetLastError(Error error);
// A name that is no more: missing, or a stale handle of a network client (see Profile).
inline bool Gone(Error e) {
    return e == Error::Missing || e == Error::Stale;
}

// Which file a path names and how long it is: another file put in its place, or a file
// grown or cut, shows as a different identity. A missing file has size -1.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    long long size = -1;
    std::int64_t mtimeNs = 0;  // when it was last changed, by the clock of its file system
    bool SameFile(const FileIdentity& o) const { return device == o.device && inode == o.inode; }
};

enum class Kind { Missing, File, Folder, Link, Other };

// What stands at a name, or what a handle is.
struct Look {
    Kind kind = Kind::Missing;
    unsigned mode = 0;  // the permission bits, as Unix writes them (0644)
    unsigned uid = 0, gid = 0;
    FileIdentity identity;
    std::int64_t mtimeMs = 0;  // the same time in milliseconds
    bool Is(Kind k) const { return kind == k; }
    bool AnybodyWrites() const { return (mode & 0002) != 0; }
};

// A name in a folder, with what it is (a link is a link, never what it points at) and,
// when asked, whose (uid and gid are 0 otherwise).
struct Entry {
    std::string name;
    Kind kind = Kind::Other;
    unsigned uid = 0, gid = 0;
};

// How a file is opened: a sum of these.
enum Access : unsigned {
    kRead = 1,
    kWrite = 2,
    kReadWrite = kRead | kWrite,
    kAppend = 4,      // every write goes to the end (where the file system takes it)
    kCreate = 8,      // made when missing
    kExclusive = 16,  // with kCreate: only a name that is free (never follows a link)
    kFolder = 32,     // only a folder
    kNoBlock = 64,    // a named pipe or a device cannot hold the opening
    kNameOnly = 128,  // the name itself, for the calls on it (asks nothing of the file system)
    kNoFollow = 256,  // a link at the last name is refused
};

// An open file or folder; it closes with this object.
class File {
  public:
    File() = default;
    ~File();
    File(File&& o) noexcept;
    File& operator=(File&& o) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // False when the system reported an error at the close (a write that failed late).
    bool Close();

    // A path as the system resolves it (links followed unless kNoFollow); an empty
    // folder part is the working folder.
    static File Open(const std::string& path, unsigned access, unsigned mode = 0644);

    // On a folder. OpenBeneath opens one of the program's own files in this folder without
    // ever going through a symbolic link at its last name: with the system's own refusal
    // where the file system takes it; where it does not (Profile::noFollow), by taking the
    // name itself first and opening again the file found through that handle. A link is
    // refused (Error::Link) either way; an exclusive creation never follows the name anyway.
    File OpenBeneath(const std::string& name, unsigned access, unsigned mode = 0644) const;
    // The folder at a name, for the calls on the names in it; never through a link.
    File OpenFolderName(const std::string& name) const;
    Look LookAt(const std::string& name, bool followLink = false) const;
    bool Remove(const std::string& name) const;
    bool Rename(const std::string& from, const std::string& to) const;
    bool Link(const std::string& from, const std::string& to) const;
    // Makes a folder when it is missing (looked at first: see Profile::lookBeforeMkdir);
    // one made meanwhile by another PC is as good. True when a folder is there; made: it
    // was made by this call.
    bool MakeFolderIfMissing(const std::string& name, bool followLink, bool& made) const;
    // The names in it (without "." and ".."), unsorted.
    bool List(std::vector<Entry>& out, bool owners) const;

    // On a file.
    Look LookSelf() const;
    // Up to n bytes at the current position: -1 on an error.
    long long Read(char* into, std::size_t n);
    long long ReadAt(long long offset, char* into, std::size_t n) const;
    // n bytes at offset, or fewer where the file ends or a read fails: what was read.
    std::string ReadAllAt(long long offset, std::size_t n) const;
    // One write as the system takes it (a part, perhaps): -1 on an error.
    long long Write(const char* bytes, std::size_t n);
    bool WriteAll(const std::string& bytes);
    bool Sync() const;
    // Makes the file this long: cut at that byte (or grown with NUL bytes).
    bool Resize(long long size) const;
    long long SeekEnd();
    long long Position() const;
    // Whether every write goes to the end (kAppend was taken).
    bool Appends() const;
    // Best effort, on what this account owns.
    bool SetMode(unsigned mode) const;
    bool SetGroup(unsigned gid) const;
    // Takes the lock of this handle without waiting: Error::None when taken, WouldBlock when
    // another handle holds it, Unsupported where the file system has none.
    Error TryLock() const;
    // Gives back the lock of this handle (the close gives it back as well, and the system
    // does when the process ends, however it ends).
    void Unlock() const;
    // What the file system of this file or folder refuses (learned once per file system).
    Profile ProfileOf() const;

  private:
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// A file or folder made (made) in a folder (folder) takes that folder's group and write
// bits, whatever this account's umask: a folder made by the first child's account must let
// the other accounts make theirs. Best effort (a share may keep its own modes); only what
// this account owns.
void TakeGroupAndModes(const File& folder, const File& made);

// A look at a path as the system resolves it (followLink: as stat, else as lstat).
Look LookAtPath(const std::string& path, bool followLink);

// Whether a name matches a wildcard ("Progressi-*.tsv"), letters of either case alike.
bool MatchesWildcard(const std::string& wildcard, const std::string& name);

}  // namespace Numerella::Platform
