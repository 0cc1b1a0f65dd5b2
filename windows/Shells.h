// The setup dialog and the training window. For now they open as empty windows with
// their captions; their contents come with their own work.
#pragma once

#include <QDialog>

#include "windows/UiKit.h"

namespace Numerella {

class TFrmSetup : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmSetup(QWidget* mainWindow, Ui::Scaler scale = Ui::Scaler::ForScreen());
};

class TFrmTraining : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmTraining(QWidget* mainWindow, Ui::Scaler scale = Ui::Scaler::ForScreen());
};

}  // namespace Numerella
