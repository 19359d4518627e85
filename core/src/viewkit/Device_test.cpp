// The device facts: the idiom from the host's setting or the screen, the
// device's and the status bar's orientations.
#include "viewkit/Device.h"

#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

namespace {

using qf::ui::Device;
using qf::ui::InterfaceOrientation;
using qf::ui::UserInterfaceIdiom;

TEST(ViewKitDevice, TheIdiomComesFromTheHostOrTheScreen)
{
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    // The settings are one object shared by the whole process, so a copy is put back at the end
    // for the tests that follow.
    const qf::PlatformSettings saved = settings;
    struct Case {
        int32_t m_Idiom;
        int32_t m_Width, m_Height;
        UserInterfaceIdiom m_Expected;
    };
    // With -1 the screen decides: 1024 by 768 is a Pad because its shorter side reaches 768. With
    // 0 or 1 the host decides, against what the screen would give.
    const Case cases[] = {
        {-1, 320, 480, UserInterfaceIdiom::Phone}, {-1, 768, 1024, UserInterfaceIdiom::Pad},
        {-1, 1024, 768, UserInterfaceIdiom::Pad},  {0, 768, 1024, UserInterfaceIdiom::Phone},
        {1, 320, 480, UserInterfaceIdiom::Pad},
    };
    for (const Case& c : cases) {
        settings.m_Idiom = c.m_Idiom;
        settings.m_ScreenWidth = c.m_Width;
        settings.m_ScreenHeight = c.m_Height;
        EXPECT_EQ(Device::userInterfaceIdiom(), c.m_Expected) << c.m_Idiom << " " << c.m_Width;
        EXPECT_EQ(Device::screenBounds(), qf::ui::MakeRect(0, 0, static_cast<float>(c.m_Width),
                                                           static_cast<float>(c.m_Height)));
    }
    settings = saved;
}

TEST(ViewKitDevice, TheStatusBarKeepsTheOrientationSet)
{
    // Starts with no orientation set, whatever ran before; otherwise the fallback below would not
    // be reached.
    Device::resetStatusBarOrientation();
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    const int32_t saved = settings.m_DeviceOrientation;
    // Device settings supply the fallback just when there is no platform; with one, its own
    // orientation would answer, so the check is skipped.
    if (qf::Platform* platform = qf::Platform::GetPlatform(); platform == nullptr) {
        settings.m_DeviceOrientation = 4;
        EXPECT_EQ(Device::statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    }
    Device::setStatusBarOrientation(InterfaceOrientation::PortraitUpsideDown);
    EXPECT_EQ(Device::statusBarOrientation(), InterfaceOrientation::PortraitUpsideDown);
    // The device keeps its own: face up (5) is no interface orientation.
    settings.m_DeviceOrientation = 5;
    EXPECT_EQ(Device::deviceOrientation(), 5);
    // The set orientation still wins after the device's number has changed.
    EXPECT_EQ(Device::statusBarOrientation(), InterfaceOrientation::PortraitUpsideDown);
    // The override outlives the test unless cleared here.
    Device::resetStatusBarOrientation();
    settings.m_DeviceOrientation = saved;
}

} // namespace
