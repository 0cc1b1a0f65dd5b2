// The teacher's password, kept only as a salted digest: PBKDF2 with HMAC-SHA256 (OpenSSL's)
// over a random salt of 16 bytes, stored as
// "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>". The password itself is
// never written anywhere.
//
// What it protects against: a curious child at a class PC opening the setup, emptying the
// hall of fame or looking at the class. What it does not: anyone who can edit the files
// of the class folder can remove the digest, and so the password.
#pragma once

#include <string>

namespace Numerella {

inline constexpr int kPasswordIterations = 200'000;
// The counts a stored form may have; any other is refused without being worked out.
inline constexpr int kPasswordIterationsMin = 100'000;
inline constexpr int kPasswordIterationsMax = 5 * kPasswordIterations;

// The stored form of a password (UTF-8), with a new random salt.
std::string PasswordDigest(const std::string& password, int iterations = kPasswordIterations);
// Whether a password typed (UTF-8) is the one a stored form was made of. A stored form
// that is not one (damaged, hand-edited) matches nothing.
bool PasswordMatches(const std::string& typed, const std::string& stored);

}  // namespace Numerella
