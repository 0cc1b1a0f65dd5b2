// The warning box FrmMessage: shows a text modally until the player presses OK.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <string>

#include "windows/UiKit.h"

class QLabel;
class QPushButton;

namespace Numerella {

class TFrmMessage : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmMessage(QWidget* mainWindow, Ui::Scaler scale = Ui::Scaler::ForScreen());

    // Shows the text (Windows-1252, lines separated by CR LF) and returns once the player
    // has pressed OK. Each call replaces the previous text.
    void v_Warning(const std::string& text);

    QLabel* LbMessage = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BtOk = nullptr;
    int TilesPainted() const { return tilesPainted_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void BtOkClick();

    QWidget* mainWindow_;
    QPixmap tile_;
    bool closing_ = false;
    int tilesPainted_ = 0;
};

}  // namespace Numerella
