#pragma once
// Password hashes and host tokens of the match-making service, on OpenSSL. Passwords are kept
// only as salted PBKDF2-HMAC-SHA256 and tokens only as SHA-256; both are compared in constant
// time, so neither a memory dump nor response timing gives them away.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvo::secrets {

using Digest = std::array<uint8_t, 32>;

struct PasswordHash {
  std::array<uint8_t, 16> salt{};
  Digest hash{};
};

PasswordHash HashPassword(std::string_view password);
bool CheckPassword(const PasswordHash& stored, std::string_view password);

// 32 random bytes from the system's secure source, as 64 lowercase hex digits.
std::string NewToken();
// A random match id, 1 to 2^53-1: unguessable among the few thousand live ones, and still exact
// in every JSON reader.
uint64_t NewMatchId();
Digest Sha256(std::string_view text);
// Lowercase hex digits, two a byte.
std::string ToHex(const uint8_t* bytes, size_t n);
bool Equal(const Digest& a, const Digest& b);

}  // namespace norvo::secrets
