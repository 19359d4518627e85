/*
 * Answers questions about the device from the host's platform settings and, for the version and
 * orientation, from the platform when there is one. The single piece of state kept here is the
 * status bar orientation, an atomic that overrides the platform until it is reset.
 */
#include "viewkit/Device.h"

#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <algorithm>
#include <atomic>

namespace qf::ui {

namespace {

constexpr int32_t kTabletWidth = 768;
// 0: none set.
std::atomic<int> s_StatusBarOrientation{0};

} // namespace

UserInterfaceIdiom Device::userInterfaceIdiom()
{
    const PlatformSettings& settings = PlatformSettings::Get();
    if (settings.m_Idiom == 0)
        return UserInterfaceIdiom::Phone;
    if (settings.m_Idiom == 1)
        return UserInterfaceIdiom::Pad;
    // The shorter side is the width held upright, so 1024 by 768 gives 768 and counts as a tablet
    // either way round.
    const int32_t narrow = std::min(settings.m_ScreenWidth, settings.m_ScreenHeight);
    return narrow >= kTabletWidth ? UserInterfaceIdiom::Pad : UserInterfaceIdiom::Phone;
}

Rect Device::screenBounds()
{
    const PlatformSettings& settings = PlatformSettings::Get();
    return MakeRect(0.0f, 0.0f, static_cast<float>(settings.m_ScreenWidth), static_cast<float>(settings.m_ScreenHeight));
}

String Device::systemVersion()
{
    const Platform* platform = Platform::GetPlatform();
    return platform != nullptr ? platform->GetDeviceVersion() : String();
}

int Device::deviceOrientation()
{
    return PlatformSettings::Get().m_DeviceOrientation;
}

InterfaceOrientation Device::statusBarOrientation()
{
    // Read once into a local, so a set or reset on another thread cannot change the value between
    // the checks.
    int value = s_StatusBarOrientation.load();
    if (value == 0) {
        const Platform* platform = Platform::GetPlatform();
        value = platform != nullptr ? platform->GetOrientation() : PlatformSettings::Get().m_DeviceOrientation;
    }
    // Device numbers such as 5 for face up are no interface orientation, and casting them would
    // give a value outside the enumeration.
    if (value < 1 || value > 4)
        value = static_cast<int>(InterfaceOrientation::Portrait);
    return static_cast<InterfaceOrientation>(value);
}

void Device::setStatusBarOrientation(InterfaceOrientation orientation)
{
    s_StatusBarOrientation.store(static_cast<int>(orientation));
}

void Device::resetStatusBarOrientation()
{
    s_StatusBarOrientation.store(0);
}

} // namespace qf::ui
