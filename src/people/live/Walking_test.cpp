// A person's walks on a real lot: the walk phase plans and follows a path
// round blocked tiles to a tile or an object's interest point, fails without
// a path or a usable target, stands up first, stops at a tile centre when
// interrupted, is redirected by a tap, and picks its speed, gait and path
// flags; reachability and leaving the lot.
#include "people/live/PeopleTestLot.h"

#include "people/live/MinigameComponent.h"
#include "people/live/GhostComponent.h"
#include "house/live/House.h"
#include "world/live/LotHouseTestSupport.h"
#include "people/live/PathfindComponent.h"
#include "people/live/ZebWalking.h"
#include "qf/serialization/Database.h"
#include "savegame/BuffKeeper.h"
#include "savegame/ZebRecord.h"
#include "savegame/ObjectType.h"
#include "symbols/Tweaks.h"
#include "worldgrid/AttributeLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// The tuning of walks, each speed distinct so that a row shows which one
// it read; restored afterwards.
class WalkingTuning {
public:
    // The tweaks are shared by the whole program, so the old values are read before anything is
    // written. A write placed ahead of the first loop would be saved as the old value and then
    // outlive the test.
    WalkingTuning()
    {
        for (Entry& entry : m_Entries)
            entry.m_Before = *entry.m_Value;
        // Thirteen speeds for the first thirteen entries, matched by position: 0.08 goes to
        // MOVE_SPEED_WALK, 0.16 to MOVE_SPEED_RUN, and the last 0.07 to MOVE_SPEED_GHOST. The
        // remaining two entries are the buff factors, which are set by name below.
        const float speeds[] = {0.08f, 0.16f, 0.05f, 0.07f, 0.1f, 0.13f, 0.18f, 0.06f, 0.09f, 0.12f, 0.15f, 0.045f,
                                0.07f};
        for (size_t i = 0; i < std::size(speeds); ++i)
            *m_Entries[i].m_Value = speeds[i];
        Tweaks::MOVE_BUZZED_FACTOR = 1.5f;
        Tweaks::MOVE_CRASHED_FACTOR = 0.5f;
        // These three have members of their own because an Entry points at a float. Each is saved
        // before the new value goes in.
        m_WaitBefore = Tweaks::PATHFIND_BLOCKED_WAIT_TIME;
        m_IgnoreBefore = Tweaks::PATHFIND_BLOCKED_IGNORE_DISTANCE;
        m_MoodBefore = Tweaks::MOOD_WALK_FREQUENCY;
        Tweaks::PATHFIND_BLOCKED_WAIT_TIME = 1000;
        Tweaks::PATHFIND_BLOCKED_IGNORE_DISTANCE = 2;
        Tweaks::MOOD_WALK_FREQUENCY = 0;
    }
    ~WalkingTuning()
    {
        // Runs over all fifteen entries, so the two factors set by name in the constructor are put
        // back along with the speeds.
        for (Entry& entry : m_Entries)
            *entry.m_Value = entry.m_Before;
        Tweaks::PATHFIND_BLOCKED_WAIT_TIME = m_WaitBefore;
        Tweaks::PATHFIND_BLOCKED_IGNORE_DISTANCE = m_IgnoreBefore;
        Tweaks::MOOD_WALK_FREQUENCY = m_MoodBefore;
    }

private:
    struct Entry {
        float* m_Value;
        float m_Before = 0.0f;
    };
    // The order must match the speeds array in the constructor, which writes by index. An entry
    // put in the middle would shift the speeds after it onto the wrong tweaks; one that needs no
    // listed speed belongs at the end.
    Entry m_Entries[15] = {
        {&Tweaks::MOVE_SPEED_WALK},      {&Tweaks::MOVE_SPEED_RUN},       {&Tweaks::MOVE_SPEED_SAD},
        {&Tweaks::MOVE_SPEED_DOG_WALK},  {&Tweaks::MOVE_SPEED_DOG_TROT},  {&Tweaks::MOVE_SPEED_DOG_JOG},
        {&Tweaks::MOVE_SPEED_DOG_RUN},   {&Tweaks::MOVE_SPEED_CAT_WALK},  {&Tweaks::MOVE_SPEED_CAT_TROT},
        {&Tweaks::MOVE_SPEED_CAT_JOG},   {&Tweaks::MOVE_SPEED_CAT_RUN},   {&Tweaks::MOVE_SPEED_TODDLER_WALK},
        {&Tweaks::MOVE_SPEED_GHOST},     {&Tweaks::MOVE_BUZZED_FACTOR},   {&Tweaks::MOVE_CRASHED_FACTOR},
    };
    int m_WaitBefore = 0;
    int m_IgnoreBefore = 0;
    int m_MoodBefore = 0;
};

// A chair-like object with one interest point in front of it.
struct WalkingSeat {
    // A footprint of one tile with its interest point one tile further in z: a seat on (9, 8) is
    // used from (9, 9). Objects are placed with a pointer to m_Type, so the seat is declared
    // before them and outlives them.
    WalkingSeat()
    {
        m_Type.m_FootprintWidth = 1;
        m_Type.m_FootprintHeight = 1;
        m_Type.m_InterestPoints.push_back({0, 1, 0, Symbol(), 180});
        m_Type.m_OccupiedCount = 1;
    }
    ObjectType m_Type;
};

