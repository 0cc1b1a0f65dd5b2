// The rules of a game of Numerella: the state of a program run's report, of a game and of
// a question, the choice of questions, the clock of time markers, answers, scoring and
// the end of a game with its report and hall-of-fame entry.
//
// The main window owns one GameRules and forwards its events to the handlers below,
// which carry the names of the window's handlers they stand for. The rules reach the
// window only through GameEffects, and tell the program run what happened (an answer
// judged, a game finished) through RunEffects: they never touch a file. The settings and
// the player come in with each game.
#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "game/GameEffects.h"
#include "game/RulesShared.h"
#include "game/RunEffects.h"
#include "store/Settings.h"

namespace Numerella {

// "·7x·8": the key under which a pair is remembered as asked.
std::string ChiaveDi(std::int32_t a, std::int32_t b);

// Punti / PuntiMax x 100 in extended precision, rounded half to even; 0 when no point
// was available (only settings far outside the dialog's ranges give that).
std::int32_t Percentuale(std::int32_t punti, std::int32_t puntiMax);

// Bonuses of the end of a game.
std::int32_t Bonus1(std::int32_t percentuale);
std::int32_t Bonus2(std::int32_t tabellinaMax);

// The value of a confirmed typed answer. Digits that do not fit a 32-bit integer give
// 1,000,000,000 plus their last nine digits: never a product of the tables, so the answer
// is judged wrong, and the report shows its last three digits like any long answer.
std::int32_t ValoreDigitato(const std::string& digitato);

// The arrow keys that confirm a typed answer; any other key confirms nothing.
enum class Freccia { Nessuna, Sinistra, Su, Destra, Giu };

class GameRules {
  public:
    GameRules(GameEffects& effects, RunEffects& run, GameEnvironment env);

    // --- The game's settings and player --------------------------------------------------
    // The settings of the game being played (or of the last one), the timing rule applied.
    const Settings& Impostazioni() const { return gioco_; }
    const std::string& NomeGiocatore() const { return nome_; }

    // --- Program run ---------------------------------------------------------------------
    const std::vector<std::string>& Report() const { return report_; }
    const std::vector<std::string>& Operazioni() const { return operazioni_; }
    double OraInizio() const { return oraInizio_; }
    std::int32_t Intervallo() const { return intervallo_; }

    // --- Game and question ------------------------------------------------------------
    std::int32_t Punti() const { return punti_; }
    std::int32_t PuntiMax() const { return puntiMax_; }
    std::int32_t Conta() const { return conta_; }
    std::int32_t Scatti() const { return scatti_; }
    std::int32_t Fattore1() const { return fattore1_; }
    std::int32_t Fattore2() const { return fattore2_; }
    double Peso() const { return peso_; }
    bool InAttesa() const { return inAttesa_; }
    bool Interrotto() const { return interrotto_; }
    const std::string& Digitato() const { return digitato_; }
    // The question label's text as the rules last set it.
    const std::string& TestoCorrente() const { return testo_; }
    // The program's one generator, shared with the training window.
    const std::shared_ptr<Generator>& SharedGenerator() const { return env_.generator; }

    // --- Handlers -----------------------------------------------------------------------
    // A game with these settings (which must outlive it) for this player (Windows-1252).
    // Timing values that cannot work read as their defaults.
    void BtSIClick(const Settings& settings, const std::string& player);
    // Beyond the design: a "Su misura" game, its planned questions in an order drawn at
    // its start with the game's generator (Mescola; at most ten are asked; past the
    // plan's end they are drawn as usual). It is played, scored,
    // reported and logged like a game, its report begins with "Gioco su misura", its
    // answers are recorded as "su misura", and it never enters the hall of fame.
    // From the report screen, the report is hidden and the counters emptied first, as
    // "Giochi ancora" does.
    void GiocaSuMisura(const Settings& settings, const std::string& player,
                       std::vector<std::pair<std::int32_t, std::int32_t>> piano);
    bool SuMisura() const { return suMisura_; }
    // Beyond the design, with a class folder: the next child sits at the PC. The run's
    // report (and so its game log) starts again, with its heading, at the next game.
    void NuovoGiocatore();
    void BtAltraClick(const Settings& settings, const std::string& player);
    void CreaOperazione();
    void Timer1Timer();
    void BtStopClick() { interrotto_ = true; }
    void PnNumero0Click(std::int32_t tileValue);
    void FormKeyPress(char key);
    void FormKeyDown(Freccia key);
    void Risultato(std::int32_t answer);
    void DisplayFinale();

  private:
    void Gioca(const Settings& settings, const std::string& player,
               std::deque<std::pair<std::int32_t, std::int32_t>> piano, bool suMisura);
    void PreparaAltra();   // "Giochi ancora" before the game starts
    bool finita_ = false;  // a game has ended and its report shows
    void Append(const std::string& line);
    void SetTesto(const std::string& text);
    // Tells the progress record of the question just judged.
    void Registra(std::optional<std::int32_t> answer, Esito esito);
    void DrawPair();
    void HandleTimeout();
    void HandleStop();
    std::int32_t PuntiDisponibiliEsteso() const;

    GameEffects& fx_;
    RunEffects& run_;
    GameEnvironment env_;

    // Settings: a copy for the game being played; the soundtrack switch, which the child
    // may flip during a game, is read live from the session's.
    const Settings* live_ = nullptr;
    Settings gioco_;
    std::int32_t intervallo_ = 0;
    std::bitset<16> cifre_;

    // Program run.
    std::string nome_;  // the player of the game being played
    double oraInizio_ = 0;
    // When the report of the child before began, after "Cambia giocatore": the next
    // child's report begins at least a second later.
    std::optional<double> inizioPrecedente_;
    std::vector<std::string> operazioni_;
    std::unordered_set<std::string> chiesti_;  // the keys of operazioni_, for look-up
    std::vector<std::string> report_;

    // Game.
    bool suMisura_ = false;
    std::deque<std::pair<std::int32_t, std::int32_t>> piano_;  // the questions still planned
    std::int32_t punti_ = 0;
    std::int32_t puntiMax_ = 0;
    std::int32_t conta_ = 0;
    bool interrotto_ = false;

    // Question.
    std::int32_t fattore1_ = 0;
    std::int32_t fattore2_ = 0;
    double peso_ = 0;
    std::int32_t scatti_ = 0;
    bool inAttesa_ = false;
    std::string digitato_;
    std::string testo_;
    std::int64_t aperta_ = 0;  // steady clock: when the open question began to accept answers
};

}  // namespace Numerella
