#include "Alunni.h"

#include <QString>

namespace Numerella {

std::string ChiaveAlunno(const std::string& name) {
    QString key = QString::fromStdString(name).toCaseFolded();
    key.removeIf([](QChar c) { return c.isSpace(); });
    return key.toStdString();
}

bool StessoAlunno(const std::string& a, const std::string& b) {
    return a == b || ChiaveAlunno(a) == ChiaveAlunno(b);
}

std::string SenzaSpaziAttorno(const std::string& name) {
    return QString::fromStdString(name).trimmed().toStdString();
}

}  // namespace Numerella
