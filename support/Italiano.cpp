#include "Italiano.h"

#include <array>

#include "MyPro.h"

namespace Numerella {

namespace {

enum class Inizio { Vocale, Zeta, Consonante };

// How the number's name begins when read aloud. Its name starts with the name of its
// leading group of three digits (or fewer) and that group's scale: "otto..." for a group
// that starts with 8 (8, 80-89, 800-899, whatever the scale), "undici..." for 11, "uno"
// for 1 alone, "mille" for 1 in the thousands, "un milione" (or more) further up.
Inizio InizioDi(std::int64_t n) {
    if (n < 0) {
        return Inizio::Consonante;  // "meno ..."
    }
    if (n == 0) {
        return Inizio::Zeta;
    }
    const std::string digits = std::to_string(n);
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    const std::size_t scale = (digits.size() - lead) / 3;  // 0 units, 1 thousands, ...
    const int group = std::stoi(digits.substr(0, lead));
    if (digits[0] == '8' || group == 11 || (group == 1 && scale != 1)) {
        return Inizio::Vocale;
    }
    return Inizio::Consonante;
}

}  // namespace

std::string Articolo(std::int64_t n, Preposizione p) {
    // Consonant, vowel, "z", for each preposition in the order of the enum.
    static constexpr std::array<std::array<const char*, 3>, 6> kForme = {{
        {"il", "l'", "lo"},
        {"del", "dell'", "dello"},
        {"dal", "dall'", "dallo"},
        {"al", "all'", "allo"},
        {"nel", "nell'", "nello"},
        {"sul", "sull'", "sullo"},
    }};
    const auto& forme = kForme[static_cast<std::size_t>(p)];
    switch (InizioDi(n)) {
        case Inizio::Vocale:
            return forme[1];
        case Inizio::Zeta:
            return forme[2];
        case Inizio::Consonante:
            break;
    }
    return forme[0];
}

std::string ConArticolo(std::int64_t n, Preposizione p, const std::string& dopo) {
    const std::string articolo = Articolo(n, p);
    return articolo + (articolo.back() == '\'' ? "" : " ") + std::to_string(n) + dopo;
}

std::string NomeDelMese(int mese) {
    static constexpr std::array<const char*, 12> kMesi = {
        "gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
        "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    return mese >= 1 && mese <= 12 ? kMesi[static_cast<std::size_t>(mese - 1)] : "";
}

std::string GiornoEMese(std::int32_t giorno, bool conAnno) {
    const MyPro::DateParts d = MyPro::DecodeDateTime(static_cast<double>(giorno));
    return std::to_string(d.day) + " " + NomeDelMese(d.month) +
           (conAnno ? " " + std::to_string(d.year) : std::string());
}

std::string DataConArticolo(std::int32_t giorno, Preposizione p, bool conAnno) {
    const MyPro::DateParts d = MyPro::DecodeDateTime(static_cast<double>(giorno));
    const std::string articolo = Articolo(d.day, p);
    return articolo + (articolo.back() == '\'' ? "" : " ") + GiornoEMese(giorno, conAnno);
}

std::string DalAl(std::int32_t primo, std::int32_t ultimo) {
    const MyPro::DateParts a = MyPro::DecodeDateTime(static_cast<double>(primo));
    const MyPro::DateParts b = MyPro::DecodeDateTime(static_cast<double>(ultimo));
    if (primo == ultimo) {
        return DataConArticolo(primo);
    }
    const std::string al = DataConArticolo(ultimo, Preposizione::A, a.year != b.year);
    if (a.year == b.year && a.month == b.month) {
        return ConArticolo(a.day, Preposizione::Da) + " " + al;
    }
    return DataConArticolo(primo, Preposizione::Da, a.year != b.year) + " " + al;
}

}  // namespace Numerella
