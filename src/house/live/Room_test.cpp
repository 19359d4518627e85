// A room of the house: its price and the prices of its coverings, its inside
// tint by the time of day, lamps and build mode, the lights and people it
// counts, and the floor it opens over stairs coming up from below.
#include "house/live/VertexColour.h"
#include "house/live/Room.h"

#include "buildmode/ConstructionPricingData.h"
#include "buildmode/IBuildMode.h"
#include "definitions/StoredEnumTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "house/CameraRay.h"
#include "house/live/HouseTestSupport.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "qf/serialization/Database.h"
#include "savegame/RoomRecord.h"
#include "store/Price.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/DataUpdater.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "world/model/Model.h"

#include "RecordingSceneGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Build mode as the room asks it: only its state.
class RoomTestBuildMode final : public IBuildMode {
public:
    // The room's lighting reads this state, so a test puts build mode on or off by writing
    // m_State.
    int GetState() const override { return m_State; }
    void SetCameraTarget(const Vectormath::Aos::Point3&, bool) override {}
    void OnHouseFloorChanged() override {}
    void ClearValidState(MapObject*) override {}
    int m_State = 0;
};

// A person standing where its placed object stands, counting for lighting
// or not.
class RoomTestZeb final : public test::FakeZebObject {
public:
    bool ShouldAffectRoomLighting() const override { return m_Counts; }
    // Null until a test gives the person a body, which is how the footprint test reaches the case
    // of a person without one.
    const IMapObject* GetPersonObject() const override { return m_Body.get(); }
    bool m_Counts = true;
    qf::Ref<MapObject> m_Body;
};

// Every test here runs against a fake build mode and a fixed lighting schedule. Both replace
// values that outlive a single test, so SetUp saves what was there and TearDown puts it back.
class RoomTest : public test::HouseTest {
protected:
    void SetUp() override
    {
        // The data set folders first: mounting them may start the file
        // system's mounts over, which must not drop the fixture's content.
        test::DataSetFolders::Get().Reset();
        test::HouseTest::SetUp();
        m_BuildModeBefore = IBuildMode::GetCurrent();
        IBuildMode::SetCurrent(&m_BuildMode);
        m_LightsOnBefore = Tweaks::TWEAK_LIGHTS_ON_TIME;
        m_LightsOffBefore = Tweaks::TWEAK_LIGHTS_OFF_TIME;
        // Lights from 18:00 to 06:00.
        Tweaks::TWEAK_LIGHTS_ON_TIME = 18 * 60;
        // Times are minutes of the day, so night runs from 1080 up to midnight and on from 0 to
        // 359. The span wraps over midnight because the start is larger than the end.
        Tweaks::TWEAK_LIGHTS_OFF_TIME = 6 * 60;
    }

    void TearDown() override
    {
        // The pricing data is reached through a shared instance, so a minimum set by one test
        // would raise room prices in the next. It is cleared while the fixture's folders still
        // stand, since clearing writes and reloads a data set.
        SetMinimumTileCost(CurrencyValue::Free);
        Tweaks::TWEAK_LIGHTS_ON_TIME = m_LightsOnBefore;
        Tweaks::TWEAK_LIGHTS_OFF_TIME = m_LightsOffBefore;
        IBuildMode::SetCurrent(m_BuildModeBefore);
        test::HouseTest::TearDown();
    }

    // Writes the database as the downloaded data set `name`.
    static void WriteDownloaded(const char* name, serialization::Database& database)
    {
        // A failed ASSERT returns from this helper alone and the calling test runs on, so callers
        // that depend on the data check it themselves after loading.
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        ASSERT_TRUE(database.Save(stream));
        // The length is passed explicitly because the saved image is binary and may hold zero
        // bytes, at which a plain C string would end.
        const std::string image(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
        ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded(name, image));
    }

    // The construction prices' room minimum tile cost (free: no entry).
    void SetMinimumTileCost(const CurrencyValue& cost)
    {
        serialization::Database database;
        serialization::Object root = database.GetRoot();
        root.Set<int32_t>("stream_version", 1);
        root.Set<int32_t>("version", 1);
        // A free minimum is written as a missing entry rather than as one with three zeros, so the
        // reload also covers pricing data that names no minimum.
        if (!(cost == CurrencyValue::Free)) {
            serialization::Object price = root.GetOrCreateObject("room_minimim_tile_price");
            price.Set<int32_t>("buy_price_zebcoins", cost.m_Zebcoins);
            price.Set<int32_t>("buy_price_lsp", cost.m_LifestylePoints);
            price.Set<int32_t>("buy_price_currency3", cost.m_Currency3);
        }
        WriteDownloaded("room_test_pricing", database);
        // The reload reads the file just written, so the write has to come first. Each call
        // overwrites the same data set name, and the last cost set is the one in force.
        ASSERT_TRUE(ConstructionPricingData::Get().Reload(DataUpdater::GetUpdatePath("room_test_pricing")));
    }

