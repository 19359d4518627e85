// A published adult Zeb assembled for the world by the appearance model
// factory and drawn on Mesa standing on a grey floor, once with its floor
// shadow and once with the shadow switched off: the shadow multiplies the
// floor, so no pixel of the first frame is lighter than the second, and the
// floor round the feet is clearly darker, softly (lighter at the shadow's
// rim than at its middle).
#include "world/model/MAZModelAssembly.h"
#include "world/model/MeshUtil.h"
#include "world/model/PublishedModelsFrameTestSupport.h"

#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qf/renderer/FramePixels.h"
#include "symbols/ZebSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace qf::app {
namespace {

constexpr int kShadowFrame = 128;
constexpr uint32_t kFloorGrey = 0xFFA0A0A0u;

// A grey square of floor, 160 units wide, at height 0 under the origin, in
// the lawn's layer, drawn before the shadow as the lot's ground is.
midp::ReferenceCountedPointer<::m3g::Mesh> MakeFloor()
{
    auto* positions = new ::m3g::VertexArray(4, 3, ::m3g::VertexArray::FLOAT);
    const float corners[12] = {-80, 0, 80, 80, 0, 80, 80, 0, -80, -80, 0, -80};
    positions->Set(0, 4, corners);
    auto* vertices = new ::m3g::VertexBuffer();
    const float bias[3] = {0.0f, 0.0f, 0.0f};
    vertices->SetPositions(positions, 1.0f, bias);
    vertices->SetDefaultColor(int(kFloorGrey));
    const unsigned short values[6] = {0, 1, 2, 0, 2, 3};
    midp::array<unsigned short> indices(6);
    for (int i = 0; i < 6; ++i)
        indices[i] = values[i];
    auto* triangles = new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, 2, indices, true);
    auto* appearance = new ::m3g::Appearance();
    appearance->SetLayer(-20);
    return new ::m3g::Mesh(vertices, triangles, appearance);
}

// Channels of a read-back pixel (0xRRGGBBAA).
int Red(uint32_t pixel) { return int((pixel >> 24) & 0xFF); }
int Green(uint32_t pixel) { return int((pixel >> 16) & 0xFF); }
int Blue(uint32_t pixel) { return int((pixel >> 8) & 0xFF); }

class ZebShadowOnMesa : public test::PublishedModelsFrameTest {
protected:
    void SetUp() override
    {
        test::PublishedModelsFrameTest::SetUp();
        m_Application.m_Factory = &m_Factory;
        m_Assembly = MAZModelAssembly::Install(m_Factory);
        m_Factory.AddDatabases();
    }

    // The Zeb standing on the floor, its floor shadow's mesh in m_Shadow.
    void Assemble()
    {
        MAZDescription record;
        record.m_Age = MAZDescription::AgeAdult;
        record.m_Sex = Symbol("female");
        m_Zeb = m_Factory.CreateModel(record, false);
        ASSERT_TRUE(m_Zeb);
        MeshUtil::ForEachMesh(m_Zeb.get(), [&](::m3g::Mesh& mesh) {
            const ::m3g::Node* parent = mesh.GetParent();
            if (mesh.GetUserID() == USERID_MESH_SHADOW_FLOOR ||
                (parent && parent->GetUserID() == USERID_MESH_SHADOW_FLOOR))
                m_Shadow = &mesh;
        });
        ASSERT_NE(m_Shadow, nullptr);
        m_World->AddChild(MakeFloor().get());
        m_World->AddChild(m_Zeb.get());
    }

    // The world from above, a little to the side, the shadow drawn or not.
    qf::m3g::FramePixels Draw(bool shadow)
    {
        m_Shadow->SetRenderingEnable(shadow);
        if (!m_Frame)
            return RenderRow(*m_World, kShadowFrame, kShadowFrame, 60.0f, 0.0f, 60.0f);
        m_Renderer->Bind(m_Frame);
        m_Renderer->Render(m_World.get());
        return EndFrame();
    }

    midp::ReferenceCountedPointer<::m3g::World> m_World{new ::m3g::World()};
    midp::ReferenceCountedPointer<::m3g::Node> m_Zeb;
    ::m3g::Mesh* m_Shadow = nullptr;
    MAZModelFactory m_Factory;
    std::shared_ptr<MAZModelAssembly> m_Assembly;
};

TEST_F(ZebShadowOnMesa, TheFloorShadowDarkensTheFloorSoftlyAndNeverLightensIt)
{
    ASSERT_NO_FATAL_FAILURE(Assemble());
    const qf::m3g::FramePixels bare = Draw(false);
    const qf::m3g::FramePixels shaded = Draw(true);
    ASSERT_EQ(bare.m_Width, kShadowFrame);
    ASSERT_EQ(shaded.m_Width, kShadowFrame);

    int lighter = 0;
    int darkened = 0;
    int deepest = 0;
    int softer = 0;
    for (int y = 0; y < kShadowFrame; ++y) {
        for (int x = 0; x < kShadowFrame; ++x) {
            const uint32_t before = bare.GetPixel(x, y);
            const uint32_t after = shaded.GetPixel(x, y);
            if (Red(after) > Red(before) + 2 || Green(after) > Green(before) + 2 || Blue(after) > Blue(before) + 2)
                ++lighter;
            // Only bare floor counts: the Zeb's own pixels are not shaded.
            if ((before >> 8) != (kFloorGrey & 0xFFFFFFu))
                continue;
            const int drop = Green(before) - Green(after);
            if (drop >= 16)
                ++darkened;
            if (drop > 2 && drop < 16)
                ++softer;
            deepest = std::max(deepest, drop);
        }
    }
    EXPECT_EQ(lighter, 0);
    EXPECT_GT(darkened, 20);
    EXPECT_GT(softer, 0) << "the shadow's rim shades the floor less than its middle";
    EXPECT_LT(deepest, int((kFloorGrey >> 8) & 0xFF)) << "the shadow darkens the floor, it does not blacken it";
}

} // namespace
} // namespace qf::app
