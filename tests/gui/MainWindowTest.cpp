// The main window: construction, screens, play by mouse and keyboard, hall-of-fame page.
#include <QAccessible>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSysInfo>
#include <QToolButton>

#include <unistd.h>

#include "Asked.h"
#include "WindowFixture.h"

using Numerella::Ui::TPanel;
using NumerellaTest::Program;
namespace Colours = Numerella::Ui::Colours;

namespace {

// Every control whose visibility the screens switch, by name.
QStringList VisibleControls(Numerella::TFrmMain* w) {
    // The names come out in the order of this table, not in the order of the screen, so each list
    // a test compares with must follow it: LbCiao before LbTitolo, BtNO before BtSI.
    QStringList names;
    const char* all[] = {"LbCiao", "LbTabe", "LbPlay",     "LbTitolo",   "LbeNome",
                         "BtOK",   "BtNO",   "BtSI",       "PnNumero0",  "PnTim0",
                         "PnMemo", "BtHall", "BtSetup",    "BtTraining", "BtStop",
                         "BtEsci", "Memo2",  "BtCancella", "BtTorna"};
    for (const char* name : all) {
        // Looks among the window's own children only. A name that is not found gives null and is
        // left out just like a hidden control, so a renamed control shows up as a missing entry in
        // the compared list.
        auto* c = w->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        if (c && c->isVisible()) {
            names << name;
        }
    }
    // Memo1 is not in the table above; it is added last, and counts as shown only while PnMemo is
    // shown too.
    if (w->PnMemo->isVisible() && w->Memo1->isVisible()) {
        names << "Memo1";
    }
    return names;
}

// Goes through PnNumero1 to PnNumero100 by name. The lookup gives null for an unknown name and the
// result is used at once, so all hundred tiles must be registered.
int VisibleTiles(Numerella::TFrmMain* w) {
    int n = 0;
    for (int i = 1; i <= 100; ++i) {
        n += w->Pannello(QString("PnNumero%1").arg(i))->isVisible() ? 1 : 0;
    }
    return n;
}

int VisibleCounters(Numerella::TFrmMain* w) {
    int n = 0;
    for (int i = 1; i <= 10; ++i) {
        n += w->Pannello(QString("PnConta%1").arg(i))->isVisible() ? 1 : 0;
    }
    return n;
}

// Counts the events of one type that reach an object.
class Counting : public QObject {
  public:
    // Installs itself as a filter on the target. Both the target and the caller's counter must
    // outlive this object: the destructor still calls the target, and the count is written through
    // a reference.
    Counting(QObject* target, QEvent::Type type, int& count)
        : target_(target), type_(type), count_(count) {
        target_->installEventFilter(this);
    }
    ~Counting() override { target_->removeEventFilter(this); }
    // Returning false lets the event travel on to the target, so watching does not change what the
    // target does.
    bool eventFilter(QObject*, QEvent* e) override {
        count_ += e->type() == type_ ? 1 : 0;
        return false;
    }

