// The device tier's answers, computed on each call from the device type.
#include "app/Tier.h"

#include "qf/Platform.h"

namespace qf::app {

namespace {

// Turns the platform's device type number into folder names and limits. The folders are chosen
// once, in the constructor, while the other answers ask for the type again on each call.
bool TierIsIPad(int32_t type)
{
    return type == 6 || type == 7 || type == 13 || type == 14;
}

} // namespace

Tier::Tier()
{
    switch (DeviceType()) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 8: case 9: case 11:
        m_Folders = { "iphone" };
        break;
    case 10: case 12:
        m_Folders = { "iphone", "iphone5" };
        break;
    default:
        // The iPads read the common folders only.
        break;
    }
}

int32_t Tier::DeviceType()
{
    const Platform* platform = Platform::GetPlatform();
    // The fallback 10 yields both iPhone folders, ten Zebs and the pool shader.
    return platform ? int32_t(platform->GetTargetDeviceType()) : 10;
}

bool Tier::IsSupported() const
{
    return DeviceType() > 3;
}

int32_t Tier::GetMaxZebsLoaded() const
{
    return DeviceType() < 6 ? 6 : 10;
}

bool Tier::UsePoolShader() const
{
    const int32_t type = DeviceType();
    return !(type <= 6 || type == 11);
}

bool Tier::UsesTextureSoftLimit() const
{
    const int32_t type = DeviceType();
    // Not the exact opposite of UsePoolShader: type 8 gets both the soft limit and the pool
    // shader.
    return type <= 6 || type == 8 || type == 11;
}

bool Tier::UseIPadZoomLevels() const
{
    return TierIsIPad(DeviceType());
}

} // namespace qf::app
