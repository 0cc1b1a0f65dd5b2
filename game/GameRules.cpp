/*
 * Runs a player's games from first question to final score, telling the window what to show
 * through fx_ and the run what was answered through run_. A start goes through Gioca, which
 * freezes the settings and begins or continues the report, and CreaOperazione then opens a
 * question. A click, a typed answer, the last timer tick or a stop closes it; all four paths end
 * in DisplayFinale, which opens the next question or scores the game. inAttesa_ is true only while
 * a question can take an answer, and it must be cleared before queued events run. Several steps
 * re-enter the event loop, so the order of state changes around them matters.
 */
#include "GameRules.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "game/SuMisura.h"
#include "store/Fatti.h"
#include "store/HallOfFameLine.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

using namespace MyPro;

namespace {

// Goes after the name in the hall of fame entry alone; the finished game itself carries nome_
// without it.
constexpr const char* kSuffissoIncompleto = " (Incompleto)";

// Game arithmetic runs in 80-bit extended precision and rounds to the nearest integer,
// halves to even (the default rounding mode).
std::int32_t Arrotonda(long double x) {
    const long double r = std::nearbyint(x);
    // Both tests are negated comparisons so that a NaN, for which each comparison is false, leaves
    // here with the maximum and never reaches the cast, which would be undefined for it.
    if (!(r < static_cast<long double>(std::numeric_limits<std::int32_t>::max()))) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (!(r > static_cast<long double>(std::numeric_limits<std::int32_t>::min()))) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(r);
}

std::string N(std::int64_t n) {
    return std::to_string(n);
}

constexpr double kSecondiAlGiorno = 86400.0;

// The whole second a date-time lies in (the clock gives whole milliseconds).
std::int64_t SecondoDi(double dateTime) {
    // Rounding to whole milliseconds comes first: a day fraction held as a double may lie a hair
    // below its second, and plain truncation would then give the second before.
    return std::llround(dateTime * kSecondiAlGiorno * 1000.0) / 1000;
}

}  // namespace

// The order of the factors counts: 3 by 7 and 7 by 3 have different keys, which is why
// CreaOperazione looks up both.
std::string ChiaveDi(std::int32_t a, std::int32_t b) {
    return SpaziSinistra(a, 2) + "x" + SpaziSinistra(b, 2);
}

// The cast makes the division a real one: 45 points of 60 give 75, where integer division would
// give 0. A maximum of 0 gives 0 instead of dividing by it.
std::int32_t Percentuale(std::int32_t punti, std::int32_t puntiMax) {
    if (puntiMax == 0) {
        return 0;
    }
    return Arrotonda(static_cast<long double>(punti) / puntiMax * 100.0L);
}

// The rows must stay in falling order, since the first one passed wins. The limits are exclusive:
// 91 earns 30, 90 earns 25, and 40 earns nothing.
std::int32_t Bonus1(std::int32_t percentuale) {
    constexpr struct {
        std::int32_t above;
        std::int32_t bonus;
    } kRows[] = {{90, 30}, {80, 25}, {70, 20}, {60, 15}, {50, 10}, {40, 5}};
    for (const auto& row : kRows) {
        if (percentuale > row.above) {
            return row.bonus;
        }
    }
    return 0;
}

std::int32_t Bonus2(std::int32_t tabellinaMax) {
    if (tabellinaMax >= 9) {
        return 20;
    }
    switch (tabellinaMax) {
        case 8:
            return 15;
        case 7:
            return 10;
        case 6:
            return 5;
        case 5:
            return 3;
        case 4:
            return 2;
        default:
            return 0;
    }
}

// Expects digits only, as FormKeyPress gathers them; an empty string gives 0. A number too large
// for 32 bits becomes 1,000,000,000 plus its last nine digits, so "12345678901" gives
// 1,345,678,901. That form is at most 1,999,999,999 and so always fits.
std::int32_t ValoreDigitato(const std::string& digitato) {
    std::int64_t value = 0;
    for (char c : digitato) {
        value = value * 10 + (c - '0');
        // Leaving at once also keeps the 64-bit value from overflowing on a very long run of
        // digits.
        if (value > std::numeric_limits<std::int32_t>::max()) {
            break;
        }
    }
    if (value <= std::numeric_limits<std::int32_t>::max()) {
        return static_cast<std::int32_t>(value);
    }
    std::int32_t last9 = 0;
    const std::size_t from = digitato.size() > 9 ? digitato.size() - 9 : 0;
    for (std::size_t i = from; i < digitato.size(); ++i) {
        last9 = last9 * 10 + (digitato[i] - '0');
    }
    return 1'000'000'000 + last9;
}

