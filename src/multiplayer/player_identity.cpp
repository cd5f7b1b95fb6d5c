#include "multiplayer/player_identity.h"

#include "platform/matchmaking/secrets.h"
#include "platform/prefs/preferences.h"

namespace norvo {

namespace {
constexpr const char* kSecretKey = "UID_SECRET";
std::string BoundKey(const std::string& uid) { return "UID_BOUND_" + uid; }

std::string Hex(const secrets::Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}
}  // namespace

std::string InstallSecret(Preferences& prefs) {
  std::string secret = prefs.GetString(kSecretKey);
  if (secret.empty()) {
    secret = secrets::NewToken();
    prefs.SetString(kSecretKey, secret);
  }
  return secret;
}

std::string SecretDigest(const std::string& secret) {
  if (secret.empty() || secret.size() > kIdentityBytes) return {};
  return Hex(secrets::Sha256(secret));
}

bool ClaimIdentity(Preferences& serverPrefs, const std::string& uid, const std::string& digest) {
  if (uid.empty() || uid.size() > kIdentityBytes || digest.empty()) return false;
  const std::string bound = serverPrefs.GetString(BoundKey(uid));
  if (bound.empty()) {
    serverPrefs.SetString(BoundKey(uid), digest);
    return true;
  }
  // Compared in constant time, so the answer's timing gives no digit away.
  if (bound.size() != digest.size()) return false;
  unsigned differs = 0;
  for (size_t i = 0; i < bound.size(); ++i) differs |= static_cast<unsigned char>(bound[i] ^ digest[i]);
  return differs == 0;
}

}  // namespace norvo
