// What a view of class data can say of where its data comes from: the class folder as
// the session's door last found it, and when what the view shows was last read from it.
// While the folder cannot be read a view shows what this PC last knew (the session's
// kept copy, with this PC's own answers waiting in its spool), and says so at its top.
#pragma once

#include <optional>
#include <string>

namespace Numerella {

struct StatoCartella {
    bool raggiunta = true;  // the folder could be read at the look (no class folder: true)
    std::string perche;     // when not: why (Windows-1252), as the session tells it
    // When the data shown was last read from the folder (local date and time); nothing
    // when it never was in this program run: then it is this PC's own alone.
    std::optional<double> lettaAlle;
    bool operator==(const StatoCartella&) const = default;
};

// When data read at `when` dates, seen at `now`, in running text (Windows-1252):
// "di oggi alle 10:32", "di ieri alle 10:32", "dell'11 gennaio", "del 1\xBA marzo",
// "del 5 gennaio 2026" (another year).
std::string QuandoLetti(double when, double now);

// The line at the top of a view whose data could not be read from the class folder
// (Windows-1252): "La cartella della classe non \xE8 raggiungibile: questi dati sono di
// oggi alle 10:32." (or "... sono solo di questo computer." when they never were read),
// then, on a line of its own, the reason when it says more than that. Nothing when the
// folder was reached.
std::optional<std::string> AvvisoSuiDati(const StatoCartella& stato, double now);

}  // namespace Numerella