// The walk actions, and the phases the set-up saw begin. A walk phase walks
// to the action's object, else its tile; any other phase keeps running.
class Walking : public PeopleTestLot {
protected:
    // The base lot comes up first, then the actions are described, then installed in the factory,
    // and last the phase hook is set. Most walk actions get a second phase, PHASE_TEST_ARRIVED,
    // which begins only when the walk phase has ended well; Arrived looks for it.
    void SetUp() override
    {
        PeopleTestLot::SetUp();
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        serialization::Object walk = m_Actions.Add("ACTION_WALKTO");
        PeopleTestActions::AddPhase(walk, "PHASE_WALK");
        PeopleTestActions::AddPhase(walk, "PHASE_TEST_ARRIVED");
        serialization::Object avoid = m_Actions.Add("ACTION_WALKTO_AVOID");
        PeopleTestActions::AddPhase(avoid, "PHASE_WALK");
        PeopleTestActions::AddPhase(avoid, "PHASE_TEST_ARRIVED");
        serialization::Object nowhere = m_Actions.Add("ACTION_TEST_NOWHERE");
        PeopleTestActions::AddPhase(nowhere, "PHASE_WALK");
        PeopleTestActions::AddPhase(nowhere, "PHASE_TEST_ARRIVED");
        // A use that takes its spot without asking whether it can be stood
        // on.
        serialization::Object anywhere = m_Actions.Add("ACTION_TEST_USE_ANYWHERE");
        PeopleTestActions::Extra(anywhere).Set("ignore_nonwalkable_dest", true);
        PeopleTestActions::AddPhase(anywhere, "PHASE_WALK");
        PeopleTestActions::AddPhase(anywhere, "PHASE_TEST_ARRIVED");
        serialization::Object use = m_Actions.Add("ACTION_TEST_USE");
        PeopleTestActions::AddPhase(use, "PHASE_WALK");
        PeopleTestActions::AddPhase(use, "PHASE_TEST_ARRIVED");
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_HIDDEN", {"HiddenAction"}), "PHASE_TEST_HIDDEN");
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_LEAVEAREA"), "PHASE_TEST_LEAVE");
        serialization::Object fast = m_Actions.Add("ACTION_TEST_FAST");
        PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(fast, "PHASE_WALK")).Set("walk_speed", 0.2f);
        serialization::Object gait = m_Actions.Add("ACTION_TEST_GAIT");
        PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(gait, "PHASE_WALK"))
            .Set("walk_anim", Symbol("ANIM_TEST_SWAGGER"));
        // Walk phases with speeds of their own.
        const struct {
            // Only the first is a usable speed. The backward, not-a-number and infinite ones are
            // there to show that such a value is passed over for the walker's ordinary speed.
            const char* id;
            float speed;
        } speeds[] = {
            {"ACTION_TEST_SPEED_FAST", 0.2f},
            {"ACTION_TEST_SPEED_BACKWARD", -0.3f},
            {"ACTION_TEST_SPEED_NAN", std::numeric_limits<float>::quiet_NaN()},
            {"ACTION_TEST_SPEED_INFINITE", std::numeric_limits<float>::infinity()},
        };
        for (const auto& speed : speeds)
            PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(m_Actions.Add(speed.id), "PHASE_WALK"))
                .Set("walk_speed", speed.speed);
        serialization::Object doll = m_Actions.Add("ACTION_TEST_DOLL");
        PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(doll, "PHASE_REPOSITION"))
            .Set("pathflag_doll", true);
        // Comes after the last Add, so that the factory is given the full set of actions.
        m_Actions.Install(m_Factory);

        // The hook holds this fixture's pointer, which is why TearDown removes it. It notes the
        // phase before acting on it, because a walk that ends at once begins the next phase from
        // inside ZebWalkTo, and m_Begun has to keep the order in which phases began.
        ZebObject::InstallPhaseSetup([this](ZebObject& person, const Phase& phase) {
            m_Begun.push_back(phase.GetID().c_str());
            // The walk to nowhere: a point that is no number.
            const float nan = std::numeric_limits<float>::quiet_NaN();
            // The action to nowhere is tested first, as it is a walk phase too and would otherwise
            // go to its tile. Phases not named here are noted and left running.
            if (phase.GetID() == Symbol(PHASE_WALK) && person.GetZebActionID() == Symbol("ACTION_TEST_NOWHERE"))
                person.ZebWalkTo(nullptr, Point3(nan, 0.0f, nan));
            else if (phase.GetID() == Symbol(PHASE_WALK))
                person.ZebWalkTo(person.GetZebActionArg1(), TileToWorld(person.GetZebActionArgTile()));
            else if (phase.GetID() == Symbol(PHASE_IDLE))
                person.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
        });
    }
    void TearDown() override
    {
        // The hook goes before the base lot is taken down, so that no phase begun on the way out
        // reaches a fixture that is half gone.
        ZebObject::InstallPhaseSetup(nullptr);
        PeopleTestLot::TearDown();
    }

    // A person who stands on the tile and marks it, as people do.
    qf::Ref<ZebObject> Walker(const char* id, const Tile& tile, const char* type = "OBJECT_ADULT")
    {
        qf::Ref<ZebObject> person = MakePerson(id, tile, true, nullptr, type);
        person->SetObjectFlags(MapObject::ObjectZeb);
        person->SetPos(TileToWorld(tile));
        return person;
    }
    // Begins the action with its arguments.
    void Command(ZebObject& person, const char* action, const Tile& tile, MapObject* target = nullptr)
    {
        // Forgets earlier phases, so that Arrived and the comparisons on m_Begun speak of this
        // command alone.
        m_Begun.clear();
        ActionData& entry = Queue(person, action, target);
        // The tile must be in the entry before BeginZebAction, because the phase hook reads it
        // from the current action as the walk begins.
        entry.m_ArgTile = tile;
        person.BeginZebAction();
    }
    // Frames of 40 ms until the walk is over; the tiles stood on.
    std::vector<Tile> WalkFrames(ZebObject& person, int limit = 500)
    {
        // Starts with the present tile and adds one whenever the tile changes, so staying put
        // gives a list of one. The limit of 500 frames, 20 seconds of walking at 40 ms each, stops
        // a walk that would not end by itself.
        std::vector<Tile> stood{person.GetTilePosition()};
        for (int frame = 0; frame < limit && person.GetCurrentState() == Symbol(ZEB_STATE_WALKING); ++frame) {
            person.Update(40);
            if (stood.back() != person.GetTilePosition())
                stood.push_back(person.GetTilePosition());
        }
        return stood;
    }
    // Looks at the last phase begun, so a person that reached the second phase and has since gone
    // on to another no longer counts as arrived.
    bool Arrived() const
    {
        return !m_Begun.empty() && m_Begun.back() == "PHASE_TEST_ARRIVED";
    }
    // Compares x and z within a thousandth of a unit and leaves the height out. Being somewhere on
    // the tile is not enough.
    static bool AtCentreOf(const ZebObject& person, const Tile& tile)
    {
        const Point3 centre = TileToWorld(tile);
        return std::fabs(person.GetPos().getX() - centre.getX()) < 1e-3f &&
               std::fabs(person.GetPos().getZ() - centre.getZ()) < 1e-3f;
    }
    void Wall(const Tile& tile) { m_World.SetAttribute(tile, ATTRIB_NONWALKABLE); }
    // A record with a home, holding the buff when one is given.
    std::shared_ptr<ZebRecord> MakeWalkingRecord(const char* buff = nullptr)
    {
        // The buffs array is made before a record is wrapped round the object. The writer and the
        // returned record share that object, so a buff added through the first is there for the
        // second to read.
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("zebid", Symbol("ZEB_TEST_RECORD"));
        zeb.Set("home", Symbol("HOUSE_TEST_HOME"));
        zeb.GetOrCreateArray("buffs", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        if (buff) {
            ZebRecord writer(nullptr, m_Records, zeb);
            writer.GetBuffKeeper().AddBuff(Symbol(buff));
        }
        return std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
    }

    WalkingTuning m_Tuning;
    ActionFactory m_Factory;
    PeopleTestActions m_Actions;
    std::vector<std::string> m_Begun;
    std::shared_ptr<serialization::Database> m_Records = std::make_shared<serialization::Database>();
};

