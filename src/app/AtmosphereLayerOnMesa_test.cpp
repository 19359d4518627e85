// The game scene's atmosphere layer drawn on Mesa over the new game's lot:
// of two objects given the atmosphere flag it draws the one whose model hangs
// in no graph, through the world's camera, and skips the one hung in the
// world's graph; it clears nothing and leaves the world's camera and the
// models where they were.
#include "app/Application.h"
#include "app/SceneGame.h"
#include "ui/world/AtmosphereLayer.h"

#include "GameSceneRunTestSupport.h"
#include "DevServicesProcess.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/World.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "world/live/MapObject.h"
#include "world/model/Model.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace qf::app {
namespace {

constexpr int kAtmosphereWidth = 256;
constexpr int kAtmosphereHeight = 192;
// What the frame holds before the layer draws (ARGB), and read back (RGBA).
constexpr uint32_t kAtmosphereMarker = 0xFFFF00FFu;
constexpr uint32_t kAtmosphereMarkerRead = 0xFF00FFFFu;

class AtmosphereLayerOnMesa : public ::m3g::test::MesaFrameTest {
protected:
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        ::m3g::test::MesaFrameTest::TearDown();
    }

    // The frame's pixel of a world point, from the scene's viewport.
    static std::pair<int, int> FramePointOf(const ZebWorld& world, const Vectormath::Aos::Point3& point)
    {
        const Vectormath::Aos::Point3 screen = world.CoordWorldToScreen(point);
        return {int(std::lround(screen.getX() * float(kAtmosphereWidth) / float(world.GetViewportWidth()))),
                int(std::lround(screen.getY() * float(kAtmosphereHeight) / float(world.GetViewportHeight())))};
    }

    // The layer drawn alone over the marker colour, read back.
    qf::m3g::FramePixels Draw(AtmosphereLayer& layer)
    {
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        StartFrame(kAtmosphereMarker);
        layer.OnDraw(m_Renderer);
        return EndFrame();
    }
};

TEST_F(AtmosphereLayerOnMesa, ItDrawsAFlaggedFreeModelAndSkipsOneHungInTheWorldsGraph)
{
    zt::RunInChildProcess([this] {
        Open(kAtmosphereWidth, kAtmosphereHeight);
        {
            // Before any game scene exists there is nothing to draw.
            AtmosphereLayer early;
            const qf::m3g::FramePixels none = Draw(early);
            EXPECT_EQ(none.GetPixel(kAtmosphereWidth / 2, kAtmosphereHeight / 2), kAtmosphereMarkerRead);
        }
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";
        const std::shared_ptr<AtmosphereLayer>& layer = scene->GetAtmosphereLayer();
        ASSERT_TRUE(layer);
        EXPECT_STREQ(layer->GetName(), "AtmosphereLayer");

        MapObject* bed = scene->FindFirstObjectOfType(Symbol("OBJECT_BED_DOUBLE"));
        MapObject* lamp = scene->FindFirstObjectOfType(Symbol("OBJECT_LAMP_FLOOR"));
        ASSERT_NE(bed, nullptr);
        ASSERT_NE(lamp, nullptr);
        ASSERT_TRUE(bed->GetModel() && bed->GetModel()->GetNode());
        ASSERT_TRUE(lamp->GetModel() && lamp->GetModel()->GetNode());
        ::m3g::Node* bedNode = bed->GetModel()->GetNode();
        ::m3g::Node* lampNode = lamp->GetModel()->GetNode();
        ASSERT_EQ(bedNode->GetParent(), nullptr);
        ASSERT_EQ(lampNode->GetParent(), nullptr);

        const ZebWorld& world = *scene->GetZebWorld();
        ::m3g::World* graph = world.GetWorld();
        ASSERT_NE(graph, nullptr);
        ::m3g::Camera* camera = graph->GetActiveCamera();
        ASSERT_NE(camera, nullptr);
        ::m3g::Node* cameraParent = camera->GetParent();
        // The bed's white cover and the lamp's shade.
        const auto [bedX, bedY] = FramePointOf(world, bed->GetPos() + Vectormath::Aos::Vector3(0.0f, 24.0f, 0.0f));
        const auto [lampX, lampY] = FramePointOf(world, lamp->GetPos() + Vectormath::Aos::Vector3(0.0f, 50.0f, 0.0f));

        // Unflagged, the layer draws nothing of the lot.
        const qf::m3g::FramePixels plain = Draw(*layer);
        EXPECT_EQ(plain.GetPixel(bedX, bedY), kAtmosphereMarkerRead);
        EXPECT_EQ(plain.GetPixel(lampX, lampY), kAtmosphereMarkerRead);

        bed->SetObjectFlags(bed->GetObjectFlags() | MapObject::AtmosphereLayer);
        lamp->SetObjectFlags(lamp->GetObjectFlags() | MapObject::AtmosphereLayer);
        bed->SetInView(false);
        graph->AddChild(lampNode);
        const qf::m3g::FramePixels drawn = Draw(*layer);
        EXPECT_NE(drawn.GetPixel(bedX, bedY), kAtmosphereMarkerRead) << "the free model is drawn";
        EXPECT_EQ(drawn.GetPixel(lampX, lampY), kAtmosphereMarkerRead) << "the hung model is not";
        EXPECT_EQ(drawn.GetPixel(2, 2), kAtmosphereMarkerRead) << "nothing is cleared";
        EXPECT_EQ(drawn.GetPixel(kAtmosphereWidth - 3, kAtmosphereHeight - 3), kAtmosphereMarkerRead);
        EXPECT_TRUE(bed->IsInView());
        // The models stay with their objects, the camera with the world.
        EXPECT_EQ(bedNode->GetParent(), nullptr);
        EXPECT_EQ(lampNode->GetParent(), graph);
        EXPECT_EQ(graph->GetActiveCamera(), camera);
        EXPECT_EQ(camera->GetParent(), cameraParent);

        // Hidden, it draws nothing.
        layer->SetVisible(false);
        const qf::m3g::FramePixels hidden = Draw(*layer);
        EXPECT_EQ(hidden.GetPixel(bedX, bedY), kAtmosphereMarkerRead);
        layer->SetVisible(true);

        graph->RemoveChild(lampNode);
        bed->SetObjectFlags(bed->GetObjectFlags() & ~uint32_t(MapObject::AtmosphereLayer));
        lamp->SetObjectFlags(lamp->GetObjectFlags() & ~uint32_t(MapObject::AtmosphereLayer));
    });
}

} // namespace
} // namespace qf::app
