// The world's render pass and day-night tint: which placed objects are in
// view and drawn, the tint blended from the location's fog stages, its
// period and forcing, what applying it reaches, and the developer switch
// that leaves only the background.
#include "world/live/ZebWorld.h"

#include "house/gen/mesh/MeshData.h"
#include "house/live/House.h"
#include "world/live/PublishedObjectTypesTestSupport.h"
#include "house/live/HouseExternalMesh.h"
#include "house/live/MeshCompactor.h"
#include "house/live/RoomWall.h"
#include "savegame/DefinitionsTestSupport.h"
#include "savegame/LocationData.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/LotHouseTestSupport.h"
#include "world/live/MapObject.h"
#include "world/model/MeshUtil.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"
#include "world/model/ModelTestSupport.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector4;

// A mesh that counts the pass's PreRender: the pass runs it once for each
// render-list entry, so the count says what was collected.
class RenderCountingMesh : public ::m3g::Mesh {
public:
    RenderCountingMesh(::m3g::VertexBuffer* vertices, ::m3g::IndexBuffer* indices, ::m3g::Appearance* appearance)
        : ::m3g::Mesh(vertices, indices, appearance)
    {
    }
    using ::m3g::Mesh::PreRender;
    void PreRender(const ::m3g::Transform* cameraToWorld, const ::m3g::Transform* worldToCamera) override
    {
        ++m_PreRenders;
        ::m3g::Mesh::PreRender(cameraToWorld, worldToCamera);
    }
    int m_PreRenders = 0;
};

// A triangle of side 20 about the origin, with or without positions (a
// model without them has no valid mesh box).
RenderCountingMesh* MakeCountingMesh(bool withPositions)
{
    auto* vertices = new ::m3g::VertexBuffer();
    if (withPositions) {
        const float points[9] = {-10.0f, 0.0f, -10.0f, 10.0f, 0.0f, -10.0f, 0.0f, 20.0f, 10.0f};
        auto* positions = new ::m3g::VertexArray(3, 3, ::m3g::VertexArray::FLOAT);
        positions->Set(0, 3, points);
        const float bias[3] = {0.0f, 0.0f, 0.0f};
        vertices->SetPositions(positions, 1.0f, bias);
    }
    midp::array<unsigned short> indices(3);
    for (int i = 0; i < 3; ++i)
        indices[i] = static_cast<unsigned short>(i);
    return new RenderCountingMesh(vertices, new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, 1, indices, true),
                                  new ::m3g::Appearance());
}

// A placed object that counts what the pass and the tint ask of it; as the
// object's model work does, refreshing the model places its meshes.
class RenderTestObject : public MapObject {
public:
    using MapObject::MapObject;
    void UpdateModel() override
    {
        ++m_ModelUpdates;
        if (Model* model = GetModel())
            MeshUtil::UpdateWorldTransform(model->GetNode(), Matrix4::translation(Vectormath::Aos::Vector3(GetPos())));
    }
    void UpdateInView() override
    {
        ++m_PersonDecisions;
        SetInView(true);
    }
    void UpdateTint() override { ++m_TintUpdates; }

    int m_ModelUpdates = 0;
    int m_PersonDecisions = 0;
    int m_TintUpdates = 0;
};

// The registered scene: its objects in order, the frustum and the minute.
class RenderTestScene final : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    gamecamera::Frustum GetCameraFrustum() const override { return m_Frustum; }
    int GetGameTime() const override { return m_Minute; }
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        for (const qf::Ref<RenderTestObject>& object : m_Objects)
            visit(*object);
    }

    ZebWorld* m_World = nullptr;
    gamecamera::Frustum m_Frustum;
    int m_Minute = 720;
    std::vector<qf::Ref<RenderTestObject>> m_Objects;
};

// The world with what preparation builds open to the test.
class RenderTestWorld : public ZebWorld {
public:
    using ZebWorld::m_AdditiveSubMeshes;
    using ZebWorld::m_AdditiveVisuals;
    using ZebWorld::m_MeshCompactor;
    using ZebWorld::m_TintedVisuals;
    using ZebWorld::m_Visuals;
    using ZebWorld::m_World;
};

