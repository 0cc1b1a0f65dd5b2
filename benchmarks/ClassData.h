// The class of the benchmarks: 30 children with a year of play each (50,000 answers a
// child), given at the PCs of the room, written plainly (the benchmarks measure the
// reading only).
#pragma once

#include <QDir>
#include <fstream>
#include <string>
#include <vector>

#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"

namespace NumerellaBench {

constexpr int kAlunni = 30;
constexpr int kRisposte = 50'000;

inline std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

inline std::string PcFolder(const std::string& cartella, int pc) {
    return cartella + Numerella::ProgramFiles::kRecordsOfThePcs + "pc" + std::to_string(pc) + "/";
}

// Each child's answers spread over the files of `postazioni` PCs, forty at a time, a year
// of play that ends on `oggi`.
inline void WriteClass(const std::string& cartella, std::int32_t oggi, int postazioni) {
    using namespace Numerella;
    const double end = oggi + 0.7;
    const double step = 365.0 / kRisposte;
    for (int pc = 0; pc < postazioni; ++pc) {
        QDir().mkpath(QString::fromStdString(PcFolder(cartella, pc)));
    }
    for (int k = 0; k < kAlunni; ++k) {
        const std::string name = "Alunno " + std::to_string(k + 1);
        std::vector<std::ofstream> files;
        for (int pc = 0; pc < postazioni; ++pc) {
            files.emplace_back(ProgramFiles::ProgressRecordPath(PcFolder(cartella, pc), name),
                               std::ios::binary);
            files.back() << RecordLine::Header() << "\n";
        }
        for (int i = 0; i < kRisposte; ++i) {
            const int a = 2 + (i + k) % 9, b = (i * 7 + k) % 11;
            const bool right = (i + k) % 4 != 0;
            files[static_cast<std::size_t>(i / 40 % postazioni)]
                << RecordLine::Of(Attempt{
                       name, end - 365.0 + i * step, i % 5 == 0, a, b, right ? a * b : a * b + 1,
                       right ? Esito::Giusta : Esito::Sbagliata, 900 + (i * 31 + k) % 6000})
                << "\n";
        }
    }
}

}  // namespace NumerellaBench
