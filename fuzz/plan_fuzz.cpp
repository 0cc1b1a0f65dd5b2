// Fuzzes the "Su misura" schedule and plan: whatever bytes the record holds and whatever
// range of tables and day, the plan has at most ten facts, no fact twice, every fact in
// the range; replaying the record gives the same plan; the counts stay within the range;
// the shuffled order is the same ten.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "TempFolder.h"
#include "game/SuMisura.h"
#include "store/Fatti.h"
#include "store/ProgressRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Numerella;
    if (size < 12) {
        return 0;
    }
    std::int32_t from = 0, to = 0, today = 0;
    std::memcpy(&from, data, 4);
    std::memcpy(&to, data + 4, 4);
    std::memcpy(&today, data + 8, 4);
    ProgressRecord record(FuzzFolder("plan_fuzz"));
    std::ofstream(record.PathFor("Anna"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 12), static_cast<std::streamsize>(size - 12));

    const Calendario c = Calendario::Of(record, "Anna");
    const std::vector<Fatto> plan = c.Piano(from, to, today);
    const std::vector<Fatto> range = FattiDi(from, to);
    if (plan.size() > kDomandeSuMisura || plan.size() > range.size()) {
        std::abort();
    }
    if (plan.size() < std::min(range.size(), kDomandeSuMisura)) {
        std::abort();  // every fact of the range is some kind of candidate
    }
    std::set<Fatto> seen;
    for (const Fatto& f : plan) {
        if (!seen.insert(f).second) {
            std::abort();  // a fact twice
        }
        if (std::find(range.begin(), range.end(), f) == range.end()) {
            std::abort();  // out of the range
        }
    }
    // Past the placement, never fewer than kMinimoNuovi facts never asked while any is
    // left: every fact is reached, whatever is due.
    const auto nuovi =
        static_cast<std::size_t>(std::count_if(range.begin(), range.end(), [&c](const Fatto& f) {
            return c.Stato(f.first, f.second).nuovo;
        }));
    const auto nuoviNelPiano =
        static_cast<std::size_t>(std::count_if(plan.begin(), plan.end(), [&c](const Fatto& f) {
            return c.Stato(f.first, f.second).nuovo;
        }));
    if (!c.InPiazzamento(from, to) &&
        nuoviNelPiano < std::min({kMinimoNuovi, nuovi, plan.size()})) {
        std::abort();
    }
    if (Calendario::Of(record, "Anna").Piano(from, to, today) != plan) {
        std::abort();  // the replay is not the same
    }
    const std::size_t due = c.DaRipassare(from, to, today);
    if (due > range.size() || c.Sbagliati(from, to, today) > due) {
        std::abort();
    }
    if (c.Piano(to, from, today) != plan) {
        std::abort();  // a reversed range is read in order
    }
    Generator g;
    g.Randomize(static_cast<std::uint64_t>(size));
    const std::vector<Fatto> asked = Mescola(plan, g);
    if (!std::is_permutation(asked.begin(), asked.end(), plan.begin(), plan.end())) {
        std::abort();
    }
    return 0;
}
