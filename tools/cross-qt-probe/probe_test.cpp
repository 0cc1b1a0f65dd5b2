// A QtTest test of real widgets driven by mouse and keyboard, run by the windows platform plugin.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Each private slot is one independent test that QtTest finds through the meta-object and runs in
// order of declaration. The widget tests build their own widget on the stack, wait until its
// window is exposed, send it synthetic input and compare the state it ends in, so no state passes
// between them.
class ProbeTest : public QObject {
    Q_OBJECT

  private slots:
    void runsOnTheWindowsPlugin() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    }

    void clickedButtonSignalsOnce() {
        QPushButton button(QStringLiteral("Via!"));
        button.show();
        // A failed QVERIFY returns from the slot, so no click is sent to a window that never
        // appeared.
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The spy records only signals emitted after it is built, so it must come before the
        // click.
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    // QtTest pairs this slot with typedTextReachesTheField by the _data suffix and runs that test
    // once per row.
    void typedTextReachesTheField_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("name") << QStringLiteral("Giulia");
        QTest::newRow("two words") << QStringLiteral("Anna Maria");
        QTest::newRow("digits") << QStringLiteral("56");
    }

    void typedTextReachesTheField() {
        // The name and type must match the column added in the _data slot.
        QFETCH(QString, typed);
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        field.setFocus();
        QTest::keyClicks(&field, typed);
        QCOMPARE(field.text(), typed);
    }

    // QTest types only ASCII by name: an accented letter goes as a key with its text.
    void accentedLetterReachesTheField() {
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(&field, QStringLiteral("Nicol"));
        QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_Ograve, QString(QChar(0xF2)),
                            Qt::NoModifier);
        QCOMPARE(field.text(), QStringLiteral("Nicol\u00F2"));
    }

    void backspaceRemovesTheLastCharacter() {
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(&field, QStringLiteral("42"));
        // The cursor stands after the 2, so "42" becomes "4".
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("4"));
    }
};

QTEST_MAIN(ProbeTest)
#include "probe_test.moc"
