#include "HallOfFame.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <chrono>

#include "store/FileLock.h"
#include "store/FileStore.h"
#include "store/PcFolders.h"
#include "support/MyPro.h"
#include "support/Text1252.h"
#include "support/WallClock.h"

namespace Numerella {

using namespace MyPro;

HallOfFame::HallOfFame(std::string filePath)
    : path_(std::move(filePath)),
      collator_(std::make_unique<QCollator>(QLocale(QLocale::Italian, QLocale::Italy))) {
    collator_->setCaseSensitivity(Qt::CaseInsensitive);
    collator_->setIgnorePunctuation(false);
    collator_->setNumericMode(false);
}

HallOfFame::Entry HallOfFame::MakeEntry(const std::string& line) const {
    return Entry{QString::fromUtf8(Cp1252ToUtf8(line)), line};
}

// Whole-line comparison. Direct comparisons beat sort keys here: ICU's comparison has a
// fast path for Latin text, while building a key per line costs more than sorting.
int HallOfFame::Compare(const Entry& a, const Entry& b) const {
    return collator_->compare(a.text, b.text);
}

void HallOfFame::Load() {
    entries_.clear();
    added_.clear();
    inOwnFile_ = 0;
    cleared_ = false;
    unreadable_ = false;
    const FileBytes file = ReadWholeFile(path_);
    if (file.status == ReadStatus::Unreadable) {
        unreadable_ = true;
        return;
    }
    LoadBytes(file.bytes);
    TakeThePcsEntries();
}

void HallOfFame::Refresh() {
    if (cleared_ || unreadable_) {
        return;
    }
    const FileBytes file = ReadWholeFile(path_);
    if (file.status == ReadStatus::Unreadable) {
        return;
    }
    std::vector<std::string> added = std::move(added_);
    const std::size_t inOwnFile = inOwnFile_;
    LoadBytes(file.bytes);
    TakeThePcsEntries();
    for (const std::string& line : added) {
        Insert(line);
    }
    added_ = std::move(added);
    inOwnFile_ = inOwnFile;
}

void HallOfFame::LoadBytes(const std::string& bytes) {
    const std::vector<std::string> lines = SplitTextLines(bytes);
    // Validate, then install: the lines are ordered apart and replace the list at the end.
    // A stable sort keeps the first of equal lines, as adding them one by one would.
    std::vector<Entry> loaded;
    loaded.reserve(lines.size());
    for (const std::string& line : lines) {
        loaded.push_back(MakeEntry(line));
    }
    auto less = [this](const Entry& a, const Entry& b) { return Compare(a, b) < 0; };
    // In a class folder equal lines are the entries of two games and are both kept;
    // otherwise an equal line is dropped.
    const bool counted = Counted();
    auto outOfOrder = [this, counted](const Entry& a, const Entry& b) {
        return counted ? Compare(a, b) > 0 : Compare(a, b) >= 0;
    };
    // A file the program wrote is already in order: one pass tells.
    if (std::adjacent_find(loaded.begin(), loaded.end(), outOfOrder) != loaded.end()) {
        std::stable_sort(loaded.begin(), loaded.end(), less);
        auto equal = [this](const Entry& a, const Entry& b) { return Compare(a, b) == 0; };
        if (!counted) {
            loaded.erase(std::unique(loaded.begin(), loaded.end(), equal), loaded.end());
        }
    }
    // What the next save would lose (lines after a NUL, lines equal to another) is kept
    // in a copy of the file before that save.
    backup_.Loaded(bytes, bytes.find('\0') != std::string::npos || loaded.size() < lines.size());
    entries_ = std::move(loaded);
}

bool HallOfFame::Insert(const std::string& line) {
    Entry entry = MakeEntry(line);
    auto less = [this](const Entry& a, const Entry& b) { return Compare(a, b) < 0; };
    auto it = std::lower_bound(entries_.begin(), entries_.end(), entry, less);
    if (it != entries_.end() && Compare(*it, entry) == 0) {
        return false;
    }
    entries_.insert(it, std::move(entry));
    return true;
}

bool HallOfFame::Add(const std::string& line) {
    if (!Insert(line)) {
        return false;
    }
    added_.push_back(line);
    return true;
}

void HallOfFame::InClassFolder(std::string ownFolder, std::string classFolder) {
    ownFolder_ = std::move(ownFolder);
    classFolder_ = std::move(classFolder);
}

std::vector<std::string> HallOfFame::PcsEntryFiles() {
    std::vector<std::string> files;
    guardate_ = 0;
    if (classFolder_.empty()) {
        return files;
    }
    const std::int64_t now = steadyMs_ ? steadyMs_() : SteadyMillis();
    const FileIdentity folder = IdentityOf(classFolder_ + ProgramFiles::kRecordsOfThePcs);
    if (!pcs_.listate || folder.mtimeNs != pcs_.mtimeNs || now - pcs_.listateAlle >= kSenzaVociMs) {
        pcs_.cartelle = PcFoldersOf(classFolder_);
        pcs_.mtimeNs = folder.mtimeNs;
        pcs_.listateAlle = now;
        pcs_.listate = true;
        pcs_.senzaVoci.clear();  // another PC may have come: every folder is looked into
    }
    for (const std::string& pc : pcs_.cartelle) {
        // This PC's own folder is always looked into: its entries may have come since.
        const auto empty = pcs_.senzaVoci.find(pc);
        if (pc != ownFolder_ && empty != pcs_.senzaVoci.end() &&
            now - empty->second < kSenzaVociMs) {
            continue;
        }
        ++guardate_;
        if (FileExists(pc + kOwnEntries)) {
            files.push_back(pc + kOwnEntries);
            pcs_.senzaVoci.erase(pc);
        } else if (empty == pcs_.senzaVoci.end()) {
            pcs_.senzaVoci.emplace(pc, now);
        } else {
            empty->second = now;
        }
    }
    // This PC's own file, even when the PCs' folders were listed before its folder came.
    if (!ownFolder_.empty() &&
        std::find(pcs_.cartelle.begin(), pcs_.cartelle.end(), ownFolder_) == pcs_.cartelle.end() &&
        FileExists(ownFolder_ + kOwnEntries)) {
        files.push_back(ownFolder_ + kOwnEntries);
    }
    return files;
}

// Each PC's own file holds that PC's entries, and the shared file every PC's (as the
// file server showed it to the PC that saved it last): an entry is held as many times as
// the shared file holds it, or as the PCs' files together do, whichever is more.
void HallOfFame::TakeThePcsEntries() {
    std::vector<Entry> theirs;
    for (const std::string& path : PcsEntryFiles()) {
        for (const std::string& line :
             SplitTextLines(ReadWholeFile(path, kLargestOwnEntries).bytes)) {
            theirs.push_back(MakeEntry(line));
        }
    }
    auto less = [this](const Entry& a, const Entry& b) { return Compare(a, b) < 0; };
    std::stable_sort(theirs.begin(), theirs.end(), less);
    for (auto group = theirs.begin(); group != theirs.end();) {
        const auto groupEnd = std::upper_bound(group, theirs.end(), *group, less);
        const auto [heldFrom, heldTo] =
            std::equal_range(entries_.begin(), entries_.end(), *group, less);
        const auto held = heldTo - heldFrom;
        const auto wanted = Counted() ? groupEnd - group : 1;
        if (wanted > held) {
            entries_.insert(heldTo, group + held, group + wanted);
        }
        group = groupEnd;
    }
}

std::optional<std::string> HallOfFame::WriteOwnEntries() {
    if (inOwnFile_ >= added_.size()) {
        return std::nullopt;
    }
    // The PCs' folder and this PC's are made when missing, never the class folder itself,
    // which is missing when the share is not mounted.
    if (!MakeFolderIfMissing(classFolder_ + ProgramFiles::kRecordsOfThePcs) ||
        !MakeFolderIfMissing(ownFolder_)) {
        return CannotCreate(path_);
    }
    AppendFile own(ownFolder_ + kOwnEntries);
    const std::vector<std::string> lines(added_.begin() + static_cast<std::ptrdiff_t>(inOwnFile_),
                                         added_.end());
    if (!own.IsOpen() || !own.Write((own.EndsLine() ? "" : "\r\n") + JoinCrLf(lines)) ||
        !own.Sync()) {
        return CannotCreate(path_);
    }
    inOwnFile_ = added_.size();
    return std::nullopt;
}

void HallOfFame::Clear() {
    entries_.clear();
    added_.clear();
    inOwnFile_ = 0;
    cleared_ = true;
}

std::string HallOfFame::BloccoNonValido() const {
    return kBloccoNonValido + Utf8ToCp1252(LockPath()) + kBloccoDaTogliere;
}

std::string HallOfFame::CannotRead() const {
    return "Cannot read file " + Utf8ToCp1252(path_) +
           "\r\nThe hall of fame is not saved until the program is restarted, so that its "
           "lines are not lost.";
}

std::optional<std::string> HallOfFame::Save(const std::function<void(std::int64_t ms)>& pause) {
    // In a class folder the entries added go to this PC's own file first. Once they are
    // there they are kept, and the hall of fame shows them: a shared file that cannot be
    // written now (other PCs holding its lock, a file server's client that shows it as it
    // was) takes them at a later save, and that is no error to tell.
    const bool kept = !ownFolder_.empty() && !cleared_;
    if (kept) {
        if (auto error = WriteOwnEntries()) {
            return error;
        }
    }
    const auto failed = [kept](std::optional<std::string> error) {
        return kept ? std::nullopt : std::move(error);
    };
    if (unreadable_) {
        return failed(CannotRead());
    }
    // Two copies of the program save one after the other. A save holds the lock for a few
    // milliseconds, so a copy is waited for up to ten seconds (a slow or shared disk)
    // before the error box; the caller's pause keeps its window painted meanwhile.
    FileLock lock(LockPath());
    switch (lock.Take(kLockWaitMs, pause)) {
        case FileLock::Outcome::Taken:
        case FileLock::Outcome::NoRight:  // the save below then fails the same way
            break;
        case FileLock::Outcome::Refused:  // no lock can ever be made there: at once
            // In a class folder the child's PC is told what stands in the way; the
            // program's own hall of fame keeps its error box.
            return classFolder_.empty() ? CannotCreate(path_) : BloccoNonValido();
        case FileLock::Outcome::Busy:
            return failed(CannotCreate(path_));
    }
    if (!cleared_) {
        const FileBytes file = ReadWholeFile(path_);
        if (file.status == ReadStatus::Unreadable) {
            return failed(CannotRead());
        }
        // The file as it is now, its copy included when loading it drops anything.
        const std::vector<std::string> mine = std::move(added_);
        LoadBytes(file.bytes);
        for (const std::string& line : mine) {
            Add(line);
        }
        TakeThePcsEntries();
    } else {
        return SaveCleared();
    }
    if (auto error = backup_.Write(BackupPath())) {
        return failed(std::move(error));  // no save without the copy
    }
    if (auto error = SaveWholeFile(path_, JoinCrLf(Lines()))) {
        return failed(std::move(error));
    }
    added_.clear();
    inOwnFile_ = 0;
    cleared_ = false;
    return std::nullopt;
}

// Emptied on purpose: the PCs' own entries go too, or they would come back. All or
// nothing: each file is written beside itself first, and none is put in place unless the
// shared file can be. A PC's file that cannot be emptied (another account's folder, a file
// that is no regular file) keeps its entries, which the list goes on showing, and is named.
// Whatever fails, the list is what the files hold.
std::optional<std::string> HallOfFame::SaveCleared() {
    std::vector<std::unique_ptr<StagedSave>> pcs;
    std::vector<std::string> kept;
    for (const std::string& path : PcsEntryFiles()) {
        auto save = std::make_unique<StagedSave>(path, std::string());
        if (save->Prepared()) {
            pcs.push_back(std::move(save));
            continue;
        }
        kept.push_back(path.substr(std::min(path.size(), classFolder_.size())));
        for (const std::string& line :
             SplitTextLines(ReadWholeFile(path, kLargestOwnEntries).bytes)) {
            Insert(line);
        }
    }
    std::optional<std::string> error = backup_.Write(BackupPath());
    StagedSave shared(path_, error ? std::string() : JoinCrLf(Lines()));
    if (!error && !shared.Prepared()) {
        error = CannotCreate(path_);
    }
    if (error) {
        Load();  // nothing was emptied: the list shows the files again
        return error;
    }
    // The shared file first: when it cannot be put in place, nothing is.
    if (!shared.Commit()) {
        Load();
        return CannotCreate(path_);
    }
    for (auto& save : pcs) {
        if (!save->Commit()) {
            kept.push_back(save->Path().substr(std::min(save->Path().size(), classFolder_.size())));
        }
    }
    added_.clear();
    inOwnFile_ = 0;
    cleared_ = false;
    if (kept.empty()) {
        return std::nullopt;
    }
    std::string text = kNonSvuotati;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        text += (i ? ", " : "") + Utf8ToCp1252(Mostrabile(kept[i]));
    }
    Load();  // the list as the files hold it now
    return text;
}

std::vector<std::string> HallOfFame::Lines() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) {
        out.push_back(e.line);
    }
    return out;
}

std::vector<std::string> HallOfFame::PageLines() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    std::int32_t rank = 0;
    for (const Entry& e : entries_) {
        out.push_back(SpaziSinistra(++rank, 3) + ") " + DaPosizione(e.line, 5));
    }
    return out;
}

}  // namespace Numerella
