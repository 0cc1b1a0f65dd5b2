// What a program run keeps for its windows, apart from any window: the settings as played,
// the child who is playing and the name typed, what is shown (the hall of fame as shown,
// the class's names and numbers as last read, how the class folder stood), the wait after
// a wrong password, and the program's one random generator. The program wiring builds one
// Session, complete once constructed; the windows show it and forward to it, the rules
// tell it what happened (RunEffects).
//
// Every file is the archive's (game/Archive): what the session needs of a file it asks of
// the archive, and takes the answer when it comes: at once with a door Mode::Inline (no
// class folder, the tests, the class player), later with a door Mode::Worker, on the
// window's thread, so that the window's thread never waits on the share. What the door's
// work found to tell comes back from the call that gave it when it came at once, and
// otherwise through Ascolto.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFuture>

#include "game/Archive.h"
#include "game/Classe.h"
#include "game/Door.h"
#include "game/ProgressSummary.h"
#include "game/RecordCache.h"
#include "game/RulesShared.h"
#include "game/RunEffects.h"
#include "game/StatoCartella.h"
#include "game/SuMisura.h"
#include "game/TeacherGuard.h"
#include "store/HallOfFame.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/TrainingLog.h"

namespace Numerella {

// The name of a player who signs in without one.
inline constexpr const char* kAnonimo = "Anonimo";

class Session : public RunEffects {
  public:
    // Reads the settings file and the hall of fame. env: the clock, time text, seed and
    // generator (GameEnvironment::System for the program). door: Worker for a window's
    // program with a class folder; the class folder's files are then read at the door
    // (the class's numbers, the hall of fame, the names) and come through Ascolto.
    Session(ProgramFiles files, GameEnvironment env, Door::Mode door = Door::Mode::Inline);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const ProgramFiles& Files() const { return files_; }

    // What the window is told when the door's work ends later than the call that gave it
    // (with a door Worker only): errors to show, in order (the window shows them when no
    // question is open), and what changed of what it shows.
    struct Ascolto {
        std::function<void(const std::vector<std::string>&)> avvisi;
        std::function<void()> impostazioni;  // the class's numbers changed
        std::function<void()> hallOfFame;    // the hall of fame was read or saved again
        std::function<void()> nomi;          // the class's names changed
    };
    void Ascolta(Ascolto ascolto) { ascolto_ = std::move(ascolto); }
    // Waits until the door has done all it was given, and hands its answers (the end of a
    // run, the tests).
    void Finish() { archive_.Finish(); }
    // What the rules take: the clock, the time text, the seed and the program's one
    // generator (shared by the game and the training, seeded by the game only).
    const GameEnvironment& Environment() const { return env_; }

    // --- Settings ---------------------------------------------------------------------
    const Settings& Impostazioni() const { return settings_; }
    // What the settings file held that cannot be played, as read (each is played as its
    // default); empty when all was well.
    const std::vector<std::string>& ProblemiImpostazioni() const { return problemi_; }
    // Installs the setup dialog's settings (the timing rule applies) and writes them;
    // the error text when the file could not take them. shown: what the dialog was opened
    // with; with a class folder only the class's numbers the user changed are written, so
    // a change another PC made meanwhile is never written back over.
    std::optional<std::string> ApplySettings(const Settings& fromDialog,
                                             const std::optional<Settings>& shown = std::nullopt);
    // With a class folder, reads the class's numbers again (another PC's Setup may have
    // changed them); true when they changed. Without one, nothing changes. With a door
    // Thread these are the numbers the last look at the class read (Ascolto told when
    // they differ), and a new look is asked.
    bool AggiornaImpostazioniDellaClasse();
    // A look at the class folder at the door: its names (a cheap look when nothing
    // changed), its numbers and the hall of fame; what changed is told through Ascolto,
    // then then() runs (at once without a class folder).
    void Guarda(std::function<void()> then = {});
    // The soundtrack switch of the loudspeakers: flips it and returns whether it plays.
    bool ToggleSoundtrack();

