#include "Session.h"

#include <chrono>

#include "store/Alunni.h"
#include "store/GameLog.h"
#include "store/Leggimi.h"
#include "store/Password.h"
#include "store/ProgressExport.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

Session::Session(ProgramFiles files, GameEnvironment env)
    : files_(std::move(files)),
      env_(std::move(env)),
      spool_(files_.HasClassFolder() ? files_.SpoolFolder() : std::string()),
      settingsFile_(files_),
      listaHoF_(files_.HallOfFamePath()),
      record_(files_.GameLogFolder()),
      trainingLog_(files_.TrainingLogFolder(), MyPro::DataCompatta(env_.now())) {
    if (!env_.generator) {
        env_.generator = std::make_shared<Generator>();
    }
    if (env_.draw) {
        env_.generator->draw = env_.draw;
    }
    const StartupSettings read = settingsFile_.Read();
    settings_ = read.settings;
    problemi_ = ProblemiDi(settings_);
    KeepTimingUsable(settings_);
    // A name never holds control characters, whatever a hand-edited file says.
    ultimo_ = WithoutControls(read.lastPlayer);
    typed_ = ultimo_;
    if (files_.HasClassFolder()) {
        listaHoF_.InClassFolder(files_.ClassRecordFolder(), files_.ClassFolder());
    }
    listaHoF_.Load();
    if (spool_.Active()) {
        record_.InClassFolder(files_.ClassRecordFolder(), spool_.Folder());
        ConsegnaAttese();
    }
}

// A reading still under way on another thread is waited for: it holds a reference to
// nothing of the session's, but its result is the session's to drop.
Session::~Session() = default;

// --- Settings ---------------------------------------------------------------------------

std::optional<std::string> Session::ApplySettings(const Settings& fromDialog,
                                                  const std::optional<Settings>& shown) {
    settings_ = fromDialog;
    KeepTimingUsable(settings_);
    if (shown && files_.HasClassFolder()) {
        Settings before = *shown;
        KeepTimingUsable(before);
        return settingsFile_.WriteSettings(settings_, &before);
    }
    return settingsFile_.WriteSettings(settings_);
}

bool Session::AggiornaImpostazioniDellaClasse() {
    if (!files_.HasClassFolder()) {
        return false;
    }
    Settings read = settingsFile_.Read().settings;
    KeepTimingUsable(read);
    Settings now = settings_;
    now.TabellinaMin = read.TabellinaMin;
    now.TabellinaMax = read.TabellinaMax;
    now.SecondiMax = read.SecondiMax;
    now.LineeSecondi = read.LineeSecondi;
    if (now == settings_) {
        return false;
    }
    settings_ = now;
    return true;
}

bool Session::ToggleSoundtrack() {
    settings_.SuonaMusica = !settings_.SuonaMusica;
    return settings_.SuonaMusica;
}

// --- The child who is playing ---------------------------------------------------------------

std::string Session::NomeOAnonimo(const std::string& name) {
    return MyPro::Vuota(name) ? std::string(kAnonimo) : name;
}

// With a class folder, "giulia" or "Giulia " is Giulia, who has a record already:
// children type their names in many ways, and each way must not start over. The spaces
// around a new name go too, or " bruno" would be a child of his own in every file name and
// list. Without a class folder the name stays exactly as typed.
std::string Session::NomeDelBambino(const std::string& typed) const {
    if (MyPro::Vuota(typed)) {
        return kAnonimo;
    }
    if (!files_.HasClassFolder()) {
        return typed;
    }
    const std::string name = SenzaSpaziAttorno(Cp1252ToUtf8(typed));
    const std::string key = ChiaveAlunno(name);
    for (const std::string& known : nomiClasse_) {
        if (ChiaveAlunno(known) == key) {
            return Utf8ToCp1252(known);
        }
    }
    return Utf8ToCp1252(name);
}

