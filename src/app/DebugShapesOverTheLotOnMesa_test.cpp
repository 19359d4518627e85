// The developer's debug shapes over the starter lot at noon, drawn on Mesa
// through the scene's own camera: a labelled box around the pool and an
// arrow along the foot path from the debug graphics batch, a world-space
// line across the lot and a screen-space cross from the line batches; the
// frame compared with its kept one and probed where each shape shows.
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "ReferenceImage.h"
#include "TestProcess.h"
#include "house/live/House.h"
#include "house/live/HouseFootPathMesh.h"
#include "qf/IGraphicsContext.h"
#include "qf/debug/DebugGraphics.h"
#include "qf/debug/LineGraphics.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "world/live/ZebWorld.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector2;
using Vectormath::Aos::Vector3;

// Colours none of the lot's pictures uses, so a probe knows whose pixel it sees.
constexpr Color kBoxColour(255, 0, 255, 255);
constexpr Color kLabelColour(255, 255, 0, 255);
constexpr Color kArrowColour(0, 255, 255, 255);
constexpr Color kLineColour(255, 64, 0, 255);
constexpr Color kCrossColour(0, 0, 255, 255);

uint32_t Rgba(const Color& colour)
{
    return uint32_t(colour.m_R) << 24 | uint32_t(colour.m_G) << 16 | uint32_t(colour.m_B) << 8 | colour.m_A;
}

class DebugShapesOverTheLot : public ::m3g::test::MesaFrameTest {
protected:
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        ::m3g::test::MesaFrameTest::TearDown();
    }

    // The frame's pixel of a world point, from the scene's viewport.
    static std::pair<int, int> FramePointOf(const ZebWorld& world, const Point3& point)
    {
        const Point3 screen = world.CoordWorldToScreen(point);
        return { int(std::lround(screen.getX() * float(kWidth) / float(world.GetViewportWidth()))),
                 int(std::lround(screen.getY() * float(kHeight) / float(world.GetViewportHeight()))) };
    }

    // Whether a pixel that `matches` lies within `reach` pixels of (x, y): a
    // line's pixels fall either side of the exact point as the rasteriser
    // rounds.
    template <class Matches>
    static bool PixelNear(const qf::m3g::FramePixels& pixels, int x, int y, int reach, Matches matches)
    {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < kWidth && py < kHeight && matches(pixels.GetPixel(px, py)))
                    return true;
            }
        return false;
    }
    static bool ColourNear(const qf::m3g::FramePixels& pixels, int x, int y, int reach, const Color& colour)
    {
        return PixelNear(pixels, x, y, reach, [&colour](uint32_t rgba) { return rgba == Rgba(colour); });
    }

    // The world through the scene's camera, with the shapes over it when
    // asked, read back. The batches draw with the camera the world's frame
    // left on the renderer.
    qf::m3g::FramePixels Draw(SceneGame& scene, bool shapes)
    {
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Renderer->Bind(m_Frame);
        scene.GetZebWorld()->RenderWorld();
        if (shapes) {
            qf::debug::LineGraphics& lines = qf::debug::LineGraphics::GetLineGraphics(64, 64);
            lines.DrawLine(Vector3(m_LineFrom), Vector3(m_LineTo), kLineColour);
            lines.Flush(m_Renderer);
            m_Graphics->DrawAABB(m_BoxMin, m_BoxMax, kBoxColour);
            m_Graphics->DrawString(m_LabelAt, String(L"Pool"), kLabelColour);
            m_Graphics->m_Lines.push_back({ Vectormath::Aos::Vector4(m_ArrowFrom), Vectormath::Aos::Vector4(m_ArrowTo),
                                           kArrowColour, 1 });
            m_Graphics->Flush(m_Renderer);
            // A cross in the top-left corner, in the frame's own pixels.
            lines.DrawLine2D(Vector2(4.0f, 4.0f), Vector2(24.0f, 24.0f), kCrossColour);
            lines.DrawLine2D(Vector2(24.0f, 4.0f), Vector2(4.0f, 24.0f), kCrossColour);
            lines.Flush2D(m_Renderer, BaseRectangle<float>{ 0.0f, 0.0f, float(kWidth), float(kHeight) });
        }
        return EndFrame();
    }

    // Made once the game plays: the batch's font is the published one.
    std::unique_ptr<qf::debug::DebugGraphics> m_Graphics;
    Point3 m_BoxMin, m_BoxMax, m_LabelAt, m_ArrowFrom, m_ArrowTo, m_LineFrom, m_LineTo;
};