TEST_F(Walking, WalksRoundABlockedTileToTheTileCentre)
{
    // The blocked tile lies on the straight line from (2, 2) to (6, 2), so the path has to bend.
    m_World.SetAttribute(Tile(4, 2, 0), ATTRIB_OBJECT);
    const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(2, 2, 0));
    Command(*ann, "ACTION_WALKTO", Tile(6, 2, 0));
    EXPECT_EQ(ann->GetCurrentState(), Symbol(ZEB_STATE_WALKING));
    EXPECT_EQ(ann->GetWalking().GetCurrentMovementAnim(), Symbol(ANIM_WALK));
    const PathfindComponent& follower = *ann->GetPathfindComponent();
    EXPECT_EQ(follower.m_PathFlags & 0x1, 0x1);
    EXPECT_TRUE(follower.m_HoldsReservation);

    const std::vector<Tile> stood = WalkFrames(*ann);
    for (const Tile& tile : stood)
        EXPECT_NE(tile, Tile(4, 2, 0)) << "never on the blocked tile";
    // Going from x 2 to x 6 takes at least four steps, diagonal or not, which makes five tiles
    // with the first one.
    EXPECT_GE(stood.size(), 5u);
    EXPECT_TRUE(AtCentreOf(*ann, Tile(6, 2, 0)));
    EXPECT_TRUE(Arrived()) << "the walk phase ended and the next one began";
    EXPECT_NE(ann->GetCurrentState(), Symbol(ZEB_STATE_WALKING));
    EXPECT_EQ(m_World.GetAttribute(Tile(6, 2, 0)) & (ATTRIB_DESTINATION_RESERVED | ATTRIB_TRAFFIC_COUNT), 0u)
        << "leaving the walking state gives back the marks";
    // The occupancy count sits in the bits from 12 upwards, so the shift turns it into a plain
    // number: one person stands on the tile.
    EXPECT_EQ((m_World.GetAttribute(Tile(6, 2, 0)) & ATTRIB_OCCUPANCY_COUNT) >> 12, 1u) << "it stands there";
}

