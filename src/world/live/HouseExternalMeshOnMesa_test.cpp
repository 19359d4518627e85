// The small town drawn on Mesa with its three houses from outside: each
// house record of the fixture stands at a friend-house locator of the town's
// scene as a town building puts it there, with its roof, walls, shadow, pool
// with water and paving, and its trees; checked at probe pixels and against
// a kept reference frame.
#include "house/live/HouseExternalMesh.h"

#include "buildmode/Footprint.h"
#include "house/PoolRecord.h"
#include "house/gen/mesh/MeshData.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SurfaceData.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/PublishedObjectTypesTestSupport.h"
#include "world/model/MeshUtil.h"
#include "world/model/Model.h"
#include "world/model/PublishedModelsFrameTestSupport.h"
#include "world/model/ResourceManager.h"
#include "worldgrid/Facing.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/World.h"
#include "qf/MemoryInputStream.h"
#include "qf/m3g/Loader.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/Renderer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Quat.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

constexpr int kTownOnMesaWidth = 256;
constexpr int kTownOnMesaHeight = 160;
// The town's ground as the test lays it: its colour (an engine colour) and
// its cells, open over every pool and its paving, below the shadows.
constexpr uint32_t kTownOnMesaGround = 0xFF50A060u;
constexpr float kTownOnMesaCell = 16.0f;
constexpr int32_t kTownOnMesaGroundLayer = -20;

// The town's ground over x -640 to 576, z -224 to 608, without the cells
// whose middle lies in one of the rectangles (x0, z0, x1, z1).
midp::ReferenceCountedPointer<::m3g::Mesh> TownOnMesaGround(const std::vector<std::vector<float>>& open)
{
    std::vector<std::pair<float, float>> cells;
    for (float z = -224.0f; z < 608.0f; z += kTownOnMesaCell)
        for (float x = -640.0f; x < 576.0f; x += kTownOnMesaCell) {
            const float mx = x + kTownOnMesaCell * 0.5f, mz = z + kTownOnMesaCell * 0.5f;
            if (std::none_of(open.begin(), open.end(), [&](const std::vector<float>& r) {
                    return mx > r[0] && mx < r[2] && mz > r[1] && mz < r[3];
                }))
                cells.emplace_back(x, z);
        }
    const uint32_t quads = uint32_t(cells.size());
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS, 4 * quads, 6 * quads, false, true);
    for (const auto& [x, z] : cells)
        for (const auto& [cx, cz] : {std::pair(x, z), std::pair(x + kTownOnMesaCell, z), std::pair(x, z + kTownOnMesaCell),
                                     std::pair(x + kTownOnMesaCell, z + kTownOnMesaCell)}) {
            float* position = data.m_Positions + data.m_PositionsWritten;
            position[0] = cx;
            position[1] = 0.0f;
            position[2] = cz;
            data.m_PositionsWritten += 3;
            data.m_Colours[data.m_ColoursWritten++] = kTownOnMesaGround;
        }
    midp::ReferenceCountedPointer<::m3g::Mesh> mesh(data.CreateMesh(nullptr, nullptr));
    if (mesh) {
        mesh->GetAppearance(0)->SetLayer(kTownOnMesaGroundLayer);
        mesh->GetAppearance(0)->GetPolygonMode()->SetCulling(::m3g::PolygonMode::CULL_NONE);
    }
    return mesh;
}

// The first root of a scene file, numbered as the game numbers it; a new
// copy at every call.
midp::ReferenceCountedPointer<::m3g::Node> TownOnMesaLoad(const std::string& path)
{
    qf::m3g::ObjectCache cache;
    qf::m3g::Loader loader(cache);
    const qf::m3g::Object3DVector roots = loader.Load(CString(("@" + path).c_str()), true);
    if (roots.size() != 1)
        return nullptr;
    ResourceManager::ApplyUserIDs(roots[0].get());
    return ::m3g::m3g_cast<::m3g::Node>(roots[0].get());
}

// The town-map trees: each placed object shows its published model under
// its model's root, which stands where the object stands.
class TownOnMesaScene final : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return true; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol id,
                            ObjectRecord record, bool) override
    {
        const ObjectType* definition = ObjectFactory::GetInstance()->GetObjectType(type);
        if (!definition)
            return nullptr;
        qf::Ref<MapObject> object(new MapObject(type, id));
        object->SetObjectType(definition);
        object->SetRecord(record);
        object->SetFacing(facing);
        object->SetPos(position);
        midp::ReferenceCountedPointer<Model> model(new Model());
        ::m3g::Group* root = static_cast<::m3g::Group*>(model->GetNode());
        if (definition->m_Mesh)
            if (midp::ReferenceCountedPointer<::m3g::Node> shown =
                    TownOnMesaLoad(std::string(ZT_PUBLISHED_CONTENT_DIR "/models/") + definition->m_Mesh->c_str()))
                root->AddChild(shown.get());
        root->SetTranslation(position.getX(), position.getY(), position.getZ());
        object->SetModel(model.get());
        m_Models.push_back(model);
        m_Objects.push_back(object);
        return object.get();
    }

    std::vector<midp::ReferenceCountedPointer<Model>> m_Models;
    std::vector<qf::Ref<MapObject>> m_Objects;
};