GameRules::GameRules(GameEffects& effects, RunEffects& run, GameEnvironment env)
    : fx_(effects), run_(run), env_(std::move(env)) {
    if (!env_.generator) {
        env_.generator = std::make_shared<Generator>();
    }
    // A draw function given by the environment replaces the one in the generator, also for whoever
    // else shares that generator.
    if (env_.draw) {
        env_.generator->draw = env_.draw;
    }
    for (int d = 0; d <= 9; ++d) {
        cifre_.set(static_cast<std::size_t>(d));
    }
    intervallo_ = CalcolaIntervallo(gioco_.SecondiMax, gioco_.LineeSecondi);
}

// Keeps the kept report and the window's in step. The closing lines of a game do not pass here:
// DisplayFinale stores them first and shows them later.
void GameRules::Append(const std::string& line) {
    report_.push_back(line);
    fx_.AppendReportLine(line);
}

void GameRules::SetTesto(const std::string& text) {
    testo_ = text;
    fx_.SetQuestionText(text);
}

void GameRules::DrawPair() {
    Generator& g = *env_.generator;
    // Widened to 64 bits before adding 1, so that a TabellinaMax at the top of its type cannot
    // overflow. The factors are drawn in separate statements, which fixes the order in which the
    // generator is used.
    fattore1_ =
        g.RandomRange(gioco_.TabellinaMin, static_cast<std::int64_t>(gioco_.TabellinaMax) + 1);
    fattore2_ = g.RandomRange(kFattoreMinimo, kFattoreMassimo + 1);
    fattore1_ = FattoreChiesto(fattore1_);
}

// If the plan holds fewer facts than the game has questions, CreaOperazione draws the others at
// random; they still count as part of a "Su misura" game.
void GameRules::GiocaSuMisura(const Settings& settings, const std::string& player,
                              std::vector<std::pair<std::int32_t, std::int32_t>> piano) {
    if (finita_) {
        PreparaAltra();
    }
    Gioca(settings, player,
          std::deque<std::pair<std::int32_t, std::int32_t>>(piano.begin(), piano.end()), true);
}

void GameRules::BtSIClick(const Settings& settings, const std::string& player) {
    Gioca(settings, player, {}, false);
}

void GameRules::Gioca(const Settings& settings, const std::string& player,
                      std::deque<std::pair<std::int32_t, std::int32_t>> piano, bool suMisura) {
    // Only the address is kept, so the caller's settings must outlive the game. The copy in gioco_
    // fixes the tables and timing until the next start, while the music choice is read through
    // live_ and follows a change made during play.
    live_ = &settings;
    gioco_ = settings;
    KeepTimingUsable(gioco_);
    intervallo_ = CalcolaIntervallo(gioco_.SecondiMax, gioco_.LineeSecondi);
    nome_ = player;
    suMisura_ = suMisura;
    finita_ = false;
    piano_ = std::move(piano);
    fx_.ShowPlayingScreen(nome_ + " let's play!");
    // puntiMax_ still holds the previous game's total here, so this test must come before the
    // reset below. Zero, as NuovoGiocatore leaves it, starts a new report; otherwise the game is
    // added to the same player's report, under the same start time.
    if (puntiMax_ == 0) {
        oraInizio_ = env_.now();
        // A child who takes the PC within the second the child before began: the game
        // log is named by the second its report began, so this report begins one second
        // later, and never takes the log of the child before.
        if (inizioPrecedente_ && SecondoDi(oraInizio_) <= SecondoDi(*inizioPrecedente_)) {
            oraInizio_ = *inizioPrecedente_ + 1.0 / kSecondiAlGiorno;
        }
        Append("Numerella di " + nome_ + " del " + DataLunga(oraInizio_) + " ora " +
               env_.timeToStr(oraInizio_));
        Append("");
        Append("Numerella da " + N(gioco_.TabellinaMin) + " a " + N(gioco_.TabellinaMax));
        Append("");
        Append("Massimo tempo di risposta consentito di " + N(gioco_.SecondiMax) + " sec.");
        Append("");
    }
    Append("");
    if (suMisura_) {
        Append("Gioco su misura");
    }
    punti_ = 0;
    puntiMax_ = 0;
    // Seeded before the plan is shuffled, because the shuffle and the later draws use the same
    // generator.
    env_.generator->Randomize(env_.seed());
    if (suMisura_) {
        // Asked in an order drawn now, never the order the facts were chosen in.
        const std::vector<Fatto> mescolato =
            Mescola(std::vector<Fatto>(piano_.begin(), piano_.end()), *env_.generator);
        piano_.assign(mescolato.begin(), mescolato.end());
    }
    conta_ = 0;
    scatti_ = 0;
    fx_.SetTimerInterval(intervallo_);
    fx_.ShowQuestion();
    CreaOperazione();
    // Started after CreaOperazione has opened the question, so that the events it lets run take
    // none of the question's ticks.
    fx_.SetTimerEnabled(true);
}