TEST_F(Walking, AWalkerFacesEachLegOfItsPathAsItWalksIt)
{
    // Round a blocked tile and back again: each walk turns at its corners,
    // and the second starts facing the way the first ended.
    m_World.SetAttribute(Tile(4, 2, 0), ATTRIB_OBJECT);
    const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(2, 2, 0));
    const Tile goals[] = {Tile(6, 3, 0), Tile(2, 1, 0), Tile(5, 5, 0)};
    for (const Tile& goal : goals) {
        SCOPED_TRACE(goal.m_X * 10 + goal.m_Z);
        // The same person walks three times. The old action is dropped and the state set to idle,
        // so that each command starts a new walk from where the last one ended.
        ann->ClearActionQueue();
        ann->ZebStateTransition(Symbol(ZEB_STATE_IDLE));
        Command(*ann, "ACTION_WALKTO", goal);
        ASSERT_EQ(ann->GetCurrentState(), Symbol(ZEB_STATE_WALKING));
        const PathfindComponent& follower = *ann->GetPathfindComponent();
        std::vector<int> facings;
        for (int frame = 0; frame < 500 && ann->GetCurrentState() == Symbol(ZEB_STATE_WALKING); ++frame) {
            ann->Update(40);
            // The last update ends the walk, and after that the follower's direction no longer has
            // to match the facing. The frame is left out instead of compared.
            if (ann->GetCurrentState() != Symbol(ZEB_STATE_WALKING))
                break;
            const Vector3& direction = follower.m_Direction;
            // The casts cut towards zero, so a part such as 0.7 would read as 0. The comparison
            // relies on directions made of whole steps.
            const int expected = MapObject::GetFacingDirFull(int(direction.getX()), int(direction.getZ()));
            ASSERT_EQ(ann->GetFacing(), expected) << "frame " << frame;
            // Notes a facing when it differs from the one before. Two entries are enough to show a
            // corner, and a path that never turned would leave one.
            if (facings.empty() || facings.back() != expected)
                facings.push_back(expected);
        }
        EXPECT_GE(facings.size(), 2u) << "the path turns";
        EXPECT_TRUE(AtCentreOf(*ann, goal));
    }
}

TEST_F(Walking, WalkFailsWithoutAPathOrAUsableTarget)
{
    WalkingSeat seat;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        const char* action;
        bool target;
        bool walledIn;
        bool nanPoint;
    } cases[] = {
        {"a tile walled in", "ACTION_WALKTO", false, true, false},
        {"a target whose point is walled in", "ACTION_TEST_USE", true, true, false},
        {"a target whose interest point is no number", "ACTION_TEST_USE_ANYWHERE", true, false, true},
        {"a point that is no number", "ACTION_TEST_NOWHERE", false, false, false},
    };
    for (const auto& c : cases) {
        // A new attribute layer for each row clears the walls and marks of the row before.
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        const Tile goal(9, 9, 0);
        qf::Ref<MapObject> object;
        if (c.target) {
            // A point that is no number reads as tile (0, 0), which the
            // object beside it serves.
            object = Place("OBJECT_TEST_SEAT", &seat.m_Type, c.nanPoint ? Tile(0, 1, 0) : Tile(9, 8, 0));
            if (c.nanPoint) {
                object->AddInterestPoint({Point3(nan, 0.0f, nan), 0, true});
            }
        }
        if (c.walledIn) {
            // Closes all eight tiles round the goal (9, 9), so there is no way in at a corner
            // either. In the second row the seat stands on (9, 8) and its interest point is the
            // closed-in goal.
            for (const Tile& wall : {Tile(8, 8, 0), Tile(9, 8, 0), Tile(10, 8, 0), Tile(8, 9, 0), Tile(10, 9, 0),
                                     Tile(8, 10, 0), Tile(9, 10, 0), Tile(10, 10, 0)})
                Wall(wall);
        }
        const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(2, 2, 0));
        // No search picks a point that is no number; a lock held on it does.
        if (c.nanPoint) {
            ASSERT_TRUE(ann->SetOccupied(object.get(), 0, false));
        }
        Command(*ann, c.action, goal, object.get());
        WalkFrames(*ann);
        EXPECT_FALSE(Arrived()) << c.what;
        // Shows that the walk phase did begin. Without it, an action that never started would pass
        // the other checks too.
        EXPECT_TRUE(std::find(m_Begun.begin(), m_Begun.end(), "PHASE_WALK") != m_Begun.end()) << c.what;
        EXPECT_NE(ann->GetCurrentState(), Symbol(ZEB_STATE_WALKING)) << c.what;
        EXPECT_EQ(ann->GetTilePosition(), Tile(2, 2, 0)) << c.what;
        EXPECT_TRUE(ann->GetPathfindComponent()->GetPath().empty()) << c.what;
        // Empties the scene's list before the row's person goes out of scope, and keeps people of
        // earlier rows out of later ones.
        m_Scene.m_People.clear();
    }
}

TEST_F(Walking, WalksToTheTargetsInterestPointAndTakesIt)
{
    WalkingSeat seat;
    const qf::Ref<MapObject> chair = Place("OBJECT_TEST_SEAT", &seat.m_Type, Tile(8, 5, 0));
    chair->ApplyFootprint(true);
    const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(2, 5, 0));
    // No tile is given, so the target alone leads the walk.
    Command(*ann, "ACTION_TEST_USE", Tile::NotSet, chair.get());
    // The lock is already there before the first frame: the spot is taken when the walk is
    // planned, not on arrival. The checks below use its slot to find which interest point was
    // chosen.
    const OccupiedLock lock = ann->GetOccupiedObject(chair.get());
    ASSERT_TRUE(lock.m_Valid);
    const Tile spot = WorldToTile(chair->GetInterestPoint(lock.m_Slot));
    // Two positions are kept apart: the follower heads for the interest point's tile, while the
    // walk's target remains the chair's own tile, (8, 5).
    EXPECT_EQ(WorldToTile(ann->GetPathfindComponent()->m_Destination), spot);
    EXPECT_EQ(WorldToTile(ann->GetWalking().GetWalkTargetPos()), Tile(8, 5, 0)) << "the target's position is kept";
    WalkFrames(*ann);
    EXPECT_TRUE(AtCentreOf(*ann, spot));
    EXPECT_TRUE(Arrived());
    EXPECT_TRUE(ann->HasOccupied(chair.get()));
}

