// Fuzzes the progress summary: whatever bytes the record holds, every fact's counts add
// up, its level and typical time agree with its latest attempts, the most missed are in
// order, the daily shares are shares, the summary read from the file is the one built
// from the attempts read back, and an answer changes the verdict of its own fact only.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "game/ProgressSummary.h"
#include "store/Fatti.h"
#include "store/ProgressRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Numerella;
    ProgressRecord record(FuzzFolder("summary_fuzz"));
    std::ofstream(record.PathFor("Anna"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const ProgressSummary s = ProgressSummary::Of(record, "Anna");
    ProgressSummary again;
    for (const Attempt& t : record.Read("Anna")) {
        std::vector<Padronanza> before;
        for (const auto& [a, b] : FattiDi(kFattoreMinimo, kFattoreMassimo)) {
            before.push_back(again.Fact(a, b).level);
        }
        again.Add(t);
        std::size_t n = 0;
        for (const auto& [a, b] : FattiDi(kFattoreMinimo, kFattoreMassimo)) {
            if ((a != t.a || b != t.b) && again.Fact(a, b).level != before[n]) {
                std::abort();
            }
            ++n;
        }
    }
    for (const auto& [a, b] : FattiDi(kFattoreMinimo, kFattoreMassimo)) {
        const FactProgress f = s.Fact(a, b);
        const FactProgress g = again.Fact(a, b);
        if (f.attempts != g.attempts || f.level != g.level || f.typicalMs != g.typicalMs ||
            f.training != g.training) {
            std::abort();
        }
        if (f.right + f.misses != f.attempts ||
            f.recentMisses > std::min<std::size_t>(f.attempts, kRecenti)) {
            std::abort();
        }
        if ((f.level == Padronanza::MaiChiesta) != (f.attempts == 0)) {
            std::abort();
        }
        // Fewer than three attempts are provisional, unless shown known (all right).
        const bool shownKnown = f.level == Padronanza::Sicura && f.right == f.attempts;
        if (f.provisional != (f.attempts > 0 && f.attempts < kPerGiudicare && !shownKnown)) {
            std::abort();
        }
        if (f.provisional && (f.level == Padronanza::Sicura || f.level == Padronanza::Difficile)) {
            std::abort();
        }
        // "Da confermare" only of a few answers, the latest right.
        if (f.level == Padronanza::DaConfermare && (!f.provisional || !f.typicalMs)) {
            std::abort();
        }
        if (f.level == Padronanza::Sicura && !shownKnown && !f.typicalMs) {
            std::abort();
        }
    }
    const std::vector<FactProgress> missed = s.MostMissed(5);
    if (missed.size() > 5) {
        std::abort();
    }
    for (std::size_t i = 1; i < missed.size(); ++i) {
        if (missed[i].recentMisses > missed[i - 1].recentMisses || missed[i].recentMisses == 0) {
            std::abort();
        }
    }
    int last = -2147483647 - 1;
    for (const auto& [day, share] : s.DailyShares(60000, 100000)) {
        if (share < 0 || share > 1 || day <= last) {
            std::abort();
        }
        last = day;
    }
    return 0;
}
