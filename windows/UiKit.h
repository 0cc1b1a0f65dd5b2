// Shared pieces of the program's windows: the design's scale, fonts and colours, the
// Windows-1252 bridge, tiled backgrounds, and the clickable panel and label.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QToolButton>
#include <QValidator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "windows/WholeText.h"  // every message box of the program

class QPushButton;
class QTableWidget;
class QWidget;

namespace Numerella::Ui {

// The layout is designed in pixels for a screen of 120 pixels per inch; a Scaler turns
// design pixels into this screen's pixels.
class Scaler {
  public:
    explicit Scaler(double factor = 1.0) : factor_(factor) {}
    static Scaler ForScreen();  // the primary screen's logical resolution over 120
    double Factor() const { return factor_; }
    int operator()(int designPixels) const;
    QRect Rect(int left, int top, int width, int height) const;

  private:
    double factor_;
};

// The design's font faces resolve to free look-alikes installed with the program:
// "Comic Sans MS" to Comic Neue, "Arial" and "MS Sans Serif" to Liberation Sans and
// "Lucida Console" to Liberation Mono (fontconfig alone gives a proportional face for
// the latter, and the report's columns must line up).
void RegisterFontSubstitutes();

// A font of the design by face and character height in design pixels.
QFont DesignFont(const QString& face, int heightPx, bool bold, const Scaler& s);

// The toolkit's named colours of the design.
namespace Colours {
inline const QColor kCream{255, 251, 240};
inline const QColor kMoneyGreen{192, 220, 192};
inline const QColor kLime{0, 255, 0};
inline const QColor kYellow{255, 255, 0};
inline const QColor kRed{255, 0, 0};
inline const QColor kNavy{0, 0, 128};
inline const QColor kMaroon{128, 0, 0};
inline const QColor kGray{128, 128, 128};
inline const QColor kMemo{216, 248, 224};   // 14743768, a pale green
inline const QColor kHover{255, 176, 176};  // 11579647, a light red
QColor BtnFace();
}  // namespace Colours

// Where a file the user saves is first proposed: the name in the user's documents folder
// (the home folder when there is none), never the program's own folder.
QString InDocumenti(const QString& name);

// Moves a window so that its centre lies on the centre of the area.
void CentreOn(QWidget* window, const QRect& area);

// A grid of facts (a child's or the class's) with every row in sight: columns and rows
// share the space, rows no taller than their text needs, the grid never smaller than all
// of them and never scrolled; its corner is no button, and tells a screen reader what the
// rows are (cornerName). Call it once the grid has its font and its labels.
void ShowEveryRow(QTableWidget* grid, const Scaler& s, const QString& cornerName);
// The corner of a table is no button ("select all" means nothing there), and tells a
// screen reader what it heads.
void NameTheCorner(QTableWidget* table, const QString& name);

// Gives a widget's palette one colour for a role, in every state.
void SetRoleColour(QWidget* w, QPalette::ColorRole role, const QColor& c);

QString FromCp1252(const std::string& text);
std::string ToCp1252(const QString& text);

// A push button of the design: the big bold font in navy, its caption as accessible name.
QPushButton* DesignButton(QWidget* parent, const char* name, const QString& caption, QRect design,
                          const Scaler& s);

// Draws the picture repeatedly from the top-left corner while x and y stay below the
// window's outer size (frame included), so the client area is always covered.
// Returns the number of pictures drawn.
int PaintTiled(QWidget* window, const QPixmap& tile);

// Gives a window an outer size, frame included, as the layout is designed: the client
// area is the outer size less the frame that the window manager adds. Applied now and
// again whenever the frame turns out different (it is known only once the window is
// mapped), never against the player's own resizing.
class OuterSize : public QObject {
  public:
    OuterSize(QWidget* window, QSize outer, bool fixed);
    // Another outer size, applied at once (a box that grows for its text).
    void SetOuter(QSize outer);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Apply();
    QWidget* window_;
    QSize outer_;
    bool fixed_;
    QSize frame_{-1, -1};
};

// Enter or Return on a push button that has the focus presses it, as Space does, in
// every window of the program (installed once on the application).
class EnterPressesButtons : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// What assistive technology sees of a panel: a clickable one (a tile) is a button
// named by its number that can be pressed; the others are static text.
void InstallPanelAccessibility();

// A dialog whose background is its picture tiled from the top-left corner (see
// PaintTiled), optionally with an empty status bar along its bottom edge.
class TiledDialog : public QDialog {
  public:
    TiledDialog(QWidget* parent, const QString& picture, const Scaler& s);
    const QPixmap& Tile() const { return tile_; }
    int TilesPainted() const { return tilesPainted_; }  // by the last repaint