    // The surface table led by a priced, textured floor, so that an id the
    // table lacks would fall back to something that costs and draws.
    void LoadSurfacesLedByAPricedFloor()
    {
        serialization::Database database;
        // The entry below stores its type as a number, and 0 is the position of Floor in this
        // list, so the order of the names matters.
        test::AddStoredEnum(database, "SurfaceType", {"Floor", "WallExterior", "WallInterior"});
        serialization::Object entry = test::AppendObject(test::ObjectArray(database.GetRoot(), "surfaces"));
        entry.Set("surfaceid", Symbol("SURFACE_FLOOR_TEST_LEADING"));
        entry.Set<int32_t>("type", 0);
        entry.Set("texture", "floor_test_leading");
        entry.Set<int32_t>("price_zebcoins", 7);
        WriteDownloaded("room_test_surfaces", database);
        // The old table is destroyed before the new one is made. A plain assignment would
        // construct the new table first and have both alive for a moment.
        m_Surfaces.reset();
        m_Surfaces = std::make_unique<SurfaceData>();
        // The test's database is added ahead of the shipped one so that its entry leads the table.
        // Swapping the two calls would put a shipped surface in front.
        m_Surfaces->AddDatabase(DataUpdater::GetUpdatePath("room_test_surfaces"));
        m_Surfaces->AddDatabase(CString("/content_footprint/data/surfaces.sb"));
        // An id in neither database must yield the leading entry, not null. This proves the trap
        // is set: a room that trusted the lookup would charge 7 Zebcoins a tile and draw this
        // texture.
        const Surface* leading = m_Surfaces->GetSurface(Symbol("SURFACE_NOT_SHIPPED"));
        ASSERT_NE(leading, nullptr);
        ASSERT_EQ(leading->m_Id, Symbol("SURFACE_FLOOR_TEST_LEADING"));
        ASSERT_EQ(leading->m_Price, (CurrencyValue{7, 0, 0}));
    }

    // An id the table lacks gives the leading surface's price and no failure, so a mistyped id
    // here would go unnoticed.
    CurrencyValue SurfacePrice(const char* id) const { return m_Surfaces->GetSurface(Symbol(id))->m_Price; }

    // The house over one room of the fixture's surfaces; the room.
    Room& BuildOneRoom(const Footprint& footprint, int32_t floors = 1)
    {
        // The room returned belongs to the house just built, so the reference must not be used
        // after another house is built in its place. Footprint takes storey, x, z, width and
        // depth, and a room on storey 1 needs floors to be 2.
        std::shared_ptr<HouseRecord> record = NewRecord(floors);
        AddRoom(record, footprint);
        House& house = Build(record);
        // The scene game supplies the clock, and tests set its m_GameTime to choose the time of
        // day.
        house.SetScene(&m_SceneGame);
        return *house.GetRooms().front();
    }

    // The floor's vertex colours as the batcher holds them.
    std::vector<uint32_t> FloorColours(const Room& room)
    {
        // Both stay at zero and null if the batcher finds no such floor, and the result is then
        // empty. Tests that compare colours therefore assert that the list is not empty first.
        uint32_t count = 0;
        uint32_t* colours = nullptr;
        m_House->GetBatcher().GetVertexColours(room.GetFloorSubmesh(), room.GetFloorTexture(), colours, count);
        std::vector<uint32_t> argb;
        for (uint32_t i = 0; colours && i < count; ++i)
            argb.push_back(ARGBFromVertexColour(colours[i]));
        return argb;
    }

    RoomTestBuildMode m_BuildMode;
    // Not owned; it is kept only to be handed back in TearDown.
    IBuildMode* m_BuildModeBefore = nullptr;
    RecordingSceneGame m_SceneGame;
    int m_LightsOnBefore = 0;
    int m_LightsOffBefore = 0;
};

// Adds each currency separately, with no conversion between them.
CurrencyValue RoomTestSum(const CurrencyValue& a, const CurrencyValue& b)
{
    return CurrencyValue{a.m_Zebcoins + b.m_Zebcoins, a.m_LifestylePoints + b.m_LifestylePoints,
                         a.m_Currency3 + b.m_Currency3};
}

// The minimum is charged per floor tile and compared with the whole value of floor and walls. The
// larger one is the price, so the two are never added together.
TEST_F(RoomTest, PriceIsTheFloorAndWallTilesUnlessTheMinimumIsLarger)
{
    // Width 3 and depth 4 give 3 * 4 = 12 floor tiles and 2 * (3 + 4) = 14 wall tiles, the counts
    // used throughout these tests.
    const Room& room = BuildOneRoom(Footprint(0, 0, 0, 3, 4));
    // 12 floor tiles, 14 wall tiles.
    const CurrencyValue value = RoomTestSum(12 * SurfacePrice(kFloor), 14 * SurfacePrice(kWall));
    // The case of a minimum above the value uses this amount as the price of one tile. With a
    // value of zero that minimum would be free and the case would test nothing.
    ASSERT_GT(value.m_Zebcoins, 0);
    struct Case {
        const char* what;
        CurrencyValue minimumTile;
        CurrencyValue expected;
    } cases[] = {
        {"no minimum", CurrencyValue::Free, value},
        {"minimum below", CurrencyValue{1, 0, 0}, value},
        {"minimum above", CurrencyValue{value.m_Zebcoins, 0, 0}, 12 * CurrencyValue{value.m_Zebcoins, 0, 0}},
        // Lifestyle points outrank Zebcoins, the third currency both.
        {"minimum in lifestyle points", CurrencyValue{0, 1, 0}, CurrencyValue{0, 12, 0}},
        {"minimum in the third currency", CurrencyValue{0, 0, 1}, CurrencyValue{0, 0, 12}},
    };
    for (const Case& c : cases) {
        SetMinimumTileCost(c.minimumTile);
        // The room was built before the loop, so a price that follows each new minimum shows that
        // it is looked up on every call and not stored at building.
        const Price price = room.GetPrice();
        EXPECT_EQ(price.GetCost(false), c.expected) << c.what;
        EXPECT_EQ(int(price.GetTokenId()), 0) << c.what;
        EXPECT_EQ(price.GetFriendsCount(), 0) << c.what;
    }
}