class HouseExternalMeshOnMesa : public test::PublishedModelsFrameTest {
protected:
    void SetUp() override
    {
        test::PublishedModelsFrameTest::SetUp();
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(test::LoadPublishedObjectTypes(*m_Factory, "/published"));
        m_Surfaces = std::make_unique<SurfaceData>();
        m_Surfaces->AddDatabase(CString("/published/data/surfaces.sb"));
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
    }
    void TearDown() override
    {
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        m_Exteriors.clear();
        m_Batcher.Clear();
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        m_Surfaces.reset();
        m_Factory.reset();
        test::PublishedModelsFrameTest::TearDown();
    }

    std::unique_ptr<ObjectFactory> m_Factory;
    std::unique_ptr<SurfaceData> m_Surfaces;
    TownOnMesaScene m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    MeshBatcher m_Batcher{0, -10};
    std::vector<std::unique_ptr<HouseExternalMesh>> m_Exteriors;
};

TEST_F(HouseExternalMeshOnMesa, TheSmallTownsThreeHousesWithShadowsPoolsAndTrees)
{
    const midp::ReferenceCountedPointer<::m3g::Node> townNode =
        TownOnMesaLoad(ZT_FIXTURES_DIR "/town-small/models/town_small.m3g");
    ::m3g::Group* town = townNode ? ::m3g::m3g_cast<::m3g::Group>(townNode.get()) : nullptr;
    ASSERT_NE(town, nullptr);
    std::vector<midp::ReferenceCountedPointer<::m3g::Node>> plots;
    MeshUtil::GetLocatorsByName(town, plots, Symbol("USERID_NODE_FRIEND_HOUSE"));
    ASSERT_EQ(plots.size(), 3u);

    std::ifstream file(ZT_FIXTURES_DIR "/town-small/data/town_houses.sb", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    serialization::Database database;
    MemoryInputStream input(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(!bytes.empty() && database.Load(input));
    const serialization::Array houses = database.GetRoot().GetArray("houses");
    ASSERT_EQ(houses.Size(), 3);

    // Each house where its building puts it: at the plot's walk-to point,
    // facing the way the plot faces.
    std::vector<std::shared_ptr<HouseRecord>> records;
    for (int i = 0; i < 3; ++i) {
        ::m3g::Node* walkTo = MeshUtil::FindFirstLocator(plots[size_t(i)].get(), Symbol("USERID_NODE_WALK_TO"));
        ASSERT_NE(walkTo, nullptr);
        ::m3g::Transform transform;
        ASSERT_TRUE(walkTo->GetTransformTo(town, &transform));
        const Matrix4& matrix = transform.GetMatrix();
        auto record = std::make_shared<HouseRecord>(houses.GetObject(i));
        record->SetTownX(int(std::lround(matrix.getTranslation().getX())));
        record->SetTownZ(int(std::lround(matrix.getTranslation().getZ())));
        record->SetTownRot(Facing::FacingToRotation(Facing::GetFacingFromVector(matrix.getCol2().getXYZ())));
        m_Exteriors.push_back(std::make_unique<HouseExternalMesh>(record, &m_Batcher));
        records.push_back(record);
    }
    // The buildings' models face along another axis than the map: the
    // first two plots turn their houses a quarter back, the third half round.
    EXPECT_EQ(records[0]->GetTownRot(), -90);
    EXPECT_EQ(records[1]->GetTownRot(), 0);
    EXPECT_EQ(records[2]->GetTownRot(), -180);
    for (const std::unique_ptr<HouseExternalMesh>& exterior : m_Exteriors) {
        exterior->ApplyDayNightTint(0xFFFFFFFFu, &m_Batcher);
        EXPECT_TRUE(exterior->GetRoofSubmesh() && exterior->GetWallSubmesh() && exterior->GetShadowSubmesh() &&
                    exterior->GetPoolSubmesh() && exterior->GetWaterSubmesh() && exterior->GetPavingSubmesh());
    }
    EXPECT_EQ(m_Scene.m_Objects.size(), 4u);

    // The town's own ground gives way to a ground open over the pools and
    // their paving, which lie in and on it.
    std::vector<std::vector<float>> open;
    for (const std::shared_ptr<HouseRecord>& record : records) {
        const float angle = float(record->GetTownRot()) * float(M_PI) / 180.0f;
        Matrix4 town = Matrix4::rotationY(angle);
        town.setTranslation(Vector3(float(record->GetTownX()), 0.0f, float(record->GetTownZ())));
        for (int i = 0; i < record->GetPoolCount(); ++i) {
            const Footprint ring = record->GetPool(i)->GetFootprint().GetExpanded(1);
            const Vector3 a = (town * Point3(32.0f * float(ring.m_X), 0.0f, 32.0f * float(ring.m_Z))).getXYZ();
            const Vector3 b = (town * Point3(32.0f * float(ring.m_X + ring.m_Width), 0.0f,
                                             32.0f * float(ring.m_Z + ring.m_Depth)))
                                  .getXYZ();
            open.push_back({std::min(a.getX(), b.getX()), std::min(a.getZ(), b.getZ()), std::max(a.getX(), b.getX()),
                            std::max(a.getZ(), b.getZ())});
        }
    }
    ASSERT_EQ(open.size(), 3u);
    ::m3g::Node* townGround = MeshUtil::FindFirstLocator(town, Symbol("town_ground"));
    ASSERT_NE(townGround, nullptr);
    townGround->SetRenderingEnable(false);
    const midp::ReferenceCountedPointer<::m3g::Mesh> ground = TownOnMesaGround(open);
    ASSERT_TRUE(ground);

    // The town and its trees as a world, seen from above the south, with
    // the ground and the batched houses.
    midp::ReferenceCountedPointer<::m3g::World> world(new ::m3g::World());
    world->AddChild(town);
    for (const midp::ReferenceCountedPointer<Model>& model : m_Scene.m_Models)
        world->AddChild(model->GetNode());
    auto* camera = new ::m3g::Camera();
    camera->SetParallel(620.0f, float(kTownOnMesaWidth) / float(kTownOnMesaHeight), 1.0f, 4000.0f);
    const Vectormath::Aos::Quat view = Vectormath::Aos::Quat::rotationY(-25.0f * float(M_PI) / 180.0f) *
                                       Vectormath::Aos::Quat::rotationX(-50.0f * float(M_PI) / 180.0f);
    const Vector3 eye = Vector3(-20.0f, 0.0f, 20.0f) - rotate(view, Vector3(0.0f, 0.0f, -1.0f)) * 1500.0f;
    camera->SetTranslation(eye.getX(), eye.getY(), eye.getZ());
    camera->SetOrientation(view);
    world->AddChild(camera);
    world->SetActiveCamera(camera);
    midp::ReferenceCountedPointer<::m3g::Background> background(new ::m3g::Background());
    background->SetColor(int(0xFF4060A0u));
    world->SetBackground(background.get());

    Open(kTownOnMesaWidth, kTownOnMesaHeight);
    ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
    m_Renderer->Bind(m_Frame);
    ::m3g::Transform cameraToWorld;
    ASSERT_TRUE(camera->GetTransformTo(world.get(), &cameraToWorld));
    m_Renderer->SetCamera(camera, &cameraToWorld);
    m_Renderer->Clear(background.get());
    // One list, sorted by layer as the town map's frame is: the ground and
    // the pools below, the shadows blended over them, then the buildings,
    // roads and trees.
    ::m3g::RenderNodeList list;
    m_Renderer->CompileRenderableNodeList(world.get(), list);
    // The list keeps the transform's address until it is drawn.
    const Matrix4 identity = Matrix4::identity();
    m_Renderer->AddToRenderNodeList(list, *ground, identity, 0, nullptr);
    m_Batcher.OnRender(list);
    m_Renderer->Render(list);
    const qf::m3g::FramePixels pixels = EndFrame();
    ASSERT_EQ(pixels.m_Width, kTownOnMesaWidth);

    // Read-back pixels are 0xRRGGBBAA.
    const auto channel = [&pixels](int x, int y, int shift) { return int((pixels.GetPixel(x, y) >> shift) & 0xFFu); };
    const auto red = [&](int x, int y) { return channel(x, y, 24); };
    const auto green = [&](int x, int y) { return channel(x, y, 16); };
    const auto blue = [&](int x, int y) { return channel(x, y, 8); };
    // Open ground far from the houses, and the same ground in the two-storey
    // house's shadow: 102 of 255 black over it.
    EXPECT_EQ(pixels.GetPixel(20, 70) >> 8, 0x60A050u);
    EXPECT_NEAR(green(175, 106), 0xA0 * 153 / 255, 2);
    EXPECT_NEAR(red(175, 106), 0x60 * 153 / 255, 2);
    // Each house's pool shows its water, blue over the blue insides.
    for (const auto& [x, y] : {std::pair(90, 137), std::pair(200, 88), std::pair(141, 39)})
        EXPECT_GT(blue(x, y), red(x, y) + 60) << "the water at " << x << "," << y;
    // The L's roof is the red tile, the two-storey house's the grey slate.
    EXPECT_GT(red(100, 100), 2 * green(100, 100));
    EXPECT_LT(std::abs(red(170, 53) - blue(170, 53)), 20);
    EXPECT_LT(red(170, 53), 0x60);
    // A cherry tree's blossom and the fir's needles.
    EXPECT_GT(red(187, 107), 0xC0);
    EXPECT_GT(blue(187, 107), 0xC0);
    EXPECT_GT(green(119, 124), red(119, 124) + 50);

    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/world/live/testdata/gl-references/SmallTownHouseExteriors.png"));
}

} // namespace
} // namespace qf::app
