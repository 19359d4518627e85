// Random spots to walk to on a small real lot with a house of two rooms and
// an exit: each chooser's area, its fallback when no spot is acceptable,
// and the house's bounds and exit tile they search from.
#include "people/live/PeopleTestLot.h"

#include "game/Random.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "world/live/LotHouseTestSupport.h"
#include "worldgrid/Facing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace qf::app::test {
namespace {

using Vectormath::Aos::Point3;

// A person that can walk to one tile only, or to none (boxed in by
// furniture: no tile it could reach is free).
class RandomSpotWalker : public ZebObject {
public:
    // Tile::NotSet as the reachable tile makes a person that is boxed in, since no tile of the lot
    // compares equal to it.
    RandomSpotWalker(ISceneGame* scene, const Tile& reachable) : ZebObject(scene, nullptr), m_Reachable(reachable) {}
    using ZebObject::ZebCanWalkTo;
    // The point is turned into its tile first, so anywhere within the reachable tile counts. The
    // using line above keeps the base class's other overloads visible, which this override would
    // otherwise hide.
    bool ZebCanWalkTo(const Point3& point) const override { return WorldToTile(point) == m_Reachable; }

private:
    Tile m_Reachable;
};

// Which chooser a row runs.
enum class RandomSpotChooser { CloseBy, InRoom, Outside, NearHouse, LeaveRoom, NearHouseTeleport };

// The names appear only in traces and failure messages, to tell which row of a table failed.
const char* RandomSpotName(RandomSpotChooser chooser)
{
    switch (chooser) {
    case RandomSpotChooser::CloseBy:
        return "close by";
    case RandomSpotChooser::InRoom:
        return "in the room";
    case RandomSpotChooser::Outside:
        return "outside";
    case RandomSpotChooser::NearHouse:
        return "near the house";
    case RandomSpotChooser::LeaveRoom:
        return "near the house, another room";
    case RandomSpotChooser::NearHouseTeleport:
        return "near the house, teleporting if needed";
    }
    // With no default case, a compiler can warn about a chooser missing from the switch; this line
    // covers values outside the enum.
    return "?";
}

// Gives the choosers one call shape, so that the tests can run them from tables. Three of the rows
// share WalkToRandomSpotNearHouse and differ only in its two flags.
void RandomSpotRun(ZebObject& person, RandomSpotChooser chooser)
{
    switch (chooser) {
    case RandomSpotChooser::CloseBy:
        person.WalkToRandomSpotCloseBy();
        break;
    case RandomSpotChooser::InRoom:
        person.WalkToRandomSpotInRoom();
        break;
    case RandomSpotChooser::Outside:
        person.WalkToRandomSpotOutside();
        break;
    case RandomSpotChooser::NearHouse:
        person.WalkToRandomSpotNearHouse(false, false);
        break;
    case RandomSpotChooser::LeaveRoom:
        // The first flag asks for a room other than the person's own: from (1, 1) in the kitchen,
        // only bedroom tiles are accepted.
        person.WalkToRandomSpotNearHouse(true, false);
        break;
    case RandomSpotChooser::NearHouseTeleport:
        // The second flag lets a person who can walk nowhere be moved to the spot at once.
        person.WalkToRandomSpotNearHouse(false, true);
        break;
    }
}

bool RandomSpotInside(const Tile& tile, const Footprint& area)
{
    // The far edges are exclusive: an area starting at 8 with a width of 4 holds 8 to 11, not 12.
    // The floor must match too, and an area of zero size holds nothing.
    return tile.m_Floor == area.m_Floor && tile.m_X >= area.m_X && tile.m_X < area.m_X + area.m_Width &&
           tile.m_Z >= area.m_Z && tile.m_Z < area.m_Z + area.m_Depth;
}

std::string RandomSpotText(const Tile& tile)
{
    return std::to_string(tile.m_X) + "," + std::to_string(tile.m_Z) + "," + std::to_string(tile.m_Floor);
}

// A lot of 32 x 32 tiles centred on tile (0, 0), so that all four squares
// around the grid's corner lie on it, with a kitchen (0..3, 0..3), a
// bedroom (8..11, 8..11) and an exit object on (6, -2).
class RandomSpot : public PeopleTestLot {
protected:
    // A Footprint takes its floor first, then x, z, width and depth, while a Tile takes its floor
    // last.
    static constexpr Footprint kKitchen{0, 0, 0, 4, 4};
    static constexpr Footprint kBedroom{0, 8, 8, 4, 4};