TEST_F(RoomTest, AnUndefinedSurfaceIsFreeAndDrawsNoFloor)
{
    // The table has to be replaced before the house is built, because the room looks its surfaces
    // up while it makes its floor.
    LoadSurfacesLedByAPricedFloor();
    std::shared_ptr<HouseRecord> record = NewRecord();
    record->AddRoom(Footprint(0, 0, 0, 3, 4), Symbol("SURFACE_NOT_SHIPPED"), Symbol(kWall));
    House& house = Build(record);
    Room& room = *house.GetRooms().front();
    EXPECT_EQ(room.GetFloorTexture(), "");
    EXPECT_EQ(room.GetFloorSubmesh(), nullptr);
    // Just the walls are charged. Had the floor taken the leading entry's price, another 12 * 7 =
    // 84 Zebcoins would be here.
    EXPECT_EQ(room.GetPrice().GetCost(false), 14 * SurfacePrice(kWall));
    // The call costs nothing, yet the wall is still repainted: the next line finds the room's
    // whole price gone, its 14 wall tiles included.
    EXPECT_EQ(room.SetWallType(Symbol("SURFACE_ALSO_NOT_SHIPPED")), CurrencyValue::Free);
    EXPECT_EQ(room.GetPrice().GetCost(false), CurrencyValue::Free);
    // Painted with a covering that exists, the room gets its floor.
    EXPECT_EQ(room.SetFloorType(Symbol(kFloor)), 12 * SurfacePrice(kFloor));
    ASSERT_NE(room.GetFloorSubmesh(), nullptr);
    EXPECT_EQ(room.GetFloorSubmesh()->GetParentMesh(), house.GetBatcher().GetMesh(room.GetFloorTexture()));
    // And painted back, it loses it.
    const std::string texture = room.GetFloorTexture();
    // The texture name was copied beforehand because the room's own name turns empty with this
    // call, and the old batch could then no longer be looked up.
    room.SetFloorType(Symbol("SURFACE_NOT_SHIPPED"));
    EXPECT_EQ(room.GetFloorSubmesh(), nullptr);
    EXPECT_EQ(house.GetBatcher().GetMesh(texture).get(), nullptr) << "its only item took the batch with it";
}

// The setters return the cost of the change, and a surface equal to the present one costs nothing.
// The cost is the full price of the new covering, with no credit for the old one.
TEST_F(RoomTest, RepaintingCostsTheTilesAtTheNewSurfacesPriceAndNothingWhenUnchanged)
{
    Room& room = BuildOneRoom(Footprint(0, 0, 0, 3, 4));
    const std::shared_ptr<RoomRecord>& record = room.GetRecord();
    EXPECT_EQ(room.SetFloorType(Symbol(kFloor)), CurrencyValue::Free);
    EXPECT_EQ(room.SetWallType(Symbol(kWall)), CurrencyValue::Free);
    EXPECT_EQ(room.SetWallType(Symbol(kExterior)), 14 * SurfacePrice(kExterior));
    EXPECT_EQ(record->GetWallSurface(), Symbol(kExterior));
    // A wall paper id is accepted as a floor covering and charged by floor tiles, so the setter
    // does not insist on a floor surface.
    const char* otherFloor = "SURFACE_WALL_PAPER_BLUE";
    EXPECT_EQ(room.SetFloorType(Symbol(otherFloor)), 12 * SurfacePrice(otherFloor));
    EXPECT_EQ(record->GetFloorSurface(), Symbol(otherFloor));
    // The same id that has just cost 12 tiles is now free, since the comparison is with the record
    // as last painted and not as first built.
    EXPECT_EQ(room.SetFloorType(Symbol(otherFloor)), CurrencyValue::Free);
}

