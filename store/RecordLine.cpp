/*
 * Converts an Attempt to one line of tab-separated text and back. Of writes eight fields in the
 * order Header names them and leaves the line end to the caller. Parse checks the fields in turn
 * and returns nothing at the first that does not fit, so a caller can pass it any line. The column
 * names fail too, as their second field is not 19 characters long.
 */
#include "RecordLine.h"

#include <charconv>
#include <vector>

#include "store/Fatti.h"
#include "support/MyPro.h"

namespace Numerella {

namespace {

const char* EsitoText(Esito e) {
    switch (e) {
        case Esito::Giusta:
            return "giusta";
        case Esito::Sbagliata:
            return "sbagliata";
        case Esito::Scaduta:
            break;
    }
    return "scaduta";
}

std::string Two(int n) {
    return MyPro::ZeriSinistra(static_cast<std::int32_t>(n), 2);
}

std::optional<std::int64_t> Number(std::string_view s) {
    std::int64_t v = 0;
    // Eighteen digits fit in 64 bits. A minus sign is let through, so callers check the sign
    // themselves.
    if (s.empty() || s.size() > 18) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Text left over after the digits, as in "12x", makes the whole field no number.
    if (error != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return v;
}

// The tab-separated fields of a line, as views into it.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Empty fields are kept, which holds the positions steady: "a\t\tb" gives three fields, and a
    // line without tabs gives one.
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos;
         tab = line.find('\t', start)) {
        out.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    out.push_back(line.substr(start));
    return out;
}

}  // namespace

namespace RecordLine {

const char* Header() {
    return "giocatore\tdata_ora\tmodo\tfattore1\tfattore2\trisposta\tesito\tms";
}

std::string Of(const Attempt& t) {
    const MyPro::DateParts d = MyPro::DecodeDateTime(t.when);
    const std::string when = std::to_string(d.year) + "-" + Two(d.month) + "-" + Two(d.day) + " " +
                             Two(d.hour) + ":" + Two(d.minute) + ":" + Two(d.second);
    // Training wins when both flags are set. A missing answer leaves its field empty, which Parse
    // reads back as no answer.
    return t.player + "\t" + when + "\t" +
           (t.training   ? "training"
            : t.suMisura ? "su misura"
                         : "gioco") +
           "\t" + std::to_string(t.a) + "\t" + std::to_string(t.b) + "\t" +
           (t.answer ? std::to_string(*t.answer) : std::string()) + "\t" + EsitoText(t.esito) +
           "\t" + std::to_string(t.ms);
}

std::optional<Attempt> Parse(std::string_view line) {
    const std::vector<std::string_view> f = Fields(line);
    // The date has exactly the length of "2024-03-05 14:07:09", so the fixed positions read below
    // all lie within it.
    if (f.size() != 8 || f[0].empty() || f[1].size() != 19) {
        return std::nullopt;
    }
    Attempt t;
    t.player = std::string(f[0]);
    const std::string_view w = f[1];
    const auto y = Number(w.substr(0, 4)), mo = Number(w.substr(5, 2)), da = Number(w.substr(8, 2)),
               h = Number(w.substr(11, 2)), mi = Number(w.substr(14, 2)),
               s = Number(w.substr(17, 2));
    if (!y || !mo || !da || !h || !mi || !s || w[4] != '-' || w[7] != '-' || w[10] != ' ' ||
        *mo < 1 || *mo > 12 || *da < 1 || *h > 23 || *mi > 59 || *s > 59 || *y < 1900 ||
        *y > 9999) {
        return std::nullopt;
    }
    // A day its month does not have (31 April, 29 February of a common year) is no date.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = *y % 4 == 0 && (*y % 100 != 0 || *y % 400 == 0);
    // The month was checked above, so the index stays within the table. For February 2024 the
    // limit is 28 + 1; 1900 is not a leap year, 2000 is.
    if (*da > kDays[*mo - 1] + (*mo == 2 && leap ? 1 : 0)) {
        return std::nullopt;
    }
    t.when =
        MyPro::EncodeDateTime({static_cast<std::uint16_t>(*y), static_cast<std::uint16_t>(*mo),
                               static_cast<std::uint16_t>(*da), static_cast<std::uint16_t>(*h),
                               static_cast<std::uint16_t>(*mi), static_cast<std::uint16_t>(*s), 0});
    if (f[2] != "gioco" && f[2] != "training" && f[2] != "su misura") {
        return std::nullopt;
    }
    t.training = f[2] == "training";
    t.suMisura = f[2] == "su misura";
    const auto a = Number(f[3]), b = Number(f[4]), ms = Number(f[7]);
    if (!a || !b || !ms || !NellaGriglia(*a, *b) || *ms < 0) {
        return std::nullopt;
    }
    t.a = static_cast<std::int32_t>(*a);
    t.b = static_cast<std::int32_t>(*b);
    t.ms = *ms;
    if (f[6] == "giusta") {
        t.esito = Esito::Giusta;
    } else if (f[6] == "sbagliata") {
        t.esito = Esito::Sbagliata;
    } else if (f[6] == "scaduta") {
        t.esito = Esito::Scaduta;
    } else {
        return std::nullopt;
    }
    if (!f[5].empty()) {
        const auto answer = Number(f[5]);
        // The upper bound is the largest 32-bit signed value, so the cast below keeps the number
        // unchanged.
        if (!answer || *answer < 0 || *answer > 2147483647) {
            return std::nullopt;
        }
        t.answer = static_cast<std::int32_t>(*answer);
    } else if (t.esito != Esito::Scaduta) {
        return std::nullopt;
    }
    return t;
}

}  // namespace RecordLine

}  // namespace Numerella