    void SetUp() override
    {
        PeopleTestLot::SetUp();
        test::PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        serialization::Object wander = m_Actions.Add("ACTION_TEST_WANDER");
        // The choosing phase comes first and the walking phase second, so index 0 in Prepare
        // starts a person at the choice.
        PeopleTestActions::AddPhase(wander, "PHASE_TEST_CHOOSE");
        PeopleTestActions::AddPhase(wander, "PHASE_TEST_WALK");
        m_Actions.Install(m_Factory);
        ASSERT_TRUE(m_World.SetAttributeLayer(0, 32, 32));
        m_House = m_Records.NewHouse(m_World, "HOUSE_TEST");
        m_World.AddTownHouse({Symbol("HOUSE_TEST"), Symbol(), nullptr, m_House});
        m_World.PrepareWorldHouse(Symbol("HOUSE_TEST"));
        // Set again after the house is prepared, so that a test starts from a 32 x 32 layer
        // whatever that step left behind.
        ASSERT_TRUE(m_World.SetAttributeLayer(0, 32, 32));
        // Created here but not yet placed in the scene; until BuildHouse runs, the house has no
        // exit to find.
        m_Exit = new MapObject(Symbol("OBJECT_TOWN"), Symbol());
        m_Exit->SetPos(TileToWorld(Tile(6, -2, 0)));
        // A fixed seed repeats the same draws on each run, so a failure can be reproduced.
        Random::Seed(7);
    }
    void TearDown() override
    {
        m_Scene.m_People.clear();
        m_Scene.m_Placed.clear();
        // The world lets go of the house before its records go.
        m_World.SetHouse(nullptr);
        m_World.ClearTownHouses();
        m_House.reset();
        PeopleTestLot::TearDown();
    }

    // The two rooms with their floors painted, and the exit the house finds
    // among the lot's objects.
    void BuildHouse()
    {
        for (const Footprint& room : {kKitchen, kBedroom}) {
            test::AddLotRoom(*m_House, room);
            // The painted bit is what the outside case checks to tell a room's tile from open
            // ground.
            m_World.PaintAttributes(room, 0, int(ZebWorld::kAttributeRoomFloor));
        }
        // Must come before SpawnExitObject, which looks for the exit among the objects already
        // placed.
        m_Scene.m_Placed.push_back(m_Exit.get());
        m_House->SpawnExitObject();
    }

    // A person whose queue holds the wandering action at its first phase.
    void Prepare(ZebObject& person, const Tile& tile)
    {
        person.Init(Symbol("zeb_wanderer"), Symbol("OBJECT_ADULT"));
        // Drops anything Init may have queued, so that the wandering action is the current one.
        person.m_ActionQueue.clear();
        person.SetPos(TileToWorld(tile));
        person.m_Active = true;
        m_Scene.m_People.push_back(&person);
        QueueAtPhase(person, "ACTION_TEST_WANDER", nullptr, 0);
    }

