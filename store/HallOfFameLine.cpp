/*
 * Builds an entry line by padding and joining its fields.
 */
#include "HallOfFameLine.h"

#include "support/MyPro.h"

namespace Numerella::HallOfFameLine {

using namespace MyPro;

std::string Of(const std::string& name, double oraInizio, const std::string& timeText,
               std::int32_t finalScore) {
    // A score of 30 gives key 150, so higher scores get smaller keys; subtracting in 64 bits
    // avoids overflow.
    const std::int32_t key = static_cast<std::int32_t>(180 - static_cast<std::int64_t>(finalScore));
    return SpaziSinistra(key, 3) + " " + AllineaSinistra(name, 32) + "- " +
           AllineaSinistra(DataLunga(oraInizio), 18) + "- " + Sinistra(timeText, 5) + " -" +
           SpaziSinistra(finalScore, 4);
}

}  // namespace Numerella::HallOfFameLine
