// The setup dialog, driven by mouse and keyboard, and what the main window does with
// what it returns: tiles, markers, timer step, the settings file and the soundtrack.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "Asked.h"
#include "WindowFixture.h"

using Numerella::TFrmSetup;
using NumerellaTest::Program;
namespace Colours = Numerella::Ui::Colours;

namespace {

// Replaces an edit's text as a user does: select everything, then type.
void Retype(QLineEdit* edit, const QString& text) {
    // The keys go straight to the edit, and the first one typed replaces the whole selection.
    // Focus is set first, so moving from one Retype to the next also moves the focus between
    // fields.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty text would send no key at all and leave the old number selected, so
    // Backspace has to delete it.
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(edit, text);
    }
}

void Ok(TFrmSetup* d) {
    QTest::mouseClick(d->BtOK, Qt::LeftButton);
}
// Closes without taking the typed numbers or the music tick; the settings file is written all the
// same.
void No(TFrmSetup* d) {
    QTest::mouseClick(d->BtEsci, Qt::LeftButton);
}

// Looks the edit up by object name, so that a data row can say which field it means; a name that
// matches nothing gives a null pointer.
QLineEdit* EditNamed(TFrmSetup* d, const QString& name) {
    return d->findChild<QLineEdit*>(name);
}

}  // namespace

