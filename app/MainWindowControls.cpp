// The main window's construction: its design-time controls, the status bar and the
// run-time panels (markers, counters, tiles), with their places, texts and wiring. What
// the window does once built lives in MainWindow.cpp.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/MainWindowLayout.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

using namespace Ui;
using namespace MainLayout;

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

    // Labels on the window's surface.
    LbCiao = label("LbCiao", "Ciao", {42, 244, 46, 25}, big, Colours::kNavy);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(s_.Rect(528, 180, 200, 200));
    LbTabe = label("LbTabe", "Operazione", {86, 36, 113, 25}, big, Colours::kNavy);
    LbTabe->setTextFormat(Qt::PlainText);
    LbPlay = label("LbPlay", "Let's play!", {190, 4, 100, 25}, big, Colours::kMaroon);

    // The loudspeakers, anchored top and right.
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

    // The title; a click opens the About box.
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

    // The name box with its label above it.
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

    // The name screen's OK, and the greeting's SI and NO.
    BtOK = Button(this, "BtOK", "OK", "Confermi il nome", {328, 204, 52, 33});
    BtNO = Button(this, "BtNO", "NO", "Esci dal programma", {144, 276, 53, 33});
    BtSI = Button(this, "BtSI", "SI", "Inizi subito a giocare", {86, 276, 53, 33});
    connect(BtOK, &QPushButton::clicked, this, &TFrmMain::BtOKClick);
    connect(BtNO, &QPushButton::clicked, this, &TFrmMain::BtNOClick);
    connect(BtSI, &QPushButton::clicked, this,
            [this] { rules_->BtSIClick(ImpostazioniAttuali(), session_.NomeGiocatore()); });

    // The templates of the three panel families: tile 0, marker 0 and counter 0.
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

    CreateReportAndButtons();
    CreateClockAndWiring();
}

// The status bar, the report panel with its buttons, the buttons of the name and playing
// screens, and the hall-of-fame page.
void TFrmMain::CreateReportAndButtons() {
    // The status bar along the bottom edge.
    StatusBar1 = new TStatusBar(this);

    // The report panel and what it holds.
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

    // The name screen's Hall of fame, Training, Setup and Fine, and the playing screen's Stop.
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
    // Beyond the design: ten questions chosen from what the child needs to practise, beside
    // "Progressi" on the name screen and below it on the report panel. Their tooltips
    // tell how many facts are due today.
    BtSuMisura = Button(this, "BtSuMisura", "Su misura", "", {480, 244, 135, 33});
    BtSuMisura1 = Button(PnMemo, "BtSuMisura1", "Su misura", "", {320, 44, 120, 33});
    // Beyond the design: with a class folder only, the teacher's view of the class beside
    // "Su misura"; at home too, the way back to the name screen for the next child at the
    // end of the report panel's first row.
    BtClasse =
        Button(this, "BtClasse", "Classe", "I progressi di tutta la classe", {342, 244, 135, 33});
    BtCambia = Button(PnMemo, "BtCambia", "Cambia giocatore",
                      "Torna al nome, per il prossimo giocatore", {448, 8, 180, 33});

    // The hall-of-fame page.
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
    LbAvvisoHoF = new Ui::AvvisoCartella(this);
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
}

