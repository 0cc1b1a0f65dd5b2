#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "support/MyPro.h"
#include "support/Text1252.h"
#include "windows/AboutBox.h"
#include "windows/MessageBox.h"
#include "windows/SetupDialog.h"
#include "windows/TrainingWindow.h"

#include "app/MainWindowLayout.h"

namespace Numerella {

using namespace Ui;
using namespace MainLayout;

namespace {

QColor ColourOf(TileColour c) {
    switch (c) {
        case TileColour::Lime:
            return Colours::kLime;
        case TileColour::Red:
            return Colours::kRed;
        case TileColour::BtnFace:
            break;
    }
    return Colours::BtnFace();
}

// Steps left on a marker decide its colour.
QColor MarkerColour(std::int32_t stepsLeft) {
    if (stepsLeft == 0 || stepsLeft == 1) {
        return Colours::kRed;
    }
    if (stepsLeft >= 2 && stepsLeft <= 4) {
        return Colours::kYellow;
    }
    return Colours::kLime;
}

// The arrow the rules know, if the key is one.
Freccia FrecciaDi(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Left:
            return Freccia::Sinistra;
        case Qt::Key_Up:
            return Freccia::Su;
        case Qt::Key_Right:
            return Freccia::Destra;
        case Qt::Key_Down:
            return Freccia::Giu;
        default:
            return Freccia::Nessuna;
    }
}

}  // namespace

// --- Construction -------------------------------------------------------------------

TFrmMain::TFrmMain(Options options)
    : options_(std::move(options)),
      s_(options_.scale),
      session_(*options_.session),
      sound_(*options_.sound) {
    if (!options_.wait) {
        options_.wait = [](std::int64_t seconds) { Ui::Attendi(seconds); };
    }
    // The session read the settings file and the hall of fame as it was built.
    rules_ = std::make_unique<GameRules>(*this, session_, session_.Environment());
    CreateControls();
    FormCreate(session_.NomeIniziale());
    if (session_.Files().HasClassFolder()) {
        setWindowTitle(QStringLiteral("Numerella - classe: ") +
                       QDir::toNativeSeparators(QString::fromStdString(session_.Cartella())));
        OfferClassNames();
    }
    AscoltaLaSessione();
    qApp->installEventFilter(this);
}

TFrmMain::~TFrmMain() {
    qApp->removeEventFilter(this);
    // FormDestroy: nothing is saved here; settings and hall of fame are saved when they change.
}

void TFrmMain::LabelMarker(std::int32_t n) {
    const std::int64_t stepsLeft =
        static_cast<std::int64_t>(session_.Impostazioni().LineeSecondi) - n;
    TPanel* p = markers_[static_cast<std::size_t>(n)];
    p->setText(QString("- %1").arg(stepsLeft));
    p->SetColour(MarkerColour(static_cast<std::int32_t>(stepsLeft)));
}

void TFrmMain::ApplySettings() {
    const Settings& set = session_.Impostazioni();
    for (int n = 1; n <= kTiles; ++n) {
        TPanel* p = tiles_[static_cast<std::size_t>(n)];
        const bool above = n > static_cast<std::int64_t>(set.TabellinaMax) * 10;
        p->SetColour(above ? Colours::kMoneyGreen : Colours::kCream);
        p->SetFontColour(above ? Colours::kGray : Colours::kMaroon);
        p->setEnabled(!above);
    }
    PnTim0->setText(QString("- %1").arg(set.LineeSecondi));
    // Markers above LineeSecondi keep their caption and colour.
    for (std::int32_t n = 1; n <= std::min<std::int32_t>(set.LineeSecondi, kMarkers); ++n) {
        LabelMarker(n);
    }
    // The timer step follows the settings inside the rules (Intervallo).
}

