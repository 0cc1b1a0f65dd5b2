#include "Conoscenze.h"

#include <algorithm>

namespace Numerella {

Conoscenze::Identita Conoscenze::IdentitaDi(const std::string& player) const {
    Identita now;
    for (const std::string& path : record_.FilesFor(player)) {
        now[path] = IdentityOf(path);
    }
    return now;
}

// The file as it was at the end of the last reading: the same file, of the same size (a
// last line still being written is read again once it grew, not before).
bool Conoscenze::Intera(const Letto& held, const FileIdentity& now) {
    if (now.size < 0) {
        return held.file.size < 0;
    }
    return now.SameFile(held.file) && now.size == held.file.size;
}

bool Conoscenze::Intera(const Conoscenza& c, const Identita& now) {
    if (c.files.size() != now.size()) {
        return false;
    }
    return std::all_of(now.begin(), now.end(), [&c](const auto& file) {
        const auto held = c.files.find(file.first);
        return held != c.files.end() && Intera(held->second, file.second);
    });
}

Conoscenze::Conoscenza Conoscenze::Aggiorna(Conoscenza c, const Identita& now,
                                            const std::string& player) {
    std::vector<std::string> changed;
    bool sameFiles = c.files.size() == now.size();
    for (const auto& [path, identity] : now) {
        const auto held = c.files.find(path);
        if (held == c.files.end()) {
            sameFiles = false;
        } else if (!Intera(held->second, identity)) {
            changed.push_back(path);
        }
    }
    // Reads a file from where its reading ended; a file missing or that cannot be read
    // is looked at again once it changes.
    const auto readFrom = [&player, &now](Letto& l, const std::string& path,
                                          const std::function<void(const Attempt&)>& take) {
        long long end = l.letti;
        FileIdentity read;
        if (ProgressRecord::ForEachInFileFrom(path, player, l.letti, take, end, read) ==
            ReadStatus::Read) {
            l = {end, read};
        } else {
            l.file = now.at(path);
        }
    };
    if (sameFiles && changed.empty()) {
        return c;
    }
    if (sameFiles && changed.size() == 1) {
        Letto& held = c.files[changed.front()];
        const FileIdentity& identity = now.at(changed.front());
        if (held.letti == 0 || (identity.SameFile(held.file) && identity.size >= held.letti)) {
            readFrom(held, changed.front(), [&c](const Attempt& t) { c.progresso.Add(t); });
            return c;
        }
    }
    // All of it again. Several PCs' files are merged by time, as one record, read as
    // streams: memory holds a piece of each file, never a record.
    Conoscenza fresh;
    std::vector<RecordReader> readers;
    std::vector<std::string> paths;
    for (const auto& [path, identity] : now) {
        readers.emplace_back(path, player, 0, true);
        paths.push_back(path);
    }
    ProgressRecord::Merge(readers, [&fresh](const Attempt& t) { fresh.progresso.Add(t); });
    for (std::size_t i = 0; i < readers.size(); ++i) {
        Letto& l = fresh.files[paths[i]];
        if (readers[i].Status() == ReadStatus::Read) {
            l = {readers[i].End(), readers[i].Identity()};
        } else {
            l.file = now.at(paths[i]);  // looked at again once it changes
        }
    }
    return fresh;
}

const Progresso& Conoscenze::Di(const std::string& player) {
    Conoscenza& held = conoscenze_[player];
    const Identita now = IdentitaDi(player);
    if (!Intera(held, now)) {
        held = Aggiorna(std::move(held), now, player);
    }
    return held.progresso;
}

// When the attempt's line went alone right where what is held ends (and not a line of a
// later answer, delivered by an earlier job from the spool), it is taken as it was written,
// with no reading; otherwise (another copy or PC appended meanwhile, lines that waited
// went with it) the next look reads what is lacking.
void Conoscenze::Scritta(const Attempt& attempt) {
    const auto& written = record_.LastWritten();
    const auto known = conoscenze_.find(attempt.player);
    if (known == conoscenze_.end() || !written ||
        written->line != ProgressRecord::Line(attempt) + "\n" ||
        !record_.Waiting(attempt.player).empty()) {
        return;
    }
    const auto held = known->second.files.find(record_.PathFor(attempt.player));
    if (held == known->second.files.end()) {
        return;
    }
    Letto& l = held->second;
    const bool fromNothing = l.letti == 0 && l.file.size < 0;
    if ((fromNothing || written->file.SameFile(l.file)) && written->from == l.letti) {
        known->second.progresso.Add(attempt);
        l = {written->to, written->file};
        l.file.size = written->to;
    }
}

}  // namespace Numerella
