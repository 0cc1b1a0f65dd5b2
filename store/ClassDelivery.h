// The receiving side of the outbox: what this PC wrote for the class folder (answers,
// training lines, game logs, hall-of-fame entries) is put in its place there exactly once
// and in order, and what already arrived is told by the items' identity.
//
// Beside this PC's own files in the class folder (ProgramFiles::ClassRecordFolder) a file of
// marks (ProgramFiles::kDeliveryMarks, which the class's listings pass over) keeps, for each
// file this PC delivers to, the last item that arrived in it (its identity) and the file's
// size right after it. It is written whole (temporary, then rename, synced) and ahead of
// every append: before a batch is appended it says "these items, with these lengths and
// digests, go at byte S of that file"; after the append and its sync it says "the last of
// them ends at byte E". A delivery stopped anywhere (the program killed, the share full or
// gone) is then read back exactly: an item of the intent arrived when its own bytes stand
// at its own offset; the first that does not, and every one after it, did not. Nothing is
// told by a tail, by equal content or by offsets alone.
//
// Where each kind goes, and how it is kept once:
//  - an answer: appended to this PC's record of the child (ClassRecordFolder), under the
//    record's lock (two copies of the program on one PC). A torn last line (an append cut
//    short by a full share or a kill) is cut off before the next append, so it never
//    becomes a wrong answer and is never doubled. The record's eight columns stay as they
//    are: older copies read it as before.
//  - training lines: appended to the child's log of the day (TrainingLogFolder), which
//    other PCs append to as well, under the log's lock. Our own torn part (by the intent's
//    offset, with nothing of another PC's after it) is cut; a log that ends without a line
//    end for any other reason gets one before our lines.
//  - a game log: saved whole under its own name (temporary, then rename); a later item of
//    the same log replaces it, an earlier one never comes after it (the mark tells).
//  - a hall-of-fame entry: appended, as an answer is, to this PC's own file of entries
//    (ClassRecordFolder + ProgramFiles::kHallOfFameName), which only this PC writes and
//    which every copy of the program takes into the class's hall of fame at each load and
//    save; then the hall of fame is saved (HallOfFame::Save, under its lock) so the shared
//    file holds it too. Arrived means: in this PC's own file. Two equal entries of two
//    games are two entries: in a class folder the hall of fame counts them (an entry shows
//    as many times as the file that holds it most, the shared file or the PCs' own files
//    together, hold it), so the second is not taken for the first.
//
// Every error of the share (gone, not mounted, denied, read-only, full, a stale handle, a
// lock that is no lock, a lock another copy holds) ends the delivery: what arrived so far
// is told, with the text the program tells for it, and nothing is lost or doubled.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/OutboxItem.h"

namespace Numerella {

class HallOfFame;
class ProgramFiles;

class ClassDelivery {
  public:
    // files: the program's files with a class folder (its PC's folder in it, the game log
    // and training folders); hallOfFame: the class's hall of fame as the door holds it
    // (made InClassFolder), which an entry is added to and saved.
    ClassDelivery(const ProgramFiles& files, HallOfFame& hallOfFame);
    ~ClassDelivery();
    ClassDelivery(const ClassDelivery&) = delete;
    ClassDelivery& operator=(const ClassDelivery&) = delete;

    // What stopped a delivery.
    enum class Outcome {
        Delivered,    // every item is in the class folder
        Unreachable,  // the share went, refused a write, or is full: kNonRaggiungibile
        Refused,      // something that is no lock stands at a lock's name (error tells)
        Busy,         // another copy held a lock for the whole wait: tried again later
    };
    struct Result {
        // The items now in the class folder (arrived before or now), in the order given:
        // always the first ones of the items handed over, and none when this PC's marks
        // could not even be read (the next delivery passes over those that arrived).
        std::vector<OutboxId> arrived;
        Outcome outcome = Outcome::Delivered;
        // The text to tell, once the caller decides to: ProgressRecord::kNonRaggiungibile
        // for Unreachable, HallOfFame::BloccoNonValido() for a refused hall-of-fame lock,
        // the hall of fame's own error of a save; nothing for Delivered and Busy.
        std::optional<std::string> error;
    };

    // Delivers the items, in the outbox's order, as far as it can. pause(ms) is called
    // while another copy holds a lock (empty: a plain sleep). Items that arrived before
    // (by their identity) are passed over and counted as arrived. One delivery of this PC
    // at a time: a second copy of the program waits for the marks' lock, then is Busy.
    // The outbox hands again only what was not told as arrived: the marks keep the last
    // few program runs of each file (and of the game logs, the last few files), and every
    // run of the items handed over.
    Result Deliver(const std::vector<OutboxItem>& items,
                   const std::function<void(std::int64_t)>& pause = {});

    // The steps of a delivery, in order, where the program may be stopped; a test stops it
    // there (the hook is called at each, with the item's target). Never set by the program.
    enum class Step {
        Locked,       // the target's lock is held, nothing written yet
        IntentSaved,  // the marks say where the batch goes
        HalfWritten,  // half of the batch's bytes are written
        Written,      // the batch is written, not yet synced
        Synced,       // the batch is on the share's disk, the marks not yet updated
        Marked,       // the marks say the batch arrived
        Saved,        // a hall of fame saved, or a game log in place
    };
    void SetStepHook(std::function<void(Step, const std::string& target)> hook);

  private:
    struct State;
    void At(Step step, const std::string& target) const;
    std::string PathOf(OutboxKind kind, const std::string& target) const;
    bool SaveMarks(State& state) const;
    Outcome SaveGameLog(State& state, const OutboxItem& item, Result& result);
    Outcome Append(State& state, const std::vector<OutboxItem>& items, std::size_t from,
                   std::size_t to, const std::function<void(std::int64_t)>& pause, Result& result);
    Outcome SaveHallOfFame(const std::function<void(std::int64_t)>& pause, Result& result);

    const ProgramFiles& files_;
    HallOfFame& hallOfFame_;
    std::function<void(Step, const std::string&)> hook_;
};

}  // namespace Numerella
