#include "Password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QList>

namespace Numerella {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
constexpr const char* kScheme = "pbkdf2-sha256";

// PBKDF2 with HMAC-SHA256, OpenSSL's: the same bytes for the same input as any other
// PBKDF2-SHA256 (digests stored by earlier versions still match). Empty on a failure.
QByteArray Derive(const std::string& password, const QByteArray& salt, int iterations) {
    QByteArray key(kDigestBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), kDigestBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1) {
        return {};
    }
    return key;
}

}  // namespace

std::string PasswordDigest(const std::string& password, int iterations) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
        return {};  // no randomness: no digest, rather than a guessable one
    }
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
    // Below the floor a stored form is no protection. Above five times what the program
    // writes it is no digest of the program's but one planted to keep a PC busy (ten
    // million take some twenty seconds): refused, never worked out.
    if (!ok || iterations < kPasswordIterationsMin || iterations > kPasswordIterationsMax) {
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[2]);
    const QByteArray want = QByteArray::fromBase64(parts[3]);
    if (salt.isEmpty() || want.size() != kDigestBytes) {
        return false;
    }
    const QByteArray got = Derive(typed, salt, iterations);
    // Every byte compared, whatever the first difference.
    return got.size() == kDigestBytes &&
           CRYPTO_memcmp(got.constData(), want.constData(), kDigestBytes) == 0;
}

}  // namespace Numerella