// The play flow in one place: which control each screen shows. "Kept" leaves a control
// as the rules last set it (the question label, shown when a game poses its first
// question; the time markers, shown one by one as the clock runs; the counters, which
// keep this game's colours beside the report).
void TFrmMain::ShowScreen(Screen screen) {
    enum Shown : char { N, Y, K };
    using Group = std::vector<QWidget*>;
    auto family = [](const auto& panels, std::size_t from) {
        return Group(panels.begin() + static_cast<std::ptrdiff_t>(from), panels.end());
    };
    // clang-format off
    const std::pair<Group, std::array<Shown, 4>> table[] = {
        //                                          Name Greet Play Report
        {{LbTitolo},                                {Y,  Y,    N,   N}},
        {{LbeNomeLabel, LbeNome, BtOK},             {Y,  N,    N,   N}},
        {{BtHall, BtTraining, BtSetup, BtEsci},     {Y,  N,    N,   N}},
        {{BtProgressi, BtSuMisura},                 {Y,  N,    N,   N}},
        {{BtClasse},                                {Y,  N,    N,   N}},
        {{BtCambia},                                {N,  N,    N,   Y}},
        {{LbCiao, BtSI, BtNO},                      {N,  Y,    N,   N}},
        {{BtStop},                                  {N,  N,    Y,   N}},
        {{LbPlay},                                  {N,  N,    Y,   Y}},  // under the report
        {{LbTabe},                                  {N,  N,    K,   K}},
        {family(tiles_, 0),                         {N,  N,    Y,   N}},
        {family(counters_, 1),                      {N,  N,    Y,   K}},
        {family(markers_, 0),                       {N,  N,    K,   N}},
        {{PnMemo, Memo1},                           {N,  N,    N,   Y}},
    };
    // clang-format on
    const auto column = static_cast<std::size_t>(screen);
    for (const auto& [group, shown] : table) {
        for (QWidget* w : group) {
            if (shown[column] != K) {
                w->setVisible(shown[column] == Y);
            }
        }
    }
    // The class's view only with a class folder; "Cambia giocatore" at home too, where
    // a brother or a sister takes the PC next.
    if (!session_.Files().HasClassFolder()) {
        BtClasse->hide();
    }
    screen_ = screen;
    if (screen == Screen::NameEntry || screen == Screen::Report) {
        ShowDueFacts();
    }
    if (screen != Screen::Playing && !avvisi_.empty()) {
        QMetaObject::invokeMethod(this, &TFrmMain::AvvisiInAttesa, Qt::QueuedConnection);
    }
}

// The player of the name screen is the name in the box (or "Anonimo"), as for
// "Progressi"; on the report, the one signed in. A record not read yet is read on another
// thread, and the count comes when it is in: a key typed never waits for a file.
void TFrmMain::ShowDueFacts() {
    const std::string player = Cp1252ToUtf8(screen_ == Screen::NameEntry
                                                ? session_.NomeDelBambino(PlayerName())
                                                : Session::NomeOAnonimo(session_.NomeGiocatore()));
    dueFor_ = player;
    session_.ChiediTestoSuMisura(player, [self = QPointer<TFrmMain>(this),
                                          player](const std::string& text) {
        // A count for a name the box no longer holds is not shown.
        if (!self || self->dueFor_ != player) {
            return;
        }
        // While the class folder cannot be read, the hint says first where it is from.
        const std::optional<std::string> avviso =
            self->session_.AvvisoDi(self->session_.StatoDi(player));
        const QString hint = (avviso ? FromCp1252(*avviso) + "\n" : QString()) + FromCp1252(text);
        for (QPushButton* b : {self->BtSuMisura, self->BtSuMisura1}) {
            b->setToolTip(hint);
            b->setAccessibleDescription(hint);
        }
    });
}

