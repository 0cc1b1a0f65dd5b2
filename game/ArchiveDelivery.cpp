// What the archive delivers: its making (with a class folder, the PC's outbox and the
// class folder's receiving side), each answer judged, a game's end, a training's opening
// and closing, and what waits in the outbox, with what the child is told of it.
//
// With a class folder everything for it (an answer, a training's lines, a game's log and
// its hall-of-fame entry) is put in the PC's outbox first, by the disk writer, and then the
// door hands what waits to store/ClassDelivery, which puts each item in its place once;
// what arrived leaves the outbox. A share that hangs holds the door, never the outbox.
#include <utility>

#include "Archive.h"
#include "store/ClassRoot.h"
#include "store/GameLog.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

Archive::Archive(ProgramFiles files, GameEnvironment env, Door::Mode mode)
    : files_(std::move(files)),
      env_(std::move(env)),
      settingsFile_(files_),
      hallOfFame_(files_.HallOfFamePath()),
      record_(files_.GameLogFolder()),
      trainingLog_(files_.TrainingLogFolder(), MyPro::DataCompatta(env_.now())),
      door_(mode),
      diskWriter_(mode) {
    if (files_.HasClassFolder()) {
        hallOfFame_.InClassFolder(files_.ClassRecordFolder(), files_.ClassFolder());
        index_.emplace(files_.ClassFolder(), env_.steadyMs);
    }
    if (files_.HasClassFolder()) {
        outbox_.emplace(files_.OutboxPath(), files_.Station());
        delivery_ = std::make_unique<ClassDelivery>(files_, hallOfFame_);
        record_.InClassFolder(files_.ClassRecordFolder(), *outbox_);
    }
    StartRetrying();
}

// The door goes first, once the jobs it was given (which use the rest) have ended.
Archive::~Archive() = default;

// --- What the rules tell ------------------------------------------------------------------

// Every judged question, of games and of training, goes to the player's record. A line
// that cannot be written waits for the next answer; the player is told after the game's
// report or at the training's closing, never during a question. What the archive holds of
// the player follows.
void Archive::Judged(const Attempt& attempt) {
    if (!outbox_) {
        door_.Enqueue([this, attempt] {
            record_.Append(attempt);
            recordCache_.Written(attempt);
        });
        return;
    }
    // On the PC's disk first, whatever the door is waiting on; then sent, in order.
    diskWriter_.Enqueue([this, attempt] {
        record_.Accoda(attempt);
        door_.Enqueue([this, attempt] {
            DeliverWaiting(PauseAtDoor({}));
            recordCache_.Written(attempt);
        });
    });
}

// An answer that could not reach the folder is told only while something still waits:
// what a try delivered since is no trouble any more. All that went after a warning is told.
void Archive::TellRecordTrouble(std::vector<std::string>& errors) {
    if (outbox_) {
        if (auto notice = outbox_->TakeNotice()) {
            errors.push_back(*notice);
        }
        // What the PC's disk refused waits in memory only: the child is told it is not
        // saved, once until the disk takes it.
        const bool notSaved = outbox_->NotSaved();
        if (notSaved && !toldNotSaved_) {
            errors.emplace_back(Outbox::kNonSalvate);
        }
        toldNotSaved_ = notSaved;
        if (auto error = std::exchange(deliveryTrouble_, std::nullopt)) {
            if (*error == ProgressRecord::kNonRaggiungibile) {
                if (!NothingWaits()) {
                    TellUnreachable(errors);
                }
            } else if (*error == hallOfFame_.BloccoNonValido()) {
                if (!toldBadLock_) {
                    toldBadLock_ = true;  // once a run, as the share that went
                    errors.push_back(*error);
                }
            } else {
                errors.push_back(*error);
            }
        }
    }
    if (auto error = record_.TakeTrouble()) {
        if (*error == ProgressRecord::kNonRaggiungibile) {
            if (!NothingWaits()) {
                TellUnreachable(errors);
            }
        } else {
            errors.push_back(*error);
        }
    }
    TellBack(errors);
}

