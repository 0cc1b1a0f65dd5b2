// The real sound player with the shipped files. Decoding needs no audio output; playing
// does, and is skipped with a message where the machine has none (the test command
// starts a PulseAudio server with a null sink when it can).
#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>

#include "app/QtSoundPlayer.h"
#include "store/ProgramFiles.h"

using Numerella::QtSoundPlayer;

namespace {

std::string Resolve(const std::string& stored) {
    return Numerella::ProgramFiles::BesideExecutable("unused").SoundPath(stored);
}

}  // namespace

class SoundPlayerTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // The program's own folder: its sounds lie in "suoni" beside it.
        QDir::setCurrent(QStringLiteral(NUMERELLA_SOUND_DIR "/.."));
    }

    void decodesBothShippedFiles() {
        QtSoundPlayer player(Resolve);
        player.PlaySoundtrack("suoni\\musica1.wav");
        QTRY_COMPARE_WITH_TIMEOUT(player.Soundtrack().status(), QSoundEffect::Ready, 10000);
        player.PlayGong();
        QTRY_COMPARE_WITH_TIMEOUT(player.GongEffect().status(), QSoundEffect::Ready, 10000);
        QCOMPARE(player.Soundtrack().loopCount(), int(QSoundEffect::Infinite));
        QCOMPARE(player.GongEffect().loopCount(), 1);
    }

    void playsOneSoundAtATime() {
        if (QMediaDevices::audioOutputs().isEmpty()) {
            QSKIP(
                "No audio output on this machine: start a sound server (PulseAudio, or "
                "PipeWire's pulse service) to hear the player.");
        }
        QtSoundPlayer player(Resolve);
        player.PlaySoundtrack("suoni\\musica1.wav");
        QTRY_VERIFY_WITH_TIMEOUT(player.Soundtrack().isPlaying(), 10000);
        player.PlayGong();
        QVERIFY(!player.Soundtrack().isPlaying());  // the gong ends the soundtrack
        QTRY_VERIFY_WITH_TIMEOUT(player.GongEffect().isPlaying(), 10000);
        player.PlaySoundtrack("suoni\\musica1.wav");
        QVERIFY(!player.GongEffect().isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(player.Soundtrack().isPlaying(), 10000);
        player.Stop();
        QVERIFY(!player.Soundtrack().isPlaying());
        QVERIFY(!player.GongEffect().isPlaying());
    }

    void aMissingOrBrokenFileIsSilence() {
        QTemporaryDir dir;
        QFile broken(dir.filePath("rotto.wav"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("this is no sound at all");
        broken.close();
        QtSoundPlayer player(Resolve);
        player.PlaySoundtrack("suoni\\manca.wav");
        QVERIFY(!player.Soundtrack().isPlaying());
        QVERIFY(player.Soundtrack().source().isEmpty());
        // Not a WAV file at all: never handed to the decoder.
        player.PlaySoundtrack(broken.fileName().toStdString());
        QVERIFY(player.Soundtrack().source().isEmpty());
        QVERIFY(!player.Soundtrack().isPlaying());
        // A header that promises 4 GB of samples in a file of a few bytes: the decoder
        // would reserve the promised size.
        QFile lying(dir.filePath("bugiardo.wav"));
        QVERIFY(lying.open(QIODevice::WriteOnly));
        const char header[] =
            "RIFF\xff\xff\xff\xffWAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0"
            "\x44\xac\0\0\x02\0\x10\0data\xf0\xff\xff\xff";
        lying.write(header, sizeof header - 1);
        lying.write(QByteArray(1000, '\0'));
        lying.close();
        player.PlaySoundtrack(lying.fileName().toStdString());
        QVERIFY(player.Soundtrack().source().isEmpty());
        QVERIFY(!player.Soundtrack().isPlaying());
        player.PlayGong();  // still answers
        player.Stop();
    }
};

QTEST_GUILESS_MAIN(SoundPlayerTest)
#include "SoundPlayerTest.moc"
