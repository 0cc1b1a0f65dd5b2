#include "FileStore.h"

#include <algorithm>
#include <atomic>
#include <random>

#include "platform/System.h"
#include "store/ClassRoot.h"
#include "store/ProgramFiles.h"
#include "support/Text1252.h"

namespace Numerella {

using namespace Platform;

File OpenOwnFile(const std::string& path, unsigned access, unsigned mode) {
    const ParentFolder at(path);
    if (!at.IsOpen()) {
        return File();
    }
    File file = at.Folder().OpenBeneath(at.Name(), access, mode);
    if (file.IsOpen() && at.Guarded() && (access & kCreate)) {
        ClassRoot::LikeItsFolder(at.Folder(), file);
    }
    return file;
}

bool MayWriteAt(const std::string& path) {
    Look look;
    if (!LookAt(path, look)) {
        return LastError() == Error::Missing;
    }
    return look.Is(Kind::File);
}

bool LookAt(const std::string& path, Look& look) {
    const ParentFolder at(path);
    if (!at.IsOpen()) {
        return false;
    }
    look = at.Folder().LookAt(at.Name());
    return !look.Is(Kind::Missing);
}

bool RemoveFile(const std::string& path) {
    const ParentFolder at(path);
    return at.IsOpen() && at.Folder().Remove(at.Name());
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
    dir_ = links == Links::Refuse ? OpenOwnFile(name, kRead | kFolder)
                                  : File::Open(name, kRead | kFolder);
}

FolderHandle::~FolderHandle() = default;

bool MakeFolderIfMissing(const std::string& folder) {
    const ParentFolder at(folder);
    if (!at.IsOpen()) {
        return false;
    }
    // Beneath the class folder a link is no folder; elsewhere (the PC's own folders) the
    // user's links are theirs.
    bool made = false;
    if (!at.Folder().MakeFolderIfMissing(at.Name(), !at.Guarded(), made)) {
        return false;
    }
    if (made && at.Guarded()) {
        const File it = at.Folder().OpenBeneath(at.Name(), kRead | kFolder);
        if (it.IsOpen()) {
            ClassRoot::LikeItsFolder(at.Folder(), it);
        }
    }
    return true;
}

namespace {

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A name for the temporary beside the file, new for every save of this process.
std::string TemporaryName(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    std::mt19937 rng(std::random_device{}());
    return ProgramFiles::TemporaryName(name.substr(0, 200), std::to_string(ProcessId()) + "." +
                                                                std::to_string(counter++) + "." +
                                                                std::to_string(rng()));
}

}  // namespace

// Written by hand rather than with QSaveFile: QSaveFile opens the name again after any
// check of ours and resolves a link it finds then, so its temporary would be renamed over
// whatever the link points at. Here the name is never resolved after the folder is open:
// the temporary is made in that folder exclusively, and the rename replaces whatever stands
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
    unsigned mode = 0666;
    const Look there = dir_->Folder().LookAt(name);
    if (!there.Is(Kind::Missing)) {
        if (!there.Is(Kind::File)) {
            return;
        }
        mode = there.mode;
    } else if (LastError() != Error::Missing) {
        return;
    }
    const std::string temporary = TemporaryName(name);
    File file = dir_->Folder().OpenBeneath(temporary, kWrite | kCreate | kExclusive, mode);
    if (!file.IsOpen()) {
        return;
    }
    // Every write reaches the system at once and is checked, so a full disk is seen here;
    // the data is on the disk before the rename makes it the file.
    if (!there.Is(Kind::Missing)) {
        file.SetMode(mode);  // the umask took bits of the old file's mode away; best effort
    } else if (ClassRoot::Guards(path)) {
        ClassRoot::LikeItsFolder(dir_->Folder(), file);
    }
    bool ok = file.WriteAll(bytes) && file.Sync();
    ok = file.Close() && ok;
    if (!ok) {
        dir_->Folder().Remove(temporary);
        return;
    }
    temporary_ = temporary;
}

StagedSave::~StagedSave() {
    if (!temporary_.empty()) {
        dir_->Folder().Remove(temporary_);
    }
}

