// The search phases on a small open lot: what each kind finds and writes
// into the current action, what it leaves alone when it finds nothing, and
// how it then fails, jumps to its label or skips forward.
#include "people/live/ZebObject.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "buildmode/IBuildMode.h"
#include "game/Random.h"
#include "house/live/House.h"
#include "people/live/PeopleTestLot.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "world/live/LotHouseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::PeopleTestActions;
using Vectormath::Aos::Point3;

// A person whose walks and postures stay put (the phases that follow a
// search keep running), and whose business a test sets.
class SearchPerson : public ZebObject {
public:
    using ZebObject::ZebObject;
    // The arguments are dropped and the position is left alone, so a PHASE_WALK_TO begun by a test
    // does not change where the person stands.
    void ZebWalkTo(MapObject* target, const Point3& point) override
    {
        (void)target;
        (void)point;
        ++m_Walks;
    }
    // Logs the phase's id instead of taking up the posture. The skip-forward test reads this log
    // to see that the hide posture was really begun and not just reached by index.
    void PerformPhasePosture(const Phase& phase) override { m_Postures.push_back(phase.GetID()); }
    // Answers from the flag alone, whatever the queue holds. A test can therefore make somebody
    // busy with an empty queue, or free while actions wait.
    bool IsBusy() const override { return m_Busy; }
    bool IsToddlerFacingLeftInBath() const override { return m_FacingLeftInBath; }

    int m_Walks = 0;
    std::vector<Symbol> m_Postures;
    // Read through IsBusy. It is separate from having a current action: the bath and play cases of
    // the walk-to-spot test queue an action instead of setting this.
    bool m_Busy = false;
    bool m_FacingLeftInBath = false;
};

// A created object as the scene was asked for it.
struct SearchCreation {
    Symbol m_Type;
    // All four fields are filled by CreateObjectOnWorldTile. The defaults are values that a real
    // request would not be mistaken for: no tile, and a facing below 0.
    Tile m_Tile;
    int32_t m_Facing = -1;
    bool m_ApplyFootprint = true;
};

// The scene's searches as a test scripts them, over the objects it placed.
class SearchScene final : public test::PeopleLotScene {
public:
    // The first match in placing order wins, and the tile has to be equal as a whole. The last
    // parameter is ignored, as it is in the nearest search below.
    MapObject* GetObjectAtByType(const Symbol& type, const Tile& tile, bool) const override
    {
        for (MapObject* object : m_Placed)
            if (object->IsType(type) && object->GetTilePosition() == tile)
                return object;
        return nullptr;
    }
    // Compares squared distances in x and z and ignores height. The strict comparison keeps the
    // earlier object on a tie. Since best starts at 0, the test for no nearest yet is what lets
    // the first match in.
    MapObject* FindObjectByTypeNearest(const Symbol& type, const Point3& point, bool) const override
    {
        MapObject* nearest = nullptr;
        float best = 0.0f;
        for (MapObject* object : m_Placed) {
            const float dx = object->GetPos().getX() - point.getX();
            const float dz = object->GetPos().getZ() - point.getZ();
            if (object->IsType(type) && (!nearest || dx * dx + dz * dz < best)) {
                nearest = object;
                best = dx * dx + dz * dz;
            }
        }
        return nearest;
    }
    // The scene's draw is its own; the first of the type stands for it.
    MapObject* FindRandomObjectByType(const Symbol& type) override { return FirstPlacedOfType(type); }
    // Returns a separate object from the random draw by type, so a test can tell from the result
    // which of the two searches the phase asked.
    MapObject* FindRandomObjectForGhostHunt(ZebObject*) override { return m_Haunted; }
    // Returns the scripted seat whatever was asked and writes down the question, so a test checks
    // the flags and types passed on through m_SeatAsked. The log fields are mutable because the
    // search is const.
    MapObject* FindSitObject(const ZebObject*, bool needTable, const Symbol& seatType,
                             const Symbol& tableType) const override
    {
        m_SeatAsked = Asked("any", needTable, seatType, tableType);
        ++m_SeatSearches;
        return m_Seat;
    }
    // Leaves the word "closest" in the log where the search above leaves "any". It does not add to
    // m_SeatSearches.
    MapObject* FindSitObjectClosest(const ZebObject*, const Point3&, bool needTable, const Symbol& seatType,
                                    const Symbol& tableType) const override
    {
        m_SeatAsked = Asked("closest", needTable, seatType, tableType);
        return m_Seat;
    }
    // Shares m_Seat with the two seat searches but leaves neither text nor count, so a TV search
    // that finds nothing still shows m_SeatSearches at 0.
    MapObject* FindSitObjectTV(const ZebObject*, const MapObject*) const override { return m_Seat; }
    // The TV floor spot and the dance spot below both come from m_Spot, so one field scripts
    // either search to succeed or fail.
    bool FindSitFloorTV(ZebObject*, MapObject*, Tile& out) const override { return Spot(out); }
    bool FindRandomDancePosInRoom(ZebObject*, MapObject*, Tile& out) const override { return Spot(out); }
    // An unset m_Benchtop means that the seat is not at a benchtop. In that case out is left
    // untouched.
    bool GetChairDinnerBenchtop(MapObject*, Tile& out) const override
    {
        if (!m_Benchtop.IsSet())
            return false;
        out = m_Benchtop;
        return true;
    }
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                       ObjectRecord record, bool applyFootprint) override
    {
        // Logged before the refusal below, so a request that creates nothing still counts. The
        // benchtop test relies on this when it expects two creations but one more record.
        m_Creations.push_back({type, tile, facing, applyFootprint});
        if (!m_Creates)
            return nullptr;
        // The local reference ends with this call, while the caller receives a plain pointer. The
        // copy pushed into m_Created is what keeps the new object alive.
        qf::Ref<MapObject> object = new MapObject(type, id);
        object->SetRecord(record);
        object->SetPos(TileToWorld(tile));
        // The placeholder's type gives it a spot to hold.
        object->AddInterestPoint({object->GetPos(), 0, true});
        m_Created.push_back(object);
        return object.get();
    }

    MapObject* m_Haunted = nullptr;
    // Null means that no seat is found. It is the default, so a test that sets nothing here gets
    // failing seat searches.
    MapObject* m_Seat = nullptr;
    Tile m_Benchtop = Tile::NotSet;
    Tile m_Spot = Tile::NotSet;
    // When false, a creation is logged but answered with null, which stands for a scene that makes
    // no object from a record.
    bool m_Creates = true;
    // The last question put to a seat search, as built by Asked. Each new question overwrites the
    // one before.
    mutable std::string m_SeatAsked;
    // Counts the calls to FindSitObject. A count of exactly 1 shows that a failed search was not
    // begun a second time.
    mutable int m_SeatSearches = 0;
    std::vector<SearchCreation> m_Creations;
    std::vector<qf::Ref<MapObject>> m_Created;

private:
    // Puts the question into one comparable line. With "closest", a table needed and the two test
    // types it reads "closest at a table OBJECT_TEST_SEAT/OBJECT_TEST_TABLE"; without a table the
    // middle part is one space.
    static std::string Asked(const char* how, bool needTable, const Symbol& seatType, const Symbol& tableType)
    {
        return std::string(how) + (needTable ? " at a table " : " ") + seatType.c_str() + "/" + tableType.c_str();
    }
    // Writes the scripted tile, or returns false and leaves out as the caller passed it. A phase
    // that copied its result without checking would then show up in the record.
    bool Spot(Tile& out) const
    {
        if (!m_Spot.IsSet())
            return false;
        out = m_Spot;
        return true;
    }
};

// Build mode as the placeholder asks it: which objects had their placement
// state cleared.
class SearchBuildMode final : public IBuildMode {
public:
    int GetState() const override { return 0; }
    void SetCameraTarget(const Point3&, bool) override {}
    void OnHouseFloorChanged() override {}
    void ClearValidState(MapObject* object) override { m_Cleared.push_back(object); }
    // Plain pointers without ownership, compared by address. The placeholder in the benchtop test
    // is kept alive by SearchScene::m_Created.
    std::vector<MapObject*> m_Cleared;
};

// The action record's arguments, to compare before and after.
struct SearchArgs {
    // A plain pointer that holds no reference, so a snapshot does not prolong the object's life
    // and two snapshots are equal when they name the same object.
    MapObject* m_Arg1 = nullptr;
    Tile m_Tile = Tile::NotSet;
    Symbol m_Arg4;
    int32_t m_Arg6 = 0;
    // Compares all four fields, so one expectation covers both what a search wrote and what it had
    // to leave alone.
    bool operator==(const SearchArgs&) const = default;
};

// Takes a snapshot of the four arguments. It works on a record whose action has already left the
// queue, since Begin hands the test its own reference to the record.
SearchArgs SearchArgsOf(const ActionData& data)
{
    return {data.m_Arg1.get(), data.m_ArgTile, data.m_Arg4, data.m_Arg6};
}

// For failure messages: x, z and floor, so Tile(8, 6, 0) reads "8,6,0".
std::string SearchTileText(const Tile& tile)
{
    return std::to_string(tile.m_X) + "," + std::to_string(tile.m_Z) + "," + std::to_string(tile.m_Floor);
}

using SearchOutcome = test::PhaseOutcome;

// Lets a test compare outcomes as strings, so that a failure prints the outcome's name.
const char* SearchOutcomeName(SearchOutcome outcome) { return test::PhaseOutcomeName(outcome); }

// A test first adds its actions, then calls Load, makes people and objects, starts a search with
// Begin and reads the result with OutcomeOf and the returned record. Begin looks actions up in
// m_Factory, which Load fills, so adding comes before loading and loading before beginning.
class SearchPhase : public ::testing::Test {
protected:
    // The lot's tiles run from 0 to 15 in x and z. The random spot test also sets attributes on
    // negative tiles, down to -16.
    static constexpr int32_t kLotTiles = 16;
    // What a record holds before a search, so that a change shows.
    static constexpr int32_t kEarlierArg6 = 99;