// Lit means that it is night and that either a light is on or build mode is active. Neither is
// enough by day. The start minute counts as night and the end minute as day, so 1080 and 359 are
// lit while 360 is not.
TEST_F(RoomTest, InsideTintIsTheLitTintAtNightWithALightOnOrInBuildMode)
{
    Room& room = BuildOneRoom(Footprint(0, 0, 0, 3, 4));
    room.SetDayNightTint(0xFF404040u, 0xFFFFE0C0u);
    struct Case {
        const char* what;
        int minute;
        int lights;
        int buildModeState;
        bool lit;
    } cases[] = {
        {"noon, lamp on", 12 * 60, 1, 0, false},
        {"noon, build mode", 12 * 60, 0, IBuildMode::kStateActive, false},
        {"21:00, lamp on", 21 * 60, 1, 0, true},
        {"21:00, no lamp", 21 * 60, 0, 0, false},
        {"21:00, no lamp, build mode", 21 * 60, 0, IBuildMode::kStateActive, true},
        {"21:00, no lamp, build mode not active", 21 * 60, 0, 1, false},
        {"18:00 is night", 18 * 60, 1, 0, true},
        {"06:00 is day", 6 * 60, 1, 0, false},
        {"05:59 is night", 6 * 60 - 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        m_SceneGame.m_GameTime = c.minute;
        m_BuildMode.m_State = c.buildModeState;
        // One room serves all the cases, so the count left by the last case is moved up or down to
        // the one wanted here.
        while (room.GetLightCount() < c.lights)
            room.AddLight();
        while (room.GetLightCount() > c.lights)
            room.RemoveLight();
        EXPECT_EQ(room.IsLit(), c.lit) << c.what;
        EXPECT_EQ(room.GetTintInside(), c.lit ? 0xFFFFE0C0u : 0xFF404040u) << c.what;
    }
}

// The edge tint is derived whenever the tints are set. Until then it holds its default.
TEST_F(RoomTest, TheEdgeTintFollowsTheTintThreeQuartersFromBlack)
{
    Room& room = BuildOneRoom(Footprint(0, 0, 0, 3, 4));
    EXPECT_EQ(room.GetEdgeTint(), Room::kDefaultEdgeTint);
    room.SetDayNightTint(0xFF804020u, 0xFFFFFFFFu);
    EXPECT_EQ(room.GetTint(), 0xFF804020u);
    EXPECT_EQ(room.GetLitTint(), 0xFFFFFFFFu);
    // Each colour channel is three quarters of the tint's: 0x80 gives 0x60, 0x40 gives 0x30 and
    // 0x20 gives 0x18. Alpha stays at 0xFF.
    EXPECT_EQ(room.GetEdgeTint(), 0xFF603018u);
}

// The world is asked just when the count goes from 0 to 1 or from 1 to 0, as other changes leave
// the room's lighting as it was. Removing at zero keeps the count at zero and asks nothing.
TEST_F(RoomTest, TheFirstLightAndTheLastAskTheWorldForItsTint)
{
    Room& room = BuildOneRoom(Footprint(0, 0, 0, 3, 4));
    struct Step {
        const char* what;
        bool add;
        int count;
        bool asks;
    } steps[] = {
        {"removing at none", false, 0, false}, {"the first", true, 1, true},  {"a second", true, 2, false},
        {"one of two", false, 1, false},       {"the last", false, 0, true},
    };
    for (const Step& step : steps) {
        // Cleared before each step, so that a request read below was made by this step and not
        // left over from an earlier one.
        m_World.SetForceTint(false);
        step.add ? room.AddLight() : room.RemoveLight();
        EXPECT_EQ(room.GetLightCount(), step.count) << step.what;
        EXPECT_EQ(m_World.GetForceTint(), step.asks) << step.what;
    }
}

// Lamps switch on with the first counted person and off with the last, and a lamp switched on adds
// one to the room's light count. The steps build on each other, so their order matters.
TEST_F(RoomTest, TheRoomsLampsFollowThePeopleWhoCountForLighting)
{
    Room& room = BuildOneRoom(Footprint(0, 0, 0, 4, 4));
    qf::Ref<MapObject> lamp = Place("OBJECT_LAMP_FLOOR", Tile(1, 1, 0), 0);
    qf::Ref<MapObject> lampElsewhere = Place("OBJECT_LAMP_FLOOR", Tile(9, 9, 0), 0);
    m_Scene.m_Objects = {lamp.get(), lampElsewhere.get()};
    // The scene's object list has no notice of its own; this counter is what tells rooms that a
    // list they have cached is out of date.
    ++m_Scene.m_ObjectChangeCounter;
    RoomTestZeb pet;
    pet.m_Counts = false;
    RoomTestZeb first;
    RoomTestZeb second;
    struct Step {
        const char* what;
        RoomTestZeb* zeb;
        bool add;
        int people;
        bool lampOn;
    } steps[] = {
        {"a pet does not count", &pet, true, 0, false},
        {"the first person", &first, true, 1, true},
        {"a second", &second, true, 2, true},
        {"the pet leaves", &pet, false, 2, true},
        {"one of two leaves", &first, false, 1, true},
        {"the last leaves", &second, false, 0, false},
        {"nobody left to leave", &second, false, 0, false},
    };
    for (const Step& step : steps) {
        // A pet is ignored on leaving as well as on entering, so the count stays at 2 when it
        // goes. Removing the last person twice leaves the count at 0 and not below.
        step.add ? room.AddZeb(step.zeb) : room.RemoveZeb(step.zeb);
        EXPECT_EQ(room.GetZebCount(), step.people) << step.what;
        EXPECT_EQ(lamp->GetRuntimeFlag(MapObject::kRuntimeFlagOn), step.lampOn) << step.what;
        EXPECT_EQ(room.GetLightCount(), step.lampOn ? 1 : 0) << step.what;
        // The lamp of another room is left alone.
        EXPECT_FALSE(lampElsewhere->GetRuntimeFlag(MapObject::kRuntimeFlagOn)) << step.what;
    }
    // The list holds plain pointers, so it is emptied before the lamps' references go out of
    // scope.
    m_Scene.m_Objects.clear();
}

TEST_F(RoomTest, ContainsThePeopleStandingInItsFootprint)
{
    // Storey 1, x 2 to 3 and z 3 to 4. The far edges are exclusive: x 4 and z 5 are outside, as
    // are x 1 and the same tile one storey down.
    const Room& room = BuildOneRoom(Footprint(1, 2, 3, 2, 2), 2);
    struct Case {
        Tile tile;
        bool inside;
    } cases[] = {
        {Tile(2, 3, 1), true}, {Tile(3, 4, 1), true},  {Tile(4, 3, 1), false},
        {Tile(2, 5, 1), false}, {Tile(2, 3, 0), false}, {Tile(1, 3, 1), false},
    };
    RoomTestZeb zeb;
    EXPECT_FALSE(room.Contains(&zeb)) << "a person without a body";
    zeb.m_Body = qf::Ref<MapObject>(new MapObject(Symbol("OBJECT_ZEB"), Symbol()));
    for (const Case& c : cases) {
        zeb.m_Body->SetPos(TileToWorld(c.tile));
        EXPECT_EQ(room.Contains(&zeb), c.inside) << c.tile.m_X << ", " << c.tile.m_Z << ", " << c.tile.m_Floor;
    }
    EXPECT_FALSE(room.Contains(nullptr));
}

TEST_F(RoomTest, CornerPositionsGoRoundTheFootprint)
{
    const Room& room = BuildOneRoom(Footprint(1, 2, 3, 4, 5), 2);
    // The call fills exactly four entries, so the array must have room for them. The far corners
    // lie one past the last tile: x runs from 2 to 2 + 4 = 6 and z from 3 to 3 + 5 = 8.
    Tile corners[4];
    room.FillCornerPositions(corners);
    EXPECT_EQ(corners[0], Tile(2, 3, 1));
    EXPECT_EQ(corners[1], Tile(6, 3, 1));
    EXPECT_EQ(corners[2], Tile(6, 8, 1));
    EXPECT_EQ(corners[3], Tile(2, 8, 1));
}

// Stairs from the ground floor into a room on storey 1.
class RoomStairsTest : public RoomTest {
protected:
    // The scene keeps a plain pointer, so the caller must hold the returned reference for as long
    // as the stairs stay listed. A house built earlier does not cut its floor by itself; tests
    // call CreateGeometry afterwards.
    qf::Ref<MapObject> Stairs(const Tile& tile)
    {
        qf::Ref<MapObject> stairs = Place("OBJECT_STAIRS_STRAIGHT", tile, 3);
        m_Scene.m_Objects.push_back(stairs.get());
        ++m_Scene.m_ObjectChangeCounter;
        return stairs;
    }
    void TearDown() override
    {
        // Drops the pointers before the base fixture tears down, as the stairs they name went with
        // the test's own references.
        m_Scene.m_Objects.clear();
        RoomTest::TearDown();
    }

    // The room's floor tiles as rows of '#' (floor) and '.' (open).
    static std::string FloorMap(const Room& room)
    {
        std::string map;
        const Footprint& f = room.GetFootprint();
        // One row for each z and one character for each x, so a map can be compared with one built
        // tile by tile.
        for (int32_t z = f.m_Z; z < f.m_Z + f.m_Depth; ++z) {
            for (int32_t x = f.m_X; x < f.m_X + f.m_Width; ++x)
                map += room.IsFloorAt(x, z) ? '#' : '.';
            map += '\n';
        }
        return map;
    }
};

TEST_F(RoomStairsTest, StairsFromBelowOpenTheFloorOverTheirTiles)
{
    Room& room = BuildOneRoom(Footprint(1, 0, 0, 4, 4), 2);
    const qf::Ref<MapObject> stairs = Stairs(Tile(1, 0, 0));
    const Footprint covered = stairs->GetFootprint();
    // Standing on storey 0 and two storeys tall, the stairs reach into the room on storey 1.
    // Without that reach there would be nothing to open.
    ASSERT_EQ(covered.m_FloorCount, 2);
    std::string expected;
    for (int32_t z = 0; z < 4; ++z) {
        for (int32_t x = 0; x < 4; ++x)
            expected += stairs->ContainsTile(Tile(x, z, 1)) ? '.' : '#';
        expected += '\n';
    }
    // Guards against a map with no opening, which would match a room that ignored the stairs.
    ASSERT_NE(expected.find('.'), std::string::npos);
    // The floor was made before the stairs were placed, so it has to be built again to take them
    // into account.
    room.CreateGeometry();
    EXPECT_EQ(FloorMap(room), expected);
    EXPECT_TRUE(room.IsStairsWithin(stairs.get(), true));
    EXPECT_TRUE(room.IsObjectCuttingThough(stairs.get(), true));
}

// Being within the room and cutting its floor are separate answers. Stairs standing on the room's
// own storey are within it but leave its floor whole, and so do stairs flagged not to cut.
TEST_F(RoomStairsTest, OnlyStairsFromBelowPlacedValidlyWithoutTheNoCutFlagOpenTheFloor)
{
    struct Case {
        const char* what;
        Tile tile;
        uint32_t runtimeFlags;
        uint32_t objectFlags;
        bool within;
        bool cuts;
    } cases[] = {
        {"from below", Tile(1, 0, 0), 0, 0, true, true},
        {"standing on the room's storey", Tile(1, 0, 1), 0, 0, true, false},
        {"dragged to an invalid spot", Tile(1, 0, 0), MapObject::kRuntimeFlagBuildModeCarried, 0, false, false},
        {"not cutting through", Tile(1, 0, 0), 0, ObjectType::FloorNoCutThrough, true, false},
        {"beside the room", Tile(8, 0, 0), 0, 0, false, false},
    };
    for (const Case& c : cases) {
        // The last case's stairs are gone: the scene no longer lists them.
        m_Scene.m_Objects.clear();
        Room& room = BuildOneRoom(Footprint(1, 0, 0, 4, 4), 2);
        const qf::Ref<MapObject> stairs = Stairs(c.tile);
        // With no flags the second argument is false, so the call changes nothing for those cases.
        stairs->SetRuntimeFlag(c.runtimeFlags, c.runtimeFlags != 0);
        // Added to the flags the object already has, since setting the new flag alone would drop
        // those its type gave it.
        stairs->SetObjectFlags(stairs->GetObjectFlags() | c.objectFlags);
        room.CreateGeometry();
        EXPECT_EQ(room.IsStairsWithin(stairs.get(), true), c.within) << c.what;
        EXPECT_EQ(room.IsObjectCuttingThough(stairs.get(), true), c.cuts) << c.what;
        EXPECT_EQ(FloorMap(room).find('.') != std::string::npos, c.cuts) << c.what;
        std::vector<MapObject*> cached;
        // The room's cache follows the within answer and not the cutting one, so stairs that leave
        // the floor whole are still collected.
        room.CollectObjects(cached, false);
        EXPECT_EQ(cached.size(), c.within ? 1u : 0u) << c.what;
    }
    // Without the skip flag an invalid spot still counts as within.
    m_Scene.m_Objects.clear();
    Room& room = BuildOneRoom(Footprint(1, 0, 0, 4, 4), 2);
    const qf::Ref<MapObject> stairs = Stairs(Tile(1, 0, 0));
    stairs->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, true);
    EXPECT_TRUE(room.IsStairsWithin(stairs.get(), false));
}

