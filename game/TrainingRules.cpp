#include "TrainingRules.h"

#include "store/FileStore.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"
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

TrainingRules::TrainingRules(TrainingEffects& effects, GameEnvironment env, const std::string& name)
    : fx_(effects), env_(std::move(env)) {
    if (!env_.generator) {
        env_.generator = std::make_shared<Generator>();
    }
    captions_[0] = "  0";
    for (std::int32_t n = 1; n <= 10; ++n) {
        captions_[n] = SpaziSinistra(n, 3);
    }
    data_ = DataCompatta(env_.now());
    SetGiocatore(name);
}

void TrainingRules::SetGiocatore(const std::string& name) {
    fileTraining_ = ProgramFiles::TrainingLogPath(env_.logFolder, name, data_);
    lbNome_ = "Ripasso di " + name;
    nome_ = Cp1252ToUtf8(name);
}

const std::string& TrainingRules::TileCaption(std::int32_t tile) const {
    return captions_[std::clamp(tile, 0, 10)];
}

void TrainingRules::SetTesto(const std::string& text) {
    testo_ = text;
    fx_.SetQuestionText(text);
}

// The day's log is loaded; lines of earlier openings that could not be written follow
// it, so they reach the file at this opening's end.
void TrainingRules::FormActivate() {
    lista_.clear();
    const FileBytes file = ReadWholeFile(fileTraining_);
    logUnreadable_ = file.status == ReadStatus::Unreadable;
    if (logUnreadable_) {
        fx_.ShowError("Cannot read file " + Utf8ToCp1252(fileTraining_) +
                      "\r\nThe training log is not written until it can be read, so that its "
                      "lines are not lost.");
    } else if (file.status == ReadStatus::Read) {
        lista_ = SplitTextLines(file.bytes);
    }
    // The log ends at its first NUL, as it always has; what stood after it is kept in a
    // copy beside the log before the log is written again.
    backup_.Loaded(file.bytes, file.bytes.find('\0') != std::string::npos);
    std::vector<std::string> waiting = std::move(unsaved_[fileTraining_]);
    unsaved_.erase(fileTraining_);
    lista_.insert(lista_.end(), waiting.begin(), waiting.end());
    firstNew_ = lista_.size() - waiting.size();
}

void TrainingRules::ComboBox1Change(std::int32_t position) {
    fx_.ShowQuestionArea();
    if (position == ultimaScelta_) {
        return;
    }
    ultimaScelta_ = position;
    for (std::int32_t n = 0; n <= 10; ++n) {
        fx_.SetRowVisible(n, false);
        fx_.Wait(kPassoSparizione);
        fx_.ProcessPendingEvents();
    }
    tabellina_ = position + 2;
    for (std::int32_t n = 1; n <= 10; ++n) {
        captions_[n] =
            SpaziSinistra(static_cast<std::int32_t>(n * static_cast<std::int64_t>(tabellina_)), 3);
        fx_.SetTileCaption(n, captions_[n]);
    }
    for (std::int32_t n = 0; n <= 10; ++n) {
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
        fattore1_ = std::min(tabellina_, 10);
        fattore2_ = env_.generator->RandomRange(0, 11);
    } while (recenti_.find(ZeriSinistra(fattore2_, 2)) != std::string::npos);
    recenti_ = Destra(recenti_, 12) + ZeriSinistra(fattore2_, 2) + "-";
    fx_.SetRowVisible(fattore2_, false);
    SetTesto(SpaziSinistra(esatti_ + errati_ + 1, 3) + ")  " + TestoDomanda(fattore1_, fattore2_));
    if (env_.judged) {
        aperta_ = env_.steadyMs();
    }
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
    if (env_.judged) {
        const double now = env_.now();
        env_.judged(Attempt{nome_, now, true, fattore1_, fattore2_, answer,
                            giusta ? Esito::Giusta : Esito::Sbagliata,
                            MillisBetween(aperta_, env_.steadyMs())});
    }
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
    lista_.push_back(text);
    fx_.ProcessPendingEvents();
    fx_.Wait(1.0);
    inAttesa_ = true;
    CreaOperazione();
}

// Closing: a separator after an opening that leaves lines (never two in a row, none for
// an empty log), then the whole day's log is written. A log that could not be read is
// not overwritten, and lines that could not be written are kept for the next closing.
void TrainingRules::FormDeactivate() {
    if (!lista_.empty() && !(lista_.back().size() > 0 && lista_.back()[0] == '_')) {
        lista_.push_back(Replica('_', 20));
    }
    std::optional<std::string> error;
    if (!logUnreadable_) {
        error = backup_.Write(ProgramFiles::BackupPath(fileTraining_));
        if (!error) {
            error = SaveWholeFile(fileTraining_, JoinCrLf(lista_));
        }
        if (error) {
            fx_.ShowError(*error);
        }
    }
    if (logUnreadable_ || error) {
        unsaved_[fileTraining_].assign(lista_.begin() + static_cast<std::ptrdiff_t>(firstNew_),
                                       lista_.end());
    }
    lista_.clear();
    if (env_.unwritten) {
        if (auto unwritten = env_.unwritten()) {
            fx_.ShowError(*unwritten);
        }
    }
}

}  // namespace Numerella
