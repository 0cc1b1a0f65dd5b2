#include "TrainingRules.h"

#include "store/Fatti.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

using namespace MyPro;

namespace {

constexpr double kPassoSparizione = 0.015;  // seconds between rows vanishing
constexpr double kPassoComparsa = 0.04;     // seconds between rows appearing

std::string N(std::int64_t n) {
    return std::to_string(n);
}

int Mod256(std::int64_t v) {
    return static_cast<int>(((v % 256) + 256) % 256);
}

}  // namespace

std::vector<std::string> ElencoTabelline(std::int32_t tabellinaMax) {
    std::vector<std::string> out;
    for (std::int32_t t = 2; t <= std::min(tabellinaMax, kTabellinaElencoMassima); ++t) {
        out.push_back("Tabellina del " + SpaziSinistra(t, 2));
    }
    return out;
}

std::string TestoRiga(std::int32_t t, std::int32_t n) {
    return TestoDomanda(t, n) +
           SpaziSinistra(static_cast<std::int32_t>(n * static_cast<std::int64_t>(t)), 3);
}

// Each component is taken modulo 256: only a table above 10 makes one wrap.
Rgb ColoreRiga(std::int32_t t, std::int32_t n) {
    return {Mod256(9 * (static_cast<std::int64_t>(n) + t)),
            Mod256(12 * static_cast<std::int64_t>(n) + 125),
            Mod256(255 - 6 * static_cast<std::int64_t>(t))};
}

TrainingRules::TrainingRules(TrainingEffects& effects, RunEffects& run, GameEnvironment env,
                             const std::string& name)
    : fx_(effects), run_(run), env_(std::move(env)) {
    if (!env_.generator) {
        env_.generator = std::make_shared<Generator>();
    }
    captions_[0] = "  0";
    for (std::int32_t n = 1; n <= kFattoreMassimo; ++n) {
        captions_[n] = SpaziSinistra(n, 3);
    }
    SetGiocatore(name);
}

void TrainingRules::SetGiocatore(const std::string& name) {
    lbNome_ = "Ripasso di " + name;
    nome_ = name;
}

const std::string& TrainingRules::TileCaption(std::int32_t tile) const {
    return captions_[std::clamp(tile, kFattoreMinimo, kFattoreMassimo)];
}

void TrainingRules::SetTesto(const std::string& text) {
    testo_ = text;
    fx_.SetQuestionText(text);
}

// The program run opens the day's log of the player; a log that cannot be read is told at
// once.
void TrainingRules::FormActivate() {
    righe_.clear();
    if (auto error = run_.TrainingOpened(nome_)) {
        fx_.ShowError(*error);
    }
}

void TrainingRules::ComboBox1Change(std::int32_t position) {
    fx_.ShowQuestionArea();
    if (position == ultimaScelta_) {
        return;
    }
    ultimaScelta_ = position;
    for (std::int32_t n = kFattoreMinimo; n <= kFattoreMassimo; ++n) {
        fx_.SetRowVisible(n, false);
        fx_.Wait(kPassoSparizione);
        fx_.ProcessPendingEvents();
    }
    tabellina_ = position + 2;
    for (std::int32_t n = 1; n <= kFattoreMassimo; ++n) {
        captions_[n] =
            SpaziSinistra(static_cast<std::int32_t>(n * static_cast<std::int64_t>(tabellina_)), 3);
        fx_.SetTileCaption(n, captions_[n]);
    }
    for (std::int32_t n = kFattoreMinimo; n <= kFattoreMassimo; ++n) {
        fx_.SetRow(n, TestoRiga(tabellina_, n), ColoreRiga(tabellina_, n));
        fx_.SetRowVisible(n, true);
        fx_.Wait(kPassoComparsa);
        fx_.ProcessPendingEvents();
    }
    fx_.ShowTiles();
    inAttesa_ = true;
    CreaOperazione();
}

// No second factor twice within six questions: the five most recent stand in Recenti,
// and since it starts with five zeros, 0 never comes among the first five of a run.
void TrainingRules::CreaOperazione() {
    do {
        fattore1_ = FattoreChiesto(tabellina_);
        fattore2_ = env_.generator->RandomRange(kFattoreMinimo, kFattoreMassimo + 1);
    } while (recenti_.find(ZeriSinistra(fattore2_, 2)) != std::string::npos);
    recenti_ = Destra(recenti_, 12) + ZeriSinistra(fattore2_, 2) + "-";
    fx_.SetRowVisible(fattore2_, false);
    SetTesto(SpaziSinistra(esatti_ + errati_ + 1, 3) + ")  " + TestoDomanda(fattore1_, fattore2_));
    aperta_ = env_.steadyMs();
    fx_.ProcessPendingEvents();
}

void TrainingRules::PnNumero0Click(std::int32_t tile) {
    if (!inAttesa_) {
        return;
    }
    fx_.SetRowVisible(fattore2_, true);
    inAttesa_ = false;
    // The caption always holds a number: the rules wrote it.
    const std::int32_t answer = StrToInt(TileCaption(tile)).value_or(0);
    std::string text = testo_ + SpaziSinistra(answer, 3);
    const bool giusta =
        static_cast<std::int64_t>(answer) == static_cast<std::int64_t>(fattore1_) * fattore2_;
    run_.Judged(Attempt{Cp1252ToUtf8(nome_), env_.now(), true, fattore1_, fattore2_, answer,
                        giusta ? Esito::Giusta : Esito::Sbagliata,
                        MillisBetween(aperta_, env_.steadyMs())});
    if (giusta) {
        text += "  - OK!";
        ++esatti_;
        fx_.SetEsatti("(Risultati esatti: " + N(esatti_) + ")");
    } else {
        text += "  - ATTENZIONE!";
        ++errati_;
        fx_.SetErrati("(Risultati errati: " + N(errati_) + ")");
    }
    SetTesto(text);
    righe_.push_back(text);
    fx_.ProcessPendingEvents();
    fx_.Wait(1.0);
    inAttesa_ = true;
    CreaOperazione();
}

// Closing: the opening's lines go to the day's log; what could not be written, and
// answers the progress record could not take, are told now.
void TrainingRules::FormDeactivate() {
    for (const std::string& error : run_.TrainingClosed(nome_, righe_)) {
        fx_.ShowError(error);
    }
    righe_.clear();
}

}  // namespace Numerella
