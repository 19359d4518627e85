// House geometry drawn on Mesa: the roof, outer walls and ground shadow of
// the house-shapes set's L-shaped house batched by texture as the town map
// batches them, and a lone pool's panels beside it, over a plain ground;
// checked at probe pixels and against a kept reference frame.
#include "house/gen/OutlineGenerator.h"
#include "house/gen/Panel.h"
#include "house/gen/PanelBatcher.h"
#include "house/gen/Skeleton2.h"
#include "house/gen/mesh/MeshBatcher.h"
#include "house/gen/mesh/MeshData.h"
#include "house/gen/mesh/Roof.h"
#include "house/gen/mesh/ShadowMesh.h"
#include "house/gen/mesh/WallMesh.h"
#include "house/PoolRecord.h"
#include "savegame/HouseRecord.h"
#include "world/model/PublishedModelsFrameTestSupport.h"
#include "world/model/ResourceManager.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/World.h"
#include "qf/MemoryInputStream.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/Renderer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

constexpr int kHouseOnMesaWidth = 256;
constexpr int kHouseOnMesaHeight = 128;
// The world's batcher layers: untextured pieces (the shadow) first.
constexpr int32_t kHouseOnMesaTexturedLayer = 0;
constexpr int32_t kHouseOnMesaUntexturedLayer = -10;
// The ground goes down before the shadow blends over it.
constexpr int32_t kHouseOnMesaGroundLayer = -20;
// Engine colours (red in the low byte).
constexpr uint32_t kHouseOnMesaGrass = 0xFF3C8C3Cu;
// Where the lone pool lies, in tiles.
constexpr int32_t kHouseOnMesaPoolX = 7;
constexpr int32_t kHouseOnMesaPoolZ = 0;

const MeshBatcher::TextureID kHouseOnMesaRoof("texture_roof_tile_red.m3g");
const MeshBatcher::TextureID kHouseOnMesaWall("texture_wall_brick.m3g", "texture_wall_exterior_overlay.m3g");
const MeshBatcher::TextureID kHouseOnMesaShadow;

std::unique_ptr<serialization::Database> HouseOnMesaShapes()
{
    std::ifstream file(ZT_HOUSE_SHAPES_DIR "/data/house_shapes.sb", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto database = std::make_unique<serialization::Database>();
    MemoryInputStream input(bytes.data(), uint32_t(bytes.size()));
    if (bytes.empty() || !database->Load(input))
        return nullptr;
    return database;
}

std::shared_ptr<HouseRecord> HouseOnMesaRecord(serialization::Database& database, const char* id)
{
    const serialization::Array houses = database.GetRoot().GetArray("houses");
    for (int index = 0; index < houses.Size(); ++index) {
        auto record = std::make_shared<HouseRecord>(houses.GetObject(index));
        if (record->GetID() == Symbol(id))
            return record;
    }
    return nullptr;
}

// A mesh drawn on both sides in the layer.
midp::ReferenceCountedPointer<::m3g::Mesh> HouseOnMesaMesh(const MeshData& data, ::m3g::Texture2D* texture,
                                                            int32_t layer)
{
    midp::ReferenceCountedPointer<::m3g::Mesh> mesh(data.CreateMesh(texture, nullptr));
    if (mesh) {
        mesh->GetAppearance(0)->SetLayer(layer);
        mesh->GetAppearance(0)->GetPolygonMode()->SetCulling(::m3g::PolygonMode::CULL_NONE);
    }
    return mesh;
}

// Flat quads of grass at ground level: x0, z0, x1, z1 in tiles each.
midp::ReferenceCountedPointer<::m3g::Mesh> HouseOnMesaGround(const std::vector<std::vector<float>>& rectangles)
{
    const uint32_t quads = uint32_t(rectangles.size());
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS, 4 * quads, 6 * quads, false, true);
    for (const std::vector<float>& r : rectangles) {
        for (const auto& [x, z] : {std::pair(r[0], r[1]), std::pair(r[2], r[1]), std::pair(r[0], r[3]),
                                   std::pair(r[2], r[3])}) {
            float* position = data.m_Positions + data.m_PositionsWritten;
            position[0] = 32.0f * x;
            position[1] = 0.0f;
            position[2] = 32.0f * z;
            data.m_PositionsWritten += 3;
            data.m_Colours[data.m_ColoursWritten++] = kHouseOnMesaGrass;
        }
    }
    return HouseOnMesaMesh(data, nullptr, kHouseOnMesaGroundLayer);
}