// A frustum that takes everything with -100 <= x <= 100: the other planes
// are zero and accept every point.
gamecamera::Frustum RenderPassSlabFrustum()
{
    gamecamera::Frustum frustum;
    frustum.SetPlane(gamecamera::Frustum::kLeft, Vector4(1.0f, 0.0f, 0.0f, 100.0f));
    frustum.SetPlane(gamecamera::Frustum::kRight, Vector4(-1.0f, 0.0f, 0.0f, 100.0f));
    return frustum;
}

class ZebWorldRenderTest : public ::m3g::test::MesaFrameTest {
protected:
    void SetUp() override
    {
        Open(32, 32);
        m_RendererBefore = ::m3g::Renderer::GetApplicationRenderer();
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        m_Scene.m_World = &m_World;
        m_Scene.m_Frustum = RenderPassSlabFrustum();
        IPlacedObjectScene::SetCurrent(&m_Scene);
        // The shipped types: the road path is known by its type.
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(test::LoadPublishedObjectTypes(*m_Factory, "/content_render"));
        // A room with its walls, and a road path that gives the lot its
        // grass.
        const std::shared_ptr<HouseRecord> record = m_Records.Record("HOUSE_RENDER_TEST");
        record->AddRoom(Footprint(0, -2, -2, 4, 4), Symbol(), Symbol());
        record->AddObject(Symbol("OBJECT_ROAD_PATH"), Tile(0, 8, 0), 0);
        m_House = std::make_shared<House>(record, &m_World);
        m_World.AddTownHouse({Symbol("HOUSE_RENDER_TEST"), Symbol(), nullptr, m_House});
        m_World.PrepareWorldHouse(Symbol("HOUSE_RENDER_TEST"));
        ASSERT_EQ(m_World.GetHouse(), m_House);
    }

    // Marks every wall for a rebuild; the walls that are still dirty after.
    void DirtyEveryWall()
    {
        for (const House::WallPointer& wall : m_House->GetWalls())
            wall->RefreshGeometry();
    }
    size_t DirtyWalls() const
    {
        size_t dirty = 0;
        for (const House::WallPointer& wall : m_House->GetWalls())
            dirty += wall->IsDirty() ? 1 : 0;
        return dirty;
    }
    void TearDown() override
    {
        ZebWorld::s_DontRenderWorld3D = false;
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        ::m3g::Renderer::SetApplicationRenderer(m_RendererBefore);
        m_Scene.m_Objects.clear();
        m_Models.clear();
        m_World.SetHouse(nullptr);
        m_World.ClearTownHouses();
        m_House.reset();
        m_Factory.reset();
        VFS::GetVFS()->Clear();
        ::m3g::test::MesaFrameTest::TearDown();
    }

    struct Made {
        RenderTestObject* m_Object;
        RenderCountingMesh* m_Mesh;
    };
    // An object at the point with the flags; with a model over one counting
    // mesh unless `model` is false.
    Made AddObject(const Point3& at, uint32_t flags, bool model = true, bool meshBox = true)
    {
        qf::Ref<RenderTestObject> object(new RenderTestObject(Symbol("OBJECT_RENDER_TEST"), Symbol()));
        object->SetPos(at);
        object->SetObjectFlags(flags);
        RenderCountingMesh* mesh = nullptr;
        if (model) {
            midp::ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
            mesh = MakeCountingMesh(meshBox);
            root->AddChild(mesh);
            midp::ReferenceCountedPointer<Model> built(new Model());
            built->AssembleObject(root.get(), false, false);
            built->CalculateBoundingBox(Matrix4::identity());
            EXPECT_EQ(built->IsMeshBoxValid(), meshBox);
            object->SetModel(built.get());
            m_Models.push_back(built);
        }
        m_Scene.m_Objects.push_back(object);
        return {object.get(), mesh};
    }

    // Declared first: the records outlive the house the world holds.
    test::LotHouseRecords m_Records;
    std::unique_ptr<ObjectFactory> m_Factory;
    RenderTestWorld m_World;
    RenderTestScene m_Scene;
    std::shared_ptr<House> m_House;
    std::vector<midp::ReferenceCountedPointer<Model>> m_Models;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    ::m3g::Renderer* m_RendererBefore = nullptr;
};