    void SetUp() override
    {
        // An assertion, because the searches read the tile grid. Without the layer the rest of the
        // setup is not attempted.
        ASSERT_TRUE(test::SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        m_Scene.m_World = &m_World;
        // The current scene and build mode are global. The ones found here are put back in
        // TearDown, because those installed now are members of the fixture and are destroyed with
        // it.
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
        m_BuildModeBefore = IBuildMode::GetCurrent();
        IBuildMode::SetCurrent(&m_BuildMode);
        m_Engine.SetSaveGame(m_Save);
        // ACTION_IDLE and ACTION_FAIL go into every test's factory along with the test's own
        // actions. The test of a failing serving queues ACTION_IDLE to give an adult something to
        // be idling with.
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_FAIL", {"HiddenAction"}), "PHASE_COMPETE");
        // This setting belongs to the class and not to a person, so it is reset here instead of
        // being carried over from whatever ran before.
        ZebObject::InstallPhaseSetup(nullptr);
        // Several searches draw at random. A fixed seed makes the draws repeat from run to run, so
        // a failure can be reproduced.
        Random::Seed(5);
    }
    void TearDown() override
    {
        // A queued action holds its target: a person aimed at itself or at a
        // partner aimed back would otherwise keep both alive.
        for (const qf::Ref<MapObject>& kept : m_Keep)
            if (auto* person = dynamic_cast<ZebObject*>(kept.get()))
                person->m_ActionQueue.clear();
        // The scene's lists are emptied and the world lets go of its house while all of these
        // still exist. The members are destroyed only after TearDown returns.
        m_Scene.m_People.clear();
        m_Scene.m_Placed.clear();
        m_World.SetHouse(nullptr);
        IBuildMode::SetCurrent(m_BuildModeBefore);
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        m_Engine.SetSaveGame(nullptr);
    }

    // An action of the phases in order; the first phase, the search, is
    // returned for its settings. PHASE_COMPETE keeps running, so a search
    // that ends at once leaves the action at index 1.
    serialization::Object AddAction(const char* id, std::initializer_list<const char*> kinds,
                                    const char* superType = nullptr)
    {
        // The super type lets a test action count as a known one under its own id:
        // ACTION_TEST_BATH is searched for as an ACTION_TODDLER_HAVEBATH, ACTION_TEST_LISTEN as an
        // ACTION_WATCH_SPEECH.
        serialization::Object entry = m_Actions.Add(id, {}, superType);
        serialization::Object first;
        for (const char* kind : kinds) {
            serialization::Object phase = PeopleTestActions::AddPhase(entry, kind);
            // Taken once, at the first kind. The object is a handle on the stored phase, so what a
            // test sets on the returned value ends up in the action. An empty list of kinds
            // returns an invalid object.
            if (!first.IsValid())
                first = phase;
        }
        return first;
    }
    // A search followed by one phase that keeps running. This two-phase shape is what OutcomeOf
    // expects: index 0 is the search still running, index 1 the search ended.
    serialization::Object AddSearch(const char* id, const char* kind, const char* superType = nullptr)
    {
        return AddAction(id, {kind, "PHASE_COMPETE"}, superType);
    }
    // Call it once all the actions and their settings are in place. Every test does so before its
    // first Begin.
    void Load() { m_Actions.Install(m_Factory); }

    // An unlisted person can be a target or do the searching, but the searches over the scene's
    // people do not come across it. Without a record, the person is known by its type alone.
    qf::Ref<SearchPerson> MakePerson(const char* id, const Tile& tile, const char* type = "OBJECT_ADULT",
                                     std::shared_ptr<ZebRecord> record = nullptr, bool listed = true)
    {
        qf::Ref<SearchPerson> person = new SearchPerson(&m_Scene, std::move(record));
        person->Init(Symbol(id), Symbol(type));
        // Drops whatever Init may have queued, so the queue holds just what the test puts there
        // and the checks on its size and front are exact.
        person->m_ActionQueue.clear();
        person->SetPos(TileToWorld(tile));
        // Facing 0 looks along +x and facing 1 along +z. Tests that depend on the direction set
        // their own afterwards.
        person->SetFacing(0);
        person->m_Active = true;
        // Holds the person until the fixture goes, because the scene's lists are given plain
        // pointers. People from earlier cases of a loop therefore stay alive, and listed, until a
        // test clears the list.
        m_Keep.push_back(person.get());
        if (listed)
            m_Scene.m_People.push_back(person.get());
        return person;
    }
    // An object of the type on the tile, listed by the scene unless told,
    // with a save id when one is given.
    qf::Ref<MapObject> MakeObject(const char* type, const char* id, const Tile& tile, int facing = 0,
                                  int32_t saveId = 0, bool placed = true)
    {
        qf::Ref<MapObject> object = new MapObject(Symbol(type), Symbol(id));
        object->SetPos(TileToWorld(tile));
        object->SetFacing(facing);
        // One spot to hold, on the object's own tile.
        object->AddInterestPoint({object->GetPos(), facing, true});
        // A save id of 0 means that the object gets no record at all. Otherwise the id goes under
        // "sid", where the record's GetSaveIDIfExists finds it.
        if (saveId != 0) {
            serialization::Object record = m_Records.CreateObject();
            record.Set<int32_t>("sid", saveId);
            object->SetRecord(ObjectRecord(record));
        }
        m_Keep.push_back(object);
        // An object that is not placed can still be handed to Begin as the target, but the scene's
        // searches by type cannot return it. Tests use this to tell a kept target from a found
        // one.
        if (placed)
            m_Scene.m_Placed.push_back(object.get());
        return object;
    }
    // A person's record of the age.
    std::shared_ptr<ZebRecord> MakeRecord(const char* id, const char* age)
    {
        // Each record gets a database of its own, kept in m_RecordDatabases for the life of the
        // fixture, so that two people's records cannot mix.
        auto database = std::make_shared<serialization::Database>();
        serialization::Object zeb = database->CreateObject();
        zeb.Set("zebid", Symbol(id));
        // The age sits two levels down, under event_extra and maz_description. Both levels are
        // created on the way, as the database starts out empty.
        zeb.GetOrCreateObject("event_extra").GetOrCreateObject("maz_description").Set("age", Symbol(age));
        m_RecordDatabases.push_back(database);
        return std::make_shared<ZebRecord>(nullptr, database, zeb);
    }

    // Puts the action at the front of the queue with the arguments and
    // begins its first phase; the entry.
    std::shared_ptr<ActionData> Begin(SearchPerson& person, const char* action, MapObject* target = nullptr,
                                      const Tile& argTile = Tile::NotSet, const Symbol& arg4 = Symbol("EARLIER"),
                                      int32_t arg6 = kEarlierArg6)
    {
        // Looks up the definition, fills the record with the given arguments and begins the search
        // by hand. The earlier values of m_Arg4 and m_Arg6 are recognisable defaults, so a field
        // the search did not touch can be told from one it cleared.
        const Action* definition = m_Factory.GetAction(Symbol(action));
        EXPECT_NE(definition, nullptr) << action;
        auto data = std::make_shared<ActionData>(definition);
        data->m_Arg1 = target;
        data->m_ArgTile = argTile;
        data->m_Arg4 = arg4;
        data->m_Arg6 = arg6;
        // The record is set up as one that is already under way at its first phase, since
        // BeginZebPhase is called directly below and not reached through the queue.
        data->m_PhaseIndex = 0;
        data->m_AlreadyBegun = true;
        // Goes in front, so an action a test queued beforehand waits behind it and takes over if
        // this one ends or fails.
        person.m_ActionQueue.insert(person.m_ActionQueue.begin(), data);
        // Cleared just before the search begins, so that OutcomeOf reads a flag set by this search
        // and not by an earlier one.
        person.UnsetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly);
        // A search finishes within this call, and so does what follows from it: the next phase, a
        // jump, or the next action in the queue may have begun on return. The returned reference
        // keeps the record readable even if its action is gone.
        person.BeginZebPhase(definition->GetPhase(0));
        return data;
    }
    // An action that left the front of the queue counts as failed, and so does one that was marked
    // as ended early. An action that ran out of phases normally would also read as failed here,
    // which is why the skip-forward test looks at the queue itself.
    static SearchOutcome OutcomeOf(const SearchPerson& person, const std::shared_ptr<ActionData>& data)
    {
        if (person.GetCurrentActionData() != data.get() || person.GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly))
            return SearchOutcome::Fails;
        // Any index but 1 reads as still running, so a jump to index 2 has to be checked through
        // m_PhaseIndex and not through this.
        return data->m_PhaseIndex == 1 ? SearchOutcome::Ends : SearchOutcome::Runs;
    }
    // Paints a room's floor on the grid and adds it to the shown house.
    void AddRoom(const Footprint& room)
    {
        // A room has two sides: the house's list of rooms and the floor bit on the grid's tiles.
        // Some tests need only the list and call AddLotRoom directly.
        test::AddLotRoom(*m_House, room);
        m_World.PaintAttributes(room, 0, int(ZebWorld::kAttributeRoomFloor));
    }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    MessageBoxTestApplication m_App{true, true};
    ZebWorld m_World;
    SearchScene m_Scene;
    SearchBuildMode m_BuildMode;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    IBuildMode* m_BuildModeBefore = nullptr;
    PeopleTestActions m_Actions;
    ActionFactory m_Factory;
    // Owns the records that MakeObject and the swing test create, so it has to outlive the objects
    // that refer to them.
    serialization::Database m_Records;
    std::vector<std::shared_ptr<serialization::Database>> m_RecordDatabases;
    // Keeps every person and object of a test alive. TearDown walks it to empty the queues, which
    // may hold targets that point back at their owners.
    std::vector<qf::Ref<MapObject>> m_Keep;
    // Shown by the world for the tests that need rooms.
    test::ShownLotHouse m_House{m_World, "HOUSE_TEST"};
};

// ---- random spots and objects ----

