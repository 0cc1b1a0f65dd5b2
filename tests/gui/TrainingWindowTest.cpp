// The training window, driven by mouse and keyboard through the main window's buttons.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>

#include "WindowFixture.h"

using Numerella::TFrmTraining;
using Numerella::Ui::TPanel;
using NumerellaTest::Program;

namespace {

// Start-up settings with a remembered player. With this name in the box the training window opens
// directly, without the question that withNoNameTheNameIsAskedFirst covers.
const QByteArray kAnna = "[GIOCATORI]\r\nLastPlayer=Anna\r\n";

// Chooses the table at a list position with the keyboard, as a child without a mouse:
// the list opens, the arrows move through it and Enter takes the entry.
void Choose(TFrmTraining* w, int position) {
    // Alt+Down opens the list, and the keys that follow go to the list's own view. The test waits
    // until that is visible, since keys sent earlier could be lost.
    w->ComboBox1->setFocus();
    QTest::keyClick(w->ComboBox1, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* list = w->ComboBox1->view();
    QTRY_VERIFY(list->isVisible());
    // Home makes the position count from the first entry, whatever was current before. Position 0
    // is table 2, so position 8 is table 10.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < position; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
    }
    QTest::keyClick(list, Qt::Key_Return);
}

// Counts the rows PnTab0 to PnTab10 that are on screen now, from 0 to 11. isVisible() is also
// false for a row whose window is closed, so this is useful only while training is open.
int VisibleRows(TFrmTraining* w) {
    int n = 0;
    for (int i = 0; i <= 10; ++i) {
        n += w->Pannello(QString("PnTab%1").arg(i))->isVisible() ? 1 : 0;
    }
    return n;
}

}  // namespace

