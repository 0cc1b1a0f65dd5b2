// A class PC through a school week, driven by mouse and keyboard: one child however the
// name is typed, in every window; views that follow what the other PCs write; the next
// child's fresh start; the teacher's Setup and exports.
#include <sys/mount.h>

#include <QComboBox>

#include "Asked.h"
#include "ClassFixture.h"
#include "store/IniFile.h"
#include "windows/TrainingWindow.h"

using Numerella::TFrmSetup;
using Numerella::TFrmTraining;
using namespace NumerellaTest;

namespace {

// Another PC of the same class: a session of its own on the class folder.
struct AnotherPc {
    QTemporaryDir dir;
    std::unique_ptr<Numerella::Session> session;
    explicit AnotherPc(const QString& classFolder) {
        const std::string pc = dir.path().toStdString() + "/";
        session = std::make_unique<Numerella::Session>(
            Numerella::ConLaCartella(Numerella::ProgramFiles::Installed(pc + "Numerella", pc, pc),
                                     {"--cartella", classFolder.toStdString()}, nullptr),
            Numerella::GameEnvironment::System());
    }
    void SetClassNumbers(int tabellinaMax, int secondiMax) {
        Numerella::Settings s = session->Impostazioni();
        s.TabellinaMin = 2;
        s.TabellinaMax = tabellinaMax;
        s.SecondiMax = secondiMax;
        QVERIFY(!session->ApplySettings(s));
    }
};

// Types a name into the name box as a child does, and closes the list of names the box
// offers, if any.
void TypeName(Program& p, const QString& name) {
    p.main->activateWindow();
    p.main->LbeNome->setFocus();
    QTest::keyClick(p.main->LbeNome, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(p.main->LbeNome, name);
    if (QCompleter* c = p.main->LbeNome->completer(); c && c->popup()->isVisible()) {
        QTest::keyClick(c->popup(), Qt::Key_Escape);
    }
}

// What a progress window that comes up shows: its title, the tooltip of one fact, and its
// export's lines when `exportTo` is set. Closes it.
struct ProgressLook {
    int table = 3, factor = 4;
    QString exportTo;
    QStringList titles;
    QString tooltip;
    QTimer timer;
    ProgressLook() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* w = qobject_cast<TFrmProgressi*>(QApplication::activeModalWidget());
            // The progress comes from the session's door: the grid is empty until then.
            if (!w || !w->Griglia->item(table - 2, factor)) {
                return;
            }
            titles << w->windowTitle();
            tooltip = w->Griglia->item(table - 2, factor)->toolTip();
            if (!exportTo.isEmpty()) {
                w->chooseExportFile = [this](const QString&) { return std::optional(exportTo); };
                QTest::mouseClick(w->BtEsporta, Qt::LeftButton);
            }
            w->close();
        });
        timer.start(5);
    }
};

int LinesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : -1;
}

// The table chosen in the training window by its position in the list, as a user picks it.
void ChooseTable(TFrmTraining* w, int position) {
    w->ComboBox1->setFocus();
    QTest::keyClick(w->ComboBox1, Qt::Key_Home);
    for (int i = 0; i < position; ++i) {
        QTest::keyClick(w->ComboBox1, Qt::Key_Down);
    }
}

}  // namespace

class ClassPcTest : public QObject {
    Q_OBJECT

