/*
 * Works out how large a message must be drawn to be read whole, and puts it in a modal box with an
 * icon and buttons. FitText turns a text and two size limits into a label size and a room size,
 * TextRoom applies them to a label in a scroll area, and TextBox derives the limits from the
 * screen, the window frame and the space its other parts take. Buttons are added before exec,
 * because its layout measures their row. While the box is visible, a changed frame leads to a new
 * layout.
 */
#include "WholeText.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "windows/UiKit.h"

namespace Numerella::Ui {

namespace {

// As a label measures plain text: unwrapped (width < 0), or wrapped at the width.
QSize Measure(const QFontMetrics& metrics, const QString& text, int width) {
    constexpr int kUnbounded = 1 << 24;
    const int flags = Qt::AlignLeft | Qt::AlignTop | (width >= 0 ? Qt::TextWordWrap : 0);
    return metrics
        .boundingRect(QRect(0, 0, width >= 0 ? width : kUnbounded, kUnbounded), flags, text)
        .size();
}

}  // namespace

TextFit FitText(const QFontMetrics& metrics, const QString& text, QSize least, QSize most,
                int scrollBar) {
    // On a tiny screen the caller's subtraction can leave nothing or less, so most is raised to
    // 1x1 first; least is then cut to most.
    most = most.expandedTo(QSize(1, 1));
    least = least.boundedTo(most);
    const QSize natural = Measure(metrics, text, -1);
    if (natural.width() <= least.width() && natural.height() <= least.height()) {
        return {false, natural, natural};
    }
    const int widest =
        std::max(least.width(), std::min(most.width(), metrics.averageCharWidth() * kReadingChars));
    // widest is never below least's width, which keeps the bounds of clamp in order. With 7-pixel
    // average characters and 1000 pixels available, widest is 490, so a 2000-pixel line starts
    // from 490.
    int width = std::clamp(natural.width(), least.width(), widest);
    if (Measure(metrics, text, widest).height() <= least.height()) {
        int lo = least.width();  // the narrowest width that keeps least's height
        int hi = widest;
        // Binary search: hi is always a width that keeps least's height, on the footing that a
        // wider line never needs more height. From 200 to 490 the first try is 345; a fit moves hi
        // to 345, a miss moves lo to 346.
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (Measure(metrics, text, mid).height() <= least.height()) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        width = lo;
    }
    // A text that will scroll leaves room for the scroll bar beside its lines.
    if (Measure(metrics, text, width).height() > most.height() &&
        width + scrollBar > most.width()) {
        width = std::max(1, most.width() - scrollBar);
    }
    // A word longer than the line makes the label wider than the line.
    width = std::max(width, Measure(metrics, text, width).width());
    const QSize shown(width, Measure(metrics, text, width).height());

    bool vertical = shown.height() > most.height();
    int roomWidth = shown.width() + (vertical ? scrollBar : 0);
    const bool horizontal = roomWidth > most.width();
    if (horizontal) {
        roomWidth = most.width();
        // The horizontal bar takes height too and can force the vertical one. With most 500x300, a
        // bar of 16 and a text of 600x290, 290 + 16 exceeds 300, so both bars appear and the room
        // is 500x300.
        vertical = vertical || shown.height() + scrollBar > most.height();
    }
    const int roomHeight = vertical ? most.height() : shown.height() + (horizontal ? scrollBar : 0);
    return {true, shown, QSize(roomWidth, roomHeight)};
}

TextRoom::TextRoom(QWidget* parent) : QScrollArea(parent), label_(new QLabel) {
    setObjectName("TextRoom");
    setFrameShape(QFrame::NoFrame);
    // The label keeps the size Show gives it; if it were resized to the viewport, a large text
    // would have nothing to scroll.
    setWidgetResizable(false);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the label here and turns on its background filling, so
    // the loop that turns filling off has to come afterwards.
    setWidget(label_);
    // The box's own background shows behind the text.
    for (QWidget* w : {static_cast<QWidget*>(this), viewport(), static_cast<QWidget*>(label_)}) {
        w->setAutoFillBackground(false);
    }
    setFocusPolicy(Qt::NoFocus);
}

TextFit TextRoom::Show(const QString& text, QSize least, QSize most) {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const TextFit fit = FitText(label_->fontMetrics(), text, least, most, bar);
    label_->setWordWrap(fit.wrap);
    label_->setText(text);
    label_->setAccessibleName(text);
    label_->resize(fit.text);
    setFixedSize(fit.room);
    setFocusPolicy(fit.Scrolls() ? Qt::StrongFocus : Qt::NoFocus);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    return fit;
}

QRect ScreenRoom(const QWidget* over) {
    const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

QSize FrameOf(const QWidget* window) {
    if (window->isVisible()) {
        return window->frameGeometry().size() - window->size();
    }
    // One not on screen yet gets the frame of the window it stands over.
    const QWidget* under = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return under && under->isVisible() ? under->frameGeometry().size() - under->size()
                                       : QSize(0, 0);
}

// The right and bottom edges are corrected first and the left and top last, so the latter win. In
// an area from 0 to 799, a frame 900 wide at 700 is first shifted by -800, which puts its left at
// -100, and then by -700 instead, which puts it at 0.
void KeepWithin(QWidget* window, const QRect& area) {
    const QRect frame(window->pos(), window->size() + FrameOf(window));
    QPoint by(0, 0);
    if (frame.right() > area.right()) {
        by.rx() = area.right() - frame.right();
    }
    if (frame.bottom() > area.bottom()) {
        by.ry() = area.bottom() - frame.bottom();
    }
    if (frame.left() + by.x() < area.left()) {
        by.rx() = area.left() - frame.left();
    }
    if (frame.top() + by.y() < area.top()) {
        by.ry() = area.top() - frame.top();
    }
    window->move(window->pos() + by);
}

// --- The standard box ----------------------------------------------------------------

TextBox::TextBox(QWidget* over, BoxKind kind, const QString& text)
    : QDialog(over),
      over_(over),
      text_(text),
      room_(new TextRoom(this)),
      buttonRow_(new QWidget(this)) {
    setObjectName("TextBox");
    setWindowTitle(QStringLiteral("Numerella"));
    setModal(true);
    const QStyle::StandardPixmap pixmap = kind == BoxKind::Error     ? QStyle::SP_MessageBoxCritical
                                          : kind == BoxKind::Warning ? QStyle::SP_MessageBoxWarning
                                          : kind == BoxKind::Question
                                              ? QStyle::SP_MessageBoxQuestion
                                              : QStyle::SP_MessageBoxInformation;
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon_ = new QLabel(this);
    icon_->setObjectName("Icona");
    icon_->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(iconSize, iconSize));

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);  // the box is as large as its text
    grid->setSpacing(std::max(6, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing)));
    grid->addWidget(icon_, 0, 0, Qt::AlignTop);
    grid->addWidget(room_, 0, 1);
    grid->addWidget(buttonRow_, 1, 0, 1, 2);
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch comes before the buttons, which therefore gather at the right end of the row.
    row->addStretch();
    room_->Label()->setText(text);
}

