// What a program run knows, apart from any window: the settings file and the settings,
// the hall of fame, the progress record, the child who is playing and the game rules
// (with the program's one generator). The program wiring builds one Session; the windows
// show it and forward to it, and none of them reads or writes a file itself.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/GameEffects.h"
#include "game/GameRules.h"
#include "game/ProgressSummary.h"
#include "game/RulesShared.h"
#include "game/SuMisura.h"
#include "store/HallOfFame.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/SettingsFile.h"

namespace Numerella {

class Session {
  public:
    // gameEnv: the clock, time text, seed and generator of the game (GameEnvironment::
    // System for the program); its log folder, its record hooks are set here.
    Session(ProgramFiles files, GameEnvironment gameEnv);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Builds the rules on the window's effects, reads the settings file and hands the
    // settings to the rules; returns the last player's name as it may be shown (without
    // control characters). Once, as the main window is created.
    std::string Start(GameEffects& window);
    // Loads the hall of fame (the last step of the main window's creation).
    void LoadHallOfFame() { listaHoF_.Load(); }

    const ProgramFiles& Files() const { return files_; }
    GameRules& Rules() { return *rules_; }
    const GameRules& Rules() const { return *rules_; }
    HallOfFame& ListaHoF() { return listaHoF_; }
    const ProgressRecord& Record() const { return *record_; }

    // --- The child who is playing ----------------------------------------------------
    struct SignedIn {
        std::string name;                  // as signed in: a blank name becomes "Anonimo"
        std::optional<std::string> error;  // the settings file could not take it
    };
    // Signs a player in: the name is stored as LastPlayer, then handed to the rules. When
    // the file cannot be written, nobody is signed in and the error comes back.
    SignedIn SignIn(const std::string& typed);
    // The name in the name box, told as it changes: before anyone signs in, it is the
    // child who trains.
    void SetNomeDigitato(const std::string& typed) { typed_ = typed; }
    // The child who is playing (Windows-1252): the one signed in, or else the name typed;
    // empty when there is none.
    std::string Giocatore() const;

    // --- Settings ---------------------------------------------------------------------
    // Installs the setup dialog's settings (the timing rule applies) and writes them;
    // the error text when the file could not take them.
    std::optional<std::string> ApplySettings(const Settings& fromDialog);
    // The soundtrack switch of the loudspeakers: flips it and returns whether it plays.
    bool ToggleSoundtrack();

    // --- Training and progress -------------------------------------------------------
    // What the training rules take: the clock, the game's generator, the training log's
    // folder and the progress record's hooks.
    GameEnvironment TrainingEnvironment() const;
    ProgressSummary Progress(const std::string& player) const;

    // --- "Su misura" ------------------------------------------------------------------
    // The schedule of a player's facts (player in UTF-8), replayed from the record.
    Calendario CalendarioDi(const std::string& player) const;
    // Today, as the schedule counts days.
    std::int32_t Oggi() const;
    // How many facts of the range of tables the settings give are due today.
    std::size_t DaRipassareOggi(const std::string& player) const;
    // Starts a "Su misura" game for the player signed in: ten questions planned from the
    // record over the range of tables the settings give.
    void GiocaSuMisura();

  private:
    ProgramFiles files_;
    GameEnvironment env_;
    SettingsFile settingsFile_;
    HallOfFame listaHoF_;
    std::shared_ptr<ProgressRecord> record_;
    std::unique_ptr<GameRules> rules_;
    std::string typed_;
};

}  // namespace Numerella
