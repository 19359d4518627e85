// World preparation: the ground layer by lot size and kept at equal size,
// unloading that clears and keeps the layers, the names a house record may
// give its scene mesh and sky dome, the lot-scene fixture prepared as a lot
// (scenery, bounds, the additive node with its light's trigger volume, the
// placed scene objects and their records).
#include "world/live/ZebWorld.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/NodeInstance.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/serialization/Object.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "symbols/UpdatableDatabase.h"
#include "savegame/ZebRecord.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/UpdatableDatabase.h"
#include "TestAppEngine.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/ModelTestSupport.h"
#include "world/model/ResourceManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

TEST(ZebWorldPrepare, AGroundLayerOfEqualSizeIsKeptAndAnotherReplaced)
{
    ZebWorld world;
    world.PrepareWorld(1, 64, 64);
    AttributeLayer* first = world.GetAttributeLayer(0);
    ASSERT_NE(first, nullptr);
    world.SetAttribute(Tile(1, 1, 0), 0x5u);
    world.Unload();
    EXPECT_EQ(world.GetAttributeLayer(0), first);
    EXPECT_EQ(world.GetAttribute(Tile(1, 1, 0)), 0u);
    world.PrepareWorld(1, 64, 64);
    EXPECT_EQ(world.GetAttributeLayer(0), first);
    world.PrepareWorld(1, 128, 128);
    ASSERT_NE(world.GetAttributeLayer(0), nullptr);
    EXPECT_EQ(world.GetAttributeLayer(0)->GetWidth(), 128);
    EXPECT_NE(world.GetWorld(), nullptr);
}

TEST(ZebWorldPrepare, SceneNamesFromSavesAreRefusedUnlessPlain)
{
    struct Case {
        std::string m_Name;
        bool m_Accepted;
    };
    const Case cases[] = {
        {"lot_scene.m3g", true},     {"../x", false},           {"/x", false},
        {std::string(65, 'a'), false}, {std::string(64, 'a'), true}, {"", false},
        {"a..b", false},             {"dir/x.m3g", false},      {"Sky-Dome_2.m3g", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZebWorld::IsSceneNameAcceptable(CString(c.m_Name.c_str())), c.m_Accepted) << c.m_Name;
}

// A scene that makes plain placed objects and keeps them.
class PrepareScene : public IPlacedObjectScene {
public:
    PrepareScene() { SetCurrent(this); }
    ~PrepareScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3&, int32_t, Symbol,
                            ObjectRecord, bool) override
    {
        m_Made.push_back(Ref<MapObject>(new MapObject(type, Symbol())));
        return m_Made.back().get();
    }
    std::vector<Ref<MapObject>> m_Made;
};

