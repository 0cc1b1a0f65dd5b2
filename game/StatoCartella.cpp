#include "StatoCartella.h"

#include "game/SuMisura.h"
#include "store/ProgressRecord.h"
#include "support/MyPro.h"

namespace Numerella {

namespace {

constexpr const char* kMesi[] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                 "maggio",    "giugno",   "luglio",   "agosto",
                                 "settembre", "ottobre",  "novembre", "dicembre"};

constexpr const char* kNonRaggiungibile = "La cartella della classe non \xE8 raggiungibile";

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
    // "dell'8", "dell'11" before a vowel's sound, "del 1\xBA", "del 5" otherwise.
    std::string out = d.day == 1                  ? std::string("del 1\xBA")
                      : d.day == 8 || d.day == 11 ? "dell'" + std::to_string(d.day)
                                                  : "del " + std::to_string(d.day);
    out += std::string(" ") + kMesi[(d.month + 11) % 12];
    if (d.year != n.year) {
        out += " " + std::to_string(d.year);
    }
    return out;
}

std::optional<std::string> AvvisoSuiDati(const StatoCartella& stato, double now) {
    if (stato.raggiunta) {
        return std::nullopt;
    }
    std::string out = std::string(kNonRaggiungibile) + ": questi dati sono " +
                      (stato.lettaAlle ? QuandoLetti(*stato.lettaAlle, now)
                                       : std::string("solo di questo computer")) +
                      ".";
    // The reason the session gives, when it says more than that the folder is away.
    if (!stato.perche.empty() && stato.perche != ProgressRecord::kNonRaggiungibile) {
        out += "\n" + stato.perche;
    }
    return out;
}

}  // namespace Numerella
