// The PC's outbox: one file on the PC's own disk ("Numerella-da-consegnare.txt" in the
// spool folder beside the PC's settings file) where everything this PC writes for the
// class folder (answers, the lines of a training's closing, game logs, hall-of-fame
// entries) waits, in order, until the door has delivered it. An item is on the PC's disk
// (written and synced) before the program says it happened.
//
// Each item is one text line that checks itself:
//   NUM1 <kind> <pc> <run> <seq> <target> <length> <crc> <bytes>
// kind a digit (OutboxKind), run 16 hexadecimal digits, seq and length decimal, crc the
// CRC-32 (8 hexadecimal digits) of everything before it on the line followed by the bytes
// as they are; pc, target and the bytes escaped ("\\" "\n" "\r" "\0", and "\s" for a space
// in the pc and the target) so that an item is one line. A line cut short by a crash or a
// full disk, NUL bytes or any garbage fail that check: they are never delivered, and the
// items after them still are. An item met twice (a write that a full disk cut after its
// first items, written again) is taken once.
//
// The hold between two copies of the program on this PC is the system's lock of the
// outbox file itself, which the system gives back when a copy ends, however it ends: a
// killed copy never leaves the outbox held. Drop rewrites the file whole (temporary then
// rename) under the hold; a copy that waited for the hold of the file that was replaced
// sees that and takes the new one, so an Enqueue of another copy is never lost.
//
// An outbox over the read bound, or one that cannot be read, is set aside (renamed, its
// readable items still waiting in a new outbox), told once to the child and kept for the
// teacher; what comes after goes on normally.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store/OutboxItem.h"

namespace Numerella {

class Outbox {
  public:
    // path: the outbox file (ProgramFiles::OutboxPath); pc: this PC's name among the class's
    // PCs; run: this program run's identifier (RandomRun when not given).
    Outbox(std::string path, std::string pc, std::uint64_t run = RandomRun());
    static std::uint64_t RandomRun();

    // Adds one item after those waiting, with the next identity of this run, and syncs it
    // to the disk; false when the PC's disk did not take it. Then it waits in memory (as do
    // the items after it, in order) and goes to the disk at the next Enqueue or Pending that
    // can: never dropped silently.
    bool Enqueue(OutboxKind kind, std::string target, std::string bytes);

    // The items waiting, in order: those on the disk, then those still in memory only.
    std::vector<OutboxItem> Pending() const;
    // Whether nothing waits, on the disk or in memory.
    bool Empty() const;
    // The items with these identities were delivered: they go (the file rewritten whole,
    // under the hold). False when the file could not be rewritten (they are then delivered
    // again, and the class folder knows them by their identity).
    bool Drop(const std::vector<OutboxId>& delivered);

    // Whether items wait in memory only, the PC's disk having refused them.
    bool NotSaved() const;
    // The text to tell the child once when an outbox (or a file of an older spool) was set
    // aside; nothing when there is nothing new to tell.
    std::optional<std::string> TakeNotice();
    // The files set aside in the outbox's folder, by name (for the "Classe" view's notes).
    std::vector<std::string> SetAside() const;

    // What a version that kept a spool of files left in the outbox's folder (records with
    // their journals, training logs, game logs, the hall of fame's entries) becomes items of
    // this outbox, once: what a record's journal (or, without one, the record's end) tells
    // was delivered already is left out; the files then go. classRecordFolder: this PC's
    // folder of records in the class folder (ProgramFiles::ClassRecordFolder). The items
    // have identities of their own (run 0, the number made of the file's name and the
    // line's place), so an import that a crash cut short and that runs again adds nothing
    // twice. Returns how many items it added.
    std::size_t ImportOlderSpool(const std::string& classRecordFolder);

    // The answers waiting, as record files in folder (one a record, with the column
    // names), for a view of this PC's own answers while the class folder is away; files of
    // records with nothing waiting any more go. False when any could not be written.
    bool AnswersAsRecords(const std::string& folder) const;

    const std::string& Path() const { return path_; }
    const std::string& Pc() const { return pc_; }
    std::uint64_t Run() const { return run_; }

    // The texts told to the child: %s is the file set aside; the PC's disk full.
    static std::string MessoDaParte(const std::string& file);
    // After a file's path among the notes of the "Classe" view.
    static constexpr const char* kNotaMessoDaParte =
        "risultati in attesa su questo computer che non si possono leggere: messi da parte";
    static constexpr const char* kNonSalvate =
        "Il disco di questo computer \xE8 pieno: le ultime risposte non sono state salvate.";

    // An item as its line in the file (without the line end), and back; nothing for a line
    // that is not a whole item.
    static std::string Frame(const OutboxItem& item);
    static std::optional<OutboxItem> Unframe(std::string_view line);

    // Read bounds: an item's bytes, and the outbox file (over it the file is set aside).
    static constexpr std::size_t kLargestItem = 1 << 20;
    static constexpr long long kLargestOutbox = 64LL << 20;
    // How long an Enqueue or a Drop waits for another copy's hold of the outbox.
    static constexpr std::int64_t kHoldWaitMs = 2'000;

    // For tests: called at each step of an Enqueue and a Drop with the step's name, so that
    // a test can end its process there.
    static void SetStepHook(std::function<void(const char*)> hook);

  private:
    struct Read;
    class Hold;
    // The items on the disk, streamed; false when the file is over the bound or unreadable.
    Read ReadFile() const;
    bool WriteItems(Hold& hold, const std::vector<OutboxItem>& items) const;
    bool FlushMemory(Hold& hold) const;
    // Rewrites the file with its items but those dropped; asideName: keep the file as it
    // was under this name first.
    bool Rewrite(const std::vector<OutboxId>& dropped, const std::string& asideName) const;
    void SetAsideIfUnreadable(std::optional<Hold>& hold) const;
    void Told(const std::string& asideName) const;

    std::string path_, folder_, name_;
    std::string pc_;
    std::uint64_t run_ = 0;
    mutable std::mutex mutex_;  // the threads of one program run
    std::uint64_t nextSeq_ = 1;
    // What a look at the outbox may change: the items it wrote from memory, what it set aside.
    mutable std::vector<OutboxItem> inMemory_;
    mutable std::optional<std::string> notice_;
};

}  // namespace Numerella