// The paving test image: an atlas of four quarters (paving, paver, corner
// and lip colours), each crossed by a darker grout line.
midp::ReferenceCountedPointer<::m3g::Texture2D> HouseOnMesaPavingImage()
{
    constexpr int kSize = 16;
    const uint8_t quarters[4][3] = {{200, 184, 154}, {226, 222, 210}, {150, 146, 140}, {214, 196, 160}};
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint8_t* colour = quarters[(x >= kSize / 2 ? 1 : 0) + (y >= kSize / 2 ? 2 : 0)];
            const bool grout = x % (kSize / 2) == 0 || y % (kSize / 2) == 0;
            for (int c = 0; c < 3; ++c)
                pixels[size_t(4 * (y * kSize + x) + c)] = grout ? uint8_t(colour[c] * 3 / 4) : colour[c];
            pixels[size_t(4 * (y * kSize + x) + 3)] = 255;
        }
    midp::ReferenceCountedPointer<::m3g::Image2D> image(new ::m3g::Image2D(::m3g::Image2D::RGBA, kSize, kSize));
    image->Commit(pixels.data(), false);
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture(new ::m3g::Texture2D(image.get()));
    texture->SetFiltering(::m3g::Texture2D::FILTER_NEAREST, ::m3g::Texture2D::FILTER_NEAREST);
    texture->SetWrapping(::m3g::Texture2D::WRAP_REPEAT, ::m3g::Texture2D::WRAP_REPEAT);
    return texture;
}

class HouseGeometryOnMesa : public test::PublishedModelsFrameTest {
protected:
    void TearDown() override
    {
        m_Batcher.Clear();
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        test::PublishedModelsFrameTest::TearDown();
    }

    // The roof over the eaves' outline, the storey's walls and the shadow
    // along the rooms' outline, each piece batched under its textures.
    void BatchHouse(const std::shared_ptr<HouseRecord>& record)
    {
        const OutlineGenerator eaves(record, true, false, true);
        ASSERT_EQ(eaves.m_Outlines.size(), 1u);
        const Skeleton2 skeleton(eaves.m_Outlines[0], true);
        ASSERT_FALSE(skeleton.m_Failed);
        std::vector<RoofMesh> faces;
        uint32_t vertices = 0, indices = 0;
        for (const Poly2& surface : skeleton.m_Surfaces) {
            faces.emplace_back(surface);
            ASSERT_TRUE(faces.back().m_Valid);
            vertices += uint32_t(faces.back().m_NumVertices);
            indices += uint32_t(faces.back().m_NumIndices);
        }
        MeshData roof(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS, vertices, indices,
                      false, false);
        for (RoofMesh& face : faces)
            face.Generate(roof, Matrix4::identity(), float(record->GetFloors()));
        for (const RoofMesh& face : faces)
            face.ApplyDayNightTint(0, 0, roof.m_Colours);
        ASSERT_TRUE(m_Batcher.AddMeshData(roof, kHouseOnMesaRoof));

        const OutlineGenerator rooms(record, false, false, true);
        ASSERT_EQ(rooms.m_Outlines.size(), 1u);
        const WallMesh wall(record, 0, rooms.m_Outlines[0]);
        ASSERT_TRUE(wall.m_Valid);
        MeshData walls(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 |
                           MeshData::TYPE_COLOURS,
                       uint32_t(wall.m_NumVertices), uint32_t(wall.m_NumIndices), false, false);
        wall.Generate(walls, Matrix4::identity(), 0);
        ASSERT_TRUE(m_Batcher.AddMeshData(walls, kHouseOnMesaWall));

        const ShadowMesh shadow(rooms, 0);
        MeshData ground(MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS, uint32_t(shadow.m_NumVertices),
                        uint32_t(shadow.m_NumIndices), false, false);
        shadow.Generate(ground, Matrix4::identity(), 0);
        ASSERT_TRUE(m_Batcher.AddMeshData(ground, kHouseOnMesaShadow));
    }

