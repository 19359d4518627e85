// The live events' visitors over a real save and a scene that records what
// it is asked: the UFO countdown and where the UFO comes, and the event
// actor's record, its gates and its departure when its event is over.
#include "goals/live/TimeTabler.h"

#include "data/Triggers.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "goals/live/TimedEventTestSupport.h"
#include "house/live/House.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Object.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameTestSupport.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include "TestAppEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// A scene on the town map or a lot, with or without a UFO, with a camera
// the test places; it records the objects it is asked to make.
class VisitorScene final : public ISceneGame, public IPlacedObjectScene {
public:
    // Keeps the arguments the tests check; the other arguments of CreateObject are ignored.
    struct Created {
        Symbol m_Type;
        Point3 m_Position;
        int32_t m_Facing;
    };

    // Both map queries read the same flag, so the scene cannot be on the map for one interface and
    // on a lot for the other.
    bool IsTownMapView() const override { return m_Map; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    bool IsMapMode() const override { return m_Map; }
    MapObject* FindFirstObjectOfType(const Symbol& type) const override
    {
        // Presence is a switch set by the test and does not follow from CreateObject, so ticks
        // after a spawn go on counting down.
        return type == Symbol(OBJECT_UFO) && m_UFOPresent ? &m_UFO : nullptr;
    }
    MapObject* CreateObject(const Symbol& type, const Point3& position, int32_t facing, Symbol, ObjectRecord,
                            bool) override
    {
        // Returns the shared m_UFO whatever type was asked for; the recorded entry is what tells
        // the calls apart.
        m_Created.push_back({ type, position, facing });
        return &m_UFO;
    }
    bool GetCameraFrame(Point3& position, Vector3& thirdAxis) const override
    {
        position = m_Camera;
        thirdAxis = m_Axis;
        // The camera frame is available on every call, so a count that runs out in these tests
        // also produces a UFO.
        return true;
    }
    // The requested type is ignored: whatever the test put in m_Actor is the active actor.
    ZebObject* FindActiveZebByType(const Symbol&) const override { return m_Actor; }
    // Only counts the request. m_Actor stays set, so a test can call again with the same actor
    // still present.
    void RemoveEventActor() override { ++m_Removed; }
    void SpawnZeb(const Symbol& id) override { m_Spawned.push_back(id); }
    IZebObject* GetZeb(const Symbol& id) const override
    {
        // Answers only for the object InitZeb made and only under its own id, so a second visit
        // finds the existing object as it would in a running scene.
        return m_Made && m_Made->GetID() == id ? m_Made.get() : nullptr;
    }
    MapObject* InitZeb(std::shared_ptr<ZebRecord> record) override
    {
        // The request is noted before the check below, so a test can see that an object was asked
        // for even when none is made.
        m_Initialised.push_back(record ? record->GetID() : Symbol());
        if (!m_MakesActors || !record)
            return nullptr;
        // The scene owns the object and hands out plain pointers. Another InitZeb call would
        // replace it and end the earlier one.
        m_Made = std::make_unique<ZebObject>(this, record);
        return m_Made.get();
    }
    ZebWorld* GetZebWorld() const override { return m_World.get(); }
    const Symbol& GetLocation() const override { return m_Lot; }

    // Puts the scene on a lot whose world has a house.
    void ShowLotWithHouse(const Symbol& lot)
    {
        m_Map = false;
        m_Lot = lot;
        // The world is built anew on each call, so moving to another lot leaves nothing of the
        // former house behind.
        m_World = std::make_unique<ZebWorld>();
        m_World->SetHouse(std::make_shared<House>(nullptr, m_World.get()));
    }

    bool m_Map = true;
    bool m_UFOPresent = false;
    // The height of 50 differs from the ground on purpose of the check: a UFO at height 0 shows
    // that the camera's height was not carried over.
    Point3 m_Camera { 100.0f, 50.0f, 300.0f };
    Vector3 m_Axis { 0.0f, 0.0f, 1.0f };
    // Not owned; the test that sets it keeps the actor alive for as long as the scene is asked
    // about it.
    ZebObject* m_Actor = nullptr;
    int m_Removed = 0;
    std::vector<Created> m_Created;
    std::vector<Symbol> m_Spawned;
    std::vector<Symbol> m_Initialised;
    // Mutable because the const lookup returns a non-const pointer to it.
    mutable MapObject m_UFO;
    // Whether InitZeb makes the actor's object (kept as GetZeb's answer).
    bool m_MakesActors = false;
    // Kept in the scene so the pointers returned by InitZeb and GetZeb stay valid between calls.
    std::unique_ptr<ZebObject> m_Made;
    std::unique_ptr<ZebWorld> m_World;
    Symbol m_Lot;
};

// Gives each test a fresh save, a scene and a small object database of its own, and puts the
// process-wide values it replaces back afterwards. The default scene shows the town map with no
// UFO and no actor.
class TimeTablerTest : public test::SaveGameTest {
public:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        // A fatal failure in the base set-up only leaves that function, so it has to be checked
        // here before going on.
        ASSERT_FALSE(HasFatalFailure());
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        // The rate is a global tweak. It is remembered for TearDown and pinned to 300 seconds,
        // which makes a full count 300000 ms.
        m_PreviousRate = Tweaks::TWEAK_UFO_SPAWN_RATE;
        Tweaks::TWEAK_UFO_SPAWN_RATE = 300;
        // The live event's actor belongs to the trigger EVENT_TEST_VISIT.
        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR");
        serialization::Object actor = types.AddType("OBJECT_TEST_VISITOR", "OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR");
        // This links the visitor to its event: OnSceneLoad compares this symbol with the active
        // triggers.
        actor.Set("unlock_event", Symbol("EVENT_TEST_VISIT"));
        actor.Set("description", Symbol("STRING_TEST_VISITOR"));
        serialization::Object extra = types.GetDatabase().CreateObject();
        // GetExtraData reads the stalk time from this nested object, not from the type's own
        // fields.
        extra.Set<int32_t>("stalk_time", kStalkSeconds);
        actor.Set("extra", extra);
        // Someone who lives on a lot, so the lot's house is lived in.
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_TEST_RESIDENT", "OBJECT_ABSTRACT_ZEB");
        // The factory loads its database from a path, so the types built in memory have to be
        // written to a file first.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/visitor_types.sb", types.Image()));
        // The current factory is remembered before the test's own is installed. The global is
        // switched only after the database has loaded, so a failed load leaves it as it was.
        m_PreviousObjects = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload("/tmp/visitor_types.sb"));
        ObjectFactory::m_Instance = m_Objects.get();
    }
    void TearDown() override
    {
        // The fixed clock is global too; left in place it would freeze the time for later tests.
        Time::Get().ClearFixedNowUTC();
        // The global pointer goes back before the test's factory is destroyed, so it does not
        // point at a dead object in between.
        ObjectFactory::m_Instance = m_PreviousObjects;
        m_Objects.reset();
        Tweaks::TWEAK_UFO_SPAWN_RATE = m_PreviousRate;
        // The scene is a member declared after the engine and is destroyed first, so the engine
        // has to let go of it here.
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        test::SaveGameTest::TearDown();
    }

    std::optional<int32_t> StoredUFOTime() const
    {
        const serialization::Object root = m_Save->GetRoot();
        // A missing count and a count of 0 are different results, which a plain read with a
        // default could not show.
        if (!root.HasField(TimeTabler::kUFOSpawnTimeKey))
            return std::nullopt;
        return root.Get<int32_t>(TimeTabler::kUFOSpawnTimeKey, 0);
    }
    const ObjectType* VisitorType() const { return m_Objects->GetObjectType(Symbol("OBJECT_TEST_VISITOR")); }

    static constexpr int32_t kStalkSeconds = 600;
    // A fixed moment in seconds; the actor's stamps are in milliseconds, hence the factor of 1000
    // where they are written.
    static constexpr int64_t kNow = 1'800'000'000;

    TestAppEngine m_Engine;
    VisitorScene m_Scene;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<ObjectFactory> m_Objects;
    ObjectFactory* m_PreviousObjects = nullptr;
    int32_t m_PreviousRate = 0;
};