    // --- The child who is playing ----------------------------------------------------
    // The last player's name from the settings file, as it may be shown (without control
    // characters): the name box's first text.
    const std::string& UltimoGiocatore() const { return ultimo_; }
    struct SignedIn {
        std::string name;                  // as signed in: a blank name becomes kAnonimo
        std::optional<std::string> error;  // the settings file could not take it
    };
    // Signs a player in: the name (NomeDelBambino) is stored as LastPlayer. When the file
    // cannot take it the child plays all the same, and is not remembered at the next
    // start: the error comes back with kNomeNonRicordato, once a run (with a door Worker,
    // where the name is stored at the door, through Ascolto).
    SignedIn SignIn(const std::string& typed);
    static constexpr const char* kNomeNonRicordato =
        "Il nome non sar\xE0 ricordato al prossimo avvio di Numerella.";
    // The child a name typed stands for (Windows-1252), as every place that takes a name
    // takes it (games, "Su misura", progress, training, hall of fame): a blank name is
    // kAnonimo. With a class folder the name loses the spaces around it and a child of
    // the class typed another way (StessoAlunno) is that child, with the spelling of the
    // records; without one a name is used exactly as typed, as the game always has.
    std::string NomeDelBambino(const std::string& typed) const;
    // The one signed in (Windows-1252), empty before anyone is.
    const std::string& NomeGiocatore() const { return giocatore_; }
    // The name in the name box, told as it changes: before anyone signs in, it is the
    // child who trains.
    void SetNomeDigitato(const std::string& typed) { typed_ = typed; }
    // "Cambia giocatore": nobody is signed in until the next child is.
    void CambiaGiocatore() {
        giocatore_.clear();
        typed_.clear();
    }
    // The name box's first text: the last player's name, or nothing with a class folder,
    // where the next child is rarely the last one.
    std::string NomeIniziale() const { return files_.HasClassFolder() ? std::string() : ultimo_; }
    // The child who is playing (Windows-1252): the one signed in, or else the child of the
    // name typed (NomeDelBambino); empty when there is none.
    std::string Giocatore() const;
    // A name as the progress and "Su misura" take it: kAnonimo for a blank one.
    static std::string NomeOAnonimo(const std::string& name);

    // --- The files the windows show -----------------------------------------------------
    // The hall of fame as shown: a copy of the archive's as it was last read or saved, with
    // this PC's newest entry.
    const HallOfFame& ListaHoF() const { return hofVista_; }
    // The hall of fame as it is now: with a class folder, what the other PCs saved since
    // it was read is read again (what this PC added and could not save yet is kept).
    const HallOfFame& HallOfFameAttuale();
    // Empties the hall of fame and saves it; the error text when that failed.
    std::optional<std::string> SvuotaHallOfFame(const std::function<void(std::int64_t)>& pause);
    // The game log of this program run, once a game has ended (UTF-8 path).
    const std::string& GameLogPath() const { return gameLogPath_; }
    // What "Su misura" is, for a parent (UTF-8): the package's LEGGIMI.
    static std::string SpiegazioneSuMisura();
    // Writes a player's record as the teacher's CSV file (at the door), then tells
    // done(the error text, or nothing) once the file is written or failed.
    void Esporta(const std::string& path, const std::string& player,
                 std::function<void(std::optional<std::string>)> done);

    // --- Progress and "Su misura" (players in UTF-8) ------------------------------------
    // What the record says of a player: the progress summary and the "Su misura" schedule.
    using Progresso = Numerella::Progresso;
    // Read from the record the first time a player is asked for, then kept up to date;
    // with the answers still waiting to be written. At the door: answer(the progress).
    void ChiediProgresso(const std::string& player, std::function<void(Progresso)> answer);
    // Today, as the schedule counts days.
    std::int32_t Oggi() const;
    // The line above the progress window's grid and on the "Su misura" buttons, over the
    // settings' range of tables: what "Su misura" will do, "Prima partita: ..." for a new
    // child, else "N fatti da ripassare oggi, di cui M sbagliati" (TestoSuMisura).
    std::string TestoDaRipassareOggi(const Calendario& calendario) const;
    // The same at the door for the "Su misura" buttons (the count without the missed ones
    // among them): answer(the line, Windows-1252), once the record is read.
    void ChiediTestoSuMisura(const std::string& player, std::function<void(std::string)> answer);
    // The count alone at the door: answer(the count), once the record is read.
    void ChiediDaRipassare(const std::string& player, std::function<void(std::size_t)> answer);
    // The ten questions of a "Su misura" game for the player signed in: answer(them).
    void ChiediPianoSuMisura(std::function<void(std::vector<Fatto>)> answer);

