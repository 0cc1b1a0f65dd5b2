#include "StatoCartella.h"

#include "game/SuMisura.h"
#include "store/ProgressRecord.h"
#include "support/Italiano.h"
#include "support/MyPro.h"

namespace Numerella {

namespace {

constexpr const char* kNonRaggiungibile = "La cartella della classe non \xE8 raggiungibile";
constexpr const char* kNonUsabile = "La cartella della classe non si pu\xF2 usare";

}  // namespace

std::string QuandoLetti(double when, double now) {
    const MyPro::DateParts d = MyPro::DecodeDateTime(when);
    const MyPro::DateParts n = MyPro::DecodeDateTime(now);
    const std::int32_t days = GiornoDi(now) - GiornoDi(when);
    const std::string hour = std::to_string(d.hour) + ":" + MyPro::ZeriSinistra(d.minute, 2);
    if (days <= 0) {
        return "di oggi alle " + hour;  // a clock put back reads as today
    }
    if (days == 1) {
        return "di ieri alle " + hour;
    }
    // "dell'11 dicembre", "del 5 gennaio": the year only when it is not this one's.
    return DataConArticolo(GiornoDi(when), Preposizione::Di, d.year != n.year);
}

std::optional<std::string> AvvisoSuiDati(const StatoCartella& stato, double now) {
    if (stato.raggiunta) {
        return std::nullopt;
    }
    // A folder that is there but refused (no marker of this class, another class's, a
    // share not mounted) is not called unreachable: the reason below says what it is.
    const bool soloVia = stato.perche.empty() || stato.perche == ProgressRecord::kNonRaggiungibile;
    std::string out = std::string(soloVia ? kNonRaggiungibile : kNonUsabile) +
                      ": questi dati sono " +
                      (stato.lettaAlle ? QuandoLetti(*stato.lettaAlle, now)
                                       : std::string("solo di questo computer")) +
                      ".";
    if (!soloVia) {
        out += "\n" + stato.perche;
    }
    return out;
}

}  // namespace Numerella
