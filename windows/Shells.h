// The training window. For now it opens as an empty window with its caption; its
// contents come with its own work.
#pragma once

#include <QDialog>

#include "windows/UiKit.h"

namespace Numerella {

class TFrmTraining : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmTraining(QWidget* mainWindow, Ui::Scaler scale = Ui::Scaler::ForScreen());
};

}  // namespace Numerella
