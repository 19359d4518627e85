// Building the house from its record: which rooms, pools and objects it makes
// and in which order, what bad records lose, the texture caps of a large
// house, the haunting wait after loading and the exterior texture keys.
#include "house/live/HouseTestSupport.h"

#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "house/PoolRecord.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomCorner.h"
#include "house/live/RoomWall.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/RoomRecord.h"
#include "savegame/SaveGame.h"
#include "world/live/IPlacedObjectScene.h"

#include "TestAppEngine.h"
#include "data/DataTableTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/serialization/Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The scene the house creates its objects through: it makes plain placed
// objects of the factory's types and notes each creation with the texture
// cap in force at that moment.
class HouseBuildScene final : public ISceneGame, public IPlacedObjectScene {
public:
    // One entry per object that Make really creates; a refused type leaves no entry. m_OnTile
    // tells which of the two creation calls was used, and that is how the tests tell the house's
    // two passes apart.
    struct Creation {
        std::string m_Type;
        std::string m_Id;
        bool m_OnTile = false;
        int32_t m_TextureCap = 0;
    };

    // ISceneGame
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                       ObjectRecord record, bool) override
    {
        // The tile is turned into a world position here, so both creation calls end in the same
        // Make and differ just in the onTile mark that is logged.
        return Make(type, TileToWorld(tile), facing, id, record, true);
    }

    // IPlacedObjectScene
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    bool IsHouseMode() const override { return true; }
    // One object plays both interfaces, so whichever of the two the house is handed, its creations
    // land in the same m_Objects and m_Creations.
    ISceneGame* GetSceneGame() override { return this; }
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol id,
                            ObjectRecord record, bool) override
    {
        return Make(type, position, facing, id, record, false);
    }
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        // Iterates the live vector, so a visitor must not create or remove objects: either call
        // changes m_Objects and would invalidate the loop.
        for (const qf::Ref<MapObject>& object : m_Objects)
            visit(*object);
    }
    void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const override
    {
        // The caller's vector is emptied first, so a reused one does not carry over objects from
        // an earlier search.
        out.clear();
        for (const qf::Ref<MapObject>& object : m_Objects)
            if (object->IsType(type))
                out.push_back(object.get());
    }
    void RemoveObject(MapObject* object) override
    {
        // Matches by pointer identity and drops the scene's reference. The entry in m_Creations
        // stays, so the log still shows an object that was made and later removed.
        std::erase_if(m_Objects, [object](const qf::Ref<MapObject>& held) { return held.get() == object; });
    }

    // Returns the first match in creation order, or null. It compares the object's own type
    // symbol, so asking for an abstract supertype does not find an object of a derived type;
    // FindObjectsByType asks IsType instead.
    MapObject* Find(const char* type) const
    {
        for (const qf::Ref<MapObject>& object : m_Objects)
            if (object->GetType() == Symbol(type))
                return object.get();
        return nullptr;
    }

    // These three are borrowed and are set by the fixture's SetUp. Without a factory Make refuses
    // every type, and without a cache it logs a cap of -1.
    ZebWorld* m_World = nullptr;
    const ObjectFactory* m_Factory = nullptr;
    qf::m3g::ObjectCache* m_Cache = nullptr;
    std::vector<qf::Ref<MapObject>> m_Objects;
    std::vector<Creation> m_Creations;

private:
    // Both creation calls come here. The definition is looked up first, because a type the factory
    // does not know must give null and no log entry; the two-pass test counts on that for its
    // unknown type.
    MapObject* Make(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, const Symbol& id,
                    const ObjectRecord& record, bool onTile)
    {
        const ObjectType* definition = m_Factory ? m_Factory->GetObjectType(type) : nullptr;
        // The house's exits are made after its objects; these tests are
        // about the objects (the exits have tests of their own).
        if (!definition || type == Symbol("OBJECT_TOWN"))
            return nullptr;
        // The object gets its type, flags, facing, position and record before it joins m_Objects,
        // so a visit or search does not meet a half-prepared one.
        qf::Ref<MapObject> object(new MapObject(type, id));
        object->SetObjectType(definition);
        object->SetObjectFlags(definition->GetFlags());
        object->SetFacing(facing);
        object->SetPos(position);
        object->SetRecord(record);
        // This reference keeps the object alive once the local one goes out of scope. The raw
        // pointer returned below stays good until RemoveObject or a clearing of m_Objects drops
        // it, unless someone else holds a reference too.
        m_Objects.push_back(object);
        // The cap is copied at this moment because the house may change it between two creations.
        // A missing cache logs -1, which cannot be mistaken for the 0 that the tests expect where
        // no cap is in force.
        m_Creations.push_back({type.c_str(), id.c_str(), onTile, m_Cache ? m_Cache->m_MaxCompressedTextureSize : -1});
        return object.get();
    }
};