TEST_F(SearchPhase, RandomSpotTakesTheFirstFlagThatIsSetInItsOrder)
{
    // A room over the person; the rest of the grid, the four squares
    // around its corner tile (0, 0) included, lies outside.
    for (int32_t z = -kLotTiles; z < kLotTiles; ++z)
        for (int32_t x = -kLotTiles; x < kLotTiles; ++x)
            m_World.SetAttribute(Tile(x, z, 0), 0u);
    // A footprint is given as floor, x, z, width and depth, so this room covers tiles 4 to 7 both
    // ways and the person's tile (5, 5) is inside. That makes "outside" a result which the
    // person's own tile could not give.
    const Footprint room(0, 4, 4, 4, 4);
    AddRoom(room);
    enum class Where { Outside, CloseBy, InRoom, OwnTile };
    struct Case {
        const char* what;
        std::vector<const char*> flags;
        Where where;
    } cases[] = {
        {"outside wins over in the room", {"in_room", "outside"}, Where::Outside},
        {"close by wins over in the room", {"in_room", "close_by"}, Where::CloseBy},
        {"in the room wins over in the pool", {"in_room", "in_pool"}, Where::InRoom},
        // The pool's chooser is later work: the person's own tile until then.
        {"in the pool", {"in_pool"}, Where::OwnTile},
    };
    // The index builds the action ids in the same order in both loops, so case 1 adds and later
    // begins ACTION_TEST_SPOT_1. It has to be reset between the loops.
    int index = 0;
    for (const Case& c : cases) {
        serialization::Object extra =
            PeopleTestActions::PhaseExtra(AddSearch(("ACTION_TEST_SPOT_" + std::to_string(index++)).c_str(),
                                                    "PHASE_CHOOSE_RANDOMSPOT"));
        // The cases list the losing flag first, so a winner cannot be explained by the order in
        // which the flags were set.
        for (const char* flag : c.flags)
            extra.Set(flag, true);
    }
    Load();
    index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Tile start(5, 5, 0);
        qf::Ref<SearchPerson> person = MakePerson("zeb_spot", start);
        const auto data = Begin(*person, ("ACTION_TEST_SPOT_" + std::to_string(index++)).c_str());
        // An assertion, because the checks below read m_ArgTile, which a failed search would have
        // left unset.
        ASSERT_STREQ(SearchOutcomeName(OutcomeOf(*person, data)), SearchOutcomeName(SearchOutcome::Ends));
        const Tile tile = data->m_ArgTile;
        // Read from the grid and not from the house's list of rooms, so it depends on AddRoom
        // having painted the floor bit.
        const bool inRoom = (m_World.GetAttribute(tile) & ZebWorld::kAttributeRoomFloor) != 0;
        switch (c.where) {
        case Where::Outside:
            EXPECT_FALSE(inRoom) << SearchTileText(tile);
            break;
        case Where::CloseBy:
            // The 6 x 6 square around the person, in the room or not.
            EXPECT_LE(std::abs(tile.m_X - start.m_X), 3) << SearchTileText(tile);
            // With the person at 5, both coordinates may run from 2 to 8. A bound of 3 either way
            // allows for the side on which an even-sized square is the shorter.
            EXPECT_LE(std::abs(tile.m_Z - start.m_Z), 3) << SearchTileText(tile);
            break;
        case Where::InRoom:
            EXPECT_TRUE(inRoom) << SearchTileText(tile);
            break;
        case Where::OwnTile:
            EXPECT_EQ(tile, start);
            break;
        }
    }
}

// The failing search takes its action off the queue and the waiting one begins, all before the
// search's own code is done. If that code then ended the current phase, it would hit the new
// action's first phase instead of its own.
TEST_F(SearchPhase, RandomSpotWhoseChooserFailsDoesNotEndTheNextActionsPhase)
{
    // Every tile of the lot is a room's floor: nothing lies outside.
    AddRoom(Footprint(0, 0, 0, kLotTiles, kLotTiles));
    struct Case {
        const char* flag;
    } cases[] = {{"outside"}, {"pee_cleaner_target"}};
    for (const Case& c : cases)
        PeopleTestActions::PhaseExtra(AddSearch((std::string("ACTION_TEST_NOSPOT_") + c.flag).c_str(),
                                                "PHASE_CHOOSE_RANDOMSPOT"))
            .Set(c.flag, true);
    // It has two phases so that a wrongly ended first one would show as index 1. With a single
    // phase the action would just disappear.
    AddAction("ACTION_TEST_NEXT", {"PHASE_COMPETE", "PHASE_COMPETE"});
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        qf::Ref<SearchPerson> person = MakePerson("zeb_nospot", Tile(5, 5, 0));
        // Queued before Begin, which inserts the search in front of it.
        auto next = std::make_shared<ActionData>(m_Factory.GetAction(Symbol("ACTION_TEST_NEXT")));
        person->m_ActionQueue.push_back(next);
        const auto data = Begin(*person, (std::string("ACTION_TEST_NOSPOT_") + c.flag).c_str());
        EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Fails);
        EXPECT_FALSE(data->m_ArgTile.IsSet()) << "the record is left as it was";
        ASSERT_EQ(person->GetCurrentActionData(), next.get()) << "the waiting action begins";
        EXPECT_EQ(next->m_PhaseIndex, 0) << "and stays at its first phase";
    }
}

// The cases separate three sources of the result: the target already held, the scene's draw by
// type and the ghost hunt. Each has its own object, so the object found tells which source was
// used.
TEST_F(SearchPhase, RandomObjectKeepsATargetOfTheTypeElseAsksTheScene)
{
    // Not placed, so the scene cannot return it. If it is the result, the phase kept its target
    // without asking.
    const qf::Ref<MapObject> held = MakeObject("OBJECT_TEST_TOY", "toy_held", Tile(2, 2, 0), 0, 0, false);
    const qf::Ref<MapObject> listed = MakeObject("OBJECT_TEST_TOY", "toy_listed", Tile(3, 3, 0));
    const qf::Ref<MapObject> haunted = MakeObject("OBJECT_TEST_CLOCK", "clock", Tile(4, 3, 0));
    const qf::Ref<MapObject> other = MakeObject("OBJECT_TEST_OTHER", "other", Tile(5, 3, 0));
    m_Scene.m_Haunted = haunted.get();
    struct Case {
        const char* what;
        const char* type;  // null: no "autonomy_object"
        MapObject* target;
        MapObject* found;  // null: fails
    } cases[] = {
        {"a target of the type stays", "OBJECT_TEST_TOY", held.get(), held.get()},
        {"another target is replaced", "OBJECT_TEST_TOY", other.get(), listed.get()},
        {"without a target", "OBJECT_TEST_TOY", nullptr, listed.get()},
        {"the interactive type hunts ghosts", "OBJECT_INTERACTIVE", other.get(), haunted.get()},
        {"none of the type", "OBJECT_TEST_NONE", other.get(), nullptr},
        {"no type", nullptr, other.get(), nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        serialization::Object phase =
            AddSearch(("ACTION_TEST_OBJECT_" + std::to_string(index++)).c_str(), "PHASE_CHOOSE_RANDOMOBJECT");
        // A null type leaves the setting out altogether, which is a different case from naming a
        // type that no object has.
        if (c.type)
            PeopleTestActions::PhaseExtra(phase).Set("autonomy_object", Symbol(c.type));
    }
    Load();
    index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<SearchPerson> person = MakePerson("zeb_object", Tile(1, 1, 0));
        const auto data = Begin(*person, ("ACTION_TEST_OBJECT_" + std::to_string(index++)).c_str(), c.target);
        // Written out from the case and not read from the record, because the search has already
        // run by the time Begin returns.
        const SearchArgs before = {c.target, Tile::NotSet, Symbol("EARLIER"), kEarlierArg6};
        if (!c.found) {
            EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Fails);
            EXPECT_EQ(SearchArgsOf(*data), before);
            continue;
        }
        EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends);
        EXPECT_EQ(data->m_Arg1.get(), c.found);
    }
}

// ---- objects ----

TEST_F(SearchPhase, FindObjectTakesTheNearestAndKeepsThePreviousTargetForTheSwapBack)
{
    // Placed ahead of the near ball, so a search that took the first of the type would pick this
    // one. From (2, 2) it is 10 tiles away on each axis, the near ball one tile on x.
    const qf::Ref<MapObject> far = MakeObject("OBJECT_TEST_BALL", "ball_far", Tile(12, 12, 0));
    const qf::Ref<MapObject> near = MakeObject("OBJECT_TEST_BALL", "ball_near", Tile(3, 2, 0));
    // Has save id 41 and is not placed: it matters as the earlier target, which the search has to
    // remember by that id.
    const qf::Ref<MapObject> basket = MakeObject("OBJECT_TEST_BASKET", "basket", Tile(8, 8, 0), 0, 41, false);
    qf::Ref<SearchPerson> friendly = MakePerson("zeb_friend", Tile(9, 9, 0), "OBJECT_ADULT", nullptr, false);
    struct Case {
        const char* what;
        const char* objectType;
        MapObject* previous;
        SearchArgs after;  // m_Arg1 null: fails, the record unchanged
    };
    // The earlier target is remembered in one of two fields and the other is cleared. The basket
    // leaves an empty m_Arg4 and 41 in m_Arg6; the person leaves "zeb_friend" and 0. With no
    // earlier target the values stay "EARLIER" and 99, not cleared.
    const Case cases[] = {
        {"an object before: its save id", "OBJECT_TEST_BALL", basket.get(),
         {near.get(), Tile::NotSet, Symbol(), 41}},
        {"a person before: its id", "OBJECT_TEST_BALL", friendly.get(),
         {near.get(), Tile::NotSet, Symbol("zeb_friend"), 0}},
        {"nothing before: both stay", "OBJECT_TEST_BALL", nullptr,
         {near.get(), Tile::NotSet, Symbol("EARLIER"), kEarlierArg6}},
        {"none of the type", "OBJECT_TEST_KITE", basket.get(), {}},
    };
    int index = 0;
    // The type is set on the phase itself, whereas the random object search reads its type from
    // the phase's extra settings.
    for (const Case& c : cases)
        AddSearch(("ACTION_TEST_FIND_" + std::to_string(index++)).c_str(), "PHASE_FINDOBJECT")
            .Set("object_type", Symbol(c.objectType));
    Load();
    index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<SearchPerson> person = MakePerson("zeb_finder", Tile(2, 2, 0));
        const auto data = Begin(*person, ("ACTION_TEST_FIND_" + std::to_string(index++)).c_str(), c.previous);
        // An empty SearchArgs marks the failing case, so the expected record is rebuilt here from
        // the arguments that Begin was given.
        if (!c.after.m_Arg1) {
            EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Fails);
            EXPECT_EQ(SearchArgsOf(*data), (SearchArgs{c.previous, Tile::NotSet, Symbol("EARLIER"), kEarlierArg6}));
            continue;
        }
        EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends);
        EXPECT_EQ(SearchArgsOf(*data), c.after);
    }
}