// The question clock, what each button does, and the order of the keyboard focus.
void TFrmMain::CreateClockAndWiring() {
    // The question clock: one tick a marker, started and stopped by the rules.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(10000);
    Timer1->setTimerType(Qt::PreciseTimer);  // markers a steady period apart
    connect(Timer1, &QTimer::timeout, this, [this] { rules_->Timer1Timer(); });

    connect(BtFine, &QPushButton::clicked, this, &TFrmMain::BtFineClick);
    connect(BtEsci, &QPushButton::clicked, this, &TFrmMain::BtFineClick);
    connect(BtAltra, &QPushButton::clicked, this,
            [this] { rules_->BtAltraClick(ImpostazioniAttuali(), session_.NomeGiocatore()); });
    connect(BtHall, &QPushButton::clicked, this, &TFrmMain::BtHallClick);
    connect(BtHall1, &QPushButton::clicked, this, &TFrmMain::BtHallClick);
    connect(BtTraining, &QPushButton::clicked, this, &TFrmMain::BtTrainingClick);
    connect(BtTraining1, &QPushButton::clicked, this, &TFrmMain::BtTrainingClick);
    connect(BtSetup, &QPushButton::clicked, this, &TFrmMain::BtSetupClick);
    connect(BtSetup1, &QPushButton::clicked, this, &TFrmMain::BtSetupClick);
    connect(BtStop, &QPushButton::clicked, this, [this] { rules_->BtStopClick(); });
    connect(BtTorna, &QPushButton::clicked, this, &TFrmMain::BtTornaClick);
    // Before anyone signs in, the name in the box is the child who trains.
    connect(LbeNome, &QLineEdit::textChanged, this, [this](const QString& text) {
        session_.SetNomeDigitato(ToCp1252(text));
        if (CurrentScreen() == Screen::NameEntry) {
            session_.NomiClasse();  // a child another PC has just met, for the sign-in
            ShowDueFacts();
        }
    });
    // Enter in the name box signs in, as OK does.
    connect(LbeNome, &QLineEdit::returnPressed, this, [this] {
        if (BtOK->isVisible()) {
            BtOKClick();
        }
    });
    connect(BtProgressi, &QPushButton::clicked, this, &TFrmMain::BtProgressiClick);
    connect(BtProgressi1, &QPushButton::clicked, this, &TFrmMain::BtProgressiClick);
    connect(BtSuMisura, &QPushButton::clicked, this, &TFrmMain::BtSuMisuraClick);
    connect(BtSuMisura1, &QPushButton::clicked, this, &TFrmMain::BtSuMisuraClick);
    connect(BtCancella, &QPushButton::clicked, this, &TFrmMain::BtCancellaClick);
    connect(BtClasse, &QPushButton::clicked, this, &TFrmMain::BtClasseClick);
    connect(BtCambia, &QPushButton::clicked, this, &TFrmMain::BtCambiaClick);

    // Keyboard focus order; panels, labels and speed buttons take none.
    QWidget* order[] = {LbeNome,     BtOK,         BtSI,        BtNO,        Memo1,      BtFine,
                        BtAltra,     BtHall1,      BtTraining1, BtSetup1,    BtTraining, BtHall,
                        BtSetup,     BtStop,       Memo2,       BtCancella,  BtTorna,    BtEsci,
                        BtProgressi, BtProgressi1, BtSuMisura,  BtSuMisura1, BtClasse,   BtCambia};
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
    // The settings file, read by the session: the 20-character limit is on typing
    // only, a longer stored name is shown whole.
    const QString lastPlayer = FromCp1252(lastPlayer1252);
    LbeNome->setMaxLength(std::max<int>(kNameLength, static_cast<int>(lastPlayer.size())));
    LbeNome->setText(lastPlayer);

    // The status bar: 35 % of its width, rounded down, then the rest.
    StatusBar1->setGeometry(0, height() - s_(kStatusHeight), width(), s_(kStatusHeight));
    StatusBar1->SetFirstWidth(StatusBar1->width() * 7 / 20);
    StatusBar1->Panel0->setText(
        FromCp1252("OGGI \xE8 " + MyPro::GiornoOggi() + " " + MyPro::DataLunga(MyPro::Date())));
    StatusBar1->Panel1->setText(
        FromCp1252("Numerella By Vostrani - Rev." + VersionInfo1.GetValue("FileVersion") + "   ."));

    // The game fields live in the rules; the highlight starts on the 0 tile.
    highlight_ = std::make_unique<TileHighlight>(PnNumero0, Colours::kHover);

    // The time markers, one step below the other, each labelled by its steps left.
    for (int n = 1; n <= kMarkers; ++n) {
        auto* p = new TPanel(this);
        pannelli_.Register(QString("PnTime%1").arg(n), p);
        markers_[static_cast<std::size_t>(n)] = p;
        p->setGeometry(s_.Rect(556, 76 + n * (20 + 1), 120, 20));
        p->setFont(PnTim0->font());
        p->hide();
        LabelMarker(n);
    }
    // The counter tiles, anchored top and right.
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
    // The number tiles, a 10 x 10 grid to the right of the 0 tile.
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
    // What depends on the settings (tile availability, marker captions).
    ApplySettings();
    // The report panel and the page lie above the run-time panels.
    PnMemo->raise();
    Memo2->raise();
    BtCancella->raise();
    BtTorna->raise();

    ShowScreen(Screen::NameEntry);
}

}  // namespace Numerella
