#include "RecordCache.h"

#include <algorithm>
#include <optional>

namespace Numerella {

FileIdentities RecordCache::FilesOf(const std::string& player) const {
    FileIdentities now;
    for (const std::string& path : record_.FilesFor(player)) {
        now[path] = IdentityOf(path);
    }
    return now;
}

namespace {

// The file as it was at the end of the last reading: the same file, of the same size (a
// last line still being written is read again once it grew, not before).
bool Whole(const ReadMark& held, const FileIdentity& now) {
    if (now.size < 0) {
        return held.file.size < 0;
    }
    return now.SameFile(held.file) && now.size == held.file.size;
}

// Reads the file from where its reading ended.
void ReadFrom(ReadMark& l, const std::string& path, const FileIdentity& now,
              const std::string& player, const std::function<void(const Attempt&)>& take) {
    RecordReader reader(path, player, l.bytes, true);
    for (Attempt t; reader.Next(t);) {
        take(t);
    }
    if (reader.Status() == ReadStatus::Read) {
        l = {reader.End(), reader.Identity()};
    } else {
        l.file = now;
    }
}

}  // namespace

void CatchUp(ReadMarks& held, const FileIdentities& now, const std::string& player,
             const std::function<void()>& restart,
             const std::function<void(const Attempt&)>& take) {
    std::vector<std::string> changed;
    bool sameFiles = held.size() == now.size();
    for (const auto& [path, identity] : now) {
        const auto h = held.find(path);
        if (h == held.end()) {
            sameFiles = false;
        } else if (!Whole(h->second, identity)) {
            changed.push_back(path);
        }
    }
    if (sameFiles && changed.empty()) {
        return;
    }
    if (sameFiles && changed.size() == 1) {
        ReadMark& l = held[changed.front()];
        const FileIdentity& identity = now.at(changed.front());
        if (l.bytes == 0 || (identity.SameFile(l.file) && identity.size >= l.bytes)) {
            ReadFrom(l, changed.front(), identity, player, take);
            return;
        }
    }
    restart();
    held.clear();
    std::vector<RecordReader> readers;
    std::vector<std::string> paths;
    for (const auto& [path, identity] : now) {
        readers.emplace_back(path, player, 0, true);
        paths.push_back(path);
    }
    ProgressRecord::Merge(readers, take);
    for (std::size_t i = 0; i < readers.size(); ++i) {
        ReadMark& l = held[paths[i]];
        if (readers[i].Status() == ReadStatus::Read) {
            l = {readers[i].End(), readers[i].Identity()};
        } else {
            l.file = now.at(paths[i]);  // looked at again once it changes
        }
    }
}

const Progresso& RecordCache::Of(const std::string& player, std::int32_t secondi) {
    Entry& held = entries_[player];
    if (held.progresso.Secondi() != secondi) {
        held = {};
        held.progresso = Progresso(secondi);
    }
    const FileIdentities now = FilesOf(player);
    CatchUp(
        held.files, now, player, [&held, secondi] { held.progresso = Progresso(secondi); },
        [&held](const Attempt& t) { held.progresso.Add(t); });
    return held.progresso;
}

bool RecordCache::Of(const std::string& player, std::int32_t secondi,
                     const std::function<bool()>& reached, Progresso& out) {
    const auto known = entries_.find(player);
    if (!reached()) {
        out = known != entries_.end() ? known->second.progresso : Progresso(secondi);
        return false;
    }
    // A listing of a folder that went meanwhile finds no file: the copy is put back.
    std::optional<Entry> before;
    if (known != entries_.end()) {
        before = known->second;
    }
    out = Of(player, secondi);
    if (reached()) {
        return true;
    }
    if (before) {
        entries_[player] = *before;
        out = before->progresso;
    } else {
        entries_.erase(player);
        out = Progresso(secondi);
    }
    return false;
}

// When the attempt's line went alone right where what is held ends (and not a line of a
// later answer, delivered by an earlier job from the spool), it is taken as it was written,
// with no reading; otherwise (another copy or PC appended meanwhile, lines that waited
// went with it) the next look reads what is lacking.
void RecordCache::Written(const Attempt& attempt) {
    const auto& written = record_.LastWritten();
    const auto known = entries_.find(attempt.player);
    if (known == entries_.end() || !written || written->line != RecordLine::Of(attempt) + "\n" ||
        !record_.Waiting(attempt.player).empty()) {
        return;
    }
    const auto held = known->second.files.find(record_.PathFor(attempt.player));
    if (held == known->second.files.end()) {
        return;
    }
    ReadMark& l = held->second;
    const bool fromNothing = l.bytes == 0 && l.file.size < 0;
    if ((fromNothing || written->file.SameFile(l.file)) && written->from == l.bytes) {
        known->second.progresso.Add(attempt);
        l = {written->to, written->file};
        l.file.size = written->to;
    }
}

}  // namespace Numerella
