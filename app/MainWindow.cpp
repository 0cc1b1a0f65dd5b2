#include "MainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "store/FileStore.h"
#include "support/MyPro.h"
#include "support/Text1252.h"
#include "windows/AboutBox.h"
#include "windows/MessageBox.h"
#include "windows/SetupDialog.h"
#include "windows/TrainingWindow.h"

namespace Numerella {

using namespace Ui;

namespace {

constexpr int kClientWidth = 782;  // the client area as designed
constexpr int kClientHeight = 543;
constexpr int kStatusHeight = 19;
constexpr int kMarkers = kMarcatori;
constexpr int kCounters = 10;
constexpr int kTiles = 100;
constexpr int kNameLength = 20;  // characters a player can type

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

// The key code the rules know: the four arrows are 37 to 40, Enter is 13.
std::uint16_t VirtualKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        default:
            return 0;
    }
}

}  // namespace

// --- Status bar ---------------------------------------------------------------------

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName("StatusBar1");
    Panel0 = new QLabel(this);
    Panel1 = new QLabel(this);
    for (QLabel* l : {Panel0, Panel1}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAutoFillBackground(true);
    }
    Panel0->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAutoFillBackground(true);
}

void TStatusBar::SetFirstWidth(int w) {
    firstWidth_ = w;
    resizeEvent(nullptr);
}

void TStatusBar::resizeEvent(QResizeEvent*) {
    Panel0->setGeometry(0, 0, firstWidth_, height());
    // The last panel takes the rest of the bar, as it grows and shrinks with the window.
    Panel1->setGeometry(firstWidth_, 0, std::max(0, width() - firstWidth_), height());
}

// --- Construction -------------------------------------------------------------------

TFrmMain::TFrmMain(Options options)
    : options_(std::move(options)),
      s_(options_.scale),
      session_(*options_.session),
      sound_(*options_.sound) {
    if (!options_.wait) {
        options_.wait = [](std::int64_t seconds) { Ui::Attendi(seconds); };
    }
    // The settings file is read first, as the window's creation begins.
    const std::string lastPlayer = session_.Start(*this);
    rules_ = &session_.Rules();
    CreateControls();
    FormCreate(lastPlayer);
    qApp->installEventFilter(this);
}

TFrmMain::~TFrmMain() {
    qApp->removeEventFilter(this);
    // FormDestroy: nothing is saved here; settings and hall of fame are saved when they change.
}

void TFrmMain::SetWindows(TFrmSetup* setup, TFrmTraining* training, TFrmLicenza* licenza,
                          TFrmMessage* message) {
    FrmSetup = setup;
    FrmTraining = training;
    FrmLicenza = licenza;
    FrmMessage = message;
}

QPushButton* TFrmMain::Button(QWidget* parent, const char* name, const QString& caption,
                              const QString& hint, QRect design) {
    QPushButton* b = DesignButton(parent, name, caption, design, s_);
    b->setToolTip(hint);
    b->setAccessibleDescription(hint);
    b->setAutoDefault(false);
    return b;
}

