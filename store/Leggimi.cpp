/*
 * Reads the text from the program's embedded Qt resources; a failed open gives an empty string.
 */
#include "Leggimi.h"

#include <QFile>

namespace Numerella {

std::string SpiegazioneSuMisura() {
    QFile file(QStringLiteral(":/testi/LEGGIMI"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

}  // namespace Numerella
