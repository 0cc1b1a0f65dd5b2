// A class PC while its class folder cannot be read, driven by mouse and keyboard: the
// views of class data say so at their top and show what this PC last read (a child's
// earlier mistakes, the class, the names), each view reads the class again when it opens,
// and the teacher's windows stay shut at a PC that ever saw the class's password. The
// folder goes as it goes in a school: renamed, replaced by a file or a pipe, its settings
// file made unreadable, a mount point with the share not mounted (a real bind mount).
#include <QListWidget>
#include <QProcess>
#include <QStringListModel>

#include "Asked.h"
#include "ClassFixture.h"
#include "windows/SetupDialog.h"

using Numerella::Session;
using Numerella::TFrmSetup;
using Numerella::Ui::AvvisoCartella;
using namespace NumerellaTest;

namespace {

const QString kAvvisoDi = QString::fromUtf8(
    "La cartella della classe non è raggiungibile: questi dati sono di oggi alle ");
const QString kAvvisoSolo = QString::fromUtf8(
    "La cartella della classe non è raggiungibile: questi dati sono solo di questo computer.");
// A folder that is there but not the class's (no marker: the empty folder of a share that
// is not mounted) is not called unreachable; the line after says why.
const QString kUsabileDi =
    QString::fromUtf8("La cartella della classe non si può usare: questi dati sono di oggi alle ");
const QString kUsabileSolo = QString::fromUtf8(
    "La cartella della classe non si può usare: questi dati sono solo di questo computer.\n");

// How the class folder goes away.
enum class Via {
    Rinominata,        // renamed (a technician's mistake, a cable pulled)
    UnFile,            // replaced by a file
    UnTubo,            // replaced by a named pipe
    Vuota,             // an empty folder without the marker: the mount point, unmounted
    NonMontata,        // a real mount point whose share is unmounted
    ImpostazioniTubo,  // only the class's settings file, replaced by a pipe: unreadable
};

bool Run(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args) == 0;
}

// The class folder of ClassFolder as a PC reaches it: the folder itself, or (mounted) a
// mount point of the PC with the folder bound on it, as a technician mounts the share.
struct Reached {
    ClassFolder& c;
    bool mounted = false;
    QString aula;  // the mount point, with its separator, when mounted
    QString moved;
    explicit Reached(ClassFolder& folder, bool mount = false) : c(folder) {
        if (mount) {
            aula = c.dir.path() + "/aula/";
            QDir().mkpath(aula);
            mounted = Run("mount", {"--bind", c.path, aula});
        }
    }
    ~Reached() {
        if (mounted) {
            Run("umount", {aula});
        }
    }
    Reached(const Reached&) = delete;
    Reached& operator=(const Reached&) = delete;
    QString Path() const { return aula.isEmpty() ? c.path : aula; }
    QString Folder() const { return Path().chopped(1); }

    void Go(Via via) {
        const QString aside = c.dir.path() + "/via";
        switch (via) {
            case Via::NonMontata:
                QVERIFY(mounted);
                QVERIFY(Run("umount", {aula}));
                mounted = false;
                return;
            case Via::ImpostazioniTubo:
                QVERIFY(QFile::rename(Path() + "Numerella.Ini", Path() + "Numerella.Ini.via"));
                QVERIFY(Run("mkfifo", {Path() + "Numerella.Ini"}));
                return;
            default:
                break;
        }
        QVERIFY(QDir().rename(Folder(), aside));
        moved = aside + "/";
        if (via == Via::UnFile) {
            QFile f(Folder());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("non una cartella");
        } else if (via == Via::UnTubo) {
            QVERIFY(Run("mkfifo", {Folder()}));
        } else if (via == Via::Vuota) {
            QVERIFY(QDir().mkdir(Folder()));
        }
    }
    void Back(Via via) {
        if (via == Via::NonMontata) {
            mounted = Run("mount", {"--bind", c.path, aula});
            QVERIFY(mounted);
            return;
        }
        if (via == Via::ImpostazioniTubo) {
            QVERIFY(QFile::remove(Path() + "Numerella.Ini"));
            QVERIFY(QFile::rename(Path() + "Numerella.Ini.via", Path() + "Numerella.Ini"));
            return;
        }
        if (via == Via::Vuota) {
            QVERIFY(QDir().rmdir(Folder()));
        } else if (via != Via::Rinominata) {
            QVERIFY(QFile::remove(Folder()));
        }
        QVERIFY(QDir().rename(moved.chopped(1), Folder()));
        moved.clear();
    }
    // Where another PC reaches the class meanwhile (the folder moved aside, if it was).
    QString Elsewhere() const {
        if (!moved.isEmpty()) {
            return moved;
        }
        return aula.isEmpty() || mounted ? Path() : c.path;
    }
};

