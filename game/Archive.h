// The one owner of every file of a program run: the PC's settings file (its one writer),
// the progress records with what they say of each child (RecordCache), the training logs,
// the game logs, the hall of fame as saved, the PC's spool (the outbox of what goes to
// the class folder), the class's index of names (ClassIndex), the class view kept between
// two readings (ClassViewCache) and the teacher's guard (TeacherGuard).
//
// Everything that reads or writes a file is asked of the archive, and the answer comes
// through a callback on the thread that built it (the window's): at once with a door
// Mode::Inline (no class folder, the tests, the class player), later with a door
// Mode::Worker, whose thread does every job in order, so the window's thread never waits
// on a share. What the archive holds is touched by its door's jobs alone. The answers
// are what the jobs found (copies), never what the archive holds.
//
// With a door of its own the archive also tries, on a timer of the window's thread, to
// deliver what waits in the PC's spool (Retry), and tells what each try found to the
// listener given (OnRetry).
#pragma once

#include <QFuture>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ClassIndex.h"
#include "game/Classe.h"
#include "game/Door.h"
#include "game/RecordCache.h"
#include "game/RulesShared.h"
#include "game/RunEffects.h"
#include "game/StatoCartella.h"
#include "game/TeacherGuard.h"
#include "store/ClassDelivery.h"
#include "store/HallOfFame.h"
#include "store/Outbox.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/SettingsFile.h"
#include "store/TrainingLog.h"

namespace Numerella {

class Archive {
  public:
    using Pause = std::function<void(std::int64_t)>;
    using Told = std::vector<std::string>;  // what to tell the user, in order
    using Error = std::optional<std::string>;

    // env: the clock (its now and steadyMs). mode: Worker for a window's program with a
    // class folder.
    Archive(ProgramFiles files, GameEnvironment env, Door::Mode mode);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const ProgramFiles& Files() const { return files_; }
    // Waits until the door has done all it was given, and hands its answers (the end of a
    // run, the tests).
    void Finish();

    // The PC's settings file as the program starts, before anything is shown: the last
    // player and the settings (with a door Inline with the class's numbers; with a door
    // of its own those come with the first look at the folder).
    StartupSettings ReadAtStart();
    // The PC's own choice of class folder ("Cartella=", UTF-8; empty: none).
    std::string ChosenFolder() const { return settingsFile_.ReadCartella(); }

    // --- A look at the class folder ---------------------------------------------------
    struct ClassLook {
        std::optional<Settings> numbers;                     // the class's, when they could be read
        std::optional<std::vector<std::string>> names;       // the class's children (UTF-8)
        std::optional<std::vector<std::string>> hallOfFame;  // its lines, as saved
        std::uint64_t writes = 0;               // the asker's count of its class settings' writes
        std::optional<StatoCartella> standing;  // how the folder stood, when looked at
    };
    // The first look, before every other: a new class folder marked, the hall of fame
    // read, what waits in the spool delivered, the class's numbers and names.
    void Start(std::uint64_t writes, std::function<void(ClassLook)> answer);
    // The names (a cheap look when no folder changed); with all, the class's numbers and
    // the hall of fame too (without a class folder, the PC's own as held).
    void Look(bool all, std::uint64_t writes, std::function<void(ClassLook)> answer);
    // How the class folder stands now.
    void Standing(std::function<void(StatoCartella)> answer);

    // --- Settings and the PC's own settings file --------------------------------------
    // shown: what the dialog was opened with; with a class folder only the class's
    // numbers the user changed are written.
    void WriteSettings(Settings now, std::optional<Settings> shown,
                       std::function<void(Error)> done);
    void WriteLastPlayer(std::string name, std::function<void(Error)> done);
    void WriteChosenFolder(std::string folder, std::function<void(Error)> done);
    // Marks a class folder as the class's and keeps its identity in the PC's settings.
    void Mark(std::string folder);
    // The class folder in use becomes the class's for this PC (Setup confirmed): one with
    // no marker gets one when this PC kept no identity.
    void MarkInUse();

    // --- Records ------------------------------------------------------------------------
    struct ProgressRead {
        ClassLook numbers;  // when asked for: the class's numbers read first
        Progresso progresso;
        StatoCartella standing;
    };
    // What the record says of a player (UTF-8), with the answers still waiting to be
    // written, judged at secondi (or, with numbersAsOf, at the class's seconds as read now).
    void ReadProgress(std::string player, std::int32_t secondi,
                      std::optional<std::uint64_t> numbersAsOf,
                      std::function<void(ProgressRead)> answer);
    void ExportProgress(std::string path, std::string player, std::function<void(Error)> done);
    // Writes the class table for the teacher where the teacher chose (its folder may be a
    // link), at the door: done(the error text, or nothing).
    void ExportClass(std::string path, std::string csv, std::function<void(Error)> done);

    // --- The hall of fame ----------------------------------------------------------------
    struct Emptied {
        Error error;
        std::vector<std::string> lines;
    };
    void ClearHallOfFame(Pause pause, std::function<void(Emptied)> done);

    // --- The class view ------------------------------------------------------------------
    // Begins reading the class at a door of its own, while the password is asked (an
    // inline door reads when the view asks).
    void PrepareClass(LetturaClasse how);
    // The class view's reading: the future tells its progress and gives the class;
    // cancelling it stops the reading at the next record. standing: how the folder stood.
    QFuture<Classe> ReadClass(LetturaClasse how, std::function<void(StatoCartella)> standing);

    // --- The teacher's guard -------------------------------------------------------------
    using Guardia = TeacherGuard::Guardia;
    using Verifica = TeacherGuard::Verifica;
    void ReadGuard(std::function<void(Guardia, StatoCartella)> answer);
    void CheckPassword(std::string typed, std::function<void(Verifica)> answer);
    void SetPassword(std::string password, std::function<void(Error)> done);