bool StagedSave::Commit() {
    if (temporary_.empty()) {
        return false;
    }
    if (!dir_->Folder().Rename(temporary_, name_)) {
        return false;  // the temporary goes with this object
    }
    temporary_.clear();
    dir_->Folder().Sync();  // the rename itself on the disk; a folder that cannot is no error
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
    // No link followed: a link in the place of a file is a file that cannot be read, never
    // the file it points at (the program may run as root).
    constexpr unsigned kAccess = kRead | kNoBlock;
    file_ = links == Links::Refuse ? OpenOwnFile(path, kAccess) : File::Open(path, kAccess);
    if (!file_.IsOpen()) {
        // A link, dangling or not, is a file that cannot be read, not a missing one (never
        // followed, it fails as a link). A name that was there when a network client last
        // looked and is gone on the server now is missing.
        const bool gone = Gone(LastError());
        status_ = gone && (links == Links::Refuse || LookAtPath(path, false).Is(Kind::Missing))
                      ? ReadStatus::Missing
                      : ReadStatus::Unreadable;
        return;
    }
    const Look look = file_.LookSelf();
    status_ = look.Is(Kind::File) ? ReadStatus::Read : ReadStatus::Unreadable;
    size_ = look.Is(Kind::Missing) ? 0 : look.identity.size;
    identity_ = {look.identity.device, look.identity.inode, size_};
}

FileIdentity IdentityOf(const std::string& path) {
    Look look;
    if (!LookAt(path, look)) {
        return {};
    }
    return look.identity;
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

ReadOnlyFile::~ReadOnlyFile() = default;

bool ReadOnlyFile::Next(char* into, std::size_t size, std::size_t& got) {
    got = 0;
    if (status_ != ReadStatus::Read) {
        return false;
    }
    const long long n = file_.Read(into, size);
    if (n < 0) {
        return false;
    }
    got = static_cast<std::size_t>(n);
    return true;
}

std::string ReadOnlyFile::ReadAt(long long offset, std::size_t n) const {
    return status_ == ReadStatus::Read ? file_.ReadAllAt(offset, n) : std::string();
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
    // No link followed: a link in the place of the file is refused; no blocking: a named
    // pipe without a reader fails at once instead of waiting for one.
    if (OutsideTheProgramsFolders(path)) {
        return;
    }
    file_ = OpenOwnFile(path, kReadWrite | kAppend | kCreate | kNoBlock);
    if (!file_.IsOpen()) {
        return;
    }
    // Where the file system refused appending it was not asked: every write then goes to
    // the end as it is when it is made, which is the end of the file as long as the
    // writers take turns (a shared record is appended under its lock).
    append_ = file_.Appends();
    const Look look = file_.LookSelf();
    if (!look.Is(Kind::File)) {
        file_.Close();
        return;
    }
    size_ = look.identity.size;
    char last = '\n';
    if (size_ > 0 && file_.ReadAt(size_ - 1, &last, 1) != 1) {
        last = '\0';  // unknown: end the line to be safe
    }
    endsLine_ = last == '\n';
}

AppendFile::~AppendFile() = default;

bool AppendFile::Write(const std::string& bytes) {
    if (!append_ && file_.SeekEnd() < 0) {
        return false;
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const long long n = file_.Write(bytes.data() + done, bytes.size() - done);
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
    lastTo_ = file_.Position();
    lastFrom_ = lastTo_ < 0 ? -1 : lastTo_ - static_cast<long long>(bytes.size());
    return true;
}

FileIdentity AppendFile::Identity() const {
    const Look look = file_.LookSelf();
    return look.Is(Kind::Missing) ? FileIdentity{} : look.identity;
}

std::string AppendFile::Tail(std::size_t n) const {
    const FileIdentity now = Identity();
    const long long from = std::max(0LL, now.size - static_cast<long long>(n));
    return file_.ReadAllAt(from, static_cast<std::size_t>(now.size - from));
}

bool AppendFile::Sync() const {
    return file_.Sync();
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
    if (!at.IsOpen()) {
        return false;
    }
    const Look look = at.Folder().LookAt(at.Name(), true);
    return !look.Is(Kind::Missing) && !look.Is(Kind::Folder);
}

std::vector<FolderEntry> EntriesIn(const std::string& folder, bool owners) {
    std::vector<FolderEntry> out;
    std::string name = folder.empty() ? std::string(".") : folder;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    const File dir = OpenOwnFile(name, kRead | kFolder);
    std::vector<Entry> entries;
    if (!dir.IsOpen() || !dir.List(entries, owners)) {
        return out;
    }
    for (Entry& e : entries) {
        const FolderEntry::Kind kind = e.kind == Kind::File     ? FolderEntry::File
                                       : e.kind == Kind::Folder ? FolderEntry::Folder
                                       : e.kind == Kind::Link   ? FolderEntry::Link
                                                                : FolderEntry::Other;
        out.push_back({std::move(e.name), kind, e.uid, e.gid});
    }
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
        if (e.kind == wanted && e.name.front() != '.' && MatchesWildcard(wildcard, e.name)) {
            out.push_back(std::move(e.name));
        }
    }
    return out;
}

}  // namespace Numerella