TEST_F(Walking, InterruptedWalkerStopsAtTheNextTileCentreThenFails)
{
    const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(2, 2, 0));
    Command(*ann, "ACTION_WALKTO", Tile(2, 9, 0));
    // Three frames of 40 ms at 0.08 make 9.6 units, and a tile is 32 wide. The interrupt therefore
    // comes between two centres, where stopping at once would leave the walker off the grid.
    ann->Update(40);
    ann->Update(40);
    ann->Update(40); // about 10 units towards (2, 3)
    ann->Interrupt();
    EXPECT_TRUE(ann->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted));
    WalkFrames(*ann);
    EXPECT_TRUE(AtCentreOf(*ann, Tile(2, 3, 0))) << "it finishes the step to the next centre";
    EXPECT_FALSE(Arrived()) << "and then fails its phase";
    EXPECT_NE(ann->GetCurrentState(), Symbol(ZEB_STATE_WALKING));
    // The goal tile was reserved by the plan and never reached, so the failed walk has to give it
    // back.
    EXPECT_EQ(m_World.GetAttribute(Tile(2, 9, 0)) & ATTRIB_DESTINATION_RESERVED, 0u);
}

TEST_F(Walking, AvoidingWalkLeavesItsOwnTile)
{
    const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(5, 5, 0));
    Command(*ann, "ACTION_WALKTO_AVOID", Tile(5, 5, 0));
    // Both bits must be set: 0x1 as for a plain walk, and 0x200, which goes with the avoiding
    // action.
    EXPECT_EQ(ann->GetPathfindComponent()->m_PathFlags & 0x201, 0x201);
    EXPECT_EQ(ann->GetCurrentState(), Symbol(ZEB_STATE_WALKING)) << "a walk even on its own tile";
    WalkFrames(*ann);
    EXPECT_NE(ann->GetTilePosition(), Tile(5, 5, 0));
    EXPECT_TRUE(Arrived());

    // A plain walk to the own tile ends at once.
    m_Begun.clear();
    const qf::Ref<ZebObject> bob = Walker("ZEB_BOB", Tile(9, 9, 0));
    // No frames are run for this one. The arrival has to come from within the command itself.
    Command(*bob, "ACTION_WALKTO", Tile(9, 9, 0));
    EXPECT_TRUE(Arrived());
    EXPECT_EQ(bob->GetTilePosition(), Tile(9, 9, 0));
}

TEST_F(Walking, RedirectChangesTheCommandsTileAndDestination)
{
    const struct {
        const char* what;
        bool behindHidden;
    } cases[] = {
        {"the walk itself", false},
        {"the walk waiting behind a hidden action", true},
    };
    for (const auto& c : cases) {
        const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(2, 2, 0));
        if (c.behindHidden) {
            Queue(*ann, "ACTION_TEST_HIDDEN");
            // Queue returns the new entry, which gets its tile directly. Nothing is begun in this
            // row, so the redirect can only change the waiting command and there is no path to
            // follow.
            Queue(*ann, "ACTION_WALKTO").m_ArgTile = Tile(2, 9, 0);
            ann->RedirectPath(Tile(9, 2, 0));
            EXPECT_EQ(ann->GetActionQueue()[1]->m_ArgTile, Tile(9, 2, 0)) << c.what;
            // The hidden action in front keeps its unset tile, so the redirect found the walk
            // behind it and did not simply write to the first entry.
            EXPECT_EQ(ann->GetActionQueue()[0]->m_ArgTile, Tile::NotSet) << c.what;
        } else {
            Command(*ann, "ACTION_WALKTO", Tile(2, 9, 0));
            ann->Update(40);
            ann->RedirectPath(Tile(9, 2, 0));
            EXPECT_EQ(ann->GetZebActionArgTile(), Tile(9, 2, 0)) << c.what;
            EXPECT_EQ(WorldToTile(ann->GetPathfindComponent()->m_Destination), Tile(9, 2, 0)) << c.what;
            // The redirect must give back the old goal as well as take the new one, or (2, 9)
            // would stay reserved with nobody going there.
            EXPECT_EQ(m_World.GetAttribute(Tile(2, 9, 0)) & ATTRIB_DESTINATION_RESERVED, 0u) << c.what;
            WalkFrames(*ann);
            EXPECT_TRUE(AtCentreOf(*ann, Tile(9, 2, 0))) << c.what;
        }
        m_Scene.m_People.clear();
    }
    // Without an action nothing happens.
    const qf::Ref<ZebObject> bob = Walker("ZEB_BOB", Tile(4, 4, 0));
    // The queue is empty here, so the call has no command to change, and the tile must come out
    // without a reservation.
    bob->RedirectPath(Tile(9, 9, 0));
    EXPECT_EQ(m_World.GetAttribute(Tile(9, 9, 0)) & ATTRIB_DESTINATION_RESERVED, 0u);
}

