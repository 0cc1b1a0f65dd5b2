/*
 * Holds bytes in named files of one folder until they are read back and removed. Add appends under
 * the name's lock, while Put replaces a file whole without it. When the spool is not active,
 * writes report failure and reads come back empty.
 */
#include "Spool.h"

#include <QDir>

#include "store/FileLock.h"
#include "store/FileStore.h"
#include "store/ProgramFiles.h"

namespace Numerella {

namespace {
bool MakeFolder(const std::string& folder) {
    // mkpath also succeeds when the folder already exists, so this can precede every write.
    return QDir().mkpath(QString::fromStdString(folder));
}
}  // namespace

// Waiting and Done take no lock: a caller that reads and then removes a file keeps this one over
// both, or a line added in between would be deleted unread.
std::unique_ptr<FileLock> Spool::Hold(const std::string& name) const {
    if (!Active() || !MakeFolder(folder_)) {
        return nullptr;
    }
    auto lock = std::make_unique<FileLock>(ProgramFiles::LockPath(folder_ + name));
    // Another copy holds it for the milliseconds of an append or a delivery.
    return lock->Take(kHoldWaitMs, {}) == FileLock::Outcome::Taken ? std::move(lock) : nullptr;
}

bool Spool::Add(const std::string& name, const std::string& bytes) const {
    const auto held = Hold(name);
    if (!held) {
        return false;
    }
    AppendFile file(folder_ + name);
    // After a line an earlier copy left torn, these start a line of their own.
    const std::string start = file.IsOpen() && !file.IsEmpty() && !file.EndsLine() ? "\n" : "";
    // False does not prove that nothing was written, since the sync can fail after the write.
    return file.IsOpen() && file.Write(start + bytes) && file.Sync();
}

bool Spool::Put(const std::string& name, const std::string& bytes) const {
    // SaveWholeFile returns a value on failure, hence the negation.
    return Active() && MakeFolder(folder_) && !SaveWholeFile(folder_ + name, bytes);
}

std::optional<std::string> Spool::Waiting(const std::string& name) const {
    if (!Active()) {
        return std::nullopt;
    }
    FileBytes file = ReadWholeFile(folder_ + name);
    // A missing file and an unreadable one both give nothing; an empty file gives an empty string.
    if (file.status != ReadStatus::Read) {
        return std::nullopt;
    }
    return std::move(file.bytes);
}

void Spool::Done(const std::string& name) const {
    if (Active()) {
        ::unlink((folder_ + name).c_str());
    }
}

std::vector<std::string> Spool::Names(const std::string& wildcard) const {
    return Active() ? NamesIn(folder_, wildcard) : std::vector<std::string>{};
}

}  // namespace Numerella
