// What the session delivers: the session's making (the spool set up beside the PC's own
// files), each answer judged, a game's end, a training's closing, and what waits in the
// PC's spool, with what the child is told of it.
#include <utility>

#include "Session.h"
#include "store/ClassRoot.h"
#include "store/GameLog.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

Session::Session(ProgramFiles files, GameEnvironment env, Door::Mode door)
    : files_(std::move(files)),
      env_(std::move(env)),
      settingsFile_(files_),
      spool_(files_.HasClassFolder() ? files_.SpoolFolder() : std::string()),
      listaHoF_(files_.HallOfFamePath()),
      record_(files_.GameLogFolder()),
      trainingLog_(files_.TrainingLogFolder(), MyPro::DataCompatta(env_.now())),
      door_(door),
      diskWriter_(door) {
    if (!env_.generator) {
        env_.generator = std::make_shared<Generator>();
    }
    if (env_.draw) {
        env_.generator->draw = env_.draw;
    }
    // With a door of its own the class's numbers come with the first look at the folder;
    // the PC's own are played until then.
    const StartupSettings read = settingsFile_.Read(!door_.OnWorker());
    settings_ = read.settings;
    problemi_ = ProblemiDi(settings_);
    KeepTimingUsable(settings_);
    // A name never holds control characters, whatever a hand-edited file says.
    ultimo_ = WithoutControls(read.lastPlayer);
    typed_ = ultimo_;
    if (files_.HasClassFolder()) {
        listaHoF_.InClassFolder(files_.ClassRecordFolder(), files_.ClassFolder());
        index_.emplace(files_.ClassFolder(), env_.steadyMs);
    }
    if (spool_.Active()) {
        record_.InClassFolder(files_.ClassRecordFolder(), spool_.Folder());
    }
    // A new class folder is marked before the first look, and why one is refused is known
    // from the start.
    door_.Ask<StatoCartella>(
        [this] {
            SegnaSeNuova();
            return StatoAllaPorta();
        },
        [this](const StatoCartella& stato) { PrendiLoStato(stato, {}); });
    if (!door_.OnWorker()) {
        listaHoF_.Load();
        ConsegnaAttese();
        Sguardo sguardo = GuardaLaCartella(false, scritture_);
        sguardo.hallOfFame = listaHoF_.Lines();
        Prendi(sguardo);
        return;
    }
    hofVista_.emplace(files_.HallOfFamePath());
    door_.Ask<Sguardo>(
        [this, g = scritture_] {
            listaHoF_.Load();
            ConsegnaAttese(PausaAllaPorta({}));
            Sguardo sguardo = NumeriAllaPorta(g);
            Sguardo nomi = GuardaLaCartella(false, g);
            sguardo.nomi = std::move(nomi.nomi);
            sguardo.cartella = nomi.cartella;
            sguardo.hallOfFame = listaHoF_.Lines();
            return sguardo;
        },
        [this](const Sguardo& sguardo) { Prendi(sguardo); });
    AvviaLaRiprova();
}

// --- RunEffects ------------------------------------------------------------------------------

// Every judged question, of games and of training, goes to the player's record. A line
// that cannot be written waits for the next answer; the player is told after the game's
// report or at the training's closing, never during a question. What the session holds of
// the player follows.
void Session::Judged(const Attempt& attempt) {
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
constexpr const char* kHoFInAttesa = ProgramFiles::kHallOfFameName;
}

// An answer that could not reach the folder is told only while something still waits:
// what a try delivered since is no trouble any more. All that went after a warning is told.
void Session::DiGuaiDelRecord(std::vector<std::string>& errors) {
    if (auto error = record_.TakeTrouble()) {
        if (*error == ProgressRecord::kNonRaggiungibile) {
            if (!NullaAttende()) {
                NonRaggiungibile(errors);
            }
        } else {
            errors.push_back(*error);
        }
    }
    DiTornata(errors);
}

void Session::NonRaggiungibile(std::vector<std::string>& errors) {
    if (!toldUnreachable_) {
        toldUnreachable_ = true;
        errors.emplace_back(PercheNonRaggiungibile());
    }
}