// The scene search knows nothing of being busy, so the phase has to judge the object it gets back.
// The third case repeats the first with a free person, to show that busyness alone makes the
// difference.
TEST_F(SearchPhase, FindObjectFailsOnABusyPersonOrPet)
{
    AddSearch("ACTION_TEST_FETCH_ZEB", "PHASE_FINDOBJECT").Set("object_type", Symbol(OBJECT_ABSTRACT_ZEB));
    AddSearch("ACTION_TEST_FETCH_PET", "PHASE_FINDOBJECT").Set("object_type", Symbol(OBJECT_ABSTRACT_PET));
    Load();
    struct Case {
        const char* action;
        const char* type;
        bool busy;
    } cases[] = {
        {"ACTION_TEST_FETCH_ZEB", "OBJECT_ABSTRACT_ZEB", true},
        {"ACTION_TEST_FETCH_PET", "OBJECT_ABSTRACT_PET", true},
        {"ACTION_TEST_FETCH_ZEB", "OBJECT_ABSTRACT_ZEB", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.busy ? " busy" : " free"));
        qf::Ref<SearchPerson> other = MakePerson("zeb_other", Tile(6, 6, 0), c.type, nullptr, false);
        other->m_Busy = c.busy;
        // Replaces the list instead of adding to it, so the one candidate is the person of this
        // case and not one left from the case before.
        m_Scene.m_Placed = {other.get()};
        qf::Ref<SearchPerson> person = MakePerson("zeb_fetcher", Tile(2, 2, 0));
        const auto data = Begin(*person, c.action);
        EXPECT_EQ(OutcomeOf(*person, data), c.busy ? SearchOutcome::Fails : SearchOutcome::Ends);
        // Begin was given no target, so a failed search leaves null here.
        EXPECT_EQ(data->m_Arg1.get(), c.busy ? nullptr : other.get());
    }
}

// ---- seats ----

TEST_F(SearchPhase, SeatComesFromTheSceneSearchTheFlagsChoose)
{
    // The scene returns this chair for every question, so the cases differ in the question logged
    // and in what becomes of the earlier target.
    const qf::Ref<MapObject> seat = MakeObject("OBJECT_TEST_CHAIR", "chair", Tile(6, 6, 0));
    const qf::Ref<MapObject> plate = MakeObject("OBJECT_TEST_PLATE", "plate", Tile(2, 2, 0));
    struct Case {
        const char* what;
        bool closest;
        bool needTable;
        MapObject* previous;
        const char* asked;
        // The seat search leaves the earlier target's type in m_Arg4, where the object search
        // leaves an id. Without an earlier target the field becomes the empty symbol, while m_Arg6
        // keeps its 99 in both cases.
        const char* arg4;
    } cases[] = {
        {"any seat", false, false, plate.get(), "any OBJECT_TEST_SEAT/OBJECT_TEST_TABLE", "OBJECT_TEST_PLATE"},
        {"the closest seat at a table", true, true, nullptr, "closest at a table OBJECT_TEST_SEAT/OBJECT_TEST_TABLE",
         ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        serialization::Object phase = AddSearch(("ACTION_TEST_SEAT_" + std::to_string(index++)).c_str(),
                                                "PHASE_FINDSEAT");
        // The two flags belong to the phase itself, the chair and table types to its extra
        // settings. Putting one in the other place would leave the search with its default.
        phase.Set("closest", c.closest);
        phase.Set("need_table", c.needTable);
        PeopleTestActions::PhaseExtra(phase).Set("chair_type", Symbol("OBJECT_TEST_SEAT"));
        PeopleTestActions::PhaseExtra(phase).Set("table_type", Symbol("OBJECT_TEST_TABLE"));
    }
    Load();
    m_Scene.m_Seat = seat.get();
    index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<SearchPerson> person = MakePerson("zeb_sitter", Tile(2, 2, 0));
        const auto data = Begin(*person, ("ACTION_TEST_SEAT_" + std::to_string(index++)).c_str(), c.previous);
        EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends);
        EXPECT_EQ(m_Scene.m_SeatAsked, c.asked);
        EXPECT_EQ(SearchArgsOf(*data), (SearchArgs{seat.get(), Tile::NotSet, Symbol(c.arg4), kEarlierArg6}));
    }
}

TEST_F(SearchPhase, SeatAtADinnerBenchtopPlacesAPlaceholderThePersonHolds)
{
    const qf::Ref<MapObject> seat = MakeObject("OBJECT_TEST_CHAIR", "chair", Tile(6, 6, 0));
    AddSearch("ACTION_TEST_DINE", "PHASE_FINDSEAT").Set("need_table", true);
    AddSearch("ACTION_TEST_SIT_ANYWHERE", "PHASE_FINDSEAT");
    Load();
    m_Scene.m_Seat = seat.get();
    // Set before either person searches, so the casual one shows that a benchtop on offer is
    // ignored when no table is needed.
    m_Scene.m_Benchtop = Tile(7, 6, 0);
    const Symbol placeholderType(OBJECT_BENCHTOP_PLACEHOLDER);

    // Without the need of a table the benchtop is not asked about.
    qf::Ref<SearchPerson> casual = MakePerson("zeb_casual", Tile(2, 2, 0));
    EXPECT_EQ(OutcomeOf(*casual, Begin(*casual, "ACTION_TEST_SIT_ANYWHERE")), SearchOutcome::Ends);
    EXPECT_TRUE(m_Scene.m_Creations.empty());

    // Counted before the diner's search, because the checks are about the change: one more record
    // after a placeholder is made, and no further one after a refused creation.
    const int records = m_House->GetRecord()->GetObjectCount();
    qf::Ref<SearchPerson> diner = MakePerson("zeb_diner", Tile(2, 2, 0));
    const auto data = Begin(*diner, "ACTION_TEST_DINE");
    EXPECT_EQ(OutcomeOf(*diner, data), SearchOutcome::Ends);
    EXPECT_EQ(data->m_Arg1.get(), seat.get());
    ASSERT_EQ(m_Scene.m_Creations.size(), 1u);
    EXPECT_EQ(m_Scene.m_Creations[0].m_Type, placeholderType);
    EXPECT_EQ(m_Scene.m_Creations[0].m_Tile, Tile(7, 6, 0));
    EXPECT_EQ(m_Scene.m_Creations[0].m_Facing, 0);
    // The placeholder is asked for without applying its footprint. The facing of 0 is checked too,
    // since the log's default of -1 would show a request that never came.
    EXPECT_FALSE(m_Scene.m_Creations[0].m_ApplyFootprint);
    ASSERT_EQ(m_Scene.m_Created.size(), 1u);
    MapObject* placeholder = m_Scene.m_Created[0].get();
    // Making the placeholder is not enough, as it has to be held by the person. The scene gives it
    // an interest point so that there is a spot to hold.
    EXPECT_TRUE(diner->HasOccupied(placeholder)) << "held until the person lets it go";
    EXPECT_EQ(m_BuildMode.m_Cleared, std::vector<MapObject*>{placeholder});
    EXPECT_TRUE(placeholder->GetRecord().IsValid());
    EXPECT_EQ(m_House->GetRecord()->GetObjectCount(), records + 1) << "the house keeps its record";

    // A scene that makes no object for the record: the house does not keep
    // a record that nothing stands for.
    m_Scene.m_Creates = false;
    // The second request is logged and answered with null. The search still ends well because the
    // seat was found, and the record made for the placeholder is taken back: the count stays at
    // one more than at the start, not two.
    qf::Ref<SearchPerson> late = MakePerson("zeb_late", Tile(2, 3, 0));
    EXPECT_EQ(OutcomeOf(*late, Begin(*late, "ACTION_TEST_DINE")), SearchOutcome::Ends);
    EXPECT_EQ(m_Scene.m_Creations.size(), 2u);
    EXPECT_EQ(m_House->GetRecord()->GetObjectCount(), records + 1);
}

// The scene has no seat in this test, so each search comes up empty. What follows depends on
// whether another phase carries the search's label.
TEST_F(SearchPhase, NoSeatJumpsToTheSearchsLabelOrFails)
{
    {
        serialization::Object entry = m_Actions.Add("ACTION_TEST_STAND_INSTEAD");
        // The label on the search names where to go, and the phase with the same label is the
        // destination. The plain phase between them makes a jump, to index 2, different from going
        // on to index 1.
        PeopleTestActions::AddPhase(entry, "PHASE_FINDSEAT").Set("label", Symbol("STAND"));
        PeopleTestActions::AddPhase(entry, "PHASE_COMPETE");
        PeopleTestActions::AddPhase(entry, "PHASE_COMPETE").Set("label", Symbol("STAND"));
        serialization::Object tv = m_Actions.Add("ACTION_TEST_TV_FLOOR");
        PeopleTestActions::AddPhase(tv, "PHASE_FINDSITOBJECTTV").Set("label", Symbol("FLOOR"));
        PeopleTestActions::AddPhase(tv, "PHASE_COMPETE");
        PeopleTestActions::AddPhase(tv, "PHASE_COMPETE").Set("label", Symbol("FLOOR"));
    }
    AddSearch("ACTION_TEST_NO_LABEL", "PHASE_FINDSEAT");
    // Labelled, but no other phase carries the label: jumping would begin
    // the same search again without end.
    AddSearch("ACTION_TEST_OWN_LABEL", "PHASE_FINDSEAT").Set("label", Symbol("AGAIN"));
    AddSearch("ACTION_TEST_TV_NO_LABEL", "PHASE_FINDSITOBJECTTV");
    Load();
    // Handed to all cases as the target: the TV searches need one before they look at all, and the
    // seat searches have to leave it in place when they find nothing.
    const qf::Ref<MapObject> tv = MakeObject("OBJECT_TEST_TV", "tv", Tile(8, 8, 0));
    struct Case {
        const char* action;
        int index;  // -1: fails
        // A count of 1 for the labelled search without a destination proves that it was not
        // started over. The TV cases have 0 because their search is not counted.
        int seatSearches;
    } cases[] = {
        {"ACTION_TEST_STAND_INSTEAD", 2, 1},
        {"ACTION_TEST_TV_FLOOR", 2, 0},
        {"ACTION_TEST_NO_LABEL", -1, 1},
        {"ACTION_TEST_OWN_LABEL", -1, 1},
        {"ACTION_TEST_TV_NO_LABEL", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        qf::Ref<SearchPerson> person = MakePerson("zeb_standing", Tile(2, 2, 0));
        // The counter belongs to the scene and runs on through the test, so each case starts it
        // from 0.
        m_Scene.m_SeatSearches = 0;
        const auto data = Begin(*person, c.action, tv.get());
        EXPECT_EQ(m_Scene.m_SeatSearches, c.seatSearches);
        if (c.index < 0) {
            EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Fails);
        } else {
            // OutcomeOf would call index 2 still running, so the jump is checked by hand: the same
            // action is current and stands at the labelled phase.
            EXPECT_EQ(person->GetCurrentActionData(), data.get());
            EXPECT_EQ(data->m_PhaseIndex, c.index);
        }
        EXPECT_EQ(SearchArgsOf(*data), (SearchArgs{tv.get(), Tile::NotSet, Symbol("EARLIER"), kEarlierArg6}));
    }
}

