#include "ProgressRecord.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <queue>
#include <string_view>
#include <utility>

#include <QDir>

#include "store/Alunni.h"
#include "store/Fatti.h"
#include "store/FileLock.h"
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

void ProgressRecord::InClassFolder(std::string ownFolder, std::string spoolFolder) {
    own_ = std::move(ownFolder);
    spool_ = Spool(std::move(spoolFolder));
}

// This PC's folder in the class folder, made when missing; never the class folder itself,
// which is missing when the share is not mounted.
bool ProgressRecord::MakeOwnFolder() const {
    return MakeFolderIfMissing(folder_ + ProgramFiles::kRecordsOfThePcs) &&
           MakeFolderIfMissing(own_);
}

namespace {

// The lines of a text, each with its line end; a last part without one is left out.
std::vector<std::string> WholeLines(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
        out.emplace_back(text.substr(0, lf + 1));
        text.remove_prefix(lf + 1);
    }
    return out;
}

// The journal of a delivery, beside the spool: where in the record its bytes began, how
// many bytes came before its lines there (a line end, the column names), and its lines.
struct Journal {
    long long at = 0;
    long long before = 0;
    std::string lines;
    std::string Text() const {
        return std::to_string(at) + "\n" + std::to_string(before) + "\n" + lines;
    }
    static std::optional<Journal> Of(const std::string& text) {
        const std::size_t first = text.find('\n');
        const std::size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
        if (second == std::string::npos) {
            return std::nullopt;
        }
        Journal j;
        char* end = nullptr;
        j.at = std::strtoll(text.c_str(), &end, 10);
        j.before = std::strtoll(text.c_str() + first + 1, &end, 10);
        j.lines = text.substr(second + 1);
        return j.at >= 0 && j.before >= 0 ? std::optional(j) : std::nullopt;
    }
};

}  // namespace

std::size_t ProgressRecord::DeliveredBefore(const std::string& path, const std::string& name,
                                            const std::vector<std::string>& pending) const {
    return DeliveredByJournal(path, spool_.Waiting(ProgramFiles::JournalName(name)), pending);
}

std::vector<std::string> ProgressRecord::WholeLinesOf(std::string_view text) {
    return WholeLines(text);
}

std::size_t ProgressRecord::DeliveredByJournal(const std::string& path,
                                               const std::optional<std::string>& text,
                                               const std::vector<std::string>& pending) {
    const auto journal = text ? Journal::Of(*text) : std::nullopt;
    if (!journal) {
        return 0;
    }
    const std::vector<std::string> sent = WholeLines(journal->lines);
    const ReadOnlyFile file(path);
    const std::string there =
        file.Status() == ReadStatus::Read
            ? file.ReadAt(journal->at + journal->before, journal->lines.size())
            : std::string();
    // The lines that reached the record whole, in order; a torn last one did not.
    const std::vector<std::string> arrived = WholeLines(there);
    std::size_t k = 0;
    while (k < sent.size() && k < arrived.size() && sent[k] == arrived[k]) {
        ++k;
    }
    // Only when what waits still begins with them: a journal left behind after its spool
    // went tells nothing of what waits now.
    if (k > pending.size() ||
        !std::equal(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(k), pending.begin())) {
        return 0;
    }
    return k;
}

// Delivers what waits for the record (its spool, then what waits in memory because the
// PC's own disk was full too), once each and in order, whatever cut a delivery short
// before: another copy of the program on this PC (the spool is read under the record's
// lock), a write the share cut off, the program stopped half-way. Before it writes, a
// delivery keeps beside the spool a journal of where its lines go; the next delivery reads
// what of them reached the record and sends only the rest. The spool is held only while it
// is read and while what was sent is taken out of it, never while the share is written:
// answers go on reaching the PC's disk while a share that hangs holds the delivery.
bool ProgressRecord::Deliver(const std::string& path, bool& unreachable, bool olderSpool) {
    unreachable = false;
    const std::string name = SplitFolder(path).second;
    if (!MakeOwnFolder()) {
        unreachable = true;
        return false;
    }
    // A lock is held for the few milliseconds of an append; longer means a PC that died
    // holding it (taken over after FileLock::kStaleMs) or a folder that hangs.
    FileLock lock(ProgramFiles::LockPath(path));
    switch (lock.Take(kLockWaitMs, {})) {
        case FileLock::Outcome::Taken:
            break;
        case FileLock::Outcome::Busy:
            return false;
        case FileLock::Outcome::NoRight:
        case FileLock::Outcome::Refused:
            unreachable = true;
            return false;
    }
    AppendFile file(path);
    if (!file.IsOpen()) {
        unreachable = true;
        return false;
    }
    std::string spooled;
    std::vector<std::string> pending;
    std::size_t fromMemory = 0;
    {
        const std::lock_guard guard(waitingMutex_);
        // A spool that cannot be held is another copy's for a moment, or no spool at all
        // (the PC's disk failing): then only what waits in memory goes.
        const auto held = spool_.Hold(name);
        if (!held && spool_.Waiting(name)) {
            return false;
        }
        if (held) {
            spooled = spool_.Waiting(name).value_or(std::string());
        }
        pending = WholeLines(spooled);
        spooled.resize(spooled.rfind('\n') + 1);  // a line being added is not taken yet
        const auto inMemory = std::find_if(waiting_.begin(), waiting_.end(),
                                           [&path](const Pending& w) { return w.path == path; });
        if (inMemory != waiting_.end()) {
            pending.insert(pending.end(), inMemory->lines.begin(), inMemory->lines.end());
            fromMemory = inMemory->lines.size();
        }
    }
    if (pending.empty()) {
        return true;
    }
    std::size_t delivered = DeliveredBefore(path, name, pending);
    if (olderSpool && delivered == 0 && !spooled.empty() &&
        !spool_.Waiting(ProgramFiles::JournalName(name)) && !file.IsEmpty() &&
        file.Tail(spooled.size()) == spooled) {
        delivered = pending.size() - fromMemory;  // delivered by a version that kept no journal
    }
    if (delivered < pending.size()) {
        std::string before;
        if (file.IsEmpty()) {
            before = std::string(RecordLine::Header()) + "\n";
        } else if (!file.EndsLine()) {
            before = "\n";
        }
        std::string lines;
        for (std::size_t i = delivered; i < pending.size(); ++i) {
            lines += pending[i];
        }
        const bool alone = delivered + 1 == pending.size() && (before.empty() || file.IsEmpty());
        const Journal journal{file.Identity().size, static_cast<long long>(before.size()), lines};
        spool_.Put(ProgramFiles::JournalName(name),
                   journal.Text());  // when the PC's disk is full: without one
        if (!file.Write(before + lines) || !file.Sync()) {
            unreachable = true;
            return false;  // a part may be there: the journal tells the next delivery what
        }
        if (alone) {
            lastWritten_ = Written{file.Identity(), file.LastFrom(), file.LastTo(), lines};
        }
    }
    if (Delivered(path, name, spooled, fromMemory)) {
        spool_.Done(ProgramFiles::JournalName(name));
    }
    return true;
}

