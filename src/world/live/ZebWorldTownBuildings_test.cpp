// The town map's preparation creates its buildings with the object cache's
// load flags at 128 for the player's home and the other households' houses,
// at 0 for any other building, and leaves them at 0; over the small town, a
// house bound to its three town-mesh nodes shows the one of its state, or
// the construction site under the all-buildings-construction tweak.
#include "world/live/ZebWorld.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/LocationData.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "world/live/MapObject.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/UpdatableDatabase.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/ModelTestSupport.h"

#include "TestAppEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// Records the cache's load flags at each creation and makes nothing.
class LoadFlagsScene : public IPlacedObjectScene {
public:
    // Registers the scene as the process-wide current one and the destructor withdraws it. The
    // test declares the scene after the world, so it is destroyed first and the world's destructor
    // no longer finds it as current.
    LoadFlagsScene() { SetCurrent(this); }
    ~LoadFlagsScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return true; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3&, int32_t, Symbol, ObjectRecord,
                            bool) override
    {
        // The flags are read inside the call because the world changes them between creations;
        // read after the preparation, they would show 0 for both buildings. The cache pointer is
        // used unchecked, so it must be set before the world is prepared.
        m_Created.emplace_back(type.c_str(), m_Cache->GetLoadFlags());
        // With null returned, the preparation has no building to work on, which keeps models and
        // states out of this test.
        return nullptr;
    }

    // Neither this pointer nor the world's is owned; the test sets both after construction and
    // before it prepares the town map.
    qf::m3g::ObjectCache* m_Cache = nullptr;
    ZebWorld* m_World = nullptr;
    // Type names with the flags seen, in creation order, so the comparison in the test also fixes
    // the order and the number of creations.
    std::vector<std::pair<std::string, uint32_t>> m_Created;
};

// Prepares the town map with two building types and compares the flags seen at each creation, then
// the flags left in the cache afterwards.
TEST(ZebWorldTownBuildings, ThePlayersHomeIsCreatedWithLoadFlags128AndOtherBuildingsWith0)
{
    test::DataSetFolders::Get().Reset();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    test::ObjectsDatabaseBuilder types;
    // Both types carry the same bit and nothing else, so only the type's name can account for the
    // different load flags.
    const int32_t macroMap = types.Bits("ObjectFlags", { "MacroMap" });
    types.AddType("OBJECT_MM_PLAYER_HOME").Set<int32_t>("flags", macroMap);
    types.AddType("OBJECT_TEST_WORKPLACE").Set<int32_t>("flags", macroMap);
    // The name written here has to match the path reloaded below: town_building_types becomes
    // /updates/town_building_types.sb.
    ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("town_building_types", types.Image()));
    ObjectFactory factory;
    ASSERT_TRUE(factory.GetObjectsDatabase().Reload(CString("/updates/town_building_types.sb")));

    // Declared before the application, which is handed its address, so that the cache is destroyed
    // after it.
    qf::m3g::ObjectCache cache;
    test::CacheApplication application(&cache);
    ZebWorld world;
    LoadFlagsScene scene;
    scene.m_Cache = &cache;
    scene.m_World = &world;
    world.PrepareWorldMacromap(false, false);

    // The home comes first and must not pass its 128 on to the workplace created after it.
    const std::vector<std::pair<std::string, uint32_t>> created = {
        { "OBJECT_MM_PLAYER_HOME", 128u },
        { "OBJECT_TEST_WORKPLACE", 0u },
    };
    EXPECT_EQ(scene.m_Created, created);
    // The end state is checked as well as the creations, since flags left set would apply to
    // whatever is loaded next through this cache.
    EXPECT_EQ(cache.GetLoadFlags(), 0u);
    // The file system is shared by the process, so the mounts are dropped for the tests that
    // follow.
    VFS::GetVFS()->Clear();
}

// Creates placed objects of the factory's types, as the scene does.
class TownObjectsScene : public IPlacedObjectScene {
public:
    TownObjectsScene() { SetCurrent(this); }
    ~TownObjectsScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return true; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol id,
                            ObjectRecord, bool) override
    {
        Ref<MapObject> object(new MapObject(type, Symbol()));
        object->Init(type, position, facing, id);
        // The list's reference keeps the object alive once the local one is gone; the caller gets
        // only a plain pointer.
        m_Objects.push_back(object);
        return object.get();
    }
    // Returns the earliest created object of the type, or null when the town map made none.
    MapObject* Find(const Symbol& type) const
    {
        for (const Ref<MapObject>& object : m_Objects)
            if (object->GetType() == type)
                return object.get();
        return nullptr;
    }
    // Owns the created objects. The test empties it by hand, while the save and the world still
    // exist.
    std::vector<Ref<MapObject>> m_Objects;
    ZebWorld* m_World = nullptr;
};

