/*
 * Lists progressi/ in a class folder and sorts what it finds into PC folders, returned as paths
 * under classFolder, and the rest, told with a reason through skipped when the caller passes one.
 */
#include "PcFolders.h"

#include "store/ClassRoot.h"
#include "store/FileStore.h"
#include "store/ProgramFiles.h"
#include "support/Text1252.h"

namespace Numerella {

std::vector<std::string> PcFoldersOf(const std::string& classFolder,
                                     std::vector<std::string>* skipped) {
    const std::string pcs = classFolder + ProgramFiles::kRecordsOfThePcs;
    std::vector<std::string> out;
    Platform::Look classe;
    const bool known = LookAt(classFolder, classe);
    for (const FolderEntry& e : EntriesIn(pcs, true)) {
        if (e.name.front() == '.') {
            continue;  // hidden, as the file managers hide it
        }
        Platform::Look pc;
        pc.uid = e.uid;
        pc.gid = e.gid;
        // The first reason that applies wins: a link is told as a link whoever owns it, and owners
        // are compared only for real folders. A null pointer means the entry is accepted.
        const char* why = e.kind == FolderEntry::Link     ? ProgramFiles::kCollegamento
                          : e.kind != FolderEntry::Folder ? ProgramFiles::kNonCartella
                          : known && !ClassRoot::OfTheClass(pc, classe) ? ProgramFiles::kEstranea
                                                                        : nullptr;
        if (!why) {
            out.push_back(pcs + e.name + "/");
        } else if (skipped) {
            skipped->push_back(std::string(ProgramFiles::kRecordsOfThePcs) + Mostrabile(e.name) +
                               ": " + why);
        }
    }
    return out;
}

}  // namespace Numerella
