/*
 * Reads the text from the path in kLeggimi, giving an empty string when opening fails.
 */
#include "Leggimi.h"

#include <QFile>

#include "store/ProgramFiles.h"

namespace Numerella {

std::string SpiegazioneSuMisura() {
    QFile file(QString::fromLatin1(ProgramFiles::kLeggimi));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

}  // namespace Numerella