TEST_F(ZebWorldRenderTest, InViewRulesDecideWhichObjectsAreRefreshedAndDrawn)
{
    constexpr uint32_t kMoving = 0x800000;
    struct Case {
        const char* m_What;
        Point3 m_At;
        uint32_t m_Flags;
        uint32_t m_Runtime;
        bool m_ForceWalls;
        bool m_InView;
    };
    const Case cases[] = {
        {"on the viewed storey, in the frustum", Point3(0.0f, 0.0f, 0.0f), 0, 0, false, true},
        {"on the viewed storey, outside the frustum", Point3(300.0f, 0.0f, 0.0f), 0, 0, false, false},
        {"one storey up", Point3(0.0f, 96.0f, 0.0f), 0, 0, false, false},
        {"just below storey 1's floor counts as storey 1", Point3(0.0f, 80.0f, 0.0f), 0, 0, false, false},
        {"just below where storey 1 begins stays on the viewed storey", Point3(0.0f, 79.99f, 0.0f), 0, 0, false,
         true},
        {"a storey below the viewed one", Point3(0.0f, -96.0f, 0.0f), 0, 0, false, true},
        {"far above every storey", Point3(0.0f, 3.0e11f, 0.0f), 0, 0, false, false},
        {"one storey up, a person", Point3(0.0f, 96.0f, 0.0f), MapObject::ObjectZeb, 0, false, true},
        {"one storey up, a person outside the frustum", Point3(300.0f, 96.0f, 0.0f), MapObject::ObjectZeb, 0, false,
         false},
        {"one storey up, moved by build mode", Point3(0.0f, 96.0f, 0.0f), 0, kMoving, false, true},
        {"one storey up, walls forced visible", Point3(0.0f, 96.0f, 0.0f), 0, 0, true, true},
        {"one storey up, walls forced, outside the frustum", Point3(300.0f, 96.0f, 0.0f), 0, 0, true, false},
        {"never culled, outside the frustum and upstairs", Point3(300.0f, 96.0f, 0.0f), MapObject::NoCull, 0, false,
         true},
    };
    for (const Case& c : cases) {
        m_Scene.m_Objects.clear();
        m_House->ForceShowWalls(c.m_ForceWalls);
        const Made made = AddObject(c.m_At, c.m_Flags);
        made.m_Object->SetRuntimeFlag(c.m_Runtime, true);
        made.m_Object->SetInView(!c.m_InView);
        m_World.RenderWorld();
        EXPECT_EQ(made.m_Object->IsInView(), c.m_InView) << c.m_What;
        EXPECT_EQ(made.m_Object->m_ModelUpdates, c.m_InView ? 1 : 0) << c.m_What;
        EXPECT_EQ(made.m_Mesh->m_PreRenders, c.m_InView ? 1 : 0) << c.m_What;
        EXPECT_TRUE(m_World.GetRenderList().empty()) << c.m_What;
    }
}

// The pass may keep an object's in-view answer from frame to frame: every
// move of the object, change of its box or of the camera's planes, and a
// decision set in between still gives the frame's own answer.
TEST_F(ZebWorldRenderTest, InViewFollowsMovesBoxesAndTheCameraFromFrameToFrame)
{
    const Made made = AddObject(Point3(0.0f, 0.0f, 0.0f), 0);
    MapObject& object = *made.m_Object;
    gamecamera::Frustum wide;
    wide.SetPlane(gamecamera::Frustum::kLeft, Vector4(1.0f, 0.0f, 0.0f, 400.0f));
    wide.SetPlane(gamecamera::Frustum::kRight, Vector4(-1.0f, 0.0f, 0.0f, 400.0f));
    struct Step {
        const char* m_What;
        std::function<void()> m_Change;
        bool m_InView;
    };
    const Step steps[] = {
        {"in the frustum", [] {}, true},
        {"the same frame again", [] {}, true},
        {"after the decision was set to out", [&] { object.SetInView(false); }, true},
        {"moved outside", [&] { object.SetPos(Point3(300.0f, 0.0f, 0.0f)); }, false},
        {"the same frame again, outside", [] {}, false},
        {"after the decision was set to in", [&] { object.SetInView(true); }, false},
        {"the camera widened", [&] { m_Scene.m_Frustum = wide; }, true},
        {"the camera narrowed again", [&] { m_Scene.m_Frustum = RenderPassSlabFrustum(); }, false},
        {"its cached box set inside",
         [&] { object.SetCachedWorldBox(Point3(-10.0f, 0.0f, -10.0f), Point3(10.0f, 20.0f, 10.0f), false); }, true},
        {"its box marked out of date", [&] { object.MarkBoundsDirty(); }, false},
        {"moved back inside", [&] { object.SetPos(Point3(50.0f, 0.0f, 0.0f)); }, true},
        {"moved outside, its box brought up to date before the frame (as picking does)",
         [&] {
             object.SetPos(Point3(-300.0f, 0.0f, 0.0f));
             Point3 minimum(0.0f);
             Point3 maximum(0.0f);
             object.GetWorldBoundingBox(minimum, maximum);
         },
         false},
    };
    for (const Step& step : steps) {
        step.m_Change();
        m_World.RenderWorld();
        EXPECT_EQ(object.IsInView(), step.m_InView) << step.m_What;
    }
}

