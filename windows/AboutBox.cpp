/*
 * Builds the modal About box and opens its two links. The constructor lays out the labels at
 * scaled design positions, fills in the version once and wires the clicks. A click on either link
 * goes through one handler, which takes the address from the label's tooltip and passes it to a
 * replaceable function. Each time the box is shown, it is centred on the main window if there is
 * one.
 */
#include "AboutBox.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

#include "support/MyPro.h"
#include "support/VersionInfo.h"

#ifndef NUMERELLA_WEB_ADDRESS
// The build may define its own value, which must be a string literal because QStringLiteral wraps
// it below.
#define NUMERELLA_WEB_ADDRESS "http://www.example.org/numerella"
#endif
#ifndef NUMERELLA_MAIL_ADDRESS
#define NUMERELLA_MAIL_ADDRESS "numerella@example.org"
#endif

namespace Numerella {

using namespace Ui;

QString AuthorWebAddress() {
    return QStringLiteral(NUMERELLA_WEB_ADDRESS);
}
QString AuthorMailAddress() {
    return QStringLiteral(NUMERELLA_MAIL_ADDRESS);
}

TFrmLicenza::TFrmLicenza(QWidget* mainWindow, const TVersionInfo& versionInfo1, Scaler s)
    : QDialog(mainWindow), mainWindow_(mainWindow) {
    setObjectName("FrmLicenza");
    setWindowTitle(QStringLiteral("Numerella"));
    setModal(true);
    new OuterSize(this, QSize(s(400), s(300)), false);
    setFont(DesignFont("MS Sans Serif", 13, false, s));
    setAutoFillBackground(true);
    SetRoleColour(this, QPalette::Window, palette().color(QPalette::Highlight));

    // The text and font are set before adjustSize, which measures both; a label whose text changes
    // must pass through here again.
    auto label = [&](QLabel* l, const char* name, int top, const QString& text) {
        l->setObjectName(name);
        l->setText(text);
        l->move(s(44), s(top));
        l->setFont(DesignFont("MS Sans Serif", 17, false, s));
        SetRoleColour(l, QPalette::WindowText, Qt::white);
        l->adjustSize();
        l->setAccessibleName(text);
    };
    label(Label1 = new QLabel(this), "Label1", 16, QStringLiteral("Programma: Numerella"));
    label(LbAutore = new QLabel(this), "LbAutore", 40, QStringLiteral("Autore: Vostrani"));

    // "Versione: " + the first five characters of the version + the release date.
    LbVersione = new QLabel(this);
    label(LbVersione, "LbVersione", 64, QStringLiteral("Versione: "));
    const std::string version = MyPro::Sinistra(versionInfo1.GetValue("FileVersion"), 5);
    label(LbVersione, "LbVersione", 64,
          LbVersione->text() + FromCp1252(version) + QStringLiteral(" del 3/3/2008"));

    label(LbSito = new ClickLabel(this), "LbSito", 104, "www: " + AuthorWebAddress());
    // The tooltip is also the link's target, so it holds the bare address without the "www: "
    // prefix.
    LbSito->setToolTip(AuthorWebAddress());
    LbSito->setCursor(Qt::PointingHandCursor);
    label(LbMail = new ClickLabel(this), "LbMail", 128, "eMail: " + AuthorMailAddress());
    LbMail->setToolTip("mailto:" + AuthorMailAddress());
    LbMail->setCursor(Qt::PointingHandCursor);
    connect(LbSito, &ClickLabel::clicked, this, [this] { UrlMailClick(LbSito); });
    connect(LbMail, &ClickLabel::clicked, this, [this] { UrlMailClick(LbMail); });

    BtOk = DesignButton(this, "BtOk", QStringLiteral("OK"), {180, 216, 52, 33}, s);
    BtOk->setDefault(true);
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);

    // Looked up at each click, so a replacement assigned after construction takes effect; it must
    // not be left empty, as calling an empty std::function throws.
    openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
}

void TFrmLicenza::UrlMailClick(QObject* sender) {
    // The cast gives null for a null sender too.
    auto* label = qobject_cast<QLabel*>(sender);
    if (!label) {
        return;
    }
    openUrl(label->toolTip());
}

void TFrmLicenza::showEvent(QShowEvent* e) {
    if (mainWindow_) {
        CentreOn(this, mainWindow_->frameGeometry());
    }
    QDialog::showEvent(e);
}

}  // namespace Numerella
