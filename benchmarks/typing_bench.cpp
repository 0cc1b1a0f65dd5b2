// How long a key typed in the name box waits for the program, with a record of a million
// answers for the child whose name is typed, and how many times the record is read as the
// name is typed, a game is played and the progress window is opened after it.
//
// Each key goes through the window system (QTest::keyClick on the name box, offscreen
// platform). A key's wait is the time from its press until the program handles the next
// event posted after it: what the key's own handling and any work it started on the
// window's thread cost. The record is read on another thread meanwhile; a 1 ms timer
// measures the longest the window's thread was busy while the count was coming.
//   build/bin/numerella_typing_bench [LINES]   (QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "store/ProgressRecord.h"
#include "support/MyPro.h"
#include "windows/ProgressWindow.h"

using namespace Numerella;

namespace {

class SilentSound : public SoundPlayer {
  public:
    void PlaySoundtrack(const std::string&) override {}
    void PlayGong() override {}
    void Stop() override {}
};

void WriteRecord(const std::string& path, long lines) {
    std::ofstream out(path, std::ios::binary);
    out << RecordLine::Header() << "\n";
    const double start = MyPro::Now() - 365;
    for (long i = 0; i < lines; ++i) {
        const int a = 2 + static_cast<int>(i % 9), b = static_cast<int>(i * 7 % 11);
        out << RecordLine::Of(Attempt{"Giulia", start + static_cast<double>(i) / 2740.0, i % 5 == 0,
                                      a, b, a * b, Esito::Giusta, 2100})
            << "\n";
    }
}

double Millis(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const long lines = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    WriteRecord(folder + "Progressi-Giulia.tsv", lines);
    QDir::setCurrent(dir.path());

    ProgramOptions options{ProgramFiles::BesideExecutable(folder + "Numerella"),
                           std::make_unique<SilentSound>(), Ui::Scaler(1.0), [](std::int64_t) {},
                           [](double) {}};
    Program program(std::move(options));
    TFrmMain& main = program.Main();
    main.show();
    QCoreApplication::processEvents();

    // The longest the window's thread went without running a 1 ms timer.
    QElapsedTimer since;
    double longestBusy = 0;
    QTimer beat;
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longestBusy = std::max(longestBusy, Millis(since));
        since.restart();
    });
    since.start();
    beat.start();

    const std::size_t readsBefore = ProgressRecord::FileReads();
    double longestKey = 0;
    QElapsedTimer whole;
    whole.start();
    for (char c : std::string("Giulia")) {
        QElapsedTimer key;
        key.start();
        QTest::keyClick(main.LbeNome, c);
        bool handled = false;
        QTimer::singleShot(0, [&] { handled = true; });
        while (!handled) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        longestKey = std::max(longestKey, Millis(key));
    }
    // The count for "Giulia" arrives once her record is read, on another thread.
    while (main.BtSuMisura->toolTip().isEmpty() ||
           !main.BtSuMisura->toolTip().contains("ripassare")) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const double countAfter = Millis(whole);
    beat.stop();
    const std::size_t readsTyping = ProgressRecord::FileReads() - readsBefore;

    // A game, then the progress window after it.
    QTest::mouseClick(main.BtOK, Qt::LeftButton);
    QTest::mouseClick(main.BtSI, Qt::LeftButton);
    for (int q = 0; q < 10; ++q) {
        const int product = main.Rules().Fattore1() * main.Rules().Fattore2();
        QTest::mouseClick(
            product == 0 ? main.PnNumero0 : main.Pannello(QString("PnNumero%1").arg(product)),
            Qt::LeftButton);
    }
    const std::size_t readsBeforeWindow = ProgressRecord::FileReads();
    TFrmProgressi* window = program.FrmProgressi();
    QElapsedTimer opening;
    opening.start();
    window->Carica("Giulia");
    const double openMs = Millis(opening);
    const std::size_t readsWindow = ProgressRecord::FileReads() - readsBeforeWindow;

    std::printf("record: %ld lines of Giulia\n", lines);
    std::printf("longest wait of a key typed in the name box: %.2f ms\n", longestKey);
    std::printf("longest the window's thread was busy while the count came: %.2f ms\n",
                longestBusy);
    std::printf("the count shown %.0f ms after the first key\n", countAfter);
    std::printf("record reads while typing the name: %zu\n", readsTyping);
    std::printf("record reads opening the progress window after a game: %zu (filled in %.1f ms)\n",
                readsWindow, openMs);
    return 0;
}