// Another PC of the class: a session of its own on the class folder.
struct AnotherPc {
    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    explicit AnotherPc(const QString& classFolder) {
        const std::string pc = dir.path().toStdString() + "/";
        session = std::make_unique<Session>(
            Numerella::ConLaCartella(Numerella::ProgramFiles::Installed(pc + "Numerella", pc, pc),
                                     {"--cartella", classFolder.toStdString()}, nullptr),
            Numerella::GameEnvironment::System());
    }
};

// What the progress window showed once the session's door filled it; it is closed then.
struct ProgressSeen {
    bool avviso = false;
    QString avvisoText;
    QStringList sbagliate;
    QString ripasso;
    QString cell;  // the tooltip of 3 x 10
    int shown = 0;
};

ProgressSeen OpenProgress(Program& p, const QString& name) {
    ProgressSeen seen;
    p.main->LbeNome->setFocus();
    p.main->LbeNome->selectAll();
    QTest::keyClicks(p.main->LbeNome, name);
    if (QCompleter* c = p.main->LbeNome->completer(); c && c->popup()->isVisible()) {
        QTest::keyClick(c->popup(), Qt::Key_Escape);
    }
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&seen] {
        auto* w = qobject_cast<TFrmProgressi*>(QApplication::activeModalWidget());
        if (!w || !w->Griglia->item(1, 10)) {
            return;  // filled when the door answers
        }
        seen.avviso = !w->LbAvviso->isHidden();
        seen.avvisoText = w->LbAvviso->text();
        for (int r = 0; r < w->Sbagliate->count(); ++r) {
            seen.sbagliate << w->Sbagliate->item(r)->text();
        }
        seen.ripasso = w->LbRipasso->text();
        seen.cell = w->Griglia->item(1, 10)->toolTip();
        ++seen.shown;
        w->close();
    });
    look.start(5);
    QTest::mouseClick(p.main->BtProgressi, Qt::LeftButton);
    return seen;
}

// Counts the teacher's password boxes and the Setup dialogs that come up, and closes them:
// while the class's password cannot be read, neither may come.
struct Doors {
    int passwords = 0;
    int setups = 0;
    QTimer timer;
    Doors() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QInputDialog*>(modal)) {
                ++passwords;
                box->reject();
            } else if (auto* setup = qobject_cast<TFrmSetup*>(modal)) {
                ++setups;
                setup->reject();
            }
        });
        timer.start(5);
    }
};

// How this PC came to see the class's password.
enum class Vista { AllAvvio, AUnaPartita, AllaClasse, ScrittaQui, UnAvvioPrima };

}  // namespace

Q_DECLARE_METATYPE(Via)
Q_DECLARE_METATYPE(Vista)

class ClassAwayTest : public QObject {
    Q_OBJECT