void Archive::TellUnreachable(std::vector<std::string>& errors) {
    if (!toldUnreachable_) {
        toldUnreachable_ = true;
        errors.emplace_back(WhyUnreachable());
    }
}

// A share that is there but does not let this account make its PC's folder (another
// child's account made the PCs' folder without room for the others, a technician's
// chmod) is no share that went: the teacher is told which folder and why.
std::string Archive::WhyUnreachable() const {
    if (!files_.HasClassFolder()) {
        return ProgressRecord::kNonRaggiungibile;
    }
    if (!ClassRoot::IsTheClass(files_.ClassFolder())) {
        return WhyRefused();
    }
    const std::string pcs = files_.ClassFolder() + ProgramFiles::kRecordsOfThePcs;
    for (const std::string& folder : {pcs, files_.ClassRecordFolder()}) {
        if (!MakeFolderIfMissing(folder)) {
            const Platform::Error why = Platform::LastError();
            if (why != Platform::Error::Denied && why != Platform::Error::ReadOnly) {
                break;
            }
            std::string parent = folder.substr(0, folder.size() - 1);
            parent = parent.substr(0, parent.rfind('/') + 1);
            return "Impossibile creare la cartella " + Utf8ToCp1252(folder) +
                   ": questo utente non ha il permesso di scrivere in " + Utf8ToCp1252(parent) +
                   ". " + kRisultatiSalvati;
        }
    }
    return ProgressRecord::kNonRaggiungibile;
}

bool Archive::DeliverWaiting(const std::function<void(std::int64_t)>& pause) {
    if (!outbox_) {
        return true;
    }
    // What an older version left in its spool joins the outbox once, when the class folder
    // tells what of it arrived.
    if (!olderSpoolImported_ && Reached()) {
        olderSpoolImported_ = true;
        outbox_->ImportOlderSpool(files_.ClassRecordFolder());
    }
    const std::vector<OutboxItem> items = outbox_->Pending();
    if (items.empty()) {
        return true;
    }
    const ClassDelivery::Result result = delivery_->Deliver(items, pause);
    outbox_->Drop(result.arrived);
    const bool all = result.arrived.size() == items.size();
    if (result.error) {
        deliveryTrouble_ = result.error;
    }
    if (all) {
        back_ = back_ || toldUnreachable_;
        toldUnreachable_ = false;
    }
    return all;
}

// The game log is written again whole; when it cannot be, the game makes no entry and
// the hall of fame is not saved. With a class folder the log and the entry go to the
// PC's outbox first, and the report shows once they are there (shown); then the door
// delivers them.
void Archive::GameFinished(const PartitaFinita& game, std::string logPath, Pause pause,
                           std::function<void()> shown, std::function<void(GameSaved)> done) {
    if (outbox_) {
        GameToTheOutbox(game, std::move(logPath), std::move(pause), std::move(shown),
                        std::move(done));
        return;
    }
    // The PC's own files are written at the door: the report is up meanwhile.
    if (shown) {
        shown();
    }
    door_.Ask<GameSaved>(
        [this, game, path = std::move(logPath), pause = PauseAtDoor(pause)] {
            std::vector<std::string> errors;
            if (auto logError = SaveGameLog(path, game.report)) {
                errors.push_back(*logError);
            } else if (!game.suMisura) {
                if (game.voceHoF) {
                    hallOfFame_.Add(*game.voceHoF);
                }
                if (auto error = hallOfFame_.Save(pause)) {
                    errors.push_back(*error);
                }
            }
            TellRecordTrouble(errors);
            return GameSaved{errors, hallOfFame_.Lines()};
        },
        std::move(done));
}