TEST_F(RoomStairsTest, TheStairsCacheIsRefilledWhenTheScenesObjectsChange)
{
    Room& room = BuildOneRoom(Footprint(1, 0, 0, 4, 4), 2);
    std::vector<MapObject*> cached;
    room.CollectObjects(cached, true);
    EXPECT_TRUE(cached.empty());
    // Placed by hand because the Stairs helper also moves the scene's counter, and this step needs
    // the list to change while the counter stands still.
    qf::Ref<MapObject> stairs = Place("OBJECT_STAIRS_STRAIGHT", Tile(1, 0, 0), 0);
    m_Scene.m_Objects.push_back(stairs.get());
    // The scene's count has not moved: the cache stands.
    room.CollectObjects(cached, false);
    EXPECT_TRUE(cached.empty());
    ++m_Scene.m_ObjectChangeCounter;
    room.CollectObjects(cached, false);
    EXPECT_EQ(cached, std::vector<MapObject*>{stairs.get()});
    // Asked to refresh, it refills whatever the count.
    m_Scene.m_Objects.clear();
    // The vector comes in holding the stairs and goes out empty, so the call replaces its contents
    // and does not append.
    room.CollectObjects(cached, true);
    EXPECT_TRUE(cached.empty());
}

// The floor in the house's batcher.
class RoomFloorTest : public RoomTest {
protected:
    static constexpr const char* kOakTexture = "texture_floor_oak.m3g";

};

