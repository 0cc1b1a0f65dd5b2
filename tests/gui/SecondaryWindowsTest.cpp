// The warning box and the About box.
#include <QLabel>

#include "WindowFixture.h"

using NumerellaTest::Program;

// Each test builds its own Program, so nothing carries over between tests. The warning and About
// boxes are modal: the call that opens one returns only after it closes, so every click or key
// meant for the open box is queued first.
class SecondaryWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void warningShowsEveryLineAndReplacesTheLastText() {
        Program p;
        // The blank line must survive and each CRLF must become a single LF, which makes three
        // lines of text. Their height is kept to show that the label shrinks again for the
        // one-line warning.
        p.message->v_Warning("prima riga\r\n\r\nseconda riga");
        QCOMPARE(p.warningTexts.last(), QString("prima riga\n\nseconda riga"));
        QCOMPARE(p.message->LbMessage->pos(), QPoint(40, 32));
        const int threeLines = p.message->LbMessage->height();
        p.message->v_Warning("sola");
        QCOMPARE(p.message->LbMessage->text(), QString("sola"));
        QVERIFY(p.message->LbMessage->height() < threeLines);
    }

    void warningCannotBeResizedOrEscaped() {
        Program p;
        QCOMPARE(p.message->minimumSize(), QSize(400, 300));
        QCOMPARE(p.message->maximumSize(), QSize(400, 300));
        QVERIFY(!(p.message->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(p.message->windowFlags() & Qt::WindowSystemMenuHint));
        // With the fixture's closer stopped, only the queued lambda below can end the box, so its
        // Escape and close() really meet an open window.
        p.warningCloser.stop();
        bool stillOpenAfterEscape = false;
        // Queued before v_Warning because that call blocks. The lambda runs inside the box's own
        // event loop, and the captured flag outlives it.
        QTimer::singleShot(20, [&] {
            QTest::keyClick(p.message, Qt::Key_Escape);
            p.message->close();
            stillOpenAfterEscape = p.message->isVisible();
            QTest::mouseClick(p.message->BtOk, Qt::LeftButton);
        });
        p.message->v_Warning("x");
        QVERIFY(stillOpenAfterEscape);
        QVERIFY(!p.message->isVisible());
    }

    void warningTilesItsBackground() {
        Program p;
        p.message->resize(400, 300);
        p.message->grab();
        // Both divisions round up, so a partly covered edge still counts as a tile. With a bare
        // 400 x 300 frame that is 527 / 128 = 4 across and 363 / 64 = 5 down, 20 tiles.
        QCOMPARE(p.message->TilesPainted(), (p.message->frameGeometry().width() + 127) / 128 *
                                                ((p.message->frameGeometry().height() + 63) / 64));
        QCOMPARE(p.message->Image1->geometry(), QRect(244, 175, 128, 64));
    }

    void aboutBoxShowsTheVersionOnce() {
        Program p;
        QCOMPARE(p.licenza->LbVersione->text(), QString("Versione: 1.1.3 del 3/3/2008"));
        // Two openings, because a box that added its version text on every showing would pass
        // after one.
        for (int i = 0; i < 2; ++i) {
            QTimer::singleShot(10, [&] { QTest::mouseClick(p.licenza->BtOk, Qt::LeftButton); });
            QTest::mouseClick(p.main->LbTitolo, Qt::LeftButton);
        }
        QCOMPARE(p.licenza->LbVersione->text(), QString("Versione: 1.1.3 del 3/3/2008"));
        QCOMPARE(p.licenza->LbSito->text(), "www: " + Numerella::AuthorWebAddress());
        QCOMPARE(p.licenza->LbMail->toolTip(), "mailto:" + Numerella::AuthorMailAddress());
    }

    void linksGoToTheDesktopOnlyFromLabels() {
        Program p;
        QStringList opened;
        // Replaces the desktop call with a recorder, so the test sees the exact links and starts
        // no browser or mail program.
        p.licenza->openUrl = [&](const QString& url) { opened << url; };
        p.InModal(
            p.licenza,
            [&] {
                QTest::mouseClick(p.licenza->LbSito, Qt::LeftButton);
                QTest::mouseClick(p.licenza->LbMail, Qt::LeftButton);
                // Calls the handler with a button as its sender. It must open nothing, so the list
                // below still has two entries.
                p.licenza->UrlMailClick(p.licenza->BtOk);
                QTest::mouseClick(p.licenza->BtOk, Qt::LeftButton);
            },
            p.main->LbTitolo);
        QCOMPARE(opened, QStringList({Numerella::AuthorWebAddress(),
                                      "mailto:" + Numerella::AuthorMailAddress()}));
    }

    void aboutBoxWithoutAVersionShowsTheReadersAnswer() {
        // A reader that returns nullopt makes "No su" appear where the version would stand, while
        // the date after it stays.
        Numerella::TVersionInfo none([](const std::string&) { return std::nullopt; });
        Numerella::TFrmLicenza box(nullptr, none, Numerella::Ui::Scaler(1.0));
        QCOMPARE(box.LbVersione->text(), QString("Versione: No su del 3/3/2008"));
    }

    void secondaryWindowsCarryTheirCaptions() {
        Program p;
        QCOMPARE(p.setup->windowTitle(), QString("Setup (impostazioni)"));
        QCOMPARE(p.training->windowTitle(), QString("Training (allenamento - ripasso)"));
        QCOMPARE(p.licenza->windowTitle(), QString("Numerella"));
        QCOMPARE(p.message->windowTitle(), QString("Messaggio"));
    }
};

QTEST_MAIN(SecondaryWindowsTest)
#include "SecondaryWindowsTest.moc"