  private:
    QObject* target_;
    QEvent::Type type_;
    // A reference, so that a test can set the count back to zero halfway and count from that
    // moment on.
    int& count_;
};

// Where a key goes: the control with the focus, or the window itself.
QWidget* Focused(Numerella::TFrmMain* w) {
    // There is no focus widget while none of the application's windows has the keyboard focus,
    // hence the fallback. Ask again for each key: a key may change the screen and move the focus.
    return QApplication::focusWidget() ? QApplication::focusWidget() : w;
}

// A game answered right by keyboard only: each product typed and confirmed with an arrow.
void PlayAGameByKeys(Program& p) {
    // Expects the greeting screen, after the sign-in. Return presses the focused button, which
    // starts the game.
    QTest::keyClick(Focused(p.main), Qt::Key_Return);  // "SI" has the focus
    for (int q = 0; q < 10; ++q) {
        // A failed QVERIFY in a helper leaves the helper only; the calling test goes on and runs
        // into its own checks.
        QVERIFY(p.main->Rules().InAttesa());
        // The product is read afresh in each round, once a question is known to be waiting, since
        // every confirmed answer brings the next one.
        QTest::keyClicks(Focused(p.main), QString::number(p.Product()));
        QTest::keyClick(Focused(p.main), Qt::Key_Down);
    }
}

// A game answered right with the mouse on the tiles.
void PlayAGameByMouse(Program& p) {
    // Expects a player already signed in, as the helper goes straight to starting the game. The
    // ten rounds match the ten questions of a game.
    p.StartGame();
    for (int q = 0; q < 10; ++q) {
        p.ClickProduct();
    }
}

// The game logs of the program folder whose names begin with "Numerella-<player>-".
QStringList GameLogsOf(const Program& p, const QString& player) {
    // The dash after the player's name keeps longer names apart: the pattern for "Anna" does not
    // match a log of "Annabella".
    return QDir(p.dir.path()).entryList({"Numerella-" + player + "-*.log"}, QDir::Files);
}

// Insists on exactly one log for the player. Any other number comes back as text such as "<0
// logs>" or "<2 logs>", so a failed comparison shows the reason instead of just an empty value.
QByteArray GameLogOf(const Program& p, const QString& player) {
    const QStringList logs = GameLogsOf(p, player);
    if (logs.size() != 1) {
        return "<" + QByteArray::number(logs.size()) + " logs>";
    }
    QFile f(p.dir.filePath(logs.front()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a "_data" partner once for each row.
// Each test builds its own Program, so no test depends on what another left behind, and the tests
// can be run singly or in another order.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Shrunk, the window keeps its designed size: buttons never lie over the report, nor
    // counters over the status bar.
    void theWindowIsNeverSmallerThanDesigned() {
        NumerellaTest::Program p;
        // Asks for less than the minimum on both axes; Qt holds a resize to the minimum size, so
        // the window must stay at 782 x 543 or more.
        p.main->resize(400, 300);
        QVERIFY(p.main->width() >= 782);
        QVERIFY(p.main->height() >= 543);
    }

    void runTimePanelsStandWhereDesigned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        // Tiles stand in rows of ten, 42 pixels apart both ways. Tile 10 is nine steps to the
        // right, 84 + 9 * 42 = 462, and tile 11 starts the second row at 76 + 42 = 118. Captions
        // are padded on the left to three characters.
        QTest::newRow("tile 1") << "PnNumero1" << QRect(84, 76, 38, 38) << "  1";
        QTest::newRow("tile 10") << "PnNumero10" << QRect(462, 76, 38, 38) << " 10";
        QTest::newRow("tile 11") << "PnNumero11" << QRect(84, 118, 38, 38) << " 11";
        QTest::newRow("tile 100") << "PnNumero100" << QRect(462, 454, 38, 38) << "100";
        // Counters go down one column, 34 pixels apart: counter 10 is at 78 + 9 * 34 = 384. Their
        // captions are padded to two characters.
        QTest::newRow("counter 1") << "PnConta1" << QRect(726, 78, 30, 30) << " 1";
        QTest::newRow("counter 10") << "PnConta10" << QRect(726, 384, 30, 30) << "10";
        // Markers are 21 pixels apart, so marker 14 is at 97 + 13 * 21 = 370. Marker n is
        // captioned with 10 - n, which goes below zero after the tenth: 10 - 14 gives "- -4".
        QTest::newRow("marker 1") << "PnTime1" << QRect(556, 97, 120, 20) << "- 9";
        QTest::newRow("marker 10") << "PnTime10" << QRect(556, 286, 120, 20) << "- 0";
        QTest::newRow("marker 14") << "PnTime14" << QRect(556, 370, 120, 20) << "- -4";
    }
    void runTimePanelsStandWhereDesigned() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        Program p;
        TPanel* panel = p.main->Pannello(name);
        QVERIFY(panel);
        QCOMPARE(panel->geometry(), geometry);
        QCOMPARE(panel->text(), caption);
        // The panels are made with the window but stay hidden on the name screen.
        QVERIFY(!panel->isVisible());
    }

    void registryHoldsTheFamiliesInOrderAndIgnoresCase() {
        Program p;
        const auto& all = p.main->Pannelli();
        // 14 markers, 10 counters and 100 tiles make 124. Indexes 0 to 13 are the markers, so
        // index 14 is the first counter, and the tiles close the list.
        QCOMPARE(all.size(), size_t(124));
        QCOMPARE(all.front().first, QString("PnTime1"));
        QCOMPARE(all[14].first, QString("PnConta1"));
        QCOMPARE(all.back().first, QString("PnNumero100"));
        // Compares pointers: both spellings must lead to the same panel, which keeps its name as
        // first written.
        QCOMPARE(p.main->Pannello("pnconta3"), p.main->Pannello("PnConta3"));
        QCOMPARE(p.main->Pannello("PNCONTA3")->objectName(), QString("PnConta3"));
        // One past the end of a family gives null. So does PnTim0, although VisibleControls finds
        // it as a child of the window: the registry holds the numbered families and not every
        // panel.
        QVERIFY(!p.main->Pannello("PnTime15"));
        QVERIFY(!p.main->Pannello("PnTim0"));
        QVERIFY(!p.main->Pannello("Pnc0"));
    }

    void markerColoursFollowTheStepsLeft_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("colours");  // markers 1..14: L lime, Y yellow, R red
        // The last two steps are red and the three before them yellow: with ten steps, markers 9
        // and 10, then 6 to 8. With six steps the bands move up to 5 and 6, then 2 to 4. Markers
        // past the last step are lime like the early ones.
        QTest::newRow("ten steps") << QByteArray() << "LLLLLYYYRRLLLL";
        QTest::newRow("six steps")
            << QByteArray("[PARAMETRI]\r\nLineeSecondi=6\r\n") << "LYYYRRLLLLLLLL";
    }
    void markerColoursFollowTheStepsLeft() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, colours);
        Program p(ini);
        QString got;
        for (int n = 1; n <= 14; ++n) {
            const QColor c = p.main->Pannello(QString("PnTime%1").arg(n))->Colour();
            // Builds one letter a marker, so a failure prints the whole pattern and shows which
            // marker differs. A colour outside the three becomes "?" and keeps the later letters
            // in their places.
            got += c == Colours::kLime     ? 'L'
                   : c == Colours::kYellow ? 'Y'
                   : c == Colours::kRed    ? 'R'
                                           : '?';
        }
        QCOMPARE(got, colours);
    }

    void tilesAboveTheHighestTableAreDisabled_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("enabled");
        // Each table reaches ten times its number, so the tiles in use end at ten times the
        // highest table: 4 gives 40, 10 gives all 100, and 0 leaves none.
        QTest::newRow("up to 4") << QByteArray() << 40;
        QTest::newRow("up to 10") << QByteArray("[PARAMETRI]\r\nTabellinaMax=10\r\n") << 100;
        QTest::newRow("none") << QByteArray("[PARAMETRI]\r\nTabellinaMax=0\r\n") << 0;
    }
    void tilesAboveTheHighestTableAreDisabled() {
        QFETCH(QByteArray, ini);
        QFETCH(int, enabled);
        Program p(ini);
        for (int n = 1; n <= 100; ++n) {
            TPanel* t = p.Tile(n);
            // The limit itself is still enabled: with 40, tile 40 is on and tile 41 off. Tiles
            // below it stay on even when they are no product of any table in play, such as 37.
            const bool on = n <= enabled;
            QCOMPARE(t->isEnabled(), on);
            QCOMPARE(t->Colour(), on ? Colours::kCream : Colours::kMoneyGreen);
            QCOMPARE(t->FontColour(), on ? Colours::kMaroon : Colours::kGray);
        }
    }

    void statusBarSplitsSevenTwentieths() {
        Program p;
        // 782 * 7 / 20 is 273.7, cut down to 273. The second panel takes the rest, 782 - 273 =
        // 509, so no pixel is lost to the rounding.
        QCOMPARE(p.main->StatusBar1->width(), 782);
        QCOMPARE(p.main->StatusBar1->Panel0->width(), 273);
        QCOMPARE(p.main->StatusBar1->Panel1->width(), 509);
        QVERIFY(p.main->StatusBar1->Panel0->text().startsWith(QString::fromUtf8("OGGI è ")));
        QCOMPARE(p.main->StatusBar1->Panel1->text(),
                 QString("Numerella By Vostrani - Rev.1.1.3.4   ."));
    }

    void theBackgroundIsTiledOverTheWholeWindow() {
        Program p;
        // Grabbing renders the window at once, so the background has been painted before its tiles
        // are counted.
        p.main->grab();
        const QRect outer = p.main->frameGeometry();
        // Rounds up on both axes, so a partly covered strip still gets a tile. For an outer size
        // of 782 x 543 that is 4 across and 3 down, 12 in all. The outer frame counts here, not
        // the inner area.
        QCOMPARE(p.main->TilesPainted(),
                 (outer.width() + 199) / 200 * ((outer.height() + 199) / 200));
        // Image1 keeps the 200 x 200 picture, the same tile size as in the sum above, though it is
        // itself hidden at start-up.
        QVERIFY(!p.main->Image1->pixmap().isNull());
        QCOMPARE(p.main->Image1->pixmap().size(), QSize(200, 200));
    }

    void resizingMovesTheTitleAndTheRightColumn() {
        Program p;
        p.main->resize(1000, 543);
        // The title is 560 wide and is centred on the outer width, frame included; without a frame
        // that is (1000 - 560) / 2 = 220.
        QCOMPARE(p.main->LbTitolo->x(), (p.main->frameGeometry().width() - 560) / 2);
        // The right column keeps its distance from the right edge: 26 pixels beside a counter 30
        // wide. At the designed width the same sum gives 782 - 26 - 30 = 726, the designed place.
        // The grid does not move.
        QCOMPARE(p.main->Pannello("PnConta1")->x(), 1000 - 26 - 30);
        QCOMPARE(p.main->BtsPlayOn->x(), 1000 - 5 - 33);
        QCOMPARE(p.main->Pannello("PnNumero1")->x(), 84);
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1: the button
        // ends at 969 and leaves 30 pixels free.
        QCOMPARE(p.main->BtTorna->geometry().right(), 1000 - 30 - 1);
    }

    void nameEntryScreenAtStartUp() {
        // The settings text is there before the window is built, so the box opens with the last
        // player's name.
        Program p("[GIOCATORI]\r\nLastPlayer=Bruno\r\n");
        QCOMPARE(VisibleControls(p.main), QStringList({"LbTitolo", "LbeNome", "BtOK", "BtHall",
                                                       "BtSetup", "BtTraining", "BtEsci"}));
        QCOMPARE(p.main->LbeNome->text(), QString("Bruno"));
        QVERIFY(!p.main->Image1->isVisible());
        // The soundtrack file is not beside the test: the music is off.
        QVERIFY(p.main->BtsPlayOn->isVisible());
        QVERIFY(!p.main->BtsPlayOff->isVisible());
    }

    void blankNameSignsInAsAnonimo() {
        Program p;
        // A name of blanks counts as none. The replacement has to reach the box, the greeting and
        // the settings file alike, so each of the three is checked.
        p.SignIn("   ");
        QCOMPARE(p.main->LbeNome->text(), QString("Anonimo"));
        QCOMPARE(p.main->LbCiao->text(), QString("Ciao, Anonimo, iniziamo?"));
        QCOMPARE(VisibleControls(p.main), QStringList({"LbCiao", "LbTitolo", "BtNO", "BtSI"}));
        QVERIFY(p.Bytes("Numerella.Ini").contains("LastPlayer=Anonimo\r\n"));
    }

    // A settings file that cannot take the name: the box says so, and the child plays all
    // the same.
    void aSignInThatCannotBeStoredGoesOnAndSaysSoOnce() {
        Program p;
        // A file cannot be opened for writing where a folder has the same name, so storing the
        // player must fail. This works only while the settings file does not exist yet; otherwise
        // mkdir fails and the test stops here.
        QVERIFY(QDir(p.dir.path()).mkdir("Numerella.Ini"));  // a folder where the file goes
        const QStringList told{"Unable to write to " + p.dir.filePath("Numerella.Ini") + "\n" +
                               QString::fromLatin1(Numerella::Session::kNomeNonRicordato)};
        p.SignIn("Anna");
        // Comparing the whole list also proves that the box came up once and not twice.
        QCOMPARE(p.errorTexts, told);
        QCOMPARE(p.main->LbCiao->text(), QString("Ciao, Anna, iniziamo?"));
        QCOMPARE(VisibleControls(p.main), QStringList({"LbCiao", "LbTitolo", "BtNO", "BtSI"}));
        p.StartGame();
        QVERIFY(p.main->Timer1->isActive());  // the game is on
        QCOMPARE(QString::fromStdString(p.program->GetSession().NomeGiocatore()), QString("Anna"));
    }

    void theNameBoxTakesTwentyWindows1252Characters() {
        Program p;
        p.main->LbeNome->clear();
        p.main->LbeNome->setFocus();
        for (const QChar c : QString::fromUtf8("Zoë 李 Martina Bianchi Rossi")) {
            // Sends the character as the event's text with no key code, so the box has to judge it
            // by its text alone, accented letters and ideographs included.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(p.main->LbeNome, &press);
        }
        // The ideograph is dropped because Windows-1252 has no place for it, and the blanks on
        // both sides stay. What remains is exactly 20 characters, so the dropped one used up none
        // of the limit and " Rossi" no longer fits.
        QCOMPARE(p.main->LbeNome->text(), QString::fromUtf8("Zoë  Martina Bianchi"));
        p.SignIn(p.main->LbeNome->text());
        // The session holds the name in Windows-1252, one byte a character: the e with diaeresis
        // is the single byte EB, not the two bytes of UTF-8.
        QCOMPARE(p.program->GetSession().NomeGiocatore(), std::string("Zo\xEB  Martina Bianchi"));
    }

    void aNameIsShownAsPlainText() {
        Program p;
        // A QLabel left to guess its format could take this name for markup and swallow the tag,
        // so the labels that show a name must be set to plain text.
        p.SignIn("<i>Bob");
        QCOMPARE(p.main->LbCiao->text(), QString("Ciao, <i>Bob, iniziamo?"));
        QCOMPARE(p.main->LbCiao->textFormat(), Qt::PlainText);
        p.StartGame();
        QCOMPARE(p.main->LbPlay->textFormat(), Qt::PlainText);
        for (QLabel* l : p.main->findChildren<QLabel*>()) {
            // Panels are passed over. Another visible label may keep its automatic format as long
            // as its text holds no "<", since then there is no tag to act on.
            if (l->isVisible() && !qobject_cast<TPanel*>(l)) {
                QVERIFY2(l->textFormat() == Qt::PlainText || !l->text().contains('<'),
                         qPrintable(l->objectName()));
            }
        }
    }

    void aLongStoredNameIsKeptWholeUntilTyped() {
        const QByteArray longName = "Maria Margherita Bianchi Rossi";  // 30 characters
        Program p("[GIOCATORI]\r\nLastPlayer=" + longName + "\r\n");
        // The limit of twenty is one on typing. A longer name from the settings is shown whole,
        // and confirming it untouched must write it back uncut.
        QCOMPARE(p.main->LbeNome->text(), QString(longName));
        QTest::mouseClick(p.main->BtOK, Qt::LeftButton);
        QVERIFY(p.Bytes("Numerella.Ini").contains("LastPlayer=" + longName + "\r\n"));
    }

    void typingStopsAtTwentyCharacters() {
        Program p;
        p.main->LbeNome->setFocus();
        // 5 + 1 + 10 + 1 letters and blanks take up 17 places, so just "Bia" of the last word
        // still goes in.
        QTest::keyClicks(p.main->LbeNome, "Maria Margherita Bianchi");
        QCOMPARE(p.main->LbeNome->text(), QString("Maria Margherita Bia"));
    }

    void aNameNeverHoldsControlCharacters() {
        // The literal is split after \x01 because "a" is a hexadecimal digit too: written
        // together, \x01a would be one single character. A stored name has its control characters
        // taken out and keeps the rest.
        Program p(
            QByteArray("[GIOCATORI]\r\nLastPlayer=An\tn\x01"
                       "a\r\n"));
        QCOMPARE(p.main->LbeNome->text(), QString("Anna"));
        // A pasted name goes in; one with a line break or a tab is refused whole.
        p.main->LbeNome->setFocus();
        // The last one ends in U+0085, a control character above the ASCII range, so a check that
        // looks below 0x20 alone would let it in.
        const QStringList pastes = {"Carla", "Bob\nRossi", "Bob\tRossi",
                                    QString("Bob") + QChar(0x85)};
        QStringList after;
        for (const QString& paste : pastes) {
            QApplication::clipboard()->setText(paste);
            // With everything selected, an accepted paste replaces the text and a refused one
            // leaves it. That is why "Carla", pasted first, must still stand after each of the
            // other three.
            p.main->LbeNome->selectAll();
            QTest::keyClick(p.main->LbeNome, Qt::Key_V, Qt::ControlModifier);
            after << p.main->LbeNome->text();
        }
        QCOMPARE(after, QStringList({"Carla", "Carla", "Carla", "Carla"}));
        QTest::keyClick(p.main->LbeNome, Qt::Key_Tab);  // Tab moves on, it types nothing
        QCOMPARE(p.main->LbeNome->text(), QString("Carla"));
        QTest::mouseClick(p.main->BtOK, Qt::LeftButton);
        QVERIFY(p.Bytes("Numerella.Ini").contains("LastPlayer=Carla\r\n"));
    }

    void aHugeSecondiMaxStillLetsTheClockTick() {
        // A tenth of this many seconds is 214748364700 milliseconds, far beyond an int. The
        // interval has to be capped, here at 60000, instead of overflowing to something the timer
        // cannot run on.
        Program p("[PARAMETRI]\r\nSecondiMax=2147483647\r\nLineeSecondi=10\r\n");
        p.SignIn("Anna");
        p.StartGame();
        QVERIFY(p.main->Timer1->isActive());
        QCOMPARE(p.main->Timer1->interval(), 60000);
    }

    void aGameByTilesEndsOnTheReportScreen() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        QCOMPARE(VisibleTiles(p.main), 100);
        QCOMPARE(VisibleCounters(p.main), 10);
        QCOMPARE(VisibleControls(p.main),
                 QStringList({"LbTabe", "LbPlay", "PnNumero0", "PnTim0", "BtStop"}));
        QCOMPARE(p.main->LbPlay->text(), QString("Anna let's play!"));
        for (int q = 0; q < 10; ++q) {
            // The answer has been dealt with and the next question posed by the time ClickProduct
            // returns, so the loop needs no waiting of its own.
            QVERIFY(p.main->Rules().InAttesa());
            p.ClickProduct();
        }
        // Ten answers make nine waits, one between each two questions and none after the last.
        QCOMPARE(p.waits, std::vector<std::int64_t>(9, 2));
        QCOMPARE(VisibleControls(p.main), QStringList({"LbTabe", "LbPlay", "PnMemo", "Memo1"}));
        QCOMPARE(VisibleTiles(p.main), 0);
        // The tiles go but the counters stay beside the report, still coloured by the answers.
        QCOMPARE(VisibleCounters(p.main), 10);
        QCOMPARE(p.main->Pannello("PnConta7")->Colour(), Colours::kLime);
        QCOMPARE(p.main->PnMemo->geometry(), QRect(0, 0, 700, 543 - 19));
        QCOMPARE(p.main->Memo1->height(), 420);
        // QRect::bottom() is the last row inside, so 1 is added; with the panel's frame the memo
        // must then end exactly at the panel's height, 524, with neither gap nor overlap.
        QCOMPARE(p.main->Memo1->geometry().bottom() + 1 + p.main->PnMemo->frameWidth(), 524);
        QVERIFY(
            p.main->Memo1->toPlainText().contains(QString::fromUtf8("Il tuo punteggio finale è")));
        QCOMPARE(p.main->ListaHoF().Count(), size_t(1));
        QVERIFY(!QDir(p.dir.path()).entryList({"Numerella-Anna-*.log"}).isEmpty());
        QVERIFY(!p.main->Timer1->isActive());
    }

    // Another copy holds the hall of fame's lock as the game ends: the report is up and
    // the window goes on handling its timers and paints while the save waits its turn.
    void aHallOfFameLockOfAnotherCopyIsWaitedForWithTheReportUp() {
        Program p;
        // Process id, application name and host name, one a line, as QLockFile writes them. The
        // parent's id names a process that is running and is not this one, so the lock looks held
        // and not left over from a crash.
        const QByteArray lock = QByteArray::number(getppid()) + "\nNumerella\n" +
                                QSysInfo::machineHostName().toUtf8() + "\n";
        QFile f(p.dir.filePath("Numerella.HoF.lock"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lock);
        f.close();
        p.SignIn("Anna");
        p.StartGame();
        // Stops one answer short, so that the timers below are set before the answer that ends the
        // game and starts the save.
        for (int q = 0; q < 9; ++q) {
            p.ClickProduct();
        }
        int paints = 0;
        bool reportUp = false;
        // A QPlainTextEdit draws on its viewport, so the paint events have to be watched there and
        // not on the memo itself.
        Counting counter(p.main->Memo1->viewport(), QEvent::Paint, paints);
        // This runs during the final ClickProduct, and only if the wait for the lock keeps
        // handling events. A wait that blocked would leave reportUp false.
        QTimer::singleShot(400, [&] {
            reportUp = p.main->PnMemo->isVisible() &&
                       p.main->Memo1->toPlainText().contains("Hai totalizzato");
            // Forgets the paints made so far and asks for a fresh one, so whatever is counted from
            // here on was painted after the report was already up and the save was waiting.
            paints = 0;
            p.main->Memo1->viewport()->update();
        });
        // Gives up the lock 400 ms after that look at the report, so the save gets its turn and
        // ClickProduct can return.
        QTimer::singleShot(800, [&] { QFile::remove(p.dir.filePath("Numerella.HoF.lock")); });
        p.ClickProduct();  // the last answer: the game ends and saves
        QVERIFY(reportUp);
        QVERIFY(paints > 0);
        QVERIFY(p.errorTexts.isEmpty());
        // The delayed save still stores the game, without an error box, and its own lock is gone
        // afterwards as well.
        QCOMPARE(p.main->ListaHoF().Count(), size_t(1));
        QVERIFY(!QFile::exists(p.dir.filePath("Numerella.HoF.lock")));
    }

    void typedDigitsAnswerWithAnArrowNotWithEnter() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        const int product = p.Product();
        const QString digits = QString::number(product);
        // Whatever button has the focus, the keys reach the game.
        p.main->BtStop->setFocus();
        QTest::keyClicks(p.main->BtStop, digits);
        QTest::keyClick(p.main->BtStop, Qt::Key_Return);
        // Return neither confirms the digits nor loses them: no question is counted yet and the
        // typed number is still there for the arrow.
        QCOMPARE(p.main->Rules().Conta(), 0);
        QCOMPARE(QString::fromStdString(p.main->Rules().Digitato()), digits);
        QTest::keyClick(p.main->BtStop, Qt::Key_Down);
        QCOMPARE(p.main->Rules().Conta(), 1);
        QVERIFY(p.main->Rules().Punti() > 0);
        QCOMPARE(p.main->Pannello("PnConta1")->Colour(), Colours::kLime);
    }

    void aWrongAnswerShowsTheWarningAndColoursTheCounter() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        // The factors are read before the click, because afterwards the rules already hold the
        // next question.
        const int a = p.main->Rules().Fattore1();
        const int b = p.main->Rules().Fattore2();
        QVERIFY(p.Product() != 1);  // 1 is no product of the tables 2 to 4
        QTest::mouseClick(p.Tile(1), Qt::LeftButton);
        QCOMPARE(p.warningsClosed, 1);
        // Each arg() fills the lowest marker still open, so the order is factor, factor, product:
        // 3 and 7 would read "3 * 7 = 21".
        QCOMPARE(p.warningTexts.front(),
                 QString::fromUtf8("ATTENZIONE\n\nIl risultato corretto è \n\n%1 * %2 = %3")
                     .arg(a)
                     .arg(b)
                     .arg(a * b));
        QCOMPARE(p.main->Pannello("PnConta1")->Colour(), Colours::kRed);
        QVERIFY(p.main->Rules().InAttesa());  // the next question
    }

    void aTimeoutWithAShortPeriod() {
        Program p("[PARAMETRI]\r\nSecondiMax=1\r\nLineeSecondi=10\r\n");  // 100 ms a marker
        p.SignIn("Anna");
        p.StartGame();
        QCOMPARE(p.main->Timer1->interval(), 100);
        // The game moves on by its own timer here, so the test has to run the event loop and ask
        // again until the count changes, for at most five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(p.main->Rules().Conta(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(p.warningsClosed, 1, 5000);
        QCOMPARE(p.main->Pannello("PnConta1")->Colour(), Colours::kRed);
        // The report text grows while the game is played, though Memo1 is hidden until the end;
        // the entry is there after the first question.
        QVERIFY(p.main->Memo1->toPlainText().contains("- NON eseguita"));
        QCOMPARE(p.sound->Last(), std::string("gong"));  // music off: no restart
    }

    void aTimeoutWithTheSoundtrackOnGongsThenRestartsIt() {
        Program p("[PARAMETRI]\r\nSecondiMax=1\r\nLineeSecondi=10\r\n", true);
        // Turned on at start-up, the music has been asked for once before anyone signs in; the
        // gong and the restart must bring the calls to three.
        QCOMPARE(p.sound->calls, std::vector<std::string>({"soundtrack:suoni\\musica1.wav"}));
        p.SignIn("Anna");
        p.StartGame();
        QTRY_COMPARE_WITH_TIMEOUT(p.warningsClosed, 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(p.sound->calls.size(), size_t(3), 5000);
        // The gong has ended the soundtrack by the time the box shows the product ...
        QCOMPARE(p.soundAtWarning.front().back(), std::string("gong"));
        // ... and the soundtrack starts again from its beginning once the question is done.
        QCOMPARE(p.sound->calls[2], std::string("soundtrack:suoni\\musica1.wav"));
        QVERIFY(p.main->Rules().InAttesa());  // the next question was posed first
    }

    void stopEndsTheGameAtTheNextTick() {
        Program p("[PARAMETRI]\r\nSecondiMax=1\r\nLineeSecondi=10\r\n");
        p.SignIn("Anna");
        p.StartGame();
        // The click alone does not end the game; the tick that follows does, hence the short
        // period and the wait for the report.
        QTest::mouseClick(p.main->BtStop, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(p.main->PnMemo->isVisible(), 5000);
        QVERIFY(p.main->Memo1->toPlainText().contains("* Gioco interrotto! *"));
        // The question open at the stop is counted neither as right nor as wrong: its counter
        // keeps the plain button colour.
        QCOMPARE(p.main->Pannello("PnConta1")->Colour(), Colours::BtnFace());
        QCOMPARE(p.Bytes("Numerella.HoF"), QByteArray());  // written, nothing qualified
    }

    // At home a second child takes the PC from the report: "Cambia giocatore" gives back
    // an empty name box, and each child's games go to a game log, a hall-of-fame entry and
    // a record under that child's name. By mouse, and by keyboard only (Tab to the button,
    // Enter, the name, Enter, Enter on "SI", digits and an arrow for every answer).
    void aSecondChildTakesThePcAtHome_data() {
        QTest::addColumn<bool>("keys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }
    void aSecondChildTakesThePcAtHome() {
        QFETCH(bool, keys);
        Program p;
        p.main->activateWindow();
        // Focus is reported only for an active window, so without this wait the focus checks below
        // could find null.
        QVERIFY(QTest::qWaitForWindowActive(p.main));
        if (keys) {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.main->LbeNome));
            QTest::keyClicks(p.main->LbeNome, "Anna");
            QTest::keyClick(p.main->LbeNome, Qt::Key_Return);
            PlayAGameByKeys(p);
            // The report gives the focus to this button, so Enter alone goes on to another game.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.main->BtAltra));
            QTest::keyClick(p.main->BtAltra, Qt::Key_Return);  // another game, the same child
            // PlayAGameByKeys does not fit here: another game starts without the greeting, so its
            // first Return would have no "SI" to press.
            for (int q = 0; q < 10; ++q) {
                QTest::keyClicks(Focused(p.main), QString::number(p.Product()));
                QTest::keyClick(Focused(p.main), Qt::Key_Down);
            }
        } else {
            p.SignIn("Anna");
            PlayAGameByMouse(p);
            QTest::mouseClick(p.main->BtAltra, Qt::LeftButton);
            for (int q = 0; q < 10; ++q) {
                p.ClickProduct();
            }
        }
        QVERIFY(p.main->PnMemo->isVisible());
        QVERIFY(p.main->BtCambia->isVisible());
        // Kept to be compared byte by byte after Bruno's game. Both of Anna's games went into the
        // same file, hence one log with two final scores.
        const QByteArray annasLog = GameLogOf(p, "Anna");
        QCOMPARE(annasLog.count("Il tuo punteggio finale"), 2);

        if (keys) {
            int tabs = 0;
            // The limit of 40 makes a button that Tab cannot reach fail the check below instead of
            // looping for ever.
            while (QApplication::focusWidget() != p.main->BtCambia && tabs < 40) {
                QTest::keyClick(Focused(p.main), Qt::Key_Tab);
                ++tabs;
            }
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.main->BtCambia));
            QTest::keyClick(p.main->BtCambia, Qt::Key_Return);
        } else {
            QTest::mouseClick(p.main->BtCambia, Qt::LeftButton);
        }
        QCOMPARE(p.main->CurrentScreen(), Numerella::Screen::NameEntry);
        QCOMPARE(VisibleControls(p.main), QStringList({"LbTitolo", "LbeNome", "BtOK", "BtHall",
                                                       "BtSetup", "BtTraining", "BtEsci"}));
        QVERIFY(!p.main->BtClasse->isVisible());  // the class's view stays a class's
        QVERIFY(p.main->LbeNome->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.main->LbeNome));
        // Anna's report text and the session's name must be gone too, not just hidden, or they
        // could turn up again in the next child's game.
        QVERIFY(p.main->Memo1->toPlainText().isEmpty());
        QVERIFY(p.program->GetSession().NomeGiocatore().empty());

        QTest::keyClicks(p.main->LbeNome, "Bruno");
        if (keys) {
            QTest::keyClick(p.main->LbeNome, Qt::Key_Return);
        } else {
            QTest::mouseClick(p.main->BtOK, Qt::LeftButton);
        }
        QCOMPARE(p.main->LbCiao->text(), QString("Ciao, Bruno, iniziamo?"));
        if (keys) {
            PlayAGameByKeys(p);
        } else {
            p.StartGame();
            for (int n = 1; n <= 10; ++n) {  // nothing of Anna's on Bruno's counters
                QCOMPARE(p.main->Pannello(QString("PnConta%1").arg(n))->Colour(),
                         Colours::BtnFace());
            }
            for (int q = 0; q < 10; ++q) {
                p.ClickProduct();
            }
        }
        QVERIFY(p.main->PnMemo->isVisible());
        QVERIFY(p.errorTexts.isEmpty());

        // Two logs, one a child: Anna's as her second game left it, Bruno's of his own.
        QCOMPARE(QDir(p.dir.path()).entryList({"Numerella-*.log"}, QDir::Files).size(), 2);
        QCOMPARE(GameLogOf(p, "Anna"), annasLog);
        const QByteArray brunosLog = GameLogOf(p, "Bruno");
        QVERIFY(brunosLog.startsWith("Numerella di Bruno del "));
        QCOMPARE(brunosLog.count("Il tuo punteggio finale"), 1);
        QVERIFY(!brunosLog.contains("Anna"));
        QVERIFY(!p.main->Memo1->toPlainText().contains("Anna"));
        // The hall of fame: Anna's games and Bruno's one, each under its name (two games
        // of Anna's with the same score in the same minute are one line).
        QStringList names;
        for (const std::string& line : p.main->ListaHoF().PageLines()) {
            const QString shown = QString::fromStdString(line);  // "  1) Anna   ..."
            // Takes the first word after ") ": in "  1) Anna   ..." the bracket is at index 3, so
            // the cut starts at 5 and ends at the next blank. This suits names of one word, as
            // both are here.
            names << shown.mid(shown.indexOf(") ") + 2).section(' ', 0, 0);
        }
        QCOMPARE(names.count("Bruno"), 1);
        QVERIFY(names.contains("Anna"));
        // The two counts must make up the whole page, so no line stands under a third name or an
        // empty one.
        QCOMPARE(names.count("Anna") + names.count("Bruno"), names.size());
        QCOMPARE(p.Bytes("Numerella.HoF").count("Bruno"), 1);
        const Numerella::ProgressRecord& record = RecordOf(p.program->GetSession());
        // One entry an answer: two games of ten questions for Anna, one for Bruno.
        QCOMPARE(record.Read("Anna").size(), std::size_t{20});
        QCOMPARE(record.Read("Bruno").size(), std::size_t{10});
        QVERIFY(p.Bytes("Numerella.Ini").contains("LastPlayer=Bruno\r\n"));
    }

    // The next child who only presses Enter plays as "Anonimo", never as the child before;
    // and "NO" at the greeting still closes the program at home.
    void theNextChildAtHomeIsNeverTheOneBefore() {
        Program p;
        p.SignIn("Anna");
        PlayAGameByMouse(p);
        QTest::mouseClick(p.main->BtCambia, Qt::LeftButton);
        // Confirms the emptied box without typing. Had Anna's name survived anywhere, it would
        // show in the greeting or in the session.
        QTest::keyClick(p.main->LbeNome, Qt::Key_Return);
        QCOMPARE(p.main->LbCiao->text(), QString("Ciao, Anonimo, iniziamo?"));
        QCOMPARE(p.program->GetSession().NomeGiocatore(), std::string("Anonimo"));
        QVERIFY(p.main->isVisible());
        QTest::mouseClick(p.main->BtNO, Qt::LeftButton);
        QVERIFY(!p.main->isVisible());
        QCOMPARE(RecordOf(p.program->GetSession()).Read("Anna").size(), std::size_t{10});
    }

    void anotherGameTakesTheReportDown() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        QTest::mouseClick(p.main->BtStop, Qt::LeftButton);
        // Calls the tick directly instead of waiting for the timer, which would take longer with
        // the default settings.
        p.main->Rules().Timer1Timer();  // the next tick
        QVERIFY(p.main->PnMemo->isVisible());
        QTest::mouseClick(p.main->BtAltra, Qt::LeftButton);
        QVERIFY(!p.main->PnMemo->isVisible());
        // The stop belongs to the game it ended; the new one starts without it, with a question
        // waiting and every counter back to its plain colour.
        QVERIFY(!p.main->Rules().Interrotto());
        QVERIFY(p.main->Rules().InAttesa());
        for (int n = 1; n <= 10; ++n) {
            QCOMPARE(p.main->Pannello(QString("PnConta%1").arg(n))->Colour(), Colours::BtnFace());
        }
        QCOMPARE(VisibleTiles(p.main), 100);
    }

    void hallOfFamePageFromTheNameScreen() {
        Program p;
        // Zeno goes in first and Anna second with the same score, yet the page must show Anna on
        // top: the order comes from the list's own ranking, not from the order of adding.
        SavedHallOfFameOf(p.program->GetSession())
            .Add(Numerella::HallOfFameLine::Of("Zeno", 38047.5, "12:00:00", 90));
        SavedHallOfFameOf(p.program->GetSession())
            .Add(Numerella::HallOfFameLine::Of("Anna", 38047.5, "12:00:00", 150));
        QTest::mouseClick(p.main->BtHall, Qt::LeftButton);
        QCOMPARE(p.main->Memo2->geometry(), QRect(0, 0, 782, 524));
        QVERIFY(p.main->BtTorna->isVisible());
        QVERIFY(p.main->BtCancella->isVisible());
        const QStringList lines = p.main->Memo2->toPlainText().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("  1) Anna "));
        QVERIFY(lines[1].startsWith("  2) Zeno "));
        // A line is filled up to a fixed 70 characters, which keeps the columns straight whatever
        // the length of the name.
        QCOMPARE(lines[0].size(), 70);
        QTest::mouseClick(p.main->BtCancella, Qt::LeftButton);
        QCOMPARE(p.main->Memo2->toPlainText(), QString());
        QCOMPARE(p.Bytes("Numerella.HoF"), QByteArray());
        QTest::mouseClick(p.main->BtTorna, Qt::LeftButton);
        QCOMPARE(VisibleControls(p.main), QStringList({"LbTitolo", "LbeNome", "BtOK", "BtHall",
                                                       "BtSetup", "BtTraining", "BtEsci"}));
    }

    void hallOfFamePageFromTheReportScreen() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        QTest::mouseClick(p.main->BtStop, Qt::LeftButton);
        p.main->Rules().Timer1Timer();
        QTest::mouseClick(p.main->BtHall1, Qt::LeftButton);
        // The report is folded to width 0 under the hall-of-fame page and must be given back its
        // 700 pixels on return. The counters go as well, and they do not come back with it.
        QCOMPARE(p.main->PnMemo->width(), 0);
        QCOMPARE(VisibleCounters(p.main), 0);
        QVERIFY(p.main->Memo2->isVisible());
        QTest::mouseClick(p.main->BtTorna, Qt::LeftButton);
        QCOMPARE(p.main->PnMemo->width(), 700);
        QVERIFY(p.main->PnMemo->isVisible());
        QCOMPARE(VisibleCounters(p.main), 0);  // until the next game
        QVERIFY(!p.main->Memo2->isVisible());
    }

    void tileHighlightFollowsTheMouse() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        // Calls the handlers directly, to check the rule by itself: one tile is lit at a time,
        // entering another puts the first back to cream, and the form's own handler clears the
        // last.
        p.main->PnNumero0MouseMove(p.Tile(5));
        QCOMPARE(p.Tile(5)->Colour(), Colours::kHover);
        p.main->PnNumero0MouseMove(p.Tile(6));
        QCOMPARE(p.Tile(5)->Colour(), Colours::kCream);
        QCOMPARE(p.Tile(6)->Colour(), Colours::kHover);
        p.main->FormMouseMove();
        QCOMPARE(p.Tile(6)->Colour(), Colours::kCream);
    }

    void theHighlightFollowsRealMouseMoves() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        QTest::mouseMove(p.Tile(5), p.Tile(5)->rect().center());
        QCOMPARE(p.Tile(5)->Colour(), Colours::kHover);
        QTest::mouseMove(p.Tile(6), p.Tile(6)->rect().center());
        QCOMPARE(p.Tile(5)->Colour(), Colours::kCream);
        QCOMPARE(p.Tile(6)->Colour(), Colours::kHover);
        QTest::mouseMove(p.Tile(6), QPoint(p.Tile(6)->width() - 2, 3));  // within the tile
        QCOMPARE(p.Tile(6)->Colour(), Colours::kHover);
        // This point is free background: tile 10's column ends at 462 + 38 = 500 and the markers
        // begin at 556. The highlight must go out although no other tile was entered.
        QTest::mouseMove(p.main, QPoint(525, 300));  // the background beside the grid
        QCOMPARE(p.Tile(6)->Colour(), Colours::kCream);
    }

    void aPressThatSlidesOffATileAnswersNothing() {
        Program p;
        p.SignIn("Anna");
        p.StartGame();
        // Takes the tile with the right answer, so that any click let through would be counted.
        TPanel* tile = p.Tile(p.Product());
        QTest::mousePress(tile, Qt::LeftButton);
        QCOMPARE(p.main->Rules().Conta(), 0);  // nothing on the press alone
        // The tile that got the press also gets the release, here 30 pixels to the left of it. It
        // has to look at the position and take this as a change of mind.
        QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(-30, tile->height() / 2));
        QCOMPARE(p.main->Rules().Conta(), 0);
        // A full click on the same tile still answers, so the abandoned press left nothing behind.
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(p.main->Rules().Conta(), 1);
    }

    void aPressThatSlidesOffTheTitleOpensNothing() {
        Program p;
        bool opened = false;
        // Set before the press: if the licence did open and hold up the test, this would note it
        // and close it again, so the test fails instead of hanging.
        QTimer::singleShot(100, [&] {
            opened = p.licenza->isVisible();
            p.licenza->reject();
        });
        QTest::mousePress(p.main->LbTitolo, Qt::LeftButton);
        QTest::mouseRelease(p.main->LbTitolo, Qt::LeftButton, {}, QPoint(-10, -10));
        // Runs the event loop past the 100 ms mark, so the look at the licence has taken place
        // before its result is used, and while the captured variable still exists.
        QTest::qWait(200);
        QVERIFY(!opened);
    }

    void theLoudspeakerTogglesTheMusic() {
        Program p;
        QVERIFY(p.main->BtsPlayOn->isVisible());
        // One click changes three things that must agree: the setting, which of the two buttons is
        // shown, and the sound being played.
        QTest::mouseClick(p.main->BtsPlayOn, Qt::LeftButton);
        QVERIFY(p.program->GetSession().Impostazioni().SuonaMusica);
        QVERIFY(p.main->BtsPlayOff->isVisible());
        QVERIFY(!p.main->BtsPlayOn->isVisible());
        // rfind with position 0 looks at the very beginning only, so this asks whether the call
        // starts with "soundtrack:", whatever file follows.
        QVERIFY(p.sound->Last().rfind("soundtrack:", 0) == 0);
        QTest::mouseClick(p.main->BtsPlayOff, Qt::LeftButton);
        QVERIFY(!p.program->GetSession().Impostazioni().SuonaMusica);
        QCOMPARE(p.sound->Last(), std::string("stop"));
    }

    void everyControlHasAnAccessibleName() {
        Program p;
        QCOMPARE(NumerellaTest::NamelessControls(p.main), QStringList());
        p.SignIn("Anna");
        p.StartGame();
        // The interface belongs to Qt's accessibility cache, so the test must not delete it.
        QAccessibleInterface* q = QAccessible::queryAccessibleInterface(p.main->LbTabe);
        // The name read out must follow the question on show, not a fixed caption. The rules keep
        // that text in Windows-1252, so it is converted before comparing.
        QCOMPARE(q->text(QAccessible::Name),
                 Numerella::Ui::FromCp1252(p.main->Rules().TestoCorrente()));
        QVERIFY(q->text(QAccessible::Name).endsWith(" = "));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
