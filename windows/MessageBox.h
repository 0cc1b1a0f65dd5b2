// The warning box FrmMessage: shows a text modally until the player presses OK. A text
// that fits the box as designed (400 x 300, each line one line on screen) shows so; a
// longer one is wrapped and the box grows for it, within the screen, beyond which it
// scrolls (Ui::TextRoom): no text is ever cut off.
#pragma once

#include <QDialog>
#include <string>

#include "windows/UiKit.h"

class QLabel;
class QPushButton;

namespace Numerella {

namespace Ui {
class TextRoom;
}

class TFrmMessage : public Ui::TiledDialog {
    Q_OBJECT
  public:
    explicit TFrmMessage(QWidget* mainWindow, Ui::Scaler scale = Ui::Scaler::ForScreen());

    // Shows the text (Windows-1252, lines separated by CR LF) and returns once the player
    // has pressed OK. Each call replaces the previous text.
    void v_Warning(const std::string& text);

    QLabel* LbMessage = nullptr;  // within MessageRoom
    Ui::TextRoom* MessageRoom = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BtOk = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void BtOkClick();

    // Lays the box out for the text shown: as designed, or grown by what the text needs.
    void Layout(const QString& text);

    QWidget* mainWindow_;
    Ui::OuterSize* outer_ = nullptr;
    bool closing_ = false;
};

}  // namespace Numerella
