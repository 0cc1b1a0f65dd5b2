// The main window FrmMain: five screens made of one set of controls (name entry, greeting,
// playing, final report and hall of fame), the run-time tiles, markers and counters, and
// the window side of the game's effects. The game itself is GameRules; this class lays
// out, shows and hides, and forwards events.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Sound.h"
#include "game/GameEffects.h"
#include "game/GameRules.h"
#include "game/Session.h"
#include "store/ProgramFiles.h"
#include "support/VersionInfo.h"
#include "windows/UiKit.h"

class QCompleter;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace Numerella {

class TFrmLicenza;
class TFrmMessage;
class TFrmSetup;
class TFrmTraining;

class TStatusBar : public QWidget {
    Q_OBJECT
  public:
    explicit TStatusBar(QWidget* parent);
    QLabel* Panel0 = nullptr;  // today's date, left-justified
    QLabel* Panel1 = nullptr;  // signature and version, right-justified
    void SetFirstWidth(int w);
    int FirstWidth() const { return firstWidth_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    int firstWidth_ = 0;
};

// The screens of the play flow. The hall-of-fame page is not one of them: it covers
// whichever screen it was opened from and gives it back when closed.
enum class Screen { NameEntry, Greeting, Playing, Report };

class TFrmMain : public QWidget, public GameEffects {
    Q_OBJECT
  public:
    struct Options {
        Session* session = nullptr;    // not owned; must outlive the window
        SoundPlayer* sound = nullptr;  // not owned; must outlive the window
        Ui::Scaler scale = Ui::Scaler(1.0);
        std::function<void(std::int64_t)> wait;  // the pause between questions
    };
    explicit TFrmMain(Options options);
    ~TFrmMain() override;

    // The four secondary windows, created after this one.
    // The four secondary windows, each built the first time it is asked for.
    struct Windows {
        std::function<TFrmSetup*()> setup;
        std::function<TFrmTraining*()> training;
        std::function<TFrmLicenza*()> licenza;
        std::function<TFrmMessage*()> message;
    };
    void SetWindows(Windows windows) { windows_ = std::move(windows); }

    GameRules& Rules() { return *rules_; }
    const HallOfFame& ListaHoF() const { return session_.ListaHoF(); }
    const TVersionInfo& VersionInfo() const { return VersionInfo1; }
    const ProgramFiles& Files() const { return session_.Files(); }
    Screen CurrentScreen() const { return screen_; }
    bool HallPageOpen() const { return hallPage_; }

    // Brings the tiles, the time markers and the timer step in line with the settings the
    // rules hold: at start-up and after every use of the setup dialog.
    void ApplySettings();
    const Ui::Scaler& Scale() const { return s_; }
    int TilesPainted() const { return tilesPainted_; }  // by the last repaint

    // Registry of the run-time panels, in creation order; look-up ignores letter case and
    // returns the first match, or nullptr.
    Ui::TPanel* Pannello(const QString& name) const { return pannelli_.Find(name); }
    const std::vector<std::pair<QString, Ui::TPanel*>>& Pannelli() const {
        return pannelli_.Entries();
    }

    // --- Handlers --------------------------------------------------------------------
    void BtOKClick();
    void BtNOClick();
    void BtFineClick();
    void BtHallClick();
    void BtTornaClick();
    void BtCancellaClick();
    void BtTrainingClick();
    void BtProgressiClick();
    void BtSuMisuraClick();
    // A "Su misura" game for a player (Windows-1252), asked from the progress window: the
    // player is signed in first when another one (or nobody) is.
    void GiocaSuMisuraPer(const std::string& player);
    // A "Su misura" game for the player signed in.
    void GiocaSuMisura();
    // The settings a game or Setup starts from: with a class folder, the class's as they
    // are now (the window follows them when they changed).
    const Settings& ImpostazioniAttuali();
    void BtSetupClick();
    void BtClasseClick();
    void BtCambiaClick();
    // With a teacher's password set, asks for it, and then(), once it is checked right
    // (at once when none is set). A wrong one gets the box and a short wait before the
    // next try.
    void Insegnante(std::function<void()> then);
    void ChiediPassword(std::function<void()> then);
    // The parts of Setup and "Cancella" that come after the password.
    void ApriSetup();
    void ConfermaCancella();
    // What the session tells once the class folder's work is done: errors are shown when
    // no question is open, else after the game's report.
    void Avvisa(const std::vector<std::string>& errors);
    void AvvisiInAttesa();
    void AscoltaLaSessione();
    void ShowHallLines();
    void LbTitoloClick();
    void BtsPlayClick();
    void ApplySoundtrack();
    void PnNumero0MouseMove(Ui::TPanel* tile);
    void FormMouseMove();

