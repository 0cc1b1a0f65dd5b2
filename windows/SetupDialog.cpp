#include "SetupDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <tuple>
#include <utility>

#include "store/IniFile.h"

namespace Numerella {

using namespace Ui;

namespace {

// The row of the captions that say whose each field is, at a class PC, in design pixels.
constexpr int kCaptionRow = 22;

std::optional<std::int32_t> NumberIn(const QLineEdit* edit) {
    return StrToInt(ToCp1252(edit->text()));
}

}  // namespace

// --- Spin button -----------------------------------------------------------------------

TUpDown::TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent), associate_(associate), min_(min), max_(max), position_(position) {
    Up = new QToolButton(this);
    Down = new QToolButton(this);
    Up->setArrowType(Qt::UpArrow);
    Down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {Up, Down}) {
        b->setFocusPolicy(Qt::NoFocus);  // the edit keeps the focus; its arrow keys step
        b->setAutoRepeat(true);
    }
    connect(Up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(Down, &QToolButton::clicked, this, [this] { Step(-1); });
    associate_->installEventFilter(this);
}

void TUpDown::Step(int by) {
    // In 64 bits: a hand-edited settings file can put the largest int in the edit.
    const std::int64_t from = NumberIn(associate_).value_or(position_);
    position_ = static_cast<int>(std::clamp<std::int64_t>(from + by, min_, max_));
    associate_->setText(QString::number(position_));
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    // A number typed beyond the range is held to it when the field is left, so the child
    // sees what OK will store.
    if (watched == associate_ && event->type() == QEvent::FocusOut) {
        if (const auto typed = NumberIn(associate_); typed && (*typed < min_ || *typed > max_)) {
            associate_->setText(QString::number(std::clamp<std::int64_t>(*typed, min_, max_)));
        }
    }
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        const int half = height() / 2;
        Up->setGeometry(0, 0, width(), half);
        Down->setGeometry(0, half, width(), height() - half);
    }
    return QWidget::eventFilter(watched, event);
}

// --- The dialog ----------------------------------------------------------------------