void TFrmMain::CreateControls() {
    setObjectName("FrmMain");
    setWindowTitle(QStringLiteral("Numerella"));
    setWindowIcon(QIcon(":/art/icon.png"));
    setFont(DesignFont("MS Sans Serif", 13, false, s_));
    resize(s_(kClientWidth), s_(kClientHeight));
    // Smaller, the buttons would lie over the report and the counters over the status bar.
    setMinimumSize(s_(kClientWidth), s_(kClientHeight));
    setMouseTracking(true);

    const QFont big = DesignFont("MS Sans Serif", 20, true, s_);
    auto label = [&](const char* name, const QString& text, QRect r, const QFont& f,
                     const QColor& c) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(s_.Rect(r.x(), r.y(), r.width(), r.height()));
        l->setFont(f);
        l->setTextFormat(Qt::PlainText);  // names and file texts are never markup
        SetRoleColour(l, QPalette::WindowText, c);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };

    // 1 to 4: labels on the window's surface.
    LbCiao = label("LbCiao", "Ciao", {42, 244, 46, 25}, big, Colours::kNavy);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(s_.Rect(528, 180, 200, 200));
    LbTabe = label("LbTabe", "Operazione", {86, 36, 113, 25}, big, Colours::kNavy);
    LbTabe->setTextFormat(Qt::PlainText);
    LbPlay = label("LbPlay", "Let's play!", {190, 4, 100, 25}, big, Colours::kMaroon);

    // 5, 6: the loudspeakers, anchored top and right.
    auto speaker = [&](const char* name, const char* picture, const QString& hint) {
        auto* b = new FocusFramedButton(this);
        b->setObjectName(name);
        b->setGeometry(s_.Rect(744, 4, 33, 33));
        b->setIcon(QIcon(picture));
        b->setIconSize(QSize(s_(32), s_(32)));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::StrongFocus);  // Space toggles the music from the keyboard
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->hide();
        connect(b, &QToolButton::clicked, this, &TFrmMain::BtsPlayClick);
        AnchorRight(b, false);
        return b;
    };
    BtsPlayOff = speaker("BtsPlayOff", ":/art/speaker_off.png", "Blocca colonna sonora");
    BtsPlayOn = speaker("BtsPlayOn", ":/art/speaker_on.png", "Suona colonna sonora");

    // 7: the title; a click opens the About box.
    LbTitolo = new ClickLabel(QStringLiteral("Numerella "), this);
    LbTitolo->setObjectName("LbTitolo");
    LbTitolo->setGeometry(s_.Rect(120, 48, 560, 111));
    LbTitolo->setFont(DesignFont("Comic Sans MS", 80, true, s_));
    SetRoleColour(LbTitolo, QPalette::WindowText, Colours::kGray);
    LbTitolo->setCursor(Qt::PointingHandCursor);
    LbTitolo->setAccessibleName(QStringLiteral("Numerella"));
    LbTitolo->setAccessibleDescription(QStringLiteral("Informazioni sul programma"));
    // The About box opens from the keyboard too: the title takes the focus and Enter or
    // Space, and F1 anywhere in the window.
    LbTitolo->setFocusPolicy(Qt::TabFocus);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TFrmMain::LbTitoloClick);
    connect(LbTitolo, &ClickLabel::clicked, this, &TFrmMain::LbTitoloClick);

    // 8: the name box with its label above it.
    const QFont edit = DesignFont("MS Sans Serif", 20, false, s_);
    // As wide as the edit below it: the free face runs wider than the design's.
    LbeNomeLabel = label("LbeNomeLabel", "Chi sei ? (scrivi il tuo nome)", {20, 176, 305, 25}, edit,
                         palette().color(QPalette::WindowText));
    LbeNome = new QLineEdit(this);
    LbeNome->setObjectName("LbeNome");
    LbeNome->setGeometry(s_.Rect(20, 204, 305, 33));
    LbeNome->setFont(edit);
    LbeNome->setMaxLength(kNameLength);
    // Deleting from a longer stored name lowers the limit again, down to 20.
    connect(LbeNome, &QLineEdit::textEdited, this, [this](const QString& text) {
        LbeNome->setMaxLength(std::max<int>(kNameLength, static_cast<int>(text.size())));
    });
    LbeNome->setValidator(new Cp1252Validator(LbeNome));
    LbeNome->setAccessibleName(LbeNomeLabel->text());
    LbeNomeLabel->setBuddy(LbeNome);

    // 9 to 11.
    BtOK = Button(this, "BtOK", "OK", "Confermi il nome", {328, 204, 52, 33});
    BtNO = Button(this, "BtNO", "NO", "Esci dal programma", {144, 276, 53, 33});
    BtSI = Button(this, "BtSI", "SI", "Inizi subito a giocare", {86, 276, 53, 33});
    connect(BtOK, &QPushButton::clicked, this, &TFrmMain::BtOKClick);
    connect(BtNO, &QPushButton::clicked, this, &TFrmMain::BtNOClick);
    connect(BtSI, &QPushButton::clicked, this, [this] { rules_->BtSIClick(); });

    // 12 to 14: the templates of the three panel families.
    PnNumero0 = new TPanel(this);
    PnNumero0->setObjectName("PnNumero0");
    PnNumero0->setGeometry(s_.Rect(42, 76, 38, 38));
    PnNumero0->setText("0");
    PnNumero0->setFont(big);
    PnNumero0->SetFontColour(Colours::kMaroon);
    PnNumero0->SetColour(Colours::kCream);
    PnNumero0->setAccessibleName("0");
    PnNumero0->SetClickable(true);
    tiles_[0] = PnNumero0;
    connect(PnNumero0, &TPanel::clicked, this, [this] { rules_->PnNumero0Click(0); });
    connect(PnNumero0, &TPanel::mouseMoved, this, [this] { PnNumero0MouseMove(PnNumero0); });

    PnTim0 = new TPanel(this);
    PnTim0->setObjectName("PnTim0");
    PnTim0->setGeometry(s_.Rect(556, 76, 120, 20));
    PnTim0->setText("- 10");
    PnTim0->setFont(DesignFont("Arial", 13, true, s_));
    PnTim0->SetColour(Colours::kLime);
    PnTim0->hide();
    markers_[0] = PnTim0;

    Pnc0 = new TPanel(this);
    Pnc0->setObjectName("Pnc0");
    Pnc0->setGeometry(s_.Rect(726, 44, 30, 30));
    Pnc0->setText("0");
    Pnc0->setFont(big);
    Pnc0->SetFontColour(Colours::kMaroon);
    Pnc0->hide();
    connect(Pnc0, &TPanel::clicked, this, [this] { rules_->PnNumero0Click(0); });
    AnchorRight(Pnc0, false);

    // 15: the status bar along the bottom edge.
    StatusBar1 = new TStatusBar(this);

    // 16: the report panel and what it holds.
    PnMemo = new QFrame(this);
    PnMemo->setObjectName("PnMemo");
    PnMemo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PnMemo->setGeometry(s_.Rect(24, 332, 445, 165));
    PnMemo->setAutoFillBackground(true);  // opaque: the labels of the playing screen lie under it
    Memo1 = new QPlainTextEdit(PnMemo);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(s_.Rect(8, 96, 185, 61));
    Memo1->setFont(DesignFont("Lucida Console", 15, true, s_));
    SetRoleColour(Memo1, QPalette::Base, Colours::kMemo);
    Memo1->setReadOnly(true);
    Memo1->setTabChangesFocus(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setAccessibleName(QStringLiteral("Resoconto"));
    BtFine = Button(PnMemo, "BtFine", "Fine", "Esci dal programma", {236, 44, 77, 33});
    BtAltra = Button(PnMemo, "BtAltra", "Giochi ancora", "Nuova partita", {16, 8, 193, 33});
    BtHall1 =
        Button(PnMemo, "BtHall1", "Hall of fame", "Mostra i punteggi migliori", {16, 44, 133, 33});
    BtTraining1 = Button(PnMemo, "BtTraining1", "Training", "Ripasso numerella", {213, 8, 100, 33});
    BtSetup1 = Button(PnMemo, "BtSetup1", "Setup", "Impostazioni", {153, 44, 80, 33});

    // 17 to 21.
    BtHall =
        Button(this, "BtHall", "Hall of fame", "Mostra i punteggi migliori", {382, 204, 132, 33});
    BtSetup = Button(this, "BtSetup", "Setup", "Impostazioni", {618, 204, 80, 33});
    BtTraining = Button(this, "BtTraining", "Training", "Ripasso numerella", {516, 204, 100, 33});
    BtStop = Button(this, "BtStop", "Stop", "Passi alla prossima", {556, 36, 120, 33});
    BtEsci = Button(this, "BtEsci", "Fine", "Esci dal programma", {700, 204, 53, 33});
    // Beyond the design: each child's progress, below the row of the name screen and in
    // the free end of the report panel's first row, where they cover nothing.
    BtProgressi = Button(this, "BtProgressi", "Progressi",
                         "I tuoi progressi, tabellina per tabellina", {618, 244, 135, 33});
    BtProgressi1 = Button(PnMemo, "BtProgressi1", "Progressi",
                          "I tuoi progressi, tabellina per tabellina", {320, 8, 120, 33});

    // 22 to 24: the hall-of-fame page.
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName("Memo2");
    Memo2->setGeometry(s_.Rect(532, 384, 249, 129));
    Memo2->setFont(DesignFont("Lucida Console", 13, true, s_));
    SetRoleColour(Memo2, QPalette::Base, Colours::kMemo);
    Memo2->setReadOnly(true);
    Memo2->setTabChangesFocus(true);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setAccessibleName(QStringLiteral("Hall of fame"));
    BtCancella = Button(this, "BtCancella", "Cancella", "Cancelli la lista dei punteggi migliori",
                        {652, 420, 100, 33});
    BtTorna =
        Button(this, "BtTorna", "Continua", "Esci dalla pagina dei punteggi", {652, 456, 100, 33});
    BtTorna->setToolTip(QString());  // its hint is never displayed
    for (QWidget* w : {static_cast<QWidget*>(Memo2), static_cast<QWidget*>(BtCancella),
                       static_cast<QWidget*>(BtTorna)}) {
        w->hide();  // the page starts closed
    }
    AnchorRight(BtCancella, true);
    AnchorRight(BtTorna, true);

    // 25, 26.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(10000);
    Timer1->setTimerType(Qt::PreciseTimer);  // markers a steady period apart
    connect(Timer1, &QTimer::timeout, this, [this] { rules_->Timer1Timer(); });

    connect(BtFine, &QPushButton::clicked, this, &TFrmMain::BtFineClick);
    connect(BtEsci, &QPushButton::clicked, this, &TFrmMain::BtFineClick);
    connect(BtAltra, &QPushButton::clicked, this, [this] { rules_->BtAltraClick(); });
    connect(BtHall, &QPushButton::clicked, this, &TFrmMain::BtHallClick);
    connect(BtHall1, &QPushButton::clicked, this, &TFrmMain::BtHallClick);
    connect(BtTraining, &QPushButton::clicked, this, &TFrmMain::BtTrainingClick);
    connect(BtTraining1, &QPushButton::clicked, this, &TFrmMain::BtTrainingClick);
    connect(BtSetup, &QPushButton::clicked, this, &TFrmMain::BtSetupClick);
    connect(BtSetup1, &QPushButton::clicked, this, &TFrmMain::BtSetupClick);
    connect(BtStop, &QPushButton::clicked, this, [this] { rules_->BtStopClick(); });
    connect(BtTorna, &QPushButton::clicked, this, &TFrmMain::BtTornaClick);
    // Before anyone signs in, the name in the box is the child who trains.
    connect(LbeNome, &QLineEdit::textChanged, this,
            [this](const QString& text) { session_.SetNomeDigitato(ToCp1252(text)); });
    // Enter in the name box signs in, as OK does.
    connect(LbeNome, &QLineEdit::returnPressed, this, [this] {
        if (BtOK->isVisible()) {
            BtOKClick();
        }
    });
    connect(BtProgressi, &QPushButton::clicked, this, &TFrmMain::BtProgressiClick);
    connect(BtProgressi1, &QPushButton::clicked, this, &TFrmMain::BtProgressiClick);
    connect(BtCancella, &QPushButton::clicked, this, &TFrmMain::BtCancellaClick);

    // Keyboard focus order; panels, labels and speed buttons take none.
    QWidget* order[] = {LbeNome,    BtOK,    BtSI,    BtNO,        Memo1,
                        BtFine,     BtAltra, BtHall1, BtTraining1, BtSetup1,
                        BtTraining, BtHall,  BtSetup, BtStop,      Memo2,
                        BtCancella, BtTorna, BtEsci,  BtProgressi, BtProgressi1};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

// Keeps the widget's distance from the right edge (and the bottom edge) of the client
// area as designed, whatever the window's size.
void TFrmMain::AnchorRight(QWidget* w, bool bottomToo) {
    const QRect g = w->geometry();
    anchors_.push_back(
        {w, s_(kClientWidth) - g.right() - 1, bottomToo ? s_(kClientHeight) - g.bottom() - 1 : -1});
}

void TFrmMain::FormCreate(const std::string& lastPlayer1252) {
    // 1. The settings file, read by the session: the 20-character limit is on typing
    // only, a longer stored name is shown whole.
    const QString lastPlayer = FromCp1252(lastPlayer1252);
    LbeNome->setMaxLength(std::max<int>(kNameLength, static_cast<int>(lastPlayer.size())));
    LbeNome->setText(lastPlayer);

    // 2. The status bar: 35 % of its width, rounded down, then the rest.
    StatusBar1->setGeometry(0, height() - s_(kStatusHeight), width(), s_(kStatusHeight));
    StatusBar1->SetFirstWidth(StatusBar1->width() * 7 / 20);
    StatusBar1->Panel0->setText(
        FromCp1252("OGGI \xE8 " + MyPro::GiornoOggi() + " " + MyPro::DataLunga(MyPro::Date())));
    StatusBar1->Panel1->setText(
        FromCp1252("Numerella By Vostrani - Rev." + VersionInfo1.GetValue("FileVersion") + "   ."));

    // 3 to 5: the game fields live in the rules; the highlight starts on the 0 tile.
    highlight_ = std::make_unique<TileHighlight>(PnNumero0, Colours::kHover);

    // 6. The time markers, one step below the other, each labelled by its steps left.
    for (int n = 1; n <= kMarkers; ++n) {
        auto* p = new TPanel(this);
        pannelli_.Register(QString("PnTime%1").arg(n), p);
        markers_[static_cast<std::size_t>(n)] = p;
        p->setGeometry(s_.Rect(556, 76 + n * (20 + 1), 120, 20));
        p->setFont(PnTim0->font());
        p->hide();
        LabelMarker(n);
    }
    // 7. The counter tiles, anchored top and right.
    for (int n = 1; n <= kCounters; ++n) {
        auto* p = new TPanel(this);
        pannelli_.Register(QString("PnConta%1").arg(n), p);
        counters_[static_cast<std::size_t>(n)] = p;
        p->setGeometry(s_.Rect(726, 44 + n * (30 + 4), 30, 30));
        p->setFont(Pnc0->font());
        p->SetFontColour(Colours::kMaroon);
        p->setText(FromCp1252(MyPro::SpaziSinistra(n, 2)));
        p->setAccessibleName(QString::number(n));
        p->hide();
        AnchorRight(p, false);
    }
    // 8. The number tiles, a 10 x 10 grid to the right of the 0 tile.
    for (int n = 1; n <= kTiles; ++n) {
        auto* p = new TPanel(this);
        pannelli_.Register(QString("PnNumero%1").arg(n), p);
        connect(p, &TPanel::clicked, this, [this, n] { rules_->PnNumero0Click(n); });
        connect(p, &TPanel::mouseMoved, this, [this, p] { PnNumero0MouseMove(p); });
        p->hide();
        p->setGeometry(
            s_.Rect(42 + ((n - 1) % 10 + 1) * (38 + 4), 76 + ((n - 1) / 10) * (38 + 4), 38, 38));
        p->setFont(PnNumero0->font());
        p->setText(FromCp1252(MyPro::SpaziSinistra(n, 3)));
        p->setAccessibleName(QString::number(n));
        p->SetClickable(true);
        tiles_[static_cast<std::size_t>(n)] = p;
    }
    // 4 and 8: what depends on the settings (tile availability, marker captions).
    ApplySettings();
    // The report panel and the page lie above the run-time panels.
    PnMemo->raise();
    Memo2->raise();
    BtCancella->raise();
    BtTorna->raise();

    // 9. The hall of fame.
    session_.LoadHallOfFame();
    ShowScreen(Screen::NameEntry);
}

void TFrmMain::LabelMarker(std::int32_t n) {
    const std::int64_t stepsLeft =
        static_cast<std::int64_t>(rules_->Impostazioni().LineeSecondi) - n;
    TPanel* p = markers_[static_cast<std::size_t>(n)];
    p->setText(QString("- %1").arg(stepsLeft));
    p->SetColour(MarkerColour(static_cast<std::int32_t>(stepsLeft)));
}

void TFrmMain::ApplySettings() {
    const Settings& set = rules_->Impostazioni();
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
        {{BtProgressi},                             {Y,  N,    N,   N}},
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
    screen_ = screen;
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
                       static_cast<QWidget*>(BtProgressi), static_cast<QWidget*>(PnMemo),
                       static_cast<QWidget*>(BtsPlayOn), static_cast<QWidget*>(BtsPlayOff),
                       static_cast<QWidget*>(LbTitolo)}) {
        w->setEnabled(!open);
    }
    for (QWidget* w : {static_cast<QWidget*>(Memo2), static_cast<QWidget*>(BtTorna),
                       static_cast<QWidget*>(BtCancella)}) {
        w->setVisible(open);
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
    if (rules_->Impostazioni().SuonaMusica) {
        sound_.PlaySoundtrack(rules_->Impostazioni().ColonnaSonora);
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
        Memo2->setGeometry(left, 0, w - left, fullHeight);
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
    rules_->FormKeyDown(VirtualKey(key->key()));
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
        ShowError(*signedIn.error);
        return;
    }
    LbCiao->setText(FromCp1252("Ciao, " + name + ", iniziamo?"));
    LbCiao->adjustSize();
    ShowScreen(Screen::Greeting);
    BtSI->setFocus();
}

