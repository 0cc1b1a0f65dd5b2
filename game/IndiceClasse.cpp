/*
 * Keeps the names of a class's children, and the record files they come from, by looking at the
 * class folder and at the PC folders under it without listing what has not changed. Aggiorna does
 * the work: it has Guarda decide, folder by folder, whether a listing is due, reads a player's
 * name from files not yet identified, then rebuilds the names and tells whether they differ.
 * Records, CartelleConRecord and Trova answer from what the last Aggiorna left and touch no disk,
 * so they are empty before the first call.
 */
#include "IndiceClasse.h"

#include <algorithm>

#include "store/Alunni.h"
#include "store/FileStore.h"
#include "store/PcFolders.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"

namespace Numerella {

IndiceClasse::IndiceClasse(std::string cartella, std::function<std::int64_t()> steadyMs)
    : cartella_(std::move(cartella)), steadyMs_(std::move(steadyMs)) {}

// Tells whether the folder must be listed, noting in c when it was looked at. A modification time
// first seen at 1000 leads to a listing on each look, until one has been made at 1000 +
// kAssestamentoMs or later: a file added just after a listing may leave the folder's time
// unchanged.
bool IndiceClasse::Guarda(const std::string& path, Cartella& c, std::int64_t now) const {
    c.guardataAlle = now;
    const FileIdentity id = IdentityOf(path);
    if (!c.listata || id.mtimeNs != c.mtimeNs) {
        c.mtimeNs = id.mtimeNs;
        c.vistaDal = now;
    } else if (c.listataAlle - c.vistaDal >= kAssestamentoMs) {
        return false;  // listed once its time had settled: nothing new since
    }
    c.listata = true;
    c.listataAlle = now;
    return true;
}

bool IndiceClasse::Aggiorna() {
    const std::int64_t now = steadyMs_();
    listate_ = 0;
    guardate_ = 1;
    const std::string pcs = cartella_ + ProgramFiles::kRecordsOfThePcs;
    const bool pcsChanged = Guarda(pcs, pcs_, now);
    if (pcsChanged) {
        ++listate_;
        std::map<std::string, Cartella> seen;
        // The entries of folders still present are moved over with their timings and names, so
        // they are not read again.
        seen[cartella_] = std::move(cartelle_[cartella_]);
        saltate_.clear();
        for (const std::string& pc : PcFoldersOf(cartella_, &saltate_)) {
            seen[pc] = std::move(cartelle_[pc]);
        }
        cartelle_ = std::move(seen);  // a PC's folder that went takes its children with it
    }
    for (auto& [path, c] : cartelle_) {
        const bool settled = c.listata && c.listataAlle - c.vistaDal >= kAssestamentoMs;
        // A settled folder without records is looked at again only after kVuoteMs, unless the list
        // of PCs has just changed.
        if (settled && c.records.empty() && !pcsChanged && now - c.guardataAlle < kVuoteMs) {
            continue;
        }
        ++guardate_;
        if (!Guarda(path, c, now)) {
            continue;
        }
        ++listate_;
        // Built anew from the files found, so deleted ones drop out. A file that gave no name is
        // tried again at each listing.
        std::map<std::string, std::optional<std::string>> records;
        for (const std::string& f : NamesIn(path, ProgramFiles::kProgressRecords)) {
            const auto held = c.records.find(f);
            // A record's first line does not change: a file met before is not read again.
            // A file too large for a record names nobody, as the class's view skips it.
            if (held != c.records.end() && held->second) {
                records[f] = held->second;
            } else if (IdentityOf(path + f).size <= ProgressRecord::kLargestInClass) {
                records[f] = ProgressRecord::FirstPlayerIn(path + f);
            } else {
                records[f] = std::nullopt;
            }
        }
        c.records = std::move(records);
    }
    // A child's spelling is the one of the first record by file name (then by folder).
    std::map<std::string, std::vector<const std::string*>> byFile;
    for (const auto& [path, c] : cartelle_) {
        for (const auto& [file, player] : c.records) {
            if (player) {
                byFile[file].push_back(&*player);
            }
        }
    }
    std::map<std::string, std::string> perChiave;
    for (const auto& [file, players] : byFile) {
        for (const std::string* player : players) {
            if (NomeDigitabile(*player)) {
                // emplace leaves a key already present alone, which is what makes the first
                // spelling win.
                perChiave.emplace(ChiaveAlunno(*player), SenzaSpaziAttorno(*player));
            }
        }
    }
    // A further record of a known child leaves the names equal: the result is false, although
    // Records() has grown.
    if (perChiave == perChiave_) {
        return false;
    }
    perChiave_ = std::move(perChiave);
    nomi_.clear();
    for (const auto& [key, name] : perChiave_) {
        nomi_.push_back(name);
    }
    std::stable_sort(nomi_.begin(), nomi_.end(), ComeUnaPersona());
    return true;
}

// Includes the files that gave no player's name.
std::vector<std::string> IndiceClasse::Records() const {
    std::vector<std::string> out;
    for (const auto& [path, c] : cartelle_) {
        for (const auto& [file, player] : c.records) {
            out.push_back(path + file);
        }
    }
    return out;
}

std::vector<std::string> IndiceClasse::CartelleConRecord() const {
    std::vector<std::string> out;
    for (const auto& [path, c] : cartelle_) {
        if (path != cartella_ && !c.records.empty()) {
            out.push_back(path);
        }
    }
    return out;
}

// Gives the spelling held for the child whose key matches, which may differ from the one passed
// in.
std::optional<std::string> IndiceClasse::Trova(const std::string& name) const {
    const auto it = perChiave_.find(ChiaveAlunno(name));
    if (it == perChiave_.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace Numerella
