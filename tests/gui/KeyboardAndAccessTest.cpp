// The program without a mouse: Enter on buttons, where the focus goes, the hall-of-fame
// page as a trap for Tab, arrows that answer; and what assistive technology sees.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPlainTextEdit>
#include <QToolButton>

#include "Asked.h"
#include "WindowFixture.h"

using Numerella::Ui::TPanel;
using NumerellaTest::Program;

// Test slots each build their own Program, send key or mouse events to its widgets, and then check
// the focus, the session settings, the rules or the bytes of a file. Where
// QApplication::focusWidget() is read, the window is first activated and waited for, because that
// call gives null while no window of the program is active. The other focus checks ask
// p.main->focusWidget(), which also answers for an inactive window.
class KeyboardAndAccessTest : public QObject {
    Q_OBJECT

  private slots:
    void enterPressesTheFocusedButton() {
        Program p;
        p.main->BtHall->setFocus();
        QTest::keyClick(p.main->BtHall, Qt::Key_Return);
        QVERIFY(p.main->HallPageOpen());
        p.main->BtTorna->setFocus();
        // Key_Enter is the keypad key and Key_Return the main one; Qt tells them apart, so opening
        // and closing try one each.
        QTest::keyClick(p.main->BtTorna, Qt::Key_Enter);
        QVERIFY(!p.main->HallPageOpen());
        // In a dialog too: Enter on "NO" leaves the setup with NO.
        p.InSetup([&](Numerella::TFrmSetup* d) {
            // The 9 must differ from the 4 checked below, or the test would pass even if NO stored
            // the field.
            d->LbeTabMax->setText("9");
            d->BtEsci->setFocus();
            QTest::keyClick(d->BtEsci, Qt::Key_Return);
        });
        QCOMPARE(p.program->GetSession().Impostazioni().TabellinaMax, 4);
    }

