#include "ClassDelivery.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "store/FileLock.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/RecordLine.h"

namespace Numerella {

using Platform::File;

namespace {

// A batch is appended and synced at once: a long time away makes many answers wait, and
// the intent that goes before them names each one.
constexpr std::size_t kBatchItems = 256;
constexpr std::size_t kBatchBytes = 1 << 20;
// The marks are a few lines a child and kind; anything larger was not written by the
// program.
constexpr long long kLargestMarks = 1LL << 20;
// Of each file, the marks of its last few program runs are kept (the outbox delivers in
// order, so an earlier run's items of that file all came before); of the game logs, one
// file a run, the last few files.
constexpr std::size_t kRunsKept = 4;
constexpr std::size_t kGameLogsKept = 32;
// How far back a torn last line is looked for its line's beginning: a line of the program
// is far shorter; garbage longer than this is ended, not cut.
constexpr long long kTornLookBack = 64LL << 10;

// FNV-1a, 64 bits: what tells an item's own bytes at its own offset.
std::uint64_t Digest(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

int KindNumber(OutboxKind kind) {
    return static_cast<int>(kind);
}

// The fields of a line split at tabs; the last takes the rest of the line (a name).
std::vector<std::string_view> Fields(std::string_view line, std::size_t count) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            return {};
        }
        out.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    out.push_back(line);
    return out;
}

template <typename T>
bool Number(std::string_view text, T& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// One item of an intent: where it goes in its file, how long it is, and its digest.
struct Placed {
    OutboxId id;
    long long at = 0, length = 0;
    std::uint64_t digest = 0;
};

struct Intent {
    int kind = 0;
    std::string target;
    long long start = 0, end = 0;  // the batch's bytes, what went before its items included
    std::vector<Placed> items;
};

// The last item of one program run that arrived in one file, and the file's size after it.
struct Mark {
    int kind = 0;
    std::string target;
    std::string pc;
    std::uint64_t run = 0, seq = 0;
    long long end = 0;
};

// The file of marks: "M" lines, the marks, oldest first; "I" lines, an intent, each
// followed by a "P" line per item.
struct Marks {
    std::vector<Mark> done;
    std::vector<Intent> intents;
    // The runs of the items handed over now: their marks are never dropped, whatever the
    // number of runs, since the outbox may hand their items again after a stop.
    std::vector<std::uint64_t> handed;

    static Marks Of(const std::string& text) {
        Marks m;
        for (const std::string& line : SplitTextLines(text)) {
            const std::string_view l = line;
            if (l.rfind("M\t", 0) == 0) {
                const auto f = Fields(l.substr(2), 6);
                Mark mark;
                if (f.size() == 6 && Number(f[0], mark.kind) && Number(f[2], mark.run) &&
                    Number(f[3], mark.seq) && Number(f[4], mark.end)) {
                    mark.pc = f[1];
                    mark.target = f[5];
                    m.done.push_back(std::move(mark));
                }
            } else if (l.rfind("I\t", 0) == 0) {
                const auto f = Fields(l.substr(2), 4);
                Intent in;
                if (f.size() == 4 && Number(f[0], in.kind) && Number(f[1], in.start) &&
                    Number(f[2], in.end)) {
                    in.target = f[3];
                    m.intents.push_back(std::move(in));
                }
            } else if (l.rfind("P\t", 0) == 0 && !m.intents.empty()) {
                const auto f = Fields(l.substr(2), 6);
                Placed p;
                if (f.size() == 6 && Number(f[1], p.id.run) && Number(f[2], p.id.seq) &&
                    Number(f[3], p.at) && Number(f[4], p.length) && Number(f[5], p.digest)) {
                    p.id.pc = f[0];
                    m.intents.back().items.push_back(std::move(p));
                }
            }
        }
        return m;
    }

    std::string Text() const {
        std::string out;
        for (const Mark& k : done) {
            out += "M\t" + std::to_string(k.kind) + "\t" + k.pc + "\t" + std::to_string(k.run) +
                   "\t" + std::to_string(k.seq) + "\t" + std::to_string(k.end) + "\t" + k.target +
                   "\n";
        }
        for (const Intent& in : intents) {
            out += "I\t" + std::to_string(in.kind) + "\t" + std::to_string(in.start) + "\t" +
                   std::to_string(in.end) + "\t" + in.target + "\n";
            for (const Placed& p : in.items) {
                out += "P\t" + p.id.pc + "\t" + std::to_string(p.id.run) + "\t" +
                       std::to_string(p.id.seq) + "\t" + std::to_string(p.at) + "\t" +
                       std::to_string(p.length) + "\t" + std::to_string(p.digest) + "\n";
            }
        }
        return out;
    }

    std::vector<Mark>::iterator Find(int kind, const std::string& target, const OutboxId& id) {
        return std::find_if(done.begin(), done.end(), [&](const Mark& k) {
            return k.kind == kind && k.target == target && k.pc == id.pc && k.run == id.run;
        });
    }

    bool Arrived(const OutboxItem& item) {
        const auto k = Find(KindNumber(item.kind), item.target, item.id);
        return k != done.end() && k->seq >= item.id.seq;
    }

    // The item arrived, its file being `end` bytes long after it. Its mark goes last.
    void Arrive(int kind, const std::string& target, const OutboxId& id, long long end) {
        auto k = Find(kind, target, id);
        Mark mark{kind, target, id.pc, id.run, id.seq, end};
        if (k != done.end()) {
            mark.seq = std::max(mark.seq, k->seq);
            done.erase(k);
        }
        done.push_back(std::move(mark));
        // Fewer than kRunsKept runs of this file, fewer than kGameLogsKept game logs.
        std::size_t runs = 0, logs = 0;
        const int gameLog = KindNumber(OutboxKind::GameLog);
        for (auto it = done.end(); it != done.begin();) {
            --it;
            const bool sameFile = it->kind == kind && it->target == target;
            const bool over = (sameFile && ++runs > kRunsKept) ||
                              (kind == gameLog && it->kind == gameLog && ++logs > kGameLogsKept);
            if (over && std::find(handed.begin(), handed.end(), it->run) == handed.end()) {
                it = done.erase(it);
            }
        }
    }

    std::vector<Intent>::iterator IntentFor(int kind, const std::string& target) {
        return std::find_if(intents.begin(), intents.end(), [&](const Intent& in) {
            return in.kind == kind && in.target == target;
        });
    }
};

// A name of a file in its folder, and nothing else.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\n\r\0", 4)) == std::string::npos;
}

std::string ReadAt(const File& file, long long at, long long n) {
    return file.ReadAllAt(at, static_cast<std::size_t>(std::max(0LL, n)));
}

// The byte after the last line end before `size`, looked for up to kTornLookBack back;
// -1 when none is there.
long long AfterLastLineEnd(const File& file, long long size) {
    const long long from = std::max(0LL, size - kTornLookBack);
    const std::string tail = ReadAt(file, from, size - from);
    if (static_cast<long long>(tail.size()) != size - from) {
        return -1;
    }
    const std::size_t lf = tail.rfind('\n');
    if (lf == std::string::npos) {
        return from == 0 ? 0 : -1;
    }
    return from + static_cast<long long>(lf) + 1;
}

}  // namespace

