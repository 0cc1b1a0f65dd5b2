#include "QtSoundPlayer.h"

#include <QFileInfo>
#include <QUrl>

#include "store/SoundFile.h"

namespace Numerella {

QtSoundPlayer::QtSoundPlayer(std::function<std::string(const std::string&)> resolve,
                             QObject* parent)
    : QObject(parent),
      resolve_(std::move(resolve)),
      music_(std::make_unique<QSoundEffect>()),
      gong_(std::make_unique<QSoundEffect>()) {}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::Start(std::unique_ptr<QSoundEffect>& effect, const std::string& storedPath,
                          int loops) {
    effect->stop();
    effect = std::make_unique<QSoundEffect>();
    // A relative path is taken from the working folder, as the settings file means it.
    const std::string path = resolve_(storedPath);
    if (!SoundFileFits(path)) {
        // No file, no sound: asking the decoder would only fill the console with warnings,
        // and a header that lies about its length would have it reserve gigabytes.
        return;
    }
    effect->setLoopCount(loops);
    // Decoded in the background; play() waits for it.
    effect->setSource(
        QUrl::fromLocalFile(QFileInfo(QString::fromStdString(path)).absoluteFilePath()));
    effect->play();
}

void QtSoundPlayer::PlaySoundtrack(const std::string& storedPath) {
    gong_->stop();
    Start(music_, storedPath, QSoundEffect::Infinite);  // from the beginning, without end
}

void QtSoundPlayer::PlayGong() {
    music_->stop();
    Start(gong_, kGongPath, 1);
}

void QtSoundPlayer::Stop() {
    music_->stop();
    gong_->stop();
}

}  // namespace Numerella