TEST_F(ZebWorldRenderTest, ObjectsWithoutAMeshBoxAreSphereTestedByTheirFootprint)
{
    // A 1 x 1 footprint has the radius 32 * sqrt(2) = 45.25: its sphere
    // reaches into the frustum from x = 140 but not from x = 150. A
    // footprint with a side of 0 is not tested: it keeps its last decision.
    struct Case {
        const char* m_What;
        int32_t m_Width, m_Depth;
        float m_X;
        bool m_Before;
        bool m_InView;
    };
    const Case cases[] = {
        {"1 x 1 reaching in", 1, 1, 140.0f, false, true},
        {"1 x 1 beyond reach", 1, 1, 150.0f, true, false},
        {"0 x 1 far away keeps in view", 0, 1, 1000.0f, true, true},
        {"0 x 1 at the centre keeps out of view", 0, 1, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        m_Scene.m_Objects.clear();
        ObjectType type;
        type.m_FootprintWidth = c.m_Width;
        type.m_FootprintHeight = c.m_Depth;
        const Made made = AddObject(Point3(c.m_X, 0.0f, 0.0f), 0, true, false);
        made.m_Object->SetObjectType(&type);
        made.m_Object->SetInView(c.m_Before);
        m_World.RenderWorld();
        EXPECT_EQ(made.m_Object->IsInView(), c.m_InView) << c.m_What;
        m_Scene.m_Objects.clear();
    }
}

TEST_F(ZebWorldRenderTest, AtmosphereObjectsModelLessObjectsAndTownBuildingsAreNotDrawnObjectByObject)
{
    const Made atmosphere = AddObject(Point3(0.0f, 0.0f, 0.0f), MapObject::AtmosphereLayer);
    atmosphere.m_Object->SetInView(false);
    const Made modelLess = AddObject(Point3(0.0f, 0.0f, 0.0f), 0, false);
    modelLess.m_Object->SetInView(false);
    // A town-map building assembled from the scene's nodes, outside the
    // frustum: in view, but drawn with the compacted scenery.
    const Made building = AddObject(Point3(300.0f, 0.0f, 0.0f), 0, false);
    midp::ReferenceCountedPointer<::m3g::Group> node(new ::m3g::Group());
    node->AddChild(MakeCountingMesh(true));
    midp::ReferenceCountedPointer<Model> buildingModel(new Model());
    buildingModel->AssembleMacromap(node.get(), nullptr, nullptr);
    ASSERT_TRUE(buildingModel->IsMacromapAssembled());
    building.m_Object->SetModel(buildingModel.get());

    m_World.RenderWorld();
    EXPECT_FALSE(atmosphere.m_Object->IsInView());
    EXPECT_EQ(atmosphere.m_Object->m_ModelUpdates, 0);
    EXPECT_EQ(atmosphere.m_Mesh->m_PreRenders, 0);
    EXPECT_FALSE(modelLess.m_Object->IsInView());
    EXPECT_EQ(modelLess.m_Object->m_ModelUpdates, 0);
    EXPECT_TRUE(building.m_Object->IsInView());
    EXPECT_EQ(building.m_Object->m_ModelUpdates, 0);
    EXPECT_EQ(static_cast<RenderCountingMesh*>(node->GetChild(0))->m_PreRenders, 0);
    building.m_Object->SetModel(nullptr);
}

TEST_F(ZebWorldRenderTest, HiddenMeshesOfAnInViewModelAreNotDrawn)
{
    // Whatever hides a mesh on its line of ancestors, in the model or above
    // its root, keeps it out of the list; its object stays in view.
    enum Hidden { kNothing, kMesh, kRoot, kAboveRoot };
    struct Case {
        const char* name;
        Hidden hidden;
        int preRenders;
    };
    const Case cases[] = {
        {"nothing hidden", kNothing, 1},
        {"the mesh", kMesh, 0},
        {"the model's root", kRoot, 0},
        {"a group holding the root", kAboveRoot, 0},
    };
    for (const Case& c : cases) {
        m_Scene.m_Objects.clear();
        const Made made = AddObject(Point3(0.0f, 0.0f, 0.0f), 0);
        ::m3g::Node* root = made.m_Object->GetModel()->GetNode();
        midp::ReferenceCountedPointer<::m3g::Group> holder(new ::m3g::Group());
        holder->AddChild(root);
        if (c.hidden == kMesh)
            made.m_Mesh->SetRenderingEnable(false);
        else if (c.hidden == kRoot)
            root->SetRenderingEnable(false);
        else if (c.hidden == kAboveRoot)
            holder->SetRenderingEnable(false);
        m_World.RenderWorld();
        EXPECT_TRUE(made.m_Object->IsInView()) << c.name;
        EXPECT_EQ(made.m_Mesh->m_PreRenders, c.preRenders) << c.name;
        holder->RemoveChild(root);
    }
}

TEST_F(ZebWorldRenderTest, ThePassRefreshesTheWallsAndDrawsTheHousesGrassAndTheVisuals)
{
    ASSERT_NE(m_House->GetGrass(), nullptr);
    ASSERT_FALSE(m_House->GetWalls().empty());
    m_World.m_Visuals = new ::m3g::Group();
    RenderCountingMesh* plain = MakeCountingMesh(true);
    m_World.m_Visuals->AddChild(plain);
    // Every frame rebuilds the walls that changed since the last.
    for (int frame = 0; frame < 2; ++frame) {
        DirtyEveryWall();
        m_World.RenderWorld();
        EXPECT_EQ(DirtyWalls(), 0u) << frame;
    }
    // The visuals draw only the plain mesh class: a counting mesh is a
    // class of its own, and nothing of it is collected.
    EXPECT_EQ(plain->m_PreRenders, 0);
    EXPECT_TRUE(m_World.GetRenderList().empty());
}

TEST_F(ZebWorldRenderTest, TownExteriorsShowEachBoxByTheFrustumAndDrawTheirFootpathUnculled)
{
    // The lower box is in view, the upper one beside it is not; the
    // footpath lies outside the frustum and is drawn all the same.
    auto exterior = std::make_shared<HouseExternalMesh>(Point3(-20.0f, 0.0f, -20.0f), Point3(20.0f, 40.0f, 20.0f),
                                                        Point3(400.0f, 40.0f, -20.0f), Point3(440.0f, 80.0f, 20.0f));
    RenderCountingMesh* footPath = MakeCountingMesh(true);
    footPath->SetTranslation(600.0f, 0.0f, 0.0f);
    exterior->SetFootPathMesh(std::make_unique<HouseFootPathMesh>(footPath));
    m_World.AddTownHouse({Symbol("HOUSE_TOWN_EXTERIOR"), Symbol(), exterior, nullptr});
    m_World.PrepareWorldMacromap(false, false);
    m_World.RenderWorld();
    EXPECT_TRUE(exterior->IsBoxVisible(0));
    EXPECT_FALSE(exterior->IsBoxVisible(1));
    EXPECT_EQ(footPath->m_PreRenders, 1);
}

TEST_F(ZebWorldRenderTest, DontRenderWorld3DLeavesOnlyTheWorldsBackground)
{
    const Made made = AddObject(Point3(0.0f, 0.0f, 0.0f), 0);
    // A world as preparation makes it: its background and its camera, here
    // looking straight down at the lot's grass from 400 above.
    m_World.m_World = new ::m3g::World();
    midp::ReferenceCountedPointer<::m3g::Background> background(new ::m3g::Background());
    background->SetColor(int(0xFF204060u));
    m_World.m_World->SetBackground(background.get());
    auto* camera = new ::m3g::Camera();
    camera->SetPerspective(60.0f, 1.0f, 1.0f, 1000.0f);
    camera->SetTranslation(0.0f, 400.0f, 0.0f);
    camera->SetOrientation(-90.0f, 1.0f, 0.0f, 0.0f);
    m_World.m_World->AddChild(camera);
    m_World.m_World->SetActiveCamera(camera);
    for (const bool off : {true, false}) {
        ZebWorld::s_DontRenderWorld3D = off;
        DirtyEveryWall();
        m_Renderer->Bind(m_Frame);
        m_World.RenderWorld();
        const qf::m3g::FramePixels pixels = EndFrame();
        // Read back as RGBA.
        EXPECT_EQ(pixels.GetPixel(4, 4) == 0x204060FFu, off) << std::hex << pixels.GetPixel(4, 4);
        EXPECT_EQ(made.m_Object->m_ModelUpdates, off ? 0 : 1);
        EXPECT_EQ(DirtyWalls() == m_House->GetWalls().size(), off) << "walls rebuilt only by the pass";
    }
}

// ---- Day-night tint ---------------------------------------------------------

class ZebWorldTintTest : public test::DefinitionTablesTest {
protected:
    using FogStage = LocationData::Location::FogStage;

    void SetUp() override
    {
        test::DefinitionTablesTest::SetUp();
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        m_Scene.m_World = &m_World;
        IPlacedObjectScene::SetCurrent(&m_Scene);
        m_LocationsBefore = LocationData::m_Instance;
    }
    void TearDown() override
    {
        LocationData::m_Instance = m_LocationsBefore;
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        test::DefinitionTablesTest::TearDown();
    }

    // Ships the tint location with these stages under `name` and makes it
    // the game's table.
    void ShipStages(const char* name, const std::vector<FogStage>& stages)
    {
        serialization::Database database;
        serialization::Array array = test::MakeRecords(database.GetRoot(), "locations", 1);
        serialization::Object location = array.GetOrCreateObject(0);
        location.Set("locationid", Symbol("LOCATION_BRIARCOMBE"));
        if (!stages.empty()) {
            serialization::Array list = test::MakeRecords(location, "fogStages", int(stages.size()));
            for (size_t i = 0; i < stages.size(); ++i) {
                serialization::Object stage = list.GetOrCreateObject(int(i));
                stage.Set<int32_t>("time", stages[i].m_Time);
                stage.Set<int32_t>("colour", stages[i].m_Colour);
                stage.Set<int32_t>("tint", stages[i].m_Tint);
            }
        }
        Ship(name, database);
        m_Locations = std::make_unique<LocationData>(CString((std::string("/published/data/") + name + ".sb").c_str()));
        LocationData::m_Instance = m_Locations.get();
    }

    // Declared first: the records outlive the house the world holds.
    test::LotHouseRecords m_Records;
    RenderTestWorld m_World;
    RenderTestScene m_Scene;
    std::unique_ptr<LocationData> m_Locations;
    LocationData* m_LocationsBefore = nullptr;
    IPlacedObjectScene* m_SceneBefore = nullptr;
};

TEST_F(ZebWorldTintTest, TwoStagesBlendAcrossMidnightChannelByChannel)
{
    // Stage A at 360, stage B at 1200; the alpha bytes stay, the others
    // move. Between B and A the blend wraps past midnight.
    ShipStages("locations", {{360, int32_t(0x80C8C8C8u), int32_t(0xFF000000u)},
                             {1200, int32_t(0x80000000u), int32_t(0xFF3D3D3Du)}});
    struct Case {
        int m_Minute;
        uint32_t m_Tint;
        uint32_t m_Colour;
        bool m_Night;
    };
    const Case cases[] = {
        // From B (taken as -240) to A, x = 340 / 600: 61 - 34.6 and 0 + 113.3.
        {100, 0xFF1A1A1Au, 0x80717171u, true},
        // From B to A (taken as 1800), x = 100 / 600: 61 - 10.2 and 33.3.
        {1300, 0xFF323232u, 0x80212121u, true},
        // From A to B, x = 140 / 840: 0 + 10.2 and 200 - 33.3.
        {500, 0xFF0A0A0Au, 0x80A6A6A6u, false},
        // On a stage: its own colours.
        {360, 0xFF000000u, 0x80C8C8C8u, true},
        {1200, 0xFF3D3D3Du, 0x80000000u, true},
    };
    for (const Case& c : cases) {
        m_Scene.m_Minute = c.m_Minute;
        m_World.CalcDayNightTint();
        EXPECT_EQ(m_World.GetTint(), c.m_Tint) << c.m_Minute;
        EXPECT_EQ(m_World.GetStageColour(), c.m_Colour) << c.m_Minute;
        EXPECT_EQ(m_World.IsNight(), c.m_Night) << c.m_Minute;
    }
}

TEST_F(ZebWorldTintTest, OneStageGivesItsColoursAllDayAndNightFollowsTheClock)
{
    ShipStages("locations", {{600, 0x11223344, 0x55667788}});
    struct Case {
        int m_Minute;
        bool m_Night;
    };
    const Case cases[] = {{0, true}, {360, true}, {361, false}, {600, false}, {1139, false}, {1140, true}, {1439, true}};
    for (const Case& c : cases) {
        m_Scene.m_Minute = c.m_Minute;
        m_World.CalcDayNightTint();
        EXPECT_EQ(m_World.GetTint(), 0x55667788u) << c.m_Minute;
        EXPECT_EQ(m_World.GetStageColour(), 0x11223344u) << c.m_Minute;
        EXPECT_EQ(m_World.IsNight(), c.m_Night) << c.m_Minute;
    }
}

TEST_F(ZebWorldTintTest, WithoutStagesTheTintIsOpaqueWhiteAndTheStageColourStays)
{
    ShipStages("locations", {{600, 0x11223344, 0x55667788}});
    m_Scene.m_Minute = 700;
    m_World.CalcDayNightTint();
    ShipStages("locations_without_stages", {});
    m_Scene.m_Minute = 1300;
    EXPECT_TRUE(m_World.CalcDayNightTint());
    EXPECT_EQ(m_World.GetTint(), 0xFFFFFFFFu);
    EXPECT_EQ(m_World.GetStageColour(), 0x11223344u);
    EXPECT_TRUE(m_World.IsNight());
    EXPECT_FALSE(m_World.CalcDayNightTint());
}

TEST_F(ZebWorldTintTest, TheTintIsRecomputedEvery750MsAndAppliedWhenChangedOrForced)
{
    ShipStages("locations", {{360, 0, int32_t(0xFF000000u)}, {1200, 0, int32_t(0xFF3D3D3Du)}});
    qf::Ref<RenderTestObject> object(new RenderTestObject(Symbol("OBJECT_RENDER_TEST"), Symbol()));
    m_Scene.m_Objects.push_back(object);
    struct Step {
        const char* m_What;
        int m_Minute;
        int32_t m_Ms;
        bool m_Force;
        int m_Applied;
        int32_t m_Timer;
    };
    const Step steps[] = {
        {"the first frame: the timer runs out and the tint changed", 500, 1, false, 1, 750},
        {"within the period nothing is recomputed", 600, 749, false, 1, 1},
        {"at 0 the period has not run out", 600, 1, false, 1, 0},
        {"past it: recomputed, changed, applied", 600, 1, false, 2, 750},
        {"forced within the period: applied though unchanged", 600, 10, true, 3, 750},
        {"a period later, unchanged: not applied", 600, 751, false, 3, 750},
    };
    for (const Step& step : steps) {
        m_Scene.m_Minute = step.m_Minute;
        m_World.SetForceTint(step.m_Force);
        m_World.UpdateDayNightTint(step.m_Ms);
        EXPECT_EQ(object->m_TintUpdates, step.m_Applied) << step.m_What;
        EXPECT_EQ(m_World.GetTintTimer(), step.m_Timer) << step.m_What;
        EXPECT_FALSE(m_World.GetForceTint()) << step.m_What;
    }
}

TEST_F(ZebWorldTintTest, ApplyingReachesTheHouseObjectsScenerySubmeshesAndNightLights)
{
    const std::shared_ptr<House> house = m_Records.NewHouse(m_World, "HOUSE_RENDER_TEST");
    m_World.AddTownHouse({Symbol("HOUSE_RENDER_TEST"), Symbol(), nullptr, house});
    m_World.PrepareWorldHouse(Symbol("HOUSE_RENDER_TEST"));
    qf::Ref<RenderTestObject> object(new RenderTestObject(Symbol("OBJECT_RENDER_TEST"), Symbol()));
    m_Scene.m_Objects.push_back(object);
    // Scenery of two meshes, the second the additive light.
    m_World.m_TintedVisuals = new ::m3g::Group();
    ::m3g::Mesh* ground = test::AddMesh(m_World.m_TintedVisuals.get(), "ground", {0, 0, 0, 1, 0, 0, 0, 0, 1},
                                        {test::MakeAppearance()});
    ::m3g::Mesh* light = test::AddMesh(m_World.m_TintedVisuals.get(), "light", {0, 0, 0, 1, 0, 0, 0, 0, 1},
                                       {test::MakeAppearance()});
    m_World.m_AdditiveVisuals = light;
    // Each a triangle, so that the compactor merges both.
    for (::m3g::Mesh* mesh : {ground, light}) {
        midp::array<unsigned short> triangle(3);
        for (int i = 0; i < 3; ++i)
            triangle[i] = static_cast<unsigned short>(i);
        mesh->GetSubmesh(0)->SetIndexBuffer(new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, 1, triangle, true));
    }
    m_World.m_MeshCompactor = std::make_unique<MeshCompactor>(m_World.m_TintedVisuals.get(), false);
    m_World.m_MeshCompactor->CollectSubMeshes(light, nullptr, m_World.m_AdditiveSubMeshes);
    ASSERT_EQ(m_World.m_AdditiveSubMeshes.size(), 1u);
    ShipStages("locations", {{0, 0, int32_t(0xFF405060u)}});

    struct Case {
        int m_Minute;
        bool m_Night;
    };
    for (const Case& c : {Case{1300, true}, Case{720, false}}) {
        m_Scene.m_Minute = c.m_Minute;
        m_World.CalcDayNightTint();
        m_World.ApplyDayNightTint();
        // The world keeps red in the low byte; the house takes ARGB.
        ASSERT_EQ(m_World.GetTint(), 0xFF405060u);
        EXPECT_EQ(house->GetExteriorTint(), 0xFF605040u) << c.m_Minute;
        EXPECT_EQ(object->m_TintUpdates, c.m_Night ? 1 : 2);
        float colour[4];
        static_cast<::m3g::Appearance*>(ground->GetAppearance(0))->GetColor(colour);
        EXPECT_FLOAT_EQ(colour[0], 0x40 / 255.0f) << c.m_Minute;
        EXPECT_FLOAT_EQ(colour[2], 0x60 / 255.0f) << c.m_Minute;
        EXPECT_EQ(light->GetRenderingEnable(), c.m_Night) << c.m_Minute;
        const MeshCompactor::SourceRecord* lit = m_World.m_MeshCompactor->FindRecord(m_World.m_AdditiveSubMeshes[0]);
        const MeshCompactor::SourceRecord* floor = m_World.m_MeshCompactor->FindRecord({ground->GetSubmesh(0), nullptr});
        ASSERT_TRUE(lit && floor);
        EXPECT_EQ(!lit->m_Hidden, c.m_Night) << c.m_Minute;
        EXPECT_FALSE(floor->m_Hidden) << c.m_Minute;
        EXPECT_EQ(ModelManager::GetInstance()->GetNightTextures(), c.m_Night) << c.m_Minute;
    }
}

