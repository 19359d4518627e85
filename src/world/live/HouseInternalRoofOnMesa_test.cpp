// The interior roof drawn on Mesa: the house-shapes set's L-shaped house and
// its courtyard house, each roofed over its eaves in the published slate
// texture, shown, tinted white, over a plain ground; checked at probe pixels
// and against a kept reference frame.
#include "house/gen/mesh/MeshData.h"
#include "house/live/HouseInternalRoofMesh.h"
#include "savegame/HouseRecord.h"
#include "savegame/SurfaceData.h"
#include "world/model/PublishedModelsFrameTestSupport.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qf/MemoryInputStream.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/Renderer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Quat.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// Builds two interior roofs from stored house records and draws them off screen in a single frame.
// The test loads the record database, refreshes one roof mesh per record, moves the second roof's
// batch aside and passes both to the fixture's Render with a ground quad. Render sets up the
// camera and target, fills one render list and returns the pixels read back. The test then checks
// single pixels before it compares the whole frame. The roofs must be refreshed before their
// batches can be looked up, and shown and placed before Render runs.
constexpr int kRoofOnMesaWidth = 256;
constexpr int kRoofOnMesaHeight = 128;
// Engine colour (red in the low byte).
constexpr uint32_t kRoofOnMesaGround = 0xFF3C8C3Cu;
// The courtyard house stands this many tiles beyond the L along x.
constexpr float kRoofOnMesaCourtyardShift = 12.0f;

// Walks the "houses" array and builds a record for each entry until the id matches, so the first
// of two equal ids would win. An unknown id gives null, which the caller has to check.
std::shared_ptr<HouseRecord> RoofOnMesaRecord(serialization::Database& database, const char* id)
{
    const serialization::Array houses = database.GetRoot().GetArray("houses");
    for (int index = 0; index < houses.Size(); ++index) {
        auto record = std::make_shared<HouseRecord>(houses.GetObject(index));
        if (record->GetID() == Symbol(id))
            return record;
    }
    return nullptr;
}

class HouseInternalRoofOnMesa : public test::PublishedModelsFrameTest {
protected:
    // Render registers m_Renderer as the application's renderer, a setting that reaches beyond
    // this fixture. It is cleared before the base class tears down, so that the registration does
    // not outlast the test.
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        test::PublishedModelsFrameTest::TearDown();
    }

    // A flat ground of tiles x0..x1, z0..z1, drawn below everything.
    static midp::ReferenceCountedPointer<::m3g::Mesh> Ground(float x0, float z0, float x1, float z1)
    {
        // One quad: four vertices and room for six indices, two triangles. The corners go row by
        // row, low z first, and not round the edge.
        MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS, 4, 6, false, true);
        const std::array<float, 2> corners[4] = {{x0, z0}, {x1, z0}, {x0, z1}, {x1, z1}};
        for (const std::array<float, 2>& corner : corners) {
            // m_PositionsWritten counts floats, not vertices, so it moves on by 3 for each corner
            // and ends at 12, while m_ColoursWritten ends at 4.
            float* position = data.m_Positions + data.m_PositionsWritten;
            // A tile is 32 units wide: corner 26 becomes 832 and corner -6 becomes -192.
            position[0] = 32.0f * corner[0];
            position[1] = 0.0f;
            position[2] = 32.0f * corner[1];
            data.m_PositionsWritten += 3;
            data.m_Colours[data.m_ColoursWritten++] = kRoofOnMesaGround;
        }
        midp::ReferenceCountedPointer<::m3g::Mesh> mesh(data.CreateMesh(nullptr, nullptr));
        mesh->GetAppearance(0)->SetLayer(-20);
        // Without culling the quad shows whichever way its triangles wind.
        mesh->GetAppearance(0)->GetPolygonMode()->SetCulling(::m3g::PolygonMode::CULL_NONE);
        return mesh;
    }

    // The ground and both roofs through one render list, seen by a parallel
    // camera from above the high-z side.
    qf::m3g::FramePixels Render(::m3g::Mesh& ground, const HouseInternalRoofMesh& first,
                                const HouseInternalRoofMesh& second)
    {
        midp::ReferenceCountedPointer<::m3g::World> world(new ::m3g::World());
        auto* camera = new ::m3g::Camera();
        // The view is 300 units high and, at 256 by 128 pixels, 600 wide, which makes about 2.34
        // units to a pixel. Changing the height or the frame size moves what the probes in the
        // test hit.
        camera->SetParallel(300.0f, float(kRoofOnMesaWidth) / float(kRoofOnMesaHeight), 1.0f, 3000.0f);
        const Vectormath::Aos::Quat view = Vectormath::Aos::Quat::rotationY(-20.0f * float(M_PI) / 180.0f) *
                                           Vectormath::Aos::Quat::rotationX(-45.0f * float(M_PI) / 180.0f);
        // The eye backs away 1000 units from the point looked at, against the view direction. In a
        // parallel view the distance does not change the size of anything; it only has to keep the
        // scene between the near plane at 1 and the far plane at 3000.
        const Vector3 eye = Vector3(280.0f, 40.0f, 60.0f) - rotate(view, Vector3(0.0f, 0.0f, -1.0f)) * 1000.0f;
        camera->SetTranslation(eye.getX(), eye.getY(), eye.getZ());
        camera->SetOrientation(view);
        world->AddChild(camera);
        world->SetActiveCamera(camera);
        ::m3g::Transform cameraToWorld;
        // An ASSERT needs a function that returns void, so a failure here is recorded and the
        // drawing goes on.
        EXPECT_TRUE(camera->GetTransformTo(world.get(), &cameraToWorld));
        midp::ReferenceCountedPointer<::m3g::Background> background(new ::m3g::Background());
        background->SetColor(int(0xFF4060A0u));

        Open(kRoofOnMesaWidth, kRoofOnMesaHeight);
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Renderer->Bind(m_Frame);
        m_Renderer->SetCamera(camera, &cameraToWorld);
        m_Renderer->Clear(background.get());
        ::m3g::RenderNodeList list;
        // The list keeps the transform's address until it is drawn.
        const Matrix4 identity = Matrix4::identity();
        m_Renderer->AddToRenderNodeList(list, ground, identity, 0, nullptr);
        first.OnRender(list);
        second.OnRender(list);
        m_Renderer->Render(list);
        return EndFrame();
    }
};

