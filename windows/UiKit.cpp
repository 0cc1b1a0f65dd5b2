/*
 * Supplies what the windows are built from: scaling of design pixels, fonts and colours,
 * Windows-1252 conversion, tiled dialogs, clickable panels with highlight and accessibility, and
 * waiting. Design sizes refer to a screen of 120 dpi and pass through a Scaler on their way to Qt.
 * Mouse clicks on panels and labels share Press and Release and end in the signal clicked, which a
 * panel's accessible press action emits as well. The waits run an event loop, so windows keep
 * painting and timers keep firing while the caller is held.
 */
#include "UiKit.h"

#include "support/MyPro.h"
#include "support/WallClock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <cmath>

#include "support/Text1252.h"

namespace Numerella::Ui {

Scaler Scaler::ForScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 120.0;
    // At 96 dpi the factor is 0.8, so a design width of 692 becomes 554. Without a screen, or with
    // a dpi of zero, it is 1.
    return Scaler(dpi > 0 ? dpi / 120.0 : 1.0);
}

int Scaler::operator()(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * factor_));
}

QRect Scaler::Rect(int left, int top, int width, int height) const {
    // The four values are rounded one by one, so edges can differ by a pixel from a scaled sum: at
    // 0.8, left 3 and width 3 give 2 + 2 = 4, while 6 gives 5.
    return QRect((*this)(left), (*this)(top), (*this)(width), (*this)(height));
}

void RegisterFontSubstitutes() {
    // A substitute is used only where the named face is not installed.
    QFont::insertSubstitution("Comic Sans MS", "Comic Neue");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Lucida Console", "Liberation Mono");
}

QFont DesignFont(const QString& face, int heightPx, bool bold, const Scaler& s) {
    QFont f(face);
    // Qt wants a pixel size above zero, which a small factor could round away.
    f.setPixelSize(std::max(1, s(heightPx)));
    f.setBold(bold);
    return f;
}

QColor Colours::BtnFace() {
    // Asked at each call, since the palette belongs to the running application and can change.
    return QApplication::palette().color(QPalette::Button);
}

void NameTheCorner(QTableWidget* table, const QString& name) {
    table->setCornerButtonEnabled(false);
    // Qt has no accessor for the corner button, so it is searched for among the children. Buttons
    // placed in cells would be found and renamed too; call this before adding such buttons.
    for (QAbstractButton* corner : table->findChildren<QAbstractButton*>()) {
        corner->setAccessibleName(name);
    }
}

void ShowEveryRow(QTableWidget* grid, const Scaler& s, const QString& cornerName) {
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Must come before the minimum height below, which multiplies this value by the number of
    // rows. With a font height of 20 and a margin of 4, ten rows need 240 pixels plus header and
    // frame. Font and rows have to be in place beforehand, because nothing recalculates the height
    // later.
    grid->verticalHeader()->setMinimumSectionSize(grid->fontMetrics().height() + s(4));
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() +
                           grid->rowCount() * grid->verticalHeader()->minimumSectionSize() +
                           2 * grid->frameWidth());
    NameTheCorner(grid, cornerName);
}

void CentreOn(QWidget* window, const QRect& area) {
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void SetRoleColour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette pal = w->palette();
    // Without a colour group, setColor covers active, inactive and disabled alike.
    pal.setColor(role, c);
    w->setPalette(pal);
}

QString FromCp1252(const std::string& text) {
    return QString::fromStdString(Numerella::Cp1252ToUtf8(text));
}

std::string ToCp1252(const QString& text) {
    return Numerella::Utf8ToCp1252(text.toStdString());
}

QPushButton* DesignButton(QWidget* parent, const char* name, const QString& caption, QRect design,
                          const Scaler& s) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(s.Rect(design.x(), design.y(), design.width(), design.height()));
    b->setFont(DesignFont("MS Sans Serif", 20, true, s));
    SetRoleColour(b, QPalette::ButtonText, Colours::kNavy);
    b->setAccessibleName(caption);
    return b;
}

