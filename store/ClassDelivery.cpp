// The delivery as the program made it before the class folder kept marks by identity: each
// item put in its place by the ways the stores had (a record appended under its lock, a
// training log's lines added to what it holds under its lock, a game log saved whole, an
// entry added to the hall of fame and saved). What already arrived is told here only as
// those ways told it; the marks by identity replace this file.
#include "ClassDelivery.h"

#include "store/FileLock.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/RecordLine.h"

namespace Numerella {

struct ClassDelivery::State {};

ClassDelivery::ClassDelivery(const ProgramFiles& files, HallOfFame& hallOfFame)
    : files_(files), hallOfFame_(hallOfFame) {}

ClassDelivery::~ClassDelivery() = default;

void ClassDelivery::SetStepHook(std::function<void(Step, const std::string&)> hook) {
    hook_ = std::move(hook);
}

void ClassDelivery::At(Step step, const std::string& target) const {
    if (hook_) {
        hook_(step, target);
    }
}

std::string ClassDelivery::PathOf(OutboxKind kind, const std::string& target) const {
    switch (kind) {
        case OutboxKind::Answer:
            return files_.ClassRecordFolder() + target;
        case OutboxKind::TrainingLines:
            return files_.TrainingLogFolder() + target;
        case OutboxKind::GameLog:
            return files_.GameLogFolder() + target;
        case OutboxKind::HallOfFameEntry:
            break;
    }
    return files_.HallOfFamePath();
}

bool ClassDelivery::SaveMarks(State&) const {
    return true;
}

ClassDelivery::Outcome ClassDelivery::SaveGameLog(State&, const OutboxItem& item, Result& result) {
    if (SaveWholeFile(PathOf(item.kind, item.target), item.bytes)) {
        result.error = ProgressRecord::kNonRaggiungibile;
        return Outcome::Unreachable;
    }
    At(Step::Saved, item.target);
    result.arrived.push_back(item.id);
    return Outcome::Delivered;
}

// The answers [from, to), all of one record, appended in one write under the record's lock.
ClassDelivery::Outcome ClassDelivery::Append(State&, const std::vector<OutboxItem>& items,
                                             std::size_t from, std::size_t to,
                                             const std::function<void(std::int64_t)>& pause,
                                             Result& result) {
    const std::string path = PathOf(OutboxKind::Answer, items[from].target);
    if (!MakeFolderIfMissing(files_.ClassFolder() + ProgramFiles::kRecordsOfThePcs) ||
        !MakeFolderIfMissing(files_.ClassRecordFolder())) {
        result.error = ProgressRecord::kNonRaggiungibile;
        return Outcome::Unreachable;
    }
    FileLock lock(ProgramFiles::LockPath(path));
    switch (lock.Take(FileLock::kAttesaRecord, pause)) {
        case FileLock::Outcome::Taken:
            break;
        case FileLock::Outcome::Busy:
            return Outcome::Busy;
        case FileLock::Outcome::NoRight:
        case FileLock::Outcome::Refused:
            result.error = ProgressRecord::kNonRaggiungibile;
            return Outcome::Unreachable;
    }
    At(Step::Locked, items[from].target);
    AppendFile file(path);
    if (!file.IsOpen()) {
        result.error = ProgressRecord::kNonRaggiungibile;
        return Outcome::Unreachable;
    }
    std::string bytes;
    if (file.IsEmpty()) {
        bytes = std::string(RecordLine::Header()) + "\n";
    } else if (!file.EndsLine()) {
        bytes = "\n";
    }
    for (std::size_t i = from; i < to; ++i) {
        bytes += items[i].bytes;
    }
    if (!file.Write(bytes) || !file.Sync()) {
        result.error = ProgressRecord::kNonRaggiungibile;
        return Outcome::Unreachable;
    }
    At(Step::Synced, items[from].target);
    for (std::size_t i = from; i < to; ++i) {
        result.arrived.push_back(items[i].id);
    }
    return Outcome::Delivered;
}

ClassDelivery::Outcome ClassDelivery::SaveHallOfFame(const std::function<void(std::int64_t)>& pause,
                                                     Result& result) {
    if (auto error = hallOfFame_.Save(pause)) {
        const bool refused = *error == hallOfFame_.BloccoNonValido();
        result.error = refused ? *error : std::string(ProgressRecord::kNonRaggiungibile);
        return refused ? Outcome::Refused : Outcome::Unreachable;
    }
    At(Step::Saved, ProgramFiles::kHallOfFameName);
    return Outcome::Delivered;
}

ClassDelivery::Result ClassDelivery::Deliver(const std::vector<OutboxItem>& items,
                                             const std::function<void(std::int64_t)>& pause) {
    Result result;
    State state;
    for (std::size_t i = 0; i < items.size() && result.outcome == Outcome::Delivered;) {
        const OutboxItem& item = items[i];
        switch (item.kind) {
            case OutboxKind::Answer: {
                std::size_t to = i + 1;
                while (to < items.size() && items[to].kind == OutboxKind::Answer &&
                       items[to].target == item.target) {
                    ++to;
                }
                result.outcome = Append(state, items, i, to, pause, result);
                i = to;
                continue;
            }
            case OutboxKind::TrainingLines: {
                // As a closing wrote them: what the log holds now, under its lock, then
                // these lines (another PC's child of the same name may have written the
                // same lines: they are not taken for these).
                const std::string path = PathOf(item.kind, item.target);
                FileLock lock(ProgramFiles::LockPath(path));
                const FileLock::Outcome taken = lock.Take(FileLock::kAttesaTraining, pause);
                const FileBytes now =
                    taken == FileLock::Outcome::Taken ? ReadWholeFile(path) : FileBytes{};
                std::vector<std::string> lines = SplitTextLines(now.bytes);
                const std::vector<std::string> added = SplitTextLines(item.bytes);
                lines.insert(lines.end(), added.begin(), added.end());
                // A log that held a NUL (it ends there) is kept whole beside it first.
                BackupBeforeSave backup;
                backup.Loaded(now.bytes, now.bytes.find('\0') != std::string::npos);
                if (taken == FileLock::Outcome::Busy) {
                    result.outcome = Outcome::Busy;
                } else if (taken != FileLock::Outcome::Taken ||
                           now.status == ReadStatus::Unreadable ||
                           backup.Write(ProgramFiles::BackupPath(path)) ||
                           SaveWholeFile(path, JoinCrLf(lines))) {
                    result.error = ProgressRecord::kNonRaggiungibile;
                    result.outcome = Outcome::Unreachable;
                } else {
                    result.arrived.push_back(item.id);
                }
                break;
            }
            case OutboxKind::GameLog:
                result.outcome = SaveGameLog(state, item, result);
                break;
            case OutboxKind::HallOfFameEntry: {
                std::string line = item.bytes;
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                    line.pop_back();
                }
                hallOfFame_.Add(line);  // an entry held already is not added twice
                result.outcome = SaveHallOfFame(pause, result);
                if (result.outcome == Outcome::Delivered) {
                    result.arrived.push_back(item.id);
                }
                break;
            }
        }
        ++i;
    }
    (void)SaveMarks(state);
    return result;
}

}  // namespace Numerella