TEST(ZebWorldPrepare, ACameraAlignedLightBelowTheAdditiveNodeBecomesATriggerVolume)
{
    PrepareScene scene;
    ZebWorld world;
    midp::ReferenceCountedPointer<::m3g::Group> additive(new ::m3g::Group());
    additive->SetTranslation(-192.0f, 0.0f, -192.0f);
    midp::ReferenceCountedPointer<::m3g::Group> light(new ::m3g::Group());
    light->SetUserID(int32_t(Symbol("USERID_CAMERA_ALIGNED")));
    light->SetTranslation(0.0f, 64.0f, 0.0f);
    additive->AddChild(light.get());
    world.PrepareLightBoundingVolume(additive.get(), Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(scene.m_Made.size(), 1u);
    Vectormath::Aos::Point3 minimum, maximum;
    scene.m_Made[0]->GetWorldBoundingBox(minimum, maximum);
    EXPECT_FLOAT_EQ(minimum.getX(), -256.0f);
    EXPECT_FLOAT_EQ(minimum.getY(), -128.0f);
    EXPECT_FLOAT_EQ(maximum.getX(), -128.0f);
    EXPECT_FLOAT_EQ(maximum.getY(), 0.0f);
    EXPECT_FALSE(scene.m_Made[0]->IsBoundsDirty());
}

// ---- A lot prepared from its house record ------------------------------------------

// Hands out scenes built by a test under their paths and reads every other
// file as the application's cache does.
class PrepareCache : public qf::m3g::ObjectCache {
public:
    std::map<std::string, midp::ReferenceCountedPointer<::m3g::Node>> m_Scenes;

protected:
    qf::m3g::Object3DVector LoadFile(const CString& path) override
    {
        const auto found = m_Scenes.find(path.c_str());
        if (found == m_Scenes.end())
            return qf::m3g::ObjectCache::LoadFile(path);
        qf::m3g::Object3DVector roots;
        roots.push_back(midp::ReferenceCountedPointer<::m3g::Object3D>(found->second.get()));
        return roots;
    }
};

// A scene that creates plain placed objects of the factory's types.
class PrepareLotScene : public IPlacedObjectScene {
public:
    PrepareLotScene() { SetCurrent(this); }
    ~PrepareLotScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol id,
                            ObjectRecord record, bool applyFootprint) override
    {
        Ref<MapObject> object(new MapObject(type, Symbol()));
        if (record.IsValid())
            object->SetRecord(record);
        object->Init(type, position, facing, id);
        if (applyFootprint)
            object->ApplyFootprint(true);
        m_Objects.push_back(object);
        return object.get();
    }
    // As the scene does: the object's footprint is lifted.
    void RemoveObject(MapObject* object) override
    {
        object->ApplyFootprint(false);
        std::erase_if(m_Objects, [object](const Ref<MapObject>& held) { return held.get() == object; });
    }
    ZebWorld* GetZebWorld() const override { return m_World; }
    MapObject* FindFirstObjectOfType(const Symbol& type) const override
    {
        for (const Ref<MapObject>& object : m_Objects)
            if (object->GetType() == type)
                return object.get();
        return nullptr;
    }
    int32_t GetSceneState() const override { return m_State; }
    std::vector<MapObject*> OfType(const char* type) const
    {
        std::vector<MapObject*> out;
        for (const Ref<MapObject>& object : m_Objects)
            if (object->GetType() == Symbol(type))
                out.push_back(object.get());
        return out;
    }
    std::vector<Ref<MapObject>> m_Objects;
    int32_t m_State = 0;
    ZebWorld* m_World = nullptr;
};

class ZebWorldPrepareLot : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::DataSetFolders::Get().Reset();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/lot-scene", "/published");
        // Two scene-placeable types of the starter home: a planter whose
        // objects keep a record, a statue without.
        test::ObjectsDatabaseBuilder types;
        const int32_t object = types.Bits("ObjectFlags", {"Object"});
        const struct {
            const char* m_Type;
            const char* m_Locator;
            bool m_Record;
            const char* m_Scene;
        } placeable[] = {{"OBJECT_TEST_PLANTER", "USERID_LOCATOR_PLACEABLE_01", true, kHome},
                         {"OBJECT_TEST_STATUE", "USERID_LOCATOR_PLACEABLE_02", false, kHome},
                         {"OBJECT_TEST_TOWN_SPOT", "USERID_LOCATOR_TEST_SPOT", false, "TOWN"}};
        for (const auto& p : placeable) {
            serialization::Object entry = types.AddType(p.m_Type);
            entry.Set<int32_t>("flags", object);
            entry.Set("locator", Symbol(p.m_Locator));
            serialization::Object extra = types.GetDatabase().CreateObject();
            extra.Set("sceneid", Symbol(p.m_Scene));
            extra.Set("spawn_objectrecord", p.m_Record);
            entry.Set("extra", extra);
        }
        types.AddType("OBJECT_ROAD_PATH").Set<int32_t>("flags", object);
        serialization::Object car = types.AddType("OBJECT_TEST_CAR");
        car.Set<int32_t>("flags", object);
        car.Set<int32_t>("footprint_width", 2);
        car.Set<int32_t>("footprint_height", 1);
        ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("prepare_types", types.Image()));
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/updates/prepare_types.sb")));
        m_Save = std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/published/savegames/default.sb")));
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Scene.m_World = m_World.get();
    }
    void TearDown() override
    {
        m_Scene.m_Objects.clear();
        m_World.reset();
        VFS::GetVFS()->Clear();
    }

    serialization::Object Home() const { return m_Save->GetHouseRecord(Symbol(kHome))->GetRecordObject(); }
    void SetLot(const char* mesh, int32_t width, int32_t depth)
    {
        serialization::Object home = Home();
        home.Set("mesh", CString(mesh));
        serialization::Object extra = home.GetObject("extra");
        extra.Set<int32_t>("lot_width", width);
        extra.Set<int32_t>("lot_height", depth);
    }

    static constexpr const char* kHome = "HOUSE_PLAYER_HOME";
    PrepareCache m_Cache;
    test::CacheApplication m_Application{&m_Cache};
    std::unique_ptr<ObjectFactory> m_Factory;
    std::shared_ptr<SaveGame> m_Save;
    TestAppEngine m_Engine;
    PrepareLotScene m_Scene;
    std::unique_ptr<ZebWorld> m_World = std::make_unique<ZebWorld>();
};