// InTraining opens the window through a button of the main window and runs the lambda while it is
// open. The lambda has to finish with BtOK. Labels and log files can still be read afterwards,
// because the window object lives as long as its Program.
class TrainingWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void theRegistryHoldsRowsThenTiles() {
        Program p;
        // Eleven rows take places 0 to 10 and ten tiles places 11 to 20, 21 in all. PnNumero0 is a
        // member of its own outside this list, so looking it up by name gives null.
        const auto& all = p.training->Pannelli();
        QCOMPARE(all.size(), size_t(21));
        QCOMPARE(all.front().first, QString("PnTab0"));
        QCOMPARE(all[10].first, QString("PnTab10"));
        QCOMPARE(all[11].first, QString("PnNumero1"));
        QCOMPARE(all.back().first, QString("PnNumero10"));
        // The lookup ignores the case of the first letter: both spellings must give the same
        // panel.
        QCOMPARE(p.training->Pannello("pnNumero3"), p.training->Pannello("PnNumero3"));
        QVERIFY(!p.training->Pannello("PnNumero0"));
    }

    void rowsAndTilesOfTablesTwoAndTen_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QColor>("row0");
        QTest::addColumn<QColor>("row10");
        QTest::addColumn<QString>("tile10");
        // The colours fit a red of 9 * (table + row): 9 * 2 = 18 and 9 * 12 = 108 here, 90 and 180
        // for table 10. Green climbs from 125 to 245 down the rows, and blue changes only with the
        // table. Tile texts are padded to three characters, hence the space before 20.
        QTest::newRow("table 2") << 0 << QColor(18, 125, 243) << QColor(108, 245, 243) << " 20";
        QTest::newRow("table 10") << 8 << QColor(90, 125, 195) << QColor(180, 245, 195) << "100";
    }
    void rowsAndTilesOfTablesTwoAndTen() {
        QFETCH(int, position);
        QFETCH(QColor, row0);
        QFETCH(QColor, row10);
        QFETCH(QString, tile10);
        Program p("[GIOCATORI]\r\nLastPlayer=Anna\r\n[PARAMETRI]\r\nTabellinaMax=10\r\n");
        QStringList entries;
        p.InTraining([&](TFrmTraining* w) {
            for (int i = 0; i < w->ComboBox1->count(); ++i) {
                entries << w->ComboBox1->itemText(i);
            }
            Choose(w, position);
            QCOMPARE(w->Pannello("PnTab0")->geometry(), QRect(40, 60, 185, 28));
            // Ten steps from 60 to 370 put the rows 31 apart, which leaves 3 between rows 28 high.
            QCOMPARE(w->Pannello("PnTab10")->geometry(), QRect(40, 370, 185, 28));
            QCOMPARE(w->Pannello("PnTab0")->Colour(), row0);
            QCOMPARE(w->Pannello("PnTab10")->Colour(), row10);
            QCOMPARE(w->PnNumero0->geometry(), QRect(366, 120, 38, 38));
            QCOMPARE(w->Pannello("PnNumero1")->geometry(), QRect(408, 120, 38, 38));
            // Tiles are 38 wide and 42 apart, so the tenth lies in the first one's column and
            // three lines lower: 120 + 3 * 42 = 246.
            QCOMPARE(w->Pannello("PnNumero10")->geometry(), QRect(408, 246, 38, 38));
            QCOMPARE(w->Pannello("PnNumero10")->text(), tile10);
            QVERIFY(w->Pannello("PnNumero10")->isVisible());
            QCOMPARE(VisibleRows(w), 10);  // the answer's row is hidden
            QTest::mouseClick(w->BtOK, Qt::LeftButton);
        });
        QCOMPARE(entries.size(), 9);
        QCOMPARE(entries.front(), QString("Tabellina del  2"));
        QCOMPARE(entries.back(), QString("Tabellina del 10"));
    }

    void theRevealShowsTheRowsInOrder() {
        Program p(kAnna);  // training is filed under a name
        QList<int> shown;
        // The hook is called at each pause of the window with its length. Only the 0.04 pauses
        // belong to the reveal, so the others are left out of the count.
        p.onTrainingWait = [&](double s) {
            if (s == 0.04) {
                shown << VisibleRows(p.training);
            }
        };
        p.InTraining([&](TFrmTraining* w) {
            Choose(w, 1);
            QTest::mouseClick(w->BtOK, Qt::LeftButton);
        });
        // One more row at each pause, up to all eleven. The answer's row is hidden only after
        // that, which is why a finished question shows ten.
        QCOMPARE(shown, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    }

    void aRightAnswerByMouseIsCountedShownAndLogged() {
        Program p("[GIOCATORI]\r\nLastPlayer=Bruno\r\n");
        QString verdict, counter;
        p.InTraining([&](TFrmTraining* w) {
            Choose(w, 2);  // table 4
            // The test cannot know the question in advance, so it asks the rules for the missing
            // factor and clicks that tile. Factor 0 needs its own case because PnNumero0 is not
            // found by name.
            const int f2 = w->Rules().Fattore2();
            QTest::mouseClick(f2 == 0 ? w->PnNumero0 : w->Pannello(QString("PnNumero%1").arg(f2)),
                              Qt::LeftButton);
            // Taken while the window is open, straight after the answer, so the front line is this
            // answer's verdict. The same text is then expected in the log.
            verdict = QString::fromStdString(w->Rules().Righe().front());
            counter = w->LbConta->text();
            QTest::mouseClick(w->BtOK, Qt::LeftButton);
        });
        QVERIFY(verdict.endsWith("  - OK!"));
        QCOMPARE(counter, QString("(Risultati esatti: 1)"));
        QCOMPARE(p.training->LbNome->text(), QString("Ripasso di Bruno"));
        const QStringList logs = QDir(p.dir.path()).entryList({"Training-Bruno-*.log"});
        QCOMPARE(logs.size(), 1);
        QFile log(p.dir.filePath(logs.front()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log holds the verdict and a closing rule of 20 underscores, each ended by CRLF. It
        // is read after BtOK, when the session is over.
        QCOMPARE(log.readAll(), (verdict + "\r\n" + QString(20, '_') + "\r\n").toLatin1());
    }

    // The child who signs in trains, not the one of the last run.
    void trainingBelongsToTheChildWhoIsPlaying() {
        Program p(kAnna);
        // The box already holds Anna from the last run. Selecting it makes the typing replace the
        // name instead of adding to it.
        p.main->LbeNome->selectAll();
        QTest::keyClicks(p.main->LbeNome, "Bob");
        QTest::keyClick(p.main->LbeNome, Qt::Key_Return);  // signs in, as OK does
        p.StartGame();
        QTest::mouseClick(p.main->BtStop, Qt::LeftButton);
        p.main->Rules().Timer1Timer();
        p.InTraining(
            [&](TFrmTraining* w) {
                QCOMPARE(w->LbNome->text(), QString("Ripasso di Bob"));
                Choose(w, 1);
                const int f2 = w->Rules().Fattore2();
                QTest::mouseClick(
                    f2 == 0 ? w->PnNumero0 : w->Pannello(QString("PnNumero%1").arg(f2)),
                    Qt::LeftButton);
                QTest::mouseClick(w->BtOK, Qt::LeftButton);
            },
            p.main->BtTraining1);
        // One log in all and one for Bob together prove that no other child got one.
        QCOMPARE(QDir(p.dir.path()).entryList({"Training-*.log"}).size(), 1);
        QCOMPARE(QDir(p.dir.path()).entryList({"Training-Bob-*.log"}).size(), 1);
        QVERIFY(p.Bytes("Progressi-Bob.tsv").contains("Bob\t"));
        // The 3 is the table chosen at position 1.
        QVERIFY(p.Bytes("Progressi-Bob.tsv").contains("\ttraining\t3\t"));
        // The fixture answers "<missing>" for a file that does not exist, so nothing was filed
        // under Anna.
        QCOMPARE(p.Bytes("Progressi-Anna.tsv"), QByteArray("<missing>"));
    }

    // Before anyone signs in, the name in the box trains; with none, the name screen's
    // question comes first and the answers are filed under nobody.
    void withNoNameTheNameIsAskedFirst() {
        Program p;
        // A plain click instead of InTraining, because here the training window must not open. The
        // focus has to return to the name box, where the next keys are typed.
        QTest::mouseClick(p.main->BtTraining, Qt::LeftButton);
        QCOMPARE(p.warningTexts, QStringList({"Chi sei ? (scrivi il tuo nome)"}));
        QVERIFY(!p.training->isVisible());
        QCOMPARE(p.main->focusWidget(), static_cast<QWidget*>(p.main->LbeNome));
        QTest::keyClicks(p.main->LbeNome, "Dea");
        p.InTraining([&](TFrmTraining* w) {
            QCOMPARE(w->LbNome->text(), QString("Ripasso di Dea"));
            QTest::mouseClick(w->BtOK, Qt::LeftButton);
        });
    }

    void theHighlightFollowsRealMouseMoves() {
        Program p(kAnna);  // training is filed under a name
        QList<QColor> seen;
        p.InTraining([&](TFrmTraining* w) {
            Choose(w, 0);
            TPanel* a = w->Pannello("PnNumero1");
            TPanel* b = w->Pannello("PnNumero2");
            // Real moves are sent so that entering one tile also means leaving the other. The four
            // colours seen are the first tile lit, the first restored, the second lit, and the
            // second restored over the background.
            QTest::mouseMove(a, a->rect().center());
            seen << a->Colour();
            QTest::mouseMove(b, b->rect().center());
            seen << a->Colour() << b->Colour();
            QTest::mouseMove(w, QPoint(340, 440));  // the background
            seen << b->Colour();
            QTest::mouseClick(w->BtOK, Qt::LeftButton);
        });
        const QColor hover(176, 176, 255), cream(255, 251, 240);
        QCOMPARE(seen, QList<QColor>({hover, cream, hover, cream}));
    }

    void theStateStaysBetweenOpenings() {
        Program p(kAnna);  // training is filed under a name
        QString question;
        p.InTraining([&](TFrmTraining* w) {
            Choose(w, 3);
            question = w->LbTabe->text();
            QTest::mouseClick(w->BtOK, Qt::LeftButton);
        });
        // The second opening must show the same question, still waiting for its answer. Only the
        // list goes back to no selection, so index -1 does not mean that no table is in use.
        p.InTraining([&](TFrmTraining* w) {
            QCOMPARE(w->LbTabe->text(), question);
            QVERIFY(w->Rules().InAttesa());
            QCOMPARE(w->ComboBox1->currentIndex(), -1);  // "Seleziona la tabellina"
            QTest::mouseClick(w->BtOK, Qt::LeftButton);
        });
    }

    void theReportScreensButtonOpensItToo() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        QTest::mouseClick(p.main->BtStop, Qt::LeftButton);
        p.main->Rules().Timer1Timer();
        // Set only inside the lambda, so the last check fails if the button opens nothing.
        bool opened = false;
        p.InTraining(
            [&](TFrmTraining* w) {
                opened = true;
                QTest::mouseClick(w->BtOK, Qt::LeftButton);
            },
            p.main->BtTraining1);
        QVERIFY(opened);
    }

    void everyControlHasAnAccessibleName() {
        Program p(kAnna);  // training is filed under a name
        QCOMPARE(NumerellaTest::NamelessControls(p.training), QStringList());
    }
};

QTEST_MAIN(TrainingWindowTest)
#include "TrainingWindowTest.moc"
