#include "Session.h"

#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

Session::Session(ProgramFiles files, GameEnvironment gameEnv)
    : files_(std::move(files)),
      env_(std::move(gameEnv)),
      settingsFile_(files_),
      listaHoF_(files_.HallOfFamePath()),
      record_(std::make_shared<ProgressRecord>(files_.GameLogFolder())) {
    env_.logFolder = files_.GameLogFolder();
    if (!env_.generator) {
        env_.generator = std::make_shared<Generator>();
    }
    // Every judged question, of games and of training, goes to the player's record. A
    // line that cannot be written waits for the next answer; the player is told after the
    // game's report or at the training's closing, never during a question.
    std::shared_ptr<ProgressRecord> record = record_;
    env_.judged = [record](const Attempt& attempt) { record->Append(attempt); };
    env_.unwritten = [record] { return record->TakeTrouble(); };
}

Session::~Session() = default;

std::string Session::Start(GameEffects& window) {
    rules_ = std::make_unique<GameRules>(window, listaHoF_, env_);
    const StartupSettings read = settingsFile_.Read();
    rules_->SetImpostazioni(read.settings);
    // A name never holds control characters, whatever a hand-edited file says.
    typed_ = WithoutControls(read.lastPlayer);
    return typed_;
}

Session::SignedIn Session::SignIn(const std::string& typed) {
    SignedIn out{MyPro::Vuota(typed) ? std::string("Anonimo") : typed, std::nullopt};
    typed_ = out.name;
    out.error = settingsFile_.WriteLastPlayer(out.name);
    if (!out.error) {
        rules_->SetNomeGiocatore(out.name);
    }
    return out;
}

std::string Session::Giocatore() const {
    if (!rules_->NomeGiocatore().empty()) {
        return rules_->NomeGiocatore();
    }
    return MyPro::Vuota(typed_) ? std::string() : typed_;
}

std::optional<std::string> Session::ApplySettings(const Settings& fromDialog) {
    rules_->SetImpostazioni(fromDialog);  // the timing rule and Intervallo too
    return settingsFile_.WriteSettings(rules_->Impostazioni());
}

bool Session::ToggleSoundtrack() {
    rules_->SetSuonaMusica(!rules_->Impostazioni().SuonaMusica);
    return rules_->Impostazioni().SuonaMusica;
}

GameEnvironment Session::TrainingEnvironment() const {
    GameEnvironment env = GameEnvironment::System(files_.TrainingLogFolder());
    env.generator = env_.generator;  // the game's, never seeded by the training
    env.judged = env_.judged;
    env.unwritten = env_.unwritten;
    return env;
}

ProgressSummary Session::Progress(const std::string& player) const {
    return ProgressSummary::Of(*record_, player);
}

Calendario Session::CalendarioDi(const std::string& player) const {
    return Calendario::Of(*record_, player);
}

std::int32_t Session::Oggi() const {
    return GiornoDi(env_.now());
}

std::size_t Session::DaRipassareOggi(const std::string& player) const {
    const Settings& s = rules_->Impostazioni();
    return CalendarioDi(player).DaRipassare(s.TabellinaMin, s.TabellinaMax, Oggi());
}

void Session::GiocaSuMisura() {
    const Settings& s = rules_->Impostazioni();
    rules_->GiocaSuMisura(CalendarioDi(Cp1252ToUtf8(rules_->NomeGiocatore()))
                              .Piano(s.TabellinaMin, s.TabellinaMax, Oggi()));
}

}  // namespace Numerella
