// The server settings as property-list entries. The platform object is never
// created here: that would read the property list before the host has said
// where it is.
#include "zorb/ServerSettings.h"

#include "qf/Platform.h"

namespace qf::zorb {

namespace {

std::string ServerSettingsProperty(const char* key)
{
    if (!Platform::IsInitialized())
        return {};
    CString value = StringToCString(Platform::GetPlatform()->GetApplicationPropertyString(StringFromCString(key)));
    return std::string(value.data(), value.size());
}

} // namespace

int GetServerEnvironment()
{
    const std::string value = ServerSettingsProperty(kServerEnvironmentKey);
    if (value.size() == 1 && value[0] >= '0' && value[0] <= '3')
        return value[0] - '0';
    return 0;
}

std::string GetRuckusServerURL()
{
    return ServerSettingsProperty(kRuckusServerURLKey);
}

std::string GetGameAssetBaseURL()
{
    return ServerSettingsProperty(kGameAssetBaseURLKey);
}

} // namespace qf::zorb