TEST_F(Walking, SittingPersonStandsUpFirstAndAnInfantFails)
{
    // An index of -1 lies one before the walk at 0, so the step onwards after standing up lands on
    // the walk again. For the infant 0 is the first phase of the idle action that replaced the
    // failed one.
    const struct {
        const char* type;
        const char* begunAfterWalk;
        int phaseIndex;
    } cases[] = {
        {"OBJECT_ADULT", "PHASE_POSTURE_STANDING", -1}, // the walk runs again once standing
        {"OBJECT_INFANT", "PHASE_IDLE", 0},             // the walk failed: idle again
    };
    for (const auto& c : cases) {
        const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(2, 2, 0), c.type);
        // Has to be set before the command, since the posture is looked at when the walk phase
        // begins.
        ann->m_Posture = Symbol(POSTURE_SITTING_CHAIR);
        Command(*ann, "ACTION_WALKTO", Tile(6, 6, 0));
        EXPECT_EQ(m_Begun, (std::vector<std::string>{"PHASE_WALK", c.begunAfterWalk})) << c.type;
        ASSERT_NE(ann->GetCurrentActionData(), nullptr);
        EXPECT_EQ(ann->GetCurrentActionData()->m_PhaseIndex, c.phaseIndex) << c.type;
        EXPECT_EQ(ann->GetTilePosition(), Tile(2, 2, 0)) << c.type;
        m_Scene.m_People.clear();
    }
}

TEST_F(Walking, SpeedByWalkerAnimationAndBuff)
{
    // Speeds come from the tuning above, times 1.5 for buzzed and 0.5 for sleepy or crashed: 0.08
    // becomes 0.12, 0.16 becomes 0.08 and the dog's 0.07 becomes 0.035. The row with its own speed
    // stays at 0.2 under the buzzed buff and does not become 0.3.
    const struct {
        const char* walker;
        SymbolConstant anim;
        const char* buff;
        const char* action;
        float speed;
    } cases[] = {
        {"OBJECT_ADULT", ANIM_WALK, nullptr, "ACTION_WALKTO", 0.08f},
        {"OBJECT_ADULT", ANIM_RUN, nullptr, "ACTION_WALKTO", 0.16f},
        {"OBJECT_ADULT", ANIM_JOG, nullptr, "ACTION_WALKTO", 0.12f},  // the cat's jog
        {"OBJECT_ADULT", ANIM_TROT, nullptr, "ACTION_WALKTO", 0.09f}, // the cat's trot
        {"OBJECT_ADULT", ANIM_WALK_MOOD_SAD, nullptr, "ACTION_WALKTO", 0.05f},
        {"OBJECT_ADULT", ANIM_WALK_MOOD_HAPPY, nullptr, "ACTION_WALKTO", 0.08f},
        {"OBJECT_TODDLER", ANIM_WALK, nullptr, "ACTION_WALKTO", 0.045f},
        {"OBJECT_TODDLER", ANIM_RUN, nullptr, "ACTION_WALKTO", 0.16f},
        {"OBJECT_ABSTRACT_DOG", ANIM_WALK, nullptr, "ACTION_WALKTO", 0.07f},
        {"OBJECT_ABSTRACT_DOG", ANIM_TROT, nullptr, "ACTION_WALKTO", 0.1f},
        {"OBJECT_ABSTRACT_DOG", ANIM_JOG, nullptr, "ACTION_WALKTO", 0.13f},
        {"OBJECT_ABSTRACT_DOG", ANIM_RUN, nullptr, "ACTION_WALKTO", 0.18f},
        {"OBJECT_ABSTRACT_DOG", ANIM_WALK_MOOD_SAD, nullptr, "ACTION_WALKTO", 0.05f},
        {"OBJECT_ABSTRACT_CAT", ANIM_WALK, nullptr, "ACTION_WALKTO", 0.06f},
        {"OBJECT_ABSTRACT_CAT", ANIM_RUN, nullptr, "ACTION_WALKTO", 0.15f},
        {"OBJECT_ADULT", ANIM_WALK, "BUFF_BUZZED", "ACTION_WALKTO", 0.08f * 1.5f},
        {"OBJECT_ADULT", ANIM_RUN, "BUFF_SLEEPY", "ACTION_WALKTO", 0.16f * 0.5f},
        {"OBJECT_ABSTRACT_DOG", ANIM_WALK, "BUFF_CRASHED", "ACTION_WALKTO", 0.07f * 0.5f},
        // The phase's own speed, unscaled; one that is no positive number
        // gives way to the table's.
        {"OBJECT_ADULT", ANIM_WALK, "BUFF_BUZZED", "ACTION_TEST_SPEED_FAST", 0.2f},
        {"OBJECT_ADULT", ANIM_WALK, nullptr, "ACTION_TEST_SPEED_BACKWARD", 0.08f},
        {"OBJECT_ADULT", ANIM_WALK, nullptr, "ACTION_TEST_SPEED_NAN", 0.08f},
        {"OBJECT_ADULT", ANIM_WALK, nullptr, "ACTION_TEST_SPEED_INFINITE", 0.08f},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.walker) + " " + Symbol(c.anim).c_str() + " " +
                                 (c.buff ? c.buff : "-") + " " + c.action;
        const qf::Ref<ZebObject> person =
            MakePerson("ZEB_SPEED", Tile(2, 2, 0), true, c.buff ? MakeWalkingRecord(c.buff) : nullptr, c.walker);
        // The action is only placed at its first phase, not begun, so no walk picks an animation.
        // The row's own animation, set next, is the one the speed is read for.
        QueueAtPhase(*person, c.action, nullptr, 0);
        person->GetWalking().SetCurrentMovementAnim(Symbol(c.anim));
        EXPECT_FLOAT_EQ(person->GetMovementSpeed(), c.speed) << what;
        m_Scene.m_People.clear();
    }

    // A ghost of the hunting game runs at its own pace.
    const qf::Ref<ZebObject> ghost = MakePerson("ZEB_GHOST", Tile(2, 2, 0));
    ghost->m_CreatureComponent = std::make_unique<GhostComponent>(ghost.get());
    // The person is still of the adult type with no action queued; the ghost component alone turns
    // the speed into MOVE_SPEED_GHOST, the last of the tuning's speeds.
    EXPECT_FLOAT_EQ(ghost->GetMovementSpeed(), 0.07f);
}

