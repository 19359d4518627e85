// The SDK's configuration from the application's property list, its small
// configuration getters and the language it speaks. The lazy start that
// builds the controller on first use sits on top of these.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorb {

struct SdkConfiguration {
    bool m_bDebugEnabled = false;
    bool m_MinimizeMode = false;
    // "live" unless configured; a value holding "-custom" is cut before it.
    std::string serverEnvironment = "live";
    bool bCustomServerEnvironment = false;
    bool m_EnvironmentSpecified = false;
    // Seconds; 3600 unless configured.
    int mCacheTime = 3600;
    std::string m_BundleVersion;
    int m_DisableUDIDFlagCount = 0;
};

// Reads "DebugEnabled", "MTXMinimizeMod", "ServerEnvironment", "CacheTime",
// "CFBundleVersion" and "DisableUDIDFlagCount" through `property` (empty for
// a key that is absent) and logs the warnings start-up gives.
SdkConfiguration ReadSdkConfiguration(const std::function<std::string(const char* key)>& property);
// The same over the application's own property list.
SdkConfiguration ReadSdkConfiguration();

// Three dot-separated runs of decimal digits ("1.0.12").
bool IsBundleVersionValid(std::string_view version);

// What resuming does about the identity token: start the automatic log-in,
// or restart the renew timer with this many seconds.
struct RenewPlan {
    bool m_StartAutoLogin = false;
    double m_TimerSeconds = 0;
};
// `secondsSinceUpdate` since the token's last update, `interval` its renew
// interval.
RenewPlan PlanTokenRenewal(double secondsSinceUpdate, double interval);

bool IsDebugEnabled();
bool IsMTXMinimizeModEnabled();
// The keychain copies of the device ids are never used.
inline bool IsKeychainAccessEnabled() { return false; }
void ApplySdkConfiguration(const SdkConfiguration& configuration);
const SdkConfiguration& GetSdkConfiguration();

// The user info's language code, "en" when it has none.
std::string GetLanguage();
// A missing code counts as "en".
void SetLanguage(std::string_view code);
int GetAppProductIdImmediate();
int GetAppSellIdImmediate();
// The game's name by language code.
void SetGameName(std::map<std::string, std::string> names);
// The name for the user info's language, else "en"'s, else the first.
std::optional<std::string> GetGameName();
// False unless both ids are above 0; otherwise whether the system opens a
// "vn<id>://" address of either.
bool IsAppLaunchableOnDevice(int sellId, int productId);
bool IsCurrentApp(int sellId, int productId);

// Makes sure the core runs before a request is queued. The SDK's lazy
// start-up fills this in; until then it only starts the request timer
// while the controller has not ticked since.
void CheckMTXController();

} // namespace zorb