void GameRules::PreparaAltra() {
    fx_.HideReportScreen();
    for (std::int32_t tile = 1; tile <= kDomandePerGioco; ++tile) {
        fx_.ColourCounter(tile, TileColour::BtnFace);
    }
    // Left set, this would make the first tick of the next game stop it.
    interrotto_ = false;
}

void GameRules::NuovoGiocatore() {
    // The start time is remembered only if a report was begun; Gioca compares the next report's
    // start with it.
    if (!report_.empty()) {
        inizioPrecedente_ = oraInizio_;
    }
    report_.clear();
    puntiMax_ = 0;
    finita_ = false;
    fx_.HideReportScreen();
}

void GameRules::BtAltraClick(const Settings& settings, const std::string& player) {
    PreparaAltra();
    BtSIClick(settings, player);
}

void GameRules::CreaOperazione() {
    scatti_ = 0;
    const bool planned = !piano_.empty();
    if (planned) {
        // "Su misura": the planned fact, as planned, even if asked before in this run.
        std::tie(fattore1_, fattore2_) = piano_.front();
        piano_.pop_front();
    } else {
        DrawPair();
    }
    for (int tentativi = 0; !planned;) {
        // Both orders are looked up, so after 3 by 7 neither it nor 7 by 3 is drawn again while
        // other pairs turn up. Nothing here empties chiesti_, so pairs from earlier games count
        // too.
        if (!chiesti_.count(ChiaveDi(fattore1_, fattore2_)) &&
            !chiesti_.count(ChiaveDi(fattore2_, fattore1_))) {
            break;
        }
        DrawPair();
        // Without this limit the loop would never end once the range is used up. After 1,001
        // redraws the last pair is taken without a lookup.
        if (++tentativi > 1000) {
            break;  // every pair has been asked: this one is asked again
        }
    }
    const std::string chiave = ChiaveDi(fattore1_, fattore2_);
    operazioni_.push_back(chiave);
    chiesti_.insert(chiave);
    peso_ = PesoDi(fattore1_, fattore2_);
    SetTesto(TestoDomanda(fattore1_, fattore2_));
    const std::int32_t ultimo = std::min(gioco_.LineeSecondi, kMarcatori);
    for (std::int32_t k = 1; k <= ultimo; ++k) {
        fx_.SetMarkerVisible(k, false);
    }
    fx_.SetMarkerVisible(0, true);
    // Clicks and keys made while no question was open run here and find InAttesa false.
    fx_.ProcessPendingEvents();
    inAttesa_ = true;
    // Taken last, so the time spent on queued events is not charged to the child's answer.
    aperta_ = env_.steadyMs();
}

// Must run while the factors and aperta_ still belong to the question judged, and before a warning
// box opens, or the wait for OK would count as answering time. A timeout passes no answer.
void GameRules::Registra(std::optional<std::int32_t> answer, Esito esito) {
    run_.Judged(Attempt{Cp1252ToUtf8(nome_), env_.now(), false, fattore1_, fattore2_, answer, esito,
                        MillisBetween(aperta_, env_.steadyMs()), suMisura_});
}

