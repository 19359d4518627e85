// The town map's preparation creates its buildings with the object cache's
// load flags at 128 for the player's home and the other households' houses,
// at 0 for any other building, and leaves them at 0.
#include "worldgrid/ZebWorld.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/UpdatableDatabase.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// Records the cache's load flags at each creation and makes nothing.
class LoadFlagsScene : public IPlacedObjectScene {
public:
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
        m_Created.emplace_back(type.c_str(), m_Cache->GetLoadFlags());
        return nullptr;
    }

    qf::m3g::ObjectCache* m_Cache = nullptr;
    ZebWorld* m_World = nullptr;
    std::vector<std::pair<std::string, uint32_t>> m_Created;
};

TEST(ZebWorldTownBuildings, ThePlayersHomeIsCreatedWithLoadFlags128AndOtherBuildingsWith0)
{
    test::DataSetFolders::Get().Reset();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    test::ObjectsDatabaseBuilder types;
    const int32_t macroMap = types.Bits("ObjectFlags", { "MacroMap" });
    types.AddType("OBJECT_MM_PLAYER_HOME").Set<int32_t>("flags", macroMap);
    types.AddType("OBJECT_TEST_WORKPLACE").Set<int32_t>("flags", macroMap);
    ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("town_building_types", types.Image()));
    ObjectFactory factory;
    ASSERT_TRUE(factory.GetObjectsDatabase().Reload(CString("/updates/town_building_types.sb")));

    qf::m3g::ObjectCache cache;
    test::CacheApplication application(&cache);
    ZebWorld world;
    LoadFlagsScene scene;
    scene.m_Cache = &cache;
    scene.m_World = &world;
    world.PrepareWorldMacromap(false, false);

    const std::vector<std::pair<std::string, uint32_t>> created = {
        { "OBJECT_MM_PLAYER_HOME", 128u },
        { "OBJECT_TEST_WORKPLACE", 0u },
    };
    EXPECT_EQ(scene.m_Created, created);
    EXPECT_EQ(cache.GetLoadFlags(), 0u);
    VFS::GetVFS()->Clear();
}

} // namespace
} // namespace qf::app
