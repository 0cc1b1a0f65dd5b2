#include "QtSoundPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "store/ProgramFiles.h"
#include "store/SoundFile.h"

namespace Numerella {

QtSoundPlayer::QtSoundPlayer(std::function<std::string(const std::string&)> resolve,
                             QObject* parent)
    : QObject(parent),
      resolve_(std::move(resolve)),
      music_(std::make_unique<QSoundEffect>()),
      gong_(std::make_unique<QSoundEffect>()) {}

// Qt 6.4 at exit waits for the sample cache's loader, and a loader still decoding then
// waits for the cache: the program would hang as it closes. So no effect goes while its
// sound is still loading: the player waits for them (two seconds at the most) before it
// goes, and an effect replaced while loading is kept until its sound is in.
QtSoundPlayer::~QtSoundPlayer() {
    auto loading = [this] {
        if (music_->status() == QSoundEffect::Loading || gong_->status() == QSoundEffect::Loading) {
            return true;
        }
        return std::any_of(retired_.begin(), retired_.end(),
                           [](const auto& e) { return e->status() == QSoundEffect::Loading; });
    };
    const QDeadlineTimer deadline(2000);
    while (loading() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void QtSoundPlayer::Retire(std::unique_ptr<QSoundEffect> effect) {
    effect->stop();
    if (effect->status() != QSoundEffect::Loading) {
        return;  // gone now
    }
    QSoundEffect* raw = effect.get();
    retired_.push_back(std::move(effect));
    connect(raw, &QSoundEffect::statusChanged, this, [this, raw] {
        if (raw->status() != QSoundEffect::Loading) {
            auto it = std::find_if(retired_.begin(), retired_.end(),
                                   [raw](const auto& e) { return e.get() == raw; });
            if (it != retired_.end()) {
                it->release()->deleteLater();
                retired_.erase(it);
            }
        }
    });
}

void QtSoundPlayer::Start(std::unique_ptr<QSoundEffect>& effect, const std::string& storedPath,
                          int loops) {
    Retire(std::exchange(effect, std::make_unique<QSoundEffect>()));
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
    Start(gong_, ProgramFiles::kGong, 1);
}

void QtSoundPlayer::Stop() {
    music_->stop();
    gong_->stop();
}

}  // namespace Numerella