void GameRules::Timer1Timer() {
    // Off while the tick is handled, since the handlers below run events and may show a modal box.
    // It goes on again at the end of this method, or in DisplayFinale with the next question.
    fx_.SetTimerEnabled(false);
    ++scatti_;
    if (interrotto_) {
        HandleStop();
        return;
    }
    if (scatti_ <= gioco_.LineeSecondi) {
        fx_.SetMarkerVisible(scatti_, true);
    }
    // With 10 as LineeSecondi, the tenth tick shows its marker and then closes the question as
    // timed out.
    if (scatti_ == gioco_.LineeSecondi) {
        HandleTimeout();
        return;
    }
    fx_.SetTimerEnabled(true);
}

// Points available on the timeout and Stop paths: seconds per marker kept in extended
// precision (in Risultato they pass through a double first).
std::int32_t GameRules::PuntiDisponibiliEsteso() const {
    // An interval of 1500 ms and a weight of 3 give 1.5 * 3 * 10 = 45 points.
    const long double secondiPerScatto = static_cast<long double>(intervallo_) / 1000.0L;
    return Arrotonda(secondiPerScatto * peso_ * 10.0L);
}

void GameRules::HandleTimeout() {
    // Cleared before events run below, so that a click already queued cannot answer a question
    // that has timed out.
    inAttesa_ = false;
    Registra(std::nullopt, Esito::Scaduta);
    fx_.PlayGong();
    ++conta_;
    fx_.ColourCounter(conta_, TileColour::Red);
    fx_.ProcessPendingEvents();
    Append(testo_ + "  - NON eseguita");
    fx_.ShowWarning("ATTENZIONE\r\n\r\nIl risultato corretto \xE8 " + N(fattore1_) + " * " +
                    N(fattore2_) + " = " + N(static_cast<std::int64_t>(fattore1_) * fattore2_));
    puntiMax_ += PuntiDisponibiliEsteso();
    DisplayFinale();
    // Cleared after DisplayFinale on purpose: digits typed during its pause are delivered while
    // CreaOperazione runs the queue, and would otherwise begin the next answer.
    digitato_.clear();
    if (live_->SuonaMusica) {
        fx_.RestartSoundtrack();
    }
}

void GameRules::HandleStop() {
    inAttesa_ = false;
    // Filling the count makes DisplayFinale close the game instead of opening another question.
    // The question cut short is not passed to Registra, yet its points still enter the maximum.
    conta_ = kDomandePerGioco;
    fx_.ProcessPendingEvents();
    Append(testo_ + "  - NON eseguita");
    puntiMax_ += PuntiDisponibiliEsteso();
    Append("");
    Append("* Gioco interrotto! *");
    Append("");
    DisplayFinale();
    digitato_.clear();
}

void GameRules::PnNumero0Click(std::int32_t tileValue) {
    if (!inAttesa_) {
        return;
    }
    fx_.SetTimerEnabled(false);
    inAttesa_ = false;
    ++conta_;
    Risultato(tileValue);
}

void GameRules::FormKeyPress(char key) {
    const int d = static_cast<unsigned char>(key) - '0';
    // The range test keeps the index valid for the bit set. Characters just after '9', such as
    // ':', pass it but find their bit unset. Digits are gathered even while no question is open.
    if (d >= 0 && d <= 15 && cifre_.test(static_cast<std::size_t>(d))) {
        digitato_ += key;
    }
}

void GameRules::FormKeyDown(Freccia key) {
    if (key == Freccia::Nessuna || !inAttesa_ || Vuota(digitato_)) {
        return;
    }
    fx_.SetTimerEnabled(false);
    inAttesa_ = false;
    ++conta_;
    Risultato(ValoreDigitato(digitato_));
}