// Loads nothing and notes what was asked for.
class HouseBuildCache final : public qf::m3g::ObjectCache {
public:
    std::vector<std::string> m_Loaded;

protected:
    qf::m3g::Object3DVector LoadFile(const CString& path) override
    {
        // Keeps the paths in the order of the requests, and the two-pass test compares that order
        // as well as the names.
        m_Loaded.emplace_back(path.c_str());
        return {};
    }
};

// The application: its cache and whether its device asks for smaller
// textures in a large house.
class HouseBuildApplication final : public IGameApplication {
public:
    // Registration lasts exactly as long as the object. Copying is barred below because a copy
    // would skip this constructor yet still run the destructor, deregistering an application that
    // had never been registered.
    explicit HouseBuildApplication(qf::m3g::ObjectCache* cache) : m_Cache(cache) { RegisterApplication(this); }
    ~HouseBuildApplication() { DeregisterApplication(this); }
    HouseBuildApplication(const HouseBuildApplication&) = delete;
    HouseBuildApplication& operator=(const HouseBuildApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    qf::m3g::ObjectCache* GetObjectCache() const override { return m_Cache; }
    // Reads the member on each call, so a test can switch the device tier after construction, as
    // long as it does so before it builds the house.
    bool UsesTextureSoftLimit() override { return m_SoftLimit; }

    bool m_SoftLimit = false;

private:
    qf::m3g::ObjectCache* m_Cache;
};

// Joins the base fixture's world, factory and surfaces to a recording scene, cache and
// application. A test fills a HouseRecord, passes it to Build and then reads the house, the record
// and what the scene and cache noted.
class HouseConstructionTest : public test::HouseTest {
protected:
    void SetUp() override
    {
        test::HouseTest::SetUp();
        // A mount point of its own: a later mount over the same point would
        // not show the files written here.
        static int s_Mounts = 0;
        // m_Folder is the real directory the tests write to and m_Mount is the virtual path the
        // same files are read back through. The two must stay a pair.
        m_Folder = zt::MakeTempDir("house_build");
        m_Mount = "/house_build_" + std::to_string(++s_Mounts);
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Folder.c_str()), CString(m_Mount.c_str()));
        m_BuildScene.m_World = &m_World;
        m_BuildScene.m_Factory = m_Factory.get();
        m_BuildScene.m_Cache = &m_Cache;
        IPlacedObjectScene::SetCurrent(&m_BuildScene);
        // The engine sits in an optional so that Reset can destroy it and make a new one in the
        // middle of a test.
        m_Engine.emplace();
        m_Engine->SetSceneGame(&m_BuildScene);
    }

    void TearDown() override
    {
        // The world lets go of the house before the house is destroyed, so it does not keep a
        // pointer to a dead one. The scene's objects and the engine follow, and the base fixture,
        // whose members they use, comes last.
        m_World.SetHouse(nullptr);
        m_House.reset();
        m_BuildScene.m_Objects.clear();
        m_Engine.reset();
        test::HouseTest::TearDown();
    }

    // A fresh grid, scene, cache and layer host for the next row of a table.
    void Reset()
    {
        // Same order as in TearDown: first the world's pointer, then the house, then the objects.
        // The factory and its loaded types are left alone, so a test that needs particular types
        // calls LoadBuildTypes itself.
        m_World.SetHouse(nullptr);
        m_House.reset();
        m_BuildScene.m_Objects.clear();
        m_BuildScene.m_Creations.clear();
        m_Cache.m_Loaded.clear();
        // Back to no cap and a device without the soft limit, so a row that wants the limit has to
        // set m_SoftLimit after calling Reset.
        m_Cache.m_MaxCompressedTextureSize = 0;
        m_Application.m_SoftLimit = false;
        // A new engine also starts a new count of save requests and no longer has the save game an
        // earlier part of the test gave it. The cot test needs the fresh count for its second
        // half.
        m_Engine.reset();
        m_Engine.emplace();
        m_Engine->SetSceneGame(&m_BuildScene);
        // Renewing the layers of both storeys wipes attribute bits that an earlier row set by
        // hand. A failed ASSERT leaves just this helper, not the test that called it; the failure
        // is still reported.
        ASSERT_TRUE(test::SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        ASSERT_TRUE(test::SetCornerAttributeLayer(m_World, 1, kLotTiles, kLotTiles));
    }

    // Replaces the shipped types by the ones these tests place: a car, an
    // actor, a chair, a cup for benchtops, a counter that takes them, a cot,
    // the road path, the letterbox and `kinds` selectable kinds.
    void LoadBuildTypes(int kinds = 0)
    {
        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags",
                          {"Object", "BuildSelectable", "BuildBenchtop", "BuildBenchtopCreate"});
        types.DeclareEnum("FootprintFlags", {"Static", "None"});
        types.DeclareEnum("BuyCategory", {"Kitchen"});
        types.DeclareEnum("BuyCategoryExt", {"Floors"});
        types.DeclareEnum("RepositionFlags", {"OffsetOrigin"});
        // Adds one row to the type table. A null supertype leaves the field out altogether, and
        // the flag names are turned into bits through the ObjectFlags enum declared above.
        const auto add = [&types](const std::string& id, const char* supertype,
                                  std::initializer_list<const char*> flags) {
            serialization::Object entry = types.Add();
            entry.Set("typeid", Symbol(id.c_str()));
            if (supertype)
                entry.Set("supertype", Symbol(supertype));
            entry.Set<int32_t>("flags", types.Bits("ObjectFlags", flags));
        };
        add("OBJECT_ABSTRACT_CAR", nullptr, {"Object"});
        add("OBJECT_CAR_TEST", "OBJECT_ABSTRACT_CAR", {"Object"});
        add("OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", nullptr, {"Object"});
        add("OBJECT_ACTOR_TEST", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", {"Object"});
        add("OBJECT_CHAIR_TEST", nullptr, {"Object", "BuildSelectable"});
        // The BuildBenchtop flag sets the cup apart from the other types here, and the two-pass
        // test expects it to be created last and at a position.
        add("OBJECT_CUP_TEST", nullptr, {"Object", "BuildSelectable", "BuildBenchtop"});
        add("OBJECT_ABSTRACT_COT", nullptr, {"Object"});
        add("OBJECT_COT_TEST", "OBJECT_ABSTRACT_COT", {"Object", "BuildSelectable"});
        // The road path and the letterbox lack BuildSelectable on purpose: the tests of unique
        // objects and of the texture cap rely on these two not being counted.
        add("OBJECT_ROAD_PATH", nullptr, {"Object"});
        add("OBJECT_LETTERBOX", nullptr, {"Object"});
        for (int i = 0; i < kinds; ++i)
            add(KindName(i), nullptr, {"Object", "BuildSelectable"});
        // Written through the real folder and reloaded through the mount on the next line, so the
        // types take the same route as a shipped table.
        ASSERT_TRUE(zt::WriteFile(m_Folder + "/objects.sb", types.Image("object_types", 1)));
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString((m_Mount + "/objects.sb").c_str())));
    }

    // Shared by LoadBuildTypes and the texture cap test, so the types in the table and the objects
    // in the record have the same names: KindName(0) is OBJECT_KIND_0.
    static std::string KindName(int i) { return "OBJECT_KIND_" + std::to_string(i); }

    // Filled by position in the tests, so the order of the fields matters: in {"SURFACE_PRICED",
    // "priced", nullptr, false, 7} the 7 is the price. A null m_VerticalTiling leaves that key out
    // of the stored row.
    struct TestSurface {
        const char* m_Id;
        const char* m_Texture;
        const char* m_VerticalTiling = nullptr;
        bool m_TopFloor = false;
        int32_t m_Zebcoins = 0;
    };

    // Replaces the shipped surfaces by these wall surfaces.
    void LoadSurfaces(const std::vector<TestSurface>& surfaces)
    {
        serialization::Database database;
        test::AddStoredEnum(database, "SurfaceType", {"WallExterior"});
        serialization::Array array = database.GetRoot().GetOrCreateArray(
            "surfaces", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(surfaces.size()));
        for (size_t i = 0; i < surfaces.size(); ++i) {
            serialization::Object entry = array.GetOrCreateObject(int(i));
            entry.Set("surfaceid", Symbol(surfaces[i].m_Id));
            // Index 0 is WallExterior, the one name the SurfaceType enum above declares.
            entry.Set<int32_t>("type", 0);
            entry.Set("texture", surfaces[i].m_Texture);
            serialization::Object extra = entry.GetOrCreateObject("extra");
            if (surfaces[i].m_VerticalTiling)
                extra.Set("vertical_tiling", Symbol(surfaces[i].m_VerticalTiling));
            extra.Set("top_floor", surfaces[i].m_TopFloor);
            entry.Set<int32_t>("price_zebcoins", surfaces[i].m_Zebcoins);
        }
        ASSERT_TRUE(zt::WriteFile(m_Folder + "/surfaces.sb", test::DatabaseImage(database)));
        // Destroys the old table before the new one is made. The assignment alone would construct
        // the new SurfaceData first, and two of them would exist for a moment.
        m_Surfaces.reset();
        m_Surfaces = std::make_unique<SurfaceData>();
        m_Surfaces->AddDatabase(CString((m_Mount + "/surfaces.sb").c_str()));
    }

    // The types of the record's objects, in record order.
    static std::vector<std::string> RecordTypes(HouseRecord& record)
    {
        std::vector<std::string> types;
        for (int i = 0; i < record.GetObjectCount(); ++i)
            types.emplace_back(record.GetObject(i).GetType().c_str());
        return types;
    }

    std::string m_Folder;
    std::string m_Mount;
    HouseBuildCache m_Cache;
    // Declared after m_Cache, whose address it takes. Members are destroyed in reverse order, so
    // the application deregisters before its cache goes away.
    HouseBuildApplication m_Application{&m_Cache};
    HouseBuildScene m_BuildScene;
    std::optional<TestAppEngine> m_Engine;
};

