// The warning box FrmMessage: shows a text modally until the player presses OK.
#pragma once

#include <QDialog>
#include <string>

#include "windows/UiKit.h"

class QLabel;
class QPushButton;

namespace Numerella {

class TFrmMessage : public Ui::TiledDialog {
    Q_OBJECT
  public:
    explicit TFrmMessage(QWidget* mainWindow, Ui::Scaler scale = Ui::Scaler::ForScreen());

    // Shows the text (Windows-1252, lines separated by CR LF) and returns once the player
    // has pressed OK. Each call replaces the previous text.
    void v_Warning(const std::string& text);

    QLabel* LbMessage = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BtOk = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void BtOkClick();

    QWidget* mainWindow_;
    bool closing_ = false;
};

}  // namespace Numerella