    // --- Design-time controls ----------------------------------------------------------
    QLabel* LbCiao = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LbTabe = nullptr;
    QLabel* LbPlay = nullptr;
    QToolButton* BtsPlayOff = nullptr;
    QToolButton* BtsPlayOn = nullptr;
    Ui::ClickLabel* LbTitolo = nullptr;
    QLabel* LbeNomeLabel = nullptr;
    QLineEdit* LbeNome = nullptr;
    QPushButton* BtOK = nullptr;
    QPushButton* BtNO = nullptr;
    QPushButton* BtSI = nullptr;
    Ui::TPanel* PnNumero0 = nullptr;
    Ui::TPanel* PnTim0 = nullptr;
    Ui::TPanel* Pnc0 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QFrame* PnMemo = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BtFine = nullptr;
    QPushButton* BtAltra = nullptr;
    QPushButton* BtHall1 = nullptr;
    QPushButton* BtTraining1 = nullptr;
    QPushButton* BtSetup1 = nullptr;
    QPushButton* BtHall = nullptr;
    QPushButton* BtSetup = nullptr;
    QPushButton* BtTraining = nullptr;
    QPushButton* BtStop = nullptr;
    QPushButton* BtEsci = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    // Above the hall-of-fame page while the class folder cannot be read.
    Ui::AvvisoCartella* LbAvvisoHoF = nullptr;
    QPushButton* BtCancella = nullptr;
    QPushButton* BtTorna = nullptr;
    QPushButton* BtProgressi = nullptr;   // name screen, beyond the design
    QPushButton* BtProgressi1 = nullptr;  // report panel, beyond the design
    QPushButton* BtSuMisura = nullptr;    // name screen, beyond the design
    QPushButton* BtSuMisura1 = nullptr;   // report panel, beyond the design
    QPushButton* BtClasse = nullptr;      // name screen, with a class folder
    QPushButton* BtCambia = nullptr;      // report panel, the next child
    std::function<void()> openClasse;
    // Asks for the teacher's password (the text typed, or nothing when cancelled);
    // settable so that tests type it.
    std::function<std::optional<QString>()> askPassword;
    // Opens the progress window for a player; set by the program wiring.
    std::function<void(const std::string& player)> openProgress;
    QTimer* Timer1 = nullptr;
    TVersionInfo VersionInfo1;

    // --- GameEffects -------------------------------------------------------------------
    void SetQuestionText(const std::string& text) override;
    void ShowQuestion() override;
    void SetMarkerVisible(std::int32_t k, bool visible) override;
    void ColourCounter(std::int32_t tile, TileColour colour) override;
    void AppendReportLine(const std::string& line) override;
    void ShowWarning(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void PlayGong() override;
    void RestartSoundtrack() override;
    void ProcessPendingEvents() override;
    void SetTimerInterval(std::int32_t ms) override;
    void SetTimerEnabled(bool on) override;
    void WaitSeconds(std::int64_t seconds) override;
    void PauseMillis(std::int64_t ms) override;
    void ShowPlayingScreen(const std::string& playCaption) override;
    void HideTilesAndMarkers() override;
    void ShowReportScreen() override;
    void HideReportScreen() override;

  protected:
    // With a class folder, the names of the class offered as they are typed.
    void OfferClassNames(bool ask = true);
    // A press outside the open list of names closes it and goes on to what was pressed;
    // true when it was such a press.
    bool PassPressThroughNames(QObject* watched, QEvent* event);
    QCompleter* completer_ = nullptr;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Answers the PC's disk refused are told before the program ends.
    void closeEvent(QCloseEvent* e) override;

  private:
    // The design-time controls, in three parts: the surface (labels, loudspeakers, title,
    // name box, the greeting's buttons, the panel templates), then the report, buttons and
    // hall-of-fame page, then the clock and the wiring.
    void CreateControls();
    void CreateReportAndButtons();
    void CreateClockAndWiring();
    void FormCreate(const std::string& lastPlayer);
    void FormActivate();
    void FormResize();
    void LayOut();
    QPushButton* Button(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint, QRect design);
    void AnchorRight(QWidget* w, bool bottomToo);
    void ShowScreen(Screen screen);
    // The "Su misura" buttons tell how many facts of the player are due today.
    void ShowDueFacts();
    void ShowHallPage(bool open);
    void LabelMarker(std::int32_t n);
    std::string PlayerName() const;
    const QPixmap& Background();

    Options options_;
    Ui::Scaler s_;
    Session& session_;
    std::unique_ptr<GameRules> rules_;
    std::string dueFor_;               // the player whose due count the buttons are to show
    bool pianoChiesto_ = false;        // a "Su misura" plan is asked of the session
    bool passwordChiesta_ = false;     // a password typed is being checked
    std::vector<std::string> avvisi_;  // to show when the question is over
    SoundPlayer& sound_;
    QPixmap background_;
    int tilesPainted_ = 0;

    Ui::PanelRegistry pannelli_;
    // The same panels by family, for the code that drives them: markers_[0] is PnTim0,
    // tiles_[0] is PnNumero0, counters_[0] is unused (the counters count from 1).
    std::array<Ui::TPanel*, 15> markers_{};
    std::array<Ui::TPanel*, kDomandePerGioco + 1> counters_{};  // 1..10
    std::array<Ui::TPanel*, 101> tiles_{};
    std::unique_ptr<Ui::TileHighlight> highlight_;  // PannelloSotto and ColoreSotto

    // Where anchored controls stand from the right and bottom edges.
    struct Anchor {
        QWidget* widget;
        int fromRight;
        int fromBottom;  // -1: anchored to the top only
    };
    std::vector<Anchor> anchors_;
    bool pnMemoDocked_ = false;  // report panel docked to the left at full height
    Screen screen_ = Screen::NameEntry;
    bool hallPage_ = false;  // the hall-of-fame page covers the screen
    bool activated_ = false;

    Windows windows_;
};

}  // namespace Numerella