// The hall-of-fame page covers the screen it was opened from; the counter tiles are put
// away with it and come back with the next game.
void TFrmMain::ShowHallPage(bool open) {
    hallPage_ = open;
    if (open) {
        for (std::size_t n = 1; n < counters_.size(); ++n) {
            counters_[n]->hide();
        }
    }
    PnMemo->resize(open ? 0 : s_(700), PnMemo->height());
    LayOut();
    // What the page covers can neither take the focus nor be pressed meanwhile.
    for (QWidget* w : {static_cast<QWidget*>(LbeNome), static_cast<QWidget*>(BtOK),
                       static_cast<QWidget*>(BtHall), static_cast<QWidget*>(BtTraining),
                       static_cast<QWidget*>(BtSetup), static_cast<QWidget*>(BtEsci),
                       static_cast<QWidget*>(BtSI), static_cast<QWidget*>(BtNO),
                       static_cast<QWidget*>(BtProgressi), static_cast<QWidget*>(BtSuMisura),
                       static_cast<QWidget*>(PnMemo), static_cast<QWidget*>(BtsPlayOn),
                       static_cast<QWidget*>(BtsPlayOff), static_cast<QWidget*>(LbTitolo)}) {
        w->setEnabled(!open);
    }
    for (QWidget* w : {static_cast<QWidget*>(Memo2), static_cast<QWidget*>(BtTorna),
                       static_cast<QWidget*>(BtCancella)}) {
        w->setVisible(open);
    }
    if (!open) {
        LbAvvisoHoF->Mostra(std::nullopt);
    }
    if (open) {
        Memo2->setFocus();
    }
}

// --- Window events --------------------------------------------------------------------

void TFrmMain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The window manager's frame comes a moment later: centre the title again then.
    for (int ms : {50, 250, 600}) {
        QTimer::singleShot(ms, this, [this] { FormResize(); });
    }
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TFrmMain::FormActivate() {
    Image1->hide();
    // A name typed at once goes into the name box.
    if (screen_ == Screen::NameEntry) {
        LbeNome->setFocus(Qt::OtherFocusReason);
    }
    if (session_.Impostazioni().SuonaMusica) {
        sound_.PlaySoundtrack(session_.Impostazioni().ColonnaSonora);
        BtsPlayOff->show();
    } else {
        BtsPlayOn->show();
    }
}

// The picture is read at the first paint, once the window is on the screen.
const QPixmap& TFrmMain::Background() {
    if (background_.isNull()) {
        background_.load(":/art/main_bg.jpg");
        Image1->setPixmap(background_);
    }
    return background_;
}

void TFrmMain::paintEvent(QPaintEvent*) {
    tilesPainted_ = PaintTiled(this, Background());
}

void TFrmMain::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FormResize();
    LayOut();
}

// The window manager adds its frame after the window is shown: the title is centred
// again once the frame (and so the outer width) is known.
void TFrmMain::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    FormResize();
}

void TFrmMain::FormResize() {
    LbTitolo->move((frameGeometry().width() - LbTitolo->width()) / 2, LbTitolo->y());
}

void TFrmMain::LayOut() {
    const int w = width();
    const int h = height();
    StatusBar1->setGeometry(0, h - s_(kStatusHeight), w, s_(kStatusHeight));
    for (const Anchor& a : anchors_) {
        QRect g = a.widget->geometry();
        g.moveLeft(w - a.fromRight - g.width());
        if (a.fromBottom >= 0) {
            g.moveTop(h - a.fromBottom - g.height());
        }
        a.widget->setGeometry(g);
    }
    const int fullHeight = h - StatusBar1->height();
    if (pnMemoDocked_) {
        PnMemo->setGeometry(0, 0, PnMemo->width(), fullHeight);
        const int inset = PnMemo->frameWidth();
        const int memoHeight = s_(420);
        Memo1->setGeometry(inset, fullHeight - inset - memoHeight,
                           std::max(0, PnMemo->width() - 2 * inset), memoHeight);
    }
    if (hallPage_) {
        const int left = (PnMemo->isVisibleTo(this) && pnMemoDocked_) ? PnMemo->width() : 0;
        // The line about the class folder, when there is one, stands above the list.
        int top = 0;
        if (LbAvvisoHoF->isVisibleTo(this)) {
            top = std::min(LbAvvisoHoF->heightForWidth(w - left), fullHeight / 2);
            LbAvvisoHoF->setGeometry(left, 0, w - left, top);
        }
        Memo2->setGeometry(left, top, w - left, fullHeight - top);
    } else {
        // Anchored on all four sides: it keeps its distances from every edge.
        const QRect d = s_.Rect(532, 384, 249, 129);
        Memo2->setGeometry(d.x(), d.y(), std::max(0, w - (s_(kClientWidth) - d.width())),
                           std::max(0, h - (s_(kClientHeight) - d.height())));
    }
}

