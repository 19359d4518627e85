// The launch image the content ships: the property list names it, the
// platform's splash finds and decodes it, and drawn over the landscape window
// as the splash turns it, it stands upright, the sky above the grass.
#include "OffscreenGL.h"
#include "TestProcess.h"
#include "platform/linux/PlatformImpl.h"
#include "platform/linux/host/NativeImage.h"
#include "platform/linux/host/SplashOverlay.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/String.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qf::app::test {
namespace {

struct Tone {
    int red, green, blue;
};

Tone ToneOf(uint32_t rgba)
{
    return { int(rgba >> 24), int((rgba >> 16) & 0xFF), int((rgba >> 8) & 0xFF) };
}

TEST(LaunchImage, TheShippedPictureShowsUprightOverTheLandscapeWindow)
{
    zt::RunInChildProcess([] {
        PlatformSettings& settings = PlatformSettings::Get();
        settings.m_ResourcePath = std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string().c_str();
        Platform* platform = Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        const String named = platform->GetApplicationPropertyString(L"UILaunchImageFile");
        ASSERT_FALSE(named.empty()) << "the property list names no launch image";

        Platform::SetSplashScreenVisible(true);
        const PlatformImpl::SplashView* view = PlatformImpl::Get().GetSplashView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_ImageName, StringToCString(named));
        const std::shared_ptr<const SplashImage> splash = SplashOverlay::Decode(view->m_Image, view->m_Rotation);
        ASSERT_NE(splash, nullptr) << "not a readable PNG";
        // The device's portrait picture, which the landscape splash turns.
        EXPECT_LT(splash->m_Image->GetWidth(), splash->m_Image->GetHeight());

        zt::OffscreenGL gl(2, 192, 144);
        ASSERT_TRUE(gl.IsReady());
        SplashOverlay overlay;
        ASSERT_TRUE(overlay.Draw(*splash, gl.GetWidth(), gl.GetHeight()));
        const m3g::FramePixels frame = gl.ReadPixels();
        overlay.Release();
        for (int32_t x : { 0, gl.GetWidth() / 4, gl.GetWidth() - 1 }) {
            SCOPED_TRACE(x);
            const Tone sky = ToneOf(frame.GetPixel(x, 0));
            EXPECT_GT(sky.blue, sky.red);
            EXPECT_GT(sky.blue, sky.green);
            const Tone grass = ToneOf(frame.GetPixel(x, gl.GetHeight() - 1));
            EXPECT_GT(grass.green, grass.red);
            EXPECT_GT(grass.green, grass.blue);
        }
    });
}

} // namespace
} // namespace qf::app::test
