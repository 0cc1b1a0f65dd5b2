/*
 * Builds the training window by hand at design coordinates and stands between the user and the
 * training rules. Clicks on the list of tables and on the tiles go into rules_, which answers
 * through the TrainingEffects overrides below; these show, wait or process events and hold no
 * state of the exercise. showEvent and hideEvent turn Qt's events into one FormActivate and one
 * FormDeactivate per opening, with open_ as the flag they share. Texts from the rules arrive in
 * Windows-1252 and are converted just before they reach a widget.
 */
#include "TrainingWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "support/MyPro.h"

namespace Numerella {

using namespace Ui;

namespace {
constexpr int kClientWidth = 692;  // 700 x 500 with the frame
constexpr int kClientHeight = 463;
const QColor kTileHover{176, 176, 255};
}  // namespace

// The base is initialised first, so options.scale is read before options is moved into options_;
// the body must then use options_ only. options_.run is dereferenced below and must not be null.
// rules_ is made last, because it is handed *this as its effects and the widgets these touch have
// to exist by then.
TFrmTraining::TFrmTraining(QWidget* mainWindow, Options options)
    : TiledDialog(mainWindow, ":/art/digits_bg.jpg", options.scale), options_(std::move(options)) {
    const Scaler& s = s_;
    setObjectName("FrmTraining");
    setWindowTitle(QStringLiteral("Training (allenamento - ripasso)"));
    setModal(true);
    resize(s(kClientWidth), s(kClientHeight));
    setFont(DesignFont("MS Sans Serif", 13, false, s));
    // Without tracking, moves with no button held would not arrive and mouseMoveEvent could not
    // switch the tile highlight off.
    setMouseTracking(true);
    const QFont big = DesignFont("MS Sans Serif", 20, true, s);

    BtOK = DesignButton(this, "BtOK", QStringLiteral("Fine"), {620, 400, 60, 33}, s);
    BtOK->setToolTip(QStringLiteral("Torni a giocare"));
    BtOK->setAccessibleDescription(BtOK->toolTip());
    connect(BtOK, &QPushButton::clicked, this, &QDialog::accept);  // BtOKClick

    // Gets no geometry here: TiledDialog::resizeEvent lays it along the bottom edge.
    StatusBar1 = AddStatusBar();

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setFont(DesignFont("MS Sans Serif", 20, false, s));
    SetRoleColour(ComboBox1, QPalette::ButtonText, Colours::kNavy);
    SetRoleColour(ComboBox1, QPalette::Text, Colours::kNavy);
    // The height comes from sizeHint, so the font has to be set before this line.
    ComboBox1->setGeometry(s(40), s(20), s(249), ComboBox1->sizeHint().height());
    // The entry field shows "Seleziona la tabellina" until a table is chosen; a choice
    // opens the list wherever the child clicks.
    ComboBox1->setPlaceholderText(QStringLiteral("Seleziona la tabellina"));
    ComboBox1->setAccessibleName(QStringLiteral("Tabellina"));
    // activated is sent only for a choice by the user, so the clearing and refilling in
    // FormActivate does not reach the rules. rules_ is still null here; the lambda looks it up
    // when it runs.
    connect(ComboBox1, &QComboBox::activated, this,
            [this](int index) { rules_->ComboBox1Change(index); });

    auto label = [&](const char* name, const QString& text, int left, int top) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setFont(big);
        l->setTextFormat(Qt::PlainText);
        SetRoleColour(l, QPalette::WindowText, Colours::kNavy);
        l->move(s(left), s(top));
        l->adjustSize();
        // The mouse passes through a label, so a move over it counts as a move over the window and
        // switches the highlight off.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };

    PnTab0 = new TPanel(this);
    PnTab0->setGeometry(s.Rect(40, 60, 185, 28));
    PnTab0->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PnTab0->setLineWidth(2);
    PnTab0->setFont(DesignFont("Lucida Console", 20, true, s));
    PnTab0->SetFontColour(Colours::kNavy);
    PnTab0->setText(FromCp1252(MyPro::SpaziSinistra(0, 2)));
    PnTab0->hide();
    pannelli_.Register("PnTab0", PnTab0);
    rows_[0] = PnTab0;

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(s.Rect(36, 236, 196, 199));
    Image1->setPixmap(Tile());
    Image1->hide();

    LbTabe = label("LbTabe", QStringLiteral("Operazione"), 366, 80);
    LbTabe->hide();

    PnNumero0 = new TPanel(this);
    PnNumero0->setObjectName("PnNumero0");
    PnNumero0->setGeometry(s.Rect(366, 120, 38, 38));
    PnNumero0->setText(QStringLiteral("  0"));
    PnNumero0->setFont(big);
    PnNumero0->SetFontColour(Colours::kMaroon);
    PnNumero0->SetColour(Colours::kCream);
    PnNumero0->setAccessibleName(QStringLiteral("0"));
    PnNumero0->SetClickable(true);
    PnNumero0->hide();
    tiles_[0] = PnNumero0;

    LbConta = label("LbConta", QStringLiteral("(Risultati esatti: - )"), 370, 304);
    LbConta->hide();
    LbWrong = label("LbWrong", QStringLiteral("(Risultati errati: - )"), 370, 338);
    LbWrong->hide();
    LbNome = label("LbNome", QStringLiteral("Ripasso ..."), 366, 28);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Raised);
    Bevel1->setGeometry(s.Rect(310, 20, 370, 369));
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Made after the controls it surrounds, so it would be stacked above them; lower puts it
    // beneath its siblings.
    Bevel1->lower();