TEST_F(HouseConstructionTest, ObjectsAreCreatedInTwoPassesWithoutCarsOrActors)
{
    LoadBuildTypes();
    std::shared_ptr<HouseRecord> record = NewRecord();
    // The cup is first in the record but must be created last, which shows that the order comes
    // from the passes and not from the record alone.
    record->AddObject(Symbol("OBJECT_CUP_TEST"), Tile(5, 5, 0), 0);
    record->AddObject(Symbol("OBJECT_CAR_TEST"), Tile(1, 1, 0), 0);
    record->AddObject(Symbol("OBJECT_ACTOR_TEST"), Tile(2, 2, 0), 0);
    record->AddObject(Symbol("OBJECT_CHAIR_TEST"), Tile(3, 3, 0), 0);
    record->AddObject(Symbol("OBJECT_UNKNOWN_TEST"), Tile(6, 6, 0), 0);
    record->AddObject(Symbol("OBJECT_LETTERBOX"), Tile(4, 4, 0), 0);

    // No rooms and no pools: nothing of the house is built, yet its objects are.
    House& house = Build(record);
    EXPECT_TRUE(house.GetCorners().empty());
    EXPECT_TRUE(house.GetWalls().empty());

    // The ids carry the object's position in the record as it was before the actor was taken out:
    // the chair was added fourth and is HOUSE_OBJECT_3, though it ends up at index 2. The cup from
    // the benchtop pass gets an empty id.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"OBJECT_CHAIR_TEST", "HOUSE_OBJECT_3"}, {"OBJECT_LETTERBOX", "HOUSE_OBJECT_5"}, {"OBJECT_CUP_TEST", ""}};
    // An ASSERT, because the loop below indexes m_Creations by the expected size and would run
    // past the end of a shorter log.
    ASSERT_EQ(m_BuildScene.m_Creations.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m_BuildScene.m_Creations[i].m_Type, expected[i].first) << i;
        EXPECT_EQ(m_BuildScene.m_Creations[i].m_Id, expected[i].second) << i;
        // The first pass places on tiles, the benchtop pass at positions.
        EXPECT_EQ(m_BuildScene.m_Creations[i].m_OnTile, i + 1 < expected.size()) << i;
    }
    EXPECT_TRUE(m_BuildScene.Find("OBJECT_CHAIR_TEST")->IsInView());
    // Without a counter under it the cup stays where its record puts it.
    const Vectormath::Aos::Point3 cup = m_BuildScene.Find("OBJECT_CUP_TEST")->GetPos();
    const Vectormath::Aos::Point3 tile = TileToWorld(Tile(5, 5, 0));
    EXPECT_FLOAT_EQ(cup.getX(), tile.getX());
    EXPECT_FLOAT_EQ(cup.getZ(), tile.getZ());
    // The actor leaves the record; the car and the unknown type stay.
    EXPECT_EQ(RecordTypes(*record),
              (std::vector<std::string>{"OBJECT_CUP_TEST", "OBJECT_CAR_TEST", "OBJECT_CHAIR_TEST",
                                        "OBJECT_UNKNOWN_TEST", "OBJECT_LETTERBOX"}));
    // The shared textures are asked for while the objects load.
    EXPECT_EQ(m_Cache.m_Loaded, (std::vector<std::string>{"/published/textures/texture_shadows_multi.m3g",
                                                           "/published/textures/texture_ligit_additive.m3g"}));
}