TFrmSetup::TFrmSetup(QWidget* mainWindow, Scaler s, QString soundFolder)
    : TiledDialog(mainWindow, ":/art/fabric_bg.jpg", s), soundFolder_(std::move(soundFolder)) {
    setObjectName("FrmSetup");
    setWindowTitle(QStringLiteral("Setup (impostazioni)"));
    setModal(true);
    resize(s(592), s(363));  // 600 x 400 with its frame
    setFont(DesignFont("MS Sans Serif", 13, false, s));

    const QFont text = DesignFont("MS Sans Serif", 20, false, s);
    auto bevel = [&](const char* name, QRect r) {
        auto* f = new QFrame(this);
        f->setObjectName(name);
        f->setFrameStyle(QFrame::Box | QFrame::Raised);
        f->setGeometry(s.Rect(r.x(), r.y(), r.width(), r.height()));
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        return f;
    };
    Bevel1 = bevel("Bevel1", {16, 16, 320, 109});
    Bevel2 = bevel("Bevel2", {16, 132, 320, 109});
    Bevel3 = bevel("Bevel3", {344, 132, 229, 109});

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(s.Rect(368, 16, 160, 80));
    Image1->setPixmap(Tile());

    // A labelled edit: the caption to the left of the edit, 3 pixels apart, centred on
    // its height; the spin button to the right.
    auto row = [&](const char* name, const QString& caption, int top, int min, int max,
                   int position, const QString& designText, QLabel*& label, TUpDown*& upDown) {
        auto* e = new QLineEdit(designText, this);
        e->setObjectName(name);
        e->setGeometry(s.Rect(254, top, 47, 33));
        e->setFont(text);
        label = new QLabel(caption, this);
        label->setObjectName(QString(name) + "Label");
        label->setFont(text);
        label->adjustSize();
        label->move(e->x() - s(3) - label->width(), e->y() + (e->height() - label->height()) / 2);
        label->setBuddy(e);
        e->setAccessibleName(caption.trimmed().remove(QStringLiteral(" ...")));
        upDown = new TUpDown(e, min, max, position, this);
        upDown->setObjectName(QString(name).replace("Lbe", "UpDn"));
        upDown->setGeometry(s.Rect(301, top, 23, 33));
        upDown->Up->setAccessibleName("Aumenta " + e->accessibleName());
        upDown->Down->setAccessibleName("Diminuisci " + e->accessibleName());
        return e;
    };
    LbeTabMin = row("LbeTabMin", QStringLiteral("Tabellina minima ... "), 30, kTabelline.min,
                    kTabelline.max, 2, "2", LbeTabMinLabel, UpDnMin);
    LbeTabMin->setMaxLength(2);
    LbeTabMax = row("LbeTabMax", QStringLiteral("Tabellina massima ... "), 80, kTabelline.min,
                    kTabelline.max, 2, "2", LbeTabMaxLabel, UpDnMax);
    LbeTempoMax = row("LbeTempoMax", QStringLiteral("Tempo massimo (sec.) ... "), 146, kSecondi.min,
                      kSecondi.max, 5, "5", LbeTempoMaxLabel, UpDnTempoMax);
    LbeSegnaTempo =
        row("LbeSegnaTempo", QStringLiteral("Numero segnatempo ... "), 196, kSegnatempo.min,
            kSegnatempo.max, 10, "10", LbeSegnaTempoLabel, UpDnSegnaTempo);
    UpDnMin->setObjectName("UpDnMin");
    UpDnMax->setObjectName("UpDnMax");

    CbMusica1 = new QCheckBox(QStringLiteral("Musica ...  "), this);
    CbMusica1->setObjectName("CbMusica1");
    CbMusica1->setGeometry(s.Rect(364, 144, 130, 33));
    CbMusica1->setFont(text);
    CbMusica1->setLayoutDirection(Qt::RightToLeft);  // the caption left of the box
    CbMusica1->setAccessibleName(QStringLiteral("Musica"));

    BtMusica =
        DesignButton(this, "BtMusica", QStringLiteral("Scegli brano"), {362, 196, 135, 33}, s);
    BtMusica->hide();
    BtEsci = DesignButton(this, "BtEsci", QStringLiteral("NO"), {362, 276, 53, 33}, s);
    BtOK = DesignButton(this, "BtOK", QStringLiteral("OK"), {422, 276, 53, 33}, s);
    BtOK->setDefault(true);  // Enter in an edit confirms the dialog

    // The class folder and the teacher's password, in the free space below the numbers.
    const QFont small = DesignFont("MS Sans Serif", 12, false, s);
    // A caption above an edit that takes its name from it: (x, y) is the caption's corner.
    const auto labelled = [&](const QString& caption, const char* name, int x, int y, int width) {
        auto* label = new QLabel(caption, this);
        label->setGeometry(s.Rect(x, y, width, 18));
        label->setFont(small);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setGeometry(s.Rect(x, y + 18, width, 25));
        edit->setFont(small);
        edit->setAccessibleName(caption);
        label->setBuddy(edit);
        return std::pair{label, edit};
    };
    std::tie(LbCartella, LbeCartella) =
        labelled(QStringLiteral("Cartella della classe"), "LbeCartella", 16, 246, 236);
    LbCartella->setObjectName("LbCartella");
    LbCartella->resize(s(330), LbCartella->height());  // room for what chose the folder
    BtSfoglia = new QPushButton(QStringLiteral("Sfoglia..."), this);
    BtSfoglia->setObjectName("BtSfoglia");
    BtSfoglia->setGeometry(s.Rect(256, 264, 80, 25));
    BtSfoglia->setFont(small);
    std::tie(LbPassword, LbePassword) =
        labelled(QStringLiteral("Password dell'insegnante"), "LbePassword", 16, 292, 156);
    LbPassword->setObjectName("LbPassword");
    LbePassword2 =
        labelled(QStringLiteral("Ripeti la password"), "LbePassword2", 180, 292, 156).second;
    for (QLineEdit* e : {LbePassword, LbePassword2}) {
        e->setEchoMode(QLineEdit::Password);
    }
    chooseFolder = [this](const QString& start) -> std::optional<QString> {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Cartella della classe"), start);
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    };
    connect(BtSfoglia, &QPushButton::clicked, this, [this] {
        if (const auto folder = chooseFolder(LbeCartella->text())) {
            LbeCartella->setText(*folder);
        }
    });

    // Whose each field is, shown at a class PC only.
    LbDellaClasse = new QLabel(QString::fromUtf8(kDellaClasse), this);
    LbDellaClasse->setObjectName("LbDellaClasse");
    LbDiQuestoComputer = new QLabel(QString::fromUtf8(kDiQuestoComputer), this);
    LbDiQuestoComputer->setObjectName("LbDiQuestoComputer");
    for (QLabel* caption : {LbDellaClasse, LbDiQuestoComputer}) {
        QFont bold = small;
        bold.setBold(true);
        caption->setFont(bold);
        SetRoleColour(caption, QPalette::WindowText, Colours::kNavy);
        caption->hide();
    }
    LbDellaClasse->setGeometry(s.Rect(16, 16, 320, 18));         // above Bevel1, once moved
    LbDiQuestoComputer->setGeometry(s.Rect(344, 112, 229, 18));  // above Bevel3, once moved
    ShowCaptions();

    StatusBar1 = AddStatusBar();

    connect(LbeTabMin, &QLineEdit::textChanged, this, &TFrmSetup::LbeTabMinChange);
    connect(LbeTabMax, &QLineEdit::textChanged, this, &TFrmSetup::LbeTabMaxChange);
    connect(LbeTempoMax, &QLineEdit::textChanged, this, &TFrmSetup::LbeTempoMaxChange);
    connect(LbeSegnaTempo, &QLineEdit::textChanged, this, &TFrmSetup::LbeSegnaTempoChange);
    connect(CbMusica1, &QCheckBox::toggled, this, &TFrmSetup::CbMusica1Click);
    connect(BtMusica, &QPushButton::clicked, this, &TFrmSetup::BtMusicaClick);
    connect(BtOK, &QPushButton::clicked, this, &TFrmSetup::BtOKClick);
    connect(BtEsci, &QPushButton::clicked, this, &TFrmSetup::BtEsciClick);

    QWidget* order[] = {LbeTabMax,   LbeTempoMax, LbeSegnaTempo, BtOK,
                        CbMusica1,   BtMusica,    LbeTabMin,     BtEsci,
                        LbeCartella, BtSfoglia,   LbePassword,   LbePassword2};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    LbeTabMax->setFocus();

    chooseFile = [this](const QString& title, const QString& folder,
                        const QString& name) -> std::optional<QString> {
        QFileDialog dialog(this, title, folder);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.selectFile(name);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().front();
    };
}

