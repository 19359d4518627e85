// The server settings over the bridge and the application's property list.
// The platform object is never created here: that would read the property
// list before the host has said where it is.
#include "zorb/ServerSettings.h"

#include "zorb/BridgeText.h"
#include "zorb/ZorbBridge.h"

#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"

#include "qf/Platform.h"

#include <cctype>

namespace qf::zorb {

namespace {

std::string ServerSettingsProperty(const char* key)
{
    if (!Platform::IsInitialized())
        return {};
    CString value = StringToCString(Platform::GetPlatform()->GetApplicationPropertyString(StringFromCString(key)));
    return std::string(value.data(), value.size());
}

// The maker's content network per environment; nothing here ever reaches it.
const char* DefaultGameAssetBase(int environment)
{
    switch (environment) {
    case 0:
        return "https://assets-dev.zorb.invalid/zebtown/";
    case 1:
        return "https://assets-int.zorb.invalid/zebtown/";
    case 2:
        return "https://assets-stage.zorb.invalid/zebtown/";
    default:
        return "https://assets.zorb.invalid/zebtown/";
    }
}

} // namespace

int GetServerEnvironment()
{
    if (std::shared_ptr<Impl> bridge = GetBridge())
        return bridge->m_ServerEnvironment;
    return ReadServerEnvironment(ServerSettingsProperty(kServerEnvironmentKey));
}

std::string GetRuckusServerURL()
{
    std::string server = ServerSettingsProperty(kRuckusServerURLKey);
    if (!server.empty())
        return server;
    server = ::zorb::GetRuckusServerUrl();
    // The core's placeholder until the director names the back-end.
    if (server.rfind("http://<not-", 0) == 0)
        return {};
    return server;
}

std::string GetRuckusSessionKey()
{
    return ::zorb::GetRuckusSessionKey().value_or(std::string());
}

std::string GetGameAssetBaseURL()
{
    return ServerSettingsProperty(kGameAssetBaseURLKey);
}

std::string GetGameAssetURL(const std::string& name)
{
    std::shared_ptr<Impl> bridge = GetBridge();
    std::string base = bridge ? bridge->m_GameAssetBaseOverride : ServerSettingsProperty(kFakeAkamaiKey);
    if (base.empty())
        base = GetGameAssetBaseURL();
    if (base.empty())
        base = DefaultGameAssetBase(GetServerEnvironment());
    return base + name;
}

std::string GetRuckusClientVersion()
{
    std::string model;
    std::string version;
    if (Platform::IsInitialized()) {
        model = Utf8FromString(Platform::GetPlatform()->GetPhysicalName());
        version = Utf8FromString(Platform::GetPlatform()->GetApplicationVersion());
    }
    for (char& c : model)
        c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return model + "_" + ServerSettingsProperty("RuckusGameCode") + "_" + version;
}

} // namespace qf::zorb