  private slots:
    void progressKeepsTheEarlierMistakes_data() {
        QTest::addColumn<Via>("via");
        QTest::newRow("renamed") << Via::Rinominata;
        QTest::newRow("a_file_in_its_place") << Via::UnFile;
        QTest::newRow("a_pipe_in_its_place") << Via::UnTubo;
        QTest::newRow("an_empty_folder_without_marker") << Via::Vuota;
        QTest::newRow("a_mount_point_with_the_share_unmounted") << Via::NonMontata;
    }
    // Marco missed 3 x 10: with the folder away his progress still lists it, under a line
    // that says the data is what this PC read earlier today; the line goes when the folder
    // is back.
    void progressKeepsTheEarlierMistakes() {
        QFETCH(Via, via);
        ClassFolder c;
        Reached r(c, via == Via::NonMontata);
        if (via == Via::NonMontata && !r.mounted) {
            QSKIP("this machine does not let the tests bind a folder");
        }
        Program p({}, false, r.Path());
        const ProgressSeen before = OpenProgress(p, "Marco");
        QCOMPARE(before.shown, 1);
        QVERIFY(!before.avviso);
        QVERIFY2(before.sbagliate.join("|").contains("3 x 10 = 30"),
                 qPrintable(before.sbagliate.join("|")));

        r.Go(via);
        const ProgressSeen away = OpenProgress(p, "Marco");
        QCOMPARE(away.shown, 1);
        QVERIFY(away.avviso);
        const bool refused = via == Via::Vuota || via == Via::NonMontata;
        QVERIFY2(away.avvisoText.startsWith(refused ? kUsabileDi : kAvvisoDi) &&
                     away.avvisoText.endsWith("."),
                 qPrintable(away.avvisoText));
        QCOMPARE(away.avvisoText.contains("contrassegno"), refused);
        QCOMPARE(away.sbagliate, before.sbagliate);
        QCOMPARE(away.cell, before.cell);
        QCOMPARE(away.ripasso, before.ripasso);

        r.Back(via);
        const ProgressSeen back = OpenProgress(p, "Marco");
        QVERIFY(!back.avviso);
        QCOMPARE(back.sbagliate, before.sbagliate);
    }

    // Another PC widens the class's range: the progress opened again, with no game played,
    // counts the facts due over the class's range as it is now.
    void progressReadsTheClassRangeWhenItOpens() {
        ClassFolder c;
        c.Write("marco", 5, false, 3);  // Marco missed 5 x 3 too, on another day's file
        Reached r(c);
        Program p({}, false, r.Path());
        QCOMPARE(OpenProgress(p, "Marco").ripasso,
                 QString::fromUtf8("1 fatto da ripassare oggi, di cui 1 sbagliato"));
        AnotherPc other(r.Path());
        Numerella::Settings s = other.session->Impostazioni();
        s.TabellinaMax = 6;
        QVERIFY(!other.session->ApplySettings(s));
        QCOMPARE(OpenProgress(p, "Marco").ripasso,
                 QString::fromUtf8("2 fatti da ripassare oggi, di cui 2 sbagliati"));
        QCOMPARE(p.program->GetSession().Impostazioni().TabellinaMax, 6);
    }

    // A PC that starts with the folder away never read it: its own answers, waiting in its
    // spool, are what the progress shows, and the line says they are this PC's alone.
    void aChildNeverReadShowsThisPcsOwnAnswers() {
        ClassFolder c;
        Reached r(c);
        r.Go(Via::Rinominata);
        Program p({}, false, r.Path());
        p.SignIn("Marco");
        p.Door();
        PlayAGame(p);
        p.Door();
        QTest::mouseClick(p.main->BtCambia, Qt::LeftButton);
        const ProgressSeen seen = OpenProgress(p, "Marco");
        QCOMPARE(seen.shown, 1);
        QVERIFY(seen.avviso);
        QCOMPARE(seen.avvisoText, kAvvisoSolo);
        QVERIFY2(!seen.ripasso.isEmpty(), qPrintable(seen.ripasso));
        const Session::Progresso own = ProgressoDi(p.program->GetSession(), "Marco");
        std::size_t attempts = 0;
        for (int a = 2; a <= 10; ++a) {
            for (int b = 0; b <= 10; ++b) {
                attempts += own.sommario.Fact(a, b).attempts;
            }
        }
        QCOMPARE(attempts, std::size_t{10});  // the game's ten answers, from the spool
    }

    // Another PC changes the class's range while this PC cannot reach the folder; this
    // PC's "Classe" shows the class it read, under the line; once the folder is back,
    // opening "Classe" shows the new range, with no game played.
    void theClassShowsTheNewRangeWhenTheFolderIsBack() {
        ClassFolder c;
        Reached r(c);
        Program p({}, false, r.Path());
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        QVERIFY(classe->LbAvviso->isHidden());
        QCOMPARE(ShownRows(classe->Griglia), QStringList({"2", "3", "4"}));
        QCOMPARE(classe->Tabella->item(0, 3)->text(), QString("0 di 33"));
        classe->close();

        r.Go(Via::Rinominata);
        {
            AnotherPc other(r.Elsewhere());
            Numerella::Settings s = other.session->Impostazioni();
            s.TabellinaMax = 6;
            QVERIFY(!other.session->ApplySettings(s));
        }
        classe = OpenClasse(p);
        QVERIFY(classe);
        QVERIFY(!classe->LbAvviso->isHidden());
        QVERIFY2(classe->LbAvviso->text().startsWith(kAvvisoDi),
                 qPrintable(classe->LbAvviso->text()));
        QCOMPARE(Column0(classe->Tabella), QStringList({"Gianni", "Giulia", "Marco"}));
        QCOMPARE(ShownRows(classe->Griglia), QStringList({"2", "3", "4"}));
        classe->close();

        r.Back(Via::Rinominata);
        classe = OpenClasse(p);
        QVERIFY(classe);
        QVERIFY(classe->LbAvviso->isHidden());
        QCOMPARE(ShownRows(classe->Griglia), QStringList({"2", "3", "4", "5", "6"}));
        QCOMPARE(classe->Tabella->item(0, 3)->text(), QString("0 di 55"));
        classe->close();
    }

