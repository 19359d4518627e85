// A person's path follower on a real world grid: the intention marks and
// their cap, the destination reservation, lazy planning, the step along the
// tile centres and round corners, the blocked wait, interrupting and
// cancelling.
#include "people/live/PathfindComponent.h"

#include "symbols/Tweaks.h"
#include "world/live/CornerGridTestSupport.h"
#include "worldgrid/AttributeLayer.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// An open 16 x 16 lot and followers on it; the blocked wait is one second
// and lets the walker pass one node after the one it waited for.
class PathfindFollower : public ::testing::Test {
protected:
    // In milliseconds, the unit Update takes. The blocked test derives its times from this
    // constant, so the tweak and the expected waits change together.
    static constexpr int kBlockedWait = 1000;

    void SetUp() override
    {
        ASSERT_TRUE(test::SetCornerAttributeLayer(m_World, 0, 16, 16));
        // The tweaks are static values shared by the whole process. The old ones are saved before
        // they are overwritten so that TearDown can put them back for whatever test runs next.
        m_WaitBefore = Tweaks::PATHFIND_BLOCKED_WAIT_TIME;
        m_IgnoreBefore = Tweaks::PATHFIND_BLOCKED_IGNORE_DISTANCE;
        Tweaks::PATHFIND_BLOCKED_WAIT_TIME = kBlockedWait;
        Tweaks::PATHFIND_BLOCKED_IGNORE_DISTANCE = 2;
    }
    void TearDown() override
    {
        Tweaks::PATHFIND_BLOCKED_WAIT_TIME = m_WaitBefore;
        Tweaks::PATHFIND_BLOCKED_IGNORE_DISTANCE = m_IgnoreBefore;
    }

    // The search steers round traffic and people with flag 0x1; tests of
    // what the follower itself does pass 0 to keep their straight paths.
    std::unique_ptr<PathfindComponent> MakeFollower(const Tile& from, const Tile& to, float speed = 0.08f,
                                                    int flags = 0x1)
    {
        // Setting the destination already reserves its tile, but no path is searched and no
        // intention marks are placed here. That happens at the first UpdatePath or Update, so a
        // test can look at the state in between.
        auto follower = std::make_unique<PathfindComponent>(&m_World, nullptr);
        follower->SetPathFlags(flags);
        follower->SetPosition(TileToWorld(from));
        follower->SetDestination(TileToWorld(to));
        follower->SetSpeed(speed);
        return follower;
    }
    // The traffic count starts at bit 15 of the tile's attributes, so masking and shifting by 15
    // gives the plain number, for example 5 << 15 reads as 5.
    int Intention(const Tile& tile) const { return int((m_World.GetAttribute(tile) & ATTRIB_TRAFFIC_COUNT) >> 15); }
    bool Reserved(const Tile& tile) const { return (m_World.GetAttribute(tile) & ATTRIB_DESTINATION_RESERVED) != 0; }
    void SetPersonOn(const Tile& tile, bool on)
    {
        // The second argument is the mask of bits to keep. Passing the complement of the occupancy
        // bits leaves marks, reservations and walkability on the tile as they were.
        m_World.SetAttribute(tile, int(~ATTRIB_OCCUPANCY_COUNT), on ? 0x1000 : 0);
    }
    // Leaves only the tiles given walkable.
    void WallOffAllBut(const std::vector<Tile>& open)
    {
        // The grid is closed first and the listed tiles are opened afterwards; the other order
        // would close them again. Opening writes a plain 0 over the tile, so call this before
        // creating followers or placing people, whose bits it would wipe.
        for (int x = 0; x < 16; ++x) {
            for (int z = 0; z < 16; ++z)
                m_World.SetAttribute(Tile(x, z, 0), ATTRIB_NONWALKABLE);
        }
        for (const Tile& tile : open)
            m_World.SetAttribute(tile, 0u);
    }
    static std::vector<Tile> Tiles(const PathfindComponent& follower)
    {
        // The nodes come out in walking order, without the tile the walker stands on, so a test
        // can compare the route with a literal list.
        std::vector<Tile> tiles;
        for (const PathfindComponent::PathNode& node : follower.GetPath())
            tiles.push_back(node.m_Tile);
        return tiles;
    }
    static void ExpectAt(const PathfindComponent& follower, const Point3& expected, const char* what)
    {
        // Height is not compared. The tolerance absorbs the rounding of positions that are built
        // up from float steps.
        EXPECT_NEAR(follower.m_Position.getX(), expected.getX(), 1e-3f) << what;
        EXPECT_NEAR(follower.m_Position.getZ(), expected.getZ(), 1e-3f) << what;
    }