Session::SignedIn Session::SignIn(const std::string& typed) {
    NomiClasse();  // a child another PC has just met is known here too
    SignedIn out{NomeDelBambino(typed), std::nullopt};
    typed_ = out.name;
    out.error = settingsFile_.WriteLastPlayer(out.name);
    if (!out.error) {
        giocatore_ = out.name;
    }
    return out;
}

std::string Session::Giocatore() const {
    if (!giocatore_.empty()) {
        return giocatore_;
    }
    return MyPro::Vuota(typed_) ? std::string() : NomeDelBambino(typed_);
}

// --- Files -----------------------------------------------------------------------------------

std::optional<std::string> Session::SvuotaHallOfFame(
    const std::function<void(std::int64_t)>& pause) {
    listaHoF_.Clear();
    return listaHoF_.Save(pause);
}

std::string Session::SpiegazioneSuMisura() {
    return Numerella::SpiegazioneSuMisura();
}

std::optional<std::string> Session::Esporta(const std::string& path, const std::string& player) {
    return SaveProgressCsv(path, record_, player);
}

// --- Progress and "Su misura" ---------------------------------------------------------------

Session::Identita Session::IdentitaDi(const std::string& player) const {
    Identita now;
    for (const std::string& path : record_.FilesFor(player)) {
        now[path] = IdentityOf(path);
    }
    return now;
}

// The file as it was at the end of the last reading: the same file, of the same size (a
// last line still being written is read again once it grew, not before).
bool Session::Intera(const Letto& held, const FileIdentity& now) {
    if (now.size < 0) {
        return held.file.size < 0;
    }
    return now.SameFile(held.file) && now.size == held.file.size;
}

bool Session::Intera(const Conoscenza& c, const Identita& now) {
    if (c.files.size() != now.size()) {
        return false;
    }
    return std::all_of(now.begin(), now.end(), [&c](const auto& file) {
        const auto held = c.files.find(file.first);
        return held != c.files.end() && Intera(held->second, file.second);
    });
}

