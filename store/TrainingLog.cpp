/*
 * Keeps one log open at a time as a list of lines, in which firstNew_ divides what the file held
 * from what has still to be written. Open sets that mark, Add appends after it, and Close writes
 * the part past it behind whatever the file holds by then. When the write fails, that part moves
 * to waiting_ under the log's path, where the next Open of the same log or TakeWaiting picks it
 * up.
 */
#include "TrainingLog.h"

#include "store/FileLock.h"
#include "store/ProgramFiles.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

TrainingLog::TrainingLog(std::string folder, std::string yyyymmdd)
    : folder_(std::move(folder)), day_(std::move(yyyymmdd)) {}

std::string TrainingLog::PathFor(const std::string& player) const {
    return ProgramFiles::TrainingLogPath(folder_, player, day_);
}

std::optional<std::string> TrainingLog::Open(const std::string& player) {
    path_ = PathFor(player);
    lines_.clear();
    std::optional<std::string> error;
    const FileBytes file = ReadWholeFile(path_);
    unreadable_ = file.status == ReadStatus::Unreadable;
    if (unreadable_) {
        error = "Cannot read file " + Utf8ToCp1252(path_) +
                "\r\nThe training log is not written until it can be read, so that its "
                "lines are not lost.";
    } else if (file.status == ReadStatus::Read) {
        lines_ = SplitTextLines(file.bytes);
    }
    backup_.Loaded(file.bytes, file.bytes.find('\0') != std::string::npos);
    // Set before the waiting lines are appended, so that they count as new. With 10 lines in the
    // file and 2 waiting, firstNew_ is 10 and Close writes from the eleventh line on. For an
    // unreadable log it is 0, so everything gathered is kept.
    firstNew_ = lines_.size();
    const auto waiting = waiting_.find(path_);
    if (waiting != waiting_.end()) {
        lines_.insert(lines_.end(), waiting->second.begin(), waiting->second.end());
        waiting_.erase(waiting);
    }
    return error;
}

void TrainingLog::Add(const std::vector<std::string>& lines) {
    lines_.insert(lines_.end(), lines.begin(), lines.end());
}

std::vector<std::string> TrainingLog::WaitingLines(const std::string& path) const {
    const auto it = waiting_.find(path);
    return it == waiting_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> TrainingLog::TakeWaiting(const std::string& path) {
    std::vector<std::string> out;
    if (const auto it = waiting_.find(path); it != waiting_.end()) {
        out = std::move(it->second);
        waiting_.erase(it);
    }
    return out;
}

std::string TrainingLog::ClosingText(const std::vector<std::string>& lines) {
    std::vector<std::string> added = lines;
    // A search from position 0 can match only at the start, so this asks whether the last line
    // begins with an underscore.
    if (!added.empty() && added.back().rfind('_', 0) != 0) {
        added.push_back(MyPro::Replica('_', 20));
    }
    return added.empty() ? std::string() : JoinCrLf(added);
}

std::optional<std::string> TrainingLog::Close() {
    const bool endsWithSeparator = !lines_.empty() && lines_.back().rfind('_', 0) == 0;
    if (!lines_.empty() && !endsWithSeparator) {
        lines_.push_back(MyPro::Replica('_', 20));
    }
    std::optional<std::string> error;
    if (!unreadable_) {
        // Another copy of the program (another PC, with a class folder) may have written
        // the same log since the opening: what it holds now comes first, under its lock.
        FileLock lock(ProgramFiles::LockPath(path_));
        const FileLock::Outcome taken = lock.Take(kLockWaitMs, {});
        const FileBytes now = ReadWholeFile(path_);
        // A log that is held elsewhere or unreadable now is not saved over; the other outcomes of
        // Take go on to write.
        if (taken == FileLock::Outcome::Busy || taken == FileLock::Outcome::Refused ||
            now.status == ReadStatus::Unreadable) {
            error = CannotCreate(path_);
        } else {
            std::vector<std::string> whole = SplitTextLines(now.bytes);
            whole.insert(whole.end(), lines_.begin() + static_cast<std::ptrdiff_t>(firstNew_),
                         lines_.end());
            error = backup_.Write(ProgramFiles::BackupPath(path_));
            // A failed backup stops the save, and its error sends the new lines to waiting_ below.
            if (!error) {
                error = SaveWholeFile(path_, JoinCrLf(whole));
            }
        }
    }
    if (unreadable_ || error) {
        auto& keep = waiting_[path_];
        keep.assign(lines_.begin() + static_cast<std::ptrdiff_t>(firstNew_), lines_.end());
    }
    lines_.clear();
    return error;
}

}  // namespace Numerella