struct ClassDelivery::State {
    Marks marks;
    std::string marksPath;
};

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
    return files_.ClassRecordFolder() + HallOfFame::kOwnEntries;
}

bool ClassDelivery::SaveMarks(State& state) const {
    return !SaveWholeFile(state.marksPath, state.marks.Text());
}

ClassDelivery::Result ClassDelivery::Deliver(const std::vector<OutboxItem>& items,
                                             const std::function<void(std::int64_t)>& pause) {
    Result result;
    if (items.empty()) {
        return result;
    }
    const auto stop = [&result](Outcome outcome, std::optional<std::string> error) {
        result.outcome = outcome;
        result.error = std::move(error);
        return result;
    };
    const auto unreachable = [&stop] {
        return stop(Outcome::Unreachable, ProgressRecord::kNonRaggiungibile);
    };
    if (!files_.HasClassFolder()) {
        return unreachable();
    }
    // The PCs' folder and this PC's are made when missing, never the class folder itself,
    // which is missing when the share is not mounted.
    const std::string own = files_.ClassRecordFolder();
    if (!MakeFolderIfMissing(files_.ClassFolder() + ProgramFiles::kRecordsOfThePcs) ||
        !MakeFolderIfMissing(own)) {
        return unreachable();
    }
    State state;
    state.marksPath = own + ProgramFiles::kDeliveryMarks;
    // One delivery at a time from this PC (two copies of the program): the marks are read,
    // changed and written whole under it.
    FileLock marksLock(ProgramFiles::LockPath(state.marksPath));
    switch (marksLock.Take(FileLock::kAttesaSpool, pause)) {
        case FileLock::Outcome::Taken:
            break;
        case FileLock::Outcome::Busy:
            return stop(Outcome::Busy, std::nullopt);
        case FileLock::Outcome::NoRight:
        case FileLock::Outcome::Refused:
            return unreachable();
    }
    const FileBytes read = ReadWholeFile(state.marksPath, kLargestMarks);
    if (read.status == ReadStatus::Unreadable) {
        // A file too large to be the program's is replaced; any other trouble is the share's,
        // and the marks are never written over unread.
        if (IdentityOf(state.marksPath).size <= kLargestMarks) {
            return unreachable();
        }
    } else {
        state.marks = Marks::Of(read.bytes);
    }
    for (const OutboxItem& item : items) {
        if (std::find(state.marks.handed.begin(), state.marks.handed.end(), item.id.run) ==
            state.marks.handed.end()) {
            state.marks.handed.push_back(item.id.run);
        }
    }

    std::size_t i = 0;
    while (i < items.size()) {
        const OutboxItem& item = items[i];
        if (!IsPlainName(item.target) && item.kind != OutboxKind::HallOfFameEntry) {
            return stop(Outcome::Refused, CannotCreate(own + item.target));
        }
        if (state.marks.Arrived(item)) {
            result.arrived.push_back(item.id);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (item.kind != OutboxKind::GameLog) {
            std::size_t bytes = item.bytes.size();
            while (j < items.size() && j - i < kBatchItems && bytes < kBatchBytes &&
                   items[j].kind == item.kind && items[j].target == item.target) {
                bytes += items[j].bytes.size();
                ++j;
            }
        }
        const Outcome outcome = item.kind == OutboxKind::GameLog
                                    ? SaveGameLog(state, item, result)
                                    : Append(state, items, i, j, pause, result);
        if (outcome != Outcome::Delivered) {
            result.outcome = outcome;
            if (!result.error && outcome == Outcome::Unreachable) {
                result.error = ProgressRecord::kNonRaggiungibile;
            }
            return result;
        }
        i = j;
    }
    return result;
}

ClassDelivery::Outcome ClassDelivery::SaveGameLog(State& state, const OutboxItem& item,
                                                  Result& result) {
    if (SaveWholeFile(PathOf(item.kind, item.target), item.bytes)) {
        return Outcome::Unreachable;
    }
    At(Step::Saved, item.target);
    state.marks.Arrive(KindNumber(item.kind), item.target, item.id,
                       static_cast<long long>(item.bytes.size()));
    if (!SaveMarks(state)) {
        return Outcome::Unreachable;  // saved again, whole, by the next delivery
    }
    At(Step::Marked, item.target);
    result.arrived.push_back(item.id);
    return Outcome::Delivered;
}

// Appends items [from, to) (one kind, one file) under the file's lock, after the intent
// that names them; first reads back what an earlier delivery's intent left.
ClassDelivery::Outcome ClassDelivery::Append(State& state, const std::vector<OutboxItem>& items,
                                             std::size_t from, std::size_t to,
                                             const std::function<void(std::int64_t)>& pause,
                                             Result& result) {
    const OutboxKind kind = items[from].kind;
    const int k = KindNumber(kind);
    const std::string& target = items[from].target;
    const std::string path = PathOf(kind, target);
    // This PC's own files (its record, its entries) are written by this PC only; a
    // training log of the day by every PC where the child trained.
    const bool ownFile = kind != OutboxKind::TrainingLines;
    const std::string lineEnd = kind == OutboxKind::Answer ? "\n" : "\r\n";

    std::optional<FileLock> lock(std::in_place, ProgramFiles::LockPath(path));
    const std::int64_t wait =
        ownFile ? FileLock::kAttesaRecord : static_cast<std::int64_t>(FileLock::kAttesaTraining);
    switch (lock->Take(wait, pause)) {
        case FileLock::Outcome::Taken:
            break;
        case FileLock::Outcome::Busy:
            return Outcome::Busy;
        case FileLock::Outcome::NoRight:
        case FileLock::Outcome::Refused:
            return Outcome::Unreachable;
    }
    At(Step::Locked, target);
    if (OutsideTheProgramsFolders(path)) {
        return Outcome::Unreachable;
    }
    File file = OpenOwnFile(path, Platform::kReadWrite | Platform::kCreate | Platform::kNoBlock);
    if (!file.IsOpen() || !file.LookSelf().Is(Platform::Kind::File)) {
        return Outcome::Unreachable;
    }
    long long size = file.SeekEnd();
    if (size < 0) {
        return Outcome::Unreachable;
    }

    // What an earlier delivery to this file was doing when it stopped: each item whose own
    // bytes stand at its own offset arrived; the first that does not, and all after it, did
    // not, and what of them is there is cut, when it is surely ours.
    bool resolved = false;
    if (const auto in = state.marks.IntentFor(k, target); in != state.marks.intents.end()) {
        resolved = true;
        long long cut = in->end;
        for (std::size_t p = 0; p < in->items.size(); ++p) {
            const Placed& placed = in->items[p];
            const bool there = placed.at + placed.length <= size &&
                               Digest(ReadAt(file, placed.at, placed.length)) == placed.digest;
            if (!there) {
                cut = p == 0 ? in->start : placed.at;
                // Ours only when nothing of another PC's follows: the bytes from the cut
                // are the beginning of what the intent's items would have written.
                bool ours = ownFile;
                if (!ours && size <= in->end) {
                    // Before the first item: the line end a foreign torn line was given.
                    std::string expected =
                        p > 0 ? std::string()
                              : lineEnd.substr(0, static_cast<std::size_t>(
                                                      std::clamp(placed.at - in->start, 0LL, 2LL)));
                    for (std::size_t q = p; q < in->items.size(); ++q) {
                        const auto given = std::find_if(
                            items.begin(), items.end(),
                            [&](const OutboxItem& it) { return it.id == in->items[q].id; });
                        if (given == items.end()) {
                            break;
                        }
                        expected += given->bytes;
                    }
                    const std::string now = ReadAt(file, cut, size - cut);
                    ours =
                        expected.compare(0, now.size(), now) == 0 && now.size() <= expected.size();
                }
                if (ours && size > cut) {
                    if (!file.Resize(cut)) {
                        return Outcome::Unreachable;
                    }
                    size = cut;
                }
                break;
            }
            state.marks.Arrive(k, target, placed.id, placed.at + placed.length);
        }
        state.marks.intents.erase(in);
        if (!SaveMarks(state)) {
            return Outcome::Unreachable;
        }
        size = file.SeekEnd();
    }

    std::size_t first = from;
    while (first < to && state.marks.Arrived(items[first])) {
        result.arrived.push_back(items[first].id);
        ++first;
    }
    if (first == to) {
        // Entries an earlier delivery put in this PC's file before it stopped: the shared
        // file takes them now.
        return resolved && kind == OutboxKind::HallOfFameEntry ? SaveHallOfFame(pause, result)
                                                               : Outcome::Delivered;
    }

    // A last line without its end: in a file of this PC's own, a line cut short (by a kill
    // or a full share, before any intent said so), which is cut off so it never becomes a
    // wrong answer; in a shared log another PC's, which is ended first.
    std::string before;
    if (size > 0) {
        char last = '\0';
        if (file.ReadAt(size - 1, &last, 1) != 1) {
            return Outcome::Unreachable;
        }
        if (last != '\n') {
            const long long lineStart = ownFile ? AfterLastLineEnd(file, size) : -1;
            if (lineStart >= 0) {
                if (!file.Resize(lineStart)) {
                    return Outcome::Unreachable;
                }
                size = lineStart;
            } else {
                before = lineEnd;
            }
        }
    }
    if (size == 0 && kind == OutboxKind::Answer) {
        before = std::string(RecordLine::Header()) + "\n";
    }

    Intent intent{k, target, size, 0, {}};
    std::string bytes = before;
    long long at = size + static_cast<long long>(before.size());
    for (std::size_t n = first; n < to; ++n) {
        const std::string& b = items[n].bytes;
        intent.items.push_back({items[n].id, at, static_cast<long long>(b.size()), Digest(b)});
        at += static_cast<long long>(b.size());
        bytes += b;
    }
    intent.end = at;
    state.marks.intents.push_back(intent);
    if (!SaveMarks(state)) {
        state.marks.intents.pop_back();
        return Outcome::Unreachable;
    }
    At(Step::IntentSaved, target);

    if (file.SeekEnd() != size) {
        return Outcome::Unreachable;
    }
    const std::size_t half = bytes.size() / 2;
    bool written = file.WriteAll(bytes.substr(0, half));
    if (written) {
        At(Step::HalfWritten, target);
        written = file.WriteAll(bytes.substr(half));
    }
    if (written) {
        At(Step::Written, target);
    }
    if (!written || !file.Sync()) {
        // A part may be there: cut now when the share lets it; the intent tells the next
        // delivery in any case.
        (void)file.Resize(size);
        return Outcome::Unreachable;
    }
    At(Step::Synced, target);

    state.marks.intents.pop_back();
    for (const Placed& placed : intent.items) {
        state.marks.Arrive(k, target, placed.id, placed.at + placed.length);
        result.arrived.push_back(placed.id);
    }
    // When the marks cannot be written now, the intent on the share tells the next
    // delivery that these arrived.
    const bool marked = SaveMarks(state);
    if (marked) {
        At(Step::Marked, target);
    }
    if (kind != OutboxKind::HallOfFameEntry) {
        return marked ? Outcome::Delivered : Outcome::Unreachable;
    }
    lock.reset();
    file.Close();
    const Outcome saved = SaveHallOfFame(pause, result);
    return marked || saved != Outcome::Delivered ? saved : Outcome::Unreachable;
}

// In this PC's own file of entries the entries are the class's; the shared file takes them
// now, or at a later save.
ClassDelivery::Outcome ClassDelivery::SaveHallOfFame(const std::function<void(std::int64_t)>& pause,
                                                     Result& result) {
    std::optional<std::string> error = hallOfFame_.Save(pause);
    hallOfFame_.Refresh();
    At(Step::Saved, HallOfFame::kOwnEntries);
    if (error) {
        result.error = error;
        return *error == hallOfFame_.BloccoNonValido() ? Outcome::Refused : Outcome::Unreachable;
    }
    return Outcome::Delivered;
}

}  // namespace Numerella