    // The fixture is built anew for each test, so marks and reservations left on the grid do not
    // reach the next one. Followers keep a pointer to this world and must go before it does.
    ZebWorld m_World;
    int m_WaitBefore = 0;
    int m_IgnoreBefore = 0;
};
using Pathfind = PathfindFollower;

TEST_F(Pathfind, SpeedGivesThreeToFiveIntentionSteps)
{
    // The rows fit speed times 65, truncated and then held between 3 and 5. 0.0615 gives 3.9975
    // and so 3, 0.07 gives 4.55 and so 4, and 1.0 gives 65 and is cut to 5. Zero, negative and NaN
    // speeds must all land on the lower bound.
    const struct {
        float speed;
        int steps;
    } cases[] = {
        {0.03f, 3}, // 1.95 truncates to 1 and is raised to 3
        {0.08f, 5}, // 5.2 truncates to 5
        {0.0615f, 3},
        {0.07f, 4},
        {1.0f, 5},
        {0.0f, 3},
        {-2.0f, 3},
        {std::numeric_limits<float>::quiet_NaN(), 3},
    };
    for (const auto& c : cases) {
        // A new follower per row, so no row can pass on a step count left by the one before.
        // SetSpeed alone has to fix the count; no path exists yet.
        PathfindComponent follower(&m_World, nullptr);
        follower.SetSpeed(c.speed);
        EXPECT_EQ(follower.m_IntentionSteps, c.steps) << c.speed;
    }
}