void TFrmMain::mouseMoveEvent(QMouseEvent* e) {
    FormMouseMove();
    QWidget::mouseMoveEvent(e);
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (PassPressThroughNames(watched, event)) {
        return true;
    }
    if (event->type() != QEvent::KeyPress || screen_ != Screen::Playing) {
        return false;
    }
    // A key reaches the game while a game runs and this window is the active one,
    // whichever of its controls has the focus (the name box is hidden then).
    QWidget* focus = QApplication::focusWidget();
    const bool ours =
        focus ? (watched == focus && (focus == this || isAncestorOf(focus))) : watched == this;
    if (!ours || QApplication::activeModalWidget() != nullptr || focus == LbeNome) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() == 1 && text[0].unicode() < 128) {
        rules_->FormKeyPress(static_cast<char>(text[0].unicode()));
    }
    const std::int32_t closed = rules_->Conta();
    rules_->FormKeyDown(FrecciaDi(key->key()));
    // An arrow that confirmed an answer is the answer's: a button with the focus does not
    // also move the focus with it.
    return rules_->Conta() != closed;
}

// --- Handlers ---------------------------------------------------------------------------

std::string TFrmMain::PlayerName() const {
    return ToCp1252(LbeNome->text());
}

void TFrmMain::BtOKClick() {
    const Session::SignedIn signedIn = session_.SignIn(PlayerName());
    const std::string& name = signedIn.name;
    LbeNome->setText(FromCp1252(name));  // "Anonimo" for a blank name
    if (signedIn.error) {
        ShowError(*signedIn.error);  // the child plays all the same
    }
    LbCiao->setText(FromCp1252("Ciao, " + name + ", iniziamo?"));
    LbCiao->adjustSize();
    ShowScreen(Screen::Greeting);
    BtSI->setFocus();
}

// "NO" closes the program, as designed; at a class PC, where the next child is waiting,
// it gives the PC back to the name screen instead.
void TFrmMain::BtNOClick() {
    if (session_.Files().HasClassFolder()) {
        BtCambiaClick();
        return;
    }
    close();
}
// The next child, at a class PC or at home: back to an empty name box (with a class
// folder, one that offers the class's names). The box is empty, not the last player's
// name: a child who only presses Enter plays as "Anonimo", never in the record of the one
// before. The report of the child before goes with its counters; the next game starts a
// report of its own, so its game log is named after the next child and when that child
// began, and never rewrites the log of the child before.
void TFrmMain::BtCambiaClick() {
    rules_->NuovoGiocatore();
    session_.CambiaGiocatore();
    Memo1->clear();
    for (std::size_t n = 1; n < counters_.size(); ++n) {
        counters_[n]->hide();
        ColourCounter(static_cast<std::int32_t>(n), TileColour::BtnFace);  // nothing of theirs
    }
    LbTabe->hide();
    LbeNome->clear();
    OfferClassNames();
    ShowScreen(Screen::NameEntry);
    LbeNome->setFocus();
}

void TFrmMain::BtFineClick() {
    close();
}

void TFrmMain::BtHallClick() {
    session_.HallOfFameAttuale();
    ShowHallPage(true);
    ShowHallLines();
}

// The page follows the hall of fame as the session holds it (with a class folder, what a
// look at the folder brings comes while the page is open); while the folder cannot be
// read, a line at its top says when what it shows was read.
void TFrmMain::ShowHallLines() {
    QStringList shown;
    for (const std::string& line : session_.ListaHoF().PageLines()) {
        shown << FromCp1252(line);
    }
    Memo2->setPlainText(shown.join('\n'));
    LbAvvisoHoF->Mostra(session_.AvvisoDi(session_.StatoDellaHallOfFame()));
    LayOut();
}