bool ProgressRecord::Delivered(const std::string& path, const std::string& name,
                               const std::string& delivered, std::size_t fromMemory) {
    const std::lock_guard guard(waitingMutex_);
    if (!delivered.empty()) {
        const auto held = spool_.Hold(name);
        const std::string now = held ? spool_.Waiting(name).value_or(std::string()) : std::string();
        if (!held || now.compare(0, delivered.size(), delivered) != 0) {
            return false;
        }
        if (now.size() == delivered.size()) {
            spool_.Done(name);
        } else if (!spool_.Put(name, now.substr(delivered.size()))) {
            return false;
        }
    }
    // The lines from memory go only with the spool's: until then the journal tells that
    // they were sent.
    const auto inMemory = std::find_if(waiting_.begin(), waiting_.end(),
                                       [&path](const Pending& w) { return w.path == path; });
    if (inMemory != waiting_.end() && fromMemory > 0) {
        inMemory->lines.erase(inMemory->lines.begin(),
                              inMemory->lines.begin() + static_cast<std::ptrdiff_t>(fromMemory));
        if (inMemory->lines.empty()) {
            waiting_.erase(inMemory);
        }
    }
    return true;
}

bool ProgressRecord::DeliverSpool() {
    bool all = true;
    std::vector<std::string> paths;
    for (const std::string& name : spool_.Names(ProgramFiles::kProgressRecords)) {
        paths.push_back(own_ + name);
    }
    {
        const std::lock_guard guard(waitingMutex_);
        for (const Pending& w : waiting_) {
            if (std::find(paths.begin(), paths.end(), w.path) == paths.end()) {
                paths.push_back(w.path);
            }
        }
    }
    for (const std::string& path : paths) {
        bool unreachable = false;
        all = Deliver(path, unreachable, true) && all;
    }
    if (all) {
        toldUnreachable_ = false;
    }
    return all;
}

void ProgressRecord::InClassFolder(std::string ownFolder, Outbox& outbox) {
    own_ = std::move(ownFolder);
    outbox_ = &outbox;
}

bool ProgressRecord::Attende() const {
    if (outbox_) {
        return !outbox_->Empty();
    }
    {
        const std::lock_guard guard(waitingMutex_);
        if (!waiting_.empty()) {
            return true;
        }
    }
    return !spool_.Names(ProgramFiles::kProgressRecords).empty();
}

void ProgressRecord::Accoda(const Attempt& attempt) {
    const std::string path = PathFor(attempt.player);
    const std::string line = RecordLine::Of(attempt) + "\n";
    if (outbox_) {
        // Kept in memory by the outbox when the PC's disk refuses it (its owner tells).
        (void)outbox_->Enqueue(OutboxKind::Answer, SplitFolder(path).second, line);
        return;
    }
    const std::lock_guard guard(waitingMutex_);
    const bool inMemoryAlready = std::any_of(waiting_.begin(), waiting_.end(),
                                             [&path](const Pending& w) { return w.path == path; });
    // After lines that wait in memory, a line never goes before them into the spool; when
    // the PC's own disk fails, the line waits in memory and the next delivery takes it
    // after the spool's.
    if (inMemoryAlready || !spool_.Add(SplitFolder(path).second, line)) {
        WaitInMemory(path, line);
    }
}

void ProgressRecord::Consegna(const std::string& player) {
    lastWritten_.reset();
    bool unreachable = false;
    if (Deliver(PathFor(player), unreachable, false)) {
        toldUnreachable_ = false;
    } else if (unreachable) {
        Unreachable();
    }
}

void ProgressRecord::Unreachable() {
    if (!toldUnreachable_) {
        toldUnreachable_ = true;
        trouble_ = kNonRaggiungibile;
    }
}

std::optional<std::string> ProgressRecord::Append(const Attempt& attempt) {
    lastWritten_.reset();
    if (outbox_) {
        Accoda(attempt);
        return std::nullopt;
    }
    if (spool_.Active()) {
        Accoda(attempt);
        Consegna(attempt.player);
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
    const std::lock_guard guard(waitingMutex_);
    if (const auto spooled = spool_.Waiting(SplitFolder(path).second)) {
        for (const std::string& line : SplitTextLines(*spooled)) {
            OfThePlayer(line, ofThePlayer, [&out](const Attempt& t) { out.push_back(t); });
        }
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
