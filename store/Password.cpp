#include "Password.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace Numerella {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
constexpr const char* kScheme = "pbkdf2-sha256";

QByteArray Derive(const std::string& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                              QByteArray::fromStdString(password), salt, iterations,
                                              kDigestBytes);
}

}  // namespace

std::string PasswordDigest(const std::string& password, int iterations) {
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / static_cast<int>(sizeof(quint32)));
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" +
           salt.toBase64().toStdString() + "$" +
           Derive(password, salt, iterations).toBase64().toStdString();
}

bool PasswordMatches(const std::string& typed, const std::string& stored) {
    const QList<QByteArray> parts = QByteArray::fromStdString(stored).split('$');
    if (parts.size() != 4 || parts[0] != kScheme) {
        return false;
    }
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Below the floor a stored form is no protection; far above it a check would hang.
    if (!ok || iterations < 100'000 || iterations > 10'000'000) {
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[2]);
    const QByteArray want = QByteArray::fromBase64(parts[3]);
    if (salt.isEmpty() || want.size() != kDigestBytes) {
        return false;
    }
    const QByteArray got = Derive(typed, salt, iterations);
    unsigned char differ = 0;  // every byte compared, whatever the first difference
    for (int i = 0; i < kDigestBytes; ++i) {
        differ |= static_cast<unsigned char>(got[i] ^ want[i]);
    }
    return differ == 0;
}

}  // namespace Numerella