// No setting on the phases asks for a chair at a table. The action's id alone makes the seat
// search look for one, which is why these two actions carry real ids.
TEST_F(SearchPhase, BoardGameSeatIsAChairFacingTheTable)
{
    AddSearch("ACTION_PLAYCHESS", "PHASE_FINDSEAT");
    AddSearch("ACTION_PLAY_BATTLESHIP", "PHASE_FINDSEAT");
    Load();
    // The table on (5, 5); chairs face +x (facing 0), so a chair on (4, 5)
    // faces it.
    const qf::Ref<MapObject> table = MakeObject("OBJECT_ABSTRACT_GAME_TABLE", "table", Tile(5, 5, 0), 0, 17);
    // A second table with its own chair. It shows that facing just any table is not enough: the
    // chair has to face the one that is the target.
    const qf::Ref<MapObject> otherTable = MakeObject("OBJECT_ABSTRACT_GAME_TABLE", "other", Tile(5, 9, 0), 0, 18);
    // Stands on (6, 5) and faces +x, so it looks at (7, 5) with its back to the table.
    const qf::Ref<MapObject> facingAway = MakeObject("OBJECT_ABSTRACT_CHAIR", "away", Tile(6, 5, 0));
    const qf::Ref<MapObject> atOther = MakeObject("OBJECT_ABSTRACT_CHAIR", "at_other", Tile(4, 9, 0));
    const qf::Ref<MapObject> taken = MakeObject("OBJECT_ABSTRACT_CHAIR", "taken", Tile(4, 5, 0));
    // Stands on (5, 4) with facing 1, along +z, so the tile in front of it is (5, 5), the table's
    // own.
    const qf::Ref<MapObject> free = MakeObject("OBJECT_ABSTRACT_CHAIR", "free", Tile(5, 4, 0), 1);
    qf::Ref<SearchPerson> sitter = MakePerson("zeb_taken", Tile(4, 5, 0), "OBJECT_ADULT", nullptr, false);
    // Uses up the chair's one spot. Placed before the free chair, it would be the first match if
    // being occupied were not looked at.
    ASSERT_TRUE(sitter->SetOccupied(taken.get(), -1, false));
    ASSERT_FALSE(taken->CanOccupy());

    struct Case {
        const char* what;
        const char* action;
        MapObject* target;
        MapObject* seatedOn;
        MapObject* chair;  // null: fails
    } cases[] = {
        {"the first free chair facing the table", "ACTION_PLAYCHESS", table.get(), nullptr, free.get()},
        {"battleship alike", "ACTION_PLAY_BATTLESHIP", table.get(), nullptr, free.get()},
        {"already seated at the table: that chair", "ACTION_PLAYCHESS", table.get(), taken.get(), taken.get()},
        {"seated at another table", "ACTION_PLAYCHESS", table.get(), atOther.get(), free.get()},
        {"the chair at the other table", "ACTION_PLAYCHESS", otherTable.get(), taken.get(), atOther.get()},
        {"no table", "ACTION_PLAYCHESS", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<SearchPerson> person = MakePerson("zeb_player", Tile(2, 2, 0));
        // Seats the person by setting the posture lock directly, so that no sitting phase has to
        // run. Being seated at the target table also wins over the chair counting as taken, as the
        // third case shows.
        if (c.seatedOn)
            person->m_PostureLock = OccupiedLock{person.get(), c.seatedOn, 0, true};
        const auto data = Begin(*person, c.action, c.target);
        if (!c.chair) {
            EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Fails);
            EXPECT_EQ(SearchArgsOf(*data), (SearchArgs{c.target, Tile::NotSet, Symbol("EARLIER"), kEarlierArg6}));
            continue;
        }
        EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends);
        EXPECT_EQ(data->m_Arg1.get(), c.chair);
        // The table's save id is kept in m_Arg6, because the chair has replaced the table as the
        // target: 17 for the first table and 18 for the other.
        EXPECT_EQ(data->m_Arg6, c.target->GetRecord().GetSaveIDIfExists());
        // The person lives on in the fixture after its case, so the lock is undone here and does
        // not reach into the next one.
        person->m_PostureLock.Reset();
    }

    // A chair on a tile where the table has an interest point of its own is
    // not one to sit on.
    table->AddInterestPoint({free->GetPos(), 2, true});
    qf::Ref<SearchPerson> person = MakePerson("zeb_player", Tile(2, 2, 0));
    // The free chair is now ruled out, the one on (4, 5) is still held by the sitter and the one
    // on (6, 5) faces away. With no chair left, the search fails.
    EXPECT_EQ(OutcomeOf(*person, Begin(*person, "ACTION_PLAYCHESS", table.get())), SearchOutcome::Fails);
}

// ---- glasses ----

TEST_F(SearchPhase, GlassIsTheNearestFacingTheWantedWayAndClearsTheTargetWithoutOne)
{
    // This search ends whether or not it finds a glass, so the outcome says nothing about success.
    // The target does: it is either a glass or null.
    AddSearch("ACTION_TEST_DRINK", "PHASE_FINDGLASS");
    Load();
    // A target from before, so that a null target afterwards proves it was cleared and not merely
    // never set.
    const qf::Ref<MapObject> previous = MakeObject("OBJECT_TEST_BAR", "bar", Tile(1, 1, 0), 0, 0, false);
    // The person on (4, 4) faces +z (1): a customer wants the glasses facing
    // -z (3), the bartender those facing its own way.
    const qf::Ref<MapObject> towardFar = MakeObject("OBJECT_COCKTAIL_GLASS", "toward_far", Tile(4, 9, 0), 3);
    const qf::Ref<MapObject> towardTieA = MakeObject("OBJECT_COCKTAIL_GLASS", "toward_a", Tile(6, 4, 0), 3);
    // Two tiles from the person at (4, 4), like the glass on (6, 4). The tie goes to the one that
    // comes first in the list.
    const qf::Ref<MapObject> towardTieB = MakeObject("OBJECT_COCKTAIL_GLASS", "toward_b", Tile(2, 4, 0), 3);
    const qf::Ref<MapObject> ownWay = MakeObject("OBJECT_COCKTAIL_GLASS", "own_way", Tile(4, 6, 0), 1);
    // At one tile's distance the nearest glass of all, but it faces +x. A search that looked at
    // distance before direction would pick it.
    const qf::Ref<MapObject> sideways = MakeObject("OBJECT_COCKTAIL_GLASS", "sideways", Tile(4, 5, 0), 0);
    struct Case {
        const char* what;
        const char* type;
        std::vector<MapObject*> glasses;
        MapObject* found;
    } cases[] = {
        {"a customer: the first of the nearest facing it", "OBJECT_ADULT",
         {towardFar.get(), towardTieA.get(), ownWay.get(), towardTieB.get(), sideways.get()}, towardTieA.get()},
        {"the bartender: facing its own way", "OBJECT_SPECIAL_ZEB",
         {towardFar.get(), towardTieA.get(), ownWay.get(), sideways.get()}, ownWay.get()},
        {"none facing the right way", "OBJECT_ADULT", {ownWay.get(), sideways.get()}, nullptr},
        {"no glass at all", "OBJECT_ADULT", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Scene.m_Placed = c.glasses;
        qf::Ref<SearchPerson> person = MakePerson("zeb_drinker", Tile(4, 4, 0), c.type);
        // MakePerson leaves everybody facing +x, so the direction that the glasses are judged by
        // has to be set before the search begins.
        person->SetFacing(1);
        const auto data = Begin(*person, "ACTION_TEST_DRINK", previous.get());
        EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends) << "found or not";
        EXPECT_EQ(data->m_Arg1.get(), c.found);
    }
}

// ---- hiding places and spots in a room ----

TEST_F(SearchPhase, HidingPlaceIsInAnotherRoomOrAroundThePersonOnTheLake)
{
    // The person's room covers tiles 1 to 3 both ways, the other one 8 to 10. They have no tile in
    // common, so a spot tells which room it was drawn from.
    const Footprint own(0, 1, 1, 3, 3);
    const Footprint other(0, 8, 8, 3, 3);
    AddSearch("ACTION_TEST_HIDE", "PHASE_FINDHIDINGPLACE");
    Load();
    struct Case {
        const char* what;
        std::vector<Footprint> rooms;
        Footprint area;  // where the spot lies
    } cases[] = {
        {"another room", {own, other}, other},
        {"the own room when it is the only one", {own}, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A house for this case alone, shown in place of the fixture's for as long as the variable
        // lives. Rooms added for one case are therefore not there in the next.
        test::ShownLotHouse house(m_World, "HOUSE_HIDE");
        for (const Footprint& room : c.rooms)
            test::AddLotRoom(*house, room);
        qf::Ref<SearchPerson> person = MakePerson("zeb_hider", Tile(2, 2, 0));
        // The spot is drawn at random, so a single draw could land in the right room by luck.
        // Eight draws per case make a wrong choice of room likely to show.
        for (int draw = 0; draw < 8; ++draw) {
            const auto data = Begin(*person, "ACTION_TEST_HIDE");
            ASSERT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends);
            const Tile tile = data->m_ArgTile;
            EXPECT_TRUE(tile.m_X >= c.area.m_X && tile.m_X < c.area.m_X + c.area.m_Width && tile.m_Z >= c.area.m_Z &&
                        tile.m_Z < c.area.m_Z + c.area.m_Depth)
                << SearchTileText(tile);
            // Removes the ended search, so that each draw begins on an empty queue.
            person->m_ActionQueue.clear();
        }
    }

    // The lake lot has no rooms to hide in: any free tile of the 20 x 20
    // square around the person does.
    test::ShownLotHouse lake(m_World, "LAKE");
    // The house's id is what makes this the lake lot, and the person stands on (2, 2) as before.
    qf::Ref<SearchPerson> person = MakePerson("zeb_lake", Tile(2, 2, 0));
    const auto data = Begin(*person, "ACTION_TEST_HIDE");
    EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends);
    EXPECT_TRUE(data->m_ArgTile.IsSet());
    // An even-sized square cannot be centred on one tile: it reaches 10 tiles down and 9 up, so 2
    // + 9 = 11 is the highest x or z that may come out.
    EXPECT_LE(data->m_ArgTile.m_X, 2 + 9);
    EXPECT_LE(data->m_ArgTile.m_Z, 2 + 9);
}