    // Rows 1 to 10 below row 0, 3 pixels apart, keeping their distance from the top and
    // right edges; tiles 1 to 10 in three columns beside the 0 tile.
    for (int n = 1; n <= kFattoreMassimo; ++n) {
        auto* row = new TPanel(this);
        row->setFrameStyle(PnTab0->frameStyle());
        row->setLineWidth(PnTab0->lineWidth());
        row->setFont(PnTab0->font());
        row->SetFontColour(Colours::kNavy);
        // At scale 1 the step is 28 + 3 = 31 pixels: row 1 has its top at 91, row 10 at 370.
        row->setGeometry(PnTab0->x(), PnTab0->y() + n * (PnTab0->height() + s(3)), PnTab0->width(),
                         PnTab0->height());
        row->setText(FromCp1252(MyPro::SpaziSinistra(n, 2)));
        row->hide();
        pannelli_.Register(QString("PnTab%1").arg(n), row);
        rows_[static_cast<std::size_t>(n)] = row;
        // right() is x + width - 1, hence the extra 1: at scale 1, 692 - 224 - 1 = 467 pixels stay
        // free on the right. The y of -1 marks a control that is not tied to the bottom edge.
        anchors_.emplace_back(row, QPoint(s(kClientWidth) - row->geometry().right() - 1, -1));
    }
    for (int n = 1; n <= kFattoreMassimo; ++n) {
        auto* tile = new TPanel(this);
        tile->setGeometry(PnNumero0->x() + (n % 3) * (PnNumero0->width() + s(4)),
                          PnNumero0->y() + (n / 3) * (PnNumero0->height() + s(4)),
                          PnNumero0->width(), PnNumero0->height());
        tile->setFont(PnNumero0->font());
        tile->SetFontColour(Colours::kMaroon);
        tile->SetColour(Colours::kCream);
        tile->setText(FromCp1252(MyPro::SpaziSinistra(n, 3)));
        tile->SetClickable(true);
        tile->hide();
        pannelli_.Register(QString("PnNumero%1").arg(n), tile);
        tiles_[static_cast<std::size_t>(n)] = tile;
    }
    highlight_ = std::make_unique<TileHighlight>(PnNumero0, kTileHover);
    for (int n = kFattoreMinimo; n <= kFattoreMassimo; ++n) {
        TPanel* tile = tiles_[static_cast<std::size_t>(n)];
        connect(tile, &TPanel::clicked, this, [this, n] { rules_->PnNumero0Click(n); });
        connect(tile, &TPanel::mouseMoved, this, [this, tile] { highlight_->Over(tile); });
    }
    // At scale 1 this keeps 12 pixels to the right edge and 30 to the bottom.
    anchors_.emplace_back(BtOK, QPoint(s(kClientWidth) - BtOK->geometry().right() - 1,
                                       s(kClientHeight) - BtOK->geometry().bottom() - 1));

    // FormCreate: the player is asked at every opening.
    rules_ = std::make_unique<TrainingRules>(*this, *options_.run, options_.env, Player());
    ShowPlayer();
}

std::string TFrmTraining::Player() const {
    // A callback that was not set gives an empty name; calling it would throw.
    return options_.player ? options_.player() : std::string();
}

void TFrmTraining::ShowPlayer() {
    LbNome->setText(FromCp1252(rules_->LbNomeCaption()));
    LbNome->adjustSize();
}

TFrmTraining::~TFrmTraining() = default;

