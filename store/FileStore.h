// Whole-file reads and atomic whole-file writes for the program's small text files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "store/PathText.h"

namespace Numerella {

// Whether a link is followed: never for the program's own files; a sound the user chose
// (a soundtrack in a music folder) may well be one, and is only played.
enum class Links { Refuse, Follow };

using Platform::FileIdentity;

// Opens one of the program's own files (access: a sum of Platform::Access) without ever
// going through a symbolic link at its last name (Platform::File::OpenBeneath): its folder
// first, walked without links beneath the class folder (ParentFolder), where a file made
// takes the folder's group and modes. Not open on failure (Platform::LastError tells).
Platform::File OpenOwnFile(const std::string& path, unsigned access, unsigned mode = 0644);

// Whether the program may write a file at this path: it is missing, or a regular file
// that is not a symbolic link. Nothing the program writes goes through a link (the
// program may run as root, and a link would let it write anywhere) or into a named pipe
// or a device (which would block it or never end).
bool MayWriteAt(const std::string& path);

// The program writes only into folders named by an absolute path, or into the working
// folder itself (a bare file name). A relative path with a folder part can only come from
// a data folder with no usable home ("$HOME/.local/share/Numerella/"): it is never
// written, whatever the working folder happens to hold.
bool OutsideTheProgramsFolders(const std::string& path);

// A folder opened once, so that the files in it are opened by name from it and the
// folder's path is never resolved again. Its last name is not followed when it is a
// symbolic link; an empty text is the working folder.
class FolderHandle {
  public:
    explicit FolderHandle(const std::string& folder, Links links = Links::Refuse);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    bool IsOpen() const { return dir_.IsOpen(); }
    const Platform::File& Folder() const { return dir_; }

  private:
    Platform::File dir_;
};

// Makes a folder when it is missing; its parent must exist, so that a folder of an
// unmounted share is never made on the PC's own disk. A folder that exists is never asked
// to be made: some network clients (sshfs) answer that with an error, not EEXIST. True
// when the folder is there.
bool MakeFolderIfMissing(const std::string& folder);

// Writes the bytes to a new temporary file in the target's folder and renames it over the
// target only when every write and the sync succeeded, so a crash or a full disk never
// leaves half a file or an empty one. The folder is opened once and the name is never
// resolved again after its check: the temporary is created there exclusively, and the
// rename replaces whatever stands at the name then (a link is replaced, never followed).
// Anything at the name but a regular file (a link, a named pipe, a device, a folder) is
// refused and left as it is; a regular file keeps its permissions. Returns the error text
// "Cannot create file <path>" on failure (the old file and whatever it is untouched),
// nothing on success.
// folderLinks: Follow only for a place the user chose in a file chooser (the export), whose
// folder may well be a link (a documents folder on another disk); the name itself is never
// followed.
std::optional<std::string> SaveWholeFile(const std::string& path, const std::string& bytes,
                                         Links folderLinks = Links::Refuse);

// SaveWholeFile in two steps, for files that must change together or not at all: the
// new bytes are written whole beside the file at construction (Prepared tells whether
// they could be), and Commit puts them in place with the rename. A save that is not
// committed leaves the file as it was and removes its temporary.
class StagedSave {
  public:
    StagedSave(const std::string& path, const std::string& bytes,
               Links folderLinks = Links::Refuse);
    ~StagedSave();
    StagedSave(const StagedSave&) = delete;
    StagedSave& operator=(const StagedSave&) = delete;
    bool Prepared() const { return !temporary_.empty(); }
    bool Commit();
    const std::string& Path() const { return path_; }

  private:
    std::string path_, name_, temporary_;
    std::unique_ptr<FolderHandle> dir_;
};

// "Cannot create file <path>" for a UTF-8 path, in the program's Windows-1252 text.
std::string CannotCreate(const std::string& path);

// A file opened for appending, as the progress record appends: never through a symbolic
// link, only a regular file (created when missing), opened so that it cannot block.
class AppendFile {
  public:
    explicit AppendFile(const std::string& path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    bool IsEmpty() const { return size_ == 0; }
    // Whether the file is empty or its last byte ends a line.
    bool EndsLine() const { return endsLine_; }
    // Writes all the bytes at the end; false when the system refused any of them (a
    // part may have been written).
    bool Write(const std::string& bytes);
    // Where the last Write that went through whole put its bytes: [from, to).
    long long LastFrom() const { return lastFrom_; }
    long long LastTo() const { return lastTo_; }
    // The file that is open, and its last bytes (up to n) as they are now.
    FileIdentity Identity() const;
    std::string Tail(std::size_t n) const;
    // The written bytes on the disk.
    bool Sync() const;

  private:
    Platform::File file_;
    long long size_ = 0;
    bool endsLine_ = true;
    bool append_ = true;  // every write goes to the end
    long long lastFrom_ = -1, lastTo_ = -1;
};

// A copy of a file that loading did not take whole (the design's files end at their first
// NUL), made before the first save over it so that nothing it held is lost.
class BackupBeforeSave {
  public:
    // Remembers the bytes when loading them dropped anything; forgets them otherwise.
    void Loaded(const std::string& bytes, bool dropped);
    // Writes the remembered copy once; the error text when it could not be written (the
    // save over the file must then not happen).
    std::optional<std::string> Write(const std::string& backupPath);