TEST_F(HouseConstructionTest, GridIsClearedOnlyWhenGeneratedRoomsRepaintIt)
{
    enum Rooms { kNone, kMesh, kGenerated };
    const struct Case {
        const char* what;
        Rooms rooms;
        bool bitKept;
        size_t corners;
    } cases[] = {
        {"no rooms", kNone, true, 0},
        {"a mesh room", kMesh, true, 0},
        {"a generated room", kGenerated, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        std::shared_ptr<HouseRecord> record = NewRecord(2);
        if (c.rooms != kNone) {
            AddRoom(record, Footprint(0, 0, 0, 3, 3));
            // A room with this switched off is the mesh kind: HasMeshRooms reports it, but it
            // yields no corners, walls or boundary.
            record->GetRoom(0)->SetCreateGeometry(c.rooms == kGenerated);
        }
        // A mark on a tile far from the room that only a clearing removes.
        m_World.SetAttribute(Tile(12, 12, 0), 0, 0x4000);
        House& house = Build(record);
        EXPECT_EQ((At(12, 12) & 0x4000) != 0, c.bitKept);
        // Counts the ground floor alone, because the record has two storeys and corners on the
        // upper one would blur the figure. A single 3 by 3 room gives four.
        EXPECT_EQ(size_t(std::count_if(house.GetCorners().begin(), house.GetCorners().end(),
                                       [](const House::CornerPointer& corner) { return corner->GetTile().m_Floor == 0; })),
                  c.corners);
        if (c.rooms != kGenerated) {
            EXPECT_TRUE(house.GetCorners().empty());
            EXPECT_TRUE(house.GetWalls().empty());
            EXPECT_TRUE(house.GetBoundary().empty());
        }
        EXPECT_EQ(house.HasMeshRooms(), c.rooms == kMesh);
    }
}

TEST_F(HouseConstructionTest, BadRoomsPoolsAndObjectsAreLeftOutAndKeptInTheRecord)
{
    // Each row after the first spoils one room, pool or object and leaves the others good. The
    // room at 15 with width 2 starts on the grid and runs over its edge into column 16. The widest
    // room guards against overflow: 6 + INT32_MAX does not fit in 32 bits, so a bounds check that
    // simply added the two could wrap and let it through.
    const struct Case {
        const char* what;
        Footprint room;
        Footprint pool;
        Tile object;
        size_t rooms;
        size_t pools;
        bool objectCreated;
    } cases[] = {
        {"all on the lot", Footprint(0, 6, 6, 2, 2), Footprint(0, 10, 10, 2, 2), Tile(12, 1, 0), 2, 1, true},
        {"a room without width", Footprint(0, 6, 6, 0, 2), Footprint(0, 10, 10, 2, 2), Tile(12, 1, 0), 1, 1, true},
        {"a room of negative depth", Footprint(0, 6, 6, 2, -3), Footprint(0, 10, 10, 2, 2), Tile(12, 1, 0), 1, 1,
         true},
        {"a room off the grid", Footprint(0, 15, 6, 2, 2), Footprint(0, 10, 10, 2, 2), Tile(12, 1, 0), 1, 1, true},
        {"a room of the widest size", Footprint(0, 6, 6, INT32_MAX, INT32_MAX), Footprint(0, 10, 10, 2, 2),
         Tile(12, 1, 0), 1, 1, true},
        {"a room below the ground", Footprint(-1, 6, 6, 2, 2), Footprint(0, 10, 10, 2, 2), Tile(12, 1, 0), 1, 1,
         true},
        {"a room above the world", Footprint(5, 6, 6, 2, 2), Footprint(0, 10, 10, 2, 2), Tile(12, 1, 0), 1, 1, true},
        {"a pool without depth", Footprint(0, 6, 6, 2, 2), Footprint(0, 10, 10, 2, 0), Tile(12, 1, 0), 2, 0, true},
        {"a pool off the grid", Footprint(0, 6, 6, 2, 2), Footprint(0, -40, 10, 2, 2), Tile(12, 1, 0), 2, 0, true},
        {"an object off the grid", Footprint(0, 6, 6, 2, 2), Footprint(0, 10, 10, 2, 2), Tile(40, 1, 0), 2, 1,
         false},
        {"an object above the world", Footprint(0, 6, 6, 2, 2), Footprint(0, 10, 10, 2, 2), Tile(12, 1, 7), 2, 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        LoadBuildTypes();
        std::shared_ptr<HouseRecord> record = NewRecord();
        AddRoom(record, Footprint(0, 0, 0, 3, 3));
        AddRoom(record, c.room);
        record->AddPool(c.pool, 0.0f, Symbol(), Symbol(), Symbol());
        record->AddObject(Symbol("OBJECT_CHAIR_TEST"), c.object, 0);
        House& house = Build(record);
        // The count includes the good 3 by 3 room, so 2 means that the row's own room was built
        // and 1 that it was left out.
        EXPECT_EQ(house.GetRooms().size(), c.rooms);
        EXPECT_EQ(house.GetPools().size(), c.pools);
        EXPECT_EQ(m_BuildScene.Find("OBJECT_CHAIR_TEST") != nullptr, c.objectCreated);
        // What could not be built stays in the record unchanged, unlike an actor, which the
        // two-pass test sees removed from it.
        EXPECT_EQ(record->GetRoomCount(), 2);
        EXPECT_EQ(record->GetPoolCount(), 1);
        EXPECT_EQ(record->GetObjectCount(), 1);
        // The good room is built whatever its neighbour.
        EXPECT_EQ(house.GetRooms().front()->GetFootprint(), Footprint(0, 0, 0, 3, 3));
    }
}

TEST_F(HouseConstructionTest, StoreyCountIsKeptWithinTheWorld)
{
    // The count is held between 1 and 2: 3 and INT32_MAX become 2, while 0 and -5 become 1. Build
    // writes the corrected number back into the record, which is where the test reads it.
    const struct Case {
        int32_t recorded;
        int32_t kept;
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {INT32_MAX, 2}, {0, 1}, {-5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        Reset();
        std::shared_ptr<HouseRecord> record = TwoRoomRecord();
        record->SetFloors(c.recorded);
        Build(record);
        EXPECT_EQ(record->GetFloors(), c.kept);
        // Build keeps the house it made in m_House. Floors are numbered from 0, so with one storey
        // kept every corner must lie on floor 0.
        for (const House::CornerPointer& corner : m_House->GetCorners())
            EXPECT_LT(corner->GetTile().m_Floor, c.kept);
        // Also a house that has no rooms yet.
        std::shared_ptr<HouseRecord> empty = NewRecord();
        empty->SetFloors(c.recorded);
        Build(empty);
        EXPECT_EQ(empty->GetFloors(), c.kept);
    }
}

TEST_F(HouseConstructionTest, ObjectTexturesAreCappedWhileALargeHouseLoadsOnASmallDevice)
{
    // The cap needs both 60 kinds and the soft-limit tier. With 59 kinds the record holds 61
    // types, counting the road path and letterbox, and the limit is still not reached, so those
    // two are not part of the count.
    const struct Case {
        int kinds;
        bool softLimitTier;
        int32_t kindCap;
    } cases[] = {{59, true, 0}, {60, true, 128}, {60, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kinds << " kinds, soft-limit tier " << c.softLimitTier);
        Reset();
        LoadBuildTypes(c.kinds);
        m_Application.m_SoftLimit = c.softLimitTier;
        std::shared_ptr<HouseRecord> record = NewRecord();
        // The path opens the record and the letterbox closes it, with the kinds between them. Both
        // must still be made with a cap of 0 while the kinds around them get 128.
        record->AddObject(Symbol("OBJECT_ROAD_PATH"), Tile(0, 15, 0), 0);
        // Sixteen kinds to a row, starting in row 1: kind 17 goes to 1, 2 and kind 59 to 11, 4.
        // Row 15 is left to the path and the letterbox, so no two objects share a tile.
        for (int i = 0; i < c.kinds; ++i)
            record->AddObject(Symbol(KindName(i).c_str()), Tile(i % 16, 1 + i / 16, 0), 0);
        record->AddObject(Symbol("OBJECT_LETTERBOX"), Tile(15, 15, 0), 0);
        House& house = Build(record);
        EXPECT_EQ(house.ObjectSoftLimitReached(), c.kindCap != 0);
        ASSERT_EQ(m_BuildScene.m_Creations.size(), size_t(c.kinds + 2));
        for (const HouseBuildScene::Creation& creation : m_BuildScene.m_Creations) {
            const bool pathOrLetterbox = creation.m_Type == "OBJECT_ROAD_PATH" || creation.m_Type == "OBJECT_LETTERBOX";
            EXPECT_EQ(creation.m_TextureCap, pathOrLetterbox ? 0 : c.kindCap) << creation.m_Type;
        }
        // The cap belongs to the loading alone. Left in place it would also shrink textures that
        // are loaded after the house.
        EXPECT_EQ(m_Cache.m_MaxCompressedTextureSize, 0);
    }
}

TEST_F(HouseConstructionTest, SurfaceSoftLimitNeedsTwentySurfacesOnASmallDevice)
{
    const struct Case {
        int surfaces;
        bool softLimitTier;
        bool reached;
    } cases[] = {{19, true, false}, {20, true, true}, {20, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.surfaces << " surfaces, soft-limit tier " << c.softLimitTier);
        Reset();
        m_Application.m_SoftLimit = c.softLimitTier;
        std::shared_ptr<HouseRecord> record = NewRecord();
        // Ten rooms with two surfaces each, the last ones shared when fewer.
        for (int i = 0; i < 10; ++i) {
            // With 20 surfaces the last room gets numbers 18 and 19. With 19 both are held to 18,
            // so its floor and wall share one surface and the house has 19 different ones, one
            // short of the limit.
            const std::string floor = "SURFACE_TEST_" + std::to_string(std::min(2 * i, c.surfaces - 1));
            const std::string wall = "SURFACE_TEST_" + std::to_string(std::min(2 * i + 1, c.surfaces - 1));
            record->AddRoom(Footprint(0, i, 0, 1, 1), Symbol(floor.c_str()), Symbol(wall.c_str()));
        }
        House& house = Build(record);
        EXPECT_EQ(house.SurfaceSoftLimitReached(), c.reached);
        std::set<Symbol> surfaces;
        // The return value is the number of different surfaces, so this also proves that the names
        // above really gave the count the row asks for.
        EXPECT_EQ(house.CollectUniqueSurfaces(surfaces), c.surfaces);
        EXPECT_EQ(m_Cache.m_MaxCompressedTextureSize, 0);
    }
}

TEST_F(HouseConstructionTest, UniqueObjectsAreTheSelectableTypesInTheScene)
{
    LoadBuildTypes();
    std::shared_ptr<HouseRecord> record = NewRecord();
    // The doubled chair counts once and the road path is not selectable, so four objects come down
    // to two types.
    for (const char* type : {"OBJECT_CHAIR_TEST", "OBJECT_CHAIR_TEST", "OBJECT_COT_TEST", "OBJECT_ROAD_PATH"})
        record->AddObject(Symbol(type), Tile(1, 1, 0), 0);
    House& house = Build(record);
    std::set<const ObjectType*> types;
    EXPECT_EQ(house.CollectUniqueObjects(types), 2);
    EXPECT_EQ(types, (std::set<const ObjectType*>{Type("OBJECT_CHAIR_TEST"), Type("OBJECT_COT_TEST")}));
}

TEST_F(HouseConstructionTest, CotsAreRelocatedOrReturnedAndNeverLost)
{
    LoadBuildTypes();
    // A real save game is needed because a cot that finds no new place goes back to its inventory.
    // It is handed to the engine before Build, since the relocation happens while the house is
    // built.
    auto save =
        std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/content_footprint/savegames/default.sb")));
    ASSERT_TRUE(save->IsLoaded());
    m_Engine->SetSaveGame(save);
    std::shared_ptr<HouseRecord> record = TwoRoomRecord();
    record->AddObject(Symbol("OBJECT_COT_TEST"), Tile(1, 1, 0), 0);
    record->AddObject(Symbol("OBJECT_CHAIR_TEST"), Tile(2, 2, 0), 0);
    // A request for one time: Build carries it out, clears the flag and asks for one save, as the
    // two checks after it show.
    record->SetRelocateCots(true);
    Build(record);

    EXPECT_FALSE(record->ShouldRelocateCots());
    EXPECT_EQ(m_Engine->GetSaveRequests(), 1);
    const bool inScene = m_BuildScene.Find("OBJECT_COT_TEST") != nullptr;
    const bool inRecord = record->HasObject(Symbol("OBJECT_COT_TEST"));
    const int returned = save->GetInventory().GetQuantity(Symbol("OBJECT_COT_TEST"));
    // Either outcome is accepted, but no mixture. A relocated cot is in the scene and the record
    // with none in the inventory; a returned one is in neither and counts once there. Anything
    // else would mean a cot lost or doubled.
    EXPECT_TRUE((inScene && inRecord && returned == 0) || (!inScene && !inRecord && returned == 1));
    EXPECT_TRUE(record->HasObject(Symbol("OBJECT_CHAIR_TEST")));

    // Without the flag nothing moves and nothing is saved.
    Reset();
    LoadBuildTypes();
    std::shared_ptr<HouseRecord> unflagged = TwoRoomRecord();
    unflagged->AddObject(Symbol("OBJECT_COT_TEST"), Tile(1, 1, 0), 0);
    Build(unflagged);
    EXPECT_EQ(m_Engine->GetSaveRequests(), 0);
    EXPECT_NE(m_BuildScene.Find("OBJECT_COT_TEST"), nullptr);
}

TEST_F(HouseConstructionTest, LoadedHauntingWaitAboveTwentySecondsIsShortenedAtRandom)
{
    const struct Case {
        int32_t wait;
        bool drawn;
    } cases[] = {{0, false}, {20000, false}, {20001, true}, {60000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            // The same seed is used twice: once with the shortening before the draw and once
            // without it. If the shortening took a number from the generator, the next draw
            // differs from the first; if it took none, they are equal.
            Random::Seed(seed);
            const int32_t shortened = House::ShortenLoadedHauntingWait(c.wait);
            const int after = Random::GetInt(0, 1 << 30);
            Random::Seed(seed);
            const int first = Random::GetInt(0, 1 << 30);
            // A draw was made exactly when the wait was shortened.
            EXPECT_EQ(after != first, c.drawn);
            if (c.drawn) {
                // A shortened wait falls between 20001 and the loaded wait, both included. For
                // 20001 that leaves a single value, so the wait does not change, yet a draw is
                // still made.
                EXPECT_GE(shortened, 20001);
                EXPECT_LE(shortened, c.wait);
            } else {
                EXPECT_EQ(shortened, c.wait);
            }
        }
    }
    // Over a long wait the draws spread below it.
    Random::Seed(3);
    int below = 0;
    for (int i = 0; i < 20; ++i)
        below += House::ShortenLoadedHauntingWait(60000) < 40000;
    EXPECT_GT(below, 0);
}

TEST_F(HouseConstructionTest, ExteriorTextureKeysFollowTheWallSurfaceByStorey)
{
    LoadSurfaces({
        {"WALL_PLAIN", "plain"},
        {"WALL_TALL", "tall", "WALL_TILING"},
        {"WALL_TOPPED", "topped", "WALL_TILING", true},
        {"WALL_TILING", "tiling"},
        {"WALL_LOST_TILING", "lost", "WALL_NOWHERE"},
    });
    // WALL_TALL names WALL_TILING for the storeys above: over two storeys the ground is tall and
    // the rest tiling, but over one storey the top key keeps tall. With the top_floor mark,
    // WALL_TOPPED turns this round: its own texture goes to the top and the ground takes the
    // tiling. A tiling surface that the table lacks gives empty names instead of falling back to
    // the wall's own texture.
    const struct Case {
        const char* wall;
        int32_t floors;
        const char* ground;
        const char* middle;
        const char* top;
    } cases[] = {
        {"WALL_PLAIN", 2, "plain", "plain", "plain"},
        {"WALL_TALL", 1, "tall", "tiling", "tall"},
        {"WALL_TALL", 2, "tall", "tiling", "tiling"},
        {"WALL_TOPPED", 1, "topped", "tiling", "topped"},
        {"WALL_TOPPED", 2, "tiling", "tiling", "topped"},
        {"WALL_LOST_TILING", 2, "lost", "", ""},
        {"WALL_UNKNOWN", 2, "", "", ""},
    };
    // Turns a short name into the expected file name, so plain becomes texture_plain.m3g. An empty
    // name stays empty and does not become texture_.m3g.
    const auto file = [](const char* texture) {
        return *texture ? std::string("texture_") + texture + ".m3g" : std::string();
    };
    const auto names = [](const MeshBatcher::TextureID& key) {
        return std::vector<std::string>{key.m_Texture0, key.m_Texture1, key.m_Tag};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wall << " over " << c.floors << " storeys");
        // The record has no rooms: the keys depend on the wall surface and the number of storeys
        // alone.
        std::shared_ptr<HouseRecord> record = NewRecord(c.floors);
        record->SetWallSurface(Symbol(c.wall));
        const House& house = Build(record);
        // The ground key has the overlay as its second texture even when the wall surface is
        // unknown and the first is empty. The middle and top keys have no second texture.
        EXPECT_EQ(names(house.GroundFloorExteriorTextureId()),
                  (std::vector<std::string>{file(c.ground), "texture_wall_exterior_overlay.m3g", ""}));
        EXPECT_EQ(names(house.MiddleFloorExteriorTextureId()), (std::vector<std::string>{file(c.middle), "", ""}));
        EXPECT_EQ(names(house.TopFloorExteriorTextureId()), (std::vector<std::string>{file(c.top), "", ""}));
    }
}

TEST_F(HouseConstructionTest, SurfaceTheTableLacksIsFree)
{
    // The table answers an unknown id with its first surface, which has a price.
    LoadSurfaces({{"SURFACE_PRICED", "priced", nullptr, false, 7}});
    House& house = Build(TwoRoomRecord());
    // The unknown id must be recognised as missing before a price is read; otherwise the roof
    // would be charged at the 7 of the first surface.
    EXPECT_EQ(house.RepaintRoof(Symbol("SURFACE_NOT_IN_TABLE")), CurrencyValue());
    // The roof of this house is charged 34 times the surface's price, so 34 * 7 gives 238
    // zebcoins.
    EXPECT_EQ(house.RepaintRoof(Symbol("SURFACE_PRICED")), (CurrencyValue{34 * 7, 0, 0}));
    EXPECT_EQ(house.RepaintWalls(house.GetRooms()[0], Symbol("SURFACE_NOT_IN_TABLE")), CurrencyValue());
}

TEST_F(HouseConstructionTest, TheHouseIsKnownByItsRecordsId)
{
    EXPECT_EQ(Build(NewRecord(1, "HOUSE_NAMED")).GetID(), Symbol("HOUSE_NAMED"));
    // A house without a record can still be constructed and asked for its id; it answers with the
    // empty symbol.
    EXPECT_EQ(House(nullptr, &m_World).GetID(), Symbol());
}

} // namespace
} // namespace qf::app
