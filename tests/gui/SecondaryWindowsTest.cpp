// The warning box, the error box, the question and the About box.
#include <QLabel>
#include <QScrollBar>

#include "ClassFixture.h"
#include "game/GameRules.h"
#include "store/HallOfFame.h"

using Numerella::Ui::TextBox;
using Numerella::Ui::TextRoom;
using NumerellaTest::Program;

namespace {

// What a user sees of a box's text: all of it. The label holds the whole text and is as
// large as the text needs at its width; its room lies within the box, clear of the
// buttons, and shows the whole label or scrolls over all of it; the box lies within the
// screen's available part.
void CheckWholeText(QWidget* box, TextRoom* room, const QString& full,
                    const QList<QWidget*>& buttons) {
    QLabel* label = room->Label();
    QCOMPARE(label->text(), full);
    QCOMPARE(room->widget(), label);
    if (label->wordWrap()) {
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
    } else {
        QVERIFY(label->sizeHint().width() <= label->width());
        QVERIFY(label->sizeHint().height() <= label->height());
    }
    const QRect shown(room->mapTo(box, QPoint(0, 0)), room->size());
    QVERIFY2(box->rect().contains(shown), qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                                         .arg(shown.x())
                                                         .arg(shown.y())
                                                         .arg(shown.width())
                                                         .arg(shown.height())
                                                         .arg(box->width())
                                                         .arg(box->height())));
    for (QWidget* b : buttons) {
        QVERIFY(!shown.intersects(QRect(b->mapTo(box, QPoint(0, 0)), b->size())));
    }
    const QRect screen = Numerella::Ui::ScreenRoom(box);
    QVERIFY2(screen.contains(box->frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4 on %5x%6")
                            .arg(box->frameGeometry().x())
                            .arg(box->frameGeometry().y())
                            .arg(box->frameGeometry().width())
                            .arg(box->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    if (room->size() == label->size()) {
        QVERIFY(!room->verticalScrollBar()->isVisible());
        QVERIFY(!room->horizontalScrollBar()->isVisible());
        return;
    }
    QScrollBar* bar = room->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), label->height() - room->viewport()->height());
    QVERIFY(room->viewport()->width() >= label->width() ||
            room->horizontalScrollBar()->isVisible());
    QCOMPARE(room->focusPolicy(), Qt::StrongFocus);  // the arrow keys scroll it
}

// Runs check on the next box that comes up (the warning box or a standard one), then
// closes it as a user does; the fixture's own closer stands aside meanwhile.
struct NextBox {
    Program& p;
    bool seen = false;
    QTimer poll;
    NextBox(Program& program,
            std::function<void(QWidget*, TextRoom*, const QList<QWidget*>&)> check)
        : p(program) {
        p.warningCloser.stop();
        QObject::connect(&poll, &QTimer::timeout, [this, check] {
            QWidget* up = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<TextBox*>(up)) {
                poll.stop();
                seen = true;
                check(box, box->Room(), {box->Buttons().begin(), box->Buttons().end()});
                QTest::mouseClick(box->Buttons().front(), Qt::LeftButton);
                p.warningCloser.start(5);
            } else if (p.message->isVisible()) {
                poll.stop();
                seen = true;
                check(p.message, p.message->MessageRoom, {p.message->BtOk, p.message->Image1});
                QTest::mouseClick(p.message->BtOk, Qt::LeftButton);
                p.warningCloser.start(5);
            }
        });
        poll.start(5);
    }
    ~NextBox() { p.warningCloser.start(5); }
};

// The standard boxes take the system's font, which a screen of scale x 120 pixels per
// inch makes scale times as large.
struct SystemFontAt {
    QFont before = QApplication::font();
    explicit SystemFontAt(double scale) {
        QFont f = before;
        f.setPointSizeF(before.pointSizeF() * scale);
        QApplication::setFont(f);
    }
    ~SystemFontAt() { QApplication::setFont(before); }
};

// The longest text a box of the program shows: what stands at the lock of the class's
// hall of fame, with the class folder's path, and the files a "Cancella" could not empty,
// one for each PC of a large school, taller than any screen.
QString NonSvuotati(int pcs) {
    std::string text = Numerella::HallOfFame::kNonSvuotati;
    for (int i = 1; i <= pcs; ++i) {
        text += (i > 1 ? ", " : "") + std::string("progressi/aula-") + std::to_string(i) +
                "/Numerella.HoF";
    }
    return Numerella::Ui::FromCp1252(text);
}

}  // namespace

class SecondaryWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void warningShowsEveryLineAndReplacesTheLastText() {
        Program p;
        p.message->v_Warning("prima riga\r\n\r\nseconda riga");
        QCOMPARE(p.warningTexts.last(), QString("prima riga\n\nseconda riga"));
        QCOMPARE(p.message->LbMessage->mapTo(p.message, QPoint(0, 0)), QPoint(40, 32));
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

    // The game's own texts keep the box as designed: 400 x 300, each line one line on
    // screen from 40, 32, OK and the picture in their places.
    void theCorrectionKeepsTheDesignedBox_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QByteArray>("text");
        for (const double scale : {1.0, 2.0}) {
            const QByteArray at = QByteArray::number(scale);
            QTest::newRow("timeout 10 x 10, scale " + at)
                << scale
                << QByteArray("ATTENZIONE\r\n\r\nIl risultato corretto \xE8 10 * 10 = 100");
            QTest::newRow("wrong 10 x 10, scale " + at)
                << scale
                << QByteArray("ATTENZIONE\r\n\r\nIl risultato corretto \xE8 \r\n\r\n10 * 10 = 100");
            QTest::newRow("wrong 5 x 0, scale " + at)
                << scale
                << QByteArray("ATTENZIONE\r\n\r\nIl risultato corretto \xE8 \r\n\r\n5 * 0 = 0");
            QTest::newRow("a name asked, scale " + at)
                << scale << QByteArray("Chi sei ? (scrivi il tuo nome)");
        }
    }
    void theCorrectionKeepsTheDesignedBox() {
        QFETCH(double, scale);
        QFETCH(QByteArray, text);
        Program p({}, false, {}, scale);
        const Numerella::Ui::Scaler s(scale);
        bool seen = false;
        p.warningCloser.stop();
        const auto check = [&] {
            QCOMPARE(p.message->frameGeometry().size(), QSize(s(400), s(300)));
            QCOMPARE(p.message->minimumSize(), p.message->maximumSize());
            QVERIFY(!p.message->LbMessage->wordWrap());
            QCOMPARE(p.message->LbMessage->size(), p.message->LbMessage->sizeHint());
            QCOMPARE(p.message->LbMessage->mapTo(p.message, QPoint(0, 0)), QPoint(s(40), s(32)));
            QCOMPARE(p.message->BtOk->pos(), QPoint(s(176), s(208)));
            QCOMPARE(p.message->Image1->pos(), QPoint(s(244), s(175)));
            CheckWholeText(p.message, p.message->MessageRoom, p.message->LbMessage->text(),
                           {p.message->BtOk});
        };
        QTimer::singleShot(20, [&] {
            seen = true;
            check();
            QTest::mouseClick(p.message->BtOk, Qt::LeftButton);
        });
        p.message->v_Warning(text.toStdString());
        QVERIFY(seen);
        p.warningCloser.start(5);
    }

    // The trial's fault: at a class PC whose folder went, "Classe" tells why it stays
    // shut, and the warning box shows every word of it, at either scale.
    void theWarningBoxShowsAllOfAClassText_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }
    void theWarningBoxShowsAllOfAClassText() {
        QFETCH(double, scale);
        NumerellaTest::ClassFolder c;
        Program p({}, false, c.path, scale);
        NumerellaTest::SetPassword(p, "maestrina");
        p.Door();
        int asked = 0;
        NumerellaTest::AnswerPassword(QString("maestrina"), &asked);
        QVERIFY(NumerellaTest::OpenClasse(p));
        p.main->findChild<Numerella::TFrmClasse*>("FrmClasse")->close();
        QVERIFY(QDir().rename(c.path, c.dir.path() + "/via"));
        const QString told = QString::fromLatin1(Numerella::Session::kPasswordNonLeggibile);
        NextBox next(p, [&](QWidget* box, TextRoom* room, const QList<QWidget*>& buttons) {
            QCOMPARE(box, static_cast<QWidget*>(p.message));
            QVERIFY(p.message->LbMessage->wordWrap());
            CheckWholeText(box, room, told, buttons);
        });
        QTest::mouseClick(p.main->BtClasse, Qt::LeftButton);
        p.Door();
        QTRY_VERIFY(next.seen);
    }

    // The longest text of the program in the error box: what stands at the lock of the
    // class's hall of fame, in a class folder deep in a school's share, after a game.
    void theErrorBoxShowsAllOfTheLongestText_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }
    void theErrorBoxShowsAllOfTheLongestText() {
        QFETCH(double, scale);
        QTemporaryDir share;
        const QString folder = share.path() +
                               "/Scuola primaria statale Giovanni Pascoli/Anno scolastico "
                               "2026-2027/Classe terza sezione B (maestra Rossi)/Numerella/";
        QVERIFY(QDir().mkpath(folder + "progressi"));
        Numerella::ClassRoot::Mark(folder.toStdString());
        QVERIFY(QDir().mkpath(folder + "Numerella.HoF.lock"));  // a folder in the lock's place
        SystemFontAt font(scale);
        Program p({}, false, folder, scale);
        const QString told = Numerella::Ui::FromCp1252(
            std::string(Numerella::HallOfFame::kBloccoNonValido) + Numerella::Ui::ToCp1252(folder) +
            "Numerella.HoF.lock" + Numerella::HallOfFame::kBloccoDaTogliere);
        NextBox next(p, [&](QWidget* box, TextRoom* room, const QList<QWidget*>& buttons) {
            QVERIFY(qobject_cast<TextBox*>(box));
            QCOMPARE(box->windowTitle(), QString("Numerella"));
            QVERIFY(room->Label()->wordWrap());
            CheckWholeText(box, room, told, buttons);
        });
        p.SignIn("Giulia");
        NumerellaTest::PlayAGame(p);
        p.Door();
        QTRY_VERIFY(next.seen);
    }

    // "Cancella" asks in a box of the program: its whole question, "No" for Enter.
    void theQuestionShowsItsWholeText_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }
    void theQuestionShowsItsWholeText() {
        QFETCH(double, scale);
        SystemFontAt font(scale);
        Program p({}, false, {}, scale);
        QTest::mouseClick(p.main->BtHall, Qt::LeftButton);
        NextBox next(p, [&](QWidget* box, TextRoom* room, const QList<QWidget*>& buttons) {
            QCOMPARE(box->objectName(), QString("ConfermaCancella"));
            CheckWholeText(box, room, QString("Vuoi davvero cancellare la hall of fame?"), buttons);
            auto* question = static_cast<TextBox*>(box);
            QCOMPARE(question->Buttons().size(), 2);
            QCOMPARE(question->Buttons()[1]->text(), QString("No"));
            QVERIFY(question->Buttons()[1]->isDefault());
            QCOMPARE(box->focusWidget(), static_cast<QWidget*>(question->Buttons()[1]));
        });
        QTest::mouseClick(p.main->BtCancella, Qt::LeftButton);
        QTRY_VERIFY(next.seen);
    }

    // A text taller than the screen: each box grows to the screen's available part and
    // scrolls over the rest, at either scale.
    void aTextTallerThanTheScreenScrolls_data() {
        QTest::addColumn<bool>("warningBox");
        QTest::addColumn<double>("scale");
        for (const double scale : {1.0, 2.0}) {
            const QByteArray at = QByteArray::number(scale);
            QTest::newRow("warning box, scale " + at) << true << scale;
            QTest::newRow("error box, scale " + at) << false << scale;
        }
    }
    void aTextTallerThanTheScreenScrolls() {
        QFETCH(bool, warningBox);
        QFETCH(double, scale);
        SystemFontAt font(scale);
        Program p({}, false, {}, scale);
        const QString text = NonSvuotati(400);
        NextBox next(p, [&](QWidget* box, TextRoom* room, const QList<QWidget*>& buttons) {
            QVERIFY(room->size() != room->Label()->size());
            QCOMPARE(box->frameGeometry().height(), Numerella::Ui::ScreenRoom(box).height());
            CheckWholeText(box, room, text, buttons);
        });
        if (warningBox) {
            p.message->v_Warning(Numerella::Ui::ToCp1252(text));
        } else {
            p.main->ShowError(Numerella::Ui::ToCp1252(text));
        }
        QVERIFY(next.seen);
        // The next short text brings the designed box back.
        if (warningBox) {
            p.message->v_Warning("sola");
            const Numerella::Ui::Scaler s(scale);
            QCOMPARE(p.message->frameGeometry().size(), QSize(s(400), s(300)));
            QCOMPARE(p.message->BtOk->pos(), QPoint(s(176), s(208)));
        }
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
