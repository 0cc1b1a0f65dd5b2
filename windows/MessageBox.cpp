#include "MessageBox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "windows/WholeText.h"

namespace Numerella {

using namespace Ui;

namespace {

// The box as designed, and where its text shows so: right of and below 40, 32, short of
// the right edge and above the picture.
constexpr QSize kOuter{400, 300};
constexpr QRect kText{40, 32, 352, 136};

}  // namespace

TFrmMessage::TFrmMessage(QWidget* mainWindow, Scaler s)
    : TiledDialog(mainWindow, ":/art/message_bg.jpg", s), mainWindow_(mainWindow) {
    setObjectName("FrmMessage");
    setWindowTitle(QStringLiteral("Messaggio"));
    // A title but no title-bar buttons: OK is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    outer_ = new OuterSize(this, QSize(s(kOuter.width()), s(kOuter.height())), true);
    setFont(DesignFont("MS Sans Serif", 13, false, s));
    setCursor(Qt::PointingHandCursor);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(s.Rect(244, 175, 128, 64));
    Image1->setPixmap(Tile().scaled(Image1->size()));

    MessageRoom = new TextRoom(this);
    MessageRoom->move(s(kText.left()), s(kText.top()));
    LbMessage = MessageRoom->Label();
    LbMessage->setObjectName("LbMessage");
    LbMessage->setFont(DesignFont("MS Sans Serif", 20, true, s));
    SetRoleColour(LbMessage, QPalette::WindowText, Colours::kNavy);

    BtOk = DesignButton(this, "BtOk", QStringLiteral("OK"), {176, 208, 52, 33}, s);
    BtOk->setDefault(true);
    connect(BtOk, &QPushButton::clicked, this, &TFrmMessage::BtOkClick);
    Layout(QStringLiteral("Attenzione"));
}

// The text keeps the design's place; what it needs beyond the design's room the box
// grows by, to the right and downward, and OK and the picture move with its edges.
void TFrmMessage::Layout(const QString& text) {
    const QSize least(s_(kText.width()), s_(kText.height()));
    const QSize outer(s_(kOuter.width()), s_(kOuter.height()));
    const QSize most =
        least +
        (ScreenRoom(mainWindow_ ? mainWindow_ : this).size() - outer).expandedTo(QSize(0, 0));
    const TextFit fit = MessageRoom->Show(text, least, most);
    const QSize grown = (fit.room - least).expandedTo(QSize(0, 0));
    outer_->SetOuter(outer + grown);
    BtOk->move(s_(176) + grown.width() / 2, s_(208) + grown.height());
    Image1->move(s_(244) + grown.width(), s_(175) + grown.height());
}

void TFrmMessage::v_Warning(const std::string& text) {
    QString shown = FromCp1252(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Layout(shown);
    if (mainWindow_) {
        CentreOn(this, mainWindow_->frameGeometry());
    }
    KeepWithin(this, ScreenRoom(mainWindow_ ? mainWindow_ : this));
    closing_ = false;
    BtOk->setFocus();
    exec();
}

void TFrmMessage::BtOkClick() {
    closing_ = true;
    accept();
}

void TFrmMessage::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();  // only OK closes the box
        return;
    }
    TiledDialog::keyPressEvent(e);
}

// A window manager that shows title-bar buttons whatever the box asks for (some keep
// them on every titled window) cannot hide the box: a minimised box comes straight back,
// since the game waits on it.
void TFrmMessage::changeEvent(QEvent* e) {
    TiledDialog::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
}

void TFrmMessage::closeEvent(QCloseEvent* e) {
    if (!closing_) {
        e->ignore();
        return;
    }
    TiledDialog::closeEvent(e);
}

}  // namespace Numerella