TEST_F(ZebWorldPrepareLot, TheGroundLayerFollowsTheLotsSizeAndSceneMesh)
{
    struct Case {
        const char* m_Mesh;
        int32_t m_Width;
        int32_t m_Depth;
        int32_t m_Ground;
    };
    const Case cases[] = {
        {"", 19, 10, 128}, {"", 10, 19, 128}, {"", 18, 18, 64}, {"lot_scene.m3g", 18, 18, 256},
        {"lot_scene.m3g", 30, 30, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Mesh) + " " + std::to_string(c.m_Width) + "x" + std::to_string(c.m_Depth));
        SetLot(c.m_Mesh, c.m_Width, c.m_Depth);
        m_World->PrepareWorldHouse(Symbol(kHome));
        ASSERT_NE(m_World->GetAttributeLayer(0), nullptr);
        EXPECT_EQ(m_World->GetAttributeLayer(0)->GetWidth(), c.m_Ground);
        EXPECT_EQ(m_World->GetAttributeLayer(0)->GetHeight(), c.m_Ground);
        m_World->Unload();
    }
    m_World->PrepareWorldMacromap(false, false);
    ASSERT_NE(m_World->GetAttributeLayer(0), nullptr);
    EXPECT_EQ(m_World->GetAttributeLayer(0)->GetWidth(), 512);
    EXPECT_EQ(m_World->GetAttributeLayerCount(), 1);
}

