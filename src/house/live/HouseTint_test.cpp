// The house's day/night tint, the lighting of its rooms and its haunting:
// which colours reach the rooms, walls and corners, when a haunting starts,
// what it advertises and how it ends.
#include "house/live/VertexColour.h"
#include "house/live/HouseTestSupport.h"

#include "buildmode/IBuildMode.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "microedition/m3g/Mesh.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "savegame/LocationData.h"
#include "savegame/ObjectType.h"
#include "sound/GameSoundManager.h"
#include "symbols/Tweaks.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Two roles: the lit tint that the house gives rooms with their lights on, and the world's own
// tint as long as a test ships none.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The flicker's low end: a weight of 0 leaves the interpolation at DARK_GRAY, for the rooms and
// the haunted objects alike.
constexpr uint32_t kDarkGrey = 0xFF404040u;
// The colour haunted objects flicker towards, ARGB.
constexpr uint32_t kHauntedRed = 0xFFB73030u;

// The scene as the tint and the haunting read it: its state, its placed
// objects and its people.
class TintScene final : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    // State 7 is the one the house treats as build mode's view, where the normal tint applies
    // during a haunting and the flicker does not.
    int32_t GetSceneState() const override { return m_State; }
    // RefreshHauntedLevel sums its level through this visit, so clearing m_Objects and refreshing
    // again brings the level down to 0.
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        for (MapObject* object : m_Objects)
            visit(*object);
    }
    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_People; }

    ZebWorld* m_World = nullptr;
    int32_t m_State = 0;
    // Borrowed pointers: the fixture's own m_Objects holds the references, so an object taken off
    // this list stays alive.
    std::vector<MapObject*> m_Objects;
    std::vector<IZebObject*> m_People;
};

// The game scene: the events it is asked to advertise.
class TintGame final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // Keeps the symbol alone; the haunting passes null objects and a 0 with it.
    void AdvertiseEvent(const Symbol& event, ZebObject*, MapObject*, int) override { m_Events.push_back(event); }

    std::vector<Symbol> m_Events;
};

// Stands in for the sound manager that UpdateHaunting fetches through GetInstance, so a test can
// count the sounds of a haunting.
class TintSounds final : public sound::GameSoundManager {
public:
    void PlaySound2D(const Symbol& sound) override { m_Sounds.push_back(sound); }
    std::vector<Symbol> m_Sounds;
};

// A person standing where its placed object stands.
class TintZeb final : public test::FakeZebObject {
public:
    // RefreshRoomLighting does not ask this itself. It hands the room whoever the room contains,
    // so leaving a person out of the count is the room's part.
    bool ShouldAffectRoomLighting() const override { return m_Counts; }
    const IMapObject* GetPersonObject() const override { return m_Body.get(); }
    bool m_Counts = true;
    qf::Ref<MapObject> m_Body;
};

// The haunting asks whether build mode is in its active state; m_State answers that, so a test can
// switch it while the object stays installed.
class TintBuildMode final : public IBuildMode {
public:
    int GetState() const override { return m_State; }
    void SetCameraTarget(const Vectormath::Aos::Point3&, bool) override {}
    void OnHouseFloorChanged() override {}
    void ClearValidState(MapObject*) override {}
    int m_State = 0;
};