// Each row switches one condition and checks both the stored count and the objects made. A blocked
// tick must leave the count exactly as it was, not merely create nothing.
TEST_F(TimeTablerTest, TheUFOCountsDownOnlyWhileItsEventRunsOnTheTownMapWithoutAUFO)
{
    struct Row {
        const char* m_Name;
        bool m_Event;
        bool m_Map;
        bool m_UFO;
        // Without a value the row needs a root that has no count. Such a row works only in first
        // place, since later rows write the key and nothing removes it.
        std::optional<int32_t> m_Stored;
        int m_Elapsed;
        std::optional<int32_t> m_Expected;
        bool m_Spawns;
    };
    // The first row runs on the template's root, which has no count.
    const Row rows[] = {
        { "never counted: a UFO at once", true, true, false, std::nullopt, 1000, 300000, true },
        { "no event", false, true, false, 5000, 1000, 5000, false },
        { "on a lot", true, false, false, 5000, 1000, 5000, false },
        { "a UFO already there", true, true, true, 5000, 1000, 5000, false },
        { "counting down", true, true, false, 5000, 1000, 4000, false },
        { "the count runs out", true, true, false, 1000, 1000, 300000, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Name);
        // The rows share one save, so the trigger of the previous row has to go before this one
        // decides on its own.
        Triggers::Get().Remove(Symbol(EVENT_ALIEN_UFO_TIMED));
        if (row.m_Event)
            Triggers::Get().AddPermanent(Symbol(EVENT_ALIEN_UFO_TIMED));
        m_Scene.m_Map = row.m_Map;
        m_Scene.m_UFOPresent = row.m_UFO;
        // Cleared for each row, so the size checked below counts this row's UFOs alone.
        m_Scene.m_Created.clear();
        serialization::Object root = m_Save->GetRoot();
        if (row.m_Stored)
            root.Set<int32_t>(TimeTabler::kUFOSpawnTimeKey, *row.m_Stored);
        else
            ASSERT_FALSE(StoredUFOTime());
        TimeTabler::Get()->UpdateGameTick(row.m_Elapsed);
        EXPECT_EQ(StoredUFOTime(), row.m_Expected);
        // Fatal on purpose of the next block, which reads the first entry and needs it to exist.
        ASSERT_EQ(m_Scene.m_Created.size(), row.m_Spawns ? 1u : 0u);
        if (row.m_Spawns) {
            const VisitorScene::Created& ufo = m_Scene.m_Created[0];
            EXPECT_EQ(ufo.m_Type, Symbol(OBJECT_UFO));
            // 2000 units against the camera's third axis, on the ground.
            EXPECT_FLOAT_EQ(ufo.m_Position.getX(), 100.0f);
            EXPECT_FLOAT_EQ(ufo.m_Position.getY(), 0.0f);
            EXPECT_FLOAT_EQ(ufo.m_Position.getZ(), 300.0f - 2000.0f);
            // The facing is random, so only its range can be checked: 0 to 6, as the upper bound
            // of 7 is not reached.
            EXPECT_GE(ufo.m_Facing, 0);
            EXPECT_LT(ufo.m_Facing, 7);
        }
    }
}

