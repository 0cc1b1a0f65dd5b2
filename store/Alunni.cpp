#include "Alunni.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>

#include "support/Text1252.h"

namespace Numerella {

std::string ChiaveAlunno(const std::string& name) {
    QString key = QString::fromStdString(name).toCaseFolded();
    key.removeIf([](QChar c) { return c.isSpace(); });
    return key.toStdString();
}

bool StessoAlunno(const std::string& a, const std::string& b) {
    // Equal bytes settle it without building two keys.
    return a == b || ChiaveAlunno(a) == ChiaveAlunno(b);
}

bool NomeDigitabile(const std::string& name) {
    if (!IsUtf8(name) || name.find_first_of("/\\") != std::string::npos) {
        return false;
    }
    const std::string typed = Utf8ToCp1252(name);
    const QString text = QString::fromStdString(name);
    // The size counts UTF-16 units, not bytes: an accented letter counts one though UTF-8 gives it
    // two bytes.
    if (text.trimmed().isEmpty() || text.size() > kLunghezzaNome ||
        Cp1252ToUtf8(typed) != name) {  // a character Windows-1252 does not have
        return false;
    }
    return std::none_of(typed.begin(), typed.end(), IsControl1252);
}

std::string SenzaSpaziAttorno(const std::string& name) {
    return QString::fromStdString(name).trimmed().toStdString();
}

ComeUnaPersona::ComeUnaPersona() {
    auto collator = std::make_shared<QCollator>(QLocale(QLocale::Italian, QLocale::Italy));
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    collator->setNumericMode(true);
    collator_ = std::move(collator);
}

bool ComeUnaPersona::operator()(const std::string& a, const std::string& b) const {
    return collator_->compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
}

}  // namespace Numerella
