#include "ProgressRecord.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <queue>
#include <string_view>
#include <utility>


#include "store/Alunni.h"
#include "store/Fatti.h"
#include "store/FileStore.h"
#include "store/Outbox.h"
#include "store/PcFolders.h"
#include "store/ProgramFiles.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

std::string ProgressRecord::PathFor(const std::string& player) const {
    return ProgramFiles::ProgressRecordPath(own_.empty() ? folder_ : own_, player);
}

std::vector<std::string> ProgressRecord::FilesFor(const std::string& player) const {
    std::vector<std::string> files{PathFor(player)};
    if (own_.empty()) {
        return files;
    }
    // Every file of the child in the class, on every PC, however the name was typed when
    // it was made (" bruno", "Bruno"): the same child by the key of the file's name.
    const std::string asFiled = ProgramFiles::PlayerOfRecordFile(SplitFolder(files.front()).second);
    for (const std::string& path : RecordFilesIn(folder_, nullptr, asFiled)) {
        if (path != files.front()) {
            files.push_back(path);
        }
    }
    return files;
}

std::vector<std::string> ProgressRecord::RecordFilesIn(const std::string& folder,
                                                       std::vector<std::string>* tooLarge,
                                                       const std::string& player,
                                                       std::vector<FileIdentity>* identities) {
    const std::string key = player.empty() ? std::string() : ChiaveAlunno(player);
    std::vector<std::string> files;
    std::vector<std::string> folders{folder};
    for (const std::string& pc : PcFoldersOf(folder)) {
        folders.push_back(pc);
    }
    for (const std::string& in : folders) {
        for (const std::string& f : NamesIn(in, ProgramFiles::kProgressRecords)) {
            if (!key.empty() && ChiaveAlunno(ProgramFiles::PlayerOfRecordFile(f)) != key) {
                continue;  // another child's: not even looked at
            }
            const FileIdentity identity = IdentityOf(in + f);
            if (identity.size > kLargestInClass) {
                if (tooLarge) {
                    tooLarge->push_back(in + f);
                }
                continue;
            }
            files.push_back(in + f);
            if (identities) {
                identities->push_back(identity);
            }
        }
    }
    return files;
}

std::optional<std::string> ProgressRecord::FirstPlayerIn(const std::string& path) {
    // The column names and a first answer fit in far less; a record may be megabytes.
    constexpr std::size_t kBeginning = 4096;
    const ReadOnlyFile file(path);
    if (file.Status() != ReadStatus::Read) {
        return std::nullopt;
    }
    const std::string start = file.ReadAt(0, kBeginning);
    for (const std::string& line : SplitTextLines(start.substr(0, start.rfind('\n') + 1))) {
        if (auto t = RecordLine::Parse(line)) {
            return t->player;
        }
    }
    return std::nullopt;
}

void ProgressRecord::ForEachMerged(const std::vector<std::string>& paths,
                                   const std::function<void(const Attempt&)>& take) {
    std::vector<RecordReader> readers;
    readers.reserve(paths.size());
    for (const std::string& path : paths) {
        readers.emplace_back(path);
    }
    Merge(readers, take);
}

// Appended, not rewritten: every line reaches the disk as it is judged. A last line torn
// by a crash or a failed write gets a line end first, so it stays a line of its own that
// reading skips.
bool ProgressRecord::Flush(std::vector<Pending>::iterator it) {
    AppendFile file(it->path);
    if (!file.IsOpen()) {
        return false;
    }
    std::size_t written = 0;
    for (const std::string& line : it->lines) {
        std::string bytes;
        if (file.IsEmpty()) {
            bytes = std::string(RecordLine::Header()) + "\n";
        } else if (!file.EndsLine()) {
            bytes = "\n";
        }
        // The line alone, or after the column names of a new file: what it adds to a
        // reading that ended where it starts is that line.
        const bool alone = it->lines.size() == 1 && (bytes.empty() || file.IsEmpty());
        bytes += line;
        if (!file.Write(bytes)) {
            break;
        }
        if (alone) {
            lastWritten_ = Written{file.Identity(), file.LastFrom(), file.LastTo(), line};
        }
        ++written;
    }
    it->lines.erase(it->lines.begin(), it->lines.begin() + static_cast<std::ptrdiff_t>(written));
    if (!it->lines.empty()) {
        return false;
    }
    waiting_.erase(it);
    return true;
}

void ProgressRecord::InClassFolder(std::string ownFolder, Outbox& outbox) {
    own_ = std::move(ownFolder);
    outbox_ = &outbox;
}

bool ProgressRecord::Attende() const {
    return outbox_ && !outbox_->Empty();
}

void ProgressRecord::Accoda(const Attempt& attempt) {
    if (!outbox_) {
        (void)Append(attempt);  // no class folder: the record itself, its trouble kept
        return;
    }
    // Kept in memory by the outbox when the PC's disk refuses it (its owner tells).
    (void)outbox_->Enqueue(OutboxKind::Answer, SplitFolder(PathFor(attempt.player)).second,
                           RecordLine::Of(attempt) + "\n");
}

