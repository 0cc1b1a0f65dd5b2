// What guards the teacher's windows: the class's password as its file holds it (a salted
// digest, store/Password), whether this PC has seen one (so that a class file that cannot
// be read keeps the windows shut rather than open), the check of a password typed and the
// wait after a wrong one. It reads and writes through the PC's settings file and the
// class's, so it is used at the archive's door; the wait's rule is the window's side's
// (it keeps the time of the last wrong password).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "store/SettingsFile.h"

namespace Numerella {

class TeacherGuard {
  public:
    // What guards: nothing, the password, or the class's file that cannot be read while
    // this PC knows the class has a password: then nothing opens, rather than everything
    // (a pulled network cable opens no door).
    enum class Guardia { Libera, Password, Chiusa };
    // A password typed: right, wrong, typed during the wait after a wrong one (unchecked),
    // or the class's file that cannot be read while a password guards.
    enum class Verifica { Giusta, Sbagliata, Aspetta, Chiusa };
    static constexpr std::int64_t kAttesaPasswordMs = 2'000;

    explicit TeacherGuard(SettingsFile& settingsFile) : settingsFile_(settingsFile) {}

    // The password as the class's file holds it now (the digest, or empty when none
    // guards), and what guards; this PC keeps whether the class has one.
    std::pair<Guardia, std::string> Read();
    // Checks a password typed (Windows-1252) against the class's file as it is now.
    Verifica Check(const std::string& typed);
    // Sets the password (empty: none); the error text when the file could not take it.
    std::optional<std::string> Set(const std::string& password);

    // The wait after a wrong password: whether a try at steady time nowMs comes too soon
    // after the wrong one at wrongAt, and what a verdict leaves of wrongAt.
    static bool TooSoon(const std::optional<std::int64_t>& wrongAt, std::int64_t nowMs);
    static void Note(Verifica verdict, std::optional<std::int64_t>& wrongAt, std::int64_t nowMs);

  private:
    SettingsFile& settingsFile_;
    bool seen_ = false;  // this run read the class with a password, or wrote one
};

}  // namespace Numerella