  private:
    bool pending_ = false;
    std::string original_;
};

enum class ReadStatus { Read, Missing, Unreadable };

FileIdentity IdentityOf(const std::string& path);

struct FileBytes {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
};

// Reads a whole file. A path that does not exist is Missing; one that exists but is no
// regular file (a folder, a named pipe, a device) or cannot be opened or read (no
// permission, an I/O error) is Unreadable. The file is opened so that a named pipe put
// in its place between a look and the opening cannot block the program.
// A file larger than largest (a file planted in a shared folder, a sparse file of
// gigabytes) is Unreadable too, and is never read: every file the program reads whole is
// small, the largest a hall of fame of many thousand games.
inline constexpr long long kLargestTextFile = 64LL << 20;
FileBytes ReadWholeFile(const std::string& path, long long largest = kLargestTextFile);

// A file opened for reading the way the program reads every file: non-blocking, so a
// named pipe or a device cannot hold the program at the opening, and Unreadable unless it
// is a regular file. ReadWholeFile and ForEachLine read through it.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::string& path, Links links = Links::Refuse);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    ReadStatus Status() const { return status_; }
    long long Size() const { return size_; }
    const FileIdentity& Identity() const { return identity_; }
    // Up to n bytes from the offset; fewer at the end of the file or on an error.
    std::string ReadAt(long long offset, std::size_t n) const;
    // The next bytes in order, up to size, into the buffer: got is 0 at the end. False on
    // an error, or when the file is not open for reading.
    bool Next(char* into, std::size_t size, std::size_t& got);

  private:
    Platform::File file_;
    ReadStatus status_ = ReadStatus::Missing;
    long long size_ = 0;
    FileIdentity identity_;
};

// Calls take(line) for every line of the file, read in pieces, so that a large file
// never lies in memory whole: LF ends a line, a CR before it is dropped, NUL bytes are
// ordinary bytes (nothing hides the lines after them), and a last line without an end
// counts. A line longer than longestLine is passed over without being held: no line the
// program writes comes near it, and a file of garbage (gigabytes without a line end) must
// not fill the memory. Returns the status of the file as ReadWholeFile tells it.
inline constexpr std::size_t kLongestLine = 4096;
// The lines of a file one at a time, read in pieces (what ForEachLine and
// ForEachCompleteLine go through, and what lets several files be read side by side):
// memory holds a piece, never the file. from: the byte to start at; wholeLinesOnly: a last
// line without its end (still being written) is not taken.
class LineReader {
  public:
    explicit LineReader(const std::string& path, long long from = 0, bool wholeLinesOnly = false,
                        std::size_t longestLine = kLongestLine);
    ~LineReader();
    LineReader(LineReader&&) noexcept;
    LineReader& operator=(LineReader&&) = delete;
    // The next line, without its end (a CR before the LF dropped); it stays valid until
    // the next call. False at the end, or on an error (Status tells).
    bool Next(std::string_view& line);
    ReadStatus Status() const { return status_; }
    // The byte after the last line that an LF ended: where a later reading starts.
    long long End() const { return end_; }
    const FileIdentity& Identity() const;

  private:
    bool Fill();
    std::unique_ptr<ReadOnlyFile> file_;
    std::string buffer_;
    std::size_t pos_ = 0;
    long long at_ = 0;  // where buffer_ begins in the file
    long long end_ = 0;
    bool wholeLinesOnly_ = false;
    std::size_t longest_ = kLongestLine;
    bool skipping_ = false;  // in a line too long to be one
    ReadStatus status_ = ReadStatus::Missing;
};
ReadStatus ForEachLine(const std::string& path, const std::function<void(std::string_view)>& take,
                       std::size_t longestLine = kLongestLine);

// The same from byte `from` on, for a file that grows: only lines that an LF ends are
// taken (a last line being written counts once it is whole). end: the byte after the
// last line taken, where the next reading starts; identity: the file that was read.
ReadStatus ForEachCompleteLine(const std::string& path, long long from,
                               const std::function<void(std::string_view)>& take, long long& end,
                               FileIdentity& identity, std::size_t longestLine = kLongestLine);

// Splits the bytes of a text file into lines: CR LF, lone CR and lone LF end a line, the
// first NUL ends the text, a last line without an end counts, and no empty line comes
// after the last end.
std::vector<std::string> SplitTextLines(const std::string& bytes);

// The lines joined, each followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

bool FileExists(const std::string& path);
// A look at what stands at a path (a link is a link), and its removal, through its folder
// as every opening goes (walked without links beneath the class folder).
bool LookAt(const std::string& path, Platform::Look& look);
bool RemoveFile(const std::string& path);
// What a folder holds, by name (bytes as the file system gives them), each with what it
// is (a link is a link, never what it points at) and, with owners, whose (uid and gid are
// 0 otherwise). Empty when it cannot be read.
struct FolderEntry {
    enum Kind { File, Folder, Link, Other };
    std::string name;
    Kind kind = Other;
    unsigned uid = 0, gid = 0;
};
std::vector<FolderEntry> EntriesIn(const std::string& folder, bool owners = false);
// The names in a folder that match a wildcard ("Progressi-*.tsv"): its files, or with
// folders set its folders; in order of name, none when the folder cannot be read.
std::vector<std::string> NamesIn(const std::string& folder, const std::string& wildcard,
                                 bool folders = false);

}  // namespace Numerella