TEST_F(ZebWorldTintTest, OnTheTownMapTheExteriorsTakeTheTintAndTheWaterScrolls)
{
    auto exterior = std::make_shared<HouseExternalMesh>(Point3(0.0f), Point3(32.0f));
    m_World.AddTownHouse({Symbol("HOUSE_RENDER_TEST"), Symbol(), exterior, nullptr});
    m_World.PrepareWorldMacromap(false, false);
    ShipStages("locations", {{0, 0, int32_t(0xFF102030u)}});
    m_World.CalcDayNightTint();
    m_World.ApplyDayNightTint();
    // The world keeps red in the low byte; the exteriors take ARGB.
    ASSERT_EQ(m_World.GetTint(), 0xFF102030u);
    EXPECT_EQ(exterior->GetTint(), 0xFF302010u);
    // The town's water is one batch of the world's batcher.
    MeshData water(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS, 4, 6, true, true);
    std::fill_n(water.m_Positions, 12, 0.0f);
    std::fill_n(water.m_TexCoords0, 8, 0.0f);
    ASSERT_TRUE(m_World.GetMeshBatcher().AddMeshData(water, "texture_townmap_water.m3g"));
    m_World.Update(1000);
    const MeshBatcher::MeshPointer batch = m_World.GetMeshBatcher().GetMesh("texture_townmap_water.m3g");
    float u = 0.0f, v = 0.0f;
    static_cast<const ::m3g::Appearance*>(batch->GetAppearance(0))->GetUVOffsets(u, v);
    EXPECT_FLOAT_EQ(u, -0.0125f);
    EXPECT_FLOAT_EQ(v, -0.025f);
}

} // namespace
} // namespace qf::app