void GameRules::Risultato(std::int32_t answer) {
    // From here testo_ holds the question with the answer, which is how both appear in the report
    // lines below.
    SetTesto(testo_ + SpaziSinistra(answer, 3));
    const double secondiPerScatto = static_cast<double>(intervallo_ / 1000.0L);
    const std::int32_t secondiMostrati =
        Arrotonda(static_cast<long double>(scatti_) * secondiPerScatto);
    const std::int32_t disponibili =
        Arrotonda(static_cast<long double>(secondiPerScatto) * peso_ * 10.0L);
    puntiMax_ += disponibili;
    const bool giusta =
        static_cast<std::int64_t>(answer) == static_cast<std::int64_t>(fattore1_) * fattore2_;
    Registra(answer, giusta ? Esito::Giusta : Esito::Sbagliata);
    if (giusta) {
        fx_.ColourCounter(conta_, TileColour::Lime);
        // Credit falls with each tick: at 1000 ms a tick, an answer after 3 ticks has credit 7, so
        // a weight of 4 earns 28 of 40 points. Beyond ten ticks the product is negative and 0.5
        // takes its place, giving 2 points for that weight.
        double credito =
            static_cast<double>((10 - scatti_) * static_cast<long double>(secondiPerScatto));
        if (credito < 0) {
            credito = 0.5;
        }
        const std::int32_t fatti = Arrotonda(static_cast<long double>(peso_) * credito);
        Append(testo_ + " Esatta in " + N(secondiMostrati) + " sec.   (" + SpaziSinistra(fatti, 2) +
               " punti su " + SpaziSinistra(disponibili, 2) + ")");
        punti_ += fatti;
    } else {
        fx_.ColourCounter(conta_, TileColour::Red);
        Append(testo_ + " * Errata *");
        fx_.ShowWarning("ATTENZIONE\r\n\r\nIl risultato corretto \xE8 \r\n\r\n" + N(fattore1_) +
                        " * " + N(fattore2_) + " = " +
                        N(static_cast<std::int64_t>(fattore1_) * fattore2_));
    }
    DisplayFinale();
    digitato_.clear();
}

void GameRules::DisplayFinale() {
    fx_.ProcessPendingEvents();
    if (conta_ < kDomandePerGioco) {
        // Input made during the pause waits in the queue; CreaOperazione lets it run
        // while InAttesa is still false.
        fx_.WaitSeconds(2);
        CreaOperazione();
        fx_.SetTimerEnabled(true);
        return;
    }
    const std::int32_t percentuale = Percentuale(punti_, puntiMax_);
    const std::int32_t bonus1 = Bonus1(percentuale);
    const std::int32_t bonus2 = Bonus2(gioco_.TabellinaMax);
    const std::int32_t finale = punti_ + bonus1 + bonus2;

    fx_.HideTilesAndMarkers();
    finita_ = true;
    const std::string suffisso = interrotto_ ? kSuffissoIncompleto : "";

    // The report's last lines, shown with the report once the run has the game (with a
    // class folder: once its log and entry are on the PC's disk).
    const std::vector<std::string> finali{
        "",
        "Hai totalizzato complessivamente " + N(punti_) + " punti su " + N(puntiMax_) + ".",
        "",
        "Bonus 1 = " + N(bonus1) + " (x " + N(percentuale) + "% del totale)",
        "Bonus 2 = " + N(bonus2) + " (x tabellina massima = " + N(gioco_.TabellinaMax) + ")",
        "",
        "Il tuo punteggio finale \xE8 " + N(finale) + ".",
        Replica('_', 50)};
    // Added to the kept report before the game is built from it, so the run receives the closing
    // lines although the window has not shown them yet.
    report_.insert(report_.end(), finali.begin(), finali.end());

    PartitaFinita game{nome_,   oraInizio_,   env_.timeToStr(oraInizio_),
                       report_, std::nullopt, suMisura_};
    // A "Su misura" game's questions are not drawn by the game's weights: its points do
    // not compare, so it never enters the hall of fame. A game stopped early enters it
    // only with more than 40 points.
    if (!suMisura_ && (!interrotto_ || punti_ > 40)) {
        game.voceHoF = HallOfFameLine::Of(nome_ + suffisso, oraInizio_, game.ora, finale);
    }
    // Told now that the report is up and no question is open.
    const auto shown = [this, finali] {
        fx_.ShowReportScreen();
        for (const std::string& line : finali) {
            fx_.AppendReportLine(line);
        }
    };
    for (const std::string& error : run_.GameFinished(
             game, [this](std::int64_t ms) { fx_.PauseMillis(ms); }, shown)) {
        fx_.ShowError(error);
    }
}

}  // namespace Numerella
