#include "Session.h"

#include <utility>

#include "store/Alunni.h"
#include "store/Leggimi.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

Session::Session(ProgramFiles files, GameEnvironment env, Door::Mode door)
    : files_(std::move(files)),
      env_(std::move(env)),
      hofVista_(files_.HallOfFamePath()),
      archive_(files_, env_, door) {
    if (!env_.generator) {
        env_.generator = std::make_shared<Generator>();
    }
    if (env_.draw) {
        env_.generator->draw = env_.draw;
    }
    // With a door of its own the class's numbers come with the first look at the folder;
    // the PC's own are played until then.
    const StartupSettings read = archive_.ReadAtStart();
    settings_ = read.settings;
    problemi_ = ProblemiDi(settings_);
    KeepTimingUsable(settings_);
    // A name never holds control characters, whatever a hand-edited file says.
    ultimo_ = WithoutControls(read.lastPlayer);
    typed_ = ultimo_;
    // A new class folder is marked before the first look, and why one is refused is known
    // from the start; what the retry of the archive finds is taken as it comes.
    archive_.OnRetry([this](const Archive::Retried& retried) {
        PrendiLoStato(retried.standing);
        Avvisa(retried.told);
    });
    archive_.Start(scritture_, [this](const ClassLook& look) { Prendi(look); });
}

Session::~Session() = default;

// --- What the archive answers ------------------------------------------------------------------

std::vector<std::string> Session::Racconta(
    const std::function<void(std::function<void(std::vector<std::string>)>)>& ask) {
    struct Attesa {
        bool chiamata = true;  // the ask has not returned yet
        std::vector<std::string> subito;
    };
    auto attesa = std::make_shared<Attesa>();
    ask([this, attesa](const std::vector<std::string>& errors) {
        if (attesa->chiamata) {
            attesa->subito = errors;
        } else {
            Avvisa(errors);
        }
    });
    attesa->chiamata = false;
    return std::move(attesa->subito);
}

std::optional<std::string> Session::RaccontaUno(
    const std::function<void(std::function<void(std::optional<std::string>)>)>& ask) {
    std::vector<std::string> told = Racconta([&ask](auto tell) {
        ask([tell = std::move(tell)](const std::optional<std::string>& error) {
            tell(error ? std::vector<std::string>{*error} : std::vector<std::string>{});
        });
    });
    if (told.empty()) {
        return std::nullopt;
    }
    return told.front();
}

void Session::Avvisa(const std::vector<std::string>& errors) {
    if (!errors.empty() && ascolto_.avvisi) {
        ascolto_.avvisi(errors);
    }
}

