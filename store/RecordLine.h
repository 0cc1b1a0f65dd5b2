// One judged answer of a child's progress record, and its line in the record file: what
// the rules hand the session, and what every reader of a record takes back. The line is
// tab-separated, eight columns, named by Header():
//   giocatore  data_ora  modo  fattore1  fattore2  risposta  esito  ms
// data_ora is "YYYY-MM-DD hh:mm:ss" local time, modo "gioco", "training" or "su misura",
// risposta empty on a timeout, esito "giusta", "sbagliata" or "scaduta", ms the time taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Numerella {

enum class Esito { Giusta, Sbagliata, Scaduta };

struct Attempt {
    std::string player;  // UTF-8
    double when = 0;     // local date and time (days since 30 December 1899)
    bool training = false;
    std::int32_t a = 0, b = 0;
    std::optional<std::int32_t> answer;  // none on a timeout
    Esito esito = Esito::Giusta;
    std::int64_t ms = 0;
    bool suMisura = false;  // a "Su misura" game (training is false then)
};

namespace RecordLine {

// The line of an attempt (without its line end), and back; a line that is not one gives
// nothing.
std::string Of(const Attempt& attempt);
std::optional<Attempt> Parse(std::string_view line);
// The column names, the first line of every record file.
const char* Header();

}  // namespace RecordLine

}  // namespace Numerella