std::optional<std::string> ProgressRecord::Append(const Attempt& attempt) {
    lastWritten_.reset();
    if (outbox_) {
        Accoda(attempt);
        return std::nullopt;
    }
    const std::string path = PathFor(attempt.player);
    const auto it = WaitInMemory(path, RecordLine::Of(attempt) + "\n");
    if (Flush(it)) {
        return std::nullopt;
    }
    std::string error = CannotCreate(path);
    if (!trouble_) {
        trouble_ = error;
    }
    return error;
}

std::vector<ProgressRecord::Pending>::iterator ProgressRecord::WaitInMemory(
    const std::string& path, const std::string& line) {
    auto it = std::find_if(waiting_.begin(), waiting_.end(),
                           [&path](const Pending& w) { return w.path == path; });
    if (it == waiting_.end()) {
        it = waiting_.insert(it, {path, {}});
    }
    it->lines.push_back(line);
    return it;
}

std::optional<std::string> ProgressRecord::TakeTrouble() {
    return std::exchange(trouble_, std::nullopt);
}

namespace {

std::atomic<std::size_t> fileReads{0};

// Calls take for a line of the player's, and for nothing else.
void OfThePlayer(std::string_view line, DelGiocatore& ofThePlayer,
                 const std::function<void(const Attempt&)>& take) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || !ofThePlayer(line.substr(0, tab))) {
        return;  // another player's line, the column names, or no line at all
    }
    if (auto t = RecordLine::Parse(line)) {
        take(*t);
    }
}

}  // namespace

std::size_t ProgressRecord::FileReads() {
    return fileReads.load();
}

std::vector<Attempt> ProgressRecord::Waiting(const std::string& player) const {
    std::vector<Attempt> out;
    const std::string path = PathFor(player);
    DelGiocatore ofThePlayer(player);
    if (outbox_) {
        const std::string name = SplitFolder(path).second;
        for (const OutboxItem& item : outbox_->Pending()) {
            if (item.kind == OutboxKind::Answer && item.target == name && !item.bytes.empty()) {
                OfThePlayer(std::string_view(item.bytes).substr(0, item.bytes.size() - 1),
                            ofThePlayer, [&out](const Attempt& t) { out.push_back(t); });
            }
        }
        return out;
    }
    for (const auto& w : waiting_) {
        if (w.path == path) {
            for (const std::string& line : w.lines) {
                OfThePlayer(std::string_view(line).substr(0, line.size() - 1), ofThePlayer,
                            [&out](const Attempt& t) { out.push_back(t); });
            }
        }
    }
    return out;
}

void ProgressRecord::ForEach(const std::string& player,
                             const std::function<void(const Attempt&)>& take) const {
    std::vector<RecordReader> readers;
    for (const std::string& path : FilesFor(player)) {
        readers.emplace_back(path, player);
    }
    Merge(readers, take);
    for (const Attempt& t : Waiting(player)) {
        take(t);
    }
}

DelGiocatore::DelGiocatore(std::string player)
    : player_(std::move(player)), key_(ChiaveAlunno(player_)) {}

bool DelGiocatore::operator()(std::string_view spelling) {
    if (spelling == player_) {
        return true;
    }
    if (spelling != last_) {
        last_ = spelling;
        lastIs_ = ChiaveAlunno(last_) == key_;
    }
    return lastIs_;
}

// --- Reading files as streams -----------------------------------------------------------

RecordReader::RecordReader(const std::string& path, const std::string& player, long long from,
                           bool wholeLinesOnly)
    : lines_(path, from, wholeLinesOnly), player_(player), ofThePlayer_(player) {
    ++fileReads;
}

bool RecordReader::Next(Attempt& out) {
    for (std::string_view line; lines_.Next(line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos ||
            (!player_.empty() && !ofThePlayer_(line.substr(0, tab)))) {
            continue;  // the column names, another child's line, or no line at all
        }
        if (auto t = RecordLine::Parse(line)) {
            out = std::move(*t);
            return true;
        }
    }
    return false;
}

void ProgressRecord::Merge(std::vector<RecordReader>& readers,
                           const std::function<void(const Attempt&)>& take) {
    // The head of each file; the earliest goes first, the earlier file on equal times.
    struct Head {
        Attempt t;
        std::size_t file;
    };
    const auto later = [](const Head& x, const Head& y) {
        return x.t.when != y.t.when ? x.t.when > y.t.when : x.file > y.file;
    };
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    for (std::size_t f = 0; f < readers.size(); ++f) {
        Head h{{}, f};
        if (readers[f].Next(h.t)) {
            heads.push(std::move(h));
        }
    }
    while (!heads.empty()) {
        Head h = heads.top();
        heads.pop();
        take(h.t);
        if (readers[h.file].Next(h.t)) {
            heads.push(std::move(h));
        }
    }
}

std::vector<Attempt> ProgressRecord::Read(const std::string& player) const {
    std::vector<Attempt> out;
    ForEach(player, [&out](const Attempt& t) { out.push_back(t); });
    return out;
}

}  // namespace Numerella
