// The property list as the SDK reads it, and its configuration getters.
#include "zorb/core/SdkStartUp.h"

#include "zorb/core/ZorbSocial.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"

#include "qf/Platform.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace zorb {

namespace {

// Turns property-list texts into a typed configuration, keeps the applied one for the whole
// process and answers the SDK's small getters. Reading builds a plain value and changes nothing;
// ApplySdkConfiguration makes it current, and until then the getters see the defaults. Language,
// product id and sell id are not part of it: they are looked up in the user info at each call, so
// a change there shows at once. The shared objects here have no lock.
SdkConfiguration& TheConfiguration() {
    static SdkConfiguration configuration;
    return configuration;
}

std::map<std::string, std::string>& GameNames() {
    static std::map<std::string, std::string> names;
    return names;
}

// Property-list truth values: "true", "yes" or a non-zero number.
bool IsTrue(const std::string& text) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    std::string lower;
    for (char c : text)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true" || lower == "yes")
        return true;
    // Leading digits count, so "1x" is true, while "0", "no" and the empty text of an absent key
    // are false.
    return std::atoi(lower.c_str()) != 0;
}

std::optional<int> IntegerOf(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "3600" passes, "3600s" and "1.5" do not. The bounds are
    // checked before narrowing to int.
    if (*end != '\0' || value < -2147483647L || value > 2147483647L)
        return std::nullopt;
    return int(value);
}

} // namespace

SdkConfiguration ReadSdkConfiguration(const std::function<std::string(const char* key)>& property) {
    SdkConfiguration configuration;
    configuration.m_bDebugEnabled = IsTrue(property("DebugEnabled"));
    configuration.m_MinimizeMode = IsTrue(property("MTXMinimizeMod"));
    const std::string environment = property("ServerEnvironment");
    configuration.m_EnvironmentSpecified = !environment.empty();
    if (!environment.empty()) {
        const size_t custom = environment.find("-custom");
        configuration.bCustomServerEnvironment = custom != std::string::npos;
        // Without the marker `custom` is npos and substr keeps the whole text. "dev-custom" gives
        // "dev" with the custom flag set, and "dev" gives "dev" without it.
        configuration.serverEnvironment = environment.substr(0, custom);
    }
    // A missing or unreadable number leaves the default of 3600 in place.
    if (std::optional<int> seconds = IntegerOf(property("CacheTime")))
        configuration.mCacheTime = *seconds;
    configuration.m_BundleVersion = property("CFBundleVersion");
    configuration.m_DisableUDIDFlagCount = IntegerOf(property("DisableUDIDFlagCount")).value_or(0);
    return configuration;
}

SdkConfiguration ReadSdkConfiguration() {
    return ReadSdkConfiguration(ApplicationProperty);
}

bool IsBundleVersionValid(std::string_view version) {
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = version.find('.', start);
        const std::string_view part = version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Catches an empty text, a doubled dot and a dot at either end: "1.0." leaves an empty
        // last part, since substr may start exactly at the end.
        if (part.empty())
            return false;
        for (char c : part)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts == 3;
}

RenewPlan PlanTokenRenewal(double secondsSinceUpdate, double interval) {
    RenewPlan plan;
    // At exactly the interval the token already counts as due.
    if (secondsSinceUpdate >= interval) {
        plan.m_StartAutoLogin = true;
        return plan;
    }
    // Whole seconds are used: 500.7 of 3600 leaves 3100, and the minute taken off below makes the
    // timer 3040, so renewal comes before the token is due. With 60 or less left nothing is taken
    // off: 3550 of 3600 gives 50.
    double seconds = interval - std::fabs(std::trunc(secondsSinceUpdate));
    if (seconds > 60)
        seconds -= 60;
    plan.m_TimerSeconds = seconds;
    return plan;
}

void ApplySdkConfiguration(const SdkConfiguration& configuration) {
    TheConfiguration() = configuration;
    // Set before the messages below, so they already follow the new debug setting.
    SetDebugOutputEnabled(configuration.m_bDebugEnabled);
    if (configuration.m_bDebugEnabled)
        PRINT_LOG("WARNING: Debug is enabled.");
    PRINT_LOG(std::string("WARNING: MTXMinimizeMod is ") + (configuration.m_MinimizeMode ? "TRUE" : "FALSE") + ".");
    if (!configuration.m_EnvironmentSpecified)
        PRINT_LOG("WARNING: ServerEnvironment is not specified in the info.plist file. SDK is connecting to live server.");
}

const SdkConfiguration& GetSdkConfiguration() {
    return TheConfiguration();
}

bool IsDebugEnabled() {
    return TheConfiguration().m_bDebugEnabled;
}

bool IsMTXMinimizeModEnabled() {
    return TheConfiguration().m_MinimizeMode;
}

std::string GetLanguage() {
    const std::string& code = mtxUserInfo().m_LangCode;
    return code.empty() ? "en" : code;
}

void SetLanguage(std::string_view code) {
    // The user info keeps the code the requests send; the social cache's
    // feeds and logo messages follow it, and the news is read again whole.
    mtxUserInfo().m_LangCode = code.empty() ? "en" : std::string(code);
    // Both calls take the stored code, not the argument, so an empty argument reaches them as
    // "en".
    ZorbSocial().setFeedsLanguage(mtxUserInfo().m_LangCode);
    ZorbSocial().setLogoMessageLanguage(mtxUserInfo().m_LangCode);
    ZorbSocial().resetUpdateDates();
}

int GetAppProductIdImmediate() {
    return mtxUserInfo().m_iAppProdId;
}

int GetAppSellIdImmediate() {
    return mtxUserInfo().m_iAppSellId;
}

void SetGameName(std::map<std::string, std::string> names) {
    // Replaces the whole table; names from an earlier call are not merged in.
    GameNames() = std::move(names);
}

std::optional<std::string> GetGameName() {
    const std::map<std::string, std::string>& names = GameNames();
    if (auto found = names.find(mtxUserInfo().m_LangCode); found != names.end())
        return found->second;
    if (auto found = names.find("en"); found != names.end())
        return found->second;
    // The map is sorted by code, so with "fr" and "de" alone the "de" name is taken, whatever
    // order they were given in.
    if (!names.empty())
        return names.begin()->second;
    return std::nullopt;
}

bool IsAppLaunchableOnDevice(int sellId, int productId) {
    // The platform is asked for only once it exists, so an early call answers false.
    if (sellId <= 0 || productId <= 0 || !qf::Platform::IsInitialized())
        return false;
    const qf::Platform* platform = qf::Platform::GetPlatform();
    return platform->CanOpenURL(qf::StringFromCString(("vn" + std::to_string(sellId) + "://").c_str())) ||
           platform->CanOpenURL(qf::StringFromCString(("vn" + std::to_string(productId) + "://").c_str()));
}

bool IsCurrentApp(int sellId, int productId) {
    // One matching id is enough.
    return sellId == mtxUserInfo().m_iAppSellId || productId == mtxUserInfo().m_iAppProdId;
}

} // namespace zorb
