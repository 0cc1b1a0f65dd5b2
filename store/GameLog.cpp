/*
 * Joins the report's lines into one text and saves it as the whole file.
 */
#include "GameLog.h"

#include "store/FileStore.h"

namespace Numerella {

std::optional<std::string> SaveGameLog(const std::string& path,
                                       const std::vector<std::string>& report) {
    return SaveWholeFile(path, JoinCrLf(report));
}

}  // namespace Numerella
