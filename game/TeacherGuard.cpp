#include "TeacherGuard.h"

#include "store/Password.h"
#include "support/Text1252.h"

namespace Numerella {

// A file read without a password forgets the one seen; a file that cannot be read (a
// folder away, or a mount point with the share not mounted, which holds no file) keeps it.
std::pair<TeacherGuard::Guardia, std::string> TeacherGuard::Read() {
    const std::optional<std::string> digest = settingsFile_.ReadPasswordIfReadable();
    if (!digest) {
        const bool vista = seen_ || settingsFile_.PasswordVista();
        return {vista ? Guardia::Chiusa : Guardia::Libera, {}};
    }
    // Kept in memory too: a PC whose own file cannot take it stays shut for this run.
    seen_ = !digest->empty();
    settingsFile_.SetPasswordVista(seen_);
    return {digest->empty() ? Guardia::Libera : Guardia::Password, *digest};
}

TeacherGuard::Verifica TeacherGuard::Check(const std::string& typed) {
    const auto [guardia, digest] = Read();
    switch (guardia) {
        case Guardia::Libera:
            return Verifica::Giusta;
        case Guardia::Chiusa:
            return Verifica::Chiusa;
        case Guardia::Password:
            break;
    }
    return PasswordMatches(Cp1252ToUtf8(typed), digest) ? Verifica::Giusta : Verifica::Sbagliata;
}

// The digest takes a good part of a second on purpose: it is made at the door too.
std::optional<std::string> TeacherGuard::Set(const std::string& password) {
    std::string digest;
    if (!password.empty()) {
        digest = PasswordDigest(Cp1252ToUtf8(password));
        if (digest.empty()) {  // never "no password" in place of the one asked for
            return std::string("La password non \xE8 stata salvata: riprova.");
        }
    }
    if (auto error = settingsFile_.WritePasswordDigest(digest)) {
        return error;
    }
    // A password this PC wrote is one it has seen: while the class's file cannot be
    // read, the teacher's windows stay shut here too.
    seen_ = !digest.empty();
    settingsFile_.SetPasswordVista(seen_);
    return std::nullopt;
}

bool TeacherGuard::TooSoon(const std::optional<std::int64_t>& wrongAt, std::int64_t nowMs) {
    return wrongAt && nowMs - *wrongAt < kAttesaPasswordMs;
}

void TeacherGuard::Note(Verifica verdict, std::optional<std::int64_t>& wrongAt,
                        std::int64_t nowMs) {
    if (verdict == Verifica::Giusta) {
        wrongAt.reset();
    } else if (verdict == Verifica::Sbagliata) {
        wrongAt = nowMs;
    }
}

}  // namespace Numerella