TEST_F(SearchPhase, NowhereToHideOrNoSpotInTheRoomSkipsForward)
{
    // The search is index 0 and the hide posture index 3, so skipping forward passes over the walk
    // and the phase that would otherwise keep running.
    AddAction("ACTION_TEST_HIDE_HERE",
              {"PHASE_FINDHIDINGPLACE", "PHASE_WALK_TO", "PHASE_COMPETE", "PHASE_POSTURE_HIDE", "PHASE_COMPETE"});
    AddAction("ACTION_TEST_HIDE_NOWHERE", {"PHASE_FINDHIDINGPLACE", "PHASE_WALK_TO", "PHASE_COMPETE"});
    AddAction("ACTION_TEST_ROOM_SPOT",
              {"PHASE_FINDSPOTINROOM", "PHASE_WALK_TO", "PHASE_COMPETE", "PHASE_COMPETE", "PHASE_COMPETE"});
    // Shorter than the three phases that the spot search wants to skip, so the skip runs into the
    // end of the action and has to stop there.
    AddAction("ACTION_TEST_ROOM_SPOT_SHORT", {"PHASE_FINDSPOTINROOM", "PHASE_WALK_TO"});
    AddAction("ACTION_TEST_NEXT", {"PHASE_COMPETE"});
    Load();
    // No rooms in the shown house and no lake: nowhere to look.
    struct Case {
        const char* action;
        // An abstract update runs without animation. The skip then moves the index but does not
        // take a finished action off the queue: the three-phase action rests at 3 and the
        // two-phase one at 2, one past its last phase.
        bool abstract;
        int index;  // -1: the action has ended
    } cases[] = {
        // Up to the hide posture, which then begins.
        {"ACTION_TEST_HIDE_HERE", false, 3},
        {"ACTION_TEST_HIDE_HERE", true, 3},
        // Without one, every phase is skipped: the action ends.
        {"ACTION_TEST_HIDE_NOWHERE", false, -1},
        {"ACTION_TEST_HIDE_NOWHERE", true, 3},
        // The search and the two phases after it.
        {"ACTION_TEST_ROOM_SPOT", false, 3},
        {"ACTION_TEST_ROOM_SPOT", true, 3},
        {"ACTION_TEST_ROOM_SPOT_SHORT", false, -1},
        {"ACTION_TEST_ROOM_SPOT_SHORT", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.abstract ? " without animation" : ""));
        qf::Ref<SearchPerson> person = MakePerson("zeb_skipper", Tile(2, 2, 0));
        // Waits behind the search to catch a skip that carries on too far: when the first action
        // runs out of phases, this one has to begin at index 0.
        auto next = std::make_shared<ActionData>(m_Factory.GetAction(Symbol("ACTION_TEST_NEXT")));
        person->m_ActionQueue.push_back(next);
        // Has to come before Begin, since the search and its skip are over by the time Begin
        // returns.
        person->SetAbstractUpdate(c.abstract);
        // Starts with a set tile, so that both overwriting and clearing it would be noticed.
        const auto data = Begin(*person, c.action, nullptr, Tile(9, 9, 0));
        EXPECT_EQ(data->m_ArgTile, Tile(9, 9, 0)) << "no spot is written";
        // Finding nowhere to go is not a failure in these two searches, so the action may end but
        // is not marked as ended early.
        EXPECT_FALSE(person->GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly)) << "nothing failed";
        if (c.index < 0) {
            EXPECT_EQ(person->GetCurrentActionData(), next.get());
            EXPECT_EQ(next->m_PhaseIndex, 0) << "the next action is not skipped into";
            continue;
        }
        ASSERT_EQ(person->GetCurrentActionData(), data.get());
        EXPECT_EQ(data->m_PhaseIndex, c.index);
        if (!c.abstract && std::string(c.action) == "ACTION_TEST_HIDE_HERE") {
            // Exactly one entry: the posture was begun, and begun once. The abstract run is left
            // out of this check.
            EXPECT_EQ(person->m_Postures, std::vector<Symbol>{Symbol(PHASE_POSTURE_HIDE)});
        }
        person->SetAbstractUpdate(false);
    }
}

TEST_F(SearchPhase, SpotInRoomSearchesTheTargetsRoomElseThePersons)
{
    // The person on (2, 2) is in the kitchen and the bed on (9, 9) in the bedroom. The spot's room
    // therefore tells whose position was used.
    const Footprint kitchen(0, 1, 1, 3, 3);
    const Footprint bedroom(0, 8, 8, 3, 3);
    AddRoom(kitchen);
    AddRoom(bedroom);
    AddSearch("ACTION_TEST_ROOM", "PHASE_FINDSPOTINROOM");
    Load();
    const qf::Ref<MapObject> bed = MakeObject("OBJECT_TEST_BED", "bed", Tile(9, 9, 0));
    struct Case {
        const char* what;
        MapObject* target;
        Footprint room;
    } cases[] = {
        {"the target's room", bed.get(), bedroom},
        {"the person's room", nullptr, kitchen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<SearchPerson> person = MakePerson("zeb_roomy", Tile(2, 2, 0));
        const auto data = Begin(*person, "ACTION_TEST_ROOM", c.target);
        EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends);
        const Tile tile = data->m_ArgTile;
        EXPECT_TRUE(tile.m_X >= c.room.m_X && tile.m_X < c.room.m_X + c.room.m_Width && tile.m_Z >= c.room.m_Z &&
                    tile.m_Z < c.room.m_Z + c.room.m_Depth)
            << SearchTileText(tile);
    }
}

// ---- people ----

TEST_F(SearchPhase, FindZebTakesTheFirstOfTheScenesPeopleEvenThePersonItself)
{
    // The search takes the front of the scene's people and does not leave out the one who is
    // searching.
    AddSearch("ACTION_TEST_FIND_ZEB", "PHASE_FINDZEB");
    Load();
    qf::Ref<SearchPerson> person = MakePerson("zeb_first", Tile(2, 2, 0));
    qf::Ref<SearchPerson> second = MakePerson("zeb_second", Tile(3, 2, 0));
    auto data = Begin(*person, "ACTION_TEST_FIND_ZEB");
    EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends);
    EXPECT_EQ(data->m_Arg1.get(), person.get());

    // The second person gets the first one too, so the result follows the list's order and not who
    // is asking.
    data = Begin(*second, "ACTION_TEST_FIND_ZEB");
    EXPECT_EQ(data->m_Arg1.get(), person.get());

    m_Scene.m_People.clear();
    // Aims the person at itself, so that the target has a value which the failing search must
    // leave alone. TearDown empties the queues because of such loops.
    data = Begin(*second, "ACTION_TEST_FIND_ZEB", second.get());
    EXPECT_EQ(OutcomeOf(*second, data), SearchOutcome::Fails) << "nobody in the scene";
    EXPECT_EQ(data->m_Arg1.get(), second.get());
}