class HouseTintTest : public test::HouseTest {
protected:
    void SetUp() override
    {
        test::HouseTest::SetUp();
        // Read after the base SetUp, so this is the scene in force for the base fixture, and
        // TearDown can hand it back before the base tears down.
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        m_TintScene.m_World = &m_World;
        IPlacedObjectScene::SetCurrent(&m_TintScene);
        sound::GameSoundManager::Install(&m_Sounds);
        m_LocationsBefore = LocationData::m_Instance;
        m_BuildModeBefore = IBuildMode::GetCurrent();
        // Filled by position: the order here must match the members of SavedTweaks, or TearDown
        // would write values back to the wrong tweaks.
        m_Tweaks = {Tweaks::MAX_HAUNTED_CAP,      Tweaks::HAUNTED_MIN_FREQ,     Tweaks::HAUNTED_MAX_FREQ,
                    Tweaks::HAUNT_LENGTH,         Tweaks::HAUNTED_LIGHT_FLICKER_FREQ,
                    Tweaks::HAUNTED_FREAKOUT_FREQ, Tweaks::HAUNTED_LIGHT_FLICKER, Tweaks::TWEAK_LIGHTS_ON_TIME,
                    Tweaks::TWEAK_LIGHTS_OFF_TIME};
        // Lights from 18:00 to 06:00; the scene's clock stands at midnight.
        Tweaks::TWEAK_LIGHTS_ON_TIME = 18 * 60;
        Tweaks::TWEAK_LIGHTS_OFF_TIME = 6 * 60;
        // With this cap and the two frequencies below, level 5 is a share of 0.5 and gives 600 +
        // (120 - 600) * 0.5 = 360 seconds before the jitter.
        Tweaks::MAX_HAUNTED_CAP = 10;
        Tweaks::HAUNTED_MIN_FREQ = 120;
        Tweaks::HAUNTED_MAX_FREQ = 600;
        // In seconds: a haunting starts with 30 * 1000 = 30000 ms on its timer.
        Tweaks::HAUNT_LENGTH = 30;
        Tweaks::HAUNTED_LIGHT_FLICKER_FREQ = 20;
        Tweaks::HAUNTED_FREAKOUT_FREQ = 10;
        Tweaks::HAUNTED_LIGHT_FLICKER = false;
        // A fixed seed makes the jitter draws repeat from run to run.
        Random::Seed(52);
    }

    void TearDown() override
    {
        // The tweaks are globals shared by the tests of the process, so values left changed would
        // reach the tests that run later.
        Tweaks::MAX_HAUNTED_CAP = m_Tweaks.m_Cap;
        Tweaks::HAUNTED_MIN_FREQ = m_Tweaks.m_MinFreq;
        Tweaks::HAUNTED_MAX_FREQ = m_Tweaks.m_MaxFreq;
        Tweaks::HAUNT_LENGTH = m_Tweaks.m_Length;
        Tweaks::HAUNTED_LIGHT_FLICKER_FREQ = m_Tweaks.m_FlickerFreq;
        Tweaks::HAUNTED_FREAKOUT_FREQ = m_Tweaks.m_FreakoutFreq;
        Tweaks::HAUNTED_LIGHT_FLICKER = m_Tweaks.m_Flicker;
        Tweaks::TWEAK_LIGHTS_ON_TIME = m_Tweaks.m_LightsOn;
        Tweaks::TWEAK_LIGHTS_OFF_TIME = m_Tweaks.m_LightsOff;
        IBuildMode::SetCurrent(m_BuildModeBefore);
        // Must happen before the members go: m_Locations may own the table that the global points
        // to.
        LocationData::m_Instance = m_LocationsBefore;
        // m_Sounds dies with the fixture, so it must not stay installed.
        sound::GameSoundManager::Install(nullptr);
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        test::HouseTest::TearDown();
    }

    // The two-room house; with a footpath its record asks for the tint.
    House& BuildTinted(bool footpath = true)
    {
        std::shared_ptr<HouseRecord> record = TwoRoomRecord();
        if (footpath)
            record->AddObject(Symbol("OBJECT_ROAD_PATH"), Tile(8, 15, 0), 0);
        // Build replaces the fixture's house, so a reference from an earlier call must not be used
        // after this one. Tests that loop over cases fetch a new reference each time.
        House& house = Build(record);
        // AdvertiseEvent goes to this scene; without one the haunting still runs but sends no
        // events.
        house.SetScene(&m_Game);
        return house;
    }

    // A placed object of a type with this haunted level, in the scene.
    MapObject* AddHaunted(int32_t level)
    {
        // The level comes from the type's extra data, not from the placed object. It counts only
        // once RefreshHauntedLevel has run, and levels of several objects add up.
        auto type = std::make_unique<ObjectType>();
        type->m_Extra = m_SaveDatabase.CreateObject();
        type->m_Extra.Set<int32_t>("haunted_value", level);
        qf::Ref<MapObject> object(new MapObject(Symbol("TEST_HAUNTED_THING"), Symbol()));
        object->SetObjectType(type.get());
        // Moving the unique_ptr leaves the type at its address, so the pointer given to the object
        // stays valid.
        m_Types.push_back(std::move(type));
        m_Objects.push_back(object);
        m_TintScene.m_Objects.push_back(object.get());
        return object.get();
    }