// The record is made before the gates are asked, so on the map it exists while no actor has been
// spawned.
TEST_F(TimeTablerTest, TheActorsRecordIsMadeAtHomeAndNoActorComesOnTheTownMap)
{
    Triggers::Get().AddPermanent(Symbol("EVENT_TEST_VISIT"));
    m_Scene.m_Map = true;
    TimeTabler::Get()->OnSceneLoad();
    const SaveGame::ZebRecordPointer record = m_Save->GetZebRecord(Symbol("OBJECT_TEST_VISITOR"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetObjectType(), Symbol("OBJECT_TEST_VISITOR"));
    EXPECT_EQ(record->GetMapLocation(), Symbol(HOME));
    EXPECT_EQ(record->GetHome(), Symbol(HOME));
    EXPECT_FALSE(record->IsDead());
    // The object was requested once for the new record. The scene makes none by default, so the
    // attempt ends there.
    EXPECT_EQ(m_Scene.m_Initialised, std::vector<Symbol> { Symbol("OBJECT_TEST_VISITOR") });
    EXPECT_TRUE(m_Scene.m_Spawned.empty());

    // The actor is built by hand, as the gates can then be asked directly without an object from
    // the scene.
    ZebObject actor(&m_Scene, record);
    EXPECT_FALSE(TimeTabler::Get()->CanSpawnEventActor(&actor)) << "on the town map";
    // Leaving the map is not enough: no world has been set yet, so the house check now refuses.
    m_Scene.m_Map = false;
    EXPECT_FALSE(TimeTabler::Get()->CanSpawnEventActor(&actor)) << "a lot without a house";
    EXPECT_FALSE(TimeTabler::Get()->CanSpawnEventActor(nullptr));
}

// Asks the gates directly, with the clock fixed and the event active, so the rows differ only in
// where the two people are and how old the actor's stamp is.
TEST_F(TimeTablerTest, OnALotWithAHouseTheActorComesFromHomeAtOnceAndFromAnotherLotAfterItsStalkTime)
{
    struct Row {
        const char* m_Name;
        const char* m_ActorAt;
        // Age of the actor's last update. The rows use 599 and 600 seconds to test both sides of
        // the limit.
        int64_t m_SecondsSinceUpdate;
        const char* m_ResidentAt;
        bool m_Comes;
    };
    const Row rows[] = {
        { "from home, whatever its stalk time", "HOME", 0, "HOUSE_TEST_LOT", true },
        { "already on the lot", "HOUSE_TEST_LOT", kStalkSeconds * 10, "HOUSE_TEST_LOT", false },
        { "from another lot, within its stalk time", "HOUSE_OTHER", kStalkSeconds - 1, "HOUSE_TEST_LOT", false },
        { "from another lot, its stalk time over", "HOUSE_OTHER", kStalkSeconds, "HOUSE_TEST_LOT", true },
        { "to a house nobody lives in", "HOME", 0, "HOUSE_OTHER", false },
    };
    Triggers::Get().AddPermanent(Symbol("EVENT_TEST_VISIT"));
    // With a fixed clock the stamp's age is exact; a running one could carry the 599-second row
    // over the limit.
    Time::Get().SetFixedNowUTC(kNow);
    m_Scene.ShowLotWithHouse(Symbol("HOUSE_TEST_LOT"));
    const SaveGame::ZebRecordPointer resident =
        m_Save->CreateZebRecord(Symbol("ZEB_TEST_RESIDENT"), Symbol("OBJECT_TEST_RESIDENT"));
    const SaveGame::ZebRecordPointer record =
        m_Save->CreateZebRecord(Symbol("OBJECT_TEST_VISITOR"), Symbol("OBJECT_TEST_VISITOR"));
    ASSERT_TRUE(resident && record);
    // The resident's home is the player's, so its building is open.
    const SaveGame::ZebRecordPointer player = m_Save->GetZebRecord(m_Save->GetPlayerZeb());
    ASSERT_TRUE(player);
    resident->SetHome(player->GetHome());
    ZebObject actor(&m_Scene, record);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Name);
        // The resident is the only person the test places on the lot, so moving them to
        // HOUSE_OTHER empties the house and makes the last gate refuse.
        resident->SetMapLocation(Symbol(row.m_ResidentAt));
        record->SetMapLocation(Symbol(row.m_ActorAt));
        // A stalk time of 600 and an age of 599 give a difference of 599000 ms, which is less than
        // 600000 and refuses.
        record->GetOrCreateZebPersistence().Set<int64_t>("last_update_time",
                                                         (kNow - row.m_SecondsSinceUpdate) * 1000);
        EXPECT_EQ(TimeTabler::Get()->CanSpawnEventActor(&actor), row.m_Comes);
    }
}

