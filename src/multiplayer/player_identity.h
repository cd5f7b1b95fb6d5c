#pragma once
// Who a connection may play. A player's save identity (its UID) is public: every client is sent
// every player's. So each install also keeps a secret, made with its UID and sent only to the
// server it joins; the server keeps no secret, only its digest, and binds a UID to the first
// digest that claims it. A claim of a UID without the digest bound to it is refused, so no
// client plays, reads or overwrites another player's record; with it, a client that comes back
// (its process died, or it lost its link) takes its character back at once.
#include <string>

namespace norvo {

class Preferences;

// This install's secret, made and stored once.
std::string InstallSecret(Preferences& prefs);
// The digest the server knows a secret by.
std::string SecretDigest(const std::string& secret);
// Server: whether the secret of `digest` may play `uid`; an unclaimed UID is bound to it.
bool ClaimIdentity(Preferences& serverPrefs, const std::string& uid, const std::string& digest);

// The longest UID or secret the server looks at.
inline constexpr size_t kIdentityBytes = 128;

}  // namespace norvo
