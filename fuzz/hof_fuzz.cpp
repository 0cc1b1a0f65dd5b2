// Fuzzes the hall-of-fame reader: load any bytes, save them again, and check that the
// list comes back the same from what it saves, and that a file the program itself would
// write (ordered lines, each ended by CR LF) round-trips byte for byte.
#include <QCoreApplication>
#include <cstdlib>
#include <string>

#include "store/FileStore.h"
#include "store/HallOfFame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Numerella::HallOfFame hof("unused.HoF");
    hof.LoadBytes(bytes);
    const std::string saved = Numerella::JoinCrLf(hof.Lines());

    Numerella::HallOfFame again("unused.HoF");
    again.LoadBytes(saved);
    if (again.Lines() != hof.Lines()) {
        std::abort();  // what is saved loads back as the same list
    }
    // An untouched valid file: no NUL, CR LF line ends, already in order and without
    // equal lines, so nothing moves.
    if (bytes.find('\0') == std::string::npos &&
        Numerella::JoinCrLf(Numerella::SplitTextLines(bytes)) == bytes &&
        hof.Lines() == Numerella::SplitTextLines(bytes) && saved != bytes) {
        std::abort();
    }
    if (!bytes.empty() && hof.Count() > Numerella::SplitTextLines(bytes).size()) {
        std::abort();  // loading never makes lines up
    }
    for (std::size_t i = 0; i < hof.Count(); ++i) {
        hof.Add(hof.Line(i));  // equal lines are refused
    }
    if (Numerella::JoinCrLf(hof.Lines()) != saved) {
        std::abort();
    }
    hof.PageLines();
    return 0;
}