    // --- What the rules tell ---------------------------------------------------------------
    void Judged(const Attempt& attempt);
    struct GameSaved {
        Told told;
        std::vector<std::string> hallOfFame;  // its lines as the door left them
    };
    // shown: shows the report, on the window's thread, once the game is kept (with a class
    // folder: once its log and entry are in the PC's outbox); done follows it.
    void GameFinished(const PartitaFinita& game, std::string logPath, Pause pause,
                      std::function<void()> shown, std::function<void(GameSaved)> done);
    void TrainingOpened(std::string player, std::function<void(Error)> done);
    void TrainingClosed(std::string player, std::vector<std::string> lines,
                        std::function<void(Told)> done);
    // As the program ends: Outbox::kNonSalvate when answers wait in memory only, the PC's
    // disk having refused them, and the child was not told yet. The disk writer's last jobs
    // end first; the share is never waited on.
    std::optional<std::string> NotSavedAtClose();

    // --- The class folder gone and back ----------------------------------------------------
    // What waits in the PC's spool goes to the class folder again and again while anything
    // waits: with a door of its own the archive's timer asks every kRetryMs, doubled after
    // each try that found the folder still away up to kRetryMaxMs. When the child was
    // told that the folder could not be reached and all that waited is delivered,
    // kDiNuovoRaggiungibile is among what is told, once.
    struct Retried {
        Told told;
        StatoCartella standing;  // how the folder stood after the try
        bool waiting = false;    // something still waits
    };
    void Retry(std::function<void(Retried)> answer);
    // Who hears what the timer's tries found.
    void OnRetry(std::function<void(const Retried&)> listener) { retried_ = std::move(listener); }
    static constexpr std::int64_t kRetryMs = 5'000;
    static constexpr std::int64_t kRetryMaxMs = 20'000;
    static constexpr const char* kDiNuovoRaggiungibile =
        "La cartella della classe \xE8 di nuovo raggiungibile: tutto \xE8 stato copiato";
    // After the text of a PC's folder that this account may not make.
    static constexpr const char* kRisultatiSalvati =
        "I risultati sono salvati su questo computer e saranno copiati quando il permesso ci "
        "sar\xE0.";

  private:
    friend struct SessionProbe;  // the tests' look at what the door holds, once it finished
    // At the door.
    ClassLook LookAtDoor(bool all, std::uint64_t writes);
    ClassLook NumbersAtDoor(std::uint64_t writes);
    bool Reached() const;
    StatoCartella StandingAtDoor() const;
    std::pair<Progresso, StatoCartella> ProgressAndStanding(const std::string& player,
                                                            std::int32_t secondi);
    Progresso WithWaiting(Progresso progresso, const std::string& player) const;
    Classe ClassAtDoor(LetturaClasse how);
    Classe WithTheReason(Classe classe) const;
    std::string ReasonAtDoor() const;
    std::string WhyRefused() const;
    std::optional<std::string> MarkAtDoor(const std::string& folder);
    void MarkIfNew();
    Retried RetryAtDoor();
    void StartRetrying();
    // A pause at the door: the door's thread sleeps, an inline door waits as the window does.
    Pause PauseAtDoor(const Pause& pause) const;

    // Delivery (at the door).
    bool DeliverWaiting(const Pause& pause = {});
    void GameToTheOutbox(const PartitaFinita& game, std::string logPath, Pause pause,
                         std::function<void()> shown, std::function<void(GameSaved)> done);
    bool NothingWaits() const;
    void TellRecordTrouble(std::vector<std::string>& errors);
    void TellUnreachable(std::vector<std::string>& errors);
    std::string WhyUnreachable() const;
    void TellBack(std::vector<std::string>& errors);

    ProgramFiles files_;
    GameEnvironment env_;
    SettingsFile settingsFile_;  // holds no state; each write is one locked change of its keys
    TeacherGuard guard_{settingsFile_};

    // With a class folder: everything for it waits here, on the PC's disk, first (put there
    // by the disk writer), and the door delivers it, once.
    std::optional<Outbox> outbox_;
    std::unique_ptr<ClassDelivery> delivery_;
    std::optional<std::string> deliveryTrouble_;  // what the last delivery stopped at
    // The PC's disk refused what waits in memory: told (read as the program ends too).
    std::atomic<bool> toldNotSaved_{false};
    bool olderSpoolImported_ = false;  // an older version's spool joined the outbox
    bool toldUnreachable_ = false;
    bool toldBadLock_ = false;  // something that is no lock at the hall of fame's lock
    bool back_ = false;         // all went after a warning, not told yet
    HallOfFame hallOfFame_;
    ProgressRecord record_;
    TrainingLog trainingLog_;
    RecordCache recordCache_{record_};
    std::optional<ClassIndex> index_;
    ClassViewCache classView_;              // what the class view read, kept for its next reading
    std::optional<Classe> lastClass_;       // the class view as last read from the folder
    StatoCartella classStanding_;           // and how the folder stood at its last reading
    std::map<std::string, double> readAt_;  // when each record was last read from it

    // The door: the first to go, once the jobs that use the rest have ended.
    Door door_;
    // With a door of its own, each answer is put on the PC's own disk (its spool) here, on
    // a thread of its own, and then given to the door to deliver: a share that hangs holds
    // the door, never the answers. Its jobs give the door work, so it goes before it.
    Door diskWriter_;

    // The window's thread: the retry's timer (the first to go) and its state.
    std::function<void(const Retried&)> retried_;
    bool retrying_ = false;
    std::int64_t nextRetryMs_ = kRetryMs;
    std::unique_ptr<QTimer> retryTimer_;
};

}  // namespace Numerella
