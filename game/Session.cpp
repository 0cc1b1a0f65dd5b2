#include "Session.h"

#include <QPromise>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/Files.h"
#include "store/Alunni.h"
#include "store/ClassRoot.h"
#include "store/GameLog.h"
#include "store/Leggimi.h"
#include "store/Password.h"
#include "store/ProgressExport.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

// The door goes first, once the jobs it was given (which use the rest) have ended.
Session::~Session() = default;

// --- The door --------------------------------------------------------------------------------

std::function<void(std::int64_t)> Session::PausaAllaPorta(
    const std::function<void(std::int64_t)>& pause) const {
    if (!door_.OnWorker()) {
        return pause;
    }
    return [](std::int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

// The names always (a cheap look when no folder changed); with tutto the class's numbers
// and the hall of fame too (a key typed looks at the names alone).
Session::Sguardo Session::GuardaLaCartella(bool tutto, std::uint64_t scritture) {
    Sguardo sguardo;
    sguardo.scritture = scritture;
    if (!files_.HasClassFolder()) {
        return sguardo;
    }
    // While the folder cannot be read the names stay as the last look found them: a listing
    // of a folder that is away (or went during it) finds nobody.
    sguardo.cartella = StatoAllaPorta();
    if (sguardo.cartella->raggiunta) {
        index_->Refresh();
        if (Raggiunta()) {
            sguardo.nomi = index_->Names();
        }
    }
    if (tutto) {
        const Sguardo numeri = NumeriAllaPorta(scritture);
        sguardo.numeri = numeri.numeri;
        sguardo.haPassword = numeri.haPassword;
        // While the folder is away the hall of fame stays as it was last read: its file is
        // missing there, and another PC's entries are not gone.
        if (sguardo.cartella->raggiunta) {
            listaHoF_.Refresh();
            if (Raggiunta()) {
                sguardo.hallOfFame = listaHoF_.Lines();
            }
        }
    }
    return sguardo;
}

void Session::Prendi(const Sguardo& sguardo) {
    if (sguardo.cartella) {
        PrendiLoStato(*sguardo.cartella);
    }
    if (sguardo.nomi && *sguardo.nomi != nomiClasse_) {
        nomiClasse_ = *sguardo.nomi;
        perChiave_.clear();
        for (const std::string& name : nomiClasse_) {
            perChiave_.emplace(ChiaveAlunno(name), name);
        }
        if (ascolto_.nomi) {
            ascolto_.nomi();
        }
    }
    // The numbers are taken when the window asks (a game's start, Setup): a game under
    // way keeps the ones it began with. A look asked before this PC's last writing of the
    // class's settings read them as they were before it: it says nothing of them.
    if (sguardo.numeri && sguardo.scritture == scritture_) {
        haPassword_ = sguardo.haPassword;
        numeriLetti_ = *sguardo.numeri;
        if (!(ConINumeri(*numeriLetti_) == settings_) && ascolto_.impostazioni) {
            ascolto_.impostazioni();
        }
    }
    if (sguardo.hallOfFame) {
        if (sguardo.cartella && sguardo.cartella->raggiunta) {
            hofLettaAlle_ = env_.now();
        }
        HallOfFameDallaPorta(*sguardo.hallOfFame);
    }
}

void Session::HallOfFameDallaPorta(const std::vector<std::string>& lines) {
    if (!hofVista_) {
        return;
    }
    hofVista_.emplace(files_.HallOfFamePath());
    hofVista_->LoadBytes(JoinCrLf(lines));
    if (ascolto_.hallOfFame) {
        ascolto_.hallOfFame();
    }
}

std::vector<std::string> Session::Racconta(std::vector<std::string> errors) {
    if (!door_.OnWorker() || errors.empty()) {
        return errors;
    }
    if (ascolto_.avvisi) {
        ascolto_.avvisi(errors);
    }
    return {};
}

void Session::Guarda(std::function<void()> then) {
    if (!files_.HasClassFolder()) {
        if (then) {
            then();
        }
        return;
    }
    door_.Ask<Sguardo>([this, g = scritture_] { return GuardaLaCartella(true, g); },
                       [this, then = std::move(then)](const Sguardo& sguardo) {
                           Prendi(sguardo);
                           if (then) {
                               then();
                           }
                       });
}

// --- Settings ---------------------------------------------------------------------------

std::optional<std::string> Session::ApplySettings(const Settings& fromDialog,
                                                  const std::optional<Settings>& shown) {
    settings_ = fromDialog;
    KeepTimingUsable(settings_);
    std::optional<Settings> before;
    if (shown && files_.HasClassFolder()) {
        before = *shown;
        KeepTimingUsable(*before);
    }
    if (!door_.OnWorker()) {
        return settingsFile_.WriteSettings(settings_, before ? &*before : nullptr);
    }
    ++scritture_;
    numeriLetti_.reset();
    ScriviAllaPorta([this, now = settings_, before] {
        return settingsFile_.WriteSettings(now, before ? &*before : nullptr);
    });
    return std::nullopt;
}

Settings Session::ConINumeri(Settings read) const {
    KeepTimingUsable(read);
    Settings now = settings_;
    now.TabellinaMin = read.TabellinaMin;
    now.TabellinaMax = read.TabellinaMax;
    now.SecondiMax = read.SecondiMax;
    now.LineeSecondi = read.LineeSecondi;
    return now;
}

// With a door Worker: the numbers the last look read, and a new look for the next time.
bool Session::AggiornaImpostazioniDellaClasse() {
    if (!files_.HasClassFolder()) {
        return false;
    }
    std::optional<Settings> read;
    if (door_.OnWorker()) {
        read = std::exchange(numeriLetti_, std::nullopt);
        Guarda();
    } else {
        read = settingsFile_.ReadIfReadable();
    }
    if (!read || ConINumeri(*read) == settings_) {
        return false;
    }
    settings_ = ConINumeri(*read);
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
    const auto known = perChiave_.find(ChiaveAlunno(name));
    return Utf8ToCp1252(known != perChiave_.end() ? known->second : name);
}

Session::SignedIn Session::SignIn(const std::string& typed) {
    // A child another PC has just met is known here too: a door Inline looks now, a door
    // Thread has looked at the last key typed, and looks at the rest for the first game.
    if (!door_.OnWorker()) {
        Prendi(GuardaLaCartella(false, scritture_));
    } else {
        Guarda();
    }
    SignedIn out{NomeDelBambino(typed), std::nullopt};
    typed_ = out.name;
    giocatore_ = out.name;
    if (door_.OnWorker()) {
        // At a class PC the name is remembered at the door: the PC's settings file is
        // written there, on one thread, and the child plays meanwhile.
        ScriviAllaPorta(
            [this, name = out.name] { return NonRicordato(settingsFile_.WriteLastPlayer(name)); });
        return out;
    }
    out.error = NonRicordato(settingsFile_.WriteLastPlayer(out.name));
    return out;
}

// A failed write is told, and the program goes on with what it holds: the child plays,
// and is not remembered for the next start. Told once a run, not at every sign-in.
std::optional<std::string> Session::NonRicordato(std::optional<std::string> error) {
    if (!error || ultimoNonScritto_) {
        return std::nullopt;
    }
    ultimoNonScritto_ = true;
    return *error + "\n" + kNomeNonRicordato;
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
    if (!door_.OnWorker()) {
        listaHoF_.Clear();
        return listaHoF_.Save(pause);
    }
    hofVista_->Clear();
    struct Svuotata {
        std::optional<std::string> error;
        std::vector<std::string> lines;
    };
    door_.Ask<Svuotata>(
        [this, pause = PausaAllaPorta(pause)] {
            listaHoF_.Clear();
            auto error = listaHoF_.Save(pause);
            return Svuotata{std::move(error), listaHoF_.Lines()};
        },
        [this](const Svuotata& esito) {
            HallOfFameDallaPorta(esito.lines);
            if (esito.error) {
                Racconta({*esito.error});
            }
        });
    return std::nullopt;
}

std::string Session::SpiegazioneSuMisura() {
    return Numerella::SpiegazioneSuMisura();
}

void Session::Esporta(const std::string& path, const std::string& player,
                      std::function<void(std::optional<std::string>)> done) {
    door_.Ask<std::optional<std::string>>(
        [this, path, player] { return SaveProgressCsv(path, record_, player); }, std::move(done));
}

// --- Progress and "Su misura" ---------------------------------------------------------------

Session::Progresso Session::ConLeAttese(Progresso progresso, const std::string& player) const {
    for (const Attempt& t : record_.Waiting(player)) {
        progresso.Add(t);
    }
    return progresso;
}

Session::Progresso Session::ProgressoDi(const std::string& player, std::int32_t secondi) {
    return ProgressoEStato(player, secondi).first;
}

// With a class folder that cannot be read, what the session keeps of the record (as last
// read from the folder, or nothing) with this PC's own answers waiting in its spool: never
// a record emptied because a listing of a folder that is away found no file.
std::pair<Session::Progresso, StatoCartella> Session::ProgressoEStato(const std::string& player,
                                                                      std::int32_t secondi) {
    if (!files_.HasClassFolder()) {
        return {ConLeAttese(recordCache_.Of(player, secondi), player), StatoCartella{}};
    }
    Progresso progresso;
    StatoCartella stato;
    if (recordCache_.Of(
            player, secondi, [this] { return Raggiunta(); }, progresso)) {
        lettiAlle_[player] = env_.now();
    } else {
        stato = {false, PercheNonRaggiungibile(), std::nullopt};
    }
    if (const auto read = lettiAlle_.find(player); read != lettiAlle_.end()) {
        stato.lettaAlle = read->second;
    }
    return {ConLeAttese(std::move(progresso), player), std::move(stato)};
}

// A view that opens reads the class's numbers again (another PC may have changed the
// range or the seconds) and then the record, at the door; the window takes both.
void Session::ChiediProgresso(const std::string& player, std::function<void(Progresso)> answer) {
    struct Chiesto {
        Sguardo numeri;
        Progresso progresso;
        StatoCartella stato;
    };
    door_.Ask<Chiesto>(
        [this, player, g = scritture_, secondi = settings_.SecondiMax] {
            Chiesto letto{NumeriAllaPorta(g), {}, {}};
            std::int32_t s = secondi;
            if (letto.numeri.numeri) {
                Settings read = *letto.numeri.numeri;
                KeepTimingUsable(read);
                s = read.SecondiMax;
            }
            std::tie(letto.progresso, letto.stato) = ProgressoEStato(player, s);
            return letto;
        },
        [this, player, answer = std::move(answer)](const Chiesto& letto) {
            Prendi(letto.numeri);
            PrendiLoStato(letto.stato, player);
            answer(letto.progresso);
        });
}

std::int32_t Session::Oggi() const {
    return GiornoDi(env_.now());
}

std::size_t Session::DaRipassareOggi(const std::string& player) {
    return CalendarioDi(player).DaRipassare(settings_.TabellinaMin, settings_.TabellinaMax, Oggi());
}

std::string Session::TestoDaRipassareOggi(const Calendario& calendario) const {
    const Settings& s = settings_;
    return TestoSuMisura(calendario, s.TabellinaMin, s.TabellinaMax, Oggi());
}

void Session::ChiediTestoSuMisura(const std::string& player,
                                  std::function<void(std::string)> answer) {
    const Settings& set = settings_;
    door_.Ask<std::string>(
        [this, player, min = set.TabellinaMin, max = set.TabellinaMax, oggi = Oggi(),
         secondi = set.SecondiMax] {
            return TestoSuMisura(ProgressoDi(player, secondi).calendario, min, max, oggi, false);
        },
        std::move(answer));
}

// The range of tables and the day are the window's, as they are when asked.
void Session::ChiediDaRipassare(const std::string& player,
                                std::function<void(std::size_t)> answer) {
    const Settings& set = settings_;
    door_.Ask<std::pair<std::size_t, StatoCartella>>(
        [this, player, min = set.TabellinaMin, max = set.TabellinaMax, oggi = Oggi(),
         secondi = set.SecondiMax] {
            auto [progresso, stato] = ProgressoEStato(player, secondi);
            return std::pair(progresso.calendario.DaRipassare(min, max, oggi), std::move(stato));
        },
        [this, player, answer = std::move(answer)](const std::pair<std::size_t, StatoCartella>& r) {
            PrendiLoStato(r.second, player);
            answer(r.first);
        });
}

std::vector<Fatto> Session::PianoSuMisura() {
    return CalendarioDi(Cp1252ToUtf8(giocatore_))
        .Piano(settings_.TabellinaMin, settings_.TabellinaMax, Oggi());
}

void Session::ChiediPianoSuMisura(std::function<void(std::vector<Fatto>)> answer) {
    const Settings& set = settings_;
    using Piano = std::pair<std::vector<Fatto>, StatoCartella>;
    const std::string player = Cp1252ToUtf8(giocatore_);
    door_.Ask<Piano>(
        [this, player, min = set.TabellinaMin, max = set.TabellinaMax, oggi = Oggi(),
         secondi = set.SecondiMax] {
            auto [progresso, stato] = ProgressoEStato(player, secondi);
            return Piano(progresso.calendario.Piano(min, max, oggi), std::move(stato));
        },
        [this, player, answer = std::move(answer)](const Piano& piano) {
            PrendiLoStato(piano.second, player);
            answer(piano.first);
        });
}

std::vector<std::string> Session::NomiClasse() {
    if (!files_.HasClassFolder()) {
        return nomiClasse_;
    }
    if (!door_.OnWorker()) {
        Prendi(GuardaLaCartella(false, scritture_));
        return nomiClasse_;
    }
    // One look at a time: keys typed quickly ask for one, not one each.
    if (!nomiInCoda_) {
        nomiInCoda_ = true;
        door_.Ask<Sguardo>([this, g = scritture_] { return GuardaLaCartella(false, g); },
                           [this](const Sguardo& sguardo) {
                               nomiInCoda_ = false;
                               Prendi(sguardo);
                           });
    }
    return nomiClasse_;
}

const HallOfFame& Session::HallOfFameAttuale() {
    if (files_.HasClassFolder()) {
        if (door_.OnWorker()) {
            Guarda();
        } else if (Raggiunta()) {
            listaHoF_.Refresh();
            hofLettaAlle_ = env_.now();
        }
    }
    return ListaHoF();
}

Session::CartellaDiSetup Session::CartellaPerSetup() const {
    CartellaDiSetup shown{files_.ClassFolderFrom().empty() ? CartellaScelta() : Cartella(),
                          files_.ClassFolderFrom()};
    while (shown.cartella.size() > 1 && shown.cartella.back() == '/') {
        shown.cartella.pop_back();
    }
    return shown;
}

Session::EsitoSetup Session::ApplicaSceltaDiSetup(
    const SceltaDiSetup& scelta, std::function<void(const std::string& told)> passwordSalvata) {
    EsitoSetup esito;
    if (!scelta.password.empty()) {
        const std::string told =
            files_.HasClassFolder() ? kPasswordSalvataNellaClasse : kPasswordSalvata;
        auto salvata = [told, passwordSalvata = std::move(passwordSalvata)] {
            if (passwordSalvata) {
                passwordSalvata(told);
            }
        };
        if (auto e = ImpostaPassword(scelta.password, std::move(salvata))) {
            esito.errori.push_back(*e);
        }
    }
    if (files_.ClassFolderFrom().empty() && scelta.cartella != CartellaPerSetup().cartella) {
        if (auto e = ScegliCartella(scelta.cartella)) {
            esito.errori.push_back(*e);
        } else {
            esito.avviso = kCartellaAlProssimoAvvio;
            // The folder chosen is the class's from now on: marked now, so that the next
            // start finds the marker this PC keeps.
            if (!scelta.cartella.empty()) {
                const std::string folder =
                    files_.WithClassFolder(scelta.cartella, files_.Station()).ClassFolder();
                ScriviAllaPorta([this, folder] { return Segna(folder); });
            }
        }
    }
    return esito;
}

void Session::SegnaLaCartella() {
    if (!files_.HasClassFolder()) {
        return;
    }
    ScriviAllaPorta([this, folder = files_.ClassFolder()]() -> std::optional<std::string> {
        const std::optional<std::string> there = ClassRoot::MarkerOf(folder);
        const std::string known = ClassRoot::IdentityOf(folder);
        const bool mark = there ? *there != known : known.empty();
        return mark ? Segna(folder) : std::nullopt;
    });
}

std::optional<std::string> Session::Segna(const std::string& folder) {
    if (const auto identity = ClassRoot::Mark(folder)) {
        settingsFile_.SetIdentita(folder, *identity);
    }
    return std::nullopt;
}

LetturaClasse Session::LetturaDellaClasse() const {
    LetturaClasse how;
    how.cartella = files_.HasClassFolder() ? files_.ClassFolder() : files_.GameLogFolder();
    how.tabellinaMin = settings_.TabellinaMin;
    how.tabellinaMax = settings_.TabellinaMax;
    how.secondi = settings_.SecondiMax;
    how.oggi = Oggi();
    return how;
}

// The class folder's files as the index found them: a reading lists nothing of the share
// (ten thousand PCs' folders cost the index a look at their times, not ten thousand
// listings at each reading).
// The range of tables and the seconds are the class's as they are now (another PC's Setup
// may have changed them since this PC last read them). While the folder cannot be read
// the view is what this PC last read of it, or else this PC's own answers waiting in its
// spool.
Classe Session::ClasseAllaPorta(LetturaClasse how) {
    if (!index_ || how.cartella != files_.ClassFolder()) {
        return classView_.Fold(how, ClassFilesIn(how.cartella));
    }
    if (Raggiunta()) {
        if (std::optional<Settings> numeri = settingsFile_.ReadIfReadable()) {
            KeepTimingUsable(*numeri);
            how.tabellinaMin = numeri->TabellinaMin;
            how.tabellinaMax = numeri->TabellinaMax;
            how.secondi = numeri->SecondiMax;
        }
        index_->Refresh();
        Classe classe =
            classView_.Fold(how, ClassFilesOf(how.cartella, index_->Records(),
                                              index_->FoldersWithRecords(), index_->PassedOver()));
        if (Raggiunta()) {
            statoClasse_ = {true, {}, env_.now()};
            classe.cartella = statoClasse_;
            if (!how.annullata || !how.annullata()) {
                classeLetta_ = classe;
            }
            return classe;
        }
    }
    Classe classe;
    if (classeLetta_) {
        classe = *classeLetta_;
    } else if (spool_.Active()) {
        LetturaClasse own = how;
        own.cartella = spool_.Folder();
        classe = ClassViewCache().Fold(own, ClassFilesIn(own.cartella));
    }
    statoClasse_ = {false, PercheNonRaggiungibile(), statoClasse_.lettaAlle};
    classe.cartella = statoClasse_;
    return classe;
}

void Session::PreparaLaClasse() {
    if (door_.OnWorker()) {
        door_.Enqueue([this, how = LetturaDellaClasse()] { ClasseAllaPorta(how); });
    }
}

QFuture<Classe> Session::LeggiLaClasse(LetturaClasse how) {
    auto promise = std::make_shared<QPromise<Classe>>();
    QFuture<Classe> future = promise->future();
    promise->start();
    door_.Enqueue([this, promise, how]() mutable {
        how.annullata = [&p = *promise] { return p.isCanceled(); };
        how.avanzamento = [&p = *promise](std::size_t done, std::size_t all) {
            p.setProgressRange(0, static_cast<int>(all));
            p.setProgressValue(static_cast<int>(done));
        };
        if (!promise->isCanceled()) {
            promise->addResult(ConIlMotivo(ClasseAllaPorta(how)));
        }
        promise->finish();
    });
    door_.Ask<StatoCartella>([this] { return statoClasse_; },
                             [this](const StatoCartella& stato) { PrendiLoStato(stato); });
    return future;
}

std::optional<std::string> Session::EsportaClasse(const std::string& path, const std::string& csv) {
    return SaveWholeFile(path, csv, Links::Follow);
}

bool Session::HaPassword() const {
    if (door_.OnWorker()) {
        return haPassword_.value_or(true);  // not read yet: asked, and checked at the door
    }
    const std::optional<std::string> digest = settingsFile_.ReadPasswordIfReadable();
    return digest ? !digest->empty() : passwordVista_ || settingsFile_.PasswordVista();
}

// A file read without a password forgets the one seen; a file that cannot be read (a
// folder away, or a mount point with the share not mounted, which holds no file) keeps it.
std::pair<Session::Guardia, std::string> Session::LeggiGuardia() {
    const std::optional<std::string> digest = settingsFile_.ReadPasswordIfReadable();
    if (!digest) {
        const bool vista = passwordVista_ || settingsFile_.PasswordVista();
        return {vista ? Guardia::Chiusa : Guardia::Libera, {}};
    }
    // Kept in memory too: a PC whose own file cannot take it stays shut for this run.
    passwordVista_ = !digest->empty();
    settingsFile_.SetPasswordVista(passwordVista_);
    return {digest->empty() ? Guardia::Libera : Guardia::Password, *digest};
}

void Session::ChiediSeHaPassword(std::function<void(Guardia)> answer) {
    // The folder's standing comes with the verdict, so what the teacher is told of a folder
    // refused is as the door found it now.
    door_.Ask<std::pair<Guardia, StatoCartella>>(
        [this] { return std::pair(LeggiGuardia().first, StatoAllaPorta()); },
        [this, answer = std::move(answer)](const std::pair<Guardia, StatoCartella>& found) {
            PrendiLoStato(found.second, {});
            answer(found.first);
        });
}

// The wait after a wrong password is the window's to keep: a try during it is not even
// given to the door.
void Session::ChiediVerifica(const std::string& typed, std::function<void(Verifica)> answer) {
    if (sbagliataAlle_ && env_.steadyMs() - *sbagliataAlle_ < kAttesaPasswordMs) {
        answer(Verifica::Aspetta);
        return;
    }
    door_.Ask<Verifica>(
        [this, typed] {
            const auto [guardia, digest] = LeggiGuardia();
            switch (guardia) {
                case Guardia::Libera:
                    return Verifica::Giusta;
                case Guardia::Chiusa:
                    return Verifica::Chiusa;
                case Guardia::Password:
                    break;
            }
            return PasswordMatches(Cp1252ToUtf8(typed), digest) ? Verifica::Giusta
                                                                : Verifica::Sbagliata;
        },
        [this, answer = std::move(answer)](Verifica verdict) {
            if (verdict == Verifica::Giusta) {
                sbagliataAlle_.reset();
            } else if (verdict == Verifica::Sbagliata) {
                sbagliataAlle_ = env_.steadyMs();
            }
            answer(verdict);
        });
}

Session::Verifica Session::VerificaPassword(const std::string& typed) {
    Verifica verdict = Verifica::Aspetta;
    ChiediVerifica(typed, [&verdict](Verifica v) { verdict = v; });
    return verdict;
}

// The digest takes a good part of a second on purpose: with a door Worker it is made
// there too.
std::optional<std::string> Session::ImpostaPassword(const std::string& password,
                                                    std::function<void()> salvata) {
    const auto write = [this, password]() -> std::optional<std::string> {
        std::string digest;
        if (!password.empty()) {
            digest = PasswordDigest(Cp1252ToUtf8(password));
            if (digest.empty()) {  // never "no password" in place of the one asked for
                return std::string("La password non \xE8 stata salvata: riprova.");
            }
        }
        if (auto error = settingsFile_.WritePasswordDigest(digest)) {
            return error;
        }
        // A password this PC wrote is one it has seen: while the class's file cannot be
        // read, the teacher's windows stay shut here too.
        passwordVista_ = !digest.empty();
        settingsFile_.SetPasswordVista(passwordVista_);
        return std::nullopt;
    };
    if (!door_.OnWorker()) {
        std::optional<std::string> error = write();
        if (!error && salvata) {
            salvata();
        }
        return error;
    }
    haPassword_ = !password.empty();
    ++scritture_;
    door_.Ask<std::optional<std::string>>(
        write, [this, salvata = std::move(salvata)](const std::optional<std::string>& error) {
            if (error) {
                Racconta({*error});
            } else if (salvata) {
                salvata();
            }
        });
    return std::nullopt;
}

void Session::ScriviAllaPorta(std::function<std::optional<std::string>()> write) {
    AllaPorta(
        [write = std::move(write)] {
            std::vector<std::string> errors;
            if (auto error = write()) {
                errors.push_back(*error);
            }
            return errors;
        },
        false);
}

// With a door Worker what to tell comes later, through Ascolto, with the hall of fame as
// the door left it when hof.
std::vector<std::string> Session::AllaPorta(std::function<std::vector<std::string>()> work,
                                            bool hof) {
    if (!door_.OnWorker()) {
        return work();
    }
    struct Lavoro {
        std::vector<std::string> errors;
        std::optional<std::vector<std::string>> lines;
    };
    door_.Ask<Lavoro>(
        [this, work = std::move(work), hof] {
            Lavoro lavoro{work(), std::nullopt};
            if (hof) {
                lavoro.lines = listaHoF_.Lines();
            }
            return lavoro;
        },
        [this](const Lavoro& lavoro) {
            if (lavoro.lines) {
                HallOfFameDallaPorta(*lavoro.lines);
            }
            Racconta(lavoro.errors);
        });
    return {};
}

// --- What the views show of the class folder --------------------------------------------

bool Session::Raggiunta() const {
    return !files_.HasClassFolder() || ClassRoot::IsTheClass(files_.ClassFolder());
}

StatoCartella Session::StatoAllaPorta() const {
    if (Raggiunta()) {
        return {true, {}, env_.now()};
    }
    return {false, PercheNonRaggiungibile(), std::nullopt};
}

Session::Sguardo Session::NumeriAllaPorta(std::uint64_t scritture) {
    Sguardo sguardo;
    sguardo.scritture = scritture;
    if (files_.HasClassFolder()) {
        sguardo.numeri = settingsFile_.ReadIfReadable();
        sguardo.haPassword = LeggiGuardia().first != Guardia::Libera;
    }
    return sguardo;
}

void Session::PrendiLoStato(const StatoCartella& stato, const std::string& player) {
    if (!files_.HasClassFolder()) {
        return;
    }
    if (!player.empty()) {
        statiDi_[player] = stato;
    }
    const StatoCartella before = stato_;
    stato_.raggiunta = stato.raggiunta;
    stato_.perche = stato.perche;
    if (stato.raggiunta) {
        stato_.lettaAlle = env_.now();
    }
    if (stato_.raggiunta != before.raggiunta || stato_.perche != before.perche) {
        for (const auto& changed : seguono_) {
            changed();
        }
    }
}

StatoCartella Session::StatoDi(const std::string& player) const {
    const auto known = statiDi_.find(player);
    if (known != statiDi_.end()) {
        return known->second;
    }
    return {stato_.raggiunta, stato_.perche, std::nullopt};
}

std::optional<std::string> Session::ScegliCartella(const std::string& folder) {
    if (!door_.OnWorker()) {
        return settingsFile_.WriteCartella(folder);
    }
    ScriviAllaPorta([this, folder] { return settingsFile_.WriteCartella(folder); });
    return std::nullopt;
}

}  // namespace Numerella
