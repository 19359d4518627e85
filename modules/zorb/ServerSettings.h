// Where the platform SDK says the game's servers are: the server environment
// and the back-end and game-asset base addresses, read from the application's
// property list. Empty addresses keep every request on the machine.
#pragma once

#include <string>

namespace qf::zorb {

// The property-list entries read here.
inline constexpr const char* kServerEnvironmentKey = "ServerEnvironment";
inline constexpr const char* kRuckusServerURLKey = "RuckusServerURL";
inline constexpr const char* kGameAssetBaseURLKey = "GameAssetBaseURL";

// 0 development, 1 integration, 2 staging, 3 live: the entry
// "ServerEnvironment" when it is exactly one of those digits, 0 otherwise
// (absent, another number, text, or no platform object yet).
int GetServerEnvironment();
// The back-end's base address ("RuckusServerURL"); empty when absent.
std::string GetRuckusServerURL();
// The game-asset server's base address ("GameAssetBaseURL"); empty when absent.
std::string GetGameAssetBaseURL();

} // namespace qf::zorb