    void theEndOfAGameFocusesAnotherGame() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        p.main->BtStop->setFocus();
        QTest::keyClick(p.main->BtStop, Qt::Key_Space);
        QVERIFY(p.main->Rules().Interrotto());
        // Calling the slot by hand supplies that tick without waiting for a real timer.
        p.main->Rules().Timer1Timer();  // Stop is handled at the next tick
        QVERIFY(p.main->PnMemo->isVisible());
        QCOMPARE(p.main->focusWidget(), static_cast<QWidget*>(p.main->BtAltra));
    }

    void theHallOfFamePageKeepsTheFocusToItself() {
        Program p;
        QTest::mouseClick(p.main->BtHall, Qt::LeftButton);
        QSet<QWidget*> reached;
        // Eight rounds go more than twice round a ring of three, so a fourth stop would show up in
        // the set, while repeats vanish in it. Memo2 must also let Tab out: a text box that kept
        // the key would leave the set with too few members.
        for (int i = 0; i < 8; ++i) {
            reached << p.main->focusWidget();
            QTest::keyClick(p.main->focusWidget(), Qt::Key_Tab);
        }
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(reached, (QSet<QWidget*>{p.main->Memo2, p.main->BtCancella, p.main->BtTorna}));
        QVERIFY(!p.main->BtOK->isEnabled());  // covered: Space cannot press it either
        QTest::mouseClick(p.main->BtTorna, Qt::LeftButton);
        QVERIFY(p.main->BtOK->isEnabled());
    }

    void anArrowThatAnswersIsNotAlsoTheButtons() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        p.main->BtStop->setFocus();
        // The digits go to the focused button, not to an answer box: a product of 12 arrives there
        // as 1, then 2.
        QTest::keyClicks(p.main->BtStop, QString::number(p.Product()));
        // Qt's buttons use the arrows to move the focus to a neighbour. Here Down must count as
        // the answer and leave the focus where it was.
        QTest::keyClick(p.main->BtStop, Qt::Key_Down);
        QCOMPARE(p.main->Rules().Conta(), 1);
        QCOMPARE(p.main->focusWidget(), static_cast<QWidget*>(p.main->BtStop));
    }

    void tilesArePressedThroughAssistiveTechnology() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        TPanel* tile = p.Tile(p.Product());
        // Qt's accessibility cache owns these interfaces, so the test does not delete them.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(tile);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), QString::number(p.Product()));
        QVERIFY(a->actionInterface());
        QVERIFY(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // doAction() returns nothing, so the press is proved by the count going to 1.
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(p.main->Rules().Conta(), 1);
        // The counter says the outcome in words as well as in colour.
        QAccessibleInterface* counter =
            QAccessible::queryAccessibleInterface(p.main->Pannello("PnConta1"));
        QCOMPARE(counter->role(), QAccessible::StaticText);
        QCOMPARE(counter->text(QAccessible::Description), QString("giusta"));
        // One answer has been given, so the second counter must still have no description.
        QCOMPARE(QAccessible::queryAccessibleInterface(p.main->Pannello("PnConta2"))
                     ->text(QAccessible::Description),
                 QString());
        // A disabled tile offers nothing to press.
        QAccessibleInterface* off = QAccessible::queryAccessibleInterface(p.Tile(100));
        QVERIFY(off->actionInterface()->actionNames().isEmpty());
    }

    void theLoudspeakersTakeTheFocusAndSpaceTogglesThem() {
        Program p;
        // TabFocus is one bit of the policy: StrongFocus passes this test, ClickFocus alone does
        // not.
        QVERIFY(p.main->BtsPlayOn->focusPolicy() & Qt::TabFocus);
        p.main->BtsPlayOn->setFocus();
        QTest::keyClick(p.main->BtsPlayOn, Qt::Key_Space);
        QVERIFY(p.program->GetSession().Impostazioni().SuonaMusica);
    }

    // The focus follows to the loudspeaker now shown: Space, Space is off and on again.
    void spaceTwiceTogglesTheMusicOffAndOnAgain() {
        Program p({}, true);
        p.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.main));
        QVERIFY(p.program->GetSession().Impostazioni().SuonaMusica);
        p.main->BtsPlayOff->setFocus();
        // The key goes to whichever widget has the focus now, so the second Space works only if
        // the first one moved the focus to BtsPlayOn.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!p.program->GetSession().Impostazioni().SuonaMusica);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.main->BtsPlayOn));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(p.program->GetSession().Impostazioni().SuonaMusica);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.main->BtsPlayOff));
        QCOMPARE(p.sound->calls.back(), std::string("soundtrack:suoni\\musica1.wav"));
    }

    // A focused loudspeaker looks different from one without the focus.
    void aFocusedLoudspeakerShowsAFocusMark() {
        Program p({}, true);
        p.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.main));
        // The focus is parked on the name box so that the first picture shows the loudspeaker
        // without it.
        p.main->LbeNome->setFocus();
        // QImage compares by content with !=, which QPixmap does not offer.
        const QImage without = p.main->BtsPlayOff->grab().toImage();
        p.main->BtsPlayOff->setFocus();
        const QImage with = p.main->BtsPlayOff->grab().toImage();
        QVERIFY(without != with);
    }

    // A name typed at once goes into the name box, and Enter signs in.
    void aNameTypedAtOnceSignsInWithEnter() {
        Program p;
        p.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.main));
        // Nothing here sets the focus: the window must have put it on the name box by itself.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.main->LbeNome));
        QTest::keyClicks(QApplication::focusWidget(), "Bea");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(p.main->CurrentScreen(), Numerella::Screen::Greeting);
        QVERIFY(p.Bytes("Numerella.Ini").contains("LastPlayer=Bea"));
    }

    void theAboutBoxOpensFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        // The cast matches the int column; QFETCH must name that same type.
        QTest::newRow("F1") << int(Qt::Key_F1);
        QTest::newRow("Enter on the title") << int(Qt::Key_Return);
        QTest::newRow("Space on the title") << int(Qt::Key_Space);
    }
    void theAboutBoxOpensFromTheKeyboard() {
        QFETCH(int, key);
        Program p;
        p.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.main));
        bool opened = false;
        // If the box runs a modal loop, keyClick does not return until it closes, so the closing
        // has to come from a timer firing inside that loop. Ticks before the box is visible do
        // nothing.
        QTimer closer;  // closes the About box whenever it is up
        connect(&closer, &QTimer::timeout, [&] {
            if (p.licenza->isVisible()) {
                opened = true;
                p.licenza->reject();
            }
        });
        closer.start(5);
        p.main->LbTitolo->setFocus();
        QTest::keyClick(key == Qt::Key_F1 ? static_cast<QWidget*>(p.main) : p.main->LbTitolo,
                        static_cast<Qt::Key>(key));
        // This keeps the event loop running while it waits, so a box that opens only after the key
        // press returns is still caught.
        QTRY_VERIFY(opened);
    }

    void emptyingTheHallOfFameIsAskedFirst() {
        Program p;
        SavedHallOfFameOf(p.program->GetSession())
            .Add(Numerella::HallOfFameLine::Of("Anna", 38047.5, "12:00:00", 150));
        QVERIFY(!SavedHallOfFameOf(p.program->GetSession()).Save());
        // These bytes are the baseline: after "No" the file must match them exactly.
        const QByteArray before = p.Bytes("Numerella.HoF");
        QTest::mouseClick(p.main->BtHall, Qt::LeftButton);
        // The answer is set before the click, since the question is asked during it.
        p.answer = "No";
        QTest::mouseClick(p.main->BtCancella, Qt::LeftButton);
        QCOMPARE(p.questions, QStringList({"Vuoi davvero cancellare la hall of fame?"}));
        QCOMPARE(p.main->ListaHoF().Count(), size_t(1));
        QCOMPARE(p.Bytes("Numerella.HoF"), before);
        QVERIFY(!p.main->Memo2->toPlainText().isEmpty());
        p.answer = QString::fromUtf8("Sì");
        QTest::mouseClick(p.main->BtCancella, Qt::LeftButton);
        // After a yes both copies must be empty, the list in memory and the file.
        QCOMPARE(p.main->ListaHoF().Count(), size_t(0));
        QCOMPARE(p.Bytes("Numerella.HoF"), QByteArray());
    }
};

// The moc include is needed because a class with Q_OBJECT is defined in this .cpp and not in a
// header.
QTEST_MAIN(KeyboardAndAccessTest)
#include "KeyboardAndAccessTest.moc"