TEST_F(SearchPhase, FindAdultAsksTheKinOrNearbyAdultFirstInTableOrder)
{
    // The bath needs no spot beside a held object: only the choice counts.
    AddSearch("ACTION_TEST_BATH", "PHASE_FINDADULT", "ACTION_TODDLER_HAVEBATH").Set("inject_action",
                                                                                   Symbol("ACTION_TEST_SERVE"));
    AddAction("ACTION_TEST_SERVE", {"PHASE_COMPETE"});
    Load();
    // The toddler on (2, 2); "near" is within 5 world units by the sum of
    // the x and z differences, so a tile away is far.
    const Tile here(2, 2, 0);
    // Seven tiles from the toddler. The near adults stand on the toddler's own tile, at distance
    // 0, so no case sits close to the limit.
    const Tile far(9, 2, 0);
    // One line of a case's cast. The order of the lines is the order in the scene's list, which
    // decides ties.
    struct Adult {
        const char* id;
        const char* type;
        const char* age;
        bool kin;
        bool near;
        bool busy;
    };
    struct Case {
        const char* what;
        std::vector<Adult> adults;
        const char* chosen;  // null: fails
    };
    // Being kin and being near weigh the same: either alone ties with the other, and both together
    // beat one. Being busy rules an adult out whatever else holds, so a free stranger far away is
    // taken before busy kin close by.
    const Case cases[] = {
        {"kin far and a stranger near tie: the first",
         {{"zeb_kin_far", "OBJECT_ABSTRACT_ZEB", "adult", true, false, false},
          {"zeb_near", "OBJECT_ABSTRACT_ZEB", "adult", false, true, false}},
         "zeb_kin_far"},
        {"the same, the other way round",
         {{"zeb_near", "OBJECT_ABSTRACT_ZEB", "adult", false, true, false},
          {"zeb_kin_far", "OBJECT_ABSTRACT_ZEB", "adult", true, false, false}},
         "zeb_near"},
        {"kin nearby beats both",
         {{"zeb_kin_far", "OBJECT_ABSTRACT_ZEB", "adult", true, false, false},
          {"zeb_near", "OBJECT_ABSTRACT_ZEB", "adult", false, true, false},
          {"zeb_kin_near", "OBJECT_ABSTRACT_ZEB", "adult", true, true, false}},
         "zeb_kin_near"},
        {"a busy adult is passed over",
         {{"zeb_kin_near", "OBJECT_ABSTRACT_ZEB", "adult", true, true, true},
          {"zeb_far", "OBJECT_ABSTRACT_ZEB", "adult", false, false, false}},
         "zeb_far"},
        {"children and tweens are no adults",
         {{"zeb_child", "OBJECT_ABSTRACT_ZEB", "toddler", true, true, false},
          {"zeb_tween", "OBJECT_TWEEN", "tween", true, true, false}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The adults of earlier cases are still alive and listed, and would otherwise compete with
        // those of this case.
        m_Scene.m_People.clear();
        std::vector<qf::Ref<SearchPerson>> adults;
        for (const Adult& a : c.adults) {
            adults.push_back(MakePerson(a.id, a.near ? here : far, a.type, MakeRecord(a.id, a.age)));
            adults.back()->m_Busy = a.busy;
        }
        // Not listed, so the toddler itself is not among the candidates.
        qf::Ref<SearchPerson> toddler = MakePerson("zeb_toddler", here, "OBJECT_TODDLER",
                                                   MakeRecord("zeb_toddler", "toddler"), false);
        // Kinship is entered in the toddler's record, not in the adult's, so it is the searching
        // person's view of the relationship that counts.
        for (const Adult& a : c.adults)
            if (a.kin)
                toddler->GetZebRecord()->ChangeRelationshipState(Symbol(a.id), Symbol(RELATIONSHIP_KIN));
        const qf::Ref<MapObject> bath = MakeObject("OBJECT_TEST_BATH", "bath", Tile(3, 3, 0), 0, 23, false);
        const auto data = Begin(*toddler, "ACTION_TEST_BATH", bath.get());
        if (!c.chosen) {
            EXPECT_EQ(OutcomeOf(*toddler, data), SearchOutcome::Fails);
            EXPECT_EQ(data->m_Arg4, Symbol("EARLIER"));
            continue;
        }
        EXPECT_EQ(OutcomeOf(*toddler, data), SearchOutcome::Ends);
        EXPECT_EQ(data->m_Arg4, Symbol(c.chosen));
        for (const qf::Ref<SearchPerson>& adult : adults) {
            // Every adult is checked, not just the chosen one: one action for the one asked and an
            // empty queue for the others.
            const bool asked = adult->GetID() == Symbol(c.chosen);
            ASSERT_EQ(adult->GetActionQueue().size(), asked ? 1u : 0u) << adult->GetID().c_str();
            if (!asked)
                continue;
            const ActionData& serve = *adult->GetActionQueue().front();
            EXPECT_EQ(serve.GetActionID(), Symbol("ACTION_TEST_SERVE"));
            // The serving is aimed at the toddler and not at the bath. The bath goes along as its
            // save id in m_Arg6.
            EXPECT_EQ(serve.m_Arg1.get(), toddler.get());
            EXPECT_FALSE(serve.m_ArgTile.IsSet()) << "no spot for a bath";
            EXPECT_EQ(serve.m_Arg6, 23) << "the bath's save id";
        }
    }
}

TEST_F(SearchPhase, FindAdultAcceptsTweensOnlyWhenTheSearchSaysSo)
{
    serialization::Object phase = AddSearch("ACTION_TEST_BATH_TWEENS", "PHASE_FINDADULT", "ACTION_TODDLER_HAVEBATH");
    phase.Set("inject_action", Symbol("ACTION_TEST_SERVE"));
    // This setting goes into the extra settings, while the action to inject is set on the phase
    // itself. The second search differs in lacking it.
    PeopleTestActions::PhaseExtra(phase).Set("accept_tweens", true);
    AddSearch("ACTION_TEST_BATH", "PHASE_FINDADULT", "ACTION_TODDLER_HAVEBATH")
        .Set("inject_action", Symbol("ACTION_TEST_SERVE"));
    AddAction("ACTION_TEST_SERVE", {"PHASE_COMPETE"});
    Load();
    // Made once for both cases and without a record, so it is the type that marks the tween. The
    // failing case leaves its queue empty and the tween free for the next.
    qf::Ref<SearchPerson> tween = MakePerson("zeb_tween", Tile(2, 2, 0), "OBJECT_TWEEN");
    const qf::Ref<MapObject> bath = MakeObject("OBJECT_TEST_BATH", "bath", Tile(3, 3, 0), 0, 23, false);
    struct Case {
        const char* action;
        SearchOutcome outcome;
    } cases[] = {{"ACTION_TEST_BATH", SearchOutcome::Fails}, {"ACTION_TEST_BATH_TWEENS", SearchOutcome::Ends}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        qf::Ref<SearchPerson> toddler = MakePerson("zeb_toddler", Tile(2, 3, 0), "OBJECT_TODDLER", nullptr, false);
        const auto data = Begin(*toddler, c.action, bath.get());
        EXPECT_EQ(OutcomeOf(*toddler, data), c.outcome);
        EXPECT_EQ(data->m_Arg4, Symbol(c.outcome == SearchOutcome::Ends ? "zeb_tween" : "EARLIER"));
    }
}

TEST_F(SearchPhase, FindAdultSendsTheAdultBesideTheSpotThePersonHolds)
{
    // Without the bath's super type the adult needs a tile to stand on. It is derived from the
    // spot that the person holds on the target, so a search with no target or no held spot asks
    // nobody.
    AddSearch("ACTION_TEST_SWING", "PHASE_FINDADULT").Set("inject_action", Symbol("ACTION_TEST_PUSH"));
    AddSearch("ACTION_TEST_BATH", "PHASE_FINDADULT", "ACTION_TODDLER_HAVEBATH")
        .Set("inject_action", Symbol("ACTION_TEST_PUSH"));
    AddAction("ACTION_TEST_PUSH", {"PHASE_COMPETE"});
    Load();
    // A swing for two placed at (5, 5) facing +z: its spots are on (5, 6)
    // and (6, 6).
    ObjectType swingType;
    // The type is a local that the swings refer to by address, so it is declared outside the loop
    // and outlives each of them.
    swingType.m_FootprintWidth = 2;
    swingType.m_FootprintHeight = 1;
    swingType.m_InterestPoints.push_back({0, 1, 0, Symbol(), 180});
    swingType.m_InterestPoints.push_back({1, 1, 0, Symbol(), 180});
    swingType.m_OccupiedCount = 2;
    struct Case {
        const char* what;
        const char* action;
        bool holdsSwing;
        bool withTarget;
        bool chosen;
        Tile tile;
    } cases[] = {
        {"the free spot beside the held one", "ACTION_TEST_SWING", true, true, true, Tile(6, 6, 0)},
        {"no spot held on the target", "ACTION_TEST_SWING", false, true, false, Tile::NotSet},
        {"no target", "ACTION_TEST_SWING", false, false, false, Tile::NotSet},
        // The bath passes its target's save id: without a target it fails.
        {"a bath without a target", "ACTION_TEST_BATH", false, false, false, Tile::NotSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Scene.m_People.clear();
        // Built by hand and not with MakeObject, which would add an interest point of its own. The
        // two spots have to come from the type.
        qf::Ref<MapObject> swing(new MapObject(Symbol("OBJECT_TEST_SWING"), Symbol("swing")));
        swing->SetObjectType(&swingType);
        // Lets two people hold the swing at once, in line with the type's count of 2.
        swing->SetObjectFlags(MapObject::OccupiedMulti);
        swing->SetFacing(1);
        swing->SetPos(TileToWorld(Tile(5, 5, 0)));
        serialization::Object record = m_Records.CreateObject();
        record.Set<int32_t>("sid", 31);
        swing->SetRecord(ObjectRecord(record));
        qf::Ref<SearchPerson> adult =
            MakePerson("zeb_parent", Tile(8, 8, 0), "OBJECT_ABSTRACT_ZEB", MakeRecord("zeb_parent", "adult"));
        qf::Ref<SearchPerson> toddler = MakePerson("zeb_swinger", Tile(4, 6, 0), "OBJECT_TODDLER", nullptr, false);
        if (c.holdsSwing) {
            ASSERT_TRUE(toddler->SetOccupied(swing.get(), -1, false));
            // The toddler has the first spot, on (5, 6). The adult is therefore expected at the
            // other one, (6, 6).
            ASSERT_EQ(toddler->GetOccupiedObject(swing.get()).m_Slot, 0);
        }
        const auto data = Begin(*toddler, c.action, c.withTarget ? swing.get() : nullptr);
        if (!c.chosen) {
            EXPECT_EQ(OutcomeOf(*toddler, data), SearchOutcome::Fails);
            EXPECT_EQ(data->m_Arg4, Symbol("EARLIER"));
            EXPECT_TRUE(adult->GetActionQueue().empty()) << "nobody is asked";
            continue;
        }
        EXPECT_EQ(OutcomeOf(*toddler, data), SearchOutcome::Ends);
        EXPECT_EQ(data->m_Arg4, Symbol("zeb_parent"));
        ASSERT_EQ(adult->GetActionQueue().size(), 1u);
        EXPECT_EQ(adult->GetActionQueue().front()->m_ArgTile, c.tile);
        EXPECT_EQ(adult->GetActionQueue().front()->m_Arg6, 31);
        // The toddler lives on in the fixture, while this swing belongs to the case. It lets go of
        // the swing before the case ends.
        toddler->ReleaseOccupiedObjects();
    }
}

// The adult's failure comes back to the toddler while its search is still asking. When the search
// resumes, its action is off the queue and the next one has begun, so it must neither write its
// choice nor end the current phase.
TEST_F(SearchPhase, FindAdultWhoseServingFailsAtOnceLeavesThePersonsRecord)
{
    // The adult's serving fails as it begins (a wash with no tub), and with
    // it the phase of the person it serves.
    AddSearch("ACTION_TEST_BATH", "PHASE_FINDADULT", "ACTION_TODDLER_HAVEBATH")
        .Set("inject_action", Symbol("ACTION_TEST_SERVE_BADLY"));
    AddAction("ACTION_TEST_SERVE_BADLY", {"PHASE_WASH"});
    AddAction("ACTION_TEST_NEXT", {"PHASE_COMPETE", "PHASE_COMPETE"});
    Load();
    qf::Ref<SearchPerson> adult =
        MakePerson("zeb_parent", Tile(8, 8, 0), "OBJECT_ABSTRACT_ZEB", MakeRecord("zeb_parent", "adult"));
    // Idling, the adult begins the serving at once.
    adult->m_ActionQueue.push_back(std::make_shared<ActionData>(m_Factory.GetAction(Symbol(ACTION_IDLE))));
    // Marks the idling as already under way, which lets the injected serving begin within the
    // toddler's search instead of waiting in the queue.
    adult->m_ActionQueue.front()->m_PhaseIndex = 0;
    qf::Ref<SearchPerson> toddler = MakePerson("zeb_toddler", Tile(2, 2, 0), "OBJECT_TODDLER", nullptr, false);
    // Two phases again, so that ending the wrong phase would move the index to 1 and be seen.
    auto next = std::make_shared<ActionData>(m_Factory.GetAction(Symbol("ACTION_TEST_NEXT")));
    toddler->m_ActionQueue.push_back(next);
    const qf::Ref<MapObject> bath = MakeObject("OBJECT_TEST_BATH", "bath", Tile(3, 3, 0), 0, 23, false);
    const auto data = Begin(*toddler, "ACTION_TEST_BATH", bath.get());
    EXPECT_EQ(OutcomeOf(*toddler, data), SearchOutcome::Fails);
    // The adult was chosen, but its id is not written into the record of a search that has failed
    // in the meantime.
    EXPECT_EQ(data->m_Arg4, Symbol("EARLIER"));
    ASSERT_EQ(toddler->GetCurrentActionData(), next.get());
    EXPECT_EQ(next->m_PhaseIndex, 0) << "the next action's phase is not ended";
}

// ---- TVs, dance floors and drop spots ----

TEST_F(SearchPhase, TVAndDanceSpotsTakeTheTargetAndWriteTheSpotOrSeat)
{
    AddSearch("ACTION_TEST_FLOOR_TV", "PHASE_FINDSITFLOORTV");
    AddSearch("ACTION_TEST_SEAT_TV", "PHASE_FINDSITOBJECTTV");
    AddSearch("ACTION_TEST_DANCE", "PHASE_FINDDANCEFLOORRADIO");
    Load();
    const qf::Ref<MapObject> tv = MakeObject("OBJECT_TEST_TV", "tv", Tile(8, 8, 0));
    const qf::Ref<MapObject> couch = MakeObject("OBJECT_TEST_COUCH", "couch", Tile(8, 5, 0));
    const Tile spot(7, 6, 0);
    struct Case {
        const char* action;
        bool withTarget;
        bool sceneFinds;
        SearchArgs after;  // m_Arg1 null: fails, the record unchanged
    };
    // The floor and dance searches write the tile and keep the TV or radio as the target. The seat
    // search does the reverse: the couch replaces the target and the tile stays at (1, 1).
    const Case cases[] = {
        {"ACTION_TEST_FLOOR_TV", true, true, {tv.get(), spot, Symbol("EARLIER"), kEarlierArg6}},
        {"ACTION_TEST_FLOOR_TV", true, false, {}},
        {"ACTION_TEST_FLOOR_TV", false, true, {}},
        {"ACTION_TEST_DANCE", true, true, {tv.get(), spot, Symbol("EARLIER"), kEarlierArg6}},
        {"ACTION_TEST_DANCE", true, false, {}},
        {"ACTION_TEST_SEAT_TV", true, true, {couch.get(), Tile(1, 1, 0), Symbol("EARLIER"), kEarlierArg6}},
        // A seat, but no TV to watch from it.
        {"ACTION_TEST_SEAT_TV", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.withTarget ? "" : " without a target") +
                     (c.sceneFinds ? "" : " finding nothing"));
        // One flag scripts both results, so each search meets a scene that either has what it
        // wants or has nothing at all.
        m_Scene.m_Spot = c.sceneFinds ? spot : Tile::NotSet;
        m_Scene.m_Seat = c.sceneFinds ? couch.get() : nullptr;
        qf::Ref<SearchPerson> person = MakePerson("zeb_watcher", Tile(2, 2, 0));
        MapObject* target = c.withTarget ? tv.get() : nullptr;
        const auto data = Begin(*person, c.action, target, Tile(1, 1, 0));
        if (!c.after.m_Arg1) {
            EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Fails);
            EXPECT_EQ(SearchArgsOf(*data), (SearchArgs{target, Tile(1, 1, 0), Symbol("EARLIER"), kEarlierArg6}));
            // A search that fails must not keep hold of the TV, whose one spot would then be lost
            // to the next person.
            EXPECT_FALSE(person->HasOccupied(tv.get()));
            continue;
        }
        EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends);
        EXPECT_EQ(SearchArgsOf(*data), c.after);
        // This holds for the seat search too, even though its target is now the couch: the TV it
        // started from is the thing being held.
        EXPECT_TRUE(person->HasOccupied(tv.get())) << "the person holds the TV or radio";
        // All cases share the TV, and it has a single spot. Without the release the next case's
        // person would find it taken.
        person->ReleaseOccupiedObjects();
    }
}