    // Starts a haunting at once (the level must be positive).
    void StartHaunting(House& house)
    {
        // The request only sets the timer to 0. The update then finds no time left and starts the
        // haunting, even with 0 ms elapsed, and sets the first flicker colours.
        house.StartHauntingRightNow();
        house.UpdateHaunting(0);
        ASSERT_TRUE(house.IsHaunting());
    }

    // One tint per room in the record's order: the 4 x 4 room first, then the 3 x 6 room.
    std::vector<uint32_t> RoomTints(const House& house) const
    {
        std::vector<uint32_t> tints;
        for (const House::RoomPointer& room : house.GetRooms())
            tints.push_back(room->GetTint());
        return tints;
    }

    // Ships one fog stage of the world's tint location with this tint (red
    // in the low byte) and makes it the game's table.
    void ShipWorldTint(uint32_t tint)
    {
        serialization::Database database;
        serialization::Array locations = database.GetRoot().GetOrCreateArray(
            "locations", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
        serialization::Object location = locations.GetOrCreateObject(0);
        // The id has to be that of the world's tint location, or the stage below would not be the
        // one the world picks.
        location.Set("locationid", Symbol("LOCATION_BRIARCOMBE"));
        serialization::Object stage =
            location.GetOrCreateArray("fogStages", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1)
                .GetOrCreateObject(0);
        stage.Set<int32_t>("time", 0);
        stage.Set<int32_t>("colour", 0);
        // The cast keeps the 32 bits; with an alpha of 0xFF the stored number is negative.
        stage.Set<int32_t>("tint", int32_t(tint));
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        ASSERT_TRUE(database.Save(stream));
        const std::string folder = zt::MakeTempDir("house-tint");
        ASSERT_TRUE(zt::WriteFile(folder + "/locations.sb",
                                  std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize())));
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/house_tint");
        m_Locations = std::make_unique<LocationData>(CString("/house_tint/locations.sb"));
        LocationData::m_Instance = m_Locations.get();
        // Only works the tint out again; the house sees it when the test calls ApplyDayNightTint
        // on the world.
        m_World.CalcDayNightTint();
    }

    struct SavedTweaks {
        int m_Cap, m_MinFreq, m_MaxFreq, m_Length, m_FlickerFreq, m_FreakoutFreq;
        bool m_Flicker;
        int m_LightsOn, m_LightsOff;
    } m_Tweaks{};
    TintScene m_TintScene;
    TintGame m_Game;
    TintSounds m_Sounds;
    TintBuildMode m_BuildMode;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    IBuildMode* m_BuildModeBefore = nullptr;
    LocationData* m_LocationsBefore = nullptr;
    std::unique_ptr<LocationData> m_Locations;
    // Declared before m_Objects so that it is destroyed after it: the objects hold plain pointers
    // to these types.
    std::vector<std::unique_ptr<ObjectType>> m_Types;
    std::vector<qf::Ref<MapObject>> m_Objects;
};

// ---- Day/night tint ------------------------------------------------------------

TEST_F(HouseTintTest, TheWorldHandsTheHouseItsTintAsARGB)
{
    House& house = BuildTinted();
    // Red 0x60, green 0x50, blue 0x40 as the world keeps it.
    ShipWorldTint(0xFF405060u);
    m_World.ApplyDayNightTint();
    // The channels differ on purpose: 0xFF405060 with red in the low byte becomes ARGB 0xFF605040,
    // so a missing swap of red and blue would show. White or a grey would hide it.
    EXPECT_EQ(house.GetExteriorTint(), 0xFF605040u);
    EXPECT_EQ(RoomTints(house), std::vector<uint32_t>(2, 0xFF605040u));
}