void TFrmSetup::SetCartella(const QString& folder, const QString& fixedBy) {
    LbeCartella->setText(folder);
    const bool fixed = !fixedBy.isEmpty();
    LbeCartella->setReadOnly(fixed);
    BtSfoglia->setEnabled(!fixed);
    fixedBy_ = fixedBy;
    ShowCaptions();
}

// The caption row goes above the design's layout, which moves down by it; the status bar
// stays at the bottom.
void TFrmSetup::SetClasseInUso(bool inUso) {
    if (inUso == classeInUso_) {
        return;
    }
    classeInUso_ = inUso;
    const int by = (inUso ? 1 : -1) * s_(kCaptionRow);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != StatusBar1 && w != LbDellaClasse) {
            w->move(w->pos() + QPoint(0, by));
        }
    }
    resize(width(), height() + by);
    ShowCaptions();
}

void TFrmSetup::ShowCaptions() {
    const bool fixed = !fixedBy_.isEmpty();
    LbCartella->setText(
        fixed          ? QStringLiteral("Cartella della classe (in uso, da %1)").arg(fixedBy_)
        : classeInUso_ ? QStringLiteral("Cartella della classe (di questo computer)")
                       : QStringLiteral("Cartella della classe"));
    const QString why =
        fixed ? QStringLiteral("Scelta all'avvio con %1: per cambiarla, avvia Numerella senza.")
                    .arg(fixedBy_)
              : QStringLiteral("Vale dal prossimo avvio di Numerella");
    LbeCartella->setToolTip(why);
    LbeCartella->setAccessibleDescription(why);
    LbDellaClasse->setVisible(classeInUso_);
    LbDiQuestoComputer->setVisible(classeInUso_);
    // The password lies with the class's numbers, and guards every PC of the class.
    LbPassword->setText(classeInUso_ ? QStringLiteral("Password della classe")
                                     : QStringLiteral("Password dell'insegnante"));
    const QString password = classeInUso_
                                 ? QString::fromUtf8(
                                       "Vuota: la password resta com'è. È nella cartella della "
                                       "classe e vale per tutti i suoi computer.")
                                 : QString::fromUtf8("Vuota: la password resta com'è");
    LbePassword->setToolTip(password);
    LbePassword->setAccessibleDescription(password);
    // Who reads the numbers hears whose they are.
    const QString whose = classeInUso_ ? QString::fromUtf8(kDellaClasse) : QString();
    for (QLineEdit* e : {LbeTabMin, LbeTabMax, LbeTempoMax, LbeSegnaTempo}) {
        e->setAccessibleDescription(whose);
    }
    CbMusica1->setAccessibleDescription(classeInUso_ ? QString::fromUtf8(kDiQuestoComputer)
                                                     : QString());
}