    ActionFactory m_Factory;
    PeopleTestActions m_Actions;
    test::LotHouseRecords m_Records;
    std::shared_ptr<House> m_House;
    qf::Ref<MapObject> m_Exit;
};

// Draws forty spots per chooser for one person and checks that each lies in the chooser's area,
// that they vary, and that the person stays put.
TEST_F(RandomSpot, EachChooserPicksAcceptableSpotsSpreadOverItsArea)
{
    BuildHouse();
    // The square runs from three tiles before the person to two after: from (1, 1) that is -2 to 3
    // on both axes.
    const Footprint closeBy(0, -2, -2, 6, 6);
    // The rooms' bounds (0..11, 0..11) grown to hold the exit on (6, -2).
    const Footprint nearHouse(0, 0, -2, 12, 14);
    struct Case {
        RandomSpotChooser chooser;
        std::function<bool(const Tile&, uint32_t)> accepts;
    } cases[] = {
        {RandomSpotChooser::CloseBy, [&](const Tile& t, uint32_t) { return RandomSpotInside(t, closeBy); }},
        {RandomSpotChooser::InRoom, [&](const Tile& t, uint32_t) { return RandomSpotInside(t, kKitchen); }},
        {RandomSpotChooser::Outside,
         [&](const Tile& t, uint32_t word) {
             // The square covers -10 to 9 both ways and so overlaps both rooms; (8, 8) lies inside
             // it but is refused for its room floor bit.
             return RandomSpotInside(t, Footprint(0, -10, -10, 20, 20)) && (word & ZebWorld::kAttributeRoomFloor) == 0;
         }},
        {RandomSpotChooser::NearHouse, [&](const Tile& t, uint32_t) { return RandomSpotInside(t, nearHouse); }},
        {RandomSpotChooser::LeaveRoom, [&](const Tile& t, uint32_t) { return RandomSpotInside(t, kBedroom); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RandomSpotName(c.chooser));
        qf::Ref<ZebObject> person = new ZebObject(&m_Scene, nullptr);
        Prepare(*person, Tile(1, 1, 0));
        std::set<std::pair<int, int>> seen;
        for (int draw = 0; draw < 40; ++draw) {
            RandomSpotRun(*person, c.chooser);
            // Stops the test here on failure, because the tile read next belongs to the current
            // action and would mean nothing for another one.
            ASSERT_EQ(person->GetCurrentActionID(), Symbol("ACTION_TEST_WANDER")) << "the phase goes on";
            const Tile tile = person->GetZebActionArgTile();
            EXPECT_TRUE(c.accepts(tile, m_World.GetAttribute(tile))) << RandomSpotText(tile);
            seen.insert({tile.m_X, tile.m_Z});
        }
        // The smallest areas, the two rooms, have 16 tiles each, so more than four different ones
        // in forty draws is a loose demand.
        EXPECT_GT(seen.size(), 4u) << "the random start spreads the spots";
        EXPECT_EQ(person->GetTilePosition(), Tile(1, 1, 0)) << "choosing moves nobody";
        // The next chooser's person must be alone on the lot.
        m_Scene.m_People.clear();
    }
}

// Near choosers fall back to the person's own tile, the wider ones fail the phase, and the
// teleporting one moves the person instead.
TEST_F(RandomSpot, FallbacksWhenNoSpotIsAcceptable)
{
    BuildHouse();
    const Tile start(1, 1, 0);
    const Tile nowhere = Tile::NotSet;
    struct Case {
        const char* what;
        RandomSpotChooser chooser;
        Tile reachable;
        // When set, the wandering action must no longer be current, and the expected tile is not
        // looked at.
        bool fails;
        Tile expected;
        // When set, the spot is random, so it is checked against the house's rectangle rather than
        // the expected tile.
        bool moved;
    } cases[] = {
        // Boxed in: no tile it could walk to.
        {"boxed in", RandomSpotChooser::CloseBy, nowhere, false, start, false},
        {"boxed in", RandomSpotChooser::InRoom, nowhere, false, start, false},
        {"boxed in", RandomSpotChooser::Outside, nowhere, true, Tile::NotSet, false},
        {"boxed in", RandomSpotChooser::NearHouse, nowhere, true, Tile::NotSet, false},
        {"boxed in", RandomSpotChooser::LeaveRoom, nowhere, true, Tile::NotSet, false},
        // Any standable tile of the house's rectangle will do.
        {"boxed in", RandomSpotChooser::NearHouseTeleport, nowhere, false, Tile::NotSet, true},
        // A single acceptable tile is always the one chosen.
        {"one tile", RandomSpotChooser::CloseBy, Tile(3, 0, 0), false, Tile(3, 0, 0), false},
        {"one tile", RandomSpotChooser::InRoom, Tile(3, 0, 0), false, Tile(3, 0, 0), false},
        {"one tile", RandomSpotChooser::NearHouse, Tile(6, -2, 0), false, Tile(6, -2, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + RandomSpotName(c.chooser));
        for (int draw = 0; draw < 8; ++draw) {
            // A fresh person for each draw, since a failed phase or a teleport leaves the last one
            // changed.
            qf::Ref<ZebObject> person = new RandomSpotWalker(&m_Scene, c.reachable);
            Prepare(*person, start);
            RandomSpotRun(*person, c.chooser);
            if (c.fails) {
                EXPECT_NE(person->GetCurrentActionID(), Symbol("ACTION_TEST_WANDER")) << "the phase failed";
            } else {
                ASSERT_EQ(person->GetCurrentActionID(), Symbol("ACTION_TEST_WANDER"));
                const Tile chosen = person->GetZebActionArgTile();
                if (c.moved) {
                    EXPECT_TRUE(RandomSpotInside(chosen, Footprint(0, 0, -2, 12, 14))) << RandomSpotText(chosen);
                    EXPECT_EQ(person->GetTilePosition(), chosen) << "moved there at once";
                } else {
                    EXPECT_EQ(chosen, c.expected) << RandomSpotText(chosen);
                }
            }
            // Covers the failing rows as well: a failed choice leaves the person on the start
            // tile.
            if (!c.moved) {
                EXPECT_EQ(person->GetTilePosition(), start);
            }
            m_Scene.m_People.clear();
        }
    }
}

// BuildHouse is not called, so the house has neither ground rooms nor an exit to search around.
TEST_F(RandomSpot, WithoutRoomsNearTheHouseIsTheSquareAroundThePerson)
{
    // Rooms upstairs only give no bounds on the ground either.
    for (bool upstairsRoom : {false, true}) {
        SCOPED_TRACE(upstairsRoom ? "a room upstairs" : "no room");
        // The room stays in the house afterwards, so the pass without rooms has to run first.
        if (upstairsRoom)
            test::AddLotRoom(*m_House, Footprint(1, 0, 0, 4, 4));
        qf::Ref<ZebObject> person = new ZebObject(&m_Scene, nullptr);
        Prepare(*person, Tile(4, 4, 0));
        for (int draw = 0; draw < 20; ++draw) {
            person->WalkToRandomSpotNearHouse(false, false);
            const Tile tile = person->GetZebActionArgTile();
            // Ten tiles each way, from five before the person to four after: from (4, 4) that is
            // -1 to 8.
            EXPECT_TRUE(RandomSpotInside(tile, Footprint(0, -1, -1, 10, 10))) << RandomSpotText(tile);
        }
        m_Scene.m_People.clear();
    }
}

// A boxed-in person is the strictest case: with an action queued, the teleporting chooser would
// move them, yet here nobody may move and no action may appear.
TEST_F(RandomSpot, AnEmptyQueueChangesNothing)
{
    BuildHouse();
    qf::Ref<ZebObject> person = new RandomSpotWalker(&m_Scene, Tile::NotSet);
    Prepare(*person, Tile(1, 1, 0));
    // Comes after Prepare, which queues the wandering action.
    person->m_ActionQueue.clear();
    for (RandomSpotChooser chooser : {RandomSpotChooser::CloseBy, RandomSpotChooser::InRoom, RandomSpotChooser::Outside,
                                      RandomSpotChooser::NearHouse, RandomSpotChooser::NearHouseTeleport}) {
        RandomSpotRun(*person, chooser);
        EXPECT_TRUE(person->GetActionQueue().empty()) << RandomSpotName(chooser);
        EXPECT_EQ(person->GetTilePosition(), Tile(1, 1, 0)) << RandomSpotName(chooser);
    }
}

TEST_F(RandomSpot, TheHousesBoundsHoldItsGroundRoomsAndItsExitTileIsDrawn)
{
    House house(m_Records.Record("HOUSE_BOUNDS", 2), &m_World);
    // Without a ground room the corner stays at the largest int and the size at zero, so the
    // bounds read as empty.
    EXPECT_EQ(house.GetBoundsOfRooms(), Footprint(2147483647, 2147483647, 2147483647, 0, 0)) << "not set";
    EXPECT_EQ(house.GetTilePositionOfExit(), Tile::NotSet) << "no exit";
    // Placed far from the later rooms, so that counting it by mistake would also stretch the
    // bounds checked below.
    test::AddLotRoom(house, Footprint(1, -20, -20, 4, 4));
    EXPECT_TRUE(house.GetBoundsOfRooms().IsEmpty()) << "upper storeys do not count";
    test::AddLotRoom(house, Footprint(0, 0, 0, 4, 4));
    EXPECT_EQ(house.GetBoundsOfRooms(), Footprint(0, 0, 0, 4, 4));
    test::AddLotRoom(house, Footprint(0, 8, 2, 3, 5));
    test::AddLotRoom(house, Footprint(0, -1, 1, 1, 1));
    // The lowest corner is x -1 from the last room and z 0 from the first. The far edges are 8 + 3
    // = 11 and 2 + 5 = 7, giving a width of 12 and a depth of 7.
    EXPECT_EQ(house.GetBoundsOfRooms(), Footprint(0, -1, 0, 12, 7));

    // Both exits of the lot are drawn, each its own tile.
    qf::Ref<MapObject> back(new MapObject(Symbol("OBJECT_TOWN"), Symbol()));
    back->SetPos(TileToWorld(Tile(-4, 9, 0)));
    m_Scene.m_Placed = {m_Exit.get(), back.get()};
    // Run only after both exits are in the scene's list, from which the house gathers them.
    house.SpawnExitObject();
    std::set<std::pair<int, int>> seen;
    for (int draw = 0; draw < 40; ++draw) {
        const Tile tile = house.GetTilePositionOfExit();
        seen.insert({tile.m_X, tile.m_Z});
    }
    // Exact equality demands that both exits turn up within the forty draws and that no other
    // tile, Tile::NotSet included, ever does.
    EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{6, -2}, {-4, 9}}));
}

} // namespace
} // namespace qf::app::test
