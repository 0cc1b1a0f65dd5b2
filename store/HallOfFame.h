// The hall of fame: fixed-width entry lines kept in ranking order, and their file.
//
// The first three characters of a line are a key computed from the final score, so the
// ranking is simply the order of whole lines under a locale-aware, case-insensitive
// comparison (Italian collation: the space sorts before the digits, the digits in their
// order, "Anna" equals "anna", "Élodie" sorts with E). A line that compares equal to one
// already held is dropped when it is added; in a class folder the equal lines of a file
// (two games' entries, delivered once each by store/ClassDelivery) are all kept.
#pragma once

#include <QCollator>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/FileLock.h"
#include "store/FileStore.h"
#include "store/HallOfFameLine.h"
#include "store/PcFolders.h"
#include "store/ProgramFiles.h"

namespace Numerella {

class HallOfFame {
  public:
    explicit HallOfFame(std::string filePath);

    // Loads the file, replacing what is held. A missing file gives an empty list. A file
    // that exists but cannot be read gives an empty list too, and then the list is never
    // saved in this run, so the lines on disk are not replaced by a shorter list.
    void Load();
    // The same from the file's bytes (as read). Loading stops at the first NUL, as the
    // program always has; when that or merging equal lines drops anything, the first
    // save of the run first keeps the file as it was at BackupPath().
    void LoadBytes(const std::string& bytes);
    // Reads the file (and the PCs' files) again as Load does, keeping the lines added and
    // not saved yet and an emptying not saved yet; a file that cannot be read now leaves
    // what is held as it is.
    void Refresh();
    std::string BackupPath() const { return ProgramFiles::BackupPath(path_); }

    std::string LockPath() const { return ProgramFiles::LockPath(path_); }

    // With a class folder, whose file server may show the shared file to one PC as it was
    // seconds ago (a save made from that would leave another PC's entry out): every entry
    // this PC makes is first appended to its own file in ownFolder, which only it writes
    // (ProgramFiles::ClassRecordFolder), and every load and save takes the entries of
    // every PC's own file too (ProgramFiles::PcFoldersOf the class folder). The shared
    // file is then never short of an entry for longer than the next save. Both folders
    // with their trailing separator; call it before Load.
    void InClassFolder(std::string ownFolder, std::string classFolder);
    // The steady clock (milliseconds) the looks at the PCs' folders are timed by (empty:
    // the system's).
    void SetClock(std::function<std::int64_t()> steadyMs) { steadyMs_ = std::move(steadyMs); }
    // How many PCs' folders the last reading looked into for an entries file.
    std::size_t CartelleGuardate() const { return guardate_; }
    // A PC's folder without an entries file is looked into again only when the folder of
    // the PCs' folders changed, or this long after: ten thousand empty folders on a slow
    // share cost one look a minute, not one at every refresh.
    static constexpr std::int64_t kSenzaVociMs = 60'000;
    static constexpr const char* kOwnEntries = ProgramFiles::kHallOfFameName;
    // A PC's own file of entries larger than this (about 15,000 games) is not read: a
    // file planted there must not hold up or fill the memory of every PC of the class.
    static constexpr long long kLargestOwnEntries = 1LL << 20;

    // Adds a line at its place; false when an equal line is already held.
    bool Add(const std::string& line);

    // Empties the list on purpose: the next save writes it empty, whatever the file holds.
    // In a class folder, a PC's own file of entries that cannot be emptied keeps its
    // entries; the save then tells kNonSvuotati with the files, and the list shows them.
    void Clear();
    // What a save tells when something that is no lock of the program stands at the lock's
    // name (a folder, a link, a pipe): no save can ever take the lock until it is taken
    // away, and that is no share that went.
    static constexpr const char* kBloccoNonValido = "Al posto del file ";
    static constexpr const char* kBloccoDaTogliere =
        " c'\xE8 qualcos'altro (una cartella o un collegamento): la hall of fame della classe "
        "non pu\xF2 essere salvata finch\xE9 non viene tolto. Le partite sono salvate su "
        "questo computer.";
    std::string BloccoNonValido() const;
    static constexpr const char* kNonSvuotati =
        "La hall of fame \xE8 stata svuotata, ma questi file non si possono modificare e le "
        "loro partite restano nell'elenco: ";

    // Writes every line followed by CR LF, atomically. Another copy of the program may
    // have saved since this one loaded: under a lock (LockPath) the file is read again,
    // the lines this run added since its last save are added to what it holds, and that
    // is written and held. Returns the error text for the error box, or nothing. While
    // another copy holds the lock, pause(ms) is called between tries (empty: a plain
    // sleep), for up to kLockWaitMs; a lock path that holds anything but a regular file
    // is the error at once. In a class folder, where the entries added are first written
    // to the PC's own file (InClassFolder), only that writing and a refused lock are
    // errors: a shared file that cannot be written now takes them at a later save.
    static constexpr std::int64_t kLockWaitMs = FileLock::kAttesaHallOfFame;
    std::optional<std::string> Save(const std::function<void(std::int64_t ms)>& pause = {});

    std::size_t Count() const { return entries_.size(); }
    const std::string& Line(std::size_t i) const { return entries_[i].line; }
    std::vector<std::string> Lines() const;
    // The lines of the hall-of-fame page: the rank in three columns, ") ", then the entry
    // from its fifth character on (the ranking key is not shown).
    std::vector<std::string> PageLines() const;
    const std::string& FilePath() const { return path_; }
    bool SavingRefused() const { return unreadable_; }

  private:
    std::optional<std::string> SaveCleared();
    struct Entry {
        QString text;  // the line as the collator compares it
        std::string line;
    };
    Entry MakeEntry(const std::string& line) const;
    // Puts a line at its place; false when an equal line is already held.
    bool Insert(const std::string& line);
    // The PCs' own files of entries, those that can be seen.
    std::vector<std::string> PcsEntryFiles();
    // Takes every PC's entries that are not held, as loaded ones.
    void TakeThePcsEntries();
    // Appends the entries added since the last save to this PC's own file, once each.
    std::optional<std::string> WriteOwnEntries();
    int Compare(const Entry& a, const Entry& b) const;
    // In a class folder equal lines are two games' entries, each kept.
    bool Counted() const { return !classFolder_.empty(); }
    std::string CannotRead() const;

    std::string path_;
    std::unique_ptr<QCollator> collator_;
    std::vector<Entry> entries_;
    bool unreadable_ = false;
    BackupBeforeSave backup_;
    std::vector<std::string> added_;       // lines added since the last load or save
    bool cleared_ = false;                 // emptied since the last save
    std::string ownFolder_, classFolder_;  // with a class folder only
    std::size_t inOwnFile_ = 0;            // the first of added_ already in the own file
    // What was seen of the PCs' folders: their list, when the folder holding them was
    // listed (its time then), and when each folder was found without an entries file.
    struct CartellePc {
        bool listate = false;
        std::int64_t mtimeNs = 0, listateAlle = 0;
        std::vector<std::string> cartelle;
        std::map<std::string, std::int64_t> senzaVoci;
    } pcs_;
    std::function<std::int64_t()> steadyMs_;
    std::size_t guardate_ = 0;
};

}  // namespace Numerella
