#include "platform/matchmaking/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <stdexcept>

namespace norvo::secrets {

namespace {

// Enough to make guessing offline slow while a join stays a few milliseconds.
constexpr int kIterations = 20000;

void RandomBytes(uint8_t* out, size_t n) {
  // No fallback to a weaker source: a service that cannot make secrets must not make matches.
  if (RAND_bytes(out, static_cast<int>(n)) != 1) throw std::runtime_error("no secure random source");
}

Digest Derive(std::string_view password, const std::array<uint8_t, 16>& salt) {
  Digest out{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        kIterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1) {
    throw std::runtime_error("password hashing failed");
  }
  return out;
}

}  // namespace

PasswordHash HashPassword(std::string_view password) {
  PasswordHash h;
  // A fresh salt each time gives two equal passwords different hashes.
  RandomBytes(h.salt.data(), h.salt.size());
  h.hash = Derive(password, h.salt);
  return h;
}

bool CheckPassword(const PasswordHash& stored, std::string_view password) {
  return Equal(Derive(password, stored.salt), stored.hash);
}

uint64_t NewMatchId() {
  constexpr uint64_t kMask = (uint64_t{1} << 53) - 1;
  uint64_t id = 0;
  // Draws again on 0, which the server uses for an id that names no match. The mask keeps 53 bits,
  // the range in which a double holds every integer exactly.
  while (id == 0) {
    RandomBytes(reinterpret_cast<uint8_t*>(&id), sizeof id);
    id &= kMask;
  }
  return id;
}

std::string NewToken() {
  uint8_t bytes[32];
  RandomBytes(bytes, sizeof bytes);
  return ToHex(bytes, sizeof bytes);
}

std::string ToHex(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

Digest Sha256(std::string_view text) {
  Digest out{};
  unsigned int n = 0;
  if (EVP_Digest(text.data(), text.size(), out.data(), &n, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("hashing failed");
  }
  return out;
}

bool Equal(const Digest& a, const Digest& b) { return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0; }

}  // namespace norvo::secrets
