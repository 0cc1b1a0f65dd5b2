// What the tests ask of a session as the windows ask it (the same asking calls), then wait
// for with one Finish(): a door of its own answers later, an inline door at once. And what
// the tests look at of what the session's archive holds (SessionProbe), only once its door
// has finished, never while it may be working.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/Session.h"

namespace Numerella {

// The tests' one way into what a session's archive holds.
struct SessionProbe {
    static Archive& Of(Session& session) {
        session.Finish();
        return session.archive_;
    }
    static const ProgressRecord& Record(Session& session) { return Of(session).record_; }
    static const TrainingLog& Training(Session& session) { return Of(session).trainingLog_; }
    static HallOfFame& SavedHallOfFame(Session& session) { return Of(session).hallOfFame_; }
};

inline const ProgressRecord& RecordOf(Session& session) {
    return SessionProbe::Record(session);
}
inline const TrainingLog& TrainingOf(Session& session) {
    return SessionProbe::Training(session);
}
// The hall of fame as the archive holds it (as saved, with what could not be saved yet).
inline HallOfFame& SavedHallOfFameOf(Session& session) {
    return SessionProbe::SavedHallOfFame(session);
}

// What the record says of a player (UTF-8), as the progress window asks for it.
inline Progresso ProgressoDi(Session& session, const std::string& player) {
    Progresso out;
    session.ChiediProgresso(player, [&out](const Progresso& progresso) { out = progresso; });
    session.Finish();
    return out;
}
inline ProgressSummary SommarioDi(Session& session, const std::string& player) {
    return ProgressoDi(session, player).sommario;
}
inline Calendario CalendarioDi(Session& session, const std::string& player) {
    return ProgressoDi(session, player).calendario;
}
// How many facts of the settings' range of tables are due today.
inline std::size_t DaRipassareOggi(Session& session, const std::string& player) {
    std::size_t out = 0;
    session.ChiediDaRipassare(player, [&out](std::size_t due) { out = due; });
    session.Finish();
    return out;
}
// The ten questions of a "Su misura" game for the player signed in.
inline std::vector<Fatto> PianoSuMisura(Session& session) {
    std::vector<Fatto> out;
    session.ChiediPianoSuMisura([&out](const std::vector<Fatto>& piano) { out = piano; });
    session.Finish();
    return out;
}
inline Session::Verifica VerificaPassword(Session& session, const std::string& typed) {
    Session::Verifica out = Session::Verifica::Aspetta;
    session.ChiediVerifica(typed, [&out](Session::Verifica verdict) { out = verdict; });
    session.Finish();
    return out;
}
// Whether a password guards the teacher's windows (or their file cannot be read while this
// PC knows one does).
inline bool HaPassword(Session& session) {
    Session::Guardia out = Session::Guardia::Libera;
    session.ChiediSeHaPassword([&out](Session::Guardia guardia) { out = guardia; });
    session.Finish();
    return out != Session::Guardia::Libera;
}

}  // namespace Numerella
