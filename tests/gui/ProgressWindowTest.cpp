// The progress window: what a game writes shows in the grid, by colour and by symbol,
// read by keyboard and by a screen reader; the most missed facts; the export.
#include <QAccessible>
#include <QCheckBox>
#include <QDate>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>

#include "Asked.h"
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
using Numerella::TDailyChart;
using Numerella::TFrmProgressi;
using NumerellaTest::Program;
using NumerellaTest::ShownRows;

namespace {

// A range of tables that shows the rows of 6, 7 and 8 the tests below answer.
const QByteArray kUpToEight = "[PARAMETRI]\r\nTabellinaMax=8\r\n";

// 28 December 2026, as a day number (days since 30 December 1899).
const int kToday = static_cast<int>(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 28)));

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
        // One right answer (within the time, the child's speed not known yet) is too few to
        // judge: "da confermare", and the tooltip says why.
        QCOMPARE(cell,
                 QString("%1 %2").arg(a * b).arg(TFrmProgressi::Simbolo(Padronanza::DaConfermare)));
        QCOMPARE(colour, TFrmProgressi::Colore(Padronanza::DaConfermare));
        QVERIFY(tip.contains("Tentativi 1, giuste 1"));
        QVERIFY(tip.contains("da confermare (ancora pochi tentativi"));
    }

    // What the session read of a child is kept: a whole game and the progress window after
    // it read the record no more, and a name typed key by key reads each name at most once.
    void aGameAndTheWindowAfterItReadNothing() {
        Program p;
        QTest::keyClicks(p.main->LbeNome, "Anna");
        QTRY_VERIFY(p.main->BtSuMisura->toolTip().startsWith("Prima partita"));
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
        QCOMPARE(Numerella::SommarioDi(p.program->GetSession(), "Anna")
                     .Fact(p.main->Rules().Fattore1(), p.main->Rules().Fattore2())
                     .right,
                 std::size_t(1));
    }

    // Facts due today carry a dot in the cell, not only a line in the tooltip.
    void dueFactsAreMarkedInTheGrid() {
        Program p(kUpToEight);
        Write(p, "Bea", 3, 8, Esito::Sbagliata, 0, MyPro::Now() - 1);     // due: missed
        Write(p, "Bea", 6, 6, Esito::Giusta, 900, MyPro::Now() - 0.001);  // box 3: not yet
        TFrmProgressi* w = p.program->FrmProgressi();
        w->Carica("Bea");
        w->resize(760, 620);
        w->show();
        QTableWidget* g = w->Griglia;
        QVERIFY(g->item(1, 8)->data(TFrmProgressi::kDaRipassareRole).toBool());
        QVERIFY(!g->item(4, 6)->data(TFrmProgressi::kDaRipassareRole).toBool());
        QVERIFY(!g->item(0, 0)->data(TFrmProgressi::kDaRipassareRole).toBool());
        const QImage shot = g->viewport()->grab().toImage();
        auto corner = [&](int row, int column) {
            const QRect cell = g->visualItemRect(g->item(row, column));
            const int d = std::max(5, cell.height() / 4);
            return shot.pixelColor(cell.right() - 2 - d / 2, cell.top() + 2 + d / 2);
        };
        QCOMPARE(corner(1, 8), QColor(40, 40, 40));
        QCOMPARE(corner(4, 6), TFrmProgressi::Colore(Padronanza::DaConfermare));
        QCOMPARE(w->LbRipasso->text(), QString("1 fatto da ripassare oggi, di cui 1 sbagliato"));
        w->hide();
    }

    // A day played with nothing right shows a red mark on the zero line; a day not played
    // shows nothing; the days are named.
    void theChartTellsADayAtZeroFromADayNotPlayed() {
        Program p;
        const double today = std::floor(MyPro::Now());
        Write(p, "Bea", 7, 8, Esito::Sbagliata, 0, today - 3 + 0.5);  // played: 0 %
        Write(p, "Bea", 7, 8, Esito::Giusta, 900, today - 1 + 0.5);   // played: 100 %
        TFrmProgressi* w = p.program->FrmProgressi();
        w->Carica("Bea");
        w->resize(760, 620);
        w->show();
        TDailyChart* chart = w->Andamento;
        const QImage shot = chart->grab().toImage();
        const QRect area = chart->Area();
        const double step = area.width() / static_cast<double>(TDailyChart::kDays);
        auto columnAt = [&](int back, int aboveZero) {
            const int x =
                static_cast<int>(area.left() + (TDailyChart::kDays - 1 - back) * step + step / 2);
            return shot.pixelColor(x, area.bottom() - aboveZero);
        };
        QCOMPARE(columnAt(3, 1), TDailyChart::kColoreZero);                // played, nothing right
        QCOMPARE(columnAt(2, 1), chart->palette().color(QPalette::Base));  // not played
        QCOMPARE(columnAt(1, area.height() / 2), TDailyChart::kColoreGiorno);
        const QString said = chart->accessibleDescription();
        QVERIFY(said.contains(TDailyChart::EtichettaGiorno(static_cast<int>(today) - 3) + ": 0%"));
        QVERIFY(
            said.contains(TDailyChart::EtichettaGiorno(static_cast<int>(today) - 1) + ": 100%"));
        w->hide();
    }

    // On a screen 768 pixels high the window fits, and the grid shows all its rows, the
    // "10 x" row too, with no scroll bar.
    void theWholeGridShowsOnASmallScreen() {
        Program p;
        TFrmProgressi* w = p.program->FrmProgressi();
        w->Carica("Bea");
        const QSize least = w->minimumSizeHint();
        QVERIFY2(least.height() <= 768 - 80, qPrintable(QString::number(least.height())));
        QVERIFY(least.width() <= 1024);
        w->resize(std::max(least.width(), 700), least.height());
        w->show();
        QTest::mouseClick(w->CkMostraTutto, Qt::LeftButton);
        QTableWidget* g = w->Griglia;
        QVERIFY(!g->verticalScrollBar()->isVisible());
        const QRect last = g->visualItemRect(g->item(g->rowCount() - 1, 10));
        QVERIFY(last.bottom() < g->viewport()->height());
        QVERIFY(last.height() >= g->fontMetrics().height());
        w->hide();
    }

    // "Che cos'è?" beside the count explains the colours, the boxes and "Su misura".
    void whatIsItExplainsItToAParent() {
        Program p;
        TFrmProgressi* w = p.program->FrmProgressi();
        QString text;
        p.InModal(
            w,
            [&] {
                QTimer::singleShot(0, [&] {
                    QDialog* box = w->findChild<QDialog*>("FrmSpiegazione");
                    QTRY_VERIFY(box && box->isVisible());
                    text = box->findChild<QPlainTextEdit*>("Spiegazione")->toPlainText();
                    QTest::mouseClick(box->findChild<QPushButton*>("BtChiudiSpiegazione"),
                                      Qt::LeftButton);
                });
                QTest::mouseClick(w->BtCheCose, Qt::LeftButton);
                w->reject();
            },
            p.main->BtProgressi);
        QVERIFY(text.contains(QString::fromUtf8("Su misura")));
        QVERIFY(text.contains("scatola 3"));
        QVERIFY(text.contains("sbagli spesso"));
        QVERIFY(text.contains("Training"));
    }

    // A cell's words say what the rule judged, as the help and the legend state the rule:
    // the cell's symbol and colour, the legend's entry and the tooltip name one verdict;
    // too few answers say so beside it.
    void aCellsWordsFollowTheRuleTheHelpStates_data() {
        // g: right in 1.5 s, s: wrong, t: out of time, l: right in 7 s (beyond three quarters of
        // the eight seconds a question, the "fast" of a child whose speed is not known yet).
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("level");
        const QString few = QStringLiteral(" (ancora pochi tentativi per un giudizio)");
        QTest::newRow("one right and fast")
            << "g"
            << "da confermare" + few << int(Padronanza::DaConfermare);
        QTest::newRow("one right, slow")
            << "l"
            << "sai, ma ci pensi un po'" + few << int(Padronanza::Lenta);
        QTest::newRow("one timeout")
            << "t"
            << "a volte sbagli (ancora pochi tentativi per un giudizio, l'ultima a tempo scaduto)"
            << int(Padronanza::Incerta);
        QTest::newRow("one wrong") << "s"
                                   << "a volte sbagli" + few << int(Padronanza::Incerta);
        QTest::newRow("3 of 3") << "ggg"
                                << "sai bene e in fretta" << int(Padronanza::Sicura);
        QTest::newRow("3 of 4") << "ggsg"
                                << "a volte sbagli" << int(Padronanza::Incerta);
        QTest::newRow("4 of 5") << "sgggg"
                                << "sai bene e in fretta" << int(Padronanza::Sicura);
        QTest::newRow("3 of 3, slow") << "lll"
                                      << "sai, ma ci pensi un po'" << int(Padronanza::Lenta);
    }
    void aCellsWordsFollowTheRuleTheHelpStates() {
        QFETCH(QString, answers);
        QFETCH(QString, words);
        QFETCH(int, level);
        const auto verdict = static_cast<Padronanza>(level);
        Program p;
        for (QChar a : answers) {
            Write(p, "Bea", 7, 8,
                  a == 's'   ? Esito::Sbagliata
                  : a == 't' ? Esito::Scaduta
                             : Esito::Giusta,
                  a == 'l'   ? 7000
                  : a == 't' ? 8000
                             : 1500);
        }
        TFrmProgressi* w = p.program->FrmProgressi();
        w->Carica("Bea");
        QTableWidgetItem* cell = w->Griglia->item(5, 8);
        const QString tip = cell->toolTip();
        QVERIFY2(tip.startsWith("7 x 8 = 56: " + words + "."), qPrintable(tip));
        QVERIFY(tip.startsWith("7 x 8 = 56: " + TFrmProgressi::Nome(verdict)));
        QCOMPARE(cell->text(), "56 " + TFrmProgressi::Simbolo(verdict));
        QCOMPARE(cell->background().color(), TFrmProgressi::Colore(verdict));
        // A typical time is told beside the child's own "fast": three quarters of the eight
        // seconds a question while their speed is not known.
        QVERIFY2(tip.contains("(in fretta: entro 6,0 s)") ==
                     (answers.contains('g') || answers.contains('l')),
                 qPrintable(tip));
        bool legendNamesIt = false;
        for (QLabel* l : w->findChildren<QLabel*>()) {
            legendNamesIt |=
                l->text() == TFrmProgressi::Simbolo(verdict) + " " + TFrmProgressi::Nome(verdict) &&
                l->palette().color(QPalette::Window) == TFrmProgressi::Colore(verdict);
        }
        QVERIFY(legendNamesIt);

        const QString rule = QStringLiteral("(3 su 3, 4 su 4, 4 su 5)");
        bool legendStatesIt = false;
        for (QLabel* l : w->findChildren<QLabel*>()) {
            legendStatesIt |= l->text().startsWith(TFrmProgressi::Simbolo(Padronanza::Sicura)) &&
                              l->toolTip().contains(rule);
        }
        QVERIFY(legendStatesIt);
        QVERIFY(QString::fromStdString(Numerella::Session::SpiegazioneSuMisura()).contains(rule));
    }

    void theGridReadsWithoutColourAndByKeyboard() {
        Program p(kUpToEight);
        Write(p, "Bea", 7, 8, Esito::Sbagliata, 0);
        Write(p, "Bea", 7, 8, Esito::Scaduta, 8000);
        Write(p, "Bea", 7, 8, Esito::Sbagliata, 0);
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
        for (Padronanza lv : {Padronanza::MaiChiesta, Padronanza::Sicura, Padronanza::DaConfermare,
                              Padronanza::Lenta, Padronanza::Incerta, Padronanza::Difficile}) {
            symbols << TFrmProgressi::Simbolo(lv);
        }
        QCOMPARE(symbols.size(), 6);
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
        // Its misses among its latest attempts, the ones its colour is judged on.
        QCOMPARE(w->Sbagliate->item(0)->text(),
                 QString("7 x 8 = 56   (2 errori, tempo scaduto 1 volta)"));
    }

    void theExportWritesACsvFileForATeacher() {
        // The export is proposed in the user's documents folder, named for the child and
        // the day, never in the program's own folder.
        const NumerellaTest::HomeWithDocuments home;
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
        QCOMPARE(suggested, home.Documents("Progressi-Bea-" +
                                           QDate::currentDate().toString(Qt::ISODate) + ".csv"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(
            f.readAll(),
            QByteArray("\xEF\xBB\xBFgiocatore;data_ora;modo;fattore1;fattore2;risposta;esito;ms\r\n"
                       "Bea;2004-03-01 19:05:07;gioco;7;8;56;giusta;1500\r\n"
                       "Bea;2004-03-01 19:05:07;gioco;3;4;;scaduta;8000\r\n"));
    }

    // After "Salva" in the chooser, which opened in the documents folder, the window says
    // where the file went; a file that cannot be written is told instead. Shown again, the
    // window says nothing of an export of before.
    void theExportSaysWhereTheFileWasSaved() {
        const NumerellaTest::HomeWithDocuments home;
        Program p("[GIOCATORI]\r\nLastPlayer=Bea\r\n");
        Write(p, "Bea", 7, 8, Esito::Giusta, 1500);
        TFrmProgressi* w = p.program->FrmProgressi();
        QString openedIn, said, shown, afterError;
        p.InModal(
            w,
            [&] {
                NumerellaTest::SaveInTheChooser("bea.csv", &openedIn);
                QTest::mouseClick(w->BtEsporta, Qt::LeftButton);
                said = w->LbEsportato->FullText();
                shown = w->LbEsportato->isVisible() ? w->LbEsportato->text() : QString();
                w->chooseExportFile = [&](const QString&) -> std::optional<QString> {
                    return p.dir.filePath("manca/bea.csv");
                };
                QTest::mouseClick(w->BtEsporta, Qt::LeftButton);
                afterError = w->LbEsportato->FullText();
                QTest::mouseClick(w->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        QCOMPARE(openedIn, QDir(home.Documents("")).absolutePath());
        QCOMPARE(said, "Salvato in " + QDir::toNativeSeparators(home.Documents("bea.csv")));
        QVERIFY2(shown.endsWith("bea.csv"), qPrintable(shown));
        QVERIFY(QFile(home.Documents("bea.csv")).size() > 0);
        QCOMPARE(p.errorTexts.size(), 1);
        QVERIFY(afterError.isEmpty());
        p.InModal(
            w,
            [&] {
                said = w->LbEsportato->FullText();
                QTest::mouseClick(w->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        QVERIFY(said.isEmpty());
    }

    // Tab and Shift+Tab leave the grid for the buttons; the arrows stay inside it. The
    // current cell is framed and keeps its mastery colour.
    void theKeyboardLeavesTheGridAndTheCurrentCellIsFramed() {
        Program p(kUpToEight + "[GIOCATORI]\r\nLastPlayer=Bea\r\n");
        for (int i = 0; i < 3; ++i) {
            Write(p, "Bea", 7, 8, Esito::Giusta, 900);
        }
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

    // Before a child's first game the "Su misura" buttons and the line above the grid say
    // what it will do; during the placement, that it goes on; then what is due.
    void suMisuraSaysWhatItWillDo_data() {
        QTest::addColumn<int>("answered");  // facts answered right and fast earlier today
        QTest::addColumn<bool>("missedYesterday");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("above");
        const QString prima = QString::fromUtf8("Prima partita: Numerella scopre che cosa sai già");
        const QString ancora = QString::fromUtf8("Numerella scopre ancora che cosa sai già");
        QTest::newRow("new child") << 0 << false << prima << prima;
        QTest::newRow("placement") << 5 << false << ancora << ancora;
        QTest::newRow("placement, a miss due") << 5 << true << "1 fatto da ripassare oggi"
                                               << "1 fatto da ripassare oggi, di cui 1 sbagliato";
        QTest::newRow("placed") << 20 << false << "Niente da ripassare oggi"
                                << "Niente da ripassare oggi";
    }
    void suMisuraSaysWhatItWillDo() {
        QFETCH(int, answered);
        QFETCH(bool, missedYesterday);
        QFETCH(QString, button);
        QFETCH(QString, above);
        Program p;
        const std::vector<Numerella::Fatto> fatti = Numerella::FattiDi(2, 10);
        for (int i = 0; i < answered; ++i) {
            Write(p, "Bea", fatti[static_cast<std::size_t>(i)].first,
                  fatti[static_cast<std::size_t>(i)].second, Esito::Giusta, 1500,
                  MyPro::Now() - 0.001);
        }
        if (missedYesterday) {
            Write(p, "Bea", 3, 4, Esito::Sbagliata, 0, MyPro::Now() - 1);
        }
        QTest::keyClicks(p.main->LbeNome, "Bea");
        QTRY_COMPARE(p.main->BtSuMisura->toolTip(), button);
        QCOMPARE(p.main->BtSuMisura->accessibleDescription(), button);
        QString line;
        p.InModal(
            p.program->FrmProgressi(),
            [&] {
                line = p.program->FrmProgressi()->LbRipasso->text();
                QTest::mouseClick(p.program->FrmProgressi()->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        QCOMPARE(line, above);
    }

    // "Su misura": the buttons tell how many facts are due today, and a click plays the
    // planned questions, the missed fact first.
    void suMisuraTellsWhatIsDueAndPlaysItFirst() {
        Program p("[GIOCATORI]\r\nLastPlayer=Bea\r\n");
        Write(p, "Bea", 3, 4, Esito::Sbagliata, 0, MyPro::Now() - 1);
        QVERIFY(p.main->BtSuMisura->isVisible());
        p.main->LbeNome->setText("Carla");  // the hint follows the name in the box
        // A new child: what "Su misura" will do.
        QTRY_COMPARE(p.main->BtSuMisura->toolTip(),
                     QString::fromUtf8("Prima partita: Numerella scopre che cosa sai già"));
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
        QCOMPARE(above, QString("1 fatto da ripassare oggi, di cui 1 sbagliato"));
        QTest::mouseClick(p.main->BtSuMisura, Qt::LeftButton);
        QCOMPARE(p.main->CurrentScreen(), Numerella::Screen::Playing);
        QVERIFY(p.main->Rules().SuMisura());
        for (int q = 0; q < 10; ++q) {
            p.ClickProduct();
        }
        // The missed fact is among the ten (in an order drawn for the game).
        QVERIFY(p.Bytes("Progressi-Bea.tsv").contains("\tsu misura\t3\t4\t12\tgiusta\t"));
        QVERIFY(p.Bytes("Numerella.Ini").contains("LastPlayer=Bea"));
    }

    // The grid shows the rows of the tables being played; "Mostra tutto", by mouse or by
    // Space, shows the record's other rows too, and takes them away again.
    void theGridShowsTheRangeBeingPlayed_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("hint");
        QTest::newRow("the default") << QByteArray() << QStringList({"2 x", "3 x", "4 x"})
                                     << "Si giocano le tabelline da 2 a 4: mostra anche le altre";
        QTest::newRow("five to seven")
            << QByteArray("[PARAMETRI]\r\nTabellinaMin=5\r\nTabellinaMax=7\r\n")
            << QStringList({"5 x", "6 x", "7 x"})
            << "Si giocano le tabelline da 5 a 7: mostra anche le altre";
        QTest::newRow("only eight")
            << QByteArray("[PARAMETRI]\r\nTabellinaMin=8\r\nTabellinaMax=8\r\n")
            << QStringList({"8 x"}) << "Si gioca la tabellina dell'8: mostra anche le altre";
        QTest::newRow("every table")
            << QByteArray("[PARAMETRI]\r\nTabellinaMax=10\r\n") << QStringList() << QString();
    }
    void theGridShowsTheRangeBeingPlayed() {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, rows);
        QFETCH(QString, hint);
        Program p(ini + "[GIOCATORI]\r\nLastPlayer=Bea\r\n");
        Write(p, "Bea", 9, 3, Esito::Sbagliata, 0);  // a row of another range, once played
        QStringList all;
        for (int t = 2; t <= 10; ++t) {
            all << QString("%1 x").arg(t);
        }
        QStringList shown, ticked, unticked, keyed;
        bool boxShown = false;
        QString tip, currentRow;
        TFrmProgressi* w = p.program->FrmProgressi();
        p.InModal(
            w,
            [&] {
                w->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(w));
                QTableWidget* g = w->Griglia;
                shown = ShownRows(g);
                currentRow = g->verticalHeaderItem(g->currentRow())->text();
                boxShown = w->CkMostraTutto->isVisible();
                tip = w->CkMostraTutto->accessibleDescription();
                if (boxShown) {
                    QTest::mouseClick(w->CkMostraTutto, Qt::LeftButton);
                    ticked = ShownRows(g);
                    g->setFocus();
                    g->setCurrentCell(7, 3);  // 9 x 3
                    // Shift+Tab twice from the grid, past "Che cos'è?", then Space.
                    QTest::keyClick(g, Qt::Key_Backtab);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                    QCOMPARE(QApplication::focusWidget(), w->CkMostraTutto);
                    QTest::keyClick(w->CkMostraTutto, Qt::Key_Space);
                    unticked = ShownRows(g);
                    // The current cell left the hidden row for one shown.
                    QVERIFY(!g->isRowHidden(g->currentRow()));
                    QTest::keyClick(w->CkMostraTutto, Qt::Key_Space);
                    keyed = ShownRows(g);
                }
                QTest::mouseClick(w->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        if (rows.isEmpty()) {
            QCOMPARE(shown, all);
            QVERIFY(!boxShown);
            return;
        }
        QCOMPARE(shown, rows);
        QCOMPARE(currentRow, rows.front());
        QVERIFY(boxShown);
        QCOMPARE(tip, hint);
        QCOMPARE(ticked, all);
        QCOMPARE(unticked, rows);
        QCOMPARE(keyed, all);
        QCOMPARE(NumerellaTest::NamelessControls(w), QStringList());
        QCOMPARE(QAccessible::queryAccessibleInterface(w->CkMostraTutto)->text(QAccessible::Name),
                 QString("Mostra tutto"));
    }

    // "Le cinque più sbagliate" list the facts of the rows shown: the tables being played,
    // every row once "Mostra tutto" is ticked (by mouse), and the range again when it is
    // unticked (by Space). Misses only in rows hidden are said to be there.
    void theMostMissedFollowTheRowsShown_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("shown");
        const QString nineThree = "9 x 3 = 27   (3 errori)";
        const QString threeFour = "3 x 4 = 12   (1 errore, tempo scaduto 1 volta)";
        const QString sixSeven = "6 x 7 = 42   (1 errore)";
        QTest::newRow("the default") << QByteArray() << QStringList({threeFour});
        QTest::newRow("five to seven")
            << QByteArray("[PARAMETRI]\r\nTabellinaMin=5\r\nTabellinaMax=7\r\n")
            << QStringList({sixSeven});
        QTest::newRow("only eight, missed elsewhere")
            << QByteArray("[PARAMETRI]\r\nTabellinaMin=8\r\nTabellinaMax=8\r\n")
            << QStringList({QString::fromUtf8(
                   "Nessun errore nelle tabelline che si giocano: le altre con «Mostra tutto»")});
        QTest::newRow("every table") << QByteArray("[PARAMETRI]\r\nTabellinaMax=10\r\n")
                                     << QStringList({nineThree, threeFour, sixSeven});
    }
    void theMostMissedFollowTheRowsShown() {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, shown);
        Program p(ini + "[GIOCATORI]\r\nLastPlayer=Bea\r\n");
        for (int i = 0; i < 3; ++i) {
            Write(p, "Bea", 9, 3, Esito::Sbagliata, 0, kWhen + i / 1440.0);
        }
        Write(p, "Bea", 3, 4, Esito::Sbagliata, 0, kWhen + 0.1);
        Write(p, "Bea", 3, 4, Esito::Scaduta, 8000, kWhen + 0.2);
        Write(p, "Bea", 6, 7, Esito::Sbagliata, 0, kWhen + 0.3);
        const QStringList every = {"9 x 3 = 27   (3 errori)",
                                   "3 x 4 = 12   (1 errore, tempo scaduto 1 volta)",
                                   "6 x 7 = 42   (1 errore)"};
        const auto listed = [](QListWidget* l) {
            QStringList out;
            for (int i = 0; i < l->count(); ++i) {
                out << l->item(i)->text();
            }
            return out;
        };
        QStringList opened, ticked, unticked;
        bool box = false;
        TFrmProgressi* w = p.program->FrmProgressi();
        p.InModal(
            w,
            [&] {
                opened = listed(w->Sbagliate);
                box = w->CkMostraTutto->isVisible();
                if (box) {
                    QTest::mouseClick(w->CkMostraTutto, Qt::LeftButton);
                    ticked = listed(w->Sbagliate);
                    w->CkMostraTutto->setFocus();
                    QTest::keyClick(w->CkMostraTutto, Qt::Key_Space);
                    unticked = listed(w->Sbagliate);
                }
                QTest::mouseClick(w->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        QCOMPARE(opened, shown);
        if (shown == every) {
            QVERIFY(!box);  // every row is shown: nothing to tick
            return;
        }
        QVERIFY(box);
        QCOMPARE(ticked, every);
        QCOMPARE(unticked, shown);
    }

    // An answer whose time ran out is "tempo scaduto" wherever the window tells it: the
    // cell's tooltip, its counts, the list of the most missed.
    void aTimeoutIsToldAsTempoScaduto() {
        Program p;
        Write(p, "Bea", 3, 4, Esito::Scaduta, 8000);
        Write(p, "Bea", 2, 9, Esito::Sbagliata, 0);
        Write(p, "Bea", 2, 9, Esito::Scaduta, 8000);
        TFrmProgressi* w = p.program->FrmProgressi();
        w->Carica("Bea");
        const QString tip = w->Griglia->item(1, 4)->toolTip();
        QVERIFY2(tip.startsWith("3 x 4 = 12: a volte sbagli (ancora pochi tentativi per un "
                                "giudizio, l'ultima a tempo scaduto). Tentativi 1, giuste 0, "
                                "tempo scaduto 1 volta"),
                 qPrintable(tip));
        QVERIFY(!tip.contains("sbagliata"));
        QVERIFY(w->Griglia->item(0, 9)->toolTip().contains(
            "Tentativi 2, giuste 0, tempo scaduto 1 volta"));
        QStringList listed;
        for (int i = 0; i < w->Sbagliate->count(); ++i) {
            listed << w->Sbagliate->item(i)->text();
        }
        QCOMPARE(listed, QStringList({"2 x 9 = 18   (1 errore, tempo scaduto 1 volta)",
                                      "3 x 4 = 12   (tempo scaduto 1 volta)"}));
    }

    // The days below the chart never overlap one another nor the shares beside it, and
    // never leave it, at every width and scale: today's and the first day's always show.
    void theChartsDaysNeverOverlap_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }
    void theChartsDaysNeverOverlap() {
        QFETCH(double, scale);
        const Numerella::Ui::Scaler s(scale);
        TDailyChart chart(nullptr, s);
        chart.SetDays({{kToday - 3, 0.5}, {kToday, 1.0}}, kToday);
        std::size_t most = 0;
        for (int width = 300; width <= 2000; ++width) {
            chart.resize(width, s(150));
            const std::vector<TDailyChart::Etichetta> labels = chart.Etichette();
            QStringList days;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                const QRect& r = labels[i].dove;
                QVERIFY2(chart.rect().contains(r), qPrintable(QString::number(width)));
                QVERIFY(r.width() > QFontMetrics(chart.font()).horizontalAdvance(labels[i].testo));
                for (std::size_t j = i + 1; j < labels.size(); ++j) {
                    QVERIFY2(!r.intersects(labels[j].dove),
                             qPrintable(QString("%1 and %2 at %3")
                                            .arg(labels[i].testo, labels[j].testo)
                                            .arg(width)));
                }
                if (labels[i].giorno >= 0) {
                    QVERIFY(r.top() > chart.Area().bottom());
                    days << labels[i].testo;
                }
            }
            QVERIFY2(days.contains("28/12") && days.contains("1/12"),
                     qPrintable(QString::number(width) + ": " + days.join(' ')));
            most = std::max<std::size_t>(most, static_cast<std::size_t>(days.size()));
        }
        // Wide, every week's first day and today at least; at the design's scale, the first
        // and the last day of every week.
        QVERIFY2(most >= (scale == 1.0 ? 8u : 5u), qPrintable(QString::number(most)));
        chart.resize(760, s(150));
        QVERIFY(!chart.grab().isNull());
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