Session::Conoscenza Session::Aggiorna(Conoscenza c, const Identita& now,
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

Session::Conoscenza& Session::Conosci(const std::string& player) {
    Voce& voce = conoscenze_[player];
    if (voce.lettura.valid()) {
        voce.pronta = voce.lettura.get();
    }
    const Identita now = IdentitaDi(player);
    if (!voce.pronta || !Intera(*voce.pronta, now)) {
        voce.pronta = Aggiorna(voce.pronta ? std::move(*voce.pronta) : Conoscenza{}, now, player);
    }
    return *voce.pronta;
}

Session::Progresso Session::ConLeAttese(Progresso progresso, const std::string& player) const {
    for (const Attempt& t : record_.Waiting(player)) {
        progresso.Add(t);
    }
    return progresso;
}

Session::Progresso Session::ProgressoDi(const std::string& player) {
    return ConLeAttese(Conosci(player).progresso, player);
}

std::int32_t Session::Oggi() const {
    return GiornoDi(env_.now());
}

std::size_t Session::DaRipassareOggi(const std::string& player) {
    return CalendarioDi(player).DaRipassare(settings_.TabellinaMin, settings_.TabellinaMax, Oggi());
}

std::string Session::TestoDaRipassareOggi(const Calendario& calendario) const {
    const Settings& s = settings_;
    return TestoDaRipassare(calendario.DaRipassare(s.TabellinaMin, s.TabellinaMax, Oggi()),
                            calendario.Sbagliati(s.TabellinaMin, s.TabellinaMax, Oggi()));
}

// What the file holds beyond what is held is read on another thread, from where the last
// reading ended; the lines still waiting to be written are taken here, as they stand.
std::optional<std::size_t> Session::DaRipassareOggiSeNoto(const std::string& player) {
    Voce& voce = conoscenze_[player];
    if (voce.lettura.valid()) {
        if (voce.lettura.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return std::nullopt;
        }
        voce.pronta = voce.lettura.get();
    }
    const Identita now = IdentitaDi(player);
    if (!voce.pronta || !Intera(*voce.pronta, now)) {
        voce.lettura =
            std::async(std::launch::async, Aggiorna,
                       voce.pronta ? std::move(*voce.pronta) : Conoscenza{}, now, player);
        voce.pronta.reset();
        return std::nullopt;
    }
    return ConLeAttese(voce.pronta->progresso, player)
        .calendario.DaRipassare(settings_.TabellinaMin, settings_.TabellinaMax, Oggi());
}

std::vector<Fatto> Session::PianoSuMisura() {
    return CalendarioDi(Cp1252ToUtf8(giocatore_))
        .Piano(settings_.TabellinaMin, settings_.TabellinaMax, Oggi());
}

// --- RunEffects ------------------------------------------------------------------------------

// Every judged question, of games and of training, goes to the player's record. A line
// that cannot be written waits for the next answer; the player is told after the game's
// report or at the training's closing, never during a question. What the session holds of
// the player follows.
void Session::Judged(const Attempt& attempt) {
    // A reading of this player's record still under way ends first, so that it cannot
    // meet the line appended now as well.
    Voce* voce = nullptr;
    if (const auto it = conoscenze_.find(attempt.player); it != conoscenze_.end()) {
        voce = &it->second;
        if (voce->lettura.valid()) {
            voce->pronta = voce->lettura.get();
        }
    }
    // When the line went alone right where what is held ends, it is taken as it was
    // written, with no reading; otherwise (another copy or PC appended meanwhile, lines
    // that waited went with it) the next look reads what is lacking.
    record_.Append(attempt);
    const auto& written = record_.LastWritten();
    if (!voce || !voce->pronta || !written || !record_.Waiting(attempt.player).empty()) {
        return;
    }
    const auto held = voce->pronta->files.find(record_.PathFor(attempt.player));
    if (held == voce->pronta->files.end()) {
        return;
    }
    Letto& l = held->second;
    const bool fromNothing = l.letti == 0 && l.file.size < 0;
    if ((fromNothing || written->file.SameFile(l.file)) && written->from == l.letti) {
        voce->pronta->progresso.Add(attempt);
        l = {written->to, written->file};
        l.file.size = written->to;
    }
}

namespace {
constexpr const char* kHoFInAttesa = ProgramFiles::kHallOfFameName;
}

void Session::DiGuaiDelRecord(std::vector<std::string>& errors) {
    if (auto error = record_.TakeTrouble()) {
        if (*error == ProgressRecord::kNonRaggiungibile) {
            NonRaggiungibile(errors);
        } else {
            errors.push_back(*error);
        }
    }
}

void Session::NonRaggiungibile(std::vector<std::string>& errors) {
    if (!toldUnreachable_) {
        toldUnreachable_ = true;
        errors.emplace_back(ProgressRecord::kNonRaggiungibile);
    }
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
        toldUnreachable_ = false;
    }
    return all;
}

std::vector<std::string> Session::NomiClasse() {
    if (files_.HasClassFolder()) {
        nomiClasse_ = NomiDellaClasse(files_.ClassFolder());
    }
    return nomiClasse_;
}

const HallOfFame& Session::HallOfFameAttuale() {
    if (files_.HasClassFolder()) {
        listaHoF_.Refresh();
    }
    return listaHoF_;
}

Session::CartellaDiSetup Session::CartellaPerSetup() const {
    CartellaDiSetup shown{files_.ClassFolderFrom().empty() ? CartellaScelta() : Cartella(),
                          files_.ClassFolderFrom()};
    while (shown.cartella.size() > 1 && shown.cartella.back() == '/') {
        shown.cartella.pop_back();
    }
    return shown;
}

Session::EsitoSetup Session::ApplicaSceltaDiSetup(const SceltaDiSetup& scelta) {
    EsitoSetup esito;
    if (!scelta.password.empty()) {
        if (auto e = ImpostaPassword(scelta.password)) {
            esito.errori.push_back(*e);
        }
    }
    if (files_.ClassFolderFrom().empty() && scelta.cartella != CartellaPerSetup().cartella) {
        if (auto e = ScegliCartella(scelta.cartella)) {
            esito.errori.push_back(*e);
        } else {
            esito.avviso = kCartellaAlProssimoAvvio;
        }
    }
    return esito;
}