  private slots:
    // The PC's own disk full and the class folder away: a child who closes the program
    // after an answer is told, in a box, that the answers are not saved.
    void aFullDiskIsToldWhenTheProgramCloses() {
        ClassFolder c;
        Program p({}, false, c.path);
        const std::string spool = p.main->Files().SpoolFolder();
        QVERIFY(QDir().mkpath(QString::fromStdString(spool)));
        if (::mount("tmpfs", spool.c_str(), "tmpfs", 0, "size=64k") != 0) {
            QSKIP("a small file system for a full disk needs root here");
        }
        struct Unmount {
            std::string at;
            ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
        } unmount{spool};
        QFile filler(QString::fromStdString(spool + "filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(64 << 10, 'f'));
        filler.close();
        QVERIFY(QDir().rename(c.path, c.dir.path() + "/via"));
        TypeName(p, "Giulia");
        QTest::keyClick(p.main->LbeNome, Qt::Key_Return);
        p.StartGame();
        p.ClickProduct();
        QVERIFY(p.errorTexts.isEmpty());  // never during a question
        p.main->close();
        QTRY_VERIFY(p.errorTexts.contains(QString::fromUtf8(
            "Il disco di questo computer è pieno: le ultime risposte non sono state salvate.")));
    }

    // "giulia" typed is Giulia for her progress and her training, as for her games.
    void progressAndTrainingTakeTheChildOfTheNameTyped() {
        ClassFolder c;
        Program p({}, false, c.path);
        TypeName(p, "giulia");
        {
            ProgressLook look;
            QTest::mouseClick(p.main->BtProgressi, Qt::LeftButton);
            QCOMPARE(look.titles, QStringList({"Progressi di Giulia"}));
            QVERIFY2(look.tooltip.contains("Tentativi 1, giuste 1"), qPrintable(look.tooltip));
        }
        p.InTraining([&](TFrmTraining* w) {
            ChooseTable(w, 1);  // the table of 3
            const int f2 = w->Rules().Fattore2();
            QTest::mouseClick(f2 == 0 ? w->PnNumero0 : w->Pannello(QString("PnNumero%1").arg(f2)),
                              Qt::LeftButton);
            QTest::mouseClick(w->BtOK, Qt::LeftButton);
        });
        p.Door();
        QCOMPARE(p.training->LbNome->text(), QString("Ripasso di Giulia"));
        QCOMPARE(
            QDir(c.path).entryList({"Training-*.log"}),
            QStringList({"Training-Giulia-" + QDate::currentDate().toString("yyyyMMdd") + ".log"}));
        const std::vector<Attempt> record = RecordOf(p.program->GetSession()).Read("Giulia");
        QCOMPARE(record.size(), std::size_t{12});
        QCOMPARE(std::count_if(record.begin(), record.end(),
                               [](const Attempt& t) { return t.training && t.player == "Giulia"; }),
                 1);
    }

    // Bruno signed in as " bruno" before names were trimmed and trained as "Bruno": typed
    // "Bruno", he is bruno, with every answer of his in his progress, its export and the
    // class view.
    void aChildWrittenInManyWaysIsOneChildEverywhere() {
        ClassFolder c;
        c.Write(" bruno", 4, false);
        c.Write("Bruno", 5, true);
        Program p({}, false, c.path);
        TypeName(p, "Bruno");
        const QString exported = c.dir.filePath("bruno.csv");
        {
            ProgressLook look;
            look.table = 5;
            look.exportTo = exported;
            QTest::mouseClick(p.main->BtProgressi, Qt::LeftButton);
            QCOMPARE(look.titles, QStringList({"Progressi di bruno"}));
            QVERIFY2(look.tooltip.contains("Nel training 1"), qPrintable(look.tooltip));
        }
        p.Door();
        QCOMPARE(LinesOf(exported), 1 + 11 + 11);
        QTest::mouseClick(p.main->BtOK, Qt::LeftButton);
        QCOMPARE(p.main->LbCiao->text(), QString("Ciao, bruno, iniziamo?"));

        QTest::mouseClick(p.main->BtNO, Qt::LeftButton);
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        QCOMPARE(Column0(classe->Tabella), QStringList({"bruno", "Gianni", "Giulia", "Marco"}));
        QCOMPARE(classe->Tabella->item(0, 2)->text(), QString("22"));  // answers of 7 days
        classe->close();
    }

    // A new child's name loses the spaces around it, in the greeting and in every file; a
    // name is kept exactly as typed without a class folder, as the game always did.
    void aNewNameLosesTheSpacesAroundIt() {
        ClassFolder c;
        {
            Program p({}, false, c.path);
            TypeName(p, " Pietro ");
            QTest::keyClick(p.main->LbeNome, Qt::Key_Return);
            QCOMPARE(p.main->LbCiao->text(), QString("Ciao, Pietro, iniziamo?"));
            PlayAGame(p);
            p.Door();
            QCOMPARE(QDir(c.path).entryList({"Numerella-*.log"}).size(), 1);
            QVERIFY(QDir(c.path).entryList({"Numerella-*.log"})[0].startsWith("Numerella-Pietro-"));
            QVERIFY(
                QFile::exists(QString::fromStdString(Numerella::ProgramFiles::ProgressRecordPath(
                    p.program->GetSession().Files().ClassRecordFolder(), "Pietro"))));
            QVERIFY(p.Bytes("Numerella.Ini").contains("LastPlayer=Pietro\r\n"));
        }
        Program p;
        TypeName(p, " Mario");
        QTest::keyClick(p.main->LbeNome, Qt::Key_Return);
        QCOMPARE(p.main->LbCiao->text(), QString("Ciao,  Mario, iniziamo?"));
    }

    // The hall of fame of a PC open since morning shows what another PC saved since.
    void theHallOfFameShowsWhatAnotherPcSavedSince() {
        ClassFolder c;
        Program p({}, false, c.path);
        QTest::mouseClick(p.main->BtHall, Qt::LeftButton);
        QVERIFY(!p.main->Memo2->toPlainText().contains("Carla"));
        QTest::mouseClick(p.main->BtTorna, Qt::LeftButton);

        AnotherPc other(c.path);
        SavedHallOfFameOf(*other.session)
            .Add(Numerella::HallOfFameLine::Of("Carla", 46370.5, "09:00:00", 70));
        QVERIFY(!SavedHallOfFameOf(*other.session).Save());
        QTest::mouseClick(p.main->BtHall, Qt::LeftButton);
        QTRY_VERIFY2(p.main->Memo2->toPlainText().contains("Carla"),
                     qPrintable(p.main->Memo2->toPlainText()));
    }

    // The teacher changed the class's tables on another PC: this PC's Setup shows the
    // change, its OK writes only what its own user changed (a change made meanwhile on the
    // other PC stays), and its next game plays the class's tables as they are now.
    void setupAndGamesFollowTheClassSettings() {
        ClassFolder c;
        Program p({}, false, c.path);
        AnotherPc other(c.path);
        other.SetClassNumbers(9, 8);
        QString shownMax;
        p.InSetup([&](TFrmSetup* d) {
            shownMax = d->LbeTabMax->text();
            other.SetClassNumbers(7, 8);  // meanwhile, on the other PC
            d->LbeTempoMax->setFocus();
            d->LbeTempoMax->selectAll();
            QTest::keyClicks(d->LbeTempoMax, "12");
            QTest::mouseClick(d->BtOK, Qt::LeftButton);
        });
        QCOMPARE(shownMax, QString("9"));
        p.Door();
        const Numerella::IniFile classIni(p.program->GetSession().Files().ClassSettingsPath());
        QCOMPARE(classIni.ReadInteger("PARAMETRI", "TabellinaMax", 0), 7);
        QCOMPARE(classIni.ReadInteger("PARAMETRI", "SecondiMax", 0), 12);

        p.SignIn("Marco");
        p.Door();
        p.StartGame();
        QVERIFY(p.main->Rules().Fattore1() <= 7);
        QVERIFY(p.Tile(70)->isEnabled());
        QVERIFY(!p.Tile(71)->isEnabled());
    }

    // The class folder goes as a game ends and comes back while the report is up: the
    // report's warning is followed within seconds, without another answer, by the news
    // that all arrived, once; every answer is in the child's record in the class folder.
    void aWarningThatIsNoLongerTrueIsFollowedByTheNews() {
        ClassFolder c;
        Program p({}, false, c.path);
        const QString here = c.dir.path() + "/classe", away = c.dir.path() + "/via";
        p.SignIn("Marco");
        p.StartGame();
        for (int q = 0; q < 9; ++q) {
            p.ClickProduct();
        }
        QVERIFY(QDir().rename(here, away));
        p.ClickProduct();
        QTRY_COMPARE_WITH_TIMEOUT(p.errorTexts.size(), 1, 10'000);
        QVERIFY2(p.errorTexts[0].contains(QString::fromUtf8("non è raggiungibile")),
                 qPrintable(p.errorTexts[0]));
        QVERIFY(QDir().rename(away, here));
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(p.errorTexts.size(), 2, 30'000);
        QVERIFY(clock.elapsed() <= Numerella::Session::kRiprovaMassimaMs + 2'000);
        QCOMPARE(p.errorTexts[1],
                 QString::fromUtf8(
                     "La cartella della classe è di nuovo raggiungibile: tutto è stato copiato"));
        const std::string record = Numerella::ProgramFiles::ProgressRecordPath(
            p.program->GetSession().Files().ClassRecordFolder(), "Marco");
        QCOMPARE(LinesOf(QString::fromStdString(record)), 11);
        QTest::qWait(static_cast<int>(Numerella::Session::kRiprovaMs) + 1'000);
        QCOMPARE(p.errorTexts.size(), 2);  // told once
    }

    // A PC that kept the class's identity and saw its password finds the folder without
    // the marker: "Classe" stays shut and says why and what to do, not "non raggiungibile".
    void classeSaysAFolderIsRefusedForItsMarker() {
        ClassFolder c;
        const std::string folder = c.path.toStdString();
        const std::optional<std::string> identity = Numerella::ClassRoot::MarkerOf(folder);
        QVERIFY(identity);
        QVERIFY(QFile::remove(c.path + Numerella::ProgramFiles::kContrassegno));
        const QByteArray ini = "[CLASSE]\r\nIdentitaDi=" + QByteArray::fromStdString(folder) +
                               "\r\nIdentita=" + QByteArray::fromStdString(*identity) +
                               "\r\nPasswordVista=1\r\n";
        Program p(ini, false, c.path);
        QTest::mouseClick(p.main->BtClasse, Qt::LeftButton);
        QTRY_COMPARE(p.warningTexts.size(), 1);
        QVERIFY2(p.warningTexts[0].contains("non ha il contrassegno di questa classe") &&
                     p.warningTexts[0].contains("--adotta") &&
                     !p.warningTexts[0].contains(QString::fromUtf8("non è raggiungibile")),
                 qPrintable(p.warningTexts[0]));
        QVERIFY(!p.main->findChild<TFrmClasse*>("FrmClasse"));
        QVERIFY(!QFile::exists(c.path + Numerella::ProgramFiles::kContrassegno));
    }

    // After "Cambia giocatore" the next child's counters start blank, not with the
    // colours of the child before.
    void theNextChildsCountersStartBlank() {
        ClassFolder c;
        Program p({}, false, c.path);
        p.SignIn("Marco");
        p.StartGame();
        for (int q = 0; q < 10; ++q) {
            QTest::mouseClick(p.Tile(p.Product() == 0 ? 1 : 0), Qt::LeftButton);  // wrong
        }
        QCOMPARE(p.main->Pannello("PnConta1")->Colour(), Numerella::Ui::Colours::kRed);
        QTRY_VERIFY(p.main->BtCambia->isVisible());  // the report, once the game is kept
        QTest::mouseClick(p.main->BtCambia, Qt::LeftButton);
        QTest::keyClicks(p.main->LbeNome, "Sara");
        QTest::keyClick(p.main->LbeNome, Qt::Key_Return);
        p.StartGame();
        for (int n = 1; n <= 10; ++n) {
            QCOMPARE(p.main->Pannello(QString("PnConta%1").arg(n))->Colour(),
                     Numerella::Ui::Colours::BtnFace());
        }
    }

    // A click on a button while the list of names is open presses the button at once.
    void aClickWhileTheNamesAreOfferedPressesTheButton() {
        ClassFolder c;
        Program p({}, false, c.path);
        QAbstractItemView* list = OfferNames(p, "gi");
        QVERIFY(list);
        {
            ProgressLook look;
            QTest::mouseClick(p.main->BtProgressi, Qt::LeftButton);
            QTRY_COMPARE(look.titles, QStringList({"Progressi di gi"}));
        }
        QTest::keyClicks(p.main->LbeNome, "u");
        QTRY_VERIFY(list->isVisible());
        QTest::mouseClick(p.main->BtSuMisura, Qt::LeftButton);
        QTRY_VERIFY(p.main->BtStop->isVisible());
        QCOMPARE(QString::fromStdString(p.program->GetSession().NomeGiocatore()), QString("giu"));
    }

    // "NO" at a class PC gives the PC back to the name screen for the next child; without
    // a class folder it closes the program, as designed.
    void noGivesAClassPcBackToTheNameScreen() {
        ClassFolder c;
        {
            Program p({}, false, c.path);
            p.SignIn("Marco");
            QTest::mouseClick(p.main->BtNO, Qt::LeftButton);
            QVERIFY(p.main->isVisible());
            QVERIFY(p.main->LbeNome->isVisible());
            QVERIFY(p.main->LbeNome->text().isEmpty());
            QVERIFY(p.program->GetSession().NomeGiocatore().empty());
        }
        Program p;
        p.SignIn("Marco");
        QTest::mouseClick(p.main->BtNO, Qt::LeftButton);
        QTRY_VERIFY(!p.main->isVisible());
    }

    // The class grid has the rows of the class's tables only, and a fact nobody was asked
    // is shown as never asked, not as known by nobody.
    void theClassGridTellsNeverAskedApart() {
        ClassFolder c;
        Program p({}, false, c.path);  // tables 2 to 4; the children played the 3
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        QTableWidget* g = classe->Griglia;
        QStringList shownRows;
        for (int r = 0; r < g->rowCount(); ++r) {
            if (!g->isRowHidden(r)) {
                shownRows << g->verticalHeaderItem(r)->text();
            }
        }
        QCOMPARE(shownRows, QStringList({"2", "3", "4"}));
        // Asked once of each child: too few to know it well, but asked, and answered right.
        QCOMPARE(g->item(3, 4)->text(), QString("100%\n3 su 3"));
        QVERIFY(g->item(3, 4)->toolTip().endsWith("lo sa bene lo 0% della classe"));
        QCOMPARE(g->item(2, 4)->text(), TFrmProgressi::Simbolo(Numerella::Padronanza::MaiChiesta));
        QVERIFY(g->item(2, 4)->toolTip().contains("mai chiesta"));
        classe->close();
    }

    // A folder chosen by the command line shows in Setup, which says so and cannot change it.
    void setupShowsTheFolderInUseAndWhatChoseIt() {
        ClassFolder c;
        Program p({}, false, c.path);
        p.InSetup([&](TFrmSetup* d) {
            QCOMPARE(d->LbeCartella->text(), QDir::toNativeSeparators(c.dir.path() + "/classe"));
            QVERIFY(d->LbeCartella->isReadOnly());
            QVERIFY(!d->BtSfoglia->isEnabled());
            QVERIFY2(d->LbCartella->text().contains("--cartella"),
                     qPrintable(d->LbCartella->text()));
            QTest::mouseClick(d->BtOK, Qt::LeftButton);
        });
        QVERIFY(p.warningTexts.isEmpty());
        QVERIFY(!p.Bytes("Numerella.Ini").contains("Cartella="));
    }

    // The teacher's password is typed twice and has at least eight characters: two that
    // differ, or one too short, are refused and asked again.
    void theTeachersPasswordIsTypedTwiceAndLongEnough() {
        struct Refused {
            const char* first;
            const char* second;
            const char* told;
        };
        for (const Refused& r : {Refused{"maestra1", "maestra2", TFrmSetup::kPasswordDiverse},
                                 Refused{"1234", "1234", TFrmSetup::kPasswordCorta}}) {
            ClassFolder c;
            Program p({}, false, c.path);
            bool stayed = false;
            p.InSetup([&](TFrmSetup* d) {
                d->LbePassword->setFocus();
                QTest::keyClicks(d->LbePassword, r.first);
                QTest::keyClick(d->LbePassword, Qt::Key_Tab);
                QTest::keyClicks(d->LbePassword2, r.second);
                QTest::mouseClick(d->BtOK, Qt::LeftButton);
                stayed = d->isVisible() && d->LbePassword->text().isEmpty() &&
                         d->focusWidget() == d->LbePassword;
                QTest::keyClicks(d->LbePassword, "maestra1");
                QTest::keyClick(d->LbePassword, Qt::Key_Tab);
                QTest::keyClicks(d->LbePassword2, "maestra1");
                QTest::mouseClick(d->BtOK, Qt::LeftButton);
            });
            QVERIFY2(stayed, r.first);
            QCOMPARE(p.errorTexts, QStringList({QString::fromUtf8(r.told)}));
            QVERIFY(HaPassword(p.program->GetSession()));
        }
    }

    // At a class PC the session writes a child's export at its door: the progress window
    // says where the file went once it is written there.
    void aChildsExportAtAClassPcSaysWhereItWent() {
        const NumerellaTest::HomeWithDocuments home;
        ClassFolder c;
        Program p({}, false, c.path);
        TypeName(p, "Marco");
        TFrmProgressi* w = p.program->FrmProgressi();
        QString openedIn, said;
        int lines = -1;
        p.InModal(
            w,
            [&] {
                NumerellaTest::SaveInTheChooser("marco.csv", &openedIn);
                QTest::mouseClick(w->BtEsporta, Qt::LeftButton);
                QTRY_VERIFY(!w->LbEsportato->FullText().isEmpty());
                said = w->LbEsportato->FullText();
                lines = LinesOf(home.Documents("marco.csv"));  // as it is when said
                QTest::mouseClick(w->BtChiudi, Qt::LeftButton);
            },
            p.main->BtProgressi);
        QCOMPARE(openedIn, QDir(home.Documents("")).absolutePath());
        QCOMPARE(said, "Salvato in " + QDir::toNativeSeparators(home.Documents("marco.csv")));
        QCOMPARE(lines, 1 + 11);
        QVERIFY(p.errorTexts.isEmpty());
    }

    // The class's export is proposed in the documents folder, named for the class and the day.
    void theClassExportIsNamedForTheClassAndTheDay() {
        const NumerellaTest::HomeWithDocuments home;
        ClassFolder c;
        Program p({}, false, c.path);
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        QString suggested;
        classe->chooseExportFile = [&](const QString& s) -> std::optional<QString> {
            suggested = s;
            return std::nullopt;
        };
        QTest::mouseClick(classe->BtEsporta, Qt::LeftButton);
        QCOMPARE(suggested, home.Documents("Classe-classe-" +
                                           QDate::currentDate().toString(Qt::ISODate) + ".csv"));
        classe->close();
    }
};

QTEST_MAIN(ClassPcTest)
#include "ClassPcTest.moc"