TEST_F(Walking, GaitAndPathFlags)
{
    const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(2, 2, 0));
    const qf::Ref<ZebObject> rex = Walker("ZEB_REX", Tile(3, 3, 0), "OBJECT_ABSTRACT_DOG");
    const qf::Ref<ZebObject> boo = Walker("ZEB_BOO", Tile(4, 4, 0), "OBJECT_ABSTRACT_GHOST");
    // The flags 2, 4, 8 and 16 each name one gait. A value that is none of these gives the walk: 1
    // names no gait, and 3 is not matched as a jog, trot or run.
    const struct {
        int flag;
        SymbolConstant adult;
    } gaits[] = {{2, ANIM_WALK}, {4, ANIM_JOG}, {8, ANIM_TROT}, {16, ANIM_RUN}, {1, ANIM_WALK}, {3, ANIM_WALK}};
    for (const auto& g : gaits)
        EXPECT_EQ(ann->GetMovementAnim(g.flag), Symbol(g.adult)) << g.flag;

    // A walk plans with 0x100 for any gait but the walk, and for a dog's
    // walk too.
    Command(*ann, "ACTION_WALKTO", Tile(9, 2, 0));
    EXPECT_EQ(ann->GetPathfindComponent()->m_PathFlags & 0x100, 0);
    Command(*rex, "ACTION_WALKTO", Tile(9, 3, 0));
    EXPECT_EQ(rex->GetPathfindComponent()->m_PathFlags & 0x100, 0x100);
    const qf::Ref<ZebObject> cid = Walker("ZEB_CID", Tile(2, 6, 0));
    Command(*cid, "ACTION_TEST_GAIT", Tile(9, 6, 0));
    EXPECT_EQ(cid->GetWalking().GetCurrentMovementAnim(), Symbol("ANIM_TEST_SWAGGER")) << "the phase's own gait";

    // The flags of the person itself come first and the phase adds to them. An adult has none, the
    // ghost has 0x800, and the phase marked pathflag_doll adds 0x2000 and 0x400, 0x2C00 in all.
    EXPECT_EQ(ann->GetZebPathFlags(), 0);
    EXPECT_EQ(boo->GetZebPathFlags(), 0x800);
    QueueAtPhase(*boo, "ACTION_TEST_DOLL", nullptr, 0);
    EXPECT_EQ(boo->GetZebPathFlags(), 0x800 | 0x2000 | 0x400);
}

TEST_F(Walking, ReachesPointsAndObjects)
{
    WalkingSeat seat;
    const qf::Ref<MapObject> open = Place("OBJECT_TEST_SEAT", &seat.m_Type, Tile(8, 5, 0));
    const qf::Ref<MapObject> shut = Place("OBJECT_TEST_SEAT", &seat.m_Type, Tile(12, 12, 0));
    // The walls close in two open tiles, (12, 12) with the seat on it and (12, 14) below. The tile
    // between them, (12, 13), is the seat's interest point and is itself a wall.
    for (const Tile& wall : {Tile(11, 11, 0), Tile(12, 11, 0), Tile(13, 11, 0), Tile(11, 12, 0), Tile(13, 12, 0),
                             Tile(11, 13, 0), Tile(12, 13, 0), Tile(13, 13, 0), Tile(11, 14, 0), Tile(13, 14, 0),
                             Tile(11, 15, 0), Tile(12, 15, 0), Tile(13, 15, 0)})
        Wall(wall);
    const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(2, 2, 0));
    const Point3 at = ann->GetPos();
    // Offsets are taken from a tile centre: 5 units stay within the 32 unit tile, and 32 units
    // reach the neighbour's centre. The closed-in point is an open tile with no way to it, while
    // the wall is a tile nobody can stand on; both must be refused.
    const struct {
        const char* what;
        Point3 point;
        bool reachable;
    } points[] = {
        {"across the lot", TileToWorld(Tile(9, 9, 0)), true},
        {"its own tile", at + Vector3(5.0f, 0.0f, 0.0f), true},
        {"the neighbouring tile", at + Vector3(32.0f, 0.0f, 0.0f), true},
        {"walled in", TileToWorld(Tile(12, 14, 0)), false},
        {"a wall", TileToWorld(Tile(11, 11, 0)), false},
        {"no number", Point3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f), false},
    };
    for (const auto& p : points)
        EXPECT_EQ(ann->ZebCanWalkTo(p.point), p.reachable) << p.what;
    EXPECT_TRUE(ann->ZebCanWalkTo(open.get()));
    EXPECT_FALSE(ann->ZebCanWalkTo(shut.get()));
    // The cast picks the overload for objects, and a null object counts as unreachable.
    EXPECT_FALSE(ann->ZebCanWalkTo(static_cast<MapObject*>(nullptr)));
}