// The lot scene fixture: its meshes node is the scenery, its bounds are
// painted, its additive node is found with the light's trigger volume below
// it, and its two locators become placed objects.
TEST_F(ZebWorldPrepareLot, TheLotSceneBecomesSceneryBoundsLightVolumeAndPlacedObjects)
{
    SetLot("lot_scene.m3g", 18, 18);
    // The scene brings the lot's bounds: generated rooms and pools would
    // repaint the grid over them.
    const std::shared_ptr<HouseRecord> home = m_Save->GetHouseRecord(Symbol(kHome));
    while (home->GetRoomCount() > 0)
        home->RemoveRoom(home->GetRoom(0));
    while (home->GetPoolCount() > 0)
        home->RemovePool(home->GetPool(0));
    m_World->PrepareWorldHouse(Symbol(kHome));
    ::m3g::Group* tinted = m_World->GetTintedVisuals();
    ASSERT_NE(tinted, nullptr);
    ASSERT_EQ(tinted->GetChildCount(), 1);
    ::m3g::Group* scene = tinted->GetChild(0)->AsGroup();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetChildCount(), 1);
    EXPECT_EQ(scene->GetChild(0)->GetUserID(), int32_t(Symbol("USERID_NODE_MESHES_ALL")));
    EXPECT_EQ(m_World->GetVisuals()->GetChild(0), tinted);

    // Walkable ground, the pond at tiles (5, 5) to (6, 6), the path's row.
    EXPECT_TRUE(m_World->IsWorldTileWalkable(Tile(0, 0, 0)));
    EXPECT_FALSE(m_World->IsWorldTileWalkable(Tile(5, 5, 0)));
    EXPECT_FALSE(m_World->IsWorldTileWalkable(Tile(6, 6, 0)));

    ASSERT_NE(m_World->GetAdditiveVisuals(), nullptr);
    EXPECT_EQ(m_World->GetAdditiveVisuals()->GetUserID(), int32_t(Symbol("USERID_ADDITIVE_FX")));
    const std::vector<MapObject*> volumes = m_Scene.OfType("OBJECT_TRIGGER_VOLUME");
    ASSERT_EQ(volumes.size(), 1u);
    Vectormath::Aos::Point3 minimum, maximum;
    volumes[0]->GetWorldBoundingBox(minimum, maximum);
    // The light hangs at (-192, 64, -192) below the additive node; the
    // volume takes the summed translations above it.
    EXPECT_FLOAT_EQ(minimum.getX(), -256.0f);
    EXPECT_FLOAT_EQ(minimum.getY(), -128.0f);
    EXPECT_FLOAT_EQ(minimum.getZ(), -256.0f);
    EXPECT_FLOAT_EQ(maximum.getX(), -128.0f);
    EXPECT_FLOAT_EQ(maximum.getY(), 0.0f);
    EXPECT_FLOAT_EQ(maximum.getZ(), -128.0f);

    ASSERT_EQ(m_Scene.OfType("OBJECT_TEST_PLANTER").size(), 1u);
    ASSERT_EQ(m_Scene.OfType("OBJECT_TEST_STATUE").size(), 1u);
    MapObject* planter = m_Scene.OfType("OBJECT_TEST_PLANTER")[0];
    EXPECT_EQ(planter->GetTilePosition(), Tile(-3, 3, 0));
    EXPECT_TRUE(planter->GetRecord().IsValid());
    EXPECT_FALSE(m_Scene.OfType("OBJECT_TEST_STATUE")[0]->GetRecord().IsValid());
}

// A spawned object's new record keeps its facing in degrees, as every
// record does: the facing a reload reads back from the stored record (a new
// house record over the saved house) is the object's.
TEST_F(ZebWorldPrepareLot, ASpawnedRecordKeepsItsFacingThroughAReload)
{
    SetLot("lot_scene.m3g", 18, 18);
    midp::ReferenceCountedPointer<::m3g::Node> loaded = ResourceManager::LoadM3GNode("models/lot_scene.m3g");
    ASSERT_NE(loaded.get(), nullptr);
    ::m3g::Node* locator = loaded->FindNode(int32_t(Symbol("USERID_LOCATOR_PLACEABLE_01")));
    ASSERT_NE(locator, nullptr);
    // A half turn: the record's facing must come back as the object's.
    locator->SetOrientation(180.0f, 0.0f, 1.0f, 0.0f);
    m_World->PrepareWorldHouse(Symbol(kHome));
    ASSERT_EQ(m_Scene.OfType("OBJECT_TEST_PLANTER").size(), 1u);
    MapObject* planter = m_Scene.OfType("OBJECT_TEST_PLANTER")[0];
    const int facing = planter->GetFacing();
    ASSERT_NE(facing, 0);
    m_World->Unload();

    const HouseRecord reloaded(Home());
    const ObjectRecord record = reloaded.GetObjectAt(planter->GetTilePosition());
    ASSERT_TRUE(record.IsValid());
    EXPECT_EQ(record.GetType(), Symbol("OBJECT_TEST_PLANTER"));
    EXPECT_EQ(record.GetFacingEnum(), facing);
}