    // --- A class folder ------------------------------------------------------------------
    // The class folder in use (UTF-8, with its separator), empty without one.
    const std::string& Cartella() const { return files_.ClassFolder(); }
    // The children of the class (UTF-8): those with a record in the folder, as a person
    // sorts them; none without a class folder. As the last look at the folder found them
    // (NomeDelBambino matches against these); a new look is asked (Guarda).
    std::vector<std::string> NomiClasse();
    // The same without asking for a look.
    const std::vector<std::string>& NomiNoti() const { return nomiClasse_; }
    // The PC's own choice of class folder ("Cartella=", UTF-8; empty: none), and its
    // change, which takes effect at the next start; the error text, or nothing.
    std::string CartellaScelta() const { return archive_.ChosenFolder(); }
    // The PC's settings file is written by the archive, its one writer (with a door Worker
    // an error is told through Ascolto).
    std::optional<std::string> ScegliCartella(const std::string& folder);
    // The class folder Setup shows (UTF-8, without its last separator): the one in use when
    // the command line or the environment chose it (fissataDa names which; Setup cannot
    // change it then, they would choose again at the next start), else the PC's own choice.
    struct CartellaDiSetup {
        std::string cartella;
        std::string fissataDa;
    };
    CartellaDiSetup CartellaPerSetup() const;
    // What Setup's OK asks beyond the settings: the class folder as left in its field, and
    // a new teacher's password (Windows-1252; empty keeps the one there is).
    struct SceltaDiSetup {
        std::string cartella;
        std::string password;
    };
    // What became of it: errors for the error box, and what the user is told.
    struct EsitoSetup {
        std::vector<std::string> errori;
        std::optional<std::string> avviso;
    };
    // Sets the password when one was typed, and keeps a folder the user changed for the
    // next start (the one in use stays until then); nothing of the folder when the command
    // line or the environment chose it. A new password written, passwordSalvata(what to
    // tell) runs on the window's thread: with a door Worker once the door has written it.
    EsitoSetup ApplicaSceltaDiSetup(
        const SceltaDiSetup& scelta,
        std::function<void(const std::string& told)> passwordSalvata = {});
    static constexpr const char* kPasswordSalvata = "Password salvata.";
    static constexpr const char* kPasswordSalvataNellaClasse =
        "Password salvata nella cartella della classe: vale per tutti i computer della classe.";
    // Setup confirmed by the teacher: the class folder in use becomes the class's for this
    // PC. One that has no marker yet gets one (the folder of a class set up before markers,
    // or a new class), when this PC kept no identity; one with a marker of another identity
    // is taken as it is (the teacher chose it). A PC that kept an identity and finds no
    // marker marks nothing: that is a share that is not mounted. At the door, before the
    // settings' writes that follow.
    void SegnaLaCartella();
    // After the text of a PC's folder that this account may not make.
    static constexpr const char* kRisultatiSalvati = Archive::kRisultatiSalvati;
    static constexpr const char* kCartellaAlProssimoAvvio =
        "La cartella della classe sar\xE0 usata dal prossimo avvio di Numerella.";
    // How the class view reads the folder: the folder, the range of tables, today.
    LetturaClasse LetturaDellaClasse() const;
    // The teacher asked for "Classe": the door begins reading the class at once, while the
    // password is asked, and the view then opens on what it read (with a door Inline it does
    // nothing).
    void PreparaLaClasse();
    // The class view's reading, at the door: the future tells its progress (records read
    // of all) and gives the class; cancelling it stops the reading at the next record.
    QFuture<Classe> LeggiLaClasse(LetturaClasse how);
    // Writes the class table for the teacher where the teacher chose (its folder may be a
    // link), at the door: done(the error text, or nothing) once it is written or failed.
    void EsportaClasse(const std::string& path, const std::string& csv,
                       std::function<void(std::optional<std::string>)> done) {
        archive_.ExportClass(path, csv, std::move(done));
    }