TEST_F(HouseInternalRoofOnMesa, TheLShapedAndCourtyardHousesRoofsShownInSlate)
{
    // A file that cannot be opened leaves the string empty, and the assertion below reports that
    // before any record is read.
    std::ifstream file(ZT_FIXTURES_DIR "/house-shapes/data/house_shapes.sb", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    serialization::Database shapes;
    MemoryInputStream input(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(!bytes.empty() && shapes.Load(input)) << "the house-shapes fixture is not built";
    SurfaceData surfaces;
    surfaces.AddDatabase(CString("/published/data/surfaces.sb"));

    const std::shared_ptr<HouseRecord> lShaped = RoofOnMesaRecord(shapes, "HOUSE_SHAPE_L");
    const std::shared_ptr<HouseRecord> courtyard = RoofOnMesaRecord(shapes, "HOUSE_SHAPE_COURTYARD");
    ASSERT_TRUE(lShaped && courtyard);
    HouseInternalRoofMesh roofs[2];
    roofs[0].Refresh(lShaped);
    roofs[1].Refresh(courtyard);
    for (HouseInternalRoofMesh& roof : roofs) {
        ASSERT_EQ(roof.GetTextureName(), "texture_roof_slate.m3g");
        // The texture's name is also the batch's key. The shift below uses the same lookup without
        // a check, so a missing batch has to stop the test here.
        ASSERT_TRUE(roof.GetBatcher().GetMesh("texture_roof_slate.m3g"));
        roof.ApplyDayNightTint(0xFFFFFFFFu);
        roof.m_Shown = true;
        roof.UpdateCameraPos({}, 0);
    }
    // The courtyard house beside the L: its batch moved along x.
    Matrix4 shift = Matrix4::translation(Vector3(32.0f * kRoofOnMesaCourtyardShift, 0.0f, 0.0f));
    // The shift is 12 tiles of 32 units, 384 along x. The world transform is worked out again
    // afterwards so that it takes in the new position.
    roofs[1].GetBatcher().GetMesh("texture_roof_slate.m3g")->SetTransformTo(shift);
    roofs[1].GetBatcher().GetMesh("texture_roof_slate.m3g")->CalculateWorldTransform();

    // The ground is 32 by 22 tiles, x from -192 to 832, so it reaches under the shifted house as
    // well.
    const midp::ReferenceCountedPointer<::m3g::Mesh> ground = Ground(-6.0f, -6.0f, 26.0f, 16.0f);
    const qf::m3g::FramePixels pixels = Render(*ground, roofs[0], roofs[1]);
    ASSERT_EQ(pixels.m_Width, kRoofOnMesaWidth);

    // Read-back pixels are 0xRRGGBBAA.
    const auto channel = [&pixels](int x, int y, int shift) { return int((pixels.GetPixel(x, y) >> shift) & 0xFFu); };
    struct Exact {
        const char* m_What;
        int m_X, m_Y;
        uint32_t m_Rgb;
    };
    const Exact exact[] = {
        {"the background beyond the ground", 10, 5, 0x4060A0u},
        {"open ground", 128, 110, 0x3C8C3Cu},
        {"the ground in the courtyard: the roof keeps its hole", 210, 36, 0x3C8C3Cu},
    };
    // The shifts 8, 16 and 24 pick blue, green and red and leave out alpha. Moving m_Rgb up by 8
    // first lines it up with the pixel: 0x3C8C3C becomes 0x3C8C3C00, whose byte at shift 16 is
    // 0x8C. Each channel may be off by 2.
    for (const Exact& probe : exact)
        for (int shift = 8; shift < 32; shift += 8)
            EXPECT_LE(std::abs(channel(probe.m_X, probe.m_Y, shift) - int((probe.m_Rgb << 8 >> shift) & 0xFFu)), 2)
                << probe.m_What << ": " << std::hex << pixels.GetPixel(probe.m_X, probe.m_Y);
    // The slate: dark, with a cold cast, on the L and round the courtyard.
    for (const auto& [x, y] : {std::pair(60, 60), std::pair(30, 70), std::pair(200, 25), std::pair(230, 20)}) {
        EXPECT_LT(channel(x, y, 24), 0x50) << "the roof at " << x << "," << y;
        EXPECT_GE(channel(x, y, 8), channel(x, y, 24)) << "the roof at " << x << "," << y;
    }

    // The probes above do not end the test when they fail, so the frame is still compared and both
    // results are reported.
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/world/live/testdata/gl-references/InteriorRoofsShown.png"));
}

} // namespace
} // namespace qf::app