TFrmSetup::DatiClasse TFrmSetup::Classe() const {
    return {LbeCartella->text().trimmed(), LbeCartella->isReadOnly(), LbePassword->text(),
            accepted_};
}

Settings TFrmSetup::Esegui(const Settings& current) {
    values_ = current;
    accepted_ = false;
    LbePassword->clear();
    LbePassword2->clear();
    FormActivate();
    if (parentWidget()) {
        CentreOn(this, parentWidget()->frameGeometry());
    }
    exec();
    return values_;
}

void TFrmSetup::FormActivate() {
    Image1->hide();
    Image1->resize(Tile().size());  // the tile size
    LbeTabMin->setText(QString::number(values_.TabellinaMin));
    LbeTabMax->setText(QString::number(values_.TabellinaMax));
    LbeTempoMax->setText(QString::number(values_.SecondiMax));
    LbeSegnaTempo->setText(QString::number(static_cast<std::int64_t>(values_.LineeSecondi) + 1));
    CbMusica1->setChecked(values_.SuonaMusica);
    if (CbMusica1->isChecked()) {
        BtMusica->show();
    }
}

// Each edit holds a whole number whenever OK can be pressed: a text that is not one is
// replaced at once by the edit's fallback. Setting the fallback runs the handler once
// more, which finds a number or sets the same text (no change), so it never loops.
void TFrmSetup::LbeTabMinChange() {
    if (!NumberIn(LbeTabMin) || !NumberIn(LbeTabMax)) {
        LbeTabMin->setText(QString::number(UpDnMin->Min()));
    }
}

void TFrmSetup::LbeTabMaxChange() {
    if (!NumberIn(LbeTabMax) || !NumberIn(LbeTabMin)) {
        LbeTabMax->setText(QString::number(UpDnMax->Max()));
    }
}

void TFrmSetup::LbeTempoMaxChange() {
    if (!NumberIn(LbeTempoMax)) {
        LbeTempoMax->setText(QString::number(UpDnTempoMax->Min()));
    }
}

void TFrmSetup::LbeSegnaTempoChange() {
    if (!NumberIn(LbeSegnaTempo)) {
        LbeSegnaTempo->setText(QString::number(UpDnSegnaTempo->Min()));
    }
}

void TFrmSetup::CbMusica1Click() {
    BtMusica->setVisible(CbMusica1->isChecked());
}

void TFrmSetup::BtMusicaClick() {
    if (!CbMusica1->isChecked() || !chooseFile) {
        return;
    }
    if (auto chosen = chooseFile(QStringLiteral("File musicale della colonna sonora"), soundFolder_,
                                 QStringLiteral("musica*.*"))) {
        values_.ColonnaSonora = ToCp1252(*chosen);  // kept even if the dialog ends with NO
    }
}

// The numbers typed are held within the spin buttons' ranges, the lowest table at most
// the highest: the rest of the program is built for those ranges (14 markers exist, and
// a marker count of 1 or 0 seconds would leave the clock without a step).
void TFrmSetup::BtOKClick() {
    // A new password typed twice alike and long enough, or the dialog stays for it to be
    // typed again (empty keeps the one there is).
    const bool diverse = LbePassword->text() != LbePassword2->text();
    const bool corta =
        !LbePassword->text().isEmpty() && LbePassword->text().size() < kPasswordMinima;
    if (diverse || corta) {
        ShowBox(this, BoxKind::Warning,
                QString::fromUtf8(diverse ? kPasswordDiverse : kPasswordCorta));
        LbePassword->clear();
        LbePassword2->clear();
        LbePassword->setFocus();
        return;
    }
    values_ = ImpostazioniDaDialogo(values_, {NumberIn(LbeTabMin), NumberIn(LbeTabMax),
                                              NumberIn(LbeTempoMax), NumberIn(LbeSegnaTempo)});
    values_.SuonaMusica = CbMusica1->isChecked();
    accepted_ = true;
    accept();
}

void TFrmSetup::BtEsciClick() {
    reject();
}

}  // namespace Numerella
