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
#include <string>

#include "app/Sound.h"

namespace Numerella {

class QtSoundPlayer : public QObject, public SoundPlayer {
    Q_OBJECT
  public:
    // resolve: turns a stored path into the path to open (ProgramFiles::SoundPath).
    explicit QtSoundPlayer(std::function<std::string(const std::string&)> resolve,
                           QObject* parent = nullptr);

    void PlaySoundtrack(const std::string& storedPath) override;
    void PlayGong() override;
    void Stop() override;

    // For the tests: the two effects as they stand.
    const QSoundEffect& Soundtrack() const { return music_; }
    const QSoundEffect& GongEffect() const { return gong_; }

  private:
    // Points the effect at the file; false (and the effect emptied) when there is none.
    bool Load(QSoundEffect& effect, const std::string& storedPath);

    std::function<std::string(const std::string&)> resolve_;
    QSoundEffect music_;
    QSoundEffect gong_;
};

}  // namespace Numerella
