// The rules of the training window: one table at leisure, no clock and no points. The
// player picks a table, sees it revealed row by row, and answers its products in random
// order on eleven tiles; right and wrong answers are counted, and each opening's lines
// go to the program run when it closes (the session keeps them in a log per player and
// day).
//
// The window owns one TrainingRules and forwards its events to the handlers below, which
// carry the names of the window's handlers they stand for. The rules reach the window only
// through TrainingEffects and the program run only through RunEffects; the clock and the
// program's one generator (never seeded here) come in through GameEnvironment.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/RulesShared.h"
#include "game/RunEffects.h"

namespace Numerella {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

class TrainingEffects {
  public:
    virtual ~TrainingEffects() = default;
    // Row n (0..10) of the table: its text and colour, and whether it is shown.
    virtual void SetRow(std::int32_t n, const std::string& text, Rgb colour) = 0;
    virtual void SetRowVisible(std::int32_t n, bool visible) = 0;
    // Tile n (1..10); tile 0 always reads "  0".
    virtual void SetTileCaption(std::int32_t n, const std::string& caption) = 0;
    virtual void ShowTiles() = 0;
    // The focus goes to "Fine"; the question label and the two counters are shown.
    virtual void ShowQuestionArea() = 0;
    virtual void SetQuestionText(const std::string& text) = 0;
    virtual void SetEsatti(const std::string& text) = 0;
    virtual void SetErrati(const std::string& text) = 0;
    // Lets every paint and input event queued so far run, possibly re-entering the rules.
    virtual void ProcessPendingEvents() = 0;
    // Blocks for the given seconds, handling no events.
    virtual void Wait(double seconds) = 0;
    // The error box for a log that cannot be read or written.
    virtual void ShowError(const std::string& text) = 0;
};

// The entries of the list of tables: "Tabellina del  2" up to the highest table, and no
// further than table 99, the last that fits the entry's two columns: only a hand-edited
// settings file goes beyond the setup dialog's 10, and a list of millions of tables
// would freeze the window.
inline constexpr std::int32_t kTabellinaElencoMassima = 99;
std::vector<std::string> ElencoTabelline(std::int32_t tabellinaMax);
// Row n of table t: " 7 x  3 =  21", and its colour.
std::string TestoRiga(std::int32_t t, std::int32_t n);
Rgb ColoreRiga(std::int32_t t, std::int32_t n);

class TrainingRules {
  public:
    // name: the player's name (Windows-1252).
    TrainingRules(TrainingEffects& effects, RunEffects& run, GameEnvironment env,
                  const std::string& name);

    // The player who trains from the next opening on: the caption, the day's log and the
    // progress record follow the child who is playing.
    void SetGiocatore(const std::string& name);

    const std::string& LbNomeCaption() const { return lbNome_; }
    // The lines of the opening so far.
    const std::vector<std::string>& Righe() const { return righe_; }

    // --- Handlers -----------------------------------------------------------------------
    void FormActivate();
    void ComboBox1Change(std::int32_t position);
    void CreaOperazione();
    void PnNumero0Click(std::int32_t tile);  // tile 0..10
    void FormDeactivate();

    // --- State --------------------------------------------------------------------------
    std::int32_t Tabellina() const { return tabellina_; }
    std::int32_t UltimaScelta() const { return ultimaScelta_; }
    std::int32_t Fattore1() const { return fattore1_; }
    std::int32_t Fattore2() const { return fattore2_; }
    bool InAttesa() const { return inAttesa_; }
    std::int32_t Esatti() const { return esatti_; }
    std::int32_t Errati() const { return errati_; }
    const std::string& Recenti() const { return recenti_; }
    const std::string& Testo() const { return testo_; }
    const std::string& TileCaption(std::int32_t tile) const;

  private:
    void SetTesto(const std::string& text);

    TrainingEffects& fx_;
    RunEffects& run_;
    GameEnvironment env_;
    std::string lbNome_;
    std::string nome_;         // Windows-1252
    std::int64_t aperta_ = 0;  // steady clock: when the open question was posed

    // Program run.
    std::int32_t tabellina_ = 0;
    std::int32_t ultimaScelta_ = -1;
    std::int32_t esatti_ = 0;
    std::int32_t errati_ = 0;
    std::string recenti_ = "00-00-00-00-00-";
    std::string captions_[11];

    // Question.
    std::int32_t fattore1_ = 0;
    std::int32_t fattore2_ = 0;
    bool inAttesa_ = false;
    std::string testo_;

    // The lines of this opening, handed over when it closes.
    std::vector<std::string> righe_;
};

}  // namespace Numerella