// Follows one actor through three states: event running, event over, and event over with the actor
// dead. Only the second may ask the scene to remove it.
TEST_F(TimeTablerTest, TheActorLeavesWhenItsEventIsOverAndNotBefore)
{
    const SaveGame::ZebRecordPointer record =
        m_Save->CreateZebRecord(Symbol("OBJECT_TEST_VISITOR"), Symbol("OBJECT_TEST_VISITOR"));
    ASSERT_TRUE(record);
    ZebObject actor(&m_Scene, record);
    EXPECT_FALSE(TimeTabler::ShouldEventActorLeave()) << "no actor in the scene";
    // From here on the scene reports this actor as active, and its type leads to the trigger being
    // tested.
    m_Scene.m_Actor = &actor;
    Triggers::Get().AddPermanent(Symbol("EVENT_TEST_VISIT"));
    EXPECT_FALSE(TimeTabler::ShouldEventActorLeave());
    // While the event runs the departure branch is passed over. The scene makes no object for the
    // record, so nothing is spawned either.
    TimeTabler::Get()->TrySpawnEventActor(VisitorType());
    EXPECT_EQ(m_Scene.m_Removed, 0);

    Triggers::Get().Remove(Symbol("EVENT_TEST_VISIT"));
    EXPECT_TRUE(TimeTabler::ShouldEventActorLeave());
    TimeTabler::Get()->TrySpawnEventActor(VisitorType());
    EXPECT_EQ(m_Scene.m_Removed, 1);
    // The event is still over, so the call stops at the second departure check: the dead actor is
    // not removed and no new one comes.
    record->SetDead(true);
    TimeTabler::Get()->TrySpawnEventActor(VisitorType());
    EXPECT_EQ(m_Scene.m_Removed, 1) << "a dead actor is not sent away";
    EXPECT_TRUE(m_Scene.m_Spawned.empty());
}

