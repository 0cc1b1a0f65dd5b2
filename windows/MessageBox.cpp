#include "MessageBox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace Numerella {

using namespace Ui;

TFrmMessage::TFrmMessage(QWidget* mainWindow, Scaler s)
    : TiledDialog(mainWindow, ":/art/message_bg.jpg", s), mainWindow_(mainWindow) {
    setObjectName("FrmMessage");
    setWindowTitle(QStringLiteral("Messaggio"));
    // A title but no title-bar buttons: OK is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    new OuterSize(this, QSize(s(400), s(300)), true);
    setFont(DesignFont("MS Sans Serif", 13, false, s));
    setCursor(Qt::PointingHandCursor);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(s.Rect(244, 175, 128, 64));
    Image1->setPixmap(Tile().scaled(Image1->size()));

    LbMessage = new QLabel(QStringLiteral("Attenzione"), this);
    LbMessage->setObjectName("LbMessage");
    LbMessage->move(s(40), s(32));
    LbMessage->setFont(DesignFont("MS Sans Serif", 20, true, s));
    SetRoleColour(LbMessage, QPalette::WindowText, Colours::kNavy);
    LbMessage->setWordWrap(false);
    LbMessage->setTextFormat(Qt::PlainText);
    LbMessage->adjustSize();

    BtOk = DesignButton(this, "BtOk", QStringLiteral("OK"), {176, 208, 52, 33}, s);
    BtOk->setDefault(true);
    connect(BtOk, &QPushButton::clicked, this, &TFrmMessage::BtOkClick);
}

void TFrmMessage::v_Warning(const std::string& text) {
    QString shown = FromCp1252(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    LbMessage->setText(shown);
    LbMessage->adjustSize();
    LbMessage->setAccessibleName(shown);
    if (mainWindow_) {
        CentreOn(this, mainWindow_->frameGeometry());
    }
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
