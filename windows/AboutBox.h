// The About box FrmLicenza: program, author, version and the author's web and mail links.
#pragma once

#include <QDialog>
#include <functional>

#include "windows/UiKit.h"

class QPushButton;

namespace Numerella {

class TVersionInfo;

class TFrmLicenza : public QDialog {
    Q_OBJECT
  public:
    // Reads the version from the main window's reader once, at creation.
    TFrmLicenza(QWidget* mainWindow, const TVersionInfo& versionInfo1,
                Ui::Scaler scale = Ui::Scaler::ForScreen());

    // Hands the hint of a clicked label to the desktop's default handler; does nothing for
    // anything that is not a label.
    void UrlMailClick(QObject* sender);

    // Replaces the desktop hand-over (tests record the addresses instead).
    std::function<void(const QString& url)> openUrl;

    QLabel* Label1 = nullptr;
    QLabel* LbAutore = nullptr;
    QLabel* LbVersione = nullptr;
    Ui::ClickLabel* LbSito = nullptr;
    Ui::ClickLabel* LbMail = nullptr;
    QPushButton* BtOk = nullptr;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    QWidget* mainWindow_;
};

// The author's addresses, set when the program is built.
QString AuthorWebAddress();
QString AuthorMailAddress();

}  // namespace Numerella