TEST_F(Pathfind, MarksTheTilesAheadLessAndLessByTheSteps)
{
    // Node i is marked 5 minus the smaller of i and steps - 1. With 5 steps the marks fall to 1 at
    // the fifth node and stay there; with 3 steps they stop falling at 3.
    const struct {
        float speed;
        std::vector<int> marks;
    } cases[] = {
        {0.08f, {5, 4, 3, 2, 1, 1, 1}},
        {0.03f, {5, 4, 3, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        auto follower = MakeFollower(Tile(1, 3, 0), Tile(8, 3, 0), c.speed);
        follower->UpdatePath();
        // From x = 1 to x = 8 there are seven nodes, x = 2 to 8. The size is asserted first
        // because the loop below indexes the path by it.
        ASSERT_EQ(follower->GetPath().size(), c.marks.size()) << c.speed;
        for (size_t i = 0; i < c.marks.size(); ++i) {
            EXPECT_EQ(Intention(Tile(2 + int(i), 3, 0)), c.marks[i]) << c.speed << " node " << i;
            EXPECT_EQ(follower->GetPath()[i].m_Intention, c.marks[i]);
        }
        // The marks move on with the walker and go with the path.
        follower->Update(32.0f / c.speed);
        // The time passed is one tile's 32 units divided by the speed, 400 ms at 0.08, which puts
        // the walker on the centre of (2, 3). That node leaves the path, and (3, 3), marked 4
        // until now, becomes the next node and is raised to 5.
        EXPECT_EQ(Intention(Tile(2, 3, 0)), 0) << "a reached node's mark is gone";
        EXPECT_EQ(Intention(Tile(3, 3, 0)), 5) << c.speed;
        follower->Cancel();
        // The whole row is searched, not just the path's tiles, so a mark left behind the walker
        // would show as well.
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(Intention(Tile(x, 3, 0)), 0) << c.speed << " tile " << x;
    }
}

TEST_F(Pathfind, IntentionCountNeverExceedsThirtyOne)
{
    // Another walker has nearly filled the next tile already.
    m_World.SetAttribute(Tile(3, 3, 0), int(~ATTRIB_TRAFFIC_COUNT), 29 << 15);
    // Flags 0 keep the search from steering round the crowded tile; with a detour the cap would
    // not be reached at all.
    auto first = MakeFollower(Tile(2, 3, 0), Tile(6, 3, 0), 0.08f, 0);
    first->UpdatePath();
    EXPECT_EQ(Intention(Tile(3, 3, 0)), 31);
    // The walker wants to add 5 but 29 + 5 would pass 31, so it adds 2. The node has to remember
    // the 2 that was really added, because that is what is subtracted when the mark is taken back.
    EXPECT_EQ(first->GetPath()[0].m_Intention, 2) << "the amount gives way to the cap";

    // Ten more walkers press on the same row. On (3, 3), already at 31, they can add nothing; on
    // (4, 3) the wanted 4 + 10 * 4 = 44 has to stop at 31.
    std::vector<std::unique_ptr<PathfindComponent>> crowd;
    for (int i = 0; i < 10; ++i) {
        crowd.push_back(MakeFollower(Tile(2, 3, 0), Tile(9, 3, 0), 0.08f, 0));
        crowd.back()->UpdatePath();
    }
    for (int x = 0; x < 16; ++x) {
        EXPECT_LE(Intention(Tile(x, 3, 0)), 31) << x;
        // The mask covers bits 0 to 14 and 21 to 23, on both sides of the count. An addition
        // without the cap would carry upwards out of its field.
        EXPECT_EQ(m_World.GetAttribute(Tile(x, 3, 0)) & 0xE07FFFu, 0u) << "nothing spills into other bits: " << x;
    }
    for (auto& walker : crowd)
        walker->Cancel();
    first->Cancel();
    // 31 less the 2 the first walker added leaves the 29 from the start. Subtracting the wanted 5
    // would give 26 and eat into another walker's mark.
    EXPECT_EQ(Intention(Tile(3, 3, 0)), 29) << "each walker takes back only its own amount";
}

TEST_F(Pathfind, DestinationInTheOwnTileOrCloserThanATenth)
{
    const Tile own(4, 4, 0);
    const Point3 centre = TileToWorld(own);
    // Tiles are 32 units wide, so an offset of (9, 5) from the centre stays in the tile while
    // being well over 0.1 away. An offset of 0.05 counts as having arrived unless flag 0x200 asks
    // for a plan all the same.
    const struct {
        const char* what;
        Point3 from;
        int flags;
        int state;
        size_t nodes;
    } cases[] = {
        {"elsewhere in the own tile: the tile itself", centre + Vector3(9.0f, 0.0f, 5.0f), 0x1, 1, 1},
        {"closer than 0.1: nothing planned", centre + Vector3(0.05f, 0.0f, 0.0f), 0x1, 0, 0},
        {"closer than 0.1 with 0x200: planned", centre + Vector3(0.05f, 0.0f, 0.0f), 0x201, 1, 1},
    };
    for (const auto& c : cases) {
        PathfindComponent follower(&m_World, nullptr);
        follower.SetPathFlags(c.flags);
        follower.SetPosition(c.from);
        follower.SetDestination(centre);
        follower.UpdatePath();
        EXPECT_EQ(follower.m_State, c.state) << c.what;
        ASSERT_EQ(follower.GetPath().size(), c.nodes) << c.what;
        // Guards the index: the row that plans nothing has an empty path.
        if (c.nodes == 1) {
            EXPECT_EQ(follower.GetPath()[0].m_Tile, own) << c.what;
        }
        follower.Cancel();
    }
}

TEST_F(Pathfind, SecondWalkerToAReservedTileHoldsNoReservation)
{
    const Tile goal(9, 9, 0);
    auto first = MakeFollower(Tile(2, 2, 0), goal);
    EXPECT_TRUE(Reserved(goal));
    EXPECT_TRUE(first->m_HoldsReservation);

    auto second = MakeFollower(Tile(3, 2, 0), goal);
    // The tile's bit does not say who set it, so each follower remembers whether the reservation
    // is its own. Without that, the second walker's Cancel would clear the first one's bit.
    EXPECT_FALSE(second->m_HoldsReservation);
    second->UpdatePath();
    EXPECT_EQ(second->m_State, PathfindComponent::kStateMoving) << "it still walks there";
    second->Cancel();
    EXPECT_TRUE(Reserved(goal)) << "the second walker leaves the first one's reservation alone";

    // A new destination moves the reservation; one in the same tile does not.
    first->SetDestination(TileToWorld(goal) + Vector3(6.0f, 0.0f, 6.0f));
    // 6 units off the centre is still the same 32 unit tile, so the reservation stays; the next
    // destination lies one tile further and the bit has to move with it.
    EXPECT_TRUE(Reserved(goal));
    first->SetDestination(TileToWorld(Tile(10, 9, 0)));
    EXPECT_FALSE(Reserved(goal));
    EXPECT_TRUE(Reserved(Tile(10, 9, 0)));
    first->Cancel();
    EXPECT_FALSE(Reserved(Tile(10, 9, 0)));
    EXPECT_FALSE(first->m_HoldsReservation);
}

TEST_F(Pathfind, PlansLazilyOnlyForANewTileOrNewFlags)
{
    auto follower = MakeFollower(Tile(2, 2, 0), Tile(7, 2, 0));
    EXPECT_TRUE(follower->GetPath().empty()) << "set-up only marks the path invalid";
    follower->UpdatePath();
    ASSERT_TRUE(follower->m_PathValid);
    EXPECT_EQ(follower->GetPath().size(), 5u);

    // Offsets of 3 units leave both ends in their tiles. The path runs over tiles, so it would
    // come out the same and need not be searched again.
    follower->SetPosition(TileToWorld(Tile(2, 2, 0)) + Vector3(3.0f, 0.0f, 3.0f));
    follower->SetDestination(TileToWorld(Tile(7, 2, 0)) + Vector3(-3.0f, 0.0f, 0.0f));
    EXPECT_TRUE(follower->m_PathValid) << "moves within a tile keep the plan";

    // Changing the flags does not clear m_PathValid. The change is noticed at the next update,
    // where the flags differ from those of the last plan; Update(0.0f) triggers that without
    // moving the walker.
    follower->SetPathFlags(0x101);
    EXPECT_TRUE(follower->m_PathValid);
    follower->Update(0.0f);
    EXPECT_EQ(follower->m_PlannedFlags, 0x101) << "new flags plan again";

    // A destination in another tile, unlike new flags, invalidates the path at once.
    follower->SetDestination(TileToWorld(Tile(2, 7, 0)));
    EXPECT_FALSE(follower->m_PathValid);
    follower->UpdatePath();
    EXPECT_EQ(Tiles(*follower).back(), Tile(2, 7, 0));
    follower->Cancel();
}

TEST_F(Pathfind, NoPathGivesStateThree)
{
    // The goal is walled in on every side.
    WallOffAllBut({Tile(2, 2, 0), Tile(3, 2, 0), Tile(9, 9, 0)});
    // The goal tile itself is walkable but its neighbours are not, so the search has to run out of
    // tiles to try. The start has one open neighbour, so the walker is not shut in where it
    // stands.
    auto follower = MakeFollower(Tile(2, 2, 0), Tile(9, 9, 0));
    follower->UpdatePath();
    EXPECT_EQ(follower->m_State, PathfindComponent::kStateNoPath);
    EXPECT_TRUE(follower->GetPath().empty());
    Tile next;
    EXPECT_FALSE(follower->GetNextTile(next));
    follower->Cancel();
}

TEST_F(Pathfind, LeftoverDistanceTurnsTheCornerBoundedByTheNextSegment)
{
    // An L-shaped corridor: (2, 2) -> (2, 3) -> (3, 3) -> (4, 3).
    WallOffAllBut({Tile(2, 2, 0), Tile(2, 3, 0), Tile(3, 3, 0), Tile(4, 3, 0)});
    // At speed 1.0 a millisecond is one unit, so the step is both time and distance. 42 units are
    // 32 to the corner and 10 along the next segment. 82 units leave 50 after the corner, more
    // than the segment's 32, so the walker stops on (3, 3) and the other 18 are dropped.
    const struct {
        const char* what;
        float step;
        Point3 expected;
        Tile next;
    } cases[] = {
        {"10 units past the corner", 32.0f + 10.0f, TileToWorld(Tile(2, 3, 0)) + Vector3(10.0f, 0.0f, 0.0f),
         Tile(3, 3, 0)},
        {"50 units past the corner stop at the next centre", 32.0f + 50.0f, TileToWorld(Tile(3, 3, 0)),
         Tile(3, 3, 0)},
    };
    for (const auto& c : cases) {
        auto follower = MakeFollower(Tile(2, 2, 0), Tile(4, 3, 0), 1.0f);
        follower->UpdatePath();
        ASSERT_EQ(Tiles(*follower), (std::vector<Tile>{Tile(2, 3, 0), Tile(3, 3, 0), Tile(4, 3, 0)})) << c.what;
        follower->Update(c.step);
        ExpectAt(*follower, c.expected, c.what);
        Tile next;
        ASSERT_TRUE(follower->GetNextTile(next));
        // In the second row the walker already stands on (3, 3), yet it is still the next node: a
        // centre reached with leftover distance is not taken off the path in the same update.
        EXPECT_EQ(next, c.next) << c.what;
        EXPECT_EQ(follower->m_State, PathfindComponent::kStateMoving) << c.what;
        follower->Cancel();
    }
}

TEST_F(Pathfind, WalksTheWholePathAndArrives)
{
    auto follower = MakeFollower(Tile(2, 2, 0), Tile(2, 6, 0));
    int frames = 0;
    // No UpdatePath comes first, as Update plans by itself when the path is invalid. The counter
    // goes up only after updates that leave the walker moving, so arriving in the 40th update
    // gives 39; the limit of 1000 ends the loop if it never arrives.
    do {
        follower->Update(40.0f);
    } while (follower->m_State != PathfindComponent::kStateIdle && ++frames < 1000);
    // 4 tiles of 32 units at 0.08 units a millisecond: 1.6 s, 40 frames.
    EXPECT_EQ(frames, 39);
    ExpectAt(*follower, TileToWorld(Tile(2, 6, 0)), "at the destination's centre");
    EXPECT_TRUE(follower->GetPath().empty());
    EXPECT_TRUE(Reserved(Tile(2, 6, 0))) << "the reservation is kept until the walk is cancelled";
    follower->Cancel();
}

TEST_F(Pathfind, BlockedWalkerWaitsThenPushesThrough)
{
    // People stand on (2, 3), (2, 4) and (2, 6); the straight corridor
    // keeps the search from walking round them.
    WallOffAllBut({Tile(2, 2, 0), Tile(2, 3, 0), Tile(2, 4, 0), Tile(2, 5, 0), Tile(2, 6, 0), Tile(2, 7, 0)});
    for (const Tile& tile : {Tile(2, 3, 0), Tile(2, 4, 0), Tile(2, 6, 0)})
        SetPersonOn(tile, true);
    const Point3 start = TileToWorld(Tile(2, 2, 0));
    // The search flag stays at its default here, so it is the corridor and not the flags that
    // leads the path through the people.
    auto follower = MakeFollower(Tile(2, 2, 0), Tile(2, 7, 0), 0.1f);
    follower->UpdatePath();
    // Being blocked is known as soon as the path is planned, before any time has passed.
    EXPECT_EQ(follower->m_State, PathfindComponent::kStateBlocked);

    follower->Update(kBlockedWait - 1.0f);
    EXPECT_EQ(follower->m_State, PathfindComponent::kStateBlocked);
    ExpectAt(*follower, start, "the walker stands while it waits");

    follower->Update(10.0f);
    EXPECT_EQ(follower->m_State, PathfindComponent::kStateMoving) << "the wait is over";
    // After 999 ms, 1 ms of the wait is left, yet the whole 10 ms update goes into walking: 10 *
    // 0.1 = 1 unit.
    ExpectAt(*follower, start + Vector3(0.0f, 0.0f, 1.0f), "it steps into the occupied tile");

    // (2, 4) is entered without the test; (2, 5) is free; (2, 6) blocks.
    Tile next;
    // Distances from the start: 1 + 50 = 51 is past (2, 3) at 32, 51 + 30 = 81 is past (2, 4) at
    // 64, and 20 more reach (2, 5) at 96, where the person on (2, 6) is next. The ignore distance
    // of 2 covers (2, 3) and (2, 4) and is used up by then.
    const struct {
        float ms;
        Tile next;
        int state;
    } steps[] = {
        {500.0f, Tile(2, 4, 0), PathfindComponent::kStateMoving},
        {300.0f, Tile(2, 5, 0), PathfindComponent::kStateMoving},
        {200.0f, Tile(2, 6, 0), PathfindComponent::kStateBlocked},
    };
    for (const auto& step : steps) {
        follower->Update(step.ms);
        ASSERT_TRUE(follower->GetNextTile(next));
        EXPECT_EQ(next, step.next) << step.ms;
        EXPECT_EQ(follower->m_State, step.state) << "towards " << step.next.m_Z;
    }

    // A tile that clears lets the walker on at once.
    SetPersonOn(Tile(2, 6, 0), false);
    // 40 ms is far below the one second wait, so the walker moves because the tile is free and not
    // because time ran out.
    follower->Update(40.0f);
    EXPECT_EQ(follower->m_State, PathfindComponent::kStateMoving);
    follower->Cancel();
}

TEST_F(Pathfind, GhostFlagAndWalkerOffTheWalkableNeverWait)
{
    SetPersonOn(Tile(3, 2, 0), true);
    const struct {
        const char* what;
        int flags;
        bool startUnwalkable;
        int state;
    } cases[] = {
        {"a plain walker waits", 0, false, PathfindComponent::kStateBlocked},
        {"a ghost enters occupied nodes", 0x800, false, PathfindComponent::kStateMoving},
        {"a walker on an unwalkable tile goes on", 0, true, PathfindComponent::kStateMoving},
    };
    for (const auto& c : cases) {
        // Written for every row, because the row before may have left the start tile in the other
        // condition.
        m_World.SetAttribute(Tile(2, 2, 0), c.startUnwalkable ? ATTRIB_OBJECT : 0u);
        PathfindComponent follower(&m_World, nullptr);
        follower.SetPathFlags(c.flags);
        follower.SetPosition(TileToWorld(Tile(2, 2, 0)));
        follower.SetDestination(TileToWorld(Tile(5, 2, 0)));
        follower.UpdatePath();
        ASSERT_FALSE(follower.GetPath().empty()) << c.what;
        // None of the rows sets search flag 0x1, so the path leads straight at the person on (3,
        // 2). If it went round, the states below would say nothing about waiting.
        ASSERT_EQ(follower.GetPath()[0].m_Tile, Tile(3, 2, 0)) << c.what;
        EXPECT_EQ(follower.m_State, c.state) << c.what;
        follower.Cancel();
    }
}

TEST_F(Pathfind, InterruptStopsAtTheNextTileCentre)
{
    auto follower = MakeFollower(Tile(2, 2, 0), Tile(2, 8, 0));
    follower->Update(200.0f); // 16 units on, half way to (2, 3)
    follower->Interrupt();
    EXPECT_EQ(Tiles(*follower), std::vector<Tile>{Tile(2, 3, 0)}) << "only the next node is kept";
    // This tile was the third node and carried a mark of 3 before the path was cut.
    EXPECT_EQ(Intention(Tile(2, 5, 0)), 0) << "the dropped nodes' marks are gone";
    EXPECT_TRUE(Reserved(Tile(2, 8, 0))) << "still on the way to a centre";

    // A second interrupt on the way must change nothing: the one node left is still walked to its
    // centre.
    follower->Interrupt();
    // 400 ms would cover 32 units, but the path ends after the remaining 16.
    follower->Update(400.0f);
    ExpectAt(*follower, TileToWorld(Tile(2, 3, 0)), "stopped at the centre");
    EXPECT_EQ(follower->m_State, PathfindComponent::kStateIdle);

    // At a centre the walk is over at once.
    follower->Interrupt();
    // Coming to rest did not release the reservation; it takes an interrupt at the centre to do
    // so. The destination moves to the walker's own tile, so nothing is left to walk to.
    EXPECT_FALSE(Reserved(Tile(2, 8, 0)));
    EXPECT_FALSE(follower->m_HoldsReservation);
    ExpectAt(*follower, TileToWorld(Tile(2, 3, 0)), "no further step");
    EXPECT_EQ(WorldToTile(follower->m_Destination), Tile(2, 3, 0));
}

TEST_F(Pathfind, CancelReleasesEveryMark)
{
    auto follower = MakeFollower(Tile(1, 1, 0), Tile(9, 9, 0));
    follower->Update(100.0f);
    ASSERT_FALSE(follower->GetPath().empty());
    // Copied before the cancel, which empties the path and with it the list of tiles to check.
    const std::vector<Tile> marked = Tiles(*follower);
    follower->Cancel();
    for (const Tile& tile : marked)
        EXPECT_EQ(Intention(tile), 0) << tile.m_X << "," << tile.m_Z;
    EXPECT_FALSE(Reserved(Tile(9, 9, 0)));
    EXPECT_EQ(follower->m_State, PathfindComponent::kStateIdle);
    EXPECT_TRUE(follower->GetPath().empty());
    // 100 ms at 0.08 is 8 units, so the walker is cancelled between two centres. Unlike an
    // interrupt, a cancel stops it on the spot.
    const Point3 stopped = follower->m_Position;
    EXPECT_EQ(WorldToTile(follower->m_Destination), WorldToTile(stopped));
    // Long enough for 80 units. The destination is now the walker's own tile, so this update must
    // not plan a way back to the old goal.
    follower->Update(1000.0f);
    ExpectAt(*follower, stopped, "a cancelled walker stays");
}

TEST_F(Pathfind, LocatorStepReplacesTheSpeedOnce)
{
    // The path runs along Z, so the distance moved can be read from Z alone. A locator of 5
    // replaces the 0.08 * 40 = 3.2 units of the speed; -5 must not pull the walker back, and the
    // 3.2 apply.
    const struct {
        const char* what;
        float locatorZ;
        float moved;
    } cases[] = {
        {"the locator's step", 5.0f, 5.0f},
        {"a backward locator counts as none", -5.0f, 0.08f * 40.0f},
    };
    for (const auto& c : cases) {
        auto follower = MakeFollower(Tile(2, 2, 0), Tile(2, 8, 0));
        follower->SetOffsetLocatorVector(Vector3(0.0f, 0.0f, c.locatorZ));
        follower->Update(40.0f);
        ExpectAt(*follower, TileToWorld(Tile(2, 2, 0)) + Vector3(0.0f, 0.0f, c.moved), c.what);
        follower->Cancel();
    }
}

TEST_F(Pathfind, PathQueriesOnEmptyAndAnnotatedNodes)
{
    // This follower was given no destination, so its path is empty and each of the queries has to
    // answer false.
    PathfindComponent follower(&m_World, nullptr);
    Tile tile;
    Symbol annotation;
    int useObject = 7;
    EXPECT_FALSE(follower.GetNextTile(tile));
    EXPECT_FALSE(follower.GetPathAnnotation(annotation));
    EXPECT_FALSE(follower.GetPathUseObject(useObject));

    auto walker = MakeFollower(Tile(2, 2, 0), Tile(2, 4, 0));
    walker->UpdatePath();
    EXPECT_TRUE(walker->GetNextTile(tile));
    EXPECT_EQ(tile, Tile(2, 3, 0));
    EXPECT_FALSE(walker->GetPathAnnotation(annotation)) << "a plain step has no annotation";
    EXPECT_FALSE(walker->GetPathUseObject(useObject));
    walker->Cancel();
}

} // namespace
} // namespace qf::app