    // --- The teacher's password ----------------------------------------------------------
    // What guards the teacher's windows: nothing, the password, or the class's file that
    // cannot be read while this PC knows the class has a password: then nothing opens,
    // rather than everything (a pulled network cable opens no door).
    using Guardia = TeacherGuard::Guardia;
    // Read at the door, now: answer(what guards).
    void ChiediSeHaPassword(std::function<void(Guardia)> answer);
    static constexpr const char* kPasswordNonLeggibile =
        "La password della classe non si pu\xF2 leggere: la cartella della classe non \xE8 "
        "raggiungibile. Riprova quando lo sar\xE0.";
    using Verifica = TeacherGuard::Verifica;
    // Checks a password typed (Windows-1252) at the door: answer(the verdict). After a
    // wrong one, every try for the next kAttesaPasswordMs is Aspetta, unchecked: guessing
    // goes slowly.
    void ChiediVerifica(const std::string& typed, std::function<void(Verifica)> answer);
    static constexpr std::int64_t kAttesaPasswordMs = TeacherGuard::kAttesaPasswordMs;
    // Sets the password (empty: none); the error text when the file could not take it.
    // salvata runs once it is written (with a door Worker, later; an error then comes
    // through Ascolto).
    std::optional<std::string> ImpostaPassword(const std::string& password,
                                               std::function<void()> salvata = {});

    // --- What the views show of the class folder ----------------------------------------
    // How the class folder stood at the door's last look that brought anything to the
    // window: reached or not, why not (the reason the child is told), and when this PC
    // last reached it. Without a class folder it is always reached.
    const StatoCartella& StatoDellaCartella() const { return stato_; }
    // The same for the player's record (UTF-8) as it last came to the window (progress,
    // the facts due, a "Su misura" plan): lettaAlle is when that record was last read from
    // the folder.
    StatoCartella StatoDi(const std::string& player) const;
    // The same for the hall of fame as shown (ListaHoF): lettaAlle is when the class's
    // file was last read.
    StatoCartella StatoDellaHallOfFame() const {
        return {stato_.raggiunta, stato_.perche, hofLettaAlle_};
    }
    // The line at the top of a view of such data (Windows-1252, AvvisoSuiDati): nothing
    // when it was read from the folder.
    std::optional<std::string> AvvisoDi(const StatoCartella& stato) const {
        return AvvisoSuiDati(stato, env_.now());
    }
    // Runs changed() on the window's side whenever the folder is found reached after it was
    // not, or not after it was: a view that is open reads again, and its line at the top
    // comes or goes. Each call adds one; they live as long as the session.
    void SeguiLaCartella(std::function<void()> changed) { seguono_.push_back(std::move(changed)); }

    // --- The class folder gone and back ---------------------------------------------------
    // What waits in the PC's spool goes to the class folder again and again while anything
    // waits, not only with the next answer: with a door Worker the archive's own timer asks
    // the door every kRiprovaMs, doubled after each try that found the folder still away up
    // to kRiprovaMassimaMs, and the window's thread waits for none of it; what a try found
    // is taken here as it comes. A new class folder is marked there too
    // (ClassRoot::MarkIfNew). When the child was told that the folder could not be reached
    // and all that waited is delivered, kDiNuovoRaggiungibile is told, once. This asks a try
    // now (none while one is under way): what it tells is returned when it came at once
    // (a door Inline), else told through Ascolto.
    std::vector<std::string> RiprovaLaConsegna();
    static constexpr std::int64_t kRiprovaMs = Archive::kRetryMs;
    static constexpr std::int64_t kRiprovaMassimaMs = Archive::kRetryMaxMs;
    static constexpr const char* kDiNuovoRaggiungibile = Archive::kDiNuovoRaggiungibile;
    // Why the class folder cannot be used now, as a view shows it (Windows-1252): not
    // reached, a share not mounted, a folder without this class's marker or with another
    // class's, each with what to do; empty when it was reached. As the door last found it
    // (StatoDellaCartella): a new look is asked, answered at once by a door Inline (with a
    // door Worker, SeguiLaCartella tells a change).
    std::string CartellaNonRaggiungibile();
    // What the teacher is told when the teacher's windows stay shut because the class's
    // file cannot be read: kPasswordNonLeggibile, or why the folder is refused.
    std::string PasswordNonLeggibile();
    // As the program ends (the main window closes): Outbox::kNonSalvate when answers wait in
    // memory only, the PC's disk having refused them, and the child was not told yet. The
    // disk writer's last jobs end first; the share is never waited on.
    std::optional<std::string> AvvisoAllaChiusura() { return archive_.NotSavedAtClose(); }