QValidator::State Cp1252Validator::validate(QString& input, int&) const {
    // Each character is converted alone, and "?" as the result marks one that Windows-1252 lacks.
    // A typed question mark gives the same result and is therefore exempt. Control characters such
    // as tab and line feed are refused; empty input is acceptable.
    for (const QChar c : input) {
        if (c.category() == QChar::Other_Control ||
            (c != QLatin1Char('?') && ToCp1252(QString(c)) == "?")) {
            return Invalid;
        }
    }
    return Acceptable;
}

int PaintTiled(QWidget* window, const QPixmap& tile) {
    // A picture that failed to load is null and paints nothing. A size of zero would also keep the
    // loops below from advancing.
    if (tile.isNull() || tile.width() <= 0 || tile.height() <= 0) {
        return 0;
    }
    QPainter p(window);
    int drawn = 0;
    // Runs over the size with the frame, which is at least the client area. For 700 x 500 and a
    // tile of 200 x 150 that makes 4 columns and 4 lines, 16 tiles. The painter works on the
    // window itself, so the call belongs in its paintEvent.
    for (int y = 0; y < window->frameGeometry().height(); y += tile.height()) {
        for (int x = 0; x < window->frameGeometry().width(); x += tile.width()) {
            p.drawPixmap(x, y, tile);
            ++drawn;
        }
    }
    return drawn;
}

bool EnterPressesButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QPushButton*>(watched);
    // A key event reaches a button only while it holds the keyboard focus.
    if (!button || key->isAutoRepeat() ||
        (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !button->isEnabled() ||
        !button->isVisible()) {
        return false;
    }
    button->click();
    // Consumes the key, so that the dialog does not press its default button as well.
    return true;
}

namespace {

// Presents a TPanel to assistive technology as a button or as plain text, and lets it be pressed
// without a mouse.
class PanelAccessible : public QAccessibleWidget {
  public:
    explicit PanelAccessible(TPanel* panel) : QAccessibleWidget(panel) {}
    TPanel* Panel() const { return static_cast<TPanel*>(widget()); }
    // Asked each time: a panel may become clickable after its interface was made.
    QAccessible::Role role() const override {
        return Panel()->Clickable() ? QAccessible::Button : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = Panel()->accessibleName();
            // A name set explicitly wins; otherwise the caption serves without its padding, "  7"
            // being read as "7".
            return name.isEmpty() ? Panel()->text().trimmed() : name;
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return Panel()->Clickable() && Panel()->isEnabled() ? QStringList{pressAction()}
                                                            : QStringList{};
    }
    void doAction(const QString& action) override {
        // Checked again at the time of the action, since the panel may have been disabled after
        // its actions were listed.
        if (action == pressAction() && Panel()->Clickable() && Panel()->isEnabled()) {
            emit Panel()->clicked();
        }
    }
};

QAccessibleInterface* PanelFactory(const QString& className, QObject* object) {
    Q_UNUSED(className);
    auto* panel = qobject_cast<TPanel*>(object);
    // Null for other objects lets Qt go on to its other factories.
    return panel ? new PanelAccessible(panel) : nullptr;
}

}  // namespace

void InstallPanelAccessibility() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(PanelFactory);
        installed = true;
    }
}

// Keeps a window at a given size measured with its frame, which is known only once the window is
// mapped. It is a child of the window and is deleted with it.
OuterSize::OuterSize(QWidget* window, QSize outer, bool fixed)
    : QObject(window), window_(window), outer_(outer), fixed_(fixed) {
    Apply();
    window->installEventFilter(this);
}

bool OuterSize::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            // The window manager tells its frame a moment after the window is mapped,
            // not always with an event of its own.
            for (int ms : {50, 250, 600}) {
                QTimer::singleShot(ms, this, [this] { Apply(); });
            }
            Apply();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            Apply();
            break;
        default:
            break;
    }
    // Only watches: the window still handles each event itself.
    return false;
}

