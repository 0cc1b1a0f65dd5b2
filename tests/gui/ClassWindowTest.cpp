// A PC of a class, driven by mouse and keyboard: the name box that offers the class's
// names, "Cambia giocatore" for the next child, the teacher's "Classe" window, the
// password that guards it, and the class fields of Setup.
#include <QCheckBox>
#include <QHelpEvent>
#include <QLocale>
#include <QToolTip>

#include "Asked.h"
#include "ClassFixture.h"

using Numerella::Attempt;
using Numerella::Esito;
using Numerella::TFrmClasse;
using Numerella::TFrmProgressi;
using Numerella::TFrmSetup;
using NumerellaTest::Program;
using namespace NumerellaTest;

namespace {

// The tooltip a teacher's mouse brings up over a cell of a table.
QString ToolTipAt(QTableWidget* t, int row, int column) {
    QToolTip::hideText();
    QApplication::processEvents();  // the window laid out as the teacher sees it
    QWidget* area = t->viewport();
    const QPoint at = t->visualItemRect(t->item(row, column)).center();
    QTest::mouseMove(area, at);
    QHelpEvent help(QEvent::ToolTip, at, area->mapToGlobal(at));
    QApplication::sendEvent(area, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Where a widget lies in its window.
QRect InWindow(const QWidget* w) {
    return {w->mapTo(w->window(), QPoint(0, 0)), w->size()};
}

}  // namespace

class ClassWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void theClassButtonsShowOnlyWithAClassFolder() {
        {
            Program p;
            QVERIFY(!p.main->BtClasse->isVisible());
            QCOMPARE(p.main->windowTitle(), QString("Numerella"));
            p.SignIn("Anna");
            PlayAGame(p);
            QVERIFY(p.main->Memo1->isVisible());
            QVERIFY(p.main->BtCambia->isVisible());  // the next child, at home too
            QVERIFY(!p.main->BtClasse->isVisible());
        }
        ClassFolder c;
        Program p({}, false, c.path);
        QVERIFY(p.main->BtClasse->isVisible());
        QVERIFY(p.main->windowTitle().startsWith("Numerella - classe: "));
        QVERIFY(p.main->windowTitle().contains("classe"));
        QVERIFY(p.main->LbeNome->text().isEmpty());
        QVERIFY(NumerellaTest::NamelessControls(p.main).isEmpty());
    }

    // Typed "gi": the box offers Gianni and Giulia; Down shows the one chosen in the box,
    // and Enter signs in as that child.
    void theNameBoxOffersTheClassNamesAsTheyAreTyped() {
        ClassFolder c;
        Program p({}, false, c.path);
        p.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.main));
        p.main->LbeNome->setFocus();
        QTest::keyClicks(p.main->LbeNome, "gi");
        QCompleter* completer = p.main->LbeNome->completer();
        QVERIFY(completer);
        QTRY_VERIFY(completer->popup()->isVisible());
        QStringList offered;
        for (int r = 0; r < completer->completionModel()->rowCount(); ++r) {
            offered << completer->completionModel()->index(r, 0).data().toString();
        }
        QCOMPARE(offered, QStringList({"Gianni", "Giulia"}));
        // The keys go to the list while it is open, as the keyboard's grab sends them.
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QCOMPARE(p.main->LbeNome->text(), QString("Giulia"));
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(QString::fromStdString(p.program->GetSession().NomeGiocatore()),
                 QString("Giulia"));
        QVERIFY(p.main->BtSI->isVisible());
        QTRY_VERIFY(!completer->popup()->isVisible());
    }

    // Picked with the mouse, the name goes into the box, for OK.
    void aNameOfTheClassIsPickedWithTheMouse() {
        ClassFolder c;
        Program p({}, false, c.path);
        QAbstractItemView* list = OfferNames(p, "m");
        QVERIFY(list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QCOMPARE(p.main->LbeNome->text(), QString("Marco"));
        QTest::mouseClick(p.main->BtOK, Qt::LeftButton);
        QCOMPARE(QString::fromStdString(p.program->GetSession().NomeGiocatore()), QString("Marco"));
    }

    // Children type their names as they please: the known child's spelling is taken.
    void aNameTypedInAnotherCaseOrWithSpacesIsTheKnownChild() {
        ClassFolder c;
        Program p({}, false, c.path);
        p.main->LbeNome->setFocus();
        QTest::keyClicks(p.main->LbeNome, " giu lia");
        QTest::mouseClick(p.main->BtOK, Qt::LeftButton);
        QCOMPARE(QString::fromStdString(p.program->GetSession().NomeGiocatore()),
                 QString("Giulia"));
        QVERIFY(p.main->LbCiao->text().contains("Giulia"));
    }

    // What another PC of the class writes shows here the next time the count is shown:
    // the name typed again tells the fact missed there as due today.
    void theDueCountFollowsWhatAnotherPcWrites() {
        ClassFolder c;
        Program p({}, false, c.path);
        p.main->LbeNome->setFocus();
        QTest::keyClicks(p.main->LbeNome, "Sara");
        // A new child: what "Su misura" will do.
        QTRY_COMPARE(p.main->BtSuMisura->toolTip(),
                     QString::fromUtf8("Prima partita: Numerella scopre che cosa sai già"));

        QTemporaryDir otherPc;
        const std::string pc = otherPc.path().toStdString() + "/";
        Numerella::Session other(
            Numerella::ConLaCartella(Numerella::ProgramFiles::Installed(pc + "Numerella", pc, pc),
                                     {"--cartella", c.path.toStdString()}, nullptr),
            Numerella::GameEnvironment::System());
        const QDateTime now = QDateTime::currentDateTime();
        Attempt missed{
            "Sara",
            MyPro::EncodeDateTime({static_cast<std::uint16_t>(now.date().year()),
                                   static_cast<std::uint16_t>(now.date().month()),
                                   static_cast<std::uint16_t>(now.date().day()),
                                   static_cast<std::uint16_t>(now.time().hour()),
                                   static_cast<std::uint16_t>(now.time().minute()), 0, 0}),
            false,
            3,
            4,
            13,
            Esito::Sbagliata,
            3000};
        other.Judged(missed);

        QTest::keyClick(p.main->LbeNome, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(p.main->LbeNome, "Sara");
        QTRY_COMPARE(p.main->BtSuMisura->toolTip(), QString("1 fatto da ripassare oggi"));
    }

    // After a game the next child takes the PC: back to an empty name box, the report of
    // the first child gone, and each child's answers in that child's record.
    void cambiaGiocatoreGivesThePcToTheNextChild() {
        ClassFolder c;
        Program p({}, false, c.path);
        p.SignIn("Marco");
        PlayAGame(p);
        QVERIFY(p.main->BtCambia->isVisible());
        QVERIFY(!p.main->Memo1->toPlainText().isEmpty());
        QTest::mouseClick(p.main->BtCambia, Qt::LeftButton);
        QVERIFY(p.main->LbeNome->isVisible());
        QVERIFY(p.main->LbeNome->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.main->LbeNome));
        QVERIFY(p.main->BtClasse->isVisible());
        QVERIFY(!p.main->Memo1->isVisible());
        QTest::keyClicks(p.main->LbeNome, "Sara");
        QTest::keyClick(p.main->LbeNome, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(p.program->GetSession().NomeGiocatore()), QString("Sara"));
        PlayAGame(p);
        QVERIFY(!p.main->Memo1->toPlainText().contains("Marco"));
        p.Door();
        const Numerella::ProgressRecord& record = RecordOf(p.program->GetSession());
        QCOMPARE(record.Read("Marco").size(), std::size_t{11 + 10});
        QCOMPARE(record.Read("Sara").size(), std::size_t{10});
    }

    // The facts the class misses most tell the answers out of time apart from the wrong
    // ones, in the words of the progress window: Marco missed 3 x 10, Sara let its time run
    // out twice and missed 3 x 4 once.
    void theClassMostMissedTellTimeoutsApart() {
        ClassFolder c;
        const std::string file = Numerella::ProgramFiles::ProgressRecordPath(
            (c.path + "progressi/altro-pc/").toStdString(), "Sara");
        std::string bytes = std::string(Numerella::RecordLine::Header()) + "\n";
        const double when = MyPro::EncodeDateTime(
            {static_cast<std::uint16_t>(QDate::currentDate().year()),
             static_cast<std::uint16_t>(QDate::currentDate().month()),
             static_cast<std::uint16_t>(QDate::currentDate().day()), 9, 0, 0, 0});
        for (const auto& [b, esito] : std::vector<std::pair<int, Esito>>{
                 {10, Esito::Scaduta}, {10, Esito::Scaduta}, {4, Esito::Sbagliata}}) {
            std::optional<std::int32_t> answer;
            if (esito == Esito::Sbagliata) {
                answer = 3 * b + 1;
            }
            bytes += Numerella::RecordLine::Of(
                         Attempt{"Sara", when + b / 1440.0, false, 3, b, answer, esito, 8000}) +
                     "\n";
        }
        QFile f(QString::fromStdString(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        f.close();
        Program p({}, false, c.path);
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        const QString said = classe->LbSbagliati->text();
        QVERIFY2(said.contains(QString::fromUtf8("3 × 10: 1 errore, tempo scaduto 2 volte<br>"
                                                 "3 × 4: 1 errore<br>")),
                 qPrintable(said));
        QVERIFY(!said.contains("errori"));
        classe->close();
    }

    // The class window lists every child; a double-click, or Enter on a row, opens that
    // child's progress, once.
    void theClassWindowOpensAChildsProgressByMouseOrKeyboard() {
        ClassFolder c;
        Program p({}, false, c.path);
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        QVERIFY(classe->isVisible());
        QVERIFY(classe->Avanzamento->isHidden());
        QCOMPARE(Column0(classe->Tabella), QStringList({"Gianni", "Giulia", "Marco"}));
        QVERIFY2(classe->LbSbagliati->text().contains(QString::fromUtf8("3 × 10: 1 errore<br>")),
                 qPrintable(classe->LbSbagliati->text()));
        QCOMPARE(NumerellaTest::NamelessControls(classe), QStringList());

        QStringList opened;
        const auto open = classe->apriProgressi;
        classe->apriProgressi = [&](const std::string& child) {
            opened << QString::fromStdString(child);
            open(child);
        };
        QTableWidget* t = classe->Tabella;
        ProgressCloser closer;
        const QRect cell = t->visualItemRect(t->item(2, 0));
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(opened, QStringList({"Marco"}));
        QTest::qWait(50);  // a second window would be up by now
        QCOMPARE(closer.titles, QStringList({"Progressi di Marco"}));

        classe->activateWindow();
        t->setFocus();
        QTest::keyClick(t, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(t, Qt::Key_Return);
        QCOMPARE(opened, QStringList({"Marco", "Gianni"}));
        QTest::qWait(50);
        QCOMPARE(closer.titles, QStringList({"Progressi di Marco", "Progressi di Gianni"}));
    }

    // A click on a column's head sorts by it; the trend column sorts by the answers.
    void theColumnsSortByAClickOnTheirHead() {
        ClassFolder c;
        Program p({}, false, c.path);
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        QHeaderView* head = classe->Tabella->horizontalHeader();
        const int x = head->sectionViewportPosition(0) + head->sectionSize(0) / 2;
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, QPoint(x, head->height() / 2));
        const QStringList once = Column0(classe->Tabella);
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, QPoint(x, head->height() / 2));
        QStringList reversed = Column0(classe->Tabella);
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(once, reversed);
        QCOMPARE(once.size(), 3);
        // "Sai bene" counts what the progress window calls so, and says it in its words.
        QCOMPARE(classe->Tabella->horizontalHeaderItem(3)->toolTip(),
                 TFrmProgressi::Regola(Numerella::Padronanza::Sicura));
        QVERIFY(classe->Tabella->horizontalHeaderItem(3)->toolTip().contains("in fretta"));
    }

    // The grid tells a teacher at a glance what the class gets right: each cell the share of
    // the class's right answers with the children who answered, coloured from wrong to
    // right, under a caption of what a cell tells and over what the colours mean; the share
    // that knows it well is in its tooltip. The children played the 3 once each today, all
    // right but Marco's 3 x 10: nobody knows a fact well yet.
    void theGridShowsWhatTheClassGetsRight() {
        ClassFolder c;
        Program p({}, false, c.path);
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        QTableWidget* g = classe->Griglia;
        QCOMPARE(g->item(3, 5)->text(), QString("100%\n3 su 3"));
        QCOMPARE(g->item(3, 5)->background().color(), TFrmClasse::ColoreQuota(1.0));
        QCOMPARE(g->item(3, 10)->text(), QString("67%\n3 su 3"));
        QCOMPARE(g->item(3, 10)->background().color(), TFrmClasse::ColoreQuota(0.67));
        QCOMPARE(g->item(4, 5)->text(), TFrmProgressi::Simbolo(Numerella::Padronanza::MaiChiesta));
        QCOMPARE(ToolTipAt(g, 3, 10),
                 QString::fromUtf8("3 × 10: giuste il 67% delle risposte (hanno risposto 3 "
                                   "bambini su 3); lo sa bene lo 0% della classe"));
        QCOMPARE(ToolTipAt(g, 4, 5), QString::fromUtf8("4 × 5: mai chiesta a nessuno"));
        // Each row of the range whole, its two lines in sight.
        for (int r = 2; r <= 4; ++r) {
            QVERIFY2(g->rowHeight(r) >= g->fontMetrics().height() * 9 / 5,
                     qPrintable(QString::number(r)));
        }
        QVERIFY(g->verticalHeader()->length() + g->horizontalHeader()->height() <= g->height());

        // The caption over the grid, and the colours' meaning under it.
        QVERIFY(classe->LbLegenda->isVisible());
        QVERIFY(classe->LbLegenda->text().startsWith("Risposte giuste della classe"));
        QVERIFY(InWindow(classe->LbLegenda).bottom() < InWindow(g).top());
        const std::pair<QString, QColor> meanings[] = {
            {"0%: tutte sbagliate", TFrmClasse::ColoreQuota(0.0)},
            {QString::fromUtf8("50%: metà giuste"), TFrmClasse::ColoreQuota(0.5)},
            {"100%: tutte giuste", TFrmClasse::ColoreQuota(1.0)},
            {TFrmProgressi::Simbolo(Numerella::Padronanza::MaiChiesta) + ": nessuno ha risposto",
             TFrmProgressi::Colore(Numerella::Padronanza::MaiChiesta)},
        };
        for (const auto& [meaning, colour] : meanings) {
            QLabel* shown = nullptr;
            for (QLabel* l : classe->findChildren<QLabel*>()) {
                shown = l->text() == meaning ? l : shown;
            }
            QVERIFY2(shown && shown->isVisible(), qPrintable(meaning));
            QCOMPARE(shown->palette().color(QPalette::Window), colour);
            QVERIFY(InWindow(shown).top() > InWindow(g).bottom());
        }
        // The trend's weeks by their days, the last one ending today: Gianni played today.
        const QStringList weeks = classe->Tabella->item(0, 5)->toolTip().split('\n');
        QCOMPARE(weeks.size(), 5);
        QCOMPARE(weeks[0], QString("Risposte per settimana:"));
        const QDate today = QDate::currentDate();
        const QString end = QString(" %1 %2")
                                .arg(today.day())
                                .arg(QLocale(QLocale::Italian).monthName(today.month()));
        QVERIFY2(weeks[4].contains(end) && weeks[4].endsWith(": 11"), qPrintable(weeks[4]));
        QVERIFY2(weeks[1].startsWith("dal") && weeks[1].endsWith(": 0"), qPrintable(weeks[1]));
        classe->close();
    }

    // "Esporta per l'insegnante...": the chooser opens in the documents folder; after
    // "Salva" the window says where the file went. A file that cannot be written is told,
    // and the window no longer says saved.
    void theExportSaysWhereTheFileWasSaved() {
        const NumerellaTest::HomeWithDocuments home;
        ClassFolder c;
        Program p({}, false, c.path);
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        QVERIFY(classe->LbEsportato->FullText().isEmpty());
        QString openedIn;
        NumerellaTest::SaveInTheChooser("per-la-maestra.csv", &openedIn);
        QTest::mouseClick(classe->BtEsporta, Qt::LeftButton);
        QCOMPARE(openedIn, QDir(home.Documents("")).absolutePath());
        const QString saved = home.Documents("per-la-maestra.csv");
        // Written at the session's door: the window says so once it is.
        QTRY_COMPARE(classe->LbEsportato->FullText(),
                     "Salvato in " + QDir::toNativeSeparators(saved));
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("alunno;ultimo_giorno"));
        QVERIFY(classe->LbEsportato->isVisible());
        QVERIFY2(classe->LbEsportato->text().endsWith("per-la-maestra.csv"),
                 qPrintable(classe->LbEsportato->text()));
        QVERIFY(p.errorTexts.isEmpty());

        classe->chooseExportFile = [&](const QString&) -> std::optional<QString> {
            return c.dir.filePath("manca/classe.csv");
        };
        QTest::mouseClick(classe->BtEsporta, Qt::LeftButton);
        QTRY_COMPARE(p.errorTexts.size(), 1);
        QVERIFY(classe->LbEsportato->FullText().isEmpty());
        classe->close();
    }

    void theExportWritesTheClassTable() {
        ClassFolder c;
        Program p({}, false, c.path);
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        const QString out = c.dir.filePath("classe.csv");
        QString suggested;
        classe->chooseExportFile = [&](const QString& s) -> std::optional<QString> {
            suggested = s;
            return out;
        };
        QVERIFY(classe->BtEsporta->isEnabled());
        QTest::mouseClick(classe->BtEsporta, Qt::LeftButton);
        QVERIFY(suggested.endsWith(".csv"));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].contains("alunno;ultimo_giorno"));
        QVERIFY(lines[1].startsWith("Gianni;"));
        QVERIFY(p.errorTexts.isEmpty());
    }

    // With a password, "Classe" and Setup ask for it: a wrong one is told and the next try
    // waits; the right one opens; Escape opens nothing. A child's own progress never asks.
    void thePasswordGuardsTheTeachersWindows() {
        ClassFolder c;
        Program p({}, false, c.path);
        SetPassword(p, "maestrina");
        QVERIFY(HaPassword(p.program->GetSession()));
        QVERIFY(!p.Bytes("Numerella.Ini").contains("maestrina"));

        int asked = 0;
        AnswerPassword(QString("sbagliata"), &asked);
        QTest::mouseClick(p.main->BtClasse, Qt::LeftButton);
        p.Door();  // the box comes, is answered, and the answer is checked
        QCOMPARE(asked, 1);
        QTRY_COMPARE(p.warningTexts, QStringList({"Password sbagliata."}));
        QVERIFY(!p.main->findChild<TFrmClasse*>("FrmClasse"));

        AnswerPassword(QString("maestrina"), &asked);
        QTest::mouseClick(p.main->BtClasse, Qt::LeftButton);
        p.Door();  // the box comes, is answered, and the answer is checked
        QTRY_COMPARE(p.warningTexts.size(), 2);
        QCOMPARE(p.warningTexts[1], QString("Aspetta qualche secondo prima di riprovare."));
        QVERIFY(!p.main->findChild<TFrmClasse*>("FrmClasse"));

        QTest::qWait(2100);
        AnswerPassword(std::nullopt, &asked);
        QTest::mouseClick(p.main->BtClasse, Qt::LeftButton);
        p.Door();  // the box comes, is answered, and the answer is checked
        QCOMPARE(asked, 3);
        QVERIFY(!p.main->findChild<TFrmClasse*>("FrmClasse"));

        AnswerPassword(QString("maestrina"), &asked);
        QVERIFY(OpenClasse(p));
        QCOMPARE(asked, 4);
        p.main->findChild<TFrmClasse*>("FrmClasse")->close();

        // Setup asks too; a child's own progress does not.
        AnswerPassword(std::nullopt, &asked);
        QTest::mouseClick(p.main->BtSetup, Qt::LeftButton);
        p.Door();  // the box comes, is answered, and the answer is checked
        QCOMPARE(asked, 5);
        QVERIFY(!p.setup->isVisible());
        ProgressCloser closer;
        QTest::mouseClick(p.main->BtProgressi, Qt::LeftButton);
        QCOMPARE(asked, 5);
        QCOMPARE(closer.titles.size(), 1);

        // "Cancella" of the hall of fame: no password, no question, nothing emptied.
        QTest::mouseClick(p.main->BtHall, Qt::LeftButton);
        QVERIFY(p.main->BtCancella->isVisible());
        AnswerPassword(std::nullopt, &asked);
        QTest::mouseClick(p.main->BtCancella, Qt::LeftButton);
        p.Door();  // the box comes, is answered, and the answer is checked
        QCOMPARE(asked, 6);
        QVERIFY(p.questions.isEmpty());
    }

    // The class folder goes away (a cable pulled) at a PC that saw the password: "Classe"
    // and Setup tell why they stay shut, and ask nothing.
    void theTeachersWindowsStayShutWhileThePasswordCannotBeRead() {
        ClassFolder c;
        Program p({}, false, c.path);
        SetPassword(p, "maestrina");
        p.Door();
        int asked = 0;
        AnswerPassword(QString("maestrina"), &asked);
        QVERIFY(OpenClasse(p));  // the password seen, and right
        p.main->findChild<TFrmClasse*>("FrmClasse")->close();
        QVERIFY(QDir().rename(c.path, c.dir.path() + "/via"));
        QTest::mouseClick(p.main->BtClasse, Qt::LeftButton);
        p.Door();
        const QString told = QString::fromLatin1(Numerella::Session::kPasswordNonLeggibile);
        QTRY_COMPARE(p.warningTexts, QStringList({told}));
        QTest::mouseClick(p.main->BtSetup, Qt::LeftButton);
        p.Door();
        QTRY_COMPARE(p.warningTexts, QStringList({told, told}));
        QCOMPARE(asked, 1);
        for (const TFrmSetup* setup : p.main->findChildren<TFrmSetup*>()) {
            QVERIFY(!setup->isVisible());
        }
    }

    // While the teacher types the password, the session's door reads the class: the
    // window then opens on what was read, and reads no record again.
    void theClassIsReadWhileThePasswordIsTyped() {
        ClassFolder c;
        Program p({}, false, c.path);
        SetPassword(p, "maestrina");
        p.Door();
        const std::size_t before = Numerella::ProgressRecord::FileReads();
        std::size_t whenAnswered = before;
        int asked = 0;
        AnswerPassword(QString("maestrina"), &asked, [before, &whenAnswered] {
            whenAnswered = Numerella::ProgressRecord::FileReads();
            return whenAnswered >= before + 3;  // the three records
        });
        TFrmClasse* classe = OpenClasse(p);
        QCOMPARE(asked, 1);
        QVERIFY(classe);
        QCOMPARE(Column0(classe->Tabella), QStringList({"Gianni", "Giulia", "Marco"}));
        QCOMPARE(whenAnswered, before + 3);
        QCOMPARE(Numerella::ProgressRecord::FileReads(), before + 3);
    }

    // At a class PC Setup says whose each field is, above its group, and says true: the
    // numbers go to the class folder, the music stays in this PC's settings. Opened again,
    // it is laid out the same.
    void setupSaysWhoseEachFieldIs() {
        ClassFolder c;
        Program p({}, false, c.path);
        const std::string classFile = p.program->GetSession().Files().ClassSettingsPath();
        for (int opening = 0; opening < 2; ++opening) {
            p.InSetup([&](TFrmSetup* d) {
                QVERIFY(d->LbDellaClasse->isVisible());
                QVERIFY(d->LbDiQuestoComputer->isVisible());
                QCOMPARE(d->LbDellaClasse->text(), QString(TFrmSetup::kDellaClasse));
                QCOMPARE(d->LbDiQuestoComputer->text(), QString(TFrmSetup::kDiQuestoComputer));
                // Each caption stands right above its group, inside its width.
                const auto above = [](QWidget* caption, QWidget* group) {
                    const QRect r = caption->geometry(), g = group->geometry();
                    return r.bottom() < g.top() && g.top() - r.bottom() <= 8 &&
                           r.left() >= g.left() && r.right() <= g.right();
                };
                QVERIFY(above(d->LbDellaClasse, d->Bevel1));
                QVERIFY(above(d->LbDiQuestoComputer, d->Bevel3));
                // The design's layout moved down by the captions' row, whole.
                QCOMPARE(d->LbeTabMin->geometry(), QRect(254, 52, 47, 33));
                QCOMPARE(d->BtOK->geometry(), QRect(422, 298, 53, 33));
                for (QWidget* w : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (!w->isVisible()) {
                        continue;
                    }
                    QVERIFY2(d->rect().contains(w->geometry()), qPrintable(w->objectName()));
                    for (QLabel* caption : {d->LbDellaClasse, d->LbDiQuestoComputer}) {
                        QVERIFY2(w == caption || !caption->geometry().intersects(w->geometry()),
                                 qPrintable(w->objectName()));
                    }
                }
                QCOMPARE(d->LbPassword->text(), QString("Password della classe"));
                QCOMPARE(d->LbCartella->text(),
                         QString("Cartella della classe (in uso, da --cartella)"));
                QVERIFY(d->LbeTabMax->accessibleDescription().contains("Della classe"));
                if (opening == 0) {
                    d->LbeTabMax->setFocus();
                    QTest::keyClick(d->LbeTabMax, Qt::Key_Up);  // 4 to 5
                    QTest::mouseClick(d->CbMusica1, Qt::LeftButton);
                }
                QTest::mouseClick(d->BtOK, Qt::LeftButton);
            });
            p.Door();
        }
        QFile numbers(QString::fromStdString(classFile));
        QVERIFY(numbers.open(QIODevice::ReadOnly));
        const QByteArray ofTheClass = numbers.readAll();
        QVERIFY(ofTheClass.contains("TabellinaMax=5"));
        QVERIFY(!ofTheClass.contains("SuonaMusica"));
        QVERIFY(p.Bytes("Numerella.Ini").contains("SuonaMusica=1"));
        QVERIFY(!p.Bytes("Numerella.Ini").contains("TabellinaMax=5"));
    }

    // "Password salvata" only once the class folder holds it: a folder that cannot take it
    // is told, and nothing says it was saved.
    void aPasswordIsSaidSavedOnlyOnceWritten() {
        {
            ClassFolder c;
            Program p({}, false, c.path);
            NumerellaTest::SetPassword(p, "maestrina");  // told "Password salvata"
            QFile numbers(
                QString::fromStdString(p.program->GetSession().Files().ClassSettingsPath()));
            QVERIFY(numbers.open(QIODevice::ReadOnly));
            QVERIFY(numbers.readAll().contains("Password="));
        }
        ClassFolder c;
        Program p({}, false, c.path);
        QVERIFY(QDir().rename(c.path, c.dir.path() + "/via"));
        p.InSetup([](TFrmSetup* d) {
            d->LbePassword->setFocus();
            QTest::keyClicks(d->LbePassword, "maestrina");
            QTest::keyClicks(d->LbePassword2, "maestrina");
            QTest::mouseClick(d->BtOK, Qt::LeftButton);
        });
        p.Door();
        QTRY_VERIFY(!p.errorTexts.isEmpty());
        QVERIFY(p.errorTexts.join("\n").contains("Numerella.Ini"));
        QTest::qWait(50);
        for (const QString& told : p.warningTexts) {
            QVERIFY2(!told.startsWith("Password salvata"), qPrintable(told));
        }
    }

    // Setup's class fields: reached with Tab, "Sfoglia..." fills the folder, OK keeps it
    // in the PC's own settings for the next start and says so.
    void setupKeepsTheClassFolderForTheNextStart() {
        Program p;
        QTemporaryDir other;
        p.InSetup([&](TFrmSetup* d) {
            d->chooseFolder = [&](const QString&) -> std::optional<QString> {
                return other.path();
            };
            d->LbeCartella->setFocus();
            QTest::keyClick(d->LbeCartella, Qt::Key_Tab);
            QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->BtSfoglia));
            QTest::keyClick(d->BtSfoglia, Qt::Key_Tab);
            QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->LbePassword));
            QTest::mouseClick(d->BtSfoglia, Qt::LeftButton);
            QCOMPARE(d->LbeCartella->text(), other.path());
            QTest::mouseClick(d->BtOK, Qt::LeftButton);
        });
        QTRY_COMPARE(p.warningTexts.size(), 1);
        QVERIFY(p.warningTexts[0].startsWith("La cartella della classe sar"));
        QVERIFY(p.Bytes("Numerella.Ini").contains(("Cartella=" + other.path()).toUtf8()));
        QVERIFY2(!p.main->BtClasse->isVisible(), "used from the next start");
    }
};

QTEST_MAIN(ClassWindowTest)
#include "ClassWindowTest.moc"