    // --- RunEffects -----------------------------------------------------------------------
    void Judged(const Attempt& attempt) override;
    std::vector<std::string> GameFinished(const PartitaFinita& game,
                                          const std::function<void(std::int64_t ms)>& pause,
                                          const std::function<void()>& shown) override;
    // The same for a caller that shows no report.
    std::vector<std::string> GameFinished(const PartitaFinita& game,
                                          const std::function<void(std::int64_t ms)>& pause) {
        return GameFinished(game, pause, {});
    }
    std::optional<std::string> TrainingOpened(const std::string& player) override;
    std::vector<std::string> TrainingClosed(const std::string& player,
                                            const std::vector<std::string>& lines) override;

  private:
    friend struct SessionProbe;  // the tests' look at what the archive holds
    using ClassLook = Archive::ClassLook;
    // The window's side takes what a look at the class folder found.
    void Prendi(const ClassLook& look);
    // The window's side takes how the folder stood (for a player's record, when given).
    void PrendiLoStato(const StatoCartella& stato, const std::string& player = {});
    // The range of tables and the day a schedule is judged over, as the window had them.
    struct Giorno {
        std::int32_t min = 0, max = 0, oggi = 0;
    };
    void ChiediIlCalendario(const std::string& player, bool prendiLoStato,
                            std::function<void(const Calendario&, const Giorno&)> then);
    // The window's side takes the hall of fame's lines as the archive left them.
    void PrendiLaHallOfFame(const std::vector<std::string>& lines);
    // The error of a LastPlayer write as told: the first of the run, with kNomeNonRicordato.
    std::optional<std::string> NonRicordato(std::optional<std::string> error);
    // The settings with the class's numbers read (made usable).
    Settings ConINumeri(Settings read) const;
    // Asks the archive (ask(answer)); what the answer tells is returned when it came at
    // once, and told through Ascolto when it comes later.
    std::vector<std::string> Racconta(
        const std::function<void(std::function<void(std::vector<std::string>)>)>& ask);
    std::optional<std::string> RaccontaUno(
        const std::function<void(std::function<void(std::optional<std::string>)>)>& ask);
    // Tells what came later through Ascolto.
    void Avvisa(const std::vector<std::string>& errors);

    ProgramFiles files_;
    GameEnvironment env_;
    Ascolto ascolto_;

    std::optional<std::int64_t> sbagliataAlle_;  // the steady time of the last wrong password
    Settings settings_;
    std::vector<std::string> problemi_;
    std::string ultimo_;
    std::vector<std::string> nomiClasse_;           // UTF-8, as the last look found them
    std::map<std::string, std::string> perChiave_;  // ChiaveAlunno: the name, of those
    std::optional<Settings> numeriLetti_;           // the class's, read and not taken
    std::uint64_t scritture_ = 0;                   // writings of the class's settings
    bool nomiInCoda_ = false;                       // a look at the names is asked
    bool ultimoNonScritto_ = false;                 // the last player could not be remembered: told
    HallOfFame hofVista_;                           // as shown
    std::string giocatore_;
    std::string typed_;
    std::string gameLogPath_;
    StatoCartella stato_;                           // as the door last found the folder
    std::map<std::string, StatoCartella> statiDi_;  // by player (UTF-8)
    std::optional<double> hofLettaAlle_;            // the hall of fame read from the folder
    std::vector<std::function<void()>> seguono_;

    // Every file: the first to go, once the jobs that use the rest have ended.
    Archive archive_;
};

}  // namespace Numerella