QPushButton* TextBox::AddButton(const QString& caption) {
    auto* button = new QPushButton(caption, buttonRow_);
    buttonRow_->layout()->addWidget(button);
    if (buttons_.isEmpty()) {
        SetDefault(button);
    }
    buttons_ << button;
    connect(button, &QPushButton::clicked, this, [this, button] {
        // Every button ends the box through accept, so the dialog's result doesn't tell them
        // apart; clicked_ does, and is set before the box closes.
        clicked_ = button;
        accept();
    });
    return button;
}

void TextBox::SetDefault(QPushButton* button) {
    for (QPushButton* b : buttons_) {
        b->setDefault(false);
    }
    button->setDefault(true);
    button->setFocus();
}

int TextBox::exec() {
    // The style's fonts must be in force before Fit measures, and the box needs its final size
    // before it is centred and then pushed back onto the screen.
    ensurePolished();
    Fit();
    if (over_) {
        CentreOn(this, over_->window()->frameGeometry());
    }
    KeepWithin(this, ScreenRoom(over_));
    clicked_ = nullptr;
    return QDialog::exec();
}

// The window manager tells the box's frame a moment after it is mapped: the text is laid
// out again for the frame it really has.
bool TextBox::event(QEvent* e) {
    const bool done = QDialog::event(e);
    switch (e->type()) {
        case QEvent::Show:
            // Refit does nothing while the frame is unchanged, so the extra tries cost little.
            // With the box as context, a timer still pending when it is destroyed never fires.
            for (const int ms : {50, 250, 600}) {
                QTimer::singleShot(ms, this, [this] { Refit(); });
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            Refit();
            break;
        default:
            break;
    }
    return done;
}

void TextBox::Refit() {
    if (isVisible() && FrameOf(this) != frame_) {
        Fit();
        KeepWithin(this, ScreenRoom(over_));
    }
}

void TextBox::Fit() {
    // Recorded before anything is resized: the resize event that this layout causes calls Refit,
    // which then finds the same frame and stops instead of looping.
    frame_ = FrameOf(this);
    const QRect screen = ScreenRoom(over_);
    // Beside the text: the margins, the icon and the row of buttons.
    const QMargins m = layout()->contentsMargins();
    const int spacing = static_cast<QGridLayout*>(layout())->spacing();
    const QSize beside(m.left() + m.right() + icon_->sizeHint().width() + spacing,
                       m.top() + m.bottom() + spacing + buttonRow_->sizeHint().height());
    const QSize most = screen.size() - beside - frame_;
    const int line = room_->Label()->fontMetrics().averageCharWidth() * kReadingChars;
    // With the full height as least, a text stays unwrapped if its lines fit kReadingChars and it
    // fits the height; otherwise it wraps at that width, or at the screen's if narrower.
    room_->Show(text_, QSize(line, most.height()), most);
    // Applies the fixed-size constraint at once, so that the callers position the box by its new
    // size.
    layout()->activate();
}

void ShowBox(QWidget* over, BoxKind kind, const QString& text) {
    TextBox box(over, kind, text);
    box.AddButton(QStringLiteral("OK"));
    box.exec();
}

bool AskBox(QWidget* over, const QString& text, const QString& yes, const QString& no,
            const QString& name) {
    TextBox box(over, BoxKind::Question, text);
    box.setObjectName(name);
    QPushButton* yesButton = box.AddButton(yes);
    box.SetDefault(box.AddButton(no));
    box.exec();
    // Escape leaves no clicked button, which differs from yesButton and so counts as no.
    return box.Clicked() == yesButton;
}

}  // namespace Numerella::Ui