// The floor is one submesh inside a mesh shared by texture. The room keeps a pointer to its part,
// while the batcher owns the lookup by texture name.
TEST_F(RoomFloorTest, TheFloorIsBatchedUnderItsTextureWithTheFloorAppearance)
{
    Room& room = BuildOneRoom(Footprint(0, 0, 0, 3, 4));
    ASSERT_EQ(room.GetFloorTexture(), kOakTexture);
    ASSERT_NE(room.GetFloorSubmesh(), nullptr);
    ::m3g::Mesh* mesh = m_House->GetBatcher().GetMesh(kOakTexture);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(room.GetFloorSubmesh()->GetParentMesh(), mesh);
    EXPECT_EQ(room.GetFloorX(), 0);
    EXPECT_EQ(room.GetFloorDepth(), 4);
    auto* appearance = dynamic_cast<::m3g::Appearance*>(room.GetFloorSubmesh()->GetAppearance());
    ASSERT_NE(appearance, nullptr);
    EXPECT_EQ(appearance->GetLayer(), -6);
    // A quarter turn in radians, 90 degrees.
    EXPECT_EQ(appearance->GetUVAngle(), 1.5707965f);
    ASSERT_NE(appearance->GetCompositingMode(), nullptr);
    EXPECT_TRUE(appearance->GetCompositingMode()->IsDepthWriteEnabled());
    EXPECT_TRUE(appearance->GetCompositingMode()->IsDepthTestEnabled());
    // Built again, the floor replaces itself; destroyed, it takes the batch
    // it was alone in with it.
    room.CreateGeometry();
    ASSERT_NE(m_House->GetBatcher().GetMesh(kOakTexture), nullptr);
    // A second submesh would mean that the rebuild had added a floor without taking out the old
    // one, and the two would be drawn over each other.
    EXPECT_EQ(m_House->GetBatcher().GetMesh(kOakTexture)->GetSubmeshCount(), 1);
    room.DestroyGeometry();
    EXPECT_EQ(room.GetFloorSubmesh(), nullptr);
    EXPECT_EQ(m_House->GetBatcher().GetMesh(kOakTexture).get(), nullptr);
}

