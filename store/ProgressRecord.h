// Each child's progress, fact by fact: a record of every judged question, in games and
// in training, one file per player, appended as questions are judged.
//
// The file is tab-separated text in UTF-8, which spreadsheets open as it is
// ("Progressi-<name>.tsv" in the folder of the program's writable files), one answer a
// line as store/RecordLine tells it, under a first line that names the columns.
// A crash loses at most the line being written; a torn or foreign line (or any garbage,
// NUL bytes included) is skipped on reading, never fatal, and never hides what follows.
// Lines that cannot be written are kept and written, in order, at the next append that
// can; the trouble is told once, when the caller asks (after a game's report, at the
// training's closing), never during a question. The player's name is in every line, so two names
// that share a file name (the file-name form replaces what a file name cannot hold) stay apart.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/FileStore.h"
#include "store/RecordLine.h"

namespace Numerella {

class Outbox;

// Tells the lines of one child: the spelling asked for at once, any other spelling by its
// key (the child typed the name another way, before names were matched). A file holds runs
// of one spelling, so the verdict on the spelling met last is kept.
class DelGiocatore {
  public:
    explicit DelGiocatore(std::string player);
    bool operator()(std::string_view spelling);

  private:
    std::string player_;
    std::string key_;
    std::string last_;
    bool lastIs_ = false;
};

// A record file read answer by answer, in pieces, so that files can be merged as streams:
// memory holds a piece of each file, never a file. A line too long to be one is passed
// over, as a line that is not an answer is.
class RecordReader {
  public:
    // player: only that child's answers (however the name was typed); empty: everyone's.
    // from: the byte to start at. wholeLinesOnly: a last line without its end (being
    // written) is not taken.
    explicit RecordReader(const std::string& path, const std::string& player = {},
                          long long from = 0, bool wholeLinesOnly = false);
    RecordReader(RecordReader&&) noexcept = default;
    RecordReader& operator=(RecordReader&&) = delete;
    // The next answer in file order; false at the end.
    bool Next(Attempt& out);
    // As ReadWholeFile tells it; the byte after the last whole line read; the file read.
    ReadStatus Status() const { return lines_.Status(); }
    long long End() const { return lines_.End(); }
    const FileIdentity& Identity() const { return lines_.Identity(); }

  private:
    LineReader lines_;
    std::string player_;
    DelGiocatore ofThePlayer_;
};

class ProgressRecord {
  public:
    // folder: where the program keeps its writable files, with its trailing separator.
    explicit ProgressRecord(std::string folder) : folder_(std::move(folder)) {}

    // The file this program appends the player's answers to.
    std::string PathFor(const std::string& player) const;
    // Every file of the player's record: PathFor first, whether it exists or not, then,
    // in a class folder, the other PCs' files of the same name and one in the folder
    // itself (from before the PCs had files of their own), those that exist.
    std::vector<std::string> FilesFor(const std::string& player) const;

    // In a class folder, shared by many PCs: this PC's record of a child is its own file in
    // ownFolder (ProgramFiles::ClassRecordFolder). Accoda (and Append) put each answer in
    // the PC's outbox, its answers count among those waiting, and whoever owns the outbox
    // delivers it (store/ClassDelivery). The class folder is the one the record was made
    // with; ownFolder with its trailing separator.
    void InClassFolder(std::string ownFolder, Outbox& outbox);
    // Puts the answer in the outbox (with a class folder); the outbox keeps it in memory when
    // the PC's own disk refuses it, and its owner tells.
    void Accoda(const Attempt& attempt);
    // Whether anything waits for the class folder in the outbox.
    bool Attende() const;
    // The text told once while results wait on this PC because the folder cannot be
    // reached.
    static constexpr const char* kNonRaggiungibile =
        "La cartella della classe non \xE8 raggiungibile: i risultati sono salvati su questo "
        "computer e saranno copiati quando torner\xE0 raggiungibile";

    // Where the last Append wrote its line when it wrote that line alone: the file, and
    // the bytes [from, to) the line took. Nothing when it wrote more (the column names,
    // lines that waited) or nothing.
    struct Written {
        FileIdentity file;
        long long from = -1, to = -1;
        std::string line;  // with its line end
    };
    const std::optional<Written>& LastWritten() const { return lastWritten_; }

    // Appends one line (and the column names first, to a new file), after the lines of
    // that file still waiting to be written. Returns the error text, or nothing; a line
    // that could not be written waits for the next append.
    std::optional<std::string> Append(const Attempt& attempt);

    // The error text of the first write that failed since the last call, once; nothing
    // when every write since went through.
    std::optional<std::string> TakeTrouble();

    // The player's attempts in file order (the files of several PCs merged by time), then
    // those still waiting to be written.
    std::vector<Attempt> Read(const std::string& player) const;
    // The same, one at a time, without holding the record in memory.
    void ForEach(const std::string& player, const std::function<void(const Attempt&)>& take) const;
    std::vector<Attempt> Waiting(const std::string& player) const;
    // How many times a record file has been read by this process.
    static std::size_t FileReads();

    // The record files of every child in a folder: those in it, and those of its PCs. A
    // file larger than kLargestInClass is left out (and named in tooLarge): a class's
    // year of play is a few megabytes a child, and a file of gigabytes dropped in the
    // shared folder must not hold up or fill the memory of every PC of the class.
    static constexpr long long kLargestInClass = 64LL << 20;
    // player: only the files of that child (by the key of the file name's player part).
    // identities: each file's as it was looked at, in the same order.
    static std::vector<std::string> RecordFilesIn(const std::string& folder,
                                                  std::vector<std::string>* tooLarge = nullptr,
                                                  const std::string& player = {},
                                                  std::vector<FileIdentity>* identities = nullptr);
    // The player of a record file's first answer, read from its beginning only.
    static std::optional<std::string> FirstPlayerIn(const std::string& path);
    // Every answer of several files of one record (the PCs' files of a child), merged
    // by time; one file is taken as it is read, never held whole.
    static void ForEachMerged(const std::vector<std::string>& paths,
                              const std::function<void(const Attempt&)>& take);
    // Files read as streams merged by time: each file in its own order (a PC appends in
    // time order), the earliest head first, the earlier file first on equal times.
    static void Merge(std::vector<RecordReader>& readers,
                      const std::function<void(const Attempt&)>& take);

  private:
    struct Pending {
        std::string path;
        std::vector<std::string> lines;  // with their line ends
    };
    // Writes the waiting lines of one file, dropping the entry when all went; false when
    // any is still waiting.
    bool Flush(std::vector<Pending>::iterator file);
    // Keeps a line (with its end) waiting in memory for the file at path.
    std::vector<Pending>::iterator WaitInMemory(const std::string& path, const std::string& line);

    std::string folder_;
    std::string own_;           // with a class folder only: this PC's files
    Outbox* outbox_ = nullptr;  // with a class folder only
    std::optional<Written> lastWritten_;
    std::vector<Pending> waiting_;  // files with lines not yet written, few at most
    std::optional<std::string> trouble_;
};

}  // namespace Numerella
