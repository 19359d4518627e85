// Where the platform SDK says the game's servers are: the server environment
// and the back-end and game-asset addresses, and the back-end session key. The project's own properties
// "RuckusServerURL" and "GameAssetBaseURL" (which `./zebtown run` points at
// the dev services) override what the SDK knows, as "FakeAkamai" does for
// game assets.
#pragma once

#include <string>

namespace qf::zorb {

// The property-list entries read here.
inline constexpr const char* kServerEnvironmentKey = "ServerEnvironment";
inline constexpr const char* kRuckusServerURLKey = "RuckusServerURL";
inline constexpr const char* kGameAssetBaseURLKey = "GameAssetBaseURL";
inline constexpr const char* kFakeAkamaiKey = "FakeAkamai";

// 0 development ("dev"), 1 integration ("int"), 2 staging ("stage"), 3 live:
// the bridge's, read at Init; before Init the property read the same way
// (no platform object yet: live).
int GetServerEnvironment();
// "RuckusServerURL" when set; else the SDK's back-end base, empty while it
// is not known yet.
std::string GetRuckusServerURL();
// The game-asset server's base address ("GameAssetBaseURL"); empty when absent.
std::string GetGameAssetBaseURL();
// `name` after the game-asset base: "FakeAkamai", else "GameAssetBaseURL",
// else the environment's own base.
std::string GetGameAssetURL(const std::string& name);
// The back-end session key the SDK's social log-in obtained; empty when it
// has none. Any thread may call it (a direct call into the SDK).
std::string GetRuckusSessionKey();
// "<device model>_<RuckusGameCode>_<application version>", the model in lower
// case with blanks as "_".
std::string GetRuckusClientVersion();

} // namespace qf::zorb