// Every opening refills the list of tables and loads the day's log; the rest stays as
// the last opening left it.
void TFrmTraining::FormActivate() {
    Image1->hide();
    ComboBox1->clear();
    for (const std::string& entry : ElencoTabelline(options_.tabellinaMax())) {
        ComboBox1->addItem(FromCp1252(entry));
    }
    // With no entry selected the placeholder text shows.
    ComboBox1->setCurrentIndex(-1);
    // The list opens at full length without scrolling; an empty one still asks for one line.
    ComboBox1->setMaxVisibleItems(std::max(1, ComboBox1->count()));
    // The name goes to the rules first: ShowPlayer reads the caption back from them, and their own
    // FormActivate then runs with the current player.
    rules_->SetGiocatore(Player());
    ShowPlayer();
    rules_->FormActivate();
}

void TFrmTraining::FormDeactivate() {
    rules_->FormDeactivate();
}

void TFrmTraining::showEvent(QShowEvent* e) {
    TiledDialog::showEvent(e);
    // open_ is still true when the window returns from being minimised, because hideEvent passes
    // over hides sent by the window system. Such a show is no new opening and must not clear the
    // chosen table.
    if (!open_) {
        open_ = true;
        if (parentWidget()) {
            CentreOn(this, parentWidget()->frameGeometry());
        }
        FormActivate();
    }
}

void TFrmTraining::hideEvent(QHideEvent* e) {
    TiledDialog::hideEvent(e);
    if (open_ && !e->spontaneous()) {
        open_ = false;
        FormDeactivate();
    }
}

void TFrmTraining::resizeEvent(QResizeEvent* e) {
    TiledDialog::resizeEvent(e);
    for (const auto& [w, from] : anchors_) {
        QRect g = w->geometry();
        // Sizes stay, positions follow the edges: at scale 1, in a window widened from 692 to 792,
        // BtOK moves to 792 - 12 - 60 = 720.
        g.moveLeft(width() - from.x() - g.width());
        if (from.y() >= 0) {
            g.moveTop(height() - from.y() - g.height());
        }
        w->setGeometry(g);
    }
}

void TFrmTraining::mouseMoveEvent(QMouseEvent* e) {
    // Reached over the bare window and its labels. A tile accepts its own moves, so the highlight
    // it has just received is not removed here.
    highlight_->Off();  // FormMouseMove
    TiledDialog::mouseMoveEvent(e);
}

// --- TrainingEffects --------------------------------------------------------------------

void TFrmTraining::SetRow(std::int32_t n, const std::string& text, Rgb colour) {
    // n is used unchecked and must lie within 0 to kLatoGriglia - 1; the same holds for the other
    // methods that take an n.
    TPanel* row = rows_[static_cast<std::size_t>(n)];
    row->setText(FromCp1252(text));
    row->setAccessibleName(row->text());
    row->SetColour(QColor(colour.r, colour.g, colour.b));
}

void TFrmTraining::SetRowVisible(std::int32_t n, bool visible) {
    rows_[static_cast<std::size_t>(n)]->setVisible(visible);
}

void TFrmTraining::SetTileCaption(std::int32_t n, const std::string& caption) {
    TPanel* tile = tiles_[static_cast<std::size_t>(n)];
    tile->setText(FromCp1252(caption));
    tile->setAccessibleName(tile->text().trimmed());
}

void TFrmTraining::ShowTiles() {
    for (TPanel* tile : tiles_) {
        tile->show();
    }
}

void TFrmTraining::ShowQuestionArea() {
    // Takes the keyboard focus off the list of tables, where an arrow key would choose another
    // table.
    BtOK->setFocus();
    LbTabe->show();
    LbConta->show();
    LbWrong->show();
}

void TFrmTraining::SetQuestionText(const std::string& text) {
    LbTabe->setText(FromCp1252(text));
    // No layout manages these labels, so a longer text would be cut at the old width without
    // adjustSize.
    LbTabe->adjustSize();
    LbTabe->setAccessibleName(LbTabe->text());
}

void TFrmTraining::SetEsatti(const std::string& text) {
    LbConta->setText(FromCp1252(text));
    LbConta->adjustSize();
}

void TFrmTraining::SetErrati(const std::string& text) {
    LbWrong->setText(FromCp1252(text));
    LbWrong->adjustSize();
}

void TFrmTraining::ProcessPendingEvents() {
    // Queued clicks are delivered here too, so a handler can call into rules_ while the rules are
    // still inside the method that asked for this step.
    QCoreApplication::processEvents();
}

void TFrmTraining::Wait(double seconds) {
    if (options_.wait) {
        options_.wait(seconds);
    } else {
        Ui::AttendiSec(seconds);
    }
}

void TFrmTraining::ShowError(const std::string& text) {
    Ui::ShowBox(this, Ui::BoxKind::Error, FromCp1252(text));
}

}  // namespace Numerella