// Mesh names a save could carry that must not become model paths: the lot
// is laid out without a scene mesh.
TEST_F(ZebWorldPrepareLot, RefusedMeshNamesLeaveTheLotWithoutSceneMesh)
{
    for (const std::string& name : {std::string("../x"), std::string("/x"), std::string(65, 'a')}) {
        SCOPED_TRACE(name);
        SetLot(name.c_str(), 18, 18);
        m_World->PrepareWorldHouse(Symbol(kHome));
        EXPECT_EQ(m_World->GetTintedVisuals()->GetChildCount(), 0);
        EXPECT_EQ(m_World->GetAttributeLayer(0)->GetWidth(), 64);
        m_World->Unload();
    }
}

// A scene without its meshes node is used whole.
TEST_F(ZebWorldPrepareLot, ASceneWithoutItsMeshesNodeIsUsedWhole)
{
    midp::ReferenceCountedPointer<::m3g::Group> bare(new ::m3g::Group());
    for (const char* name : {"ground", "shed"}) {
        midp::ReferenceCountedPointer<::m3g::Group> child(new ::m3g::Group());
        child->SetName(name);
        // Not empty: the compactor's cleaning takes empty groups away.
        child->AddChild(new ::m3g::NodeInstance());
        bare->AddChild(child.get());
    }
    m_Cache.m_Scenes["/published/models/bare_scene.m3g"] = midp::ReferenceCountedPointer<::m3g::Node>(bare.get());
    SetLot("bare_scene.m3g", 18, 18);
    m_World->PrepareWorldHouse(Symbol(kHome));
    ASSERT_EQ(m_World->GetTintedVisuals()->GetChildCount(), 1);
    ::m3g::Group* scene = m_World->GetTintedVisuals()->GetChild(0)->AsGroup();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetChildCount(), 2);
}

// Preparing and unloading ten times leaves no scene graph, scenery or
// layers behind, and the ground layer object is the same throughout.
TEST_F(ZebWorldPrepareLot, TenPrepareAndUnloadCyclesLeaveNothingBehind)
{
    SetLot("lot_scene.m3g", 18, 18);
    m_World->PrepareWorldHouse(Symbol(kHome));
    const AttributeLayer* ground = m_World->GetAttributeLayer(0);
    const int32_t layers = m_World->GetAttributeLayerCount();
    m_World->Unload();
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE(cycle);
        m_World->PrepareWorldHouse(Symbol(kHome));
        EXPECT_EQ(m_World->GetAttributeLayer(0), ground);
        m_World->Unload();
        EXPECT_EQ(m_World->GetAttributeLayer(0), ground);
        EXPECT_EQ(m_World->GetAttributeLayerCount(), layers);
        EXPECT_EQ(m_World->GetAttribute(Tile(5, 5, 0)), 0u);
        EXPECT_EQ(m_World->GetWorld(), nullptr);
        EXPECT_EQ(m_World->GetVisuals(), nullptr);
        EXPECT_EQ(m_World->GetTintedVisuals(), nullptr);
        EXPECT_EQ(m_World->GetAdditiveVisuals(), nullptr);
        EXPECT_EQ(m_World->GetMeshCompactor(), nullptr);
        EXPECT_TRUE(m_World->GetAdditiveSubMeshes().empty());
        EXPECT_EQ(m_World->GetHouse(), nullptr);
        EXPECT_TRUE(m_World->GetFishLeapSpots().empty());
    }
}

// The lake's fish leap spots go with the lake.
TEST_F(ZebWorldPrepareLot, UnloadingEmptiesTheFishLeapSpots)
{
    midp::ReferenceCountedPointer<::m3g::Group> lake(new ::m3g::Group());
    midp::ReferenceCountedPointer<::m3g::Group> spot(new ::m3g::Group());
    spot->SetName("USERID_FISH_LEAPSPOT");
    spot->SetTranslation(32.0f, 0.0f, 64.0f);
    lake->AddChild(spot.get());
    m_World->PrepareWorldLakeExtra(midp::ReferenceCountedPointer<::m3g::Node>(lake.get()));
    ASSERT_EQ(m_World->GetFishLeapSpots().size(), 1u);
    m_World->Unload();
    EXPECT_TRUE(m_World->GetFishLeapSpots().empty());
}