TEST_F(RoomFloorTest, RepaintingTheFloorMovesItUnlessTheSurfaceIsTheSame)
{
    Room& room = BuildOneRoom(Footprint(0, 0, 0, 3, 4));
    const MeshBatcher::SubmeshPointer before = room.GetFloorSubmesh();
    ASSERT_NE(before, nullptr);
    // Sets a tint of its own so that colours kept through the move can be told from those of a
    // freshly built floor.
    room.SetDayNightTint(0xFF102030u, 0xFFFFFFFFu);
    const std::vector<uint32_t> colours = FloorColours(room);
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(room.SetFloorType(Symbol(kFloor)), CurrencyValue::Free);
    // The same pointer, so repainting with the present surface returns early and leaves the batch
    // alone.
    EXPECT_EQ(room.GetFloorSubmesh(), before);
    EXPECT_EQ(before->GetParentMesh(), m_House->GetBatcher().GetMesh(kOakTexture));

    const char* other = "SURFACE_FLOOR_TILE";
    const std::string otherTexture =
        "texture_" + std::string(m_Surfaces->GetSurface(Symbol(other))->m_Texture.c_str()) + ".m3g";
    EXPECT_EQ(room.SetFloorType(Symbol(other)), 12 * SurfacePrice(other));
    EXPECT_EQ(room.GetFloorTexture(), otherTexture);
    ASSERT_NE(room.GetFloorSubmesh(), nullptr);
    EXPECT_EQ(room.GetFloorSubmesh()->GetParentMesh(), m_House->GetBatcher().GetMesh(otherTexture));
    EXPECT_EQ(m_House->GetBatcher().GetMesh(kOakTexture).get(), nullptr) << "the floor was its batch's only item";
    // The floor keeps its colours and its appearance.
    EXPECT_EQ(FloorColours(room), colours);
    EXPECT_EQ(room.GetFloorSubmesh()->GetAppearance()->GetLayer(), -6);
    // Removed from where it now is.
    room.DestroyGeometry();
    // If the room still looked for its floor under the old texture, this batch would be left
    // behind with a floor nobody owns.
    EXPECT_EQ(m_House->GetBatcher().GetMesh(otherTexture).get(), nullptr);
}

// A recolour changes vertices in place, by the kind each one has: inner vertices take the tint and
// edge vertices the darker edge tint. The check carries the last colours forward to know which
// kind each vertex was.
TEST_F(RoomStairsTest, ANewTintRecoloursTheFloorsInnerAndEdgeVertices)
{
    // Stairs open the middle of a 3 x 3 floor, so that some of its quads'
    // corners lie inside it.
    Room& room = BuildOneRoom(Footprint(1, 0, 0, 3, 3), 2);
    const qf::Ref<MapObject> stairs = Stairs(Tile(1, 1, 0));
    // Some floor must be left beside the opening, or there would be no vertices to recolour.
    ASSERT_FALSE(stairs->ContainsTile(Tile(0, 0, 1)));
    room.CreateGeometry();
    const std::vector<uint32_t> built = FloorColours(room);
    ASSERT_FALSE(built.empty());
    // Each pair is a tint and its edge tint at three quarters, such as 0x80 to 0x60. Two rounds
    // are needed to show that the kinds survive a recolour and can be told apart again.
    const uint32_t tints[][2] = {{0xFF808080u, 0xFF606060u}, {0xFF804020u, 0xFF603018u}};
    uint32_t before[2] = {room.GetTint(), room.GetEdgeTint()};
    std::vector<uint32_t> previous = built;
    for (const auto& tint : tints) {
        room.SetDayNightTint(tint[0], 0xFFFFFFFFu);
        ASSERT_EQ(room.GetEdgeTint(), tint[1]);
        const std::vector<uint32_t> now = FloorColours(room);
        // The same number of vertices in the same order is what lets the two lists be compared
        // index by index.
        ASSERT_EQ(now.size(), previous.size());
        for (size_t i = 0; i < now.size(); ++i) {
            // Each vertex stays inner or edge.
            EXPECT_EQ(now[i], previous[i] == before[0] ? tint[0] : tint[1]) << i;
        }
        previous = now;
        before[0] = tint[0];
        before[1] = tint[1];
    }
    // Both kinds are there.
    EXPECT_NE(std::count(previous.begin(), previous.end(), 0xFF804020u), 0);
    EXPECT_NE(std::count(previous.begin(), previous.end(), 0xFF603018u), 0);
}

