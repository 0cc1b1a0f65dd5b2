/*
 * Fills a modal dialog with a centred placeholder note and an OK button that closes it, its sizes
 * put through the caller's scaler.
 */
#include "Shells.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Numerella {

namespace {
void Fill(QDialog* d, const QString& title, const Ui::Scaler& s) {
    d->setWindowTitle(title);
    d->setModal(true);
    d->resize(s(420), s(240));
    // Constructed on the dialog, the layout installs itself there; the layout, the label and the
    // button are deleted with the dialog by Qt's parent ownership.
    auto* layout = new QVBoxLayout(d);
    auto* note = new QLabel(QStringLiteral("In preparazione."), d);
    note->setAlignment(Qt::AlignCenter);
    note->setFont(Ui::DesignFont("MS Sans Serif", 20, true, s));
    auto* ok = new QPushButton(QStringLiteral("OK"), d);
    ok->setObjectName("BtOk");
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    layout->addWidget(note);
    layout->addWidget(ok, 0, Qt::AlignCenter);
}
}  // namespace

TFrmTraining::TFrmTraining(QWidget* mainWindow, Ui::Scaler s) : QDialog(mainWindow) {
    setObjectName("FrmTraining");
    Fill(this, QStringLiteral("Training (allenamento - ripasso)"), s);
}

}  // namespace Numerella
