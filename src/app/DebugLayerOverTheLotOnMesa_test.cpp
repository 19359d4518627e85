// The developer overlay over the starter lot at noon, drawn on Mesa through
// the scene's own camera: switched off it leaves the frame alone; switched
// on with the grid, its coordinates, the attributes, the pathfinding and the
// markers it darkens the frame and draws the lot's tiles over it, compared
// with its kept frame.
#include "app/Application.h"
#include "app/DebugLayer.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "ReferenceImage.h"
#include "TestProcess.h"
#include "qf/IGraphicsContext.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qf::app {
namespace {

constexpr int kOverlayWidth = 256;
constexpr int kOverlayHeight = 192;

class DebugLayerOverTheLot : public ::m3g::test::MesaFrameTest {
protected:
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        ::m3g::test::MesaFrameTest::TearDown();
    }

    qf::m3g::FramePixels Draw(SceneGame& scene, DebugLayer* overlay)
    {
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Renderer->Bind(m_Frame);
        scene.GetZebWorld()->RenderWorld();
        if (overlay)
            overlay->Draw(m_Renderer, &scene);
        return EndFrame();
    }
};

uint32_t DebugLayerChannel(uint32_t rgba, int shift)
{
    return (rgba >> shift) & 0xFFu;
}

TEST_F(DebugLayerOverTheLot, EverythingOnOverTheStarterLot)
{
    zt::RunInChildProcess([this] {
        Open(kOverlayWidth, kOverlayHeight);
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        application.SeedRandom(1234);
        ::m3g::ShaderRendererAPI::SetWaterClock([]() -> int64_t { return 0; });
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";
        ASSERT_TRUE(zt::GameSceneRunSetMinute(application, *scene, 720));
        zt::GameSceneRunTakeThePeopleOffTheLot(*scene);

        DebugLayer overlay;
        const qf::m3g::FramePixels plain = Draw(*scene, nullptr);
        // Off, as it starts: nothing of it shows.
        const qf::m3g::FramePixels off = Draw(*scene, &overlay);
        EXPECT_TRUE(zt::CompareImages(off, plain).Passes());
        EXPECT_EQ(off.GetPixel(kOverlayWidth - 2, 2), plain.GetPixel(kOverlayWidth - 2, 2));

        DebugLayer::Settings& s = overlay.GetSettings();
        s.m_Enabled = true;
        s.m_ShowGrid = true;
        s.m_ShowGridCoordinates = true;
        s.m_ShowPathfinding = true;
        s.m_ShowObjectBoundingBoxes = true;
        const qf::m3g::FramePixels shown = Draw(*scene, &overlay);
        ASSERT_EQ(shown.m_Width, kOverlayWidth);
        EXPECT_TRUE(zt::MatchesReferenceImage(shown, "src/app/testdata/gl-references/StarterLotDebugLayer.png"));
        // The background darkens the sky in the far corner, where no tile is.
        const uint32_t sky = plain.GetPixel(kOverlayWidth - 2, 2);
        const uint32_t darkened = shown.GetPixel(kOverlayWidth - 2, 2);
        EXPECT_LT(DebugLayerChannel(darkened, 8), DebugLayerChannel(sky, 8));
        EXPECT_LE(DebugLayerChannel(darkened, 24), DebugLayerChannel(sky, 24));
        EXPECT_FALSE(zt::CompareImages(shown, plain).Passes());
    });
}

} // namespace
} // namespace qf::app