    // The pool's floor and walls one tile deep in the content's pool
    // texture, and its lip, paver ring and a row of paving in front in the
    // paving test image.
    void MakePool(const Footprint& pool)
    {
        const float x0 = float(kHouseOnMesaPoolX), z0 = float(kHouseOnMesaPoolZ);
        const float x1 = x0 + float(pool.m_Width), z1 = z0 + float(pool.m_Depth);
        const float width = float(pool.m_Width), depth = float(pool.m_Depth);
        const auto fixed = [](float offset) { return PositionCalculator{offset, false, 0, 1.0f}; };
        const auto panel = [](float offset, int32_t component, float scale) {
            return PositionCalculator{offset, true, component, scale};
        };
        constexpr uint32_t kShade = 0xFF804020u;
        constexpr uint32_t kBase = 0xFFFFFFFFu;

        PanelBatcher basin;
        basin.AddPanel(Panel::CreatePanel(width, depth, kShade, kBase, 0xFF), panel(x0, 0, 1.0f), fixed(-1.0f),
                       panel(z0, 1, 1.0f));
        // The walls rise from the floor, panel y upward.
        basin.AddPanel(Panel::CreatePanel(width, 1.0f, kShade, kBase, Panel::kShadeLowY), panel(x0, 0, 1.0f),
                       panel(-1.0f, 1, 1.0f), fixed(z0));
        basin.AddPanel(Panel::CreatePanel(width, 1.0f, kShade, kBase, Panel::kShadeLowY), panel(x0, 0, 1.0f),
                       panel(-1.0f, 1, 1.0f), fixed(z1));
        basin.AddPanel(Panel::CreatePanel(depth, 1.0f, kShade, kBase, Panel::kShadeLowY), fixed(x0),
                       panel(-1.0f, 1, 1.0f), panel(z0, 0, 1.0f));
        basin.AddPanel(Panel::CreatePanel(depth, 1.0f, kShade, kBase, Panel::kShadeLowY), fixed(x1),
                       panel(-1.0f, 1, 1.0f), panel(z0, 0, 1.0f));
        const std::shared_ptr<MeshData> basinData = basin.CreateMeshData();
        ASSERT_TRUE(basinData);
        const midp::ReferenceCountedPointer<::m3g::Texture2D> water =
            ResourceManager::LoadM3GTexture2D(CString("texture_pool_blue.m3g"));
        ASSERT_TRUE(water);
        water->SetWrapping(::m3g::Texture2D::WRAP_REPEAT, ::m3g::Texture2D::WRAP_REPEAT);
        m_Basin = HouseOnMesaMesh(*basinData, water.get(), kHouseOnMesaTexturedLayer);

        PanelBatcher rim;
        constexpr float kLip = 0.25f;
        // The lip hangs from the rim down the walls.
        rim.AddPanel(Panel::LipPanel(width, kLip, kShade, kBase, 0), panel(x0, 0, 1.0f), panel(-kLip, 1, 1.0f),
                     fixed(z0 + 0.01f));
        rim.AddPanel(Panel::LipPanel(width, kLip, kShade, kBase, 0), panel(x0, 0, 1.0f), panel(-kLip, 1, 1.0f),
                     fixed(z1 - 0.01f));
        // Paver strips along the four sides, panel y outward, closed by
        // outer corners.
        const PaverEndType outer = PaverEndType::END_OUTER_CORNER;
        constexpr float kAbove = 0.02f;
        rim.AddPanel(Panel::PaverPanel(pool.m_Width, kBase, outer, outer), panel(x0, 0, 1.0f), fixed(kAbove),
                     panel(z0, 1, -1.0f));
        rim.AddPanel(Panel::PaverPanel(pool.m_Width, kBase, outer, outer), panel(x0, 0, 1.0f), fixed(kAbove),
                     panel(z1, 1, 1.0f));
        rim.AddPanel(Panel::PaverPanel(pool.m_Depth, kBase, outer, outer), panel(x0, 1, -1.0f), fixed(kAbove),
                     panel(z0, 0, 1.0f));
        rim.AddPanel(Panel::PaverPanel(pool.m_Depth, kBase, outer, outer), panel(x1, 1, 1.0f), fixed(kAbove),
                     panel(z0, 0, 1.0f));
        // A row of paving in front of the pool, beyond the pavers.
        std::vector<Tile> paving;
        for (int32_t x = kHouseOnMesaPoolX - 1; x <= kHouseOnMesaPoolX + pool.m_Width; ++x)
            paving.emplace_back(x, kHouseOnMesaPoolZ + pool.m_Depth + 1, 0);
        rim.AddPanel(Panel::PavingAreaPanel(paving, kBase), panel(0.0f, 0, 1.0f), fixed(kAbove), panel(0.0f, 1, 1.0f));
        const std::shared_ptr<MeshData> rimData = rim.CreateMeshData();
        ASSERT_TRUE(rimData);
        m_Rim = HouseOnMesaMesh(*rimData, HouseOnMesaPavingImage().get(), kHouseOnMesaTexturedLayer);
        ASSERT_TRUE(m_Basin && m_Rim);
    }