// The game's log and its entry go to the PC's outbox on the disk writer's thread (a share
// that hangs holds the door, never them); the report shows from the disk writer's answer,
// on the window's thread, which then gives them to the door to deliver.
void Archive::GameToTheOutbox(const PartitaFinita& game, std::string logPath, Pause pause,
                              std::function<void()> shown, std::function<void(GameSaved)> done) {
    const std::string logName = SplitFolder(logPath).second;
    const bool entry = game.voceHoF && !game.suMisura;
    auto enqueue = [this, game, logName, entry] {
        outbox_->Enqueue(OutboxKind::GameLog, logName, JoinCrLf(game.report));
        if (entry) {
            outbox_->Enqueue(OutboxKind::HallOfFameEntry, ProgramFiles::kHallOfFameName,
                             *game.voceHoF + "\r\n");
        }
        return true;
    };
    auto deliver = [this, game, entry, pause = PauseAtDoor(pause)] {
        std::vector<std::string> errors;
        if (!DeliverWaiting(pause) && entry) {
            hallOfFame_.Add(*game.voceHoF);  // shown while it waits in the outbox
        }
        TellRecordTrouble(errors);
        return GameSaved{errors, hallOfFame_.Lines()};
    };
    // The report first, then the delivery: what the delivery tells comes after the report.
    diskWriter_.Ask<bool>(std::move(enqueue),
                          [this, shown = std::move(shown), deliver = std::move(deliver),
                           done = std::move(done)](bool) mutable {
                              if (shown) {
                                  shown();
                              }
                              door_.Ask<GameSaved>(std::move(deliver), std::move(done));
                          });
}

void Archive::TrainingOpened(std::string player, std::function<void(Error)> done) {
    door_.Ask<Error>([this, player = std::move(player)] { return trainingLog_.Open(player); },
                     std::move(done));
}

void Archive::TrainingClosed(std::string player, std::vector<std::string> lines,
                             std::function<void(Told)> done) {
    if (outbox_) {
        // To the PC's outbox first (the disk writer's job), then delivered at the door.
        const std::string name = SplitFolder(trainingLog_.PathFor(player)).second;
        std::string text = TrainingLog::ClosingText(lines);
        diskWriter_.Enqueue([this, name, text = std::move(text), done = std::move(done)]() mutable {
            if (!text.empty()) {
                outbox_->Enqueue(OutboxKind::TrainingLines, name, text);
            }
            door_.Ask<Told>(
                [this] {
                    std::vector<std::string> errors;
                    DeliverWaiting(PauseAtDoor({}));
                    TellRecordTrouble(errors);
                    return errors;
                },
                std::move(done));
        });
        return;
    }
    door_.Ask<Told>(
        [this, lines = std::move(lines)] {
            std::vector<std::string> errors;
            trainingLog_.Add(lines);
            // Lines the log kept (it could not be written, or not even read) wait in
            // memory for the next closing.
            if (const std::optional<std::string> error = trainingLog_.Close()) {
                errors.push_back(*error);
            }
            TellRecordTrouble(errors);
            return errors;
        },
        std::move(done));
}

bool Archive::NothingWaits() const {
    return !outbox_ || outbox_->Empty();
}

// As the program ends: the disk writer's last jobs end first, then the PC's disk is tried
// once more; the share is never waited on.
std::optional<std::string> Archive::NotSavedAtClose() {
    if (!outbox_) {
        return std::nullopt;
    }
    diskWriter_.Finish();
    (void)outbox_->Pending();  // one more try of the PC's disk
    if (!outbox_->NotSaved() || toldNotSaved_.exchange(true)) {
        return std::nullopt;
    }
    return std::string(Outbox::kNonSalvate);
}

// Told after what told the folder away again in the same work, never: the warning stands.
void Archive::TellBack(std::vector<std::string>& errors) {
    if (std::exchange(back_, false) && !toldUnreachable_) {
        errors.emplace_back(kDiNuovoRaggiungibile);
    }
}

}  // namespace Numerella