TEST_F(SearchPhase, DropAndWalkToSpotsAreAroundTheTargetPerson)
{
    AddSearch("ACTION_TEST_DROP", "PHASE_FINDDROPSPOTINFRONT");
    // The next two actions carry real ids because the id decides which spot is looked for.
    // ACTION_TEST_WANDER has the same phase but no rule for a spot.
    AddSearch("ACTION_GIVE_TODDLER_BATH", "PHASE_FINDWALKTOSPOT");
    AddSearch("ACTION_DOG_PLAY_TWEEN", "PHASE_FINDWALKTOSPOT");
    AddSearch("ACTION_TEST_WANDER", "PHASE_FINDWALKTOSPOT");
    AddAction("ACTION_TEST_BUSY", {"PHASE_COMPETE"});
    Load();
    const qf::Ref<MapObject> tub = MakeObject("OBJECT_TEST_TUB", "tub", Tile(6, 6, 0), 0, 0, false);
    const qf::Ref<MapObject> lamp = MakeObject("OBJECT_TEST_LAMP", "lamp", Tile(6, 3, 0), 0, 0, false);
    // The other person on (6, 6) facing +x (0): in front is +x, beside -z
    // or +z.
    struct Case {
        const char* what;
        const char* action;
        bool personTarget;
        // Means a current action aimed at the tub, not the m_Busy flag. For the bath and play
        // actions this is what tells a toddler in its bath, or a tween at play, from one that is
        // not.
        bool otherBusy;
        bool facingLeft;
        SearchOutcome outcome;
        Tile tile;
    };
    // Everything is counted from (6, 6) facing +x. Two in front is (8, 6) and one in front (7, 6).
    // Beside is (6, 5), or (6, 7) when the toddler faces left. An action without a rule neither
    // ends nor fails: the search stays at index 0 and writes no tile.
    const Case cases[] = {
        {"put down two tiles in front", "ACTION_TEST_DROP", true, false, false, SearchOutcome::Ends, Tile(8, 6, 0)},
        {"only a person is put down", "ACTION_TEST_DROP", false, false, false, SearchOutcome::Fails, Tile::NotSet},
        {"beside the toddler in its bath", "ACTION_GIVE_TODDLER_BATH", true, true, false, SearchOutcome::Ends,
         Tile(6, 5, 0)},
        {"the other side when it faces left", "ACTION_GIVE_TODDLER_BATH", true, true, true, SearchOutcome::Ends,
         Tile(6, 7, 0)},
        {"a toddler not in its bath", "ACTION_GIVE_TODDLER_BATH", true, false, false, SearchOutcome::Fails,
         Tile::NotSet},
        {"in front of the tween at play", "ACTION_DOG_PLAY_TWEEN", true, true, false, SearchOutcome::Ends,
         Tile(7, 6, 0)},
        {"a tween not at play", "ACTION_DOG_PLAY_TWEEN", true, false, false, SearchOutcome::Fails, Tile::NotSet},
        {"another action has no spot to find", "ACTION_TEST_WANDER", true, true, false, SearchOutcome::Runs,
         Tile::NotSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<SearchPerson> other = MakePerson("zeb_other", Tile(6, 6, 0), "OBJECT_TODDLER", nullptr, false);
        other->m_FacingLeftInBath = c.facingLeft;
        if (c.otherBusy) {
            auto busy = std::make_shared<ActionData>(m_Factory.GetAction(Symbol("ACTION_TEST_BUSY")));
            busy->m_Arg1 = tub.get();
            other->m_ActionQueue.push_back(busy);
        }
        qf::Ref<SearchPerson> person = MakePerson("zeb_helper", Tile(2, 2, 0));
        // The lamp is an object that is not a person, which is what the failing drop case needs.
        // The cast gives both branches of the choice one type.
        MapObject* target = c.personTarget ? static_cast<MapObject*>(other.get()) : lamp.get();
        const auto data = Begin(*person, c.action, target);
        EXPECT_STREQ(SearchOutcomeName(OutcomeOf(*person, data)), SearchOutcomeName(c.outcome));
        EXPECT_EQ(data->m_ArgTile, c.tile) << SearchTileText(data->m_ArgTile);
    }
}

TEST_F(SearchPhase, WatchingASpeechStandsOnAFreeTileOfTheRingsOrFails)
{
    AddSearch("ACTION_TEST_LISTEN", "PHASE_FINDWALKTOSPOT", "ACTION_WATCH_SPEECH");
    Load();
    const Tile speaker(8, 8, 0);
    const qf::Ref<MapObject> podium = MakeObject("OBJECT_TEST_PODIUM", "podium", speaker, 0, 0, false);
    struct Case {
        const char* what;
        // Laid over the whole lot, so when a bit rules a tile out there is no other tile to fall
        // back on.
        uint32_t ringBits;  // painted on every tile but the speaker's
        MapObject* target;
        bool found;
    } cases[] = {
        {"a free tile two to five away", 0, podium.get(), true},
        {"people stand everywhere", 0x1000, podium.get(), false},
        {"objects stand everywhere", 0x80, podium.get(), false},
        {"nobody speaks", 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Repaints every tile for each case, because the attributes stay in the world and would
        // carry over. The speaker's own tile stays clear.
        for (int32_t z = 0; z < kLotTiles; ++z)
            for (int32_t x = 0; x < kLotTiles; ++x)
                m_World.SetAttribute(Tile(x, z, 0), Tile(x, z, 0) == speaker ? 0u : c.ringBits);
        qf::Ref<SearchPerson> person = MakePerson("zeb_listener", Tile(1, 1, 0));
        // The tile starts as the listener's own, (1, 1), which is 7 away from the speaker and
        // outside the rings. It cannot be mistaken for a tile that was found.
        const auto data = Begin(*person, "ACTION_TEST_LISTEN", c.target, Tile(1, 1, 0));
        if (!c.found) {
            EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Fails);
            EXPECT_EQ(data->m_ArgTile, Tile(1, 1, 0)) << "the tile stays";
            continue;
        }
        EXPECT_EQ(OutcomeOf(*person, data), SearchOutcome::Ends);
        const Tile tile = data->m_ArgTile;
        // The ring is the larger of the two differences, so rings are squares: (11, 9) is 3 and 1
        // away from (8, 8) and lies on ring 3. Ring 5 spans tiles 3 to 13, all on the lot, so the
        // lot's edge does not come into it.
        const int32_t ring = std::max(std::abs(tile.m_X - speaker.m_X), std::abs(tile.m_Z - speaker.m_Z));
        EXPECT_GE(ring, 2) << SearchTileText(tile);
        EXPECT_LE(ring, 5) << SearchTileText(tile);
    }
}

} // namespace
} // namespace qf::app