    // Everything through one render list, seen by a parallel camera from
    // above the low-x, high-z side, where the shadow falls.
    qf::m3g::FramePixels Render(::m3g::Mesh& ground)
    {
        midp::ReferenceCountedPointer<::m3g::World> world(new ::m3g::World());
        auto* camera = new ::m3g::Camera();
        camera->SetParallel(340.0f, float(kHouseOnMesaWidth) / float(kHouseOnMesaHeight), 1.0f, 3000.0f);
        // Turned 30 degrees toward +x and tilted 40 degrees down, 1000
        // units from the middle of the scene.
        const Vectormath::Aos::Quat view = Vectormath::Aos::Quat::rotationY(-30.0f * float(M_PI) / 180.0f) *
                                           Vectormath::Aos::Quat::rotationX(-40.0f * float(M_PI) / 180.0f);
        const Vector3 eye = Vector3(176.0f, 0.0f, 112.0f) - rotate(view, Vector3(0.0f, 0.0f, -1.0f)) * 1000.0f;
        camera->SetTranslation(eye.getX(), eye.getY(), eye.getZ());
        camera->SetOrientation(view);
        world->AddChild(camera);
        world->SetActiveCamera(camera);
        ::m3g::Transform cameraToWorld;
        EXPECT_TRUE(camera->GetTransformTo(world.get(), &cameraToWorld));
        midp::ReferenceCountedPointer<::m3g::Background> background(new ::m3g::Background());
        background->SetColor(int(0xFF4060A0u));

        Open(kHouseOnMesaWidth, kHouseOnMesaHeight);
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Renderer->Bind(m_Frame);
        m_Renderer->SetCamera(camera, &cameraToWorld);
        m_Renderer->Clear(background.get());
        ::m3g::RenderNodeList list;
        // The list keeps the transform's address until it is drawn.
        const Matrix4 identity = Matrix4::identity();
        for (::m3g::Mesh* mesh : {&ground, m_Basin.get(), m_Rim.get()})
            m_Renderer->AddToRenderNodeList(list, *mesh, identity, 0, nullptr);
        m_Batcher.OnRender(list);
        m_Renderer->Render(list);
        return EndFrame();
    }

    MeshBatcher m_Batcher{kHouseOnMesaTexturedLayer, kHouseOnMesaUntexturedLayer};
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Basin;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Rim;
};