// Each test builds its own Program, so settings, file and recorded sounds start afresh. The lambda
// given to InSetup works on the open dialog and ends by closing it. Many tests copy what they see
// into locals and compare afterwards, because a failing QCOMPARE returns from the function it
// stands in and would skip the closing click.
class SetupDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void opensWithTheSettingsAndTheMaximumTableFocused() {
        Program p;
        QString segna, tabMax;
        QWidget* focus = nullptr;
        bool musicButton = true;
        // Focus and visibility must be read while the dialog is open: a child of a closed window
        // reports itself as not visible, which would make the check on the music button pass for
        // nothing.
        p.InSetup([&](TFrmSetup* d) {
            segna = d->LbeSegnaTempo->text();
            tabMax = d->LbeTabMax->text();
            focus = d->focusWidget();
            musicButton = d->BtMusica->isVisible();
            Ok(d);
        });
        QCOMPARE(segna, QString("11"));  // the markers shown: LineeSecondi + 1
        QCOMPARE(tabMax, QString("4"));
        QCOMPARE(focus, static_cast<QWidget*>(p.setup->LbeTabMax));
        QVERIFY(!musicButton);  // the soundtrack is off (no file beside the test)
        // OK takes the extra marker off again: 11 shown, 10 stored. Opening the dialog and
        // pressing OK must not shift the number.
        QCOMPARE(p.program->GetSession().Impostazioni().LineeSecondi, 10);
    }

    // Qt Test runs the slot of the same name once for each row. The fallback is an end of the
    // field's own range, not the stored number: the maximum starts at 4 yet falls back to 10,
    // while the other three fall back to their lowest value.
    void anEditEmptiedOrHoldingLettersShowsItsFallback_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("minimum emptied") << "LbeTabMin"
                                         << ""
                                         << "2";
        QTest::newRow("maximum emptied") << "LbeTabMax"
                                         << ""
                                         << "10";
        QTest::newRow("seconds emptied") << "LbeTempoMax"
                                         << ""
                                         << "5";
        QTest::newRow("markers emptied") << "LbeSegnaTempo"
                                         << ""
                                         << "7";
        QTest::newRow("minimum letters") << "LbeTabMin"
                                         << "ab"
                                         << "2";
        QTest::newRow("seconds letters") << "LbeTempoMax"
                                         << "dieci"
                                         << "5";
        // On the way to 12 the field holds 1, which is below the lowest 5, so this row also shows
        // that the range is not enforced key by key.
        QTest::newRow("a number stays") << "LbeTempoMax"
                                        << "12"
                                        << "12";
    }
    void anEditEmptiedOrHoldingLettersShowsItsFallback() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Program p;
        QString got;
        // The text is read before the field is left, so the fallback has to appear during typing;
        // NO then keeps it out of the settings.
        p.InSetup([&](TFrmSetup* d) {
            Retype(EditNamed(d, edit), typed);
            got = EditNamed(d, edit)->text();
            No(d);
        });
        QCOMPARE(got, shown);
    }

    void okAppliesTablesMarkersAndTheTimerStep() {
        Program p;
        p.InSetup([&](TFrmSetup* d) {
            Retype(d->LbeTabMin, "2");
            Retype(d->LbeTabMax, "4");
            Retype(d->LbeTempoMax, "20");
            Retype(d->LbeSegnaTempo, "15");
            Ok(d);
        });
        // The settings come with the next game.
        p.SignIn("Anna");
        p.StartGame();
        // 15 markers are 14 steps, and 20000 ms / 14 = 1428.57, cut to 1428.
        QCOMPARE(p.main->Rules().Intervallo(), 1428);  // 20 s / 14 steps, truncated
        QCOMPARE(p.main->Timer1->interval(), 1428);
        // Stop alone does not finish the game; the timer tick after it does, and the report screen
        // then offers BtSetup1, used below to open the dialog.
        p.main->Rules().BtStopClick();
        p.main->Rules().Timer1Timer();  // the game ends on its report
        p.InSetup(
            [&](TFrmSetup* d) {
                Retype(d->LbeSegnaTempo, "7");
                Ok(d);
            },
            p.main->BtSetup1);
        const auto& set = p.program->GetSession().Impostazioni();
        QCOMPARE(set.LineeSecondi, 6);
        // 7 markers typed are 6 steps: PnTim0 carries the 6, and PnTime1 to PnTime6 count down
        // from 5 to 0, which makes the 7 markers asked for.
        QCOMPARE(p.main->PnTim0->text(), QString("- 6"));
        const QColor expected[] = {Colours::kLime,   Colours::kYellow, Colours::kYellow,
                                   Colours::kYellow, Colours::kRed,    Colours::kRed};
        for (int n = 1; n <= 6; ++n) {
            auto* marker = p.main->Pannello(QString("PnTime%1").arg(n));
            QCOMPARE(marker->text(), QString("- %1").arg(6 - n));
            QCOMPARE(marker->Colour(), expected[n - 1]);
        }
        // Markers above the count keep what the 14 steps before gave them.
        QCOMPARE(p.main->Pannello("PnTime14")->text(), QString("- 0"));
        QCOMPARE(p.main->Pannello("PnTime14")->Colour(), Colours::kRed);
        // Each table takes ten tiles, so a maximum of 4 enables tiles 1 to 40. The tiles follow
        // the dialog at once, without a new game.
        for (int n = 1; n <= 100; ++n) {
            auto* tile = p.Tile(n);
            QCOMPARE(tile->isEnabled(), n <= 40);
            QCOMPARE(tile->Colour(), n <= 40 ? Colours::kCream : Colours::kMoneyGreen);
        }
    }

    // The numbers are held to 2-10 for the tables, 5-20 for the seconds and 7-15 for the markers,
    // and the markers are stored less one: 40 typed becomes 15, stored as 14; 1 becomes 7, stored
    // as 6.
    void typedNumbersAreHeldWithinTheRanges_data() {
        QTest::addColumn<QStringList>("typed");  // min, max, seconds, markers
        QTest::addColumn<QList<int>>("held");    // min, max, SecondiMax, LineeSecondi
        QTest::newRow("as typed") << QStringList{"3", "7", "12", "9"} << QList<int>{3, 7, 12, 8};
        QTest::newRow("above") << QStringList{"99", "25", "60", "40"} << QList<int>{10, 10, 20, 14};
        QTest::newRow("below") << QStringList{"0", "0", "1", "1"} << QList<int>{2, 2, 5, 6};
        // A minimum above the maximum comes down to it: 9 and 3 are stored as 3 and 3.
        QTest::newRow("min above max")
            << QStringList{"9", "3", "8", "11"} << QList<int>{3, 3, 8, 10};
    }
    void typedNumbersAreHeldWithinTheRanges() {
        QFETCH(QStringList, typed);
        QFETCH(QList<int>, held);
        Program p;
        p.InSetup([&](TFrmSetup* d) {
            // The maximum goes in first, so in the crossed row the 9 is typed when the 3 is
            // already there.
            Retype(d->LbeTabMax, typed[1]);
            Retype(d->LbeTabMin, typed[0]);
            Retype(d->LbeTempoMax, typed[2]);
            Retype(d->LbeSegnaTempo, typed[3]);
            Ok(d);
        });
        const auto& set = p.program->GetSession().Impostazioni();
        QCOMPARE((QList<int>{set.TabellinaMin, set.TabellinaMax, set.SecondiMax, set.LineeSecondi}),
                 held);
    }

    void theSpinButtonsStepWithinTheirRange() {
        Program p;
        QStringList seen;
        p.InSetup([&](TFrmSetup* d) {
            Retype(d->LbeTabMax, "9");
            QTest::mouseClick(d->UpDnMax->Up, Qt::LeftButton);
            seen << d->LbeTabMax->text();
            QTest::mouseClick(d->UpDnMax->Up, Qt::LeftButton);
            seen << d->LbeTabMax->text();  // no wrap past 10
            // The seconds start at 8, so one step down gives 7; the arrow keys step a field just
            // as its spin buttons do.
            QTest::keyClick(d->LbeTempoMax, Qt::Key_Down);
            seen << d->LbeTempoMax->text();
            Ok(d);
        });
        QCOMPARE(seen, QStringList({"10", "10", "7"}));
        QCOMPARE(p.program->GetSession().Impostazioni().TabellinaMax, 10);
    }

    // What is typed beyond a spin button's range is held to it as the field is left, so
    // the child sees what OK will store.
    void aNumberOutOfRangeIsHeldWhenTheFieldIsLeft() {
        Program p;
        QStringList seen;
        p.InSetup([&](TFrmSetup* d) {
            // Qt delivers focus changes to a field only in the active window. Without this wait,
            // Tab might not count as leaving the field and the number would stay as typed.
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            Retype(d->LbeTempoMax, "999999999");
            QTest::keyClick(d->LbeTempoMax, Qt::Key_Tab);
            seen << d->LbeTempoMax->text();
            Retype(d->LbeSegnaTempo, "0");
            QTest::keyClick(d->LbeSegnaTempo, Qt::Key_Tab);
            seen << d->LbeSegnaTempo->text();
            // A number already within 2-10 must come through the same check unchanged.
            Retype(d->LbeTabMax, "7");
            QTest::keyClick(d->LbeTabMax, Qt::Key_Tab);
            seen << d->LbeTabMax->text();
            Ok(d);
        });
        QCOMPARE(seen, QStringList({"20", "7", "7"}));
    }

    // A hand-edited settings file holding the largest number: the arrows hold at the end
    // of their range instead of stepping past the largest int.
    void theSpinButtonsHoldAtTheirEndsWithAHugeStoredNumber() {
        // The first argument is the text of the settings file the program starts with. The dialog
        // shows the stored number as it is, and the first Up brings it to 10; adding 1 to
        // 2147483647 would overflow, which is undefined for a signed int.
        Program p("[PARAMETRI]\r\nTabellinaMax=2147483647\r\nSecondiMax=-2147483648\r\n");
        QStringList seen;
        p.InSetup([&](TFrmSetup* d) {
            seen << d->LbeTabMax->text();
            QTest::keyClick(d->LbeTabMax, Qt::Key_Up);
            seen << d->LbeTabMax->text();
            No(d);
        });
        QCOMPARE(seen, QStringList({"2147483647", "10"}));
    }

    void noKeepsTheNumbersYetWritesTheFileAndKeepsAChosenSoundtrack() {
        Program p;
        // Stands in for the file dialog and returns a path only when title, folder and name
        // pattern are the expected ones. With a wrong argument it acts as a cancelled choice, and
        // the checks on ColonnaSonora below fail.
        p.setup->chooseFile = [](const QString& title, const QString& folder,
                                 const QString& name) -> std::optional<QString> {
            if (title != "File musicale della colonna sonora" || !folder.endsWith("/suoni") ||
                name != "musica*.*") {
                return std::nullopt;
            }
            return QString("/musica/brano.wav");
        };
        p.InSetup([&](TFrmSetup* d) {
            Retype(d->LbeTabMax, "9");
            // The file button is hidden while the music is off, so the tick has to come before the
            // click on it.
            d->CbMusica1->setFocus();
            QTest::keyClick(d->CbMusica1, Qt::Key_Space);
            QVERIFY(d->BtMusica->isVisible());
            QTest::mouseClick(d->BtMusica, Qt::LeftButton);
            No(d);
        });
        const auto& set = p.program->GetSession().Impostazioni();
        // The 9 is dropped and the 4 from before remains, both in memory and in the file, whereas
        // the chosen path survives NO in both.
        QCOMPARE(set.TabellinaMax, 4);
        QVERIFY(!set.SuonaMusica);  // the tick went with NO
        QCOMPARE(set.ColonnaSonora, std::string("/musica/brano.wav"));
        const QByteArray ini = p.Bytes("Numerella.Ini");
        QVERIFY(ini.contains("TabellinaMax=4\r\n"));
        QVERIFY(ini.contains("ColonnaSonora=/musica/brano.wav\r\n"));
        QCOMPARE(p.sound->Last(), std::string("stop"));  // off: any sound stops
    }

    void theFirstSaveWritesTheSixKeysInOrder() {
        Program p;
        p.InSetup([&](TFrmSetup* d) { d->close(); });  // the title bar's close
        const QByteArray folder = p.dir.path().toUtf8() + "/";
        // The whole file is compared byte for byte, so key order, CRLF line ends and the absence
        // of a Password line are all covered.
        QCOMPARE(p.Bytes("Numerella.Ini"),
                 "[PARAMETRI]\r\nTabellinaMin=2\r\nTabellinaMax=4\r\nSecondiMax=8\r\n"
                 "LineeSecondi=10\r\nSuonaMusica=0\r\nColonnaSonora=" +
                     folder + "suoni\\musica1.wav\r\n");
    }

    void theSoundtrackIsAppliedAgainHoweverTheDialogCloses_data() {
        QTest::addColumn<int>("how");  // 0 OK, 1 NO, 2 title bar
        QTest::newRow("OK") << 0;
        QTest::newRow("NO") << 1;
        QTest::newRow("title bar") << 2;
    }
    void theSoundtrackIsAppliedAgainHoweverTheDialogCloses() {
        QFETCH(int, how);
        // With true as second argument the program starts with its soundtrack on, which accounts
        // for the first recorded call.
        Program p({}, true);
        QVERIFY(p.program->GetSession().Impostazioni().SuonaMusica);
        QCOMPARE(p.sound->calls, std::vector<std::string>({"soundtrack:suoni\\musica1.wav"}));
        p.InSetup(
            [&](TFrmSetup* d) {
                if (how == 0) {
                    Ok(d);
                } else if (how == 1) {
                    No(d);
                } else {
                    d->close();
                }
            },
            nullptr);
        // Nothing was changed in the dialog, yet the soundtrack is asked for a second time, with
        // no stop in between.
        QCOMPARE(p.sound->calls, std::vector<std::string>({"soundtrack:suoni\\musica1.wav",
                                                           "soundtrack:suoni\\musica1.wav"}));
        QVERIFY(p.main->BtsPlayOff->isVisible());
        QVERIFY(!p.main->BtsPlayOn->isVisible());
    }

    void anUnwritableSettingsFileStopsBeforeTheSound() {
        Program p({}, true);
        // Made after the program has started, so only the later save meets the folder and fails.
        QVERIFY(QDir(p.dir.path()).mkdir("Numerella.Ini"));  // a folder in the file's place
        p.InSetup([&](TFrmSetup* d) {
            Retype(d->LbeTabMax, "6");
            Ok(d);
        });
        QCOMPARE(p.errorTexts,
                 QStringList({"Unable to write to " + p.dir.filePath("Numerella.Ini")}));
        QCOMPARE(p.program->GetSession().Impostazioni().TabellinaMax, 6);  // in force all the same
        QVERIFY(p.Tile(60)->isEnabled());
        // The order on closing is settings, file, sound. The failed write ends the sequence after
        // the new maximum is in force and before the second soundtrack call that a normal close
        // makes.
        QCOMPARE(p.sound->calls.size(), size_t(1));  // only the start-up's
    }

    void theReportScreensSetupButtonOpensItToo() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        QTest::mouseClick(p.main->BtStop, Qt::LeftButton);
        p.main->Rules().Timer1Timer();
        QVERIFY(p.main->BtSetup1->isVisible());
        p.InSetup(
            [&](TFrmSetup* d) {
                // Equal ends leave 5 as the only possible first factor, so the check needs no luck
                // with random numbers. For a moment the minimum 5 stands above the old maximum 4,
                // and that must not pull it down.
                Retype(d->LbeTabMin, "5");
                Retype(d->LbeTabMax, "5");
                Ok(d);
            },
            p.main->BtSetup1);
        QTest::mouseClick(p.main->BtAltra, Qt::LeftButton);
        QCOMPARE(p.main->Rules().Fattore1(), 5);  // the new range at once
    }

    void everyControlHasAnAccessibleName() {
        Program p;
        // Comparing lists rather than a count lets a failure name the control at fault.
        QCOMPARE(NumerellaTest::NamelessControls(p.setup), QStringList());
        QCOMPARE(p.setup->LbeTabMin->accessibleName(), QString("Tabellina minima"));
    }

    // At home everything is this PC's: no captions, the password's own caption; a new
    // password is told saved, an empty one keeps the old one and tells nothing.
    void atHomeANewPasswordIsToldSaved_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("a new password") << "maestrina" << QStringList({"Password salvata."});
        QTest::newRow("none typed") << "" << QStringList();
    }
    void atHomeANewPasswordIsToldSaved() {
        QFETCH(QString, typed);
        QFETCH(QStringList, told);
        Program p;
        p.InSetup([&](TFrmSetup* d) {
            QVERIFY(!d->LbDellaClasse->isVisible());
            QVERIFY(!d->LbDiQuestoComputer->isVisible());
            QCOMPARE(d->LbPassword->text(), QString("Password dell'insegnante"));
            // The same place as in the designed layout: the hidden captions take no room.
            QCOMPARE(d->LbeTabMin->geometry(), QRect(254, 30, 47, 33));
            d->LbePassword->setFocus();
            QTest::keyClicks(d->LbePassword, typed);
            QTest::keyClick(d->LbePassword, Qt::Key_Tab);
            QTest::keyClicks(d->LbePassword2, typed);
            Ok(d);
        });
        // The wait matters for the row without a password: an empty list matches at once, so a
        // message arriving late would otherwise go unnoticed.
        QTest::qWait(50);  // the news comes after the rest of Setup's
        QTRY_COMPARE(p.warningTexts, told);
        // The Password key is written only when there is a password; an empty entry leaves the
        // file without it.
        QCOMPARE(p.Bytes("Numerella.Ini").contains("Password="), !typed.isEmpty());
        QCOMPARE(HaPassword(p.program->GetSession()), !typed.isEmpty());
    }

    void theDialogIsLaidOutAsDesigned() {
        Program p;
        QCOMPARE(p.setup->LbeTabMin->geometry(), QRect(254, 30, 47, 33));
        QCOMPARE(p.setup->UpDnSegnaTempo->geometry(), QRect(301, 196, 23, 33));
        QCOMPARE(p.setup->BtOK->geometry(), QRect(422, 276, 53, 33));
        QCOMPARE(p.setup->CbMusica1->text(), QString("Musica ...  "));
        const QLabel* label = p.setup->LbeTempoMaxLabel;
        // QRect::right() is x + width - 1, so the 1 gives the true edge, and the 3 is the gap
        // before the edits' column at 254.
        QCOMPARE(label->geometry().right() + 1 + 3, 254);
        QCOMPARE(label->geometry().center().y(), p.setup->LbeTempoMax->geometry().center().y());
        // grab() forces a paint, which sets the tile count. The division rounds up, so a part tile
        // at the edge counts: a frame of 592 x 363 takes 4 x 3 = 12 tiles of 160 x 160.
        p.setup->resize(592, 363);
        p.setup->grab();
        QCOMPARE(p.setup->TilesPainted(), (p.setup->frameGeometry().width() + 159) / 160 *
                                              ((p.setup->frameGeometry().height() + 159) / 160));
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(SetupDialogTest)
#include "SetupDialogTest.moc"
