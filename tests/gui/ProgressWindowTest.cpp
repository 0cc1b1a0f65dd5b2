// The progress window: what a game writes shows in the grid, by colour and by symbol,
// read by keyboard and by a screen reader; the most missed facts; the export.
#include <QAccessible>
#include <QListWidget>
#include <QTableWidget>

#include "WindowFixture.h"
#include "store/ProgressRecord.h"
#include "support/MyPro.h"

#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include "windows/ProgressWindow.h"

using Numerella::Attempt;
using Numerella::Esito;
using Numerella::Padronanza;
using Numerella::TFrmProgressi;
using NumerellaTest::Program;

namespace {

// 1 March 2004, 19:05:07.
constexpr double kWhen = 38047.0 + (19 * 3600 + 5 * 60 + 7) / 86400.0;

void Write(Program& p, const std::string& who, int a, int b, Esito e, std::int64_t ms,
           double when = kWhen) {
    Numerella::ProgressRecord record(p.dir.path().toStdString() + "/");
    Attempt t{who, when, false, a, b, std::nullopt, e, ms};
    if (e != Esito::Scaduta) {
        t.answer = e == Esito::Giusta ? a * b : 0;
    }
    QVERIFY(!record.Append(t));
}

}  // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void aGamesAnswersShowInTheGrid() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        const int a = p.main->Rules().Fattore1(), b = p.main->Rules().Fattore2();
        p.ClickProduct();
        QTest::mouseClick(p.main->BtStop, Qt::LeftButton);
        p.main->Rules().Timer1Timer();
        QVERIFY(p.main->BtProgressi1->isVisible());
        QString cell, tip;
        QColor colour;
        p.InModal(
            p.program->FrmProgressi(),
            [&] {
                QTableWidget* g = p.program->FrmProgressi()->Griglia;
                QTableWidgetItem* item = g->item(a - 2, b);
                cell = item->text();
                tip = item->toolTip();
                colour = item->background().color();
                QTest::mouseClick(p.program->FrmProgressi()->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi1);
        QCOMPARE(cell, QString("%1 %2").arg(a * b).arg(TFrmProgressi::Simbolo(Padronanza::Sicura)));
        QCOMPARE(colour, TFrmProgressi::Colore(Padronanza::Sicura));
        QVERIFY(tip.contains("Tentativi 1, giuste 1"));
    }

    // What the session read of a child is kept: a whole game and the progress window after
    // it read the record no more, and a name typed key by key reads each name at most once.
    void aGameAndTheWindowAfterItReadNothing() {
        Program p;
        QTest::keyClicks(p.main->LbeNome, "Anna");
        QTRY_VERIFY(p.main->BtSuMisura->toolTip().startsWith("Niente"));
        const std::size_t typed = Numerella::ProgressRecord::FileReads();
        QTest::keyClick(p.main->LbeNome, Qt::Key_Backspace);
        QTest::keyClicks(p.main->LbeNome, "a");
        QTRY_VERIFY(!p.main->BtSuMisura->toolTip().isEmpty());
        QCOMPARE(Numerella::ProgressRecord::FileReads(), typed);  // "Ann", "Anna" held
        QTest::mouseClick(p.main->BtOK, Qt::LeftButton);
        p.StartGame();
        for (int q = 0; q < 10; ++q) {
            p.ClickProduct();
        }
        QCOMPARE(p.main->CurrentScreen(), Numerella::Screen::Report);
        bool shown = false;
        p.InModal(
            p.program->FrmProgressi(),
            [&] {
                shown = p.program->FrmProgressi()->windowTitle() == "Progressi di Anna";
                QTest::mouseClick(p.program->FrmProgressi()->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi1);
        QVERIFY(shown);
        QCOMPARE(Numerella::ProgressRecord::FileReads(), typed);
        QCOMPARE(p.program->GetSession()
                     .Progress("Anna")
                     .Fact(p.main->Rules().Fattore1(), p.main->Rules().Fattore2())
                     .right,
                 std::size_t(1));
    }

    void theGridReadsWithoutColourAndByKeyboard() {
        Program p;
        Write(p, "Bea", 7, 8, Esito::Sbagliata, 0);
        Write(p, "Bea", 7, 8, Esito::Scaduta, 8000);
        Write(p, "Bea", 6, 6, Esito::Giusta, 6500);
        TFrmProgressi* w = p.program->FrmProgressi();
        w->Carica("Bea");
        QTableWidget* g = w->Griglia;
        QCOMPARE(g->item(5, 8)->text(),
                 QString("56 %1").arg(TFrmProgressi::Simbolo(Padronanza::Difficile)));
        QCOMPARE(g->item(4, 6)->text(),
                 QString("36 %1").arg(TFrmProgressi::Simbolo(Padronanza::Lenta)));
        QCOMPARE(g->item(0, 0)->text(),
                 QString("0 %1").arg(TFrmProgressi::Simbolo(Padronanza::MaiChiesta)));
        // Every level has its own symbol, so the grid reads without colour.
        QSet<QString> symbols;
        for (Padronanza lv : {Padronanza::MaiChiesta, Padronanza::Sicura, Padronanza::Lenta,
                              Padronanza::Incerta, Padronanza::Difficile}) {
            symbols << TFrmProgressi::Simbolo(lv);
        }
        QCOMPARE(symbols.size(), 5);
        // Arrows move from cell to cell; each cell tells its fact to a screen reader.
        g->setFocus();
        g->setCurrentCell(5, 7);
        QTest::keyClick(g, Qt::Key_Right);
        QCOMPARE(g->currentRow(), 5);
        QCOMPARE(g->currentColumn(), 8);
        QCOMPARE(g->currentItem()->data(Qt::AccessibleTextRole).toString(), QString("7 per 8"));
        QVERIFY(g->currentItem()
                    ->data(Qt::AccessibleDescriptionRole)
                    .toString()
                    .contains("sbagli spesso"));
        QCOMPARE(w->Sbagliate->item(0)->text(), QString("7 x 8 = 56   (2 errori)"));
    }

    void theExportWritesACsvFileForATeacher() {
        Program p("[GIOCATORI]\r\nLastPlayer=Bea\r\n");
        Write(p, "Bea", 7, 8, Esito::Giusta, 1500);
        Write(p, "Bea", 3, 4, Esito::Scaduta, 8000);
        TFrmProgressi* w = p.program->FrmProgressi();
        const QString target = p.dir.filePath("per-la-maestra.csv");
        QString suggested;
        w->chooseExportFile = [&](const QString& s) -> std::optional<QString> {
            suggested = s;
            return target;
        };
        p.InModal(
            w,
            [&] {
                QTest::mouseClick(w->BtEsporta, Qt::LeftButton);
                QTest::mouseClick(w->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        QCOMPARE(suggested, QString("progressi-Bea.csv"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(
            f.readAll(),
            QByteArray("\xEF\xBB\xBFgiocatore;data_ora;modo;fattore1;fattore2;risposta;esito;ms\r\n"
                       "Bea;2004-03-01 19:05:07;gioco;7;8;56;giusta;1500\r\n"
                       "Bea;2004-03-01 19:05:07;gioco;3;4;;scaduta;8000\r\n"));
    }

    // Tab and Shift+Tab leave the grid for the buttons; the arrows stay inside it. The
    // current cell is framed and keeps its mastery colour.
    void theKeyboardLeavesTheGridAndTheCurrentCellIsFramed() {
        Program p("[GIOCATORI]\r\nLastPlayer=Bea\r\n");
        Write(p, "Bea", 7, 8, Esito::Giusta, 900);
        TFrmProgressi* w = p.program->FrmProgressi();
        QList<QWidget*> reached;
        QColor centre, edge;
        p.InModal(
            w,
            [&] {
                w->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(w));
                QTableWidget* g = w->Griglia;
                g->setFocus();
                g->setCurrentCell(5, 7);
                QTest::keyClick(g, Qt::Key_Right);  // onto 7 x 8
                const QRect cell = g->visualItemRect(g->currentItem());
                const QImage shot = g->viewport()->grab().toImage();
                centre = shot.pixelColor(cell.center() + QPoint(cell.width() / 3, 0));
                edge = shot.pixelColor(cell.left() + 1, cell.center().y());
                for (int i = 0; i < 4; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    reached << QApplication::focusWidget();
                }
                for (int i = 0; i < 4; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                }
                reached << QApplication::focusWidget();
                QTest::mouseClick(w->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        QCOMPARE(reached, QList<QWidget*>({w->Sbagliate, w->BtEsporta, w->BtSuMisura, w->BtChiudi,
                                           w->Griglia}));
        QCOMPARE(centre, TFrmProgressi::Colore(Padronanza::Sicura));
        QCOMPARE(edge, QColor(Qt::black));
    }

    // The export's file chooser speaks Italian, as every dialog of the program does.
    void theExportsFileChooserIsItalian() {
        Program p("[GIOCATORI]\r\nLastPlayer=Bea\r\n");
        TFrmProgressi* w = p.program->FrmProgressi();
        QStringList texts;
        p.InModal(
            w,
            [&] {
                QTimer::singleShot(0, [&] {
                    QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
                    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    for (QLabel* l : chooser->findChildren<QLabel*>()) {
                        texts << l->text();
                    }
                    for (QPushButton* b : chooser->findChildren<QPushButton*>()) {
                        texts << b->text();
                    }
                    chooser->reject();
                });
                QTest::mouseClick(w->BtEsporta, Qt::LeftButton);
                QTest::mouseClick(w->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        QVERIFY2(texts.contains("Cerca in:"), qPrintable(texts.join("|")));
        QVERIFY2(texts.contains("&Salva"), qPrintable(texts.join("|")));
        QVERIFY2(texts.contains("Annulla"), qPrintable(texts.join("|")));
    }

    // A name of thousands of characters: the title ends in "…", the window fits the
    // screen and "Chiudi" stays in it.
    void aLongNameFitsTheScreen() {
        const QByteArray name(2000, 'a');
        Program p("[GIOCATORI]\r\nLastPlayer=" + name + "\r\n");
        TFrmProgressi* w = p.program->FrmProgressi();
        QRect window, chiudi;
        QString title;
        p.InModal(
            w,
            [&] {
                window = w->frameGeometry();
                chiudi = QRect(w->BtChiudi->mapTo(w, QPoint(0, 0)), w->BtChiudi->size());
                title = w->LbTitolo->text();
                QTest::mouseClick(w->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        QVERIFY2(window.width() <= screen.width(), qPrintable(QString::number(window.width())));
        QVERIFY(QRect(QPoint(0, 0), window.size()).contains(chiudi));
        QVERIFY(title.endsWith(QChar(0x2026)));
        QCOMPARE(w->LbTitolo->FullText(), "Progressi di " + QString(name));
    }

    // "Su misura": the buttons tell how many facts are due today, and a click plays the
    // planned questions, the missed fact first.
    void suMisuraTellsWhatIsDueAndPlaysItFirst() {
        Program p("[GIOCATORI]\r\nLastPlayer=Bea\r\n");
        Write(p, "Bea", 3, 4, Esito::Sbagliata, 0, MyPro::Now() - 1);
        QVERIFY(p.main->BtSuMisura->isVisible());
        p.main->LbeNome->setText("Carla");  // the hint follows the name in the box
        QTRY_COMPARE(p.main->BtSuMisura->toolTip(), QString("Niente da ripassare oggi"));
        p.main->LbeNome->setText("Bea");
        QTRY_COMPARE(p.main->BtSuMisura->toolTip(), QString("1 fatto da ripassare oggi"));
        QTRY_COMPARE(p.main->BtSuMisura->accessibleDescription(),
                     QString("1 fatto da ripassare oggi"));
        QString above;
        p.InModal(
            p.program->FrmProgressi(),
            [&] {
                above = p.program->FrmProgressi()->LbRipasso->text();
                QVERIFY(p.program->FrmProgressi()->Griglia->item(1, 4)->toolTip().contains(
                    "scatola 1 di 5, da ripassare oggi"));
                QTest::mouseClick(p.program->FrmProgressi()->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        QCOMPARE(above, QString("1 fatto da ripassare oggi"));
        QTest::mouseClick(p.main->BtSuMisura, Qt::LeftButton);
        QCOMPARE(p.main->CurrentScreen(), Numerella::Screen::Playing);
        QVERIFY(p.main->Rules().SuMisura());
        QCOMPARE(p.main->Rules().Fattore1(), 3);
        QCOMPARE(p.main->Rules().Fattore2(), 4);
        QVERIFY(p.Bytes("Numerella.Ini").contains("LastPlayer=Bea"));
    }

    void theNameScreensButtonOpensItForTheNameInTheBox() {
        Program p("[GIOCATORI]\r\nLastPlayer=Carla\r\n");
        QString title;
        p.InModal(
            p.program->FrmProgressi(),
            [&] {
                title = p.program->FrmProgressi()->windowTitle();
                p.program->FrmProgressi()->reject();
            },
            p.main->BtProgressi);
        QCOMPARE(title, QString("Progressi di Carla"));
        QCOMPARE(NumerellaTest::NamelessControls(p.program->FrmProgressi()), QStringList());
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "ProgressWindowTest.moc"
