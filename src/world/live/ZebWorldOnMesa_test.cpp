// The world's render pass drawn on Mesa: the lot-scene fixture as the
// scenery of a lot, seen from above through the world's camera at noon;
// checked at probe pixels and against a kept reference frame.
#include "world/live/ZebWorld.h"

#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/ModelTestSupport.h"
#include "world/model/ResourceManager.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/World.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "symbols/ZebSymbol.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace qf::app {
namespace {

constexpr int kOnMesaWidth = 128;
constexpr int kOnMesaHeight = 96;

// The registered scene: only the time of day.
class OnMesaScene final : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    int GetGameTime() const override { return m_Minute; }

    int m_Minute = 720;
};

// A lot whose scenery is the fixture, as preparation lays it out: the world
// with its background and camera, the visuals holding the tinted scenery,
// and the scenery's additive light.
class OnMesaWorld : public ZebWorld {
public:
    bool Prepare()
    {
        qf::m3g::ObjectCache cache;
        qf::m3g::Loader loader(cache);
        const qf::m3g::Object3DVector roots =
            loader.Load("@" ZT_FIXTURES_DIR "/lot-scene/models/lot_scene.m3g", true);
        if (roots.size() != 1)
            return false;
        ResourceManager::ApplyUserIDs(roots[0].get());
        m_TintedVisuals = ::m3g::m3g_cast<::m3g::Group>(roots[0].get());
        if (!m_TintedVisuals)
            return false;
        // As preparation does, the scene keeps only its meshes node: the
        // bounds boxes paint the grid and are never drawn. Drawn, the
        // walkable box's front face and the path box's lie in one plane,
        // and which shows would follow the render list's state order, that
        // is where the heap put their vertex buffers.
        const midp::ReferenceCountedPointer<::m3g::Node> meshes(
            m_TintedVisuals->FindNode(int(Symbol("USERID_NODE_MESHES_ALL"))));
        if (!meshes || meshes.get() == m_TintedVisuals.get())
            return false;
        while (m_TintedVisuals->GetChildCount() > 0)
            m_TintedVisuals->RemoveChild(m_TintedVisuals->GetChild(0));
        m_TintedVisuals->AddChild(meshes.get());
        m_AdditiveVisuals = m_TintedVisuals->FindNode(int(Symbol("USERID_ADDITIVE_FX")));

        m_World = new ::m3g::World();
        midp::ReferenceCountedPointer<::m3g::Background> background(new ::m3g::Background());
        background->SetColor(int(0xFF6080B0u));
        m_World->SetBackground(background.get());
        // Above the lot's front edge, looking down at its middle.
        auto* camera = new ::m3g::Camera();
        camera->SetPerspective(60.0f, float(kOnMesaWidth) / float(kOnMesaHeight), 10.0f, 3000.0f);
        camera->SetTranslation(0.0f, 520.0f, 620.0f);
        camera->SetOrientation(-40.0f, 1.0f, 0.0f, 0.0f);
        m_World->AddChild(camera);
        m_World->SetActiveCamera(camera);
        m_Visuals = new ::m3g::Group();
        m_Visuals->AddChild(m_TintedVisuals.get());
        m_World->AddChild(m_Visuals.get());
        return m_AdditiveVisuals != nullptr;
    }
};

class ZebWorldOnMesa : public ::m3g::test::MesaFrameTest {
protected:
    void SetUp() override
    {
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
    }
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        ::m3g::test::MesaFrameTest::TearDown();
    }

    OnMesaScene m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
};

TEST_F(ZebWorldOnMesa, TheLotSceneDrawnThroughTheWorldsCameraAtNoon)
{
    Open(kOnMesaWidth, kOnMesaHeight);
    ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
    OnMesaWorld world;
    ASSERT_TRUE(world.Prepare());
    m_Scene.m_Minute = 720;
    world.CalcDayNightTint();
    world.ApplyDayNightTint();
    m_Renderer->Bind(m_Frame);
    world.RenderWorld();
    const qf::m3g::FramePixels pixels = EndFrame();
    ASSERT_EQ(pixels.m_Width, kOnMesaWidth);

    struct Probe {
        const char* m_What;
        int m_X, m_Y;
        uint32_t m_Rgba;
    };
    // The scenery's opaque surfaces are lit, and the world has no lights
    // yet: the ground is dark; the path is blended and keeps its colour.
    const Probe probes[] = {
        {"the world's background above the lot", 64, 10, 0x6080B0FFu},
        {"beside the lot", 5, 60, 0x6080B0FFu},
        {"the lot's ground", 64, 50, 0x292929FFu},
        {"the path along the lot's front", 64, 76, 0xDEC9B4FFu},
        {"just below the lot's front edge, where the bounds boxes are not drawn", 64, 78, 0x6080B0FFu},
    };
    for (const Probe& probe : probes) {
        const uint32_t pixel = pixels.GetPixel(probe.m_X, probe.m_Y);
        for (int shift = 0; shift < 32; shift += 8) {
            const int actual = int((pixel >> shift) & 0xFFu);
            const int expected = int((probe.m_Rgba >> shift) & 0xFFu);
            EXPECT_LE(std::abs(actual - expected), 2)
                << probe.m_What << ": " << std::hex << pixel << " not " << probe.m_Rgba;
        }
    }
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/world/live/testdata/gl-references/LotSceneNoon.png"));
}

} // namespace
} // namespace qf::app