void TFrmMain::BtTornaClick() {
    ShowHallPage(false);
}

// Training is filed under the child who is playing; with no name at all, the name screen's
// question is asked first, and the name box waits for the answer.
void TFrmMain::BtTrainingClick() {
    if (session_.Giocatore().empty()) {
        ShowWarning(ToCp1252(LbeNomeLabel->text()));
        LbeNome->setFocus();
        return;
    }
    if (windows_.training) {
        ImpostazioniAttuali();  // the class's range of tables, as it is now
        windows_.training()->exec();
    }
}

// The progress of the player signed in, or of the name in the box on the name screen.
void TFrmMain::BtProgressiClick() {
    if (!openProgress) {
        return;
    }
    openProgress(Cp1252ToUtf8(Session::NomeOAnonimo(session_.Giocatore())));
}

// From the name screen, the name in the box signs in as OK would sign it in; from the
// report, the child signed in plays again.
void TFrmMain::BtSuMisuraClick() {
    if (screen_ == Screen::NameEntry) {
        const Session::SignedIn signedIn = session_.SignIn(PlayerName());
        LbeNome->setText(FromCp1252(signedIn.name));
        if (signedIn.error) {
            ShowError(*signedIn.error);  // the child plays all the same
        }
    }
    GiocaSuMisura();
}

// The plan comes from the door once the child's record is read; a second click meanwhile
// asks for nothing more.
void TFrmMain::GiocaSuMisura() {
    if (pianoChiesto_) {
        return;
    }
    pianoChiesto_ = true;
    const Settings settings = ImpostazioniAttuali();
    session_.ChiediPianoSuMisura(
        [self = QPointer<TFrmMain>(this), settings](const std::vector<Fatto>& piano) {
            if (!self) {
                return;
            }
            self->pianoChiesto_ = false;
            if (self->screen_ == Screen::Playing) {
                return;  // a game began meanwhile
            }
            self->rules_->GiocaSuMisura(settings, self->session_.NomeGiocatore(), piano);
        });
}

// A game takes the class's settings as they are now: another PC's Setup may have changed
// them since this PC read them.
const Settings& TFrmMain::ImpostazioniAttuali() {
    if (session_.AggiornaImpostazioniDellaClasse()) {
        ApplySettings();
    }
    return session_.Impostazioni();
}

void TFrmMain::GiocaSuMisuraPer(const std::string& player) {
    if (hallPage_) {
        ShowHallPage(false);
    }
    if (session_.NomeGiocatore() != player) {
        LbeNome->setText(FromCp1252(player));
        if (screen_ != Screen::NameEntry && screen_ != Screen::Report) {
            return;  // never during a game
        }
        const Session::SignedIn signedIn = session_.SignIn(player);
        if (signedIn.error) {
            ShowError(*signedIn.error);  // the child plays all the same
        }
    }
    if (screen_ == Screen::Greeting || screen_ == Screen::NameEntry || screen_ == Screen::Report) {
        GiocaSuMisura();
    }
}

void TFrmMain::LbTitoloClick() {
    if (windows_.licenza) {
        windows_.licenza()->exec();
    }
}

void TFrmMain::BtsPlayClick() {
    session_.ToggleSoundtrack();
    ApplySoundtrack();
}

// The loudspeakers and the sound follow the switch: the soundtrack from its beginning
// when on. Toggled from the keyboard, the focus follows to the loudspeaker now shown, so
// a second Space toggles back.
void TFrmMain::ApplySoundtrack() {
    const bool focused = BtsPlayOn->hasFocus() || BtsPlayOff->hasFocus();
    QToolButton* shown = nullptr;
    if (!session_.Impostazioni().SuonaMusica) {
        shown = BtsPlayOn;
        BtsPlayOn->show();
        BtsPlayOff->hide();
        sound_.Stop();
    } else {
        shown = BtsPlayOff;
        BtsPlayOff->show();
        BtsPlayOn->hide();
        sound_.PlaySoundtrack(session_.Impostazioni().ColonnaSonora);
    }
    if (focused) {
        shown->setFocus(Qt::TabFocusReason);
    }
}