TEST_F(HouseTintTest, ARecordThatDeclinesTheTintKeepsTheColoursButStoresTheExteriorTint)
{
    struct Case {
        const char* m_Name;
        bool m_Footpath;
        uint32_t m_RoomTint;
    };
    // ApplyDayNightTint stores the exterior tint first and asks the record afterwards, so both
    // cases expect it stored. Without the footpath the rooms stay white, as they were built.
    for (const Case& c : {Case{"footpath: the tint applies", true, 0xFF203040u},
                          Case{"no footpath: the colours stay", false, kWhite}}) {
        SCOPED_TRACE(c.m_Name);
        House& house = BuildTinted(c.m_Footpath);
        house.ApplyDayNightTint(0xFF203040u);
        EXPECT_EQ(house.GetExteriorTint(), 0xFF203040u);
        EXPECT_EQ(RoomTints(house), std::vector<uint32_t>(2, c.m_RoomTint));
    }
}

// Why so large a divisor holds the grey: at 30000 ms the phase is 0.03 and the four sines add to
// about 0.074. The fourth power is about 0.00003, far too little to move a channel by one step.
TEST_F(HouseTintTest, DuringAHauntingTheNormalTintWaitsExceptInBuildModesView)
{
    // The flicker stays dark grey over the whole haunting.
    Tweaks::HAUNTED_LIGHT_FLICKER_FREQ = 1000000;
    struct Case {
        int32_t m_SceneState;
        uint32_t m_RoomTint;
    };
    // In state 0 the call returns after storing the exterior tint, so the rooms stay grey. In
    // state 7 it goes on to colour them.
    for (const Case& c : {Case{0, kDarkGrey}, Case{7, 0xFF203040u}}) {
        SCOPED_TRACE(c.m_SceneState);
        House& house = BuildTinted();
        AddHaunted(5);
        house.RefreshHauntedLevel();
        StartHaunting(house);
        // Set after the haunting has started: in state 7 ApplyHauntedTint returns early, and the
        // rooms would never have turned grey.
        m_TintScene.m_State = c.m_SceneState;
        house.ApplyDayNightTint(0xFF203040u);
        EXPECT_EQ(house.GetExteriorTint(), 0xFF203040u);
        EXPECT_EQ(RoomTints(house), std::vector<uint32_t>(2, c.m_RoomTint));
        m_TintScene.m_State = 0;
        // Otherwise the next case would add its level to this one's.
        m_TintScene.m_Objects.clear();
    }
}

TEST_F(HouseTintTest, ALitRoomKeepsTheLitTintAtNight)
{
    House& house = BuildTinted();
    const House::RoomPointer lit = house.GetRooms()[0];
    // A light counts as on only within the hours set in SetUp, and the scene's clock at midnight
    // lies inside them.
    lit->AddLight();
    house.ApplyDayNightTint(0xFF102040u);
    EXPECT_EQ(RoomTints(house), (std::vector<uint32_t>{kWhite, 0xFF102040u}));
    EXPECT_EQ(lit->GetTintInside(), kWhite);
    EXPECT_EQ(house.GetRooms()[1]->GetTintInside(), 0xFF102040u);

    // Inside faces take their room's colour (read past the shaded first
    // edge); outside faces keep their facing shade while the batched
    // exterior and the house texture's mesh take the tint.
    int insideFaces = 0;
    for (const House::WallPointer& wall : house.GetWalls()) {
        for (int side = 0; side < 2; ++side) {
            const std::shared_ptr<Room>& room = wall->GetRoom(side);
            if (!room)
                continue;
            // Each side of a wall has its own full-face submesh, so the slot must follow the side
            // whose room is checked.
            const RoomWall::Slot slot = side == 0 ? RoomWall::FACE0_FULL : RoomWall::FACE1_FULL;
            uint32_t count = 0;
            uint32_t* colours = nullptr;
            house.GetBatcher().GetVertexColours(wall->GetSubmesh(slot), wall->GetTextureID(slot), colours, count);
            // Guards the read of colours[1] below as well as checking the size.
            ASSERT_GE(count, 8u);
            EXPECT_EQ(ARGBFromVertexColour(colours[1]), room == lit ? kWhite : 0xFF102040u);
            ++insideFaces;
        }
    }
    // The first room has three walls of its own and the second four, as its x = 4 edge goes on
    // past row 3. The shared wall shows a face to both rooms: 3 + 4 + 2 = 9.
    EXPECT_EQ(insideFaces, 9) << "eight walls, one shared";
    // The house colours this mesh as a whole with the plain tint, so a lit room does not brighten
    // the exterior.
    const ::m3g::Mesh* exterior = house.GetBatcher().GetMesh(house.GroundFloorExteriorTextureId());
    ASSERT_NE(exterior, nullptr);
    EXPECT_EQ(exterior->GetColor(), 0xFF102040u);
    const ::m3g::Mesh* tops = house.GetBatcher().GetMesh("texture_housemap_player.m3g");
    ASSERT_NE(tops, nullptr);
    EXPECT_EQ(tops->GetColor(), 0xFF102040u);
}