TEST_F(Walking, LeavingTheLotGoesThroughAnExitOrRecordsTheDestination)
{
    // The lot's one exit object, which the house finds.
    const test::ShownLotHouse house(m_World, "HOUSE_TEST");
    const qf::Ref<MapObject> gate(new MapObject(Symbol("OBJECT_TOWN"), Symbol()));
    // The gate has to be among the placed objects before SpawnExitObject runs, as that is where
    // the house finds it.
    m_Scene.m_Placed.push_back(gate.get());
    house->SpawnExitObject();
    ASSERT_EQ(house->GetExits(), std::vector<MapObject*>{gate.get()});

    const std::shared_ptr<ZebRecord> record = MakeWalkingRecord();
    const qf::Ref<ZebObject> ann = Walker("ZEB_ANN", Tile(2, 2, 0));
    // An action is queued first, so the check on the back of the queue shows that leaving is added
    // behind it.
    Queue(*ann, "ACTION_IDLE");
    ann->QueueLeaveArea(Symbol("HOUSE_ELSEWHERE"));
    ASSERT_FALSE(ann->GetActionQueue().empty());
    const ActionData& entry = *ann->GetActionQueue().back();
    EXPECT_EQ(entry.m_Action->GetID(), Symbol(ACTION_LEAVEAREA));
    EXPECT_EQ(entry.m_Arg1.get(), gate.get());
    EXPECT_EQ(entry.m_Arg4, Symbol("HOUSE_ELSEWHERE"));

    // This person is made with MakePerson's third argument false, unlike the walkers, and with a
    // record. Leaving then queues nothing and writes the destination straight into the record.
    const qf::Ref<ZebObject> away = MakePerson("ZEB_AWAY", Tile(3, 3, 0), false, record);
    away->QueueLeaveArea(Symbol());
    EXPECT_TRUE(away->GetActionQueue().empty());
    EXPECT_EQ(record->GetMapLocation(), record->GetHome()) << "an empty destination is home";
    away->QueueLeaveArea(Symbol("HOUSE_ELSEWHERE"));
    EXPECT_EQ(record->GetMapLocation(), Symbol("HOUSE_ELSEWHERE"));
    // Takes the gate out of the scene's list before the local reference to it goes away.
    m_Scene.m_Placed.clear();
}

// A scene with a walk-to marker and a selected person.
class WalkingMarkerScene final : public test::PeopleSceneBase {
public:
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    MapObject* GetWalkToMarker() const override { return m_Marker; }

    // Bare pointers that own nothing. A null player means that nobody is selected, which is how
    // the row for another person's walk is made.
    IZebObject* m_Player = nullptr;
    MapObject* m_Marker = nullptr;
};

TEST_F(Walking, MarkerShowsOnlyTheSelectedPersonsWalkCommand)
{
    const struct {
        const char* what;
        bool selected;
        const char* action;
        bool shown;
    } cases[] = {
        {"the selected person's walk", true, "ACTION_WALKTO", true},
        {"another person's walk", false, "ACTION_WALKTO", false},
        {"the selected person's other walk", true, "ACTION_TEST_USE", false},
    };
    for (const auto& c : cases) {
        // Declared first in the row, so it is destroyed last: the person and the marker go while
        // the scene they use still exists.
        WalkingMarkerScene scene;
        const qf::Ref<MapObject> marker(new MapObject(Symbol("OBJECT_TEST_MARKER"), Symbol()));
        // Starts hidden, so that a visible marker can only come from the walk command.
        marker->Hide();
        scene.m_Marker = marker.get();
        // Made by hand, because the person must belong to this row's scene and not to the
        // fixture's. The queue is emptied after Init so that the command is the first action.
        const qf::Ref<ZebObject> ann = new ZebObject(&scene, nullptr);
        ann->Init(Symbol("ZEB_ANN"), Symbol("OBJECT_ADULT"));
        ann->m_ActionQueue.clear();
        ann->SetPos(TileToWorld(Tile(2, 2, 0)));
        ann->m_Active = true;
        // The selection comes before the command, since the marker is shown or left hidden as the
        // walk begins.
        if (c.selected)
            scene.m_Player = ann.get();
        // No target is passed, so ACTION_TEST_USE walks to the same tile as the plain command. The
        // rows then differ in the action and the selection, not in where the person goes.
        Command(*ann, c.action, Tile(7, 2, 0));
        EXPECT_EQ(!marker->IsHidden(), c.shown) << c.what;
        if (c.shown) {
            EXPECT_EQ(marker->GetTilePosition(), Tile(7, 2, 0)) << c.what;
        }
        WalkFrames(*ann);
        EXPECT_TRUE(marker->IsHidden()) << "gone once the walk is over: " << c.what;
        // Drops what is still queued while the scene and the marker are both alive.
        ann->ClearActionQueue();
    }
}

} // namespace
} // namespace qf::app::test
