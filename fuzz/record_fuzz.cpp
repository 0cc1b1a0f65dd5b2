// Fuzzes the progress record's reader with appends: whatever bytes the record holds,
// every record in them reads back, and so does every answer appended after them, in
// order (nothing, NUL bytes and garbage included, hides what follows it).
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "store/ProgressRecord.h"

namespace {

bool Same(const Numerella::Attempt& x, const Numerella::Attempt& y) {
    return x.player == y.player && x.when == y.when && x.training == y.training && x.a == y.a &&
           x.b == y.b && x.answer == y.answer && x.esito == y.esito && x.ms == y.ms &&
           x.suMisura == y.suMisura;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Numerella::ProgressRecord record(FuzzFolder("record_fuzz"));
    const std::string path = record.PathFor("Anna");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::vector<Numerella::Attempt> before = record.Read("Anna");
    std::vector<Numerella::Attempt> added;
    for (int i = 0; i < 3; ++i) {
        Numerella::Attempt t{
            "Anna", 38047.5 + i, i == 1, 2 + i, 7, std::nullopt, Numerella::Esito::Scaduta, 8000};
        if (i != 2) {
            t.answer = 14 + i;
            t.esito = i == 0 ? Numerella::Esito::Giusta : Numerella::Esito::Sbagliata;
        }
        if (record.Append(t)) {
            std::abort();  // a regular file in a folder of its own takes every line
        }
        added.push_back(t);
    }
    const std::vector<Numerella::Attempt> after = record.Read("Anna");
    if (after.size() != before.size() + added.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        const Numerella::Attempt& want = i < before.size() ? before[i] : added[i - before.size()];
        if (!Same(after[i], want)) {
            std::abort();
        }
    }
    return 0;
}