TEST_F(HouseGeometryOnMesa, TheLShapedHousesRoofWallsAndShadowBesideALonePool)
{
    const std::unique_ptr<serialization::Database> shapes = HouseOnMesaShapes();
    ASSERT_TRUE(shapes) << "the house-shapes fixture is not built";
    const std::shared_ptr<HouseRecord> house = HouseOnMesaRecord(*shapes, "HOUSE_SHAPE_L");
    const std::shared_ptr<HouseRecord> lonePool = HouseOnMesaRecord(*shapes, "HOUSE_SHAPE_LONE_POOL");
    ASSERT_TRUE(house && lonePool);
    ASSERT_EQ(lonePool->GetPoolCount(), 1);

    BatchHouse(house);
    MakePool(lonePool->GetPool(0)->GetFootprint());
    if (HasFatalFailure())
        return;
    // Grass all round, open where the pool and its pavers lie.
    const float px0 = float(kHouseOnMesaPoolX) - 1.0f, pz0 = float(kHouseOnMesaPoolZ) - 1.0f;
    const float px1 = px0 + 6.0f, pz1 = pz0 + 5.0f;
    const midp::ReferenceCountedPointer<::m3g::Mesh> ground = HouseOnMesaGround(
        {{-10, -10, px0, 24}, {px1, -10, 24, 24}, {px0, -10, px1, pz0}, {px0, pz1, px1, 24}});
    ASSERT_TRUE(ground);
    const qf::m3g::FramePixels pixels = Render(*ground);
    ASSERT_EQ(pixels.m_Width, kHouseOnMesaWidth);

    // Read-back pixels are 0xRRGGBBAA.
    const auto channel = [&pixels](int x, int y, int shift) { return int((pixels.GetPixel(x, y) >> shift) & 0xFFu); };
    const auto red = [&](int x, int y) { return channel(x, y, 24); };
    const auto green = [&](int x, int y) { return channel(x, y, 16); };
    const auto blue = [&](int x, int y) { return channel(x, y, 8); };
    struct Exact {
        const char* m_What;
        int m_X, m_Y;
        uint32_t m_Rgb;
    };
    const Exact exact[] = {
        {"open ground", 100, 100, 0x3C8C3Cu},
        {"open ground beyond the pool", 240, 100, 0x3C8C3Cu},
        // The outer walls show the brick (0xB05840) under their facing's
        // grey, 153 facing -x and 127 facing +z, the light falling toward
        // -x and +z; the overlay leaves plain wall as it is.
        {"the wall facing -x", 52, 52, 0x6A3526u},
        {"the wall facing +z", 80, 80, 0x572B1Fu},
        {"the paving row: the test image's paving quarter", 190, 48, 0xC8B89Au},
        {"a paver: the test image's paver quarter", 121, 37, 0xD6C4A0u},
    };
    for (const Exact& probe : exact)
        for (int shift = 8; shift < 32; shift += 8)
            EXPECT_LE(std::abs(channel(probe.m_X, probe.m_Y, shift) - int((probe.m_Rgb << 8 >> shift) & 0xFFu)), 2)
                << probe.m_What << ": " << std::hex << pixels.GetPixel(probe.m_X, probe.m_Y);

    // The roof's tiles are red, on the lightest face as on a shaded one.
    for (const auto& [x, y] : {std::pair(70, 24), std::pair(80, 30)}) {
        EXPECT_GT(red(x, y), 2 * green(x, y)) << "the roof at " << x << "," << y;
        EXPECT_GT(red(x, y), 2 * blue(x, y)) << "the roof at " << x << "," << y;
    }
    // The roof's lit face is the roof tile's colour under the lightest grey.
    EXPECT_NEAR(red(70, 24), 0xB0 * 242 / 255, 2);
    // The shadow darkens the ground beside the house on the side the light
    // falls toward, and fades out away from it.
    for (const auto& [x, y] : {std::pair(44, 60), std::pair(50, 95)}) {
        EXPECT_LT(red(x, y), 0x3C) << "the shadow at " << x << "," << y;
        EXPECT_LT(green(x, y), 0x8C - 8) << "the shadow at " << x << "," << y;
        EXPECT_LT(blue(x, y), 0x3C) << "the shadow at " << x << "," << y;
    }
    // The pool's basin shows the content's blue water texture.
    for (const auto& [x, y] : {std::pair(150, 40), std::pair(170, 30)})
        EXPECT_GT(blue(x, y), red(x, y) + 60) << "the pool at " << x << "," << y;

    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/house/gen/testdata/gl-references/HouseAndLonePool.png"));
}

} // namespace
} // namespace qf::app
