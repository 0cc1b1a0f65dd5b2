#include "QtSoundPlayer.h"

#include <QFileInfo>
#include <QUrl>

#include "store/SoundFile.h"

namespace Numerella {

QtSoundPlayer::QtSoundPlayer(std::function<std::string(const std::string&)> resolve,
                             QObject* parent)
    : QObject(parent), resolve_(std::move(resolve)) {
    music_.setLoopCount(QSoundEffect::Infinite);
    gong_.setLoopCount(1);
}

bool QtSoundPlayer::Load(QSoundEffect& effect, const std::string& storedPath) {
    // A relative path is taken from the working folder, as the settings file means it.
    const std::string path = resolve_(storedPath);
    if (!SoundFileFits(path)) {
        // No file, no sound: asking the decoder would only fill the console with warnings,
        // and a header that lies about its length would have it reserve gigabytes.
        effect.setSource(QUrl());
        return false;
    }
    const QFileInfo file(QString::fromStdString(path));
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (effect.source() != url) {
        effect.setSource(url);  // decoded once, in the background; play() waits for it
    }
    return true;
}

void QtSoundPlayer::PlaySoundtrack(const std::string& storedPath) {
    gong_.stop();
    music_.stop();
    if (Load(music_, storedPath)) {
        music_.play();  // from the beginning, looping without end
    }
}

void QtSoundPlayer::PlayGong() {
    music_.stop();
    gong_.stop();
    if (Load(gong_, kGongPath)) {
        gong_.play();
    }
}

void QtSoundPlayer::Stop() {
    music_.stop();
    gong_.stop();
}

}  // namespace Numerella