// The shipped content: the UFO event's triggers come from the live events'
// data, the UFO and the visitor from the object types.
class PublishedVisitorsTest : public TimeTablerTest {
public:
    void SetUp() override
    {
        TimeTablerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The published types take the place of the test's own in the same factory, so the global
        // pointer needs no change.
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload("/published/data/objects.sb"));
        ASSERT_TRUE(m_Objects->GetObjectType(Symbol(OBJECT_UFO)));
        ASSERT_TRUE(m_Objects->GetObjectType(Symbol("OBJECT_ALIEN_VISITOR")));
        Triggers::Get().ReloadTriggers();
    }

    // Runs the published live events at a moment: they write their
    // triggers into the save as a content update does.
    void RunEventsAt(int64_t now)
    {
        // The clock is set first, because the events are then evaluated for that moment. The
        // triggers are reloaded last to pick up what the events wrote to the save.
        Time::Get().SetFixedNowUTC(now);
        ASSERT_TRUE(m_Events.GetDatabase().Reload("/published/data/timed_events.sb"));
        Triggers::Get().ReloadTriggers();
    }

    // Noon (UTC) of a day in 2027.
    static int64_t Noon(int month, int day)
    {
        VN::StdC::DateTime date(0);
        date.Set(2027u, uint32_t(month), uint32_t(day), 12u, 0u, 0u);
        return date.GetSeconds();
    }

    test::RecordingEvents m_Events;
};

// Runs from the event data through the triggers to the UFO, then checks that the count moves
// inside the event's dates and stands still outside them.
TEST_F(PublishedVisitorsTest, WhileTheUFOEventRunsAUFOComesToTheTownMapAndTheNextIsCountedDown)
{
    m_Scene.m_Map = true;
    RunEventsAt(Noon(4, 3));
    ASSERT_TRUE(Triggers::Get().IsTriggered(Symbol(EVENT_ALIEN_UFO_TIMED), Triggers::s_empty));
    // The save has no count yet, so even a short tick of 16 ms takes it below 1 and brings the
    // first UFO.
    TimeTabler::Get()->UpdateGameTick(16);
    ASSERT_EQ(m_Scene.m_Created.size(), 1u);
    EXPECT_EQ(m_Scene.m_Created[0].m_Type, Symbol(OBJECT_UFO));
    EXPECT_EQ(StoredUFOTime(), Tweaks::TWEAK_UFO_SPAWN_RATE * 1000);
    // The UFO comes with a model of its own.
    const ObjectType* ufo = m_Objects->GetObjectType(Symbol(OBJECT_UFO));
    ASSERT_TRUE(ufo->m_Mesh);
    EXPECT_STREQ(ufo->m_Mesh->c_str(), "ufo.m3g");

    TimeTabler::Get()->UpdateGameTick(1000);
    // Exactly one tick is taken off the full count, and no second UFO comes.
    EXPECT_EQ(StoredUFOTime(), Tweaks::TWEAK_UFO_SPAWN_RATE * 1000 - 1000);
    EXPECT_EQ(m_Scene.m_Created.size(), 1u);

    // Before the event and after its end the count stands still.
    for (const int64_t outside : { Noon(3, 20), Noon(4, 20) }) {
        // Only the clock moves; the events are not run again, so the trigger already saved has to
        // be judged by its own dates.
        Time::Get().SetFixedNowUTC(outside);
        TimeTabler::Get()->UpdateGameTick(1000);
        EXPECT_EQ(StoredUFOTime(), Tweaks::TWEAK_UFO_SPAWN_RATE * 1000 - 1000);
    }
    EXPECT_EQ(m_Scene.m_Created.size(), 1u);
}

