// A class folder where children played on another PC of the room, and the helpers the
// class PC's window tests share: a game played by clicks, the teacher's password box, the
// progress windows that come up, the "Classe" window.
#pragma once

#include <QAbstractItemView>
#include <QCompleter>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include "WindowFixture.h"
#include "game/Session.h"
#include "store/ClassRoot.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "support/MyPro.h"
#include "windows/ClassWindow.h"
#include "windows/ProgressWindow.h"

namespace NumerellaTest {

using Numerella::Attempt;
using Numerella::Esito;
using Numerella::TFrmClasse;
using Numerella::TFrmProgressi;

// A class folder where three children played on another PC of the room, the table of 3;
// Marco missed 3 x 10 once.
struct ClassFolder {
    QTemporaryDir dir;
    QString path = dir.path() + "/classe/";
    int n = 0;  // answers written so far, a minute apart going back from 10:00 today
    ClassFolder() {
        QDir().mkpath(path + "progressi/altro-pc");
        Numerella::ClassRoot::Mark(path.toStdString());
        for (const char* child : {"Marco", "Giulia", "Gianni"}) {
            Write(child, 3, false, std::string(child) == "Marco" ? 10 : -1);
        }
    }
    // A record of the other PC for a child spelled so: every fact of a table answered
    // right (but `missed`), in games or in training.
    void Write(const std::string& spelling, int table, bool training, int missed = -1) {
        const QDate today = QDate::currentDate();
        const double now = MyPro::EncodeDateTime(
            {static_cast<std::uint16_t>(today.year()), static_cast<std::uint16_t>(today.month()),
             static_cast<std::uint16_t>(today.day()), 10, 0, 0, 0});
        const std::string file = Numerella::ProgramFiles::ProgressRecordPath(
            (path + "progressi/altro-pc/").toStdString(), spelling);
        std::string bytes = std::string(Numerella::RecordLine::Header()) + "\n";
        for (int b = 0; b <= 10; ++b, ++n) {
            const bool wrong = b == missed;
            bytes +=
                Numerella::RecordLine::Of(Attempt{spelling, now - n / 1440.0, training, table, b,
                                                  table * b + (wrong ? 1 : 0),
                                                  wrong ? Esito::Sbagliata : Esito::Giusta, 1500}) +
                "\n";
        }
        QFile f(QString::fromStdString(file));
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
};

inline void PlayAGame(Program& p) {
    p.StartGame();
    for (int q = 0; q < 10; ++q) {
        p.ClickProduct();
    }
    // The report comes once the game is on the PC's disk, as the child waits for it.
    QTRY_VERIFY(p.main->BtAltra->isVisible());
}

// Answers the teacher's password box when it comes up: types `typed` and presses Enter,
// or closes it with Escape when nothing is to be typed. Counts the boxes answered. The box
// comes once the session's door has read whether there is a password: it is looked for
// from the event loop, once, for up to ten seconds. With `until`, the box is answered
// once until() holds, as a teacher who takes time to type (or after those ten seconds).
inline void AnswerPassword(std::optional<QString> typed, int* asked,
                           std::function<bool()> until = {}) {
    auto* poll = new QTimer;
    auto* deadline = new QElapsedTimer;
    deadline->start();
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, typed, asked, until] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if ((!box || (until && !until())) && deadline->elapsed() < 10'000) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        delete deadline;
        QVERIFY(box);
        QCOMPARE(box->objectName(), QString("ChiediPassword"));
        auto* edit = box->findChild<QLineEdit*>();
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        ++*asked;
        if (typed) {
            QTest::keyClicks(edit, *typed);
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            QTest::keyClick(edit, Qt::Key_Escape);
        }
    });
    poll->start(5);
}

// Notes the title of every progress window that comes up (it is modal), and closes it.
struct ProgressCloser {
    QStringList titles;
    QTimer timer;
    ProgressCloser() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* w = qobject_cast<TFrmProgressi*>(QApplication::activeModalWidget())) {
                titles << w->windowTitle();
                w->close();
            }
        });
        timer.start(5);
    }
};

// Clicks "Classe" and waits for the class to be read; null when no window came or the
// reading never ended.
// The teacher gives the class a password in Setup, typed twice, as a teacher types it,
// and is told it is saved once the session's door has written it (the news is taken off
// the warnings seen, for the tests that count theirs).
inline void SetPassword(Program& p, const char* password) {
    p.InSetup([password](Numerella::TFrmSetup* d) {
        d->LbePassword->setFocus();
        QTest::keyClicks(d->LbePassword, password);
        QTest::keyClick(d->LbePassword, Qt::Key_Tab);
        QTest::keyClicks(d->LbePassword2, password);
        QTest::mouseClick(d->BtOK, Qt::LeftButton);
    });
    p.Door();
    const QString saved = QString::fromLatin1(p.program->GetSession().Files().HasClassFolder()
                                                  ? Numerella::Session::kPasswordSalvataNellaClasse
                                                  : Numerella::Session::kPasswordSalvata);
    QTRY_VERIFY(p.warningTexts.contains(saved));
    p.warningTexts.removeOne(saved);
}

inline TFrmClasse* OpenClasse(Program& p) {
    QTest::mouseClick(p.main->BtClasse, Qt::LeftButton);
    p.Door();  // the teacher's password is checked at the session's door
    auto* classe = p.main->findChild<TFrmClasse*>("FrmClasse");
    if (classe && !QTest::qWaitFor([classe] { return !classe->Caricamento(); }, 10'000)) {
        return nullptr;  // never read
    }
    return classe;
}

// Types into the name box of an active main window until the list of the class's names
// is open; the list.
inline QAbstractItemView* OfferNames(Program& p, const QString& typed) {
    p.main->activateWindow();
    if (!QTest::qWaitForWindowActive(p.main)) {
        return nullptr;
    }
    p.main->LbeNome->setFocus();
    QTest::keyClicks(p.main->LbeNome, typed);
    QAbstractItemView* list = p.main->LbeNome->completer()->popup();
    return QTest::qWaitFor([list] { return list->isVisible(); }) ? list : nullptr;
}

inline QStringList Column0(QTableWidget* t) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) {
        out << t->item(r, 0)->text();
    }
    return out;
}

}  // namespace NumerellaTest