LetturaClasse Session::LetturaDellaClasse() const {
    LetturaClasse how;
    how.cartella = files_.HasClassFolder() ? files_.ClassFolder() : files_.GameLogFolder();
    how.tabellinaMin = settings_.TabellinaMin;
    how.tabellinaMax = settings_.TabellinaMax;
    how.oggi = Oggi();
    return how;
}

std::optional<std::string> Session::EsportaClasse(const std::string& path, const std::string& csv) {
    return SaveWholeFile(path, csv, Links::Follow);
}

Session::Verifica Session::VerificaPassword(const std::string& typed) {
    const std::int64_t now = env_.steadyMs();
    if (sbagliataAlle_ && now - *sbagliataAlle_ < kAttesaPasswordMs) {
        return Verifica::Aspetta;
    }
    if (PasswordMatches(Cp1252ToUtf8(typed), settingsFile_.ReadPasswordDigest())) {
        sbagliataAlle_.reset();
        return Verifica::Giusta;
    }
    sbagliataAlle_ = now;
    return Verifica::Sbagliata;
}

std::optional<std::string> Session::ImpostaPassword(const std::string& password) {
    if (password.empty()) {
        return settingsFile_.WritePasswordDigest(std::string());
    }
    const std::string digest = PasswordDigest(Cp1252ToUtf8(password));
    if (digest.empty()) {  // never "no password" in place of the one asked for
        return std::string("La password non \xE8 stata salvata: riprova.");
    }
    return settingsFile_.WritePasswordDigest(digest);
}

// The game log is written again whole; when it cannot be, the game makes no entry and
// the hall of fame is not saved. With a class folder that cannot be reached, the log and
// the entry wait in the PC's spool instead, and the game goes on.
std::vector<std::string> Session::GameFinished(const PartitaFinita& game,
                                               const std::function<void(std::int64_t)>& pause) {
    std::vector<std::string> errors;
    if (spool_.Active()) {
        ConsegnaAttese(pause);
    }
    gameLogPath_ =
        ProgramFiles::GameLogPath(files_.GameLogFolder(), game.giocatore, game.oraInizio, game.ora);
    const std::string logName = SplitFolder(gameLogPath_).second;
    bool logKept = true;
    if (auto logError = SaveGameLog(gameLogPath_, game.report)) {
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
            if (game.voceHoF && spool_.Add(kHoFInAttesa, *game.voceHoF + "\r\n")) {
                NonRaggiungibile(errors);
            } else if (!game.voceHoF && spool_.Active()) {
                NonRaggiungibile(errors);
            } else {
                errors.push_back(*error);
            }
        }
    }
    DiGuaiDelRecord(errors);
    return errors;
}

std::optional<std::string> Session::TrainingOpened(const std::string& player) {
    return trainingLog_.Open(player);
}

std::vector<std::string> Session::TrainingClosed(const std::string&,
                                                 const std::vector<std::string>& lines) {
    std::vector<std::string> errors;
    trainingLog_.Add(lines);
    const std::string path = trainingLog_.Path();
    const std::optional<std::string> error = trainingLog_.Close();
    // Lines the log kept (it could not be written, or not even read: the share refused
    // it, whatever the reason) wait in the spool with a class folder; without one, in
    // memory for the next closing.
    const std::vector<std::string> kept = trainingLog_.WaitingLines(path);
    if (!kept.empty() && spool_.Active() && spool_.Add(SplitFolder(path).second, JoinCrLf(kept))) {
        trainingLog_.TakeWaiting(path);
        NonRaggiungibile(errors);
    } else if (error) {
        errors.push_back(*error);
    }
    DiGuaiDelRecord(errors);
    return errors;
}

}  // namespace Numerella