// The room is on storey 1, so its floor shows when the viewed storey is 1 or higher. Forced walls
// show it from storey 0 as well.
TEST_F(RoomFloorTest, AnUpperRoomHidesItsFloorBelowItsStoreyUnlessWallsAreForced)
{
    Room& room = BuildOneRoom(Footprint(1, 0, 0, 3, 4), 2);
    ASSERT_NE(room.GetFloorSubmesh(), nullptr);
    const std::vector<CameraRay> rays(1);
    struct Case {
        int32_t storey;
        bool forced;
        bool shown;
    } cases[] = {{0, false, false}, {1, false, true}, {2, false, true}, {0, true, true}, {1, true, true}};
    for (const Case& c : cases) {
        m_House->ForceShowWalls(c.forced);
        room.UpdateCameraPos(rays, c.storey);
        EXPECT_EQ(room.GetFloorSubmesh()->IsVisible(), c.shown) << c.storey << (c.forced ? " forced" : "");
    }
}

TEST_F(RoomStairsTest, TheFloorHasNoTilesOverTheStairsOpening)
{
    Room& room = BuildOneRoom(Footprint(1, 0, 0, 1, 1), 2);
    // The floor exists before the stairs come, so its absence later is due to the opening.
    ASSERT_NE(room.GetFloorSubmesh(), nullptr);
    const qf::Ref<MapObject> stairs = Stairs(Tile(0, 0, 0));
    ASSERT_TRUE(stairs->ContainsTile(Tile(0, 0, 1)));
    // The room's only tile is open: no floor at all.
    room.CreateGeometry();
    EXPECT_EQ(room.GetFloorSubmesh(), nullptr);
}

TEST_F(RoomStairsTest, StairsTakeTheRoomsFloorOnTheirReplacementMeshByStorey)
{
    // The model's replacement meshes: the floor seen from below and from
    // above, and a mesh of no replacement.
    const midp::ReferenceCountedPointer<Model> model(new Model());
    ::m3g::Group* root = ::m3g::m3g_cast<::m3g::Group>(model->GetNode());
    ASSERT_NE(root, nullptr);
    const Symbol ids[] = {SYMBOL_USERID_MESH_FLOOR_REPLACE_UP, SYMBOL_USERID_MESH_FLOOR_REPLACE_DOWN, Symbol()};
    std::vector<::m3g::Appearance*> appearances;
    for (const Symbol& id : ids) {
        auto* mesh = new ::m3g::Mesh(1, 0);
        auto* appearance = new ::m3g::Appearance();
        mesh->SetAppearance(0, appearance);
        mesh->SetUserID(int(id));
        ASSERT_TRUE(root->AddChild(mesh));
        appearances.push_back(appearance);
    }
    // The meshes are found through the model's cache, so it is filled after all three have been
    // added.
    model->CacheMeshes();
    ASSERT_EQ(model->GetMeshes().size(), 3u);
    struct Case {
        const char* what;
        int32_t roomStorey;
        int replaced;
    } cases[] = {
        {"a room above the stairs", 1, 0},
        {"the room the stairs stand in", 0, 1},
    };
    for (const Case& c : cases) {
        // Both cases use the same model, so the values set by the first must be wiped or they
        // would show up as replacements in the second.
        for (::m3g::Appearance* appearance : appearances) {
            appearance->SetLayer(0);
            appearance->SetUVAngle(0.0f);
        }
        m_Scene.m_Objects.clear();
        Room& room = BuildOneRoom(Footprint(c.roomStorey, 0, 0, 4, 4), 2);
        const qf::Ref<MapObject> stairs = Stairs(Tile(1, 1, 0));
        stairs->SetModel(model.get());
        room.ReplaceTextures(stairs.get());
        for (int i = 0; i < 3; ++i) {
            const bool replaced = i == c.replaced;
            EXPECT_EQ(appearances[i]->GetLayer(), replaced ? -6 : 0) << c.what << " mesh " << i;
            // The texture turns with the stairs: the facing angle less 90 degrees, times pi / 180.
            // Facing 180 degrees gives 90 * 0.017453294, about 1.5708, the same angle as the
            // room's own floor.
            EXPECT_FLOAT_EQ(appearances[i]->GetUVAngle(),
                            replaced ? (stairs->GetFacingAngle() - 90.0f) * 0.017453294f : 0.0f)
                << c.what << " mesh " << i;
            if (replaced) {
                ASSERT_NE(appearances[i]->GetCompositingMode(), nullptr);
                EXPECT_FLOAT_EQ(appearances[i]->GetCompositingMode()->GetDepthOffsetUnits(), 3.0f);
            }
        }
        // Takes the shared model off these stairs before the next case puts it on new ones.
        stairs->SetModel(nullptr);
    }
}

} // namespace
} // namespace qf::app
