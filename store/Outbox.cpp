#include "Outbox.h"

#include <zlib.h>

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include "platform/Files.h"
#include "store/FileStore.h"
#include "store/ProgramFiles.h"
#include "store/RecordLine.h"
#include "support/Text1252.h"

namespace Numerella {

using namespace Platform;

namespace {

constexpr std::string_view kMagic = "NUM1";

std::function<void(const char*)>& Hook() {
    static std::function<void(const char*)> hook;
    return hook;
}

void Step(const char* name) {
    if (Hook()) {
        Hook()(name);
    }
}

// field: a space is escaped too (the fields are separated by spaces).
std::string Escape(std::string_view bytes, bool field) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (const char c : bytes) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            case ' ':
                out += field ? "\\s" : " ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r' || c == '\0') {
            return std::nullopt;  // never in an item: a line that is not one
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                out += '\0';
                break;
            case 's':
                out += ' ';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::uint32_t Crc(std::string_view head, std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
    // In pieces a uInt can count.
    for (std::size_t at = 0; at < bytes.size(); at += 1u << 30) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
    }
    return static_cast<std::uint32_t>(crc);
}

std::string Hex(std::uint64_t value, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        out[static_cast<std::size_t>(i)] = kHex[value & 0xF];
    }
    return out;
}

std::optional<std::uint64_t> Number(std::string_view text, int base, std::size_t exactDigits = 0) {
    if (text.empty() || text.size() > 20 || (exactDigits && text.size() != exactDigits)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        }
        if (d < 0 || d >= base) {
            return std::nullopt;
        }
        const std::uint64_t next =
            value * static_cast<std::uint64_t>(base) + static_cast<unsigned>(d);
        if (next / static_cast<std::uint64_t>(base) != value) {
            return std::nullopt;  // more than 64 bits
        }
        value = next;
    }
    return value;
}

// The longest line an item makes: its bytes escaped, twice as long at most, and its head.
constexpr std::size_t kLongestItemLine = 2 * Outbox::kLargestItem + 4096;

std::string Stamp() {
    return QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz").toStdString();
}