// Follows the visitor over two lots: arrival from home without a delay, no second spawn on the
// same lot, then a refusal one second before its stalk time ends and arrival when it does.
TEST_F(PublishedVisitorsTest, TheEventsVisitorComesToTheLotAndFollowsThePlayerAfterItsStalkTime)
{
    const Symbol visitor("OBJECT_ALIEN_VISITOR");
    const ObjectType* type = m_Objects->GetObjectType(visitor);
    const int32_t stalk = type->GetExtraData<int32_t>("stalk_time", 0);
    // A delay of 0 would leave nothing to wait for at the second lot.
    ASSERT_GT(stalk, 0);
    // The player's household at home; the player drives to a neighbour's.
    const SaveGame::ZebRecordPointer player = m_Save->GetZebRecord(m_Save->GetPlayerZeb());
    ASSERT_TRUE(player);
    const Symbol home = player->GetMapLocation();
    // The last gate needs somebody at the house, so an empty home would stop the visitor for the
    // wrong reason.
    ASSERT_FALSE(m_Save->GetZebsAtHouse(home).empty());
    // Without this InitZeb returns null and no visitor could reach the spawn.
    m_Scene.m_MakesActors = true;

    // On the event's first day only UFOs come; from the second the visitor.
    m_Scene.ShowLotWithHouse(home);
    RunEventsAt(Noon(4, 1));
    TimeTabler::Get()->OnSceneLoad();
    EXPECT_TRUE(m_Scene.m_Spawned.empty());
    const int64_t arrival = Noon(4, 3);
    RunEventsAt(arrival);
    TimeTabler::Get()->OnSceneLoad();
    ASSERT_EQ(m_Scene.m_Spawned, std::vector<Symbol> { visitor });
    const SaveGame::ZebRecordPointer record = m_Save->GetZebRecord(visitor);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetMapLocation(), home);
    EXPECT_FALSE(record->GetFirstName().empty());
    EXPECT_EQ(record->GetFirstName(), StringHelper::GetInstance().GetLocalizedString(type->m_Description));
    TimeTabler::Get()->OnSceneLoad();
    EXPECT_EQ(m_Scene.m_Spawned.size(), 1u) << "already here";

    // It was last busy on the lot as the player left for the neighbour's.
    record->GetOrCreateZebPersistence().Set<int64_t>("last_update_time", arrival * 1000);
    const Symbol neighbour("HOUSE_TEST_NEIGHBOUR");
    // The player is the one who makes the neighbour's house occupied; without this move the last
    // gate would refuse there.
    player->SetMapLocation(neighbour);
    m_Scene.ShowLotWithHouse(neighbour);
    // One second short: the elapsed time is still less than the stalk time, so the spawn count
    // stays at 1.
    Time::Get().SetFixedNowUTC(arrival + stalk - 1);
    TimeTabler::Get()->OnSceneLoad();
    EXPECT_EQ(m_Scene.m_Spawned.size(), 1u) << "still stalking";
    Time::Get().SetFixedNowUTC(arrival + stalk);
    TimeTabler::Get()->OnSceneLoad();
    EXPECT_EQ(m_Scene.m_Spawned.size(), 2u);
    // The record follows the visitor, so another load on this lot would again find it already
    // there.
    EXPECT_EQ(record->GetMapLocation(), neighbour);
}

} // namespace
} // namespace qf::app