// In the town-map introduction the objects under the sixth to eleventh empty
// friend houses and under the skipped building locators are not made;
// outside it they are.
TEST_F(ZebWorldPrepareLot, TheIntroductionSkipsLaterFriendHousesAndUnbuiltBuildings)
{
    const auto group = [](::m3g::Group* parent, const char* id) {
        midp::ReferenceCountedPointer<::m3g::Group> child(new ::m3g::Group());
        if (id)
            child->SetUserID(int32_t(Symbol(id)));
        parent->AddChild(child.get());
        return child.get();
    };
    midp::ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    // Twelve empty friend houses, each holding a spot two levels down, an
    // unbuilt apartment holding one, and one spot straight under the root.
    for (int i = 0; i < 12; ++i)
        group(group(group(root.get(), "USERID_NODE_FRIEND_HOUSE_EMPTY"), nullptr), "USERID_LOCATOR_TEST_SPOT");
    group(group(group(root.get(), "USERID_LOCATOR_APARTMENT_EMPTY"), nullptr), "USERID_LOCATOR_TEST_SPOT");
    group(root.get(), "USERID_LOCATOR_TEST_SPOT");

    struct Case {
        int32_t m_State;
        size_t m_Made;
    };
    const Case cases[] = {{0, 14u}, {ZebWorld::kTownmapIntroState, 7u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_State);
        m_Scene.m_Objects.clear();
        m_Scene.m_State = c.m_State;
        m_World->ConstructPlacableSceneObjects(Symbol("TOWN"), root.get(), nullptr);
        EXPECT_EQ(m_Scene.OfType("OBJECT_TEST_TOWN_SPOT").size(), c.m_Made);
    }
}

// The house car parks beside the road path's car-spawn point; when the car
// is out for a drive (its record says so and a person of the save is out
// driving) it leaves the scene but keeps its parking tiles taken.
TEST_F(ZebWorldPrepareLot, TheCarOutForADriveLeavesItsParkingTilesTaken)
{
    SetLot("", 18, 18);
    const std::shared_ptr<HouseRecord> home = m_Save->GetHouseRecord(Symbol(kHome));
    home->AddObject(Symbol("OBJECT_ROAD_PATH"), Tile(-9, 8, 0), 0);
    home->SetHouseCar(Symbol("OBJECT_TEST_CAR"));
    // The record reads whether it needs a footpath from its road path.
    home->RefreshTextureNames();
    const std::shared_ptr<ZebRecord> player = m_Save->GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
    ASSERT_NE(player, nullptr);
    const Symbol homeLocation = player->GetMapLocation();

    struct Case {
        bool m_Driving;
        bool m_ZebOutDriving;
        bool m_Away;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_Driving) + std::to_string(c.m_ZebOutDriving));
        m_Scene.m_Objects.clear();
        home->GetCarObjectRecord().CreateState().Set<bool>("driving", c.m_Driving);
        player->SetMapLocation(c.m_ZebOutDriving ? Symbol("TOWN_DRIVING") : homeLocation);
        EXPECT_EQ(m_World->CarIsOutForDrive(Symbol(kHome)), c.m_Away);
        m_World->PrepareWorldHouse(Symbol(kHome));
        EXPECT_EQ(m_Scene.OfType("OBJECT_TEST_CAR").size(), c.m_Away ? 0u : 1u);
        // x 15.68 and z (2 / 2 - 0.2) x 32 from the identity: tile (0, 0).
        EXPECT_FALSE(m_World->IsWorldTileWalkable(Tile(0, 0, 0)));
        m_World->Unload();
    }
}

} // namespace
} // namespace qf::app
