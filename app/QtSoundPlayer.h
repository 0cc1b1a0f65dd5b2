// The real sound player: WAV files through QtMultimedia's QSoundEffect, which keeps the
// decoded sound in memory and so loops without a gap at the seam.
//
// One sound at a time, as the program expects: starting the soundtrack ends the gong
// and the gong ends the soundtrack. A file that is missing or cannot be decoded, or a
// machine without an audio output, gives silence; the game carries on.
#pragma once

#include <QObject>
#include <QSoundEffect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Sound.h"

namespace Numerella {

class QtSoundPlayer : public QObject, public SoundPlayer {
    Q_OBJECT
  public:
    // resolve: turns a stored path into the path to open (ProgramFiles::SoundPath).
    explicit QtSoundPlayer(std::function<std::string(const std::string&)> resolve,
                           QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    void PlaySoundtrack(const std::string& storedPath) override;
    void PlayGong() override;
    void Stop() override;

    // For the tests: the two effects as they stand.
    const QSoundEffect& Soundtrack() const { return *music_; }
    const QSoundEffect& GongEffect() const { return *gong_; }

  private:
    // Replaces the effect by a new one on the file, playing it the given times; an empty
    // effect, silent, when the file cannot be played. A stopped QSoundEffect of Qt 6.4
    // started again does not always sound (heard: silent three times in six), so every
    // start has an effect of its own.
    void Start(std::unique_ptr<QSoundEffect>& effect, const std::string& storedPath, int loops);

    // Stops an effect and lets it go, once its sound is no longer loading.
    void Retire(std::unique_ptr<QSoundEffect> effect);

    std::function<std::string(const std::string&)> resolve_;
    std::vector<std::unique_ptr<QSoundEffect>> retired_;  // replaced while still loading
    std::unique_ptr<QSoundEffect> music_;
    std::unique_ptr<QSoundEffect> gong_;
};

}  // namespace Numerella