// ---- Room lighting ---------------------------------------------------------------

TEST_F(HouseTintTest, RoomLightingCountsThePeopleInsideEachRoomOnItsStoreys)
{
    // The record has two storeys but both rooms lie on storey 0, so a person on storey 1 is in
    // neither.
    House& house = Build(TwoRoomRecord(2));
    struct Person {
        Tile m_Tile;
        bool m_Counts;
    };
    const Person people[] = {
        {Tile(1, 1, 0), true},   // in the first room
        {Tile(3, 2, 0), false},  // there too, but does not count for lighting
        {Tile(5, 5, 0), true},   // in the second room
        {Tile(1, 1, 1), true},   // above the first room
        {Tile(10, 10, 0), true}, // outside
    };
    std::vector<std::unique_ptr<TintZeb>> zebs;
    for (const Person& person : people) {
        auto zeb = std::make_unique<TintZeb>();
        zeb->m_Counts = person.m_Counts;
        zeb->m_Body = new MapObject(Symbol("TEST_ZEB"), Symbol());
        zeb->m_Body->SetPos(TileToWorld(person.m_Tile));
        m_TintScene.m_People.push_back(zeb.get());
        zebs.push_back(std::move(zeb));
    }
    // Counts left from before start again.
    house.GetRooms()[0]->SetZebCount(4);
    // Sets each room's count to 0 before adding people; otherwise the 4 above would make the first
    // room's count 5.
    house.RefreshRoomLighting();
    EXPECT_EQ(house.GetRooms()[0]->GetZebCount(), 1);
    EXPECT_EQ(house.GetRooms()[1]->GetZebCount(), 1);
    // The people are locals of this test while the scene lives on in the fixture, so their
    // pointers must go first.
    m_TintScene.m_People.clear();
}

// ---- Haunting --------------------------------------------------------------------

