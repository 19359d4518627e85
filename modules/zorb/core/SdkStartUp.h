// The SDK's start-up and life cycle: the lazy start that builds and
// configures the core on first use, its timer, its pause and resume while the
// game is interrupted, the configuration from the application's property
// list, its small configuration getters and the language it speaks.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb {

class ISocialInfo;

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

// --- start-up and life cycle ---------------------------------------------------

// On its first call creates and configures the core and starts the start-up
// chain; afterwards it only restarts the timer when it has not ticked since it
// was started. Start-up stops, logged, on a malformed "CFBundleVersion".
void CheckMTXController();
// Start-up ran to its end and no configuration error stopped the SDK since.
bool IsZORBStarted();
// A configuration error of the application (a malformed version, a missing
// URL scheme): logged, the timer stopped, and nothing starts the SDK again in
// this process. The game goes on without it.
void HaltZORB(std::string_view why);
// Starts the timer; the request id of the automatic log-in it starts, else
// the number of log-ins running (0 when none).
int StartZORBTimer();
// The game is interrupted, and continues: the store, the message alert and
// the more-games panel pause and resume; resuming renews the identity token
// or restarts its renew timer, and answers the automatic log-in's request id
// when it starts one (else 0).
void PauseZORB();
int ResumeZORB();
// Logs the user id of the process's user info.
void CheckMTXUserInfo();
// The social info object, created on first call with the game's version and
// platform; null unless a game code and a social network id configure it.
ISocialInfo* CheckSocialInfo();
// The social info object while it exists, without creating it.
ISocialInfo* GetSocialInfo();
// The social info object's back-end session key; nothing without a social
// info object. Any thread may call it.
std::optional<std::string> GetRuckusSessionKey();

// The flat interface's automatic log-in, once installed; without one none
// starts (0).
void SetAutoLoginFunction(int (*autoLogin)());

// The in-app message alert as pausing and resuming handle it. The request
// engine's user info shows it and installs this; until then none exists.
class IZorbMessageAlert {
public:
    virtual ~IZorbMessageAlert() = default;
    virtual bool IsAlertVisible() = 0;
    // Dismisses it without a button.
    virtual void DismissAlert() = 0;
    // The user info shows its pending messages again.
    virtual void showMessages() = 0;
};
// Null: no alert exists.
void SetZorbMessageAlert(IZorbMessageAlert* alert);
IZorbMessageAlert* GetZorbMessageAlert();

// What start-up sets beside the controller.
struct SdkStartUpState {
    // Configuration markers; the social overlay's entry points read the first.
    int mKOTANConfig = -1;
    int mIACConfig = -1;
    // The core states whose answers count as in-app-content downloads.
    std::vector<std::string> mIACDLStates;
    std::vector<std::string> mKOTANDLStates;
    // The timer was stopped explicitly; `StartZORBTimer` clears it.
    bool timerForceStopped = false;
    // The message alert a pause hid is shown again on resume.
    bool bRequiredToShowAlert = false;
};
SdkStartUpState& sdkStartUpState();

// Tests: the timer stopped and the start forgotten, so the next
// `CheckMTXController` starts the core again.
void ResetZORBStartUp();

} // namespace zorb