  protected:
    QWidget* AddStatusBar();  // 19 design pixels high, kept at the bottom
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    Scaler s_;

  private:
    QPixmap tile_;
    int tilesPainted_ = 0;
    QWidget* statusBar_ = nullptr;
};

// Accepts only texts that Windows-1252 can hold and that hold no control character, so
// that a name reaches the report, the log's file name and the hall of fame as it was
// typed (a pasted line break or NUL would split or cut their lines).
class Cp1252Validator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// A panel: a raised box with a centred caption and a background colour, which reports
// clicks and mouse moves (the tiles, counters and time markers are panels).
class TPanel : public QLabel {
    Q_OBJECT
  public:
    explicit TPanel(QWidget* parent = nullptr);
    void SetColour(const QColor& c);
    QColor Colour() const { return colour_; }
    void SetFontColour(const QColor& c);
    QColor FontColour() const;
    // A panel that answers clicks (a tile); assistive technology can press it.
    void SetClickable(bool on) { clickable_ = on; }
    bool Clickable() const { return clickable_; }

  signals:
    void clicked();
    void mouseMoved();

  protected:
    // A click is a press and a release inside the panel, as on a push button: a press
    // that slides off cancels it.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // A move over the panel ends here: it never reaches the window beneath, whose own
    // mouse-move handler takes the highlight off.
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    QColor colour_;
    bool pressed_ = false;
    bool clickable_ = false;
};

// The registry of a window's run-time panels, in creation order. Look-up ignores letter
// case and returns the first match, or nullptr.
class PanelRegistry {
  public:
    void Register(const QString& name, TPanel* panel);  // the name becomes the object name
    TPanel* Find(const QString& name) const;
    const std::vector<std::pair<QString, TPanel*>>& Entries() const { return entries_; }

  private:
    std::vector<std::pair<QString, TPanel*>> entries_;
};

// The tile under the mouse wears the highlight colour; the tile before it gets its own
// colour back first, so repeated moves never lose a tile's true colour.
class TileHighlight {
  public:
    TileHighlight(TPanel* start, QColor hover)
        : PannelloSotto(start), ColoreSotto(start->Colour()), hover_(hover) {}
    void Over(TPanel* tile);  // PnNumero0MouseMove
    void Off();               // FormMouseMove
    TPanel* PannelloSotto;
    QColor ColoreSotto;

  private:
    QColor hover_;
};

// The designed pauses (MyPro::Attendi and AttendiSec: whole seconds, and seconds to the
// millisecond), as the windows take them. The player's input waits in the queue for the
// rules' next step, as in a blocking pause, but the sound keeps being fed, timers run and
// the window repaints: QtMultimedia feeds the soundtrack from this thread, and a thread
// that sleeps lets it fall silent.
void Attendi(std::int64_t seconds);
void AttendiSec(double seconds);
// A short wait of the same kind, for a file that another copy of the program is saving.
void PauseMillis(std::int64_t ms);

// Loads Qt's own Italian texts, so the dialogs Qt builds (file choosers, the standard
// buttons of message boxes, the edits' context menus) speak the program's language. Once
// per application; without the translation files the texts stay English.
void InstallItalianTexts();

// A one-line label that never asks for more width than its layout gives it: a text too
// long for it (a name of thousands of characters) ends in "…", and the whole text stays
// its tooltip and its accessible name.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    // mode: where the "…" goes (a path keeps its file name with Qt::ElideMiddle).
    explicit ElidedLabel(QWidget* parent, Qt::TextElideMode mode = Qt::ElideRight);
    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void Elide();
    QString full_;
    Qt::TextElideMode mode_;
};

// A flat picture button (the loudspeakers) that shows a frame while it has the keyboard
// focus: the style draws none for a raised-on-hover button.
class FocusFramedButton : public QToolButton {
    Q_OBJECT
  public:
    using QToolButton::QToolButton;

  protected:
    void paintEvent(QPaintEvent* e) override;
};

// A transparent label that reports clicks (a press and a release inside it), and Enter
// or Space when it has the focus.
class ClickLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    bool pressed_ = false;
};

// The line at the top of a view of class data while the class folder cannot be read
// (Session::AvvisoDi): the text wraps and the line grows to show all of it, in dark text
// on a pale orange, and it is hidden when there is nothing to say. Object name
// "AvvisoCartella"; a screen reader reads it as a status line.
class AvvisoCartella : public QLabel {
    Q_OBJECT
  public:
    explicit AvvisoCartella(QWidget* parent);
    // The text (Windows-1252), or nothing: the line goes.
    void Mostra(const std::optional<std::string>& text);
};

}  // namespace Numerella::Ui