// A share that is there but does not let this account make its PC's folder (another
// child's account made the PCs' folder without room for the others, a technician's
// chmod) is no share that went: the teacher is told which folder and why.
std::string Session::PercheNonRaggiungibile() const {
    if (!files_.HasClassFolder()) {
        return ProgressRecord::kNonRaggiungibile;
    }
    if (!ClassRoot::IsTheClass(files_.ClassFolder())) {
        return PercheRifiutata();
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

bool Session::ConsegnaAttese(const std::function<void(std::int64_t)>& pause) {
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
    if (const auto entries = spool_.Waiting(kHoFInAttesa)) {
        for (const std::string& line : SplitTextLines(*entries)) {
            listaHoF_.Add(line);  // an entry delivered before is held already: not twice
        }
        if (!listaHoF_.Save(pause)) {
            spool_.Done(kHoFInAttesa);
        } else {
            all = false;
        }
    }
    if (all) {
        tornata_ = tornata_ || toldUnreachable_;
        toldUnreachable_ = false;
    }
    return all;
}

// The game log is written again whole; when it cannot be, the game makes no entry and
// the hall of fame is not saved. With a class folder that cannot be reached, the log and
// the entry wait in the PC's spool instead, and the game goes on.
std::vector<std::string> Session::GameFinished(const PartitaFinita& game,
                                               const std::function<void(std::int64_t)>& pause) {
    gameLogPath_ = ProgramFiles::GameLogPath(files_.GameLogFolder(), game.giocatore, game.oraInizio,
                                             game.ora, files_.Station());
    if (hofVista_ && game.voceHoF && !game.suMisura) {
        hofVista_->Add(*game.voceHoF);  // shown at once; the door's copy follows
    }
    std::vector<std::string> told = AllaPorta(
        [this, game, path = gameLogPath_, pause = PausaAllaPorta(pause)] {
            std::vector<std::string> errors;
            if (spool_.Active()) {
                ConsegnaAttese(pause);
            }
            const std::string logName = SplitFolder(path).second;
            bool logKept = true;
            if (auto logError = SaveGameLog(path, game.report)) {
                if (spool_.Put(logName, JoinCrLf(game.report))) {
                    NonRaggiungibile(errors);
                } else {
                    errors.push_back(*logError);
                    logKept = false;
                }
            } else {
                spool_.Done(logName);  // an older copy of this log must never come after it
            }
            if (logKept && !game.suMisura) {
                if (game.voceHoF) {
                    listaHoF_.Add(*game.voceHoF);
                }
                if (auto error = listaHoF_.Save(pause)) {
                    const bool blocco = *error == listaHoF_.BloccoNonValido();
                    if (game.voceHoF && spool_.Add(kHoFInAttesa, *game.voceHoF + "\r\n")) {
                        if (!blocco) {
                            NonRaggiungibile(errors);
                        } else if (!toldBadLock_) {
                            toldBadLock_ = true;  // once a run, as the share that went
                            errors.push_back(*error);
                        }
                    } else if (!game.voceHoF && spool_.Active()) {
                        NonRaggiungibile(errors);
                    } else {
                        errors.push_back(*error);
                    }
                }
            }
            DiGuaiDelRecord(errors);
            return errors;
        },
        true);
    if (door_.OnWorker()) {
        Guarda();  // the class's numbers for the next game
    }
    return told;
}

std::optional<std::string> Session::TrainingOpened(const std::string& player) {
    if (!door_.OnWorker()) {
        return trainingLog_.Open(player);
    }
    ScriviAllaPorta([this, player] { return trainingLog_.Open(player); });
    return std::nullopt;
}

std::vector<std::string> Session::TrainingClosed(const std::string&,
                                                 const std::vector<std::string>& lines) {
    return AllaPorta(
        [this, lines] {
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
                NonRaggiungibile(errors);
            } else if (error) {
                errors.push_back(*error);
            }
            DiGuaiDelRecord(errors);
            return errors;
        },
        false);
}

bool Session::NullaAttende() const {
    return !spool_.Active() ||
           (!record_.Attende() && spool_.Names(ProgramFiles::kGameLogs).empty() &&
            spool_.Names(ProgramFiles::kTrainingLogs).empty() &&
            !spool_.Waiting(ProgramFiles::kHallOfFameName));
}

// Told after what told the folder away again in the same work, never: the warning stands.
void Session::DiTornata(std::vector<std::string>& errors) {
    if (std::exchange(tornata_, false) && !toldUnreachable_) {
        errors.emplace_back(kDiNuovoRaggiungibile);
    }
}

}  // namespace Numerella
