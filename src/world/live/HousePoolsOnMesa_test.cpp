// The house-shapes set's garden lot drawn on Mesa: its pool group's water,
// interior, lip, paver strips and paving three tiles wide as the house
// builds and batches them from the published surfaces, seen from above;
// checked at probe pixels and against a kept reference frame.
#include "house/live/HouseTestSupport.h"

#include "house/PoolRecord.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "savegame/HouseRecord.h"
#include "world/model/ModelTestSupport.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/World.h"
#include "qf/MemoryInputStream.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// Draws a house's pool pieces off screen and checks the colours they leave. The fixture reads a
// house record from the shapes database, and the test has the house built from it and makes sure
// that the pieces exist. RenderPools then creates the context, renderer and frame, collects the
// batches that the pools' keys name and returns the pixels. The renderer and frame stay in the
// fixture until TearDown, which lets go of them while the context still exists.
constexpr int kPoolsOnMesaWidth = 256;
constexpr int kPoolsOnMesaHeight = 160;

// Owns the database, the texture cache and the GL objects for one test. RenderPools creates the
// context, renderer and frame; a test that never calls it leaves them null, which TearDown can
// reset all the same.
class HousePoolsOnMesa : public test::HouseTest {
protected:
    void SetUp() override
    {
        test::HouseTest::SetUp();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    }
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        // The renderer and the frame go while m_GL still holds the context, since m_GL is only
        // destroyed with the fixture. Garbage is collected after the base class has torn down, so
        // that what it lets go of is included.
        m_Renderer.reset();
        m_Frame.reset();
        test::HouseTest::TearDown();
        qf::gles::ContextBinder::CollectGarbage();
        // The published content stays out of the tests that follow.
        VFS::GetVFS()->Clear();
    }

    // The house record of that id in the house-shapes set.
    std::shared_ptr<HouseRecord> ShapeRecord(const char* id)
    {
        std::ifstream file(ZT_FIXTURES_DIR "/house-shapes/data/house_shapes.sb", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        MemoryInputStream input(bytes.data(), uint32_t(bytes.size()));
        // The database is loaded into a member and not a local, so it outlives the record returned
        // from it. A missing file, a failed load and an unknown id all give null.
        if (bytes.empty() || !m_Shapes.Load(input))
            return nullptr;
        const serialization::Array houses = m_Shapes.GetRoot().GetArray("houses");
        for (int index = 0; index < houses.Size(); ++index) {
            auto record = std::make_shared<HouseRecord>(houses.GetObject(index));
            if (record->GetID() == Symbol(id))
                return record;
        }
        return nullptr;
    }

    // The batches the pools' pieces stand in, through one render list, seen
    // by a parallel camera from above the pools' low-z side.
    qf::m3g::FramePixels RenderPools(const House& house)
    {
        // The context has to exist before the renderer and its buffers are made.
        m_GL = std::make_unique<zt::OffscreenGL>(2, kPoolsOnMesaWidth, kPoolsOnMesaHeight);
        EXPECT_TRUE(m_GL->IsReady());
        m_Renderer = new ::m3g::OpenGLESRenderer(&m_Binder);
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Frame = m_Renderer->CreateFrameBuffer();
        // The colour and depth buffers share the size that also sets the camera's aspect, so the
        // three have to change together.
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kPoolsOnMesaWidth, kPoolsOnMesaHeight, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kPoolsOnMesaWidth, kPoolsOnMesaHeight, 16, 0));

        midp::ReferenceCountedPointer<::m3g::World> world(new ::m3g::World());
        auto* camera = new ::m3g::Camera();
        // At 256 by 160 pixels the view is 300 units high and 480 wide, or 1.875 units to a pixel;
        // the probe positions depend on this.
        camera->SetParallel(300.0f, float(kPoolsOnMesaWidth) / float(kPoolsOnMesaHeight), 1.0f, 3000.0f);
        // Turned 20 degrees and tilted 55 degrees down, 1000 units from the
        // middle of the pools.
        const Vectormath::Aos::Quat view = Vectormath::Aos::Quat::rotationY(-20.0f * float(M_PI) / 180.0f) *
                                           Vectormath::Aos::Quat::rotationX(-55.0f * float(M_PI) / 180.0f);
        const Vector3 eye = Vector3(288.0f, 0.0f, 184.0f) - rotate(view, Vector3(0.0f, 0.0f, -1.0f)) * 1000.0f;
        camera->SetTranslation(eye.getX(), eye.getY(), eye.getZ());
        camera->SetOrientation(view);
        world->AddChild(camera);
        world->SetActiveCamera(camera);
        ::m3g::Transform cameraToWorld;
        EXPECT_TRUE(camera->GetTransformTo(world.get(), &cameraToWorld));
        midp::ReferenceCountedPointer<::m3g::Background> background(new ::m3g::Background());
        // The colour is given with alpha in the top byte and read back with alpha in the lowest,
        // so the test expects 0x3C8C3CFF where nothing is drawn.
        background->SetColor(int(0xFF3C8C3Cu));

        m_Renderer->Bind(m_Frame);
        m_Renderer->SetCamera(camera, &cameraToWorld);
        m_Renderer->Clear(background.get());
        ::m3g::RenderNodeList list;
        // The list keeps the transform's address until it is drawn.
        const Matrix4 identity = Matrix4::identity();
        // Pools whose pieces have equal keys get the same batch mesh. The set lets each mesh into
        // the list once; otherwise a shared batch would be drawn again for every pool. With three
        // pools there are twelve lookups, but if all share their keys, at most four meshes are
        // added.
        std::set<const ::m3g::Mesh*> added;
        for (const House::PoolPointer& pool : house.GetPools()) {
            for (const MeshBatcher::TextureID& key :
                 {pool->GetInteriorKey(), pool->GetWaterKey(), pool->GetPavingKey(), pool->GetLipKey()}) {
                const MeshBatcher::MeshPointer mesh = house.GetBatcher().GetMesh(key);
                // A key without a batch is passed over silently, which is why the test checks the
                // pools' meshes before it renders.
                if (mesh && added.insert(mesh.get()).second)
                    m_Renderer->AddToRenderNodeList(list, *mesh, identity, 0, nullptr);
            }
        }
        m_Renderer->Render(list);
        m_Renderer->Release();
        qf::m3g::FramePixels pixels;
        // A failed read is only recorded here, as an ASSERT cannot be used in a function that
        // returns a value; the caller checks the width before it probes.
        EXPECT_TRUE(m_Renderer->ReadPixels(m_Frame, pixels));
        return pixels;
    }

    serialization::Database m_Shapes;
    // The batches load their textures through the application's cache.
    qf::m3g::ObjectCache m_Cache;
    // Takes the address of m_Cache, so the cache must stay declared above it: members are built in
    // order and destroyed in reverse.
    test::CacheApplication m_Application{&m_Cache};
    std::unique_ptr<zt::OffscreenGL> m_GL;
    ::m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<::m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
};

