// What the archive delivers: its making (the spool set up beside the PC's own files),
// each answer judged, a game's end, a training's opening and closing, and what waits in
// the PC's spool, with what the child is told of it.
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
      spool_(files_.HasClassFolder() ? files_.SpoolFolder() : std::string()),
      hallOfFame_(files_.HallOfFamePath()),
      record_(files_.GameLogFolder()),
      trainingLog_(files_.TrainingLogFolder(), MyPro::DataCompatta(env_.now())),
      door_(mode),
      diskWriter_(mode) {
    if (files_.HasClassFolder()) {
        hallOfFame_.InClassFolder(files_.ClassRecordFolder(), files_.ClassFolder());
        index_.emplace(files_.ClassFolder(), env_.steadyMs);
    }
    if (spool_.Active()) {
        record_.InClassFolder(files_.ClassRecordFolder(), spool_.Folder());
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
    if (!diskWriter_.OnWorker() || !spool_.Active()) {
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
            record_.Consegna(attempt.player);
            recordCache_.Written(attempt);
        });
    });
}

namespace {
constexpr const char* kHallOfFameWaiting = ProgramFiles::kHallOfFameName;
}

// An answer that could not reach the folder is told only while something still waits:
// what a try delivered since is no trouble any more. All that went after a warning is told.
void Archive::TellRecordTrouble(std::vector<std::string>& errors) {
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
    if (!spool_.Active()) {
        return true;
    }
    bool all = record_.DeliverSpool();
    // Each waiting log goes when `deliver` (the error text, or nothing) took it.
    const auto logs = [&](const char* wildcard, const auto& deliver) {
        for (const std::string& name : spool_.Names(wildcard)) {
            const auto bytes = spool_.Waiting(name);
            if (bytes && !deliver(name, *bytes)) {
                spool_.Done(name);
            } else {
                all = false;
            }
        }
    };
    logs(ProgramFiles::kGameLogs, [this](const std::string& name, const std::string& bytes) {
        return SaveWholeFile(files_.GameLogFolder() + name, bytes);
    });
    logs(ProgramFiles::kTrainingLogs, [this](const std::string& name, const std::string& bytes) {
        return trainingLog_.Deliver(name, bytes);
    });
    if (const auto entries = spool_.Waiting(kHallOfFameWaiting)) {
        for (const std::string& line : SplitTextLines(*entries)) {
            hallOfFame_.Add(line);  // an entry delivered before is held already: not twice
        }
        if (!hallOfFame_.Save(pause)) {
            spool_.Done(kHallOfFameWaiting);
        } else {
            all = false;
        }
    }
    if (all) {
        back_ = back_ || toldUnreachable_;
        toldUnreachable_ = false;
    }
    return all;
}

// The game log is written again whole; when it cannot be, the game makes no entry and
// the hall of fame is not saved. With a class folder that cannot be reached, the log and
// the entry wait in the PC's spool instead, and the game goes on.
void Archive::GameFinished(const PartitaFinita& game, std::string logPath, Pause pause,
                           std::function<void(GameSaved)> done) {
    door_.Ask<GameSaved>(
        [this, game, path = std::move(logPath), pause = PauseAtDoor(pause)] {
            std::vector<std::string> errors;
            if (spool_.Active()) {
                DeliverWaiting(pause);
            }
            const std::string logName = SplitFolder(path).second;
            bool logKept = true;
            if (auto logError = SaveGameLog(path, game.report)) {
                if (spool_.Put(logName, JoinCrLf(game.report))) {
                    TellUnreachable(errors);
                } else {
                    errors.push_back(*logError);
                    logKept = false;
                }
            } else {
                spool_.Done(logName);  // an older copy of this log must never come after it
            }
            if (logKept && !game.suMisura) {
                if (game.voceHoF) {
                    hallOfFame_.Add(*game.voceHoF);
                }
                if (auto error = hallOfFame_.Save(pause)) {
                    const bool blocco = *error == hallOfFame_.BloccoNonValido();
                    if (game.voceHoF && spool_.Add(kHallOfFameWaiting, *game.voceHoF + "\r\n")) {
                        if (!blocco) {
                            TellUnreachable(errors);
                        } else if (!toldBadLock_) {
                            toldBadLock_ = true;  // once a run, as the share that went
                            errors.push_back(*error);
                        }
                    } else if (!game.voceHoF && spool_.Active()) {
                        TellUnreachable(errors);
                    } else {
                        errors.push_back(*error);
                    }
                }
            }
            TellRecordTrouble(errors);
            return GameSaved{errors, hallOfFame_.Lines()};
        },
        std::move(done));
}

void Archive::TrainingOpened(std::string player, std::function<void(Error)> done) {
    door_.Ask<Error>([this, player = std::move(player)] { return trainingLog_.Open(player); },
                     std::move(done));
}

void Archive::TrainingClosed(std::vector<std::string> lines, std::function<void(Told)> done) {
    door_.Ask<Told>(
        [this, lines = std::move(lines)] {
            std::vector<std::string> errors;
            trainingLog_.Add(lines);
            const std::string path = trainingLog_.Path();
            const std::optional<std::string> error = trainingLog_.Close();
            // Lines the log kept (it could not be written, or not even read: the share
            // refused it, whatever the reason) wait in the spool with a class folder;
            // without one, in memory for the next closing.
            const std::vector<std::string> kept = trainingLog_.WaitingLines(path);
            if (!kept.empty() && spool_.Active() &&
                spool_.Add(SplitFolder(path).second, JoinCrLf(kept))) {
                trainingLog_.TakeWaiting(path);
                TellUnreachable(errors);
            } else if (error) {
                errors.push_back(*error);
            }
            TellRecordTrouble(errors);
            return errors;
        },
        std::move(done));
}

bool Archive::NothingWaits() const {
    return !spool_.Active() ||
           (!record_.Attende() && spool_.Names(ProgramFiles::kGameLogs).empty() &&
            spool_.Names(ProgramFiles::kTrainingLogs).empty() &&
            !spool_.Waiting(ProgramFiles::kHallOfFameName));
}

// Told after what told the folder away again in the same work, never: the warning stands.
void Archive::TellBack(std::vector<std::string>& errors) {
    if (std::exchange(back_, false) && !toldUnreachable_) {
        errors.emplace_back(kDiNuovoRaggiungibile);
    }
}

}  // namespace Numerella