void TFrmMain::BtNOClick() {
    close();
}
void TFrmMain::BtFineClick() {
    close();
}

void TFrmMain::BtHallClick() {
    QStringList shown;
    for (const std::string& line : session_.ListaHoF().PageLines()) {
        shown << FromCp1252(line);
    }
    Memo2->setPlainText(shown.join('\n'));
    ShowHallPage(true);
}

void TFrmMain::BtTornaClick() {
    ShowHallPage(false);
}

// The hall of fame goes for good: a child's click is asked to be confirmed first, with
// "No" as the answer that Enter gives.
void TFrmMain::BtCancellaClick() {
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Numerella"),
                    QStringLiteral("Vuoi davvero cancellare la hall of fame?"),
                    QMessageBox::NoButton, this);
    ask.setObjectName("ConfermaCancella");
    QPushButton* yes = ask.addButton(QString::fromUtf8("Sì"), QMessageBox::YesRole);
    QPushButton* no = ask.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    ask.setDefaultButton(no);
    ask.setEscapeButton(no);
    ask.exec();
    if (ask.clickedButton() != yes) {
        return;
    }
    if (!rules_->SvuotaHallOfFame()) {
        return;  // the error box has been shown; the page keeps its lines
    }
    Memo2->clear();
}

// Training is filed under the child who is playing; with no name at all, the name screen's
// question is asked first, and the name box waits for the answer.
void TFrmMain::BtTrainingClick() {
    if (session_.Giocatore().empty()) {
        ShowWarning(ToCp1252(LbeNomeLabel->text()));
        LbeNome->setFocus();
        return;
    }
    if (FrmTraining) {
        FrmTraining->exec();
    }
}

