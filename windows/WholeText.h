// Every message box of the program shows its whole text: the warning box, the error box,
// the questions. A text that fits where a box shows it as designed keeps that look; a
// longer one is wrapped and the box grows for it, up to what the screen has room for;
// beyond that the text scrolls. A label is never smaller than its text, so no line is cut
// off and nothing ends in "…".
#pragma once

#include <QDialog>
#include <QList>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <QString>

class QFontMetrics;
class QLabel;
class QPushButton;

namespace Numerella::Ui {

// How a text is laid out to be seen whole: the label's size (every line of the text,
// wrapped at its width or not wrapped at all) and the size of the room it is seen through,
// which is the label's own unless the text scrolls.
struct TextFit {
    bool wrap = false;
    QSize text;
    QSize room;
    bool Scrolls() const { return room != text; }
};

// The longest line a wrapped text is given, in average characters: wider reads badly.
constexpr int kReadingChars = 70;

// The layout of a text given the room a box shows it in as designed (least) and the most
// room the screen leaves it (most). A text that fits least unwrapped stays so. Else it is
// wrapped at the narrowest width, from least's up to a line of kReadingChars (or most's),
// at which it keeps least's height; when none keeps it, at that widest line (narrower
// when its own lines are), and the room is as tall as the text. A text larger than most (a
// text taller than the screen, a word wider than it) scrolls in a room of most;
// scrollBar is the width of a scroll bar.
TextFit FitText(const QFontMetrics& metrics, const QString& text, QSize least, QSize most,
                int scrollBar);

// The room of a box's text: a label in a frameless, transparent scroll area, which shows
// the scroll bars only when the text is larger than the room. It takes the keyboard focus
// only then, so that the arrow keys scroll it.
class TextRoom : public QScrollArea {
    Q_OBJECT
  public:
    explicit TextRoom(QWidget* parent);
    QLabel* Label() const { return label_; }
    // Shows the text (plain, in the label's font) laid out by FitText, and takes the room's
    // size; returns the layout.
    TextFit Show(const QString& text, QSize least, QSize most);

  private:
    QLabel* label_;
};

// The part of the screen a window over `over` may take: that screen's available geometry.
QRect ScreenRoom(const QWidget* over);
// The frame around a window: its own once it is on screen, else that of the window it
// stands over.
QSize FrameOf(const QWidget* window);
// Moves a window, frame and all, into the area as far as it fits (its top-left corner
// stays in the area when the window is larger).
void KeepWithin(QWidget* window, const QRect& area);

// The program's standard box: an icon, the text (in a TextRoom) and its buttons, titled
// "Numerella", over the window that shows it.
enum class BoxKind { Error, Warning, Information, Question };

class TextBox : public QDialog {
    Q_OBJECT
  public:
    TextBox(QWidget* over, BoxKind kind, const QString& text);
    // A button that closes the box; the first one added is the default until another is
    // made so.
    QPushButton* AddButton(const QString& caption);
    void SetDefault(QPushButton* button);
    // Lays the text out for the screen the box will be on, places the box over its
    // window, within that screen, and shows it modally.
    int exec() override;

    const QString& Text() const { return text_; }
    const QList<QPushButton*>& Buttons() const { return buttons_; }
    QPushButton* Clicked() const { return clicked_; }  // none after Escape
    TextRoom* Room() const { return room_; }

  protected:
    bool event(QEvent* e) override;

  private:
    void Fit();    // the text laid out for the screen and the frame the box has
    void Refit();  // again, once the frame turns out other than it was taken to be

    QWidget* over_;
    QSize frame_;
    QString text_;
    QLabel* icon_ = nullptr;
    TextRoom* room_;
    QWidget* buttonRow_;
    QList<QPushButton*> buttons_;
    QPushButton* clicked_ = nullptr;
};

// Shows a text in the standard box with its kind's icon and "OK", and returns once it is
// closed.
void ShowBox(QWidget* over, BoxKind kind, const QString& text);
// Asks a question with two answers; Enter and Escape give `no`. True for `yes`. The box's
// object name is `name`, as tests look for it.
bool AskBox(QWidget* over, const QString& text, const QString& yes, const QString& no,
            const QString& name);

}  // namespace Numerella::Ui