void Sleep(std::int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void Outbox::SetStepHook(std::function<void(const char*)> hook) {
    Hook() = std::move(hook);
}

std::string Outbox::MessoDaParte(const std::string& file) {
    return "Alcuni risultati in attesa su questo computer non si possono leggere: sono stati "
           "messi da parte in " +
           Utf8ToCp1252(file) + ".";
}

std::uint64_t Outbox::RandomRun() {
    std::random_device device;
    std::uint64_t run = 0;
    do {
        run = (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
              static_cast<std::uint64_t>(SteadyMs());
    } while (run == 0);  // run 0 is what an older spool's import writes
    return run;
}

Outbox::Outbox(std::string path, std::string pc, std::uint64_t run)
    : path_(std::move(path)), pc_(std::move(pc)), run_(run) {
    const auto [folder, name] = SplitFolder(path_);
    folder_ = folder;
    name_ = name;
}

std::string Outbox::Frame(const OutboxItem& item) {
    const std::string head =
        std::string(kMagic) + " " + std::to_string(static_cast<int>(item.kind)) + " " +
        Escape(item.id.pc, true) + " " + Hex(item.id.run, 16) + " " + std::to_string(item.id.seq) +
        " " + Escape(item.target, true) + " " + std::to_string(item.bytes.size()) + " ";
    return head + Hex(Crc(head, item.bytes), 8) + " " + Escape(item.bytes, false);
}

std::optional<OutboxItem> Outbox::Unframe(std::string_view line) {
    // Eight fields before the bytes, each ended by a space.
    std::size_t at = 0;
    std::string_view fields[8];
    for (auto& field : fields) {
        const std::size_t space = line.find(' ', at);
        if (space == std::string_view::npos) {
            return std::nullopt;
        }
        field = line.substr(at, space - at);
        at = space + 1;
    }
    const std::string_view head = line.substr(0, at - fields[7].size() - 1);  // before the crc
    if (fields[0] != kMagic || fields[7].size() != 8) {
        return std::nullopt;
    }
    const auto kind = Number(fields[1], 10);
    const auto run = Number(fields[3], 16, 16);
    const auto seq = Number(fields[4], 10);
    const auto length = Number(fields[6], 10);
    const auto crc = Number(fields[7], 16, 8);
    auto pc = Unescape(fields[2]);
    auto target = Unescape(fields[5]);
    auto bytes = Unescape(line.substr(at));
    if (!kind || *kind > static_cast<std::uint64_t>(OutboxKind::HallOfFameEntry) || !run || !seq ||
        !length || !crc || !pc || !target || !bytes || *length != bytes->size() ||
        Crc(head, *bytes) != *crc) {
        return std::nullopt;
    }
    OutboxItem item;
    item.id = {std::move(*pc), *run, *seq};
    item.kind = static_cast<OutboxKind>(*kind);
    item.target = std::move(*target);
    item.bytes = std::move(*bytes);
    return item;
}

// --- The hold ---------------------------------------------------------------------------

// The outbox file open with its lock: of the file that is at the path now (one replaced
// while its lock was waited for is let go, and the new one taken).
class Outbox::Hold {
  public:
    // create: an outbox that is missing is made (to write in it); else nothing is held.
    explicit Hold(const Outbox& outbox, bool create = true) {
        if (create ? !MakeFolderIfMissing(outbox.folder_) : !FileExists(outbox.path_)) {
            return;
        }
        const std::int64_t start = SteadyMs();
        while (true) {
            File file = OpenOwnFile(outbox.path_, kReadWrite | kNoBlock | (create ? kCreate : 0u));
            if (!file.IsOpen()) {
                return;
            }
            const Error locked = file.TryLock();
            if (locked == Error::None || locked == Error::Unsupported) {
                const Look self = file.LookSelf();
                Look there;
                if (!self.Is(Kind::File)) {
                    return;
                }
                if (LookAt(outbox.path_, there) && there.identity.SameFile(self.identity)) {
                    file_ = std::move(file);
                    size_ = self.identity.size;
                    return;
                }
                continue;  // replaced (or set aside) meanwhile: the new one
            }
            if (locked != Error::WouldBlock || SteadyMs() - start > kHoldWaitMs) {
                return;
            }
            Sleep(2);
        }
    }
    bool Held() const { return file_.IsOpen(); }
    File& Handle() { return file_; }
    long long Size() const { return size_; }

  private:
    File file_;
    long long size_ = 0;
};

// --- Reading ----------------------------------------------------------------------------

struct Outbox::Read {
    bool readable = true;
    std::vector<OutboxItem> items;
};

Outbox::Read Outbox::ReadFile() const {
    Read read;
    Look look;
    if (!LookAt(path_, look)) {
        read.readable = Gone(LastError());  // none: nothing waits
        return read;
    }
    if (!look.Is(Kind::File) || look.identity.size > kLargestOutbox) {
        read.readable = false;
        return read;
    }
    std::set<OutboxId> seen;
    LineReader lines(path_, 0, false, kLongestItemLine);
    for (std::string_view line; lines.Next(line);) {
        if (auto item = Unframe(line); item && seen.insert(item->id).second) {
            read.items.push_back(std::move(*item));
        }
    }
    read.readable = lines.Status() != ReadStatus::Unreadable;
    return read;
}

// Under the hold: an outbox that cannot be read whole is kept aside under its own name,
// and the items that can be read from it wait in the outbox as before.
void Outbox::SetAsideIfUnreadable(std::optional<Hold>& hold) const {
    Look look;
    if (!LookAt(path_, look) || (look.Is(Kind::File) && look.identity.size <= kLargestOutbox)) {
        return;
    }
    const std::string aside = ProgramFiles::SetAsideName(name_, Stamp());
    if (Rewrite({}, aside)) {
        Told(aside);
        hold.reset();
        hold.emplace(*this, !inMemory_.empty());  // of the new outbox
    }
}

void Outbox::Told(const std::string& asideName) const {
    notice_ = MessoDaParte(folder_ + asideName);
}

// The items but those dropped, into a new file that takes the outbox's name. The file is
// streamed, whatever its size: a line too long to be an item is passed over.
bool Outbox::Rewrite(const std::vector<OutboxId>& dropped, const std::string& asideName) const {
    const std::set<OutboxId> drop(dropped.begin(), dropped.end());
    std::set<OutboxId> seen;
    std::string kept;
    Look look;
    const bool regular = LookAt(path_, look) && look.Is(Kind::File);
    if (regular) {
        LineReader lines(path_, 0, false, kLongestItemLine);
        for (std::string_view line; lines.Next(line);) {
            auto item = Unframe(line);
            if (!item || !seen.insert(item->id).second || drop.count(item->id) ||
                static_cast<long long>(kept.size()) > kLargestOutbox) {
                continue;
            }
            kept.append(line);
            kept += '\n';
        }
        if (lines.Status() == ReadStatus::Unreadable && asideName.empty()) {
            return false;
        }
    }
    if (!asideName.empty()) {
        const FolderHandle folder(folder_);
        // Kept as it was: a link to the same file where the disk makes one, else renamed
        // (another copy waiting for its hold then makes a new outbox, which the rename
        // below replaces only with what this one read: so the link comes first).
        if (!folder.IsOpen() || (!(regular && folder.Folder().Link(name_, asideName)) &&
                                 !folder.Folder().Rename(name_, asideName))) {
            return false;
        }
    }
    if (kept.empty() && asideName.empty()) {
        // Nothing waits: no outbox, as before anything waited (a copy waiting for this hold
        // finds the name gone and makes a new one).
        Step("drop:staged");
        const bool removed = RemoveFile(path_);
        Step("drop:renamed");
        return removed;
    }
    StagedSave save(path_, kept);
    Step("drop:staged");
    if (!save.Prepared() || !save.Commit()) {
        return false;
    }
    Step("drop:renamed");
    return true;
}

// --- Writing ----------------------------------------------------------------------------

bool Outbox::WriteItems(Hold& hold, const std::vector<OutboxItem>& items) const {
    if (!hold.Held()) {
        return false;
    }
    File& file = hold.Handle();
    const long long size = file.SeekEnd();
    if (size < 0) {
        return false;
    }
    std::string bytes;
    if (size > 0) {
        // After a line an earlier copy left torn, these start a line of their own.
        char last = '\n';
        if (file.ReadAt(size - 1, &last, 1) != 1) {
            return false;
        }
        if (last != '\n') {
            bytes += '\n';
        }
    }
    for (const OutboxItem& item : items) {
        bytes += Frame(item);
        bytes += '\n';
    }
    Step("enqueue:held");
    if (Hook()) {
        // Two writes, so that a test can end the process with half an item on the disk.
        const std::string first = bytes.substr(0, bytes.size() / 2);
        if (!file.WriteAll(first)) {
            return false;
        }
        Step("enqueue:half");
        bytes.erase(0, first.size());
    }
    if (!file.WriteAll(bytes)) {
        return false;
    }
    Step("enqueue:written");
    if (!file.Sync()) {
        return false;
    }
    Step("enqueue:synced");
    return true;
}

bool Outbox::FlushMemory(Hold& hold) const {
    if (inMemory_.empty()) {
        return true;
    }
    if (!WriteItems(hold, inMemory_)) {
        return false;
    }
    inMemory_.clear();
    return true;
}

bool Outbox::Enqueue(OutboxKind kind, std::string target, std::string bytes) {
    const std::lock_guard guard(mutex_);
    OutboxItem item{{pc_, run_, nextSeq_++}, kind, std::move(target), std::move(bytes)};
    if (item.bytes.size() > kLargestItem) {
        // Never made by the program (a game's log is a few kilobytes): kept whole in memory
        // would be no better than on the disk, so it is cut at the bound.
        item.bytes.resize(kLargestItem);
    }
    inMemory_.push_back(std::move(item));
    std::optional<Hold> hold;
    hold.emplace(*this);
    SetAsideIfUnreadable(hold);
    return FlushMemory(*hold);
}

std::vector<OutboxItem> Outbox::Pending() const {
    const std::lock_guard guard(mutex_);
    std::optional<Hold> hold;
    hold.emplace(*this, !inMemory_.empty());
    SetAsideIfUnreadable(hold);
    (void)FlushMemory(*hold);
    Read read = ReadFile();
    std::set<OutboxId> onDisk;
    for (const OutboxItem& item : read.items) {
        onDisk.insert(item.id);
    }
    for (const OutboxItem& item : inMemory_) {
        if (!onDisk.count(item.id)) {
            read.items.push_back(item);
        }
    }
    return std::move(read.items);
}

bool Outbox::Empty() const {
    return Pending().empty();
}

bool Outbox::Drop(const std::vector<OutboxId>& delivered) {
    if (delivered.empty()) {
        return true;
    }
    const std::lock_guard guard(mutex_);
    const std::set<OutboxId> gone(delivered.begin(), delivered.end());
    std::erase_if(inMemory_, [&gone](const OutboxItem& item) { return gone.count(item.id) > 0; });
    Hold hold(*this, false);
    if (!hold.Held()) {
        return !FileExists(path_);  // nothing on the disk: what was dropped was in memory
    }
    Step("drop:held");
    return Rewrite(delivered, {});
}

bool Outbox::NotSaved() const {
    const std::lock_guard guard(mutex_);
    return !inMemory_.empty();
}

std::optional<std::string> Outbox::TakeNotice() {
    const std::lock_guard guard(mutex_);
    return std::exchange(notice_, std::nullopt);
}

std::vector<std::string> Outbox::SetAside() const {
    std::vector<std::string> names = NamesIn(folder_, ProgramFiles::kSetAside);
    for (std::string& name : NamesIn(folder_, ProgramFiles::kSetAside, true)) {
        names.push_back(std::move(name));  // what stood in the outbox's place
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Outbox::AnswersAsRecords(const std::string& folder) const {
    std::map<std::string, std::string> records;
    for (const OutboxItem& item : Pending()) {
        if (item.kind == OutboxKind::Answer) {
            std::string& bytes = records[item.target];
            if (bytes.empty()) {
                bytes = std::string(RecordLine::Header()) + "\n";
            }
            bytes += item.bytes;
        }
    }
    bool all = MakeFolderIfMissing(folder);
    for (const std::string& name : NamesIn(folder, ProgramFiles::kProgressRecords)) {
        if (!records.count(name)) {
            RemoveFile(folder + name);  // delivered since
        }
    }
    for (const auto& [name, bytes] : records) {
        all = all && !SaveWholeFile(folder + name, bytes);
    }
    return all;
}

// --- An older version's spool -----------------------------------------------------------

namespace {

// A number for an imported item of its own: the file's name (FNV-1a, 39 bits) and the
// item's place in it (24 bits), so the items of one file come in order.
std::uint64_t ImportedSeq(const std::string& name, std::size_t place) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const unsigned char c : name) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    return ((hash & ((1ULL << 39) - 1)) << 24 | (place & ((1ULL << 24) - 1))) + 1;
}

// The lines of a text, each with its line end; a last part without one (being written when
// that copy ended) is left out.
std::vector<std::string> WholeLines(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
        out.emplace_back(text.substr(0, lf + 1));
        text.remove_prefix(lf + 1);
    }
    return out;
}

// The journal an older version kept beside a record's file in its spool while it delivered
// it: where in the record its bytes began, how many bytes came before its lines there (a
// line end, the column names), and its lines.
struct OlderJournal {
    long long at = 0;
    long long before = 0;
    std::string lines;
    static std::optional<OlderJournal> Of(const std::string& text) {
        const std::size_t first = text.find('\n');
        const std::size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
        if (second == std::string::npos) {
            return std::nullopt;
        }
        OlderJournal j;
        char* end = nullptr;
        j.at = std::strtoll(text.c_str(), &end, 10);
        j.before = std::strtoll(text.c_str() + first + 1, &end, 10);
        j.lines = text.substr(second + 1);
        return j.at >= 0 && j.before >= 0 ? std::optional(j) : std::nullopt;
    }
};

// How many of the lines that waited for a record (pending, whole lines with their ends, in
// order) a delivery of the older version cut short already put in the record at recordPath,
// by its journal's text; 0 without a journal or when it tells nothing of them.
std::size_t DeliveredByOlderJournal(const std::string& recordPath,
                                    const std::optional<std::string>& text,
                                    const std::vector<std::string>& pending) {
    const auto journal = text ? OlderJournal::Of(*text) : std::nullopt;
    if (!journal) {
        return 0;
    }
    const std::vector<std::string> sent = WholeLines(journal->lines);
    const ReadOnlyFile file(recordPath);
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
    // Only when what waited still began with them: a journal left behind after its spool
    // went tells nothing of what waits now.
    if (k > pending.size() ||
        !std::equal(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(k), pending.begin())) {
        return 0;
    }
    return k;
}

}  // namespace

std::size_t Outbox::ImportOlderSpool(const std::string& classRecordFolder) {
    // The old files and the class folder are read first, without the outbox's hold: an
    // Enqueue never waits on the share.
    struct Old {
        std::string name;
        std::vector<OutboxItem> items;
        std::vector<std::string> remove;  // the file and its journal
    };
    std::vector<Old> olds;
    std::vector<std::string> unreadable;
    const auto item = [this](OutboxKind kind, const std::string& name, std::size_t place,
                             std::string bytes) {
        return OutboxItem{{pc_, 0, ImportedSeq(name, place)}, kind, name, std::move(bytes)};
    };
    const auto read = [&](const std::string& name) -> std::optional<std::string> {
        FileBytes file = ReadWholeFile(folder_ + name);
        if (file.status != ReadStatus::Read) {
            if (file.status == ReadStatus::Unreadable) {
                unreadable.push_back(name);
            }
            return std::nullopt;
        }
        return std::move(file.bytes);
    };
    for (const std::string& name : NamesIn(folder_, ProgramFiles::kProgressRecords)) {
        const auto bytes = read(name);
        if (!bytes) {
            continue;
        }
        const std::string journalName = ProgramFiles::JournalName(name);
        const FileBytes journal = ReadWholeFile(folder_ + journalName);
        const std::optional<std::string> journalText =
            journal.status == ReadStatus::Read ? std::optional(journal.bytes) : std::nullopt;
        // A last line without its end was being written when that copy ended: no answer.
        const std::vector<std::string> lines = WholeLines(*bytes);
        const std::string record = classRecordFolder + name;
        std::size_t delivered = DeliveredByOlderJournal(record, journalText, lines);
        if (delivered == 0 && !journalText && !lines.empty()) {
            // A version that kept no journal: delivered when the record ends with them.
            std::string whole;
            for (const std::string& line : lines) {
                whole += line;
            }
            const ReadOnlyFile there(record);
            if (there.Status() == ReadStatus::Read &&
                there.Size() >= static_cast<long long>(whole.size()) &&
                there.ReadAt(there.Size() - static_cast<long long>(whole.size()), whole.size()) ==
                    whole) {
                delivered = lines.size();
            }
        }
        Old old{name, {}, {name, journalName}};
        for (std::size_t i = delivered; i < lines.size(); ++i) {
            if (lines[i].find('\0') != std::string::npos) {
                continue;  // NUL bytes: no answer
            }
            old.items.push_back(item(OutboxKind::Answer, name, i, lines[i]));
        }
        olds.push_back(std::move(old));
    }
    const auto whole = [&](const char* wildcard, OutboxKind kind) {
        for (const std::string& name : NamesIn(folder_, wildcard)) {
            if (auto bytes = read(name)) {
                olds.push_back({name, {item(kind, name, 0, std::move(*bytes))}, {name}});
            }
        }
    };
    whole(ProgramFiles::kGameLogs, OutboxKind::GameLog);
    whole(ProgramFiles::kTrainingLogs, OutboxKind::TrainingLines);
    if (const auto entries = read(ProgramFiles::kHallOfFameName)) {
        Old old{ProgramFiles::kHallOfFameName, {}, {ProgramFiles::kHallOfFameName}};
        const std::vector<std::string> lines = SplitTextLines(*entries);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].empty()) {
                old.items.push_back(item(OutboxKind::HallOfFameEntry, ProgramFiles::kHallOfFameName,
                                         i, lines[i] + "\r\n"));
            }
        }
        olds.push_back(std::move(old));
    }
    if (olds.empty() && unreadable.empty()) {
        return 0;
    }
    const std::lock_guard guard(mutex_);
    Hold hold(*this);
    if (!hold.Held()) {
        return 0;
    }
    const FolderHandle folder(folder_);
    for (const std::string& name : unreadable) {
        const std::string aside = ProgramFiles::SetAsideName(name, Stamp());
        if (folder.IsOpen() && folder.Folder().Rename(name, aside)) {
            Told(aside);
        }
    }
    // What an import cut short already added is not added again.
    std::set<OutboxId> there;
    for (const OutboxItem& it : ReadFile().items) {
        there.insert(it.id);
    }
    std::vector<OutboxItem> adding;
    for (Old& old : olds) {
        for (OutboxItem& it : old.items) {
            if (there.insert(it.id).second) {
                adding.push_back(std::move(it));
            }
        }
    }
    if (!adding.empty() && !WriteItems(hold, adding)) {
        return 0;  // the old files stay for the next try
    }
    for (const Old& old : olds) {
        for (const std::string& name : old.remove) {
            RemoveFile(folder_ + name);
        }
    }
    return adding.size();
}

}  // namespace Numerella