TEST_F(DebugShapesOverTheLot, ALabelledBoxAnArrowAndLinesThroughTheScenesCamera)
{
    zt::RunInChildProcess([this] {
        Open(kWidth, kHeight);
        // The label's glyphs draw as the program's host lets texts draw.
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
        const ZebWorld& world = *scene->GetZebWorld();
        m_Graphics = std::make_unique<qf::debug::DebugGraphics>();
        ASSERT_TRUE(world.GetHouse() && world.GetHouse()->GetFootPath());

        // The pool's 4 x 3 tiles at (2, 2), boxed a metre high; the label
        // over the box's middle; the arrow along the foot path from the
        // front door to the letterbox; the line across the lot's front.
        const std::vector<Point3>& path = world.GetHouse()->GetFootPath()->GetPath();
        ASSERT_GE(path.size(), 2u);
        m_BoxMin = TileToWorld(Tile(2, 2, 0));
        m_BoxMax = TileToWorld(Tile(6, 5, 0)) + Vector3(0.0f, 100.0f, 0.0f);
        m_LabelAt = lerp(0.5f, m_BoxMin, m_BoxMax);
        m_ArrowFrom = path.front();
        m_ArrowTo = path.back();
        m_LineFrom = TileToWorld(Tile(-6, 7, 0));
        m_LineTo = TileToWorld(Tile(6, 7, 0));

        const qf::m3g::FramePixels plain = Draw(*scene, false);
        const qf::m3g::FramePixels shown = Draw(*scene, true);
        ASSERT_EQ(shown.m_Width, kWidth);
        EXPECT_TRUE(zt::MatchesReferenceImage(shown, "src/app/testdata/gl-references/StarterLotDebugShapes.png"));

        // Each box corner and each line's middle shows its colour.
        for (const Point3& corner : { m_BoxMin, m_BoxMax, Point3(m_BoxMin.getX(), m_BoxMax.getY(), m_BoxMax.getZ()),
                                      Point3(m_BoxMax.getX(), m_BoxMin.getY(), m_BoxMin.getZ()) }) {
            const auto [x, y] = FramePointOf(world, corner);
            EXPECT_TRUE(ColourNear(shown, x, y, 1, kBoxColour)) << "box corner at " << x << "," << y;
        }
        const auto [lineX, lineY] = FramePointOf(world, lerp(0.5f, m_LineFrom, m_LineTo));
        EXPECT_TRUE(ColourNear(shown, lineX, lineY, 1, kLineColour)) << lineX << "," << lineY;
        const Point3 arrowMiddle = lerp(0.5f, m_ArrowFrom, m_ArrowTo);
        const auto [arrowX, arrowY] = FramePointOf(world, arrowMiddle);
        // The path bends, so its middle may stand off the straight arrow by
        // a few pixels.
        EXPECT_TRUE(ColourNear(shown, arrowX, arrowY, 3, kArrowColour)) << arrowX << "," << arrowY;
        // The label's glyphs, yellow (their edges blend into the water),
        // centred on the box's middle.
        const auto [labelX, labelY] = FramePointOf(world, m_LabelAt);
        const auto yellow = [](uint32_t rgba) {
            return (rgba >> 24) > 200 && ((rgba >> 16) & 0xFFu) > 200 && ((rgba >> 8) & 0xFFu) < 100;
        };
        EXPECT_TRUE(PixelNear(shown, labelX, labelY, 6, yellow)) << labelX << "," << labelY;
        EXPECT_FALSE(PixelNear(plain, labelX, labelY, 6, yellow));
        // The screen-space cross meets at (14, 14), over the sky.
        EXPECT_TRUE(ColourNear(shown, 14, 14, 1, kCrossColour));
        EXPECT_NE(plain.GetPixel(14, 14), Rgba(kCrossColour));
        // Nothing else changes: the far corner of the sky is the plain frame's.
        EXPECT_EQ(shown.GetPixel(kWidth - 2, 2), plain.GetPixel(kWidth - 2, 2));
        EXPECT_EQ(shown.GetPixel(2, kHeight / 2), plain.GetPixel(2, kHeight / 2));
    });
}

} // namespace
} // namespace qf::app