// The progress of the player signed in, or of the name in the box on the name screen.
void TFrmMain::BtProgressiClick() {
    if (!openProgress) {
        return;
    }
    const std::string player = session_.Giocatore();
    const std::string name = player.empty() ? "Anonimo" : player;
    openProgress(Cp1252ToUtf8(name));
}

// After the dialog, however it was closed: the window follows the settings, the file
// gets all six of them, and the soundtrack is applied again (from its beginning when on).
void TFrmMain::BtSetupClick() {
    if (!FrmSetup) {
        return;
    }
    const std::optional<std::string> error =
        session_.ApplySettings(FrmSetup->Esegui(rules_->Impostazioni()));
    ApplySettings();
    if (error) {
        ShowError(*error);
        return;  // the rest is not written and the sound is not applied again
    }
    session_.ToggleSoundtrack();
    BtsPlayClick();  // turns it back and applies it
}

void TFrmMain::LbTitoloClick() {
    if (FrmLicenza) {
        FrmLicenza->exec();
    }
}

void TFrmMain::BtsPlayClick() {
    // Toggled from the keyboard, the focus follows to the loudspeaker now shown, so a
    // second Space toggles back.
    const bool focused = BtsPlayOn->hasFocus() || BtsPlayOff->hasFocus();
    QToolButton* shown = nullptr;
    if (!session_.ToggleSoundtrack()) {
        shown = BtsPlayOn;
        BtsPlayOn->show();
        BtsPlayOff->hide();
        sound_.Stop();
    } else {
        shown = BtsPlayOff;
        BtsPlayOff->show();
        BtsPlayOn->hide();
        sound_.PlaySoundtrack(rules_->Impostazioni().ColonnaSonora);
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
    if (FrmMessage) {
        FrmMessage->v_Warning(text);
    }
}

void TFrmMain::ShowError(const std::string& text) {
    QMessageBox::critical(this, QStringLiteral("Numerella"), FromCp1252(text));
}

void TFrmMain::PlayGong() {
    sound_.PlayGong();
}

void TFrmMain::RestartSoundtrack() {
    sound_.PlaySoundtrack(rules_->Impostazioni().ColonnaSonora);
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