// Each case saves a state for one house, prepares the whole town map from that save, then checks
// the house's state number and which of its three nodes is rendered.
TEST(ZebWorldTownBuildings, AHouseShowsTheNodeOfItsStateOrTheConstructionSiteUnderTheTweak)
{
    // The small town as the town map's scene, its building types and the
    // new game's save; its first friend-house locator set takes the first
    // other household's house.
    test::DataSetFolders::Get().Reset();
    const std::filesystem::path scenes = zt::MakeTempDir("town-buildings");
    // The fixture's model is copied under the scene name the town map loads, without an extension,
    // and its folder is then mounted at /published beside the published content.
    std::filesystem::copy_file(std::filesystem::path(ZT_FIXTURES_DIR) / "town-small" / "models" / "town_small.m3g",
                               scenes / "townmap_briarcombe");
    VFS* vfs = VFS::GetVFS();
    vfs->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    vfs->Mount(std::make_shared<PosixFileSystem>(), CString(scenes.string().c_str()), "/published");
    vfs->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/town-small", "/town-small");
    ObjectFactory factory;
    ASSERT_TRUE(factory.GetObjectsDatabase().Reload(CString("/town-small/data/objects.sb")));
    // The instance is a static pointer to a local object here, so the previous one is kept and put
    // back before the local object is destroyed.
    LocationData* previousLocations = LocationData::m_Instance;
    LocationData locations(CString("/published/data/locations.sb"));
    LocationData::m_Instance = &locations;
    const bool previousTweak = Tweaks::ALL_BUILDINGS_CONSTRUCTION;
    const Symbol house("OBJECT_HOUSE_BRC_LOT_HOUSE_1");

    // The saved state and the object's state number are separate scales: vacant gives 0,
    // constructing 1 and unlocked 4.
    struct Case {
        const char* m_Name;
        int m_Saved;
        bool m_Tweak;
        int m_State;
        Model::BuildingNode m_Shown;
    };
    // The last two cases repeat the first and third with the tweak on. Their state numbers stay 0
    // and 4 and only the node shown changes, so the tweak must not alter the state itself.
    const Case cases[] = {
        { "vacant: the empty plot", SaveGame::kBuildingVacant, false, 0, Model::BUILDING_EMPTY },
        { "constructing: the site", SaveGame::kBuildingConstructing, false, 1, Model::BUILDING_CONSTRUCTION },
        { "active: the building", SaveGame::kBuildingUnlocked, false, 4, Model::BUILDING_FINISHED },
        { "the tweak: a vacant plot shows the site", SaveGame::kBuildingVacant, true, 0, Model::BUILDING_CONSTRUCTION },
        { "the tweak: an active one too", SaveGame::kBuildingUnlocked, true, 4, Model::BUILDING_CONSTRUCTION },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Set before the world is prepared, because the preparation is what creates the building
        // and picks its node.
        Tweaks::ALL_BUILDINGS_CONSTRUCTION = c.m_Tweak;
        // Cache, application, engine, save and world are all made anew for each case, so no
        // building or state carries over from the case before.
        qf::m3g::ObjectCache cache;
        test::CacheApplication application(&cache);
        TestAppEngine engine;
        auto save = std::make_shared<SaveGame>();
        ASSERT_TRUE(save->IsLoaded());
        // The state goes into the save before the preparation, which reads it as it creates the
        // house.
        save->SetBuildingState(house, c.m_Saved, 0, 0, -1);
        engine.SetSaveGame(save);
        ZebWorld world;
        TownObjectsScene scene;
        scene.m_World = &world;
        world.PrepareWorldMacromap(false, false);

        MapObject* building = scene.Find(house);
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->GetStateNumber(), c.m_State);
        ASSERT_NE(building->GetModel(), nullptr);
        // Covers the nodes with values 0 to 2. Each must have exactly one spawned node, and
        // rendering must be on for the expected one and off for the other two: a vacant plot under
        // the tweak has the site on, and the empty plot and finished building off.
        for (int k = 0; k < 3; ++k) {
            const auto node = Model::BuildingNode(k);
            const std::vector<::m3g::Node*>& spawned = building->GetModel()->GetMacromapChildren(node);
            ASSERT_EQ(spawned.size(), 1u) << k;
            EXPECT_EQ(spawned[0]->GetRenderingEnable(), node == c.m_Shown) << k;
        }
        // Frees the buildings while the save is still set; left to the scene's destructor, they
        // would outlive its withdrawal on the next line.
        scene.m_Objects.clear();
        engine.SetSaveGame(nullptr);
    }
    // The tweak is a process-wide flag, last left on by the final case, so the value from before
    // the test is put back.
    Tweaks::ALL_BUILDINGS_CONSTRUCTION = previousTweak;
    LocationData::m_Instance = previousLocations;
    vfs->Clear();
}

} // namespace
} // namespace qf::app