TEST_F(HouseTintTest, TheIntervalBetweenHauntingsFollowsTheCappedLevel)
{
    struct Case {
        const char* m_Name;
        int32_t m_Level;
        int m_MinFreq;
        int m_MaxFreq;
        bool m_Flicker;
        int32_t m_Shortest;
        int32_t m_Longest;
    };
    // The jitter's upper bound is exclusive: for f = 360 it is drawn below 72, so the shortest
    // wait is 360 - 71 = 289 s. For f = 120 it is drawn below 24, which gives 120 - 23 = 97 s. For
    // f = 4 the bound is 4 / 5 = 0.
    const Case cases[] = {
        {"level 5: f = 360, j from 0 to 71", 5, 120, 600, false, 289000, 360000},
        {"at the cap: f = 120", 10, 120, 600, false, 97000, 120000},
        {"above the cap: as at the cap", 20, 120, 600, false, 97000, 120000},
        {"not haunted", 0, 120, 600, false, 0, 0},
        {"flicker set: always 5 s", 5, 120, 600, true, 5000, 5000},
        {"f below 5: an empty range draws 0", 10, 4, 4, false, 4000, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Tweaks::HAUNTED_MIN_FREQ = c.m_MinFreq;
        Tweaks::HAUNTED_MAX_FREQ = c.m_MaxFreq;
        Tweaks::HAUNTED_LIGHT_FLICKER = c.m_Flicker;
        House& house = BuildTinted();
        m_TintScene.m_Objects.clear();
        if (c.m_Level > 0)
            AddHaunted(c.m_Level);
        // Outside a haunting this also draws a new timer, which serves as the first sample below.
        house.RefreshHauntedLevel();
        // The raw level keeps the full sum, 20 in the third case; the cap applies only when the
        // level is read through GetHauntedLevel.
        EXPECT_EQ(house.GetRawHauntedLevel(), c.m_Level);
        EXPECT_EQ(house.GetHauntedLevel(), std::min(c.m_Level, 10));
        int32_t shortest = house.GetHauntingTimer();
        int32_t longest = shortest;
        // Enough draws to meet both ends of the widest range, which has 72 values, so the exact
        // limits can be checked.
        for (int draw = 0; draw < 2000; ++draw) {
            const int32_t interval = house.NextHauntingInterval();
            EXPECT_EQ(interval % 1000, 0);
            shortest = std::min(shortest, interval);
            longest = std::max(longest, interval);
        }
        EXPECT_EQ(shortest, c.m_Shortest);
        EXPECT_EQ(longest, c.m_Longest);
    }
}

TEST_F(HouseTintTest, AHauntingAdvertisesAtItsStartAndEveryFreakoutPeriodThenEndsWithTheNormalTint)
{
    struct Case {
        int m_FreakoutFreq;
        // The remaining time after each 1 s update at which the event came
        // again (the start's is at 30000).
        std::vector<int32_t> m_Repeats;
    };
    // An event comes when timer / 10000 changes: from 30000 to 29000 the quotient drops from 3 to
    // 2, and again at 19000 and 9000. At 20000 it is still 2. A period of 0 is never divided by
    // and leaves just the starting event.
    for (const Case& c : {Case{10, {29000, 19000, 9000}}, Case{0, {}}}) {
        SCOPED_TRACE(c.m_FreakoutFreq);
        Tweaks::HAUNTED_FREAKOUT_FREQ = c.m_FreakoutFreq;
        Tweaks::HAUNTED_LIGHT_FLICKER_FREQ = 1000000;
        m_Game.m_Events.clear();
        m_Sounds.m_Sounds.clear();
        m_TintScene.m_Objects.clear();
        House& house = BuildTinted();
        AddHaunted(5);
        house.RefreshHauntedLevel();
        const int32_t wait = house.GetHauntingTimer();
        ASSERT_GT(wait, 1);
        // Leaves 1 ms, so the next update is the one that brings the timer to 0 and starts the
        // haunting.
        house.UpdateHaunting(wait - 1);
        EXPECT_FALSE(house.IsHaunting());
        house.UpdateHaunting(1);
        ASSERT_TRUE(house.IsHaunting());
        EXPECT_EQ(house.GetHauntingTimer(), 30000);
        EXPECT_EQ(m_Game.m_Events, std::vector<Symbol>{Symbol(EVENT_HAUNTED)});
        EXPECT_EQ(m_Sounds.m_Sounds, std::vector<Symbol>{Symbol("SOUND_GHOSTS_HAUNTEDHOUSE")});
        EXPECT_EQ(RoomTints(house), std::vector<uint32_t>(2, kDarkGrey));

        std::vector<int32_t> repeats;
        // Ends after 30 updates: the one that reaches 0 sends no event, clears the haunting and
        // draws the next wait.
        while (house.IsHaunting()) {
            const size_t before = m_Game.m_Events.size();
            house.UpdateHaunting(1000);
            if (m_Game.m_Events.size() != before)
                repeats.push_back(house.GetHauntingTimer());
        }
        EXPECT_EQ(repeats, c.m_Repeats);
        EXPECT_EQ(m_Sounds.m_Sounds.size(), 1u);
        // The range for level 5, as in the interval test: the timer already holds the wait until
        // the next haunting.
        EXPECT_GE(house.GetHauntingTimer(), 289000);
        EXPECT_LE(house.GetHauntingTimer(), 360000);
        // The world's tint (white here) is back.
        EXPECT_EQ(RoomTints(house), std::vector<uint32_t>(2, kWhite));
    }
}

TEST_F(HouseTintTest, AHauntingWhoseLevelFallsToZeroEndsAsATimedOutOne)
{
    Tweaks::HAUNTED_LIGHT_FLICKER_FREQ = 1000000;
    House& house = BuildTinted();
    AddHaunted(5);
    house.RefreshHauntedLevel();
    StartHaunting(house);
    ASSERT_EQ(RoomTints(house), std::vector<uint32_t>(2, kDarkGrey));
    m_TintScene.m_Objects.clear();
    // During a haunting this changes the level but leaves the timer alone; the next update notices
    // the 0 and ends the haunting.
    house.RefreshHauntedLevel();
    house.UpdateHaunting(16);
    EXPECT_FALSE(house.IsHaunting());
    // Without a level the next interval is 0. That does not start a haunting, because
    // UpdateHaunting checks the level before it looks at the timer.
    EXPECT_EQ(house.GetHauntingTimer(), 0);
    EXPECT_EQ(RoomTints(house), std::vector<uint32_t>(2, kWhite));
    // Quiet from then on.
    house.UpdateHaunting(100000);
    EXPECT_FALSE(house.IsHaunting());
    EXPECT_EQ(m_Game.m_Events.size(), 1u);
}

TEST_F(HouseTintTest, BuildModeFreezesTheHaunting)
{
    House& house = BuildTinted();
    AddHaunted(5);
    house.RefreshHauntedLevel();
    const int32_t wait = house.GetHauntingTimer();
    m_BuildMode.m_State = IBuildMode::kStateActive;
    IBuildMode::SetCurrent(&m_BuildMode);
    // More than enough time to start a haunting, yet the update returns before it touches the
    // timer.
    house.UpdateHaunting(wait + 1000);
    EXPECT_EQ(house.GetHauntingTimer(), wait);
    EXPECT_FALSE(house.IsHaunting());
    // The build mode stays installed; leaving the active state is enough to let the timer run
    // again.
    m_BuildMode.m_State = 0;
    house.UpdateHaunting(wait);
    EXPECT_TRUE(house.IsHaunting());
}

TEST_F(HouseTintTest, StartAndStopActOnlyOnTheirOwnState)
{
    House& house = BuildTinted();
    AddHaunted(5);
    house.RefreshHauntedLevel();
    const int32_t wait = house.GetHauntingTimer();
    house.StopHaunting();
    EXPECT_EQ(house.GetHauntingTimer(), wait) << "nothing to stop";
    house.StartHauntingRightNow();
    EXPECT_EQ(house.GetHauntingTimer(), 0);
    house.UpdateHaunting(16);
    ASSERT_TRUE(house.IsHaunting());
    house.StartHauntingRightNow();
    // The update at 933 set the full length, and a request during a haunting must not cut it
    // short.
    EXPECT_EQ(house.GetHauntingTimer(), 30000) << "already haunting";
    house.StopHaunting();
    // Stopping only empties the timer; the haunting ends, and the normal tint returns, at the next
    // update.
    EXPECT_EQ(house.GetHauntingTimer(), 0);
    house.UpdateHaunting(16);
    EXPECT_FALSE(house.IsHaunting());
}

TEST_F(HouseTintTest, TheFlickerRunsFromDarkGreyToTheWorldsTint)
{
    struct Case {
        const char* m_Name;
        int m_FlickerFreq;
        // After the start (30000 ms left) or at a timer of 0.
        bool m_AtStart;
        uint32_t m_House;
        uint32_t m_Objects;
    };
    // At 30000 ms a divisor of 25000 gives phase 1.2, where the sines add to about 2.05 and the
    // fourth power is cut to 1. At that weight the rooms get the world's white and haunted objects
    // their red.
    const Case cases[] = {
        {"phase 0: dark grey", 20, false, kDarkGrey, kDarkGrey},
        {"phase 1.2: the waves add past 1", 25000, true, kWhite, kHauntedRed},
        {"no divisor at phase 0: no NaN, the full colours", 0, false, kWhite, kHauntedRed},
        {"no divisor later", 0, true, kWhite, kHauntedRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Tweaks::HAUNTED_LIGHT_FLICKER_FREQ = c.m_FlickerFreq;
        m_TintScene.m_Objects.clear();
        House& house = BuildTinted();
        AddHaunted(5);
        house.RefreshHauntedLevel();
        // The other branch does not start a haunting: it just sets the timer to 0, which is enough
        // because ApplyHauntedTint reads the timer and not the haunting flag.
        if (c.m_AtStart)
            StartHaunting(house);
        else
            house.StartHauntingRightNow();
        house.ApplyHauntedTint();
        EXPECT_EQ(RoomTints(house), std::vector<uint32_t>(2, c.m_House));
        EXPECT_EQ(house.GetHauntingTintForHaunted(), c.m_Objects);
    }
}

} // namespace
} // namespace qf::app