TEST_F(HousePoolsOnMesa, TheGardenLotsPoolGroupWithItsPavingThreeTilesWide)
{
    const std::shared_ptr<HouseRecord> record = ShapeRecord("HOUSE_SHAPE_POOL_GARDEN");
    ASSERT_TRUE(record) << "the house-shapes fixture is not built";
    House& house = Build(record);
    // The count is checked first, because the loop below would pass without a single check on a
    // house with no pools.
    ASSERT_EQ(house.GetPools().size(), 3u);
    for (const House::PoolPointer& pool : house.GetPools()) {
        ASSERT_TRUE(pool->GetInteriorMesh() && pool->GetWaterMesh() && pool->GetLipMesh() && pool->GetPavingMesh());
        EXPECT_EQ(pool->GetPaverWidth(), 3);
    }
    const qf::m3g::FramePixels pixels = RenderPools(house);
    ASSERT_EQ(pixels.m_Width, kPoolsOnMesaWidth);

    // Read-back pixels are 0xRRGGBBAA.
    const auto channel = [&pixels](int x, int y, int shift) { return int((pixels.GetPixel(x, y) >> shift) & 0xFFu); };
    // The flag chooses which way the colour must lean: blue over red for water, red over blue for
    // paving.
    struct Probe {
        const char* what;
        int x, y;
        bool water; // else the terracotta paving
    } probes[] = {
        {"the first pool's water over its dark floor", 90, 65, true},
        {"the second pool's water", 140, 80, true},
        {"the pool touching at a corner", 176, 92, true},
        {"paving beyond the second pool", 200, 100, false},
        {"paving beyond the first pool", 60, 100, false},
    };
    for (const Probe& probe : probes) {
        const int red = channel(probe.x, probe.y, 24), blue = channel(probe.x, probe.y, 8);
        // Only the difference between the channels counts, not their exact values. The bare
        // background has 0x3C in both red and blue, a difference of 0, so it fails either test and
        // a missing piece is noticed.
        if (probe.water)
            EXPECT_GT(blue, red + 50) << probe.what << ": " << std::hex << pixels.GetPixel(probe.x, probe.y);
        else
            EXPECT_GT(red, blue + 80) << probe.what << ": " << std::hex << pixels.GetPixel(probe.x, probe.y);
    }
    // Beyond the paving the background shows.
    EXPECT_EQ(pixels.GetPixel(240, 150), 0x3C8C3CFFu);
    // The whole frame is compared last, which also covers the lip and the edges that no probe
    // names.
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/world/live/testdata/gl-references/HousePoolGarden.png"));
}

} // namespace
} // namespace qf::app