    // A "Classe" left open while the folder is away withdraws its line once a later look
    // reaches the folder again (here a name typed at the main window), and reads again.
    void anOpenClassWithdrawsTheLineWhenTheFolderIsBack() {
        ClassFolder c;
        Reached r(c);
        Program p({}, false, r.Path());
        r.Go(Via::Vuota);
        TFrmClasse* classe = OpenClasse(p);
        QVERIFY(classe);
        QVERIFY2(classe->LbAvviso->text().startsWith(kUsabileSolo) &&
                     classe->LbAvviso->text().contains("contrassegno"),
                 qPrintable(classe->LbAvviso->text()));
        QVERIFY(!classe->LbAvviso->isHidden());
        r.Back(Via::Vuota);
        p.main->activateWindow();
        p.main->LbeNome->setFocus();
        QTest::keyClicks(p.main->LbeNome, "M");
        QTRY_VERIFY(classe->LbAvviso->isHidden());
        QTRY_COMPARE(Column0(classe->Tabella), QStringList({"Gianni", "Giulia", "Marco"}));
        classe->close();
    }

    void theHallOfFameSaysWhatItShows_data() {
        QTest::addColumn<Via>("via");
        QTest::newRow("renamed") << Via::Rinominata;
        QTest::newRow("a_file_in_its_place") << Via::UnFile;
        QTest::newRow("an_empty_folder_without_marker") << Via::Vuota;
        QTest::newRow("a_mount_point_with_the_share_unmounted") << Via::NonMontata;
    }
    // Carla's game was in the class's hall of fame when this PC read it: with the folder
    // away the page still shows her, under the line that says when it was read, and not
    // Dario's, saved meanwhile by another PC; a look that reaches the folder again while the
    // page is open withdraws the line and brings Dario; the page opened again has no line.
    void theHallOfFameSaysWhatItShows() {
        QFETCH(Via, via);
        ClassFolder c;
        Reached r(c, via == Via::NonMontata);
        if (via == Via::NonMontata && !r.mounted) {
            QSKIP("this machine does not let the tests bind a folder");
        }
        const auto save = [](const QString& folder, const char* name, int points) {
            AnotherPc other(folder);
            SavedHallOfFameOf(*other.session)
                .Add(Numerella::HallOfFameLine::Of(name, 46370.5, "09:00:00", points));
            QVERIFY(!SavedHallOfFameOf(*other.session).Save());
        };
        save(r.Path(), "Carla", 70);
        Program p({}, false, r.Path());
        Numerella::TFrmMain* m = p.main;
        QTest::mouseClick(m->BtHall, Qt::LeftButton);
        p.Door();
        QTRY_VERIFY2(m->Memo2->toPlainText().contains("Carla"),
                     qPrintable(m->Memo2->toPlainText()));
        QVERIFY(m->LbAvvisoHoF->isHidden());
        QTest::mouseClick(m->BtTorna, Qt::LeftButton);

        r.Go(via);
        save(r.Elsewhere(), "Dario", 90);
        QTest::mouseClick(m->BtHall, Qt::LeftButton);
        p.Door();
        QTRY_VERIFY(!m->LbAvvisoHoF->isHidden());
        // Unreachable, or there but refused: either way the line says the data is of today.
        QVERIFY2(m->LbAvvisoHoF->text().startsWith("La cartella della classe non ") &&
                     m->LbAvvisoHoF->text().contains(": questi dati sono di oggi alle "),
                 qPrintable(m->LbAvvisoHoF->text()));
        QVERIFY2(m->Memo2->toPlainText().contains("Carla"), qPrintable(m->Memo2->toPlainText()));
        QVERIFY(!m->Memo2->toPlainText().contains("Dario"));
        // The line stands at the page's top, above the list, and covers none of it.
        QCOMPARE(m->LbAvvisoHoF->geometry().top(), 0);
        QCOMPARE(m->LbAvvisoHoF->geometry().left(), m->Memo2->geometry().left());
        QCOMPARE(m->LbAvvisoHoF->width(), m->Memo2->width());
        QCOMPARE(m->Memo2->geometry().top(), m->LbAvvisoHoF->geometry().bottom() + 1);
        QVERIFY(m->LbAvvisoHoF->height() >= m->LbAvvisoHoF->heightForWidth(m->Memo2->width()));
        QCOMPARE(m->Memo2->geometry().bottom(), m->StatusBar1->geometry().top() - 1);

        // Nothing is asked of the page: the session's own retry finds the folder again
        // within its few seconds, and the page reads the other PCs' entries at once.
        r.Back(via);
        QTRY_VERIFY_WITH_TIMEOUT(m->LbAvvisoHoF->isHidden(), Session::kRiprovaMassimaMs + 5'000);
        QTRY_VERIFY2(m->Memo2->toPlainText().contains("Dario"),
                     qPrintable(m->Memo2->toPlainText()));
        QCOMPARE(m->Memo2->geometry().top(), 0);
        QTest::mouseClick(m->BtTorna, Qt::LeftButton);
        QTest::mouseClick(m->BtHall, Qt::LeftButton);
        p.Door();
        QVERIFY(m->LbAvvisoHoF->isHidden());
        QVERIFY(m->Memo2->toPlainText().contains("Carla"));
    }

    // A PC that starts with the folder away never read the class's hall of fame: the page
    // says that what it shows is this PC's alone, and the line goes with the page.
    void aHallOfFameNeverReadIsThisPcsAlone() {
        ClassFolder c;
        Reached r(c);
        r.Go(Via::Rinominata);
        Program p({}, false, r.Path());
        QTest::mouseClick(p.main->BtHall, Qt::LeftButton);
        p.Door();
        QTRY_COMPARE(p.main->LbAvvisoHoF->text(), kAvvisoSolo);
        QVERIFY(!p.main->LbAvvisoHoF->isHidden());
        QTest::mouseClick(p.main->BtTorna, Qt::LeftButton);
        QVERIFY(p.main->LbAvvisoHoF->isHidden());
    }

    // The names of the class stay offered while the folder is away, and so does "giulia"
    // stand for Giulia; the "Su misura" hint says where its count is from.
    void theNamesAndTheHintWhileTheFolderIsAway() {
        ClassFolder c;
        Reached r(c);
        Program p({}, false, r.Path());
        r.Go(Via::UnFile);
        QAbstractItemView* list = OfferNames(p, "gi");
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QString("Gianni"));
        QCOMPARE(list->model()->index(1, 0).data().toString(), QString("Giulia"));
        QTest::keyClick(list, Qt::Key_Escape);
        QTest::keyClicks(p.main->LbeNome, "ulia");
        QTRY_VERIFY2(p.main->BtSuMisura->toolTip().startsWith(kAvvisoSolo),
                     qPrintable(p.main->BtSuMisura->toolTip()));
        QVERIFY(p.main->BtSuMisura->toolTip().contains("\n"));
        QTest::keyClick(p.main->LbeNome, Qt::Key_Return);
        QCOMPARE(p.main->LbCiao->text(), QString("Ciao, Giulia, iniziamo?"));
    }