void Session::Prendi(const ClassLook& look) {
    if (look.standing) {
        PrendiLoStato(*look.standing);
    }
    if (look.names && *look.names != nomiClasse_) {
        nomiClasse_ = *look.names;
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
    if (look.numbers && look.writes == scritture_) {
        numeriLetti_ = *look.numbers;
        if (!(ConINumeri(*numeriLetti_) == settings_) && ascolto_.impostazioni) {
            ascolto_.impostazioni();
        }
    }
    if (look.hallOfFame) {
        if (look.standing && look.standing->raggiunta) {
            hofLettaAlle_ = env_.now();
        }
        PrendiLaHallOfFame(*look.hallOfFame);
    }
}

void Session::PrendiLaHallOfFame(const std::vector<std::string>& lines) {
    hofVista_ = HallOfFame(files_.HallOfFamePath());
    hofVista_.LoadBytes(JoinCrLf(lines));
    if (ascolto_.hallOfFame) {
        ascolto_.hallOfFame();
    }
}

void Session::Guarda(std::function<void()> then) {
    archive_.Look(true, scritture_, [this, then = std::move(then)](const ClassLook& look) {
        Prendi(look);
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
    ++scritture_;
    numeriLetti_.reset();
    return RaccontaUno(
        [this, before](auto done) { archive_.WriteSettings(settings_, before, std::move(done)); });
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

// The numbers a look read: with a door Inline the look asked now, with a door of its own
// the last one (the one asked now is for the next time).
bool Session::AggiornaImpostazioniDellaClasse() {
    if (!files_.HasClassFolder()) {
        return false;
    }
    Guarda();
    const std::optional<Settings> read = std::exchange(numeriLetti_, std::nullopt);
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

// A child another PC has just met is known here too: the look is asked (with a door of
// its own, the last key typed has looked at the names already). The name is remembered in
// the PC's settings file, its one writer the archive; the child plays meanwhile.
Session::SignedIn Session::SignIn(const std::string& typed) {
    Guarda();
    SignedIn out{NomeDelBambino(typed), std::nullopt};
    typed_ = out.name;
    giocatore_ = out.name;
    out.error = RaccontaUno([this, name = out.name](auto done) {
        archive_.WriteLastPlayer(
            name, [this, done = std::move(done)](const std::optional<std::string>& error) {
                done(NonRicordato(error));
            });
    });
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
    hofVista_.Clear();
    return RaccontaUno([this, &pause](auto done) {
        archive_.ClearHallOfFame(pause,
                                 [this, done = std::move(done)](const Archive::Emptied& emptied) {
                                     PrendiLaHallOfFame(emptied.lines);
                                     done(emptied.error);
                                 });
    });
}

std::string Session::SpiegazioneSuMisura() {
    return Numerella::SpiegazioneSuMisura();
}

void Session::Esporta(const std::string& path, const std::string& player,
                      std::function<void(std::optional<std::string>)> done) {
    archive_.ExportProgress(path, player, std::move(done));
}

const HallOfFame& Session::HallOfFameAttuale() {
    Guarda();
    return ListaHoF();
}

// --- Progress and "Su misura" ---------------------------------------------------------------

// A view that opens reads the class's numbers again (another PC may have changed the
// range or the seconds) and then the record, at the door; the window takes both.
void Session::ChiediProgresso(const std::string& player, std::function<void(Progresso)> answer) {
    archive_.ReadProgress(
        player, settings_.SecondiMax, scritture_,
        [this, player, answer = std::move(answer)](const Archive::ProgressRead& read) {
            Prendi(read.numbers);
            PrendiLoStato(read.standing, player);
            answer(read.progresso);
        });
}

std::int32_t Session::Oggi() const {
    return GiornoDi(env_.now());
}

std::string Session::TestoDaRipassareOggi(const Calendario& calendario) const {
    const Settings& s = settings_;
    return TestoSuMisura(calendario, s.TabellinaMin, s.TabellinaMax, Oggi());
}

// The range of tables and the day are the window's, as they are when asked; the player's
// schedule is read at the door, and the window takes how the folder stood for it when
// prendiLoStato (the text of the "Su misura" buttons does not: it says nothing of the folder).
void Session::ChiediIlCalendario(const std::string& player, bool prendiLoStato,
                                 std::function<void(const Calendario&, const Giorno&)> then) {
    const Settings& set = settings_;
    archive_.ReadProgress(
        player, set.SecondiMax, std::nullopt,
        [this, player, prendiLoStato, giorno = Giorno{set.TabellinaMin, set.TabellinaMax, Oggi()},
         then = std::move(then)](const Archive::ProgressRead& read) {
            if (prendiLoStato) {
                PrendiLoStato(read.standing, player);
            }
            then(read.progresso.calendario, giorno);
        });
}

void Session::ChiediTestoSuMisura(const std::string& player,
                                  std::function<void(std::string)> answer) {
    ChiediIlCalendario(player, false,
                       [answer = std::move(answer)](const Calendario& c, const Giorno& g) {
                           answer(TestoSuMisura(c, g.min, g.max, g.oggi, false));
                       });
}

void Session::ChiediDaRipassare(const std::string& player,
                                std::function<void(std::size_t)> answer) {
    ChiediIlCalendario(player, true,
                       [answer = std::move(answer)](const Calendario& c, const Giorno& g) {
                           answer(c.DaRipassare(g.min, g.max, g.oggi));
                       });
}

void Session::ChiediPianoSuMisura(std::function<void(std::vector<Fatto>)> answer) {
    ChiediIlCalendario(Cp1252ToUtf8(giocatore_), true,
                       [answer = std::move(answer)](const Calendario& c, const Giorno& g) {
                           answer(c.Piano(g.min, g.max, g.oggi));
                       });
}

// --- A class folder --------------------------------------------------------------------------

// One look at a time: keys typed quickly ask for one, not one each.
std::vector<std::string> Session::NomiClasse() {
    if (!files_.HasClassFolder()) {
        return nomiClasse_;
    }
    if (!nomiInCoda_) {
        nomiInCoda_ = true;
        archive_.Look(false, scritture_, [this](const ClassLook& look) {
            nomiInCoda_ = false;
            Prendi(look);
        });
    }
    return nomiClasse_;
}

std::optional<std::string> Session::ScegliCartella(const std::string& folder) {
    return RaccontaUno(
        [this, &folder](auto done) { archive_.WriteChosenFolder(folder, std::move(done)); });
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
                archive_.Mark(
                    files_.WithClassFolder(scelta.cartella, files_.Station()).ClassFolder());
            }
        }
    }
    return esito;
}

void Session::SegnaLaCartella() {
    archive_.MarkInUse();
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

void Session::PreparaLaClasse() {
    archive_.PrepareClass(LetturaDellaClasse());
}

QFuture<Classe> Session::LeggiLaClasse(LetturaClasse how) {
    return archive_.ReadClass(std::move(how),
                              [this](const StatoCartella& stato) { PrendiLoStato(stato); });
}

// --- The teacher's password ------------------------------------------------------------------

void Session::ChiediSeHaPassword(std::function<void(Guardia)> answer) {
    archive_.ReadGuard(
        [this, answer = std::move(answer)](Guardia guardia, const StatoCartella& stato) {
            PrendiLoStato(stato);
            answer(guardia);
        });
}

// The wait after a wrong password is the window's to keep: a try during it is not even
// given to the door.
void Session::ChiediVerifica(const std::string& typed, std::function<void(Verifica)> answer) {
    if (TeacherGuard::TooSoon(sbagliataAlle_, env_.steadyMs())) {
        answer(Verifica::Aspetta);
        return;
    }
    archive_.CheckPassword(typed, [this, answer = std::move(answer)](Verifica verdict) {
        TeacherGuard::Note(verdict, sbagliataAlle_, env_.steadyMs());
        answer(verdict);
    });
}

std::optional<std::string> Session::ImpostaPassword(const std::string& password,
                                                    std::function<void()> salvata) {
    ++scritture_;
    return RaccontaUno([this, &password, &salvata](auto done) {
        archive_.SetPassword(password, [done = std::move(done), salvata = std::move(salvata)](
                                           const std::optional<std::string>& error) {
            if (!error && salvata) {
                salvata();
            }
            done(error);
        });
    });
}

// --- What the views show of the class folder --------------------------------------------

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

std::vector<std::string> Session::RiprovaLaConsegna() {
    return Racconta([this](auto tell) {
        archive_.Retry([this, tell = std::move(tell)](const Archive::Retried& retried) {
            PrendiLoStato(retried.standing);
            tell(retried.told);
        });
    });
}

// As the door last found the folder: asked again now (with a door Inline, answered now;
// with one of its own SeguiLaCartella tells a change).
std::string Session::CartellaNonRaggiungibile() {
    archive_.Standing([this](const StatoCartella& stato) { PrendiLoStato(stato); });
    return stato_.raggiunta ? std::string() : stato_.perche;
}

std::string Session::PasswordNonLeggibile() {
    const std::string motivo = CartellaNonRaggiungibile();
    if (motivo.empty() || motivo == ProgressRecord::kNonRaggiungibile) {
        return kPasswordNonLeggibile;
    }
    return "La password della classe non si pu\xF2 leggere. " + motivo;
}

// --- RunEffects: what the rules tell ----------------------------------------------------------

void Session::Judged(const Attempt& attempt) {
    archive_.Judged(attempt);
}

// The game log is written again whole; when it cannot be, the game makes no entry and
// the hall of fame is not saved. With a class folder the log and the entry go to the PC's
// outbox first and the report shows once they are there (shown), then they are delivered.
// The entry is shown at once; the door's copy follows, and then the class's numbers for
// the next game.
std::vector<std::string> Session::GameFinished(const PartitaFinita& game,
                                               const std::function<void(std::int64_t)>& pause,
                                               const std::function<void()>& shown) {
    gameLogPath_ = ProgramFiles::GameLogPath(files_.GameLogFolder(), game.giocatore, game.oraInizio,
                                             game.ora, files_.Station());
    if (game.voceHoF && !game.suMisura) {
        hofVista_.Add(*game.voceHoF);
    }
    std::vector<std::string> told = Racconta([this, &game, &pause, &shown](auto tell) {
        archive_.GameFinished(game, gameLogPath_, pause, shown,
                              [this, tell = std::move(tell)](const Archive::GameSaved& saved) {
                                  PrendiLaHallOfFame(saved.hallOfFame);
                                  tell(saved.told);
                              });
    });
    if (files_.HasClassFolder()) {
        Guarda();
    }
    return told;
}

std::optional<std::string> Session::TrainingOpened(const std::string& player) {
    return RaccontaUno(
        [this, &player](auto done) { archive_.TrainingOpened(player, std::move(done)); });
}

std::vector<std::string> Session::TrainingClosed(const std::string& player,
                                                 const std::vector<std::string>& lines) {
    return Racconta([this, &player, &lines](auto tell) {
        archive_.TrainingClosed(player, lines, std::move(tell));
    });
}

}  // namespace Numerella