void OuterSize::SetOuter(QSize outer) {
    outer_ = outer;
    // No measured frame equals -1 x -1, so Apply cannot return early and the new size takes
    // effect.
    frame_ = QSize(-1, -1);
    Apply();
}

void OuterSize::Apply() {
    const QSize frame = window_->frameGeometry().size() - window_->size();
    // Resizing the window sends a Resize event that leads back here; the unchanged frame ends that
    // circle, which is why frame_ is stored before the resize. It also leaves a size chosen by the
    // user alone. An outer size of 700 x 500 with a frame of 8 x 37 gives a client area of 692 x
    // 463.
    if (frame == frame_) {
        return;
    }
    frame_ = frame;
    const QSize client = outer_ - frame;
    if (fixed_) {
        window_->setFixedSize(client);
    } else {
        window_->resize(client);
    }
}

TiledDialog::TiledDialog(QWidget* parent, const QString& picture, const Scaler& s)
    : QDialog(parent), s_(s), tile_(picture) {}

QWidget* TiledDialog::AddStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setObjectName("StatusBar1");
    // Remembered for resizeEvent, the place where the bar gets its geometry; add the bar before
    // the dialog is first shown.
    statusBar_ = bar;
    return bar;
}

void TiledDialog::paintEvent(QPaintEvent* e) {
    tilesPainted_ = PaintTiled(this, tile_);
    QDialog::paintEvent(e);
}

void TiledDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (statusBar_) {
        statusBar_->setGeometry(0, height() - s_(19), width(), s_(19));
    }
}

TPanel::TPanel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
    // Without this the Window colour that SetColour sets would not be painted.
    setAutoFillBackground(true);
    setMouseTracking(true);
    SetColour(Colours::BtnFace());
}

void TPanel::SetColour(const QColor& c) {
    colour_ = c;
    SetRoleColour(this, QPalette::Window, c);
}

void TPanel::SetFontColour(const QColor& c) {
    SetRoleColour(this, QPalette::WindowText, c);  // disabled tiles keep it too
}

QColor TPanel::FontColour() const {
    return palette().color(QPalette::WindowText);
}

namespace {

// Press and release of the left button inside the widget make a click.
void Press(QMouseEvent* e, bool& pressed) {
    if (e->button() == Qt::LeftButton) {
        pressed = true;
    }
    // Other buttons are accepted too, so their presses do not travel on to the parent.
    e->accept();
}
bool Release(QWidget* w, QMouseEvent* e, bool& pressed) {
    const bool click =
        e->button() == Qt::LeftButton && pressed && w->rect().contains(e->position().toPoint());
    // Cleared even when the release falls outside, after click has been worked out; a press
    // dragged off the widget thus leaves nothing behind for a later release.
    if (e->button() == Qt::LeftButton) {
        pressed = false;
    }
    e->accept();
    return click;
}

}  // namespace

void TPanel::mousePressEvent(QMouseEvent* e) {
    Press(e, pressed_);
}

void TPanel::mouseReleaseEvent(QMouseEvent* e) {
    if (Release(this, e, pressed_)) {
        emit clicked();
    }
}

void TPanel::mouseMoveEvent(QMouseEvent* e) {
    emit mouseMoved();
    // Accepting keeps the move from the parent window; TFrmTraining would otherwise switch off the
    // highlight that mouseMoved has just set.
    e->accept();
}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
    Press(e, pressed_);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (Release(this, e, pressed_)) {
        emit clicked();
    }
}

void ClickLabel::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        e->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(e);
}

void PanelRegistry::Register(const QString& name, TPanel* panel) {
    panel->setObjectName(name);
    // Names are not checked for duplicates: Find returns the panel registered first. The registry
    // does not delete its panels.
    entries_.emplace_back(name, panel);
}

TPanel* PanelRegistry::Find(const QString& name) const {
    for (const auto& [key, panel] : entries_) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return panel;
        }
    }
    return nullptr;
}