    void theTeachersWindowsStayShut_data() {
        QTest::addColumn<Vista>("vista");
        QTest::addColumn<Via>("via");
        const std::pair<const char*, Vista> seen[] = {{"read_at_start", Vista::AllAvvio},
                                                      {"read_at_a_game", Vista::AUnaPartita},
                                                      {"read_at_classe", Vista::AllaClasse},
                                                      {"set_in_this_setup", Vista::ScrittaQui},
                                                      {"read_a_run_before", Vista::UnAvvioPrima}};
        const std::pair<const char*, Via> gone[] = {{"folder_a_file", Via::UnFile},
                                                    {"settings_unreadable", Via::ImpostazioniTubo},
                                                    {"empty_mount_point", Via::Vuota},
                                                    {"share_unmounted", Via::NonMontata}};
        for (const auto& [s, vista] : seen) {
            for (const auto& [g, via] : gone) {
                QTest::newRow(qPrintable(QString("%1/%2").arg(s, g))) << vista << via;
            }
        }
    }
    // However this PC saw the class's password, while the class's settings cannot be read
    // Setup, "Classe" and "Cancella" say why they stay shut and ask nothing; when the
    // settings are back, the password guards them again.
    void theTeachersWindowsStayShut() {
        QFETCH(Vista, vista);
        QFETCH(Via, via);
        ClassFolder c;
        Reached r(c, via == Via::NonMontata);
        if (via == Via::NonMontata && !r.mounted) {
            QSKIP("this machine does not let the tests bind a folder");
        }
        const auto password = [&r] {
            AnotherPc other(r.Path());
            QVERIFY(!other.session->ImpostaPassword("maestrina"));
        };
        if (vista == Vista::AllAvvio || vista == Vista::UnAvvioPrima) {
            password();
        }
        QByteArray ini;
        if (vista == Vista::UnAvvioPrima) {
            Program first({}, false, r.Path());
            first.Door();
            ini = first.Bytes("Numerella.Ini");
        }
        Program p(ini, false, r.Path());
        if (vista == Vista::AUnaPartita) {
            password();
            p.SignIn("Marco");
            PlayAGame(p);
            p.Door();
            QTest::mouseClick(p.main->BtCambia, Qt::LeftButton);
        } else if (vista == Vista::AllaClasse) {
            password();
            int asked = 0;
            AnswerPassword(QString("maestrina"), &asked);
            TFrmClasse* classe = OpenClasse(p);
            QCOMPARE(asked, 1);
            QVERIFY(classe);
            classe->close();
        } else if (vista == Vista::ScrittaQui) {
            SetPassword(p, "maestrina");
            p.Door();
        }

        r.Go(via);
        Doors doors;
        // A folder gone is told as unreachable; one that is there without the class's marker
        // (the empty folder of a share not mounted) says so, and the same each time.
        const bool refused = via == Via::Vuota || via == Via::NonMontata;
        const QString told = QString::fromLatin1(Session::kPasswordNonLeggibile);
        const auto toldEach = [&p, refused, &told](qsizetype n) {
            QTRY_COMPARE(p.warningTexts.size(), n);
            for (const QString& t : p.warningTexts) {
                if (refused) {
                    QVERIFY2(t.startsWith(QString::fromUtf8(
                                 "La password della classe non si può leggere. La cartella "
                                 "della classe ")) &&
                                 t.contains("contrassegno"),
                             qPrintable(t));
                    QCOMPARE(t, p.warningTexts.first());
                } else {
                    QCOMPARE(t, told);
                }
            }
        };
        QTest::mouseClick(p.main->BtSetup, Qt::LeftButton);
        p.Door();
        toldEach(1);
        QTest::mouseClick(p.main->BtClasse, Qt::LeftButton);
        p.Door();
        toldEach(2);
        QVERIFY(!p.main->findChild<TFrmClasse*>("FrmClasse") ||
                !p.main->findChild<TFrmClasse*>("FrmClasse")->isVisible());
        QTest::mouseClick(p.main->BtHall, Qt::LeftButton);
        QTest::mouseClick(p.main->BtCancella, Qt::LeftButton);
        p.Door();
        toldEach(3);
        QVERIFY(p.questions.isEmpty());  // "Cancella" asked nothing: nothing emptied
        QCOMPARE(doors.passwords, 0);
        QCOMPARE(doors.setups, 0);
        QVERIFY(p.Bytes("Numerella.Ini").contains("PasswordVista=1"));
        QTest::mouseClick(p.main->BtTorna, Qt::LeftButton);

        r.Back(via);
        QTest::mouseClick(p.main->BtSetup, Qt::LeftButton);
        p.Door();
        QTRY_COMPARE(doors.passwords, 1);  // asked, and the box closed: Setup stays shut
        QCOMPARE(doors.setups, 0);
    }
};

QTEST_MAIN(ClassAwayTest)
#include "ClassAwayTest.moc"