void TFrmMain::PnNumero0MouseMove(TPanel* tile) {
    highlight_->Over(tile);
}

void TFrmMain::FormMouseMove() {
    highlight_->Off();
}

// --- GameEffects ------------------------------------------------------------------------

void TFrmMain::SetQuestionText(const std::string& text) {
    LbTabe->setText(FromCp1252(text));
    LbTabe->adjustSize();
    LbTabe->setAccessibleName(LbTabe->text());
}

void TFrmMain::ShowQuestion() {
    LbTabe->show();
}

void TFrmMain::SetMarkerVisible(std::int32_t k, bool visible) {
    if (k >= 0 && static_cast<std::size_t>(k) < markers_.size()) {
        markers_[static_cast<std::size_t>(k)]->setVisible(visible);
    }
}

void TFrmMain::ColourCounter(std::int32_t tile, TileColour colour) {
    if (tile >= 1 && static_cast<std::size_t>(tile) < counters_.size()) {
        TPanel* counter = counters_[static_cast<std::size_t>(tile)];
        counter->SetColour(ColourOf(colour));
        // The outcome in words too, for who cannot see the colour.
        counter->setAccessibleDescription(colour == TileColour::Lime  ? QStringLiteral("giusta")
                                          : colour == TileColour::Red ? QStringLiteral("sbagliata")
                                                                      : QString());
    }
}

void TFrmMain::AppendReportLine(const std::string& line) {
    Memo1->appendPlainText(FromCp1252(line));
    // The newest lines stay in view.
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TFrmMain::ShowWarning(const std::string& text) {
    if (windows_.message) {
        windows_.message()->v_Warning(text);
    }
}

// The class folder back after a warning is good news: told as such, not as an error.
void TFrmMain::ShowError(const std::string& text) {
    ShowBox(this, text == Session::kDiNuovoRaggiungibile ? BoxKind::Information : BoxKind::Error,
            FromCp1252(text));
}

void TFrmMain::closeEvent(QCloseEvent* e) {
    if (const auto warning = session_.AvvisoAllaChiusura()) {
        ShowBox(this, BoxKind::Error, FromCp1252(*warning));
    }
    QWidget::closeEvent(e);
}

void TFrmMain::PlayGong() {
    sound_.PlayGong();
}

void TFrmMain::RestartSoundtrack() {
    sound_.PlaySoundtrack(session_.Impostazioni().ColonnaSonora);
}

void TFrmMain::ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

void TFrmMain::SetTimerInterval(std::int32_t ms) {
    Timer1->setInterval(std::max(0, ms));
}

void TFrmMain::SetTimerEnabled(bool on) {
    if (on) {
        Timer1->start();  // a full period from now
    } else {
        Timer1->stop();
    }
}

void TFrmMain::WaitSeconds(std::int64_t seconds) {
    options_.wait(seconds);
}

void TFrmMain::PauseMillis(std::int64_t ms) {
    Ui::PauseMillis(ms);
}

void TFrmMain::ShowPlayingScreen(const std::string& playCaption) {
    LbPlay->setText(FromCp1252(playCaption));
    LbPlay->adjustSize();
    ShowScreen(Screen::Playing);
    setFocus();
}

void TFrmMain::HideTilesAndMarkers() {
    for (TPanel* p : tiles_) {
        p->hide();
    }
    for (TPanel* p : markers_) {
        p->hide();
    }
}

void TFrmMain::ShowReportScreen() {
    PnMemo->resize(s_(700), PnMemo->height());
    pnMemoDocked_ = true;
    LayOut();
    ShowScreen(Screen::Report);
    BtAltra->setFocus();
}

void TFrmMain::HideReportScreen() {
    PnMemo->hide();
    Memo1->hide();
}

}  // namespace Numerella