void TileHighlight::Over(TPanel* tile) {
    // The previous tile gets its colour back before the new one is read. When both are the same
    // tile, reading first would save the hover colour as its own, and the tile would stay lit for
    // good.
    PannelloSotto->SetColour(ColoreSotto);
    ColoreSotto = tile->Colour();
    tile->SetColour(hover_);
    PannelloSotto = tile;
}

void TileHighlight::Off() {
    // The tile and its saved colour are kept, so Off may be repeated. A colour given to that tile
    // since Over is overwritten by the saved one.
    PannelloSotto->SetColour(ColoreSotto);
}

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {
    setTextFormat(Qt::PlainText);
    // Ignored lets a layout make the label narrower than its text; otherwise the text would claim
    // its full width and never be shortened.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text) {
    full_ = text;
    // Screen readers get the whole text even when the label shows it cut.
    setAccessibleName(text);
    Elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    Elide();
}

void ElidedLabel::Elide() {
    const QString shown = fontMetrics().elidedText(full_, mode_, contentsRect().width());
    setText(shown);
    // The tooltip appears only when something was cut off.
    setToolTip(shown == full_ ? QString() : full_);
}

void FocusFramedButton::paintEvent(QPaintEvent* e) {
    QToolButton::paintEvent(e);
    if (hasFocus()) {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DotLine));
        // The pen is 2 pixels wide and centred on the line, so an inset of 1 keeps the whole
        // stroke inside the button.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void InstallItalianTexts() {
    static bool done = false;
    // Without an application object done stays false, so a later call can still install the texts.
    if (done || !qApp) {
        return;
    }
    done = true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase", "qtmultimedia"}) {
        auto* translator = new QTranslator(qApp);
        if (translator->load(QLocale(QLocale::Italian, QLocale::Italy), catalogue, "_", folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            // A translator that found no catalogue is dropped at once; the loaded ones live as
            // long as qApp.
            delete translator;
        }
    }
}

namespace {

// Sleeps in an event loop that leaves user input queued: it is delivered later, at the
// next processing of events that takes it (the rules' "process pending events" step).
WaitClock PumpingClock() {
    return {[] { return LocalMillis(); },
            [](std::int64_t ms) {
                QEventLoop loop;
                // Bound to the loop on this thread, the timer cannot fire before exec runs, so
                // even 0 ms ends properly. Timers and repaints are served meanwhile, and their
                // slots may run during the wait.
                QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop,
                                   &QEventLoop::quit);
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            }};
}

}  // namespace

void Attendi(std::int64_t seconds) {
    MyPro::Attendi(seconds, PumpingClock());
}

void AttendiSec(double seconds) {
    MyPro::AttendiSec(seconds, PumpingClock());
}

void PauseMillis(std::int64_t ms) {
    PumpingClock().sleepFor(ms);
}

QString InDocumenti(const QString& name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        // The home folder stands in when the documents folder is unknown or does not exist. Only a
        // path is formed; no file is created.
        folder = QDir::homePath();
    }
    return QDir(folder).filePath(name);
}

AvvisoCartella::AvvisoCartella(QWidget* parent) : QLabel(parent) {
    setObjectName("AvvisoCartella");
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAutoFillBackground(true);
    setMargin(6);
    SetRoleColour(this, QPalette::Window, QColor(255, 224, 178));
    SetRoleColour(this, QPalette::WindowText, Qt::black);
    setAccessibleName(QStringLiteral("Avviso"));
    // Hidden explicitly, so that showing the parent does not show it; Mostra decides from here on.
    hide();
}

void AvvisoCartella::Mostra(const std::optional<std::string>& text) {
    setText(text ? FromCp1252(*text) : QString());
    setAccessibleDescription(this->text());
    // Visibility depends on whether a text is present, not on its length: an empty string still
    // shows the label, nullopt hides it.
    setVisible(text.has_value());
}

}  // namespace Numerella::Ui
