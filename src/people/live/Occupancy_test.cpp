// The spots people claim on a real lot: two people and one seat, objects
// anyone may use, settings inherited from parent actions, the special
// locks, releases, carrying a small object (in a hand, in a dog's mouth),
// waiting a minute for a free spot, following another person's animation
// and tending the bar, with the phases these begin, end and fail.
#include "people/live/PeopleTestLot.h"

#include "microedition/m3g/Group.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectRecord.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"

#include <gtest/gtest.h>

#include <string>

namespace qf::app::test {
namespace {

using Occupancy = PeopleTestLot;

// A two-seat bench (2 x 1): placed at (5, 5) facing +z its seats are on
// (5, 6) and (6, 6); the second is for left-side sitters only.
struct OccupancyBench {
    OccupancyBench()
    {
        m_Type.m_FootprintWidth = 2;
        m_Type.m_FootprintHeight = 1;
        // The first two numbers are offsets from the tile the bench is placed on, so the second
        // point comes to (5 + 1, 5 + 1). The type on that point matters when an action asks for
        // it: a person without an action can still be given this seat, as the first test expects.
        m_Type.m_InterestPoints.push_back({0, 1, 0, Symbol(), 180});
        m_Type.m_InterestPoints.push_back({1, 1, 0, Symbol("OBJECT_TEST_LEFT_SITTER"), 180});
        // The count alone doesn't admit two people. The object also needs the OccupiedMulti flag,
        // which the tests pass to Place.
        m_Type.m_OccupiedCount = 2;
        m_Type.m_Quality = 2;
    }
    ObjectType m_Type;
};

// An object without interest points (a rug, a floor spot).
struct OccupancyRug {
    OccupancyRug()
    {
        // With no interest point there is no slot to hand out, so a lock on this object has slot
        // -1 and is still valid.
        m_Type.m_FootprintWidth = 1;
        m_Type.m_FootprintHeight = 1;
    }
    ObjectType m_Type;
};

class OccupancyActions {
public:
    // Fills the action table, installs it and puts a do-nothing phase set-up in place. Tests
    // create this before the people who use the actions, so that the definitions outlive the
    // queues that refer to them.
    OccupancyActions()
    {
        m_Actions.Add("ACTION_IDLE", {"Idle"});
        m_Actions.Add("ACTION_TEST_EAT");
        // Waiting for a spot before using it; inside a loop that goes on
        // after errors; picking something up.
        serialization::Object wait = m_Actions.Add("ACTION_TEST_WAIT");
        // The waiting phase is number 0 here and number 1 in the loop version below, where the
        // loop's start comes first. Tests pass these numbers to QueueAtPhase, so adding a phase in
        // front would shift them.
        PeopleTestActions::AddPhase(wait, "PHASE_GETOCCUPIED");
        PeopleTestActions::AddPhase(wait, "PHASE_TEST_USE");
        serialization::Object waitInLoop = m_Actions.Add("ACTION_TEST_WAIT_IN_LOOP");
        // The setting belongs to the loop's first phase, not to the waiting one. A wait that gets
        // no spot in this frame then returns to PHASE_DOLOOP instead of staying at
        // PHASE_GETOCCUPIED.
        PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(waitInLoop, "PHASE_DOLOOP", 30))
            .Set("on_error_resume_next", true);
        PeopleTestActions::AddPhase(waitInLoop, "PHASE_GETOCCUPIED");
        PeopleTestActions::AddPhase(waitInLoop, "PHASE_ENDLOOP");
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_FETCH"), "PHASE_TEST_PICKUP");
        // Following another person's animation; serving at the bar for two
        // seconds, four on a medium-quality bar.
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_HOLD", {"SupportAction"}), "PHASE_SUPPORTANIM");
        serialization::Object serve = m_Actions.Add("ACTION_TEST_SERVE");
        // The phase's own loop time of 2 seconds is the fallback. The extra setting replaces it
        // with 4 when the target's quality is medium.
        PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(serve, "PHASE_TEST_BAR", 2))
            .Set<int32_t>("loop_time_medium_quality", 4);
        PeopleTestActions::AddPhase(serve, "PHASE_TEST_AFTER");
        PeopleTestActions::Extra(m_Actions.Add("ACTION_TEST_SIT_BASE"))
            .Set("restrict_ip_type", Symbol("OBJECT_TEST_LEFT_SITTER"));
        // The children have settings of their own, so that only the walk
        // along the parents finds the inherited ones.
        PeopleTestActions::Extra(m_Actions.Add("ACTION_TEST_SIT", {}, "ACTION_TEST_SIT_BASE"))
            .Set("context_menu_icon", Symbol("ICON_TEST_SIT"));
        PeopleTestActions::Extra(m_Actions.Add("ACTION_TEST_ANYWHERE_BASE")).Set("ignore_nonwalkable_dest", true);
        PeopleTestActions::Extra(m_Actions.Add("ACTION_TEST_ANYWHERE", {}, "ACTION_TEST_ANYWHERE_BASE"))
            .Set("context_menu_icon", Symbol("ICON_TEST_ANYWHERE"));
        // Installed once the table is complete, since the children above must find their parents'
        // settings.
        m_Actions.Install(m_Factory);
        // The made-up phases keep running until a test ends them.
        ZebObject::InstallPhaseSetup([](ZebObject&, const Phase&) {});
    }
    // The set-up is held by the class, not by a person, so it would otherwise stay in force for
    // the tests that follow.
    ~OccupancyActions() { ZebObject::InstallPhaseSetup(nullptr); }

private:
    ActionFactory m_Factory;
    PeopleTestActions m_Actions;
};

// Ann at (4, 7) is nearer to seat 0 on (5, 6) than to seat 1 on (6, 6), so she gets slot 0. Bob
// then gets slot 1, but only if the bench carries OccupiedMulti; without it one lock closes the
// whole bench.
TEST_F(Occupancy, TheSecondPersonGetsTheOtherSeatOrNone)
{
    struct Case {
        const char* what;
        uint32_t flags;
        bool secondSeated;
        int secondSlot;
    } cases[] = {
        {"a seat for two", MapObject::OccupiedMulti, true, 1},
        {"a seat for one", 0, false, -1},
    };
    for (const Case& c : cases) {
        // Declared before the seat, which is placed with a pointer to this type, so that the type
        // is destroyed after it.
        OccupancyBench bench;
        const qf::Ref<MapObject> seat = Place("OBJECT_TEST_BENCH", &bench.m_Type, Tile(5, 5, 0), c.flags);
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 7, 0));
        const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(4, 8, 0));

        ASSERT_TRUE(ann->SetOccupied(seat.get(), -1, false)) << c.what;
        const OccupiedLock annLock = ann->GetOccupiedObject(seat.get());
        EXPECT_EQ(annLock.m_Slot, 0) << "the nearer seat: " << c.what;
        EXPECT_EQ(annLock.m_Holder, static_cast<IZebObject*>(ann.get()));
        EXPECT_TRUE(annLock.m_Valid);
        // A repeated claim reports success from the lock already held. It must not add a second
        // one, or a single release would leave the seat taken.
        EXPECT_TRUE(ann->SetOccupied(seat.get(), -1, false)) << "asking again keeps the lock: " << c.what;
        EXPECT_EQ(ann->GetOccupiedObjects().size(), 1u) << c.what;

        EXPECT_EQ(bob->SetOccupied(seat.get(), -1, false), c.secondSeated) << c.what;
        // Asking for a lock that doesn't exist is allowed and gives an empty one with slot -1,
        // which is what the second case reads here.
        EXPECT_EQ(bob->GetOccupiedObject(seat.get()).m_Slot, c.secondSlot) << c.what;
        EXPECT_EQ(bob->HasOccupied(seat.get()), c.secondSeated) << c.what;
        m_Scene.m_People.clear();
    }
}

// One frame is enough to show the outcome. At exactly 60000 ms a freed spot is still taken; at
// 60001 the action fails even if the spot is free, and even inside a loop that goes on after
// errors. Without a target it fails at once, whatever the time.
TEST_F(Occupancy, WaitingForASpotTakesItWhenFreedWithinAMinute)
{
    OccupancyActions actions;
    // What the frame leaves: the spot taken and the walk to it begun, the
    // loop begun again when it goes on after errors, still waiting, or the
    // waiting action failed (no phase).
    struct Case {
        int32_t timeInState;
        bool freed;
        bool hasTarget;
        bool inLoop;
        bool taken;
        const char* phase;
    } cases[] = {
        {30000, false, true, false, false, "PHASE_GETOCCUPIED"},
        {30000, false, true, true, false, "PHASE_DOLOOP"},
        {60000, true, true, false, true, "PHASE_WALK"},
        {60000, true, true, true, true, "PHASE_WALK"},
        {60001, true, true, false, false, nullptr},
        {60001, false, true, true, false, nullptr},
        {0, true, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        OccupancyBench bench;
        const qf::Ref<MapObject> seat = Place("OBJECT_TEST_BENCH", &bench.m_Type, Tile(5, 5, 0));
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 7, 0));
        const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(4, 8, 0));
        ASSERT_TRUE(ann->SetOccupied(seat.get(), -1, false));
        const char* action = c.inLoop ? "ACTION_TEST_WAIT_IN_LOOP" : "ACTION_TEST_WAIT";
        // The phase number is 1 in the loop version, where PHASE_DOLOOP is number 0, so both
        // variants start at their PHASE_GETOCCUPIED.
        QueueAtPhase(*bob, action, c.hasTarget ? seat.get() : nullptr, c.inLoop ? 1 : 0);
        bob->ZebStateTransition(Symbol(ZEB_STATE_GETOCCUPIED));
        // Written after the transition, so that the update sees exactly the case's time in the
        // state.
        bob->m_TimeInState = c.timeInState;
        if (c.freed)
            ann->ReleaseOccupiedObjects();
        bob->ZebUpdateGetOccupied(16);
        const std::string what =
            std::to_string(c.timeInState) + " ms, freed " + std::to_string(c.freed) + ", target " +
            std::to_string(c.hasTarget) + ", in a loop " + std::to_string(c.inLoop);
        EXPECT_EQ(bob->HasOccupied(seat.get()), c.taken) << what;
        // Failure shows as the action leaving the queue, so the phase is compared only in the
        // cases where it remains.
        EXPECT_EQ(bob->IsActionInQueue(Symbol(action)), c.phase != nullptr) << what;
        if (c.phase) {
            EXPECT_EQ(bob->GetZebPhaseID(), Symbol(c.phase)) << what;
        }
        m_Scene.m_People.clear();
    }
}

// Lets the walk's own set-up (the movement's) start the person walking, for
// as long as the test runs.
class OccupancyWalkSetup {
public:
    // Replaces the do-nothing set-up from OccupancyActions, so a test must create this one second.
    // In the other order the walk would begin its phase without ever entering the walking state.
    OccupancyWalkSetup()
    {
        ZebObject::InstallPhaseSetup([](ZebObject& person, const Phase& phase) {
            if (phase.GetID() == Symbol(PHASE_WALK))
                person.ZebStateTransition(Symbol(ZEB_STATE_WALKING));
        });
    }
    ~OccupancyWalkSetup() { ZebObject::InstallPhaseSetup(nullptr); }
};

// The same limit as above, reached here by real updates of one second. A spot freed before the
// frame at 60000 is still taken. At 61000 the time is past the minute, so the freed spot comes too
// late and the action fails in that same frame.
TEST_F(Occupancy, AWaitingPersonWalksOnceTheSpotFreesAndGivesUpAfterAMinute)
{
    OccupancyActions actions;
    const OccupancyWalkSetup walking;
    struct Case {
        // When the holder lets go; -1 for never.
        int32_t freedAt;
        int32_t walksAt;
        int32_t failsAt;
    } cases[] = {
        {30000, 30000, -1},
        {60000, 60000, -1},
        {61000, -1, 61000},
        {-1, -1, 61000},
    };
    constexpr int32_t kFrameMS = 1000;
    for (const Case& c : cases) {
        OccupancyBench bench;
        const qf::Ref<MapObject> seat = Place("OBJECT_TEST_BENCH", &bench.m_Type, Tile(5, 5, 0));
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 7, 0));
        const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(4, 8, 0));
        ASSERT_TRUE(ann->SetOccupied(seat.get(), -1, false));
        QueueAtPhase(*bob, "ACTION_TEST_WAIT", seat.get(), 0);
        bob->ZebStateTransition(Symbol(ZEB_STATE_GETOCCUPIED));

        int32_t walked = -1;
        int32_t failed = -1;
        // Stops at the first outcome, walking or failing. The bound of 90000 lies well past the
        // expected 61000, so a wait that doesn't end leaves both results at -1 and fails the
        // comparison instead of running on.
        for (int32_t now = kFrameMS; now <= 90000 && walked < 0 && failed < 0; now += kFrameMS) {
            // Ann lets go before Bob's update, so he can take the seat in the same frame. That is
            // why walksAt equals freedAt in the first two cases.
            if (now == c.freedAt)
                ann->ReleaseOccupiedObjects();
            bob->Update(kFrameMS);
            if (bob->m_ZebState == Symbol(ZEB_STATE_WALKING))
                walked = now;
            if (!bob->IsActionInQueue(Symbol("ACTION_TEST_WAIT")))
                failed = now;
        }
        EXPECT_EQ(walked, c.walksAt) << "freed at " << c.freedAt;
        EXPECT_EQ(failed, c.failsAt) << "freed at " << c.freedAt;
        // Beginning to walk and holding the seat go together: the lock is taken before he sets
        // off, and a person who gave up must hold nothing.
        EXPECT_EQ(bob->HasOccupied(seat.get()), c.walksAt >= 0) << "freed at " << c.freedAt;
        if (walked >= 0) {
            EXPECT_EQ(bob->GetZebPhaseID(), Symbol(PHASE_WALK));
        }
        m_Scene.m_People.clear();
    }
}

// A pickup that can't go ahead ends in one of two ways. The toy for two admits another person, but
// its one spot is taken, so the phase fails. The toy for one is closed altogether, so the picker
// keeps its phase and waits. A toy in build mode's hands fails too, though nobody holds it.
TEST_F(Occupancy, PickingUpWhatSomeoneElseHoldsFailsThePhase)
{
    OccupancyActions actions;
    // A toy with one spot, for one person or for two.
    ObjectType toyType;
    toyType.m_FootprintWidth = 1;
    toyType.m_FootprintHeight = 1;
    toyType.m_InterestPoints.push_back({0, 1, 0, Symbol(), 180});
    // Room for two people but one interest point. This mismatch is what makes the case of the toy
    // for two possible.
    toyType.m_OccupiedCount = 2;
    enum class Holder { Nobody, Picker, Other };
    struct Case {
        const char* what;
        uint32_t flags;
        Holder holder;
        bool buildMode;
        bool carried;
        bool failed;
    } cases[] = {
        {"a free toy", 0, Holder::Nobody, false, true, false},
        {"a toy the picker holds for the action", 0, Holder::Picker, false, true, false},
        {"a toy for two whose spot another holds", MapObject::OccupiedMulti, Holder::Other, false, false, true},
        {"a toy build mode carries", 0, Holder::Nobody, true, false, true},
        // Nobody can take it: the picker waits, its phase goes on.
        {"a toy for one another holds", 0, Holder::Other, false, false, false},
    };
    for (const Case& c : cases) {
        const qf::Ref<MapObject> toy = Place("OBJECT_TEST_TOY", &toyType, Tile(8, 8, 0), c.flags);
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 7, 0));
        const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(4, 8, 0));
        QueueAtPhase(*ann, "ACTION_TEST_FETCH", toy.get(), 0);
        if (c.holder != Holder::Nobody) {
            ASSERT_TRUE((c.holder == Holder::Picker ? ann : bob)->SetOccupied(toy.get(), -1, false)) << c.what;
        }
        // Set after the holder's claim, so that the flag bears on the pickup and not on the claim
        // before it.
        toy->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, c.buildMode);

        ann->OccupyCarryObject(toy.get());
        EXPECT_EQ(ann->GetCarryLock().m_Valid, c.carried) << c.what;
        EXPECT_EQ(ann->GetCarryLock().m_Object, c.carried ? toy.get() : nullptr) << c.what;
        EXPECT_EQ(ann->IsActionInQueue(Symbol("ACTION_TEST_FETCH")), !c.failed) << c.what;
        // The picker's earlier lock must turn into the carry lock and not be added to it: in that
        // case the count is 1, not 2. With the other holder the one occupant is Bob.
        EXPECT_EQ(toy->GetOccupantCount(), (c.carried ? 1 : 0) + (c.holder == Holder::Other ? 1 : 0)) << c.what;
        if (!c.failed) {
            // A successful pickup doesn't end the phase by itself, so the picker is still in it
            // whether the toy was taken or is being waited for.
            EXPECT_EQ(ann->GetZebPhaseID(), Symbol("PHASE_TEST_PICKUP")) << c.what;
        }
        toy->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, false);
        // Called in every case, carried or not: with nothing in hand a release does nothing. Where
        // the toy was taken, it frees the lock before the next case places a new one.
        ann->ReleaseCarryObject(Symbol("ANIM_TEST_LAND"));
        m_Scene.m_People.clear();
    }
}

TEST_F(Occupancy, ASupporterFollowsItsPartnerUntilThePartnerIdles)
{
    OccupancyActions actions;
    // How the supporter finds the person it follows.
    enum class Link { Target, Named, NamedInactive, UsesMe, Nobody };
    // The partner is found in one of three ways: as the target of the supporter's action, by the
    // id in m_Arg4, or as someone whose own action targets the supporter. Following goes on while
    // that partner is active and its action isn't tagged Idle. With no partner it ends at once.
    struct Case {
        const char* what;
        Link link;
        const char* partnerAction;
        bool goesOn;
    } cases[] = {
        {"the target eats", Link::Target, "ACTION_TEST_EAT", true},
        {"the target idles", Link::Target, "ACTION_IDLE", false},
        {"the person named eats", Link::Named, "ACTION_TEST_EAT", true},
        {"the person named idles", Link::Named, "ACTION_IDLE", false},
        {"the person named is away", Link::NamedInactive, "ACTION_TEST_EAT", false},
        {"someone uses the supporter", Link::UsesMe, "ACTION_TEST_EAT", true},
        {"nobody", Link::Nobody, "ACTION_TEST_EAT", false},
    };
    for (const Case& c : cases) {
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 7, 0));
        const qf::Ref<ZebObject> bob =
            MakePerson("zeb_bob", Tile(4, 8, 0), c.link != Link::NamedInactive);
        // In the UsesMe case the link runs the other way: Bob's action targets Ann, and hers has
        // no target and no name.
        Queue(*bob, c.partnerAction, c.link == Link::UsesMe ? ann.get() : nullptr);
        ActionData& entry = QueueAtPhase(*ann, "ACTION_TEST_HOLD", c.link == Link::Target ? bob.get() : nullptr, 0);
        // The id is the same for the active and the inactive partner, so the two cases differ only
        // in whether the person found is there to be followed.
        if (c.link == Link::Named || c.link == Link::NamedInactive)
            entry.m_Arg4 = Symbol("zeb_bob");
        ann->ZebStateTransition(Symbol(ZEB_STATE_SUPPORT));
        ann->ZebUpdateSupport(16);
        // The action has PHASE_SUPPORTANIM as its one phase, so when the support ends the whole
        // action leaves the queue.
        EXPECT_EQ(ann->IsActionInQueue(Symbol("ACTION_TEST_HOLD")), c.goesOn) << c.what;
        // The queues may hold each other.
        ann->ClearActionQueue();
        bob->ClearActionQueue();
        m_Scene.m_People.clear();
    }
}

// The frame's 16 ms count toward the time served, and the loop ends only past its length: 1984 +
// 16 is exactly 2000 and goes on, 1985 + 16 is 2001 and ends. On the bar the length is 4 seconds,
// so 2001 isn't enough and 3985 + 16 = 4001 is.
TEST_F(Occupancy, TheBarIsTendedForItsLoopTimeByTheQualityOfTheBar)
{
    OccupancyActions actions;
    ObjectType medium;
    // Quality 2 is the level that picks loop_time_medium_quality. Without a target there is no
    // quality to go by, and the phase's own 2 seconds hold.
    medium.m_Quality = 2;
    const qf::Ref<MapObject> bar = Place("OBJECT_TEST_BAR", &medium, Tile(8, 8, 0));
    struct Case {
        int32_t servedMs;
        bool onTheBar;
        bool ended;
    } cases[] = {
        {1984, false, false},
        {1985, false, true},
        {1985, true, false},
        {3985, true, true},
    };
    for (const Case& c : cases) {
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 7, 0));
        QueueAtPhase(*ann, "ACTION_TEST_SERVE", c.onTheBar ? bar.get() : nullptr, 0);
        ann->ZebStateTransition(Symbol(ZEB_STATE_BARTENDER));
        // Written after the transition, so that the state starts with the case's time already
        // served.
        ann->m_ShellElapsedTime = c.servedMs;
        ann->ZebUpdateBartender(16);
        EXPECT_EQ(ann->GetZebPhaseID(), Symbol(c.ended ? "PHASE_TEST_AFTER" : "PHASE_TEST_BAR"))
            << c.servedMs << " ms, on the bar " << c.onTheBar;
        m_Scene.m_People.clear();
    }
}

// OccupiedNever doesn't mean that nobody is counted. Each person gets a valid lock with slot -1
// and adds to the occupant count, but no claim shuts out the next.
TEST_F(Occupancy, AnObjectAnyoneMayUseTakesEveryoneWithoutASlot)
{
    OccupancyRug rug;
    // A first claim succeeds with the walkability check as well. The check can refuse when the
    // person already holds a lock without a slot, which the next test covers.
    for (const bool checkWalkable : {false, true}) {
        const qf::Ref<MapObject> spot = Place("OBJECT_TEST_RUG", &rug.m_Type, Tile(8, 8, 0), MapObject::OccupiedNever);
        std::vector<qf::Ref<ZebObject>> people;
        for (const char* id : {"zeb_1", "zeb_2", "zeb_3"}) {
            // The list's size gives each person a tile of its own: (2, 2), (2, 3) and (2, 4).
            people.push_back(MakePerson(id, Tile(2, 2 + int32_t(people.size()), 0)));
            EXPECT_TRUE(people.back()->SetOccupied(spot.get(), -1, checkWalkable)) << id << " " << checkWalkable;
            EXPECT_EQ(people.back()->GetOccupiedObject(spot.get()).m_Slot, -1) << id;
        }
        EXPECT_EQ(spot->GetOccupantCount(), 3) << checkWalkable;
        // Giving up one person's lock takes one off the count and leaves the other two in place.
        people[1]->ReleaseOccupiedObject(spot.get());
        EXPECT_EQ(spot->GetOccupantCount(), 2);
        EXPECT_FALSE(people[1]->HasOccupied(spot.get()));
        m_Scene.m_People.clear();
    }
}

TEST_F(Occupancy, TheActionsSettingsComeFromItsParents)
{
    OccupancyActions actions;
    OccupancyBench bench;
    OccupancyRug rug;
    // The spot restriction: a left-side sitter takes the far seat.
    struct SeatCase {
        // Ann stands nearer to seat 0 and takes it while eating. ACTION_TEST_SIT has no
        // restriction of its own, so slot 1 proves that its parent's was found.
        const char* action;
        int slot;
    } seats[] = {{"ACTION_TEST_EAT", 0}, {"ACTION_TEST_SIT", 1}};
    for (const SeatCase& c : seats) {
        const qf::Ref<MapObject> seat =
            Place("OBJECT_TEST_BENCH", &bench.m_Type, Tile(5, 5, 0), MapObject::OccupiedMulti);
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 7, 0));
        // Queued before the claim, because the restriction is read from the person's action at the
        // moment a seat is chosen.
        Queue(*ann, c.action, seat.get());
        ASSERT_TRUE(ann->SetOccupied(seat.get(), -1, false)) << c.action;
        EXPECT_EQ(ann->GetOccupiedObject(seat.get()).m_Slot, c.slot) << c.action;
        m_Scene.m_People.clear();
    }
    // A lock without a slot passes a walkability check only when the action
    // ignores it.
    struct WalkCase {
        // These cases ask a second time for a lock already held. Unchecked, the answer is yes.
        // Checked, it is no, both without an action and with one that says nothing about it, and
        // yes when the parent's ignore_nonwalkable_dest applies.
        const char* action;
        bool checkWalkable;
        bool expected;
    } walks[] = {
        {nullptr, false, true},
        {nullptr, true, false},
        {"ACTION_TEST_EAT", true, false},
        {"ACTION_TEST_ANYWHERE", true, true},
    };
    for (const WalkCase& c : walks) {
        const qf::Ref<MapObject> spot = Place("OBJECT_TEST_RUG", &rug.m_Type, Tile(8, 8, 0), MapObject::OccupiedNever);
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 7, 0));
        ASSERT_TRUE(ann->SetOccupied(spot.get(), -1, false));
        if (c.action)
            Queue(*ann, c.action, spot.get());
        EXPECT_EQ(ann->SetOccupied(spot.get(), -1, c.checkWalkable), c.expected)
            << (c.action ? c.action : "no action") << " " << c.checkWalkable;
        // A refused check answers false but doesn't take the existing lock away.
        EXPECT_EQ(ann->GetOccupiedObjects().size(), 1u);
        m_Scene.m_People.clear();
    }
}

// The steps build on each other: the seat freed by the change of posture object is claimed again
// later, and the posture lock on the rug has to last through the releases in between.
TEST_F(Occupancy, SpecialLocksMoveAndReleasesKeepTheOthers)
{
    OccupancyBench bench;
    OccupancyRug rug;
    const qf::Ref<MapObject> seat = Place("OBJECT_TEST_BENCH", &bench.m_Type, Tile(5, 5, 0));
    const qf::Ref<MapObject> spot = Place("OBJECT_TEST_RUG", &rug.m_Type, Tile(8, 8, 0), MapObject::OccupiedNever);
    const qf::Ref<MapObject> stairs = Place("OBJECT_TEST_STAIRS", &rug.m_Type, Tile(10, 10, 0), MapObject::OccupiedNever);
    const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 7, 0));

    // A lock held for the action becomes the posture lock.
    ASSERT_TRUE(ann->SetOccupied(seat.get(), -1, false));
    ASSERT_TRUE(ann->OccupyPostureObject(seat.get(), false));
    // The lock was moved out of the list. Its slot 0 goes with it, so the person keeps the same
    // seat.
    EXPECT_TRUE(ann->GetOccupiedObjects().empty());
    EXPECT_EQ(ann->GetPostureLock().m_Object, seat.get());
    EXPECT_EQ(ann->GetPostureLock().m_Slot, 0);
    EXPECT_EQ(seat->GetOccupantCount(), 1) << "moved, not taken twice";
    EXPECT_EQ(ann->GetPostureObject(), seat.get());
    EXPECT_TRUE(ann->HasOccupied(seat.get()));
    EXPECT_TRUE(ann->OccupyPostureObject(seat.get(), false)) << "already there";

    // Another posture object releases the first.
    ASSERT_TRUE(ann->OccupyPostureObject(spot.get(), false));
    // Taking the new posture object must free the old one, or the bench, which admits one person,
    // would stay closed and the claim on it further down would fail.
    EXPECT_EQ(seat->GetOccupantCount(), 0);
    EXPECT_EQ(ann->GetPostureLock().m_Object, spot.get());

    // Build mode's object is nobody's.
    stairs->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, true);
    EXPECT_FALSE(ann->OccupyPostureObject(stairs.get(), false));
    // A refused request leaves the earlier posture lock as it was; the old object is not given up
    // before the new one is granted.
    EXPECT_EQ(ann->GetPostureLock().m_Object, spot.get());
    stairs->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, false);

    // Releasing the stairs alone keeps the other locks.
    ASSERT_TRUE(ann->SetOccupied(stairs.get(), -1, false));
    ASSERT_TRUE(ann->SetOccupied(seat.get(), -1, false));
    // Releases by object: the bench's lock in the same list and the posture lock on the rug both
    // stay.
    ann->ReleaseOccupiedObject(stairs.get());
    EXPECT_EQ(stairs->GetOccupantCount(), 0);
    EXPECT_EQ(seat->GetOccupantCount(), 1);
    EXPECT_TRUE(ann->HasOccupied(seat.get()));
    EXPECT_TRUE(ann->GetPostureLock().m_Valid);
    ann->ReleaseOccupiedObject(stairs.get());
    EXPECT_EQ(ann->GetOccupiedObjects().size(), 1u) << "nothing more to release";

    // Clears the locks held for the action. The posture lock is kept apart because a person stays
    // seated between actions, and it has a release of its own.
    ann->ReleaseOccupiedObjects();
    EXPECT_EQ(seat->GetOccupantCount(), 0);
    EXPECT_FALSE(ann->GetOccupiedObject(seat.get()).m_Valid);
    EXPECT_TRUE(ann->GetPostureLock().m_Valid) << "the posture lock is not among them";
    ann->ReleasePostureObject();
    EXPECT_EQ(spot->GetOccupantCount(), 0);
    // A released lock returns to its empty state: not valid, no object and slot -1, the same as
    // one that was never taken.
    EXPECT_FALSE(ann->GetPostureLock().m_Valid);
    EXPECT_EQ(ann->GetPostureLock().m_Object, nullptr);
    EXPECT_EQ(ann->GetPostureLock().m_Slot, -1);
}

// The dog stands on (4, 4) and its toy comes down one tile away, turned two steps from the dog's
// own facing: 0 gives 2 and 1 gives 3. The adult's toy keeps both its tile (10, 10) and its facing
// 1.
TEST_F(Occupancy, ADogPutsItsToyDownInFrontFacingBackAPersonWhereItLies)
{
    struct Case {
        const char* carrier;
        int facing;
        float angle;
        Tile toyTile;
        int toyFacing;
    } cases[] = {
        {"OBJECT_ABSTRACT_DOG", 0, 90.0f, Tile(5, 4, 0), 2},
        {"OBJECT_ABSTRACT_DOG", 1, 10.0f, Tile(4, 5, 0), 3},
        {"OBJECT_ADULT", 0, 90.0f, Tile(10, 10, 0), 1},
    };
    for (const Case& c : cases) {
        auto database = std::make_shared<serialization::Database>();
        qf::Ref<MapObject> toy(new MapObject(Symbol("OBJECT_ABSTRACT_DOG_PICKUP"), Symbol("toy")));
        // The toy is built by hand, not with Place, so it needs a record of its own for the
        // put-down position to be saved in.
        toy->SetRecord(ObjectRecord(database->CreateObject()));
        // Gives the toy a spot to be locked through, which the carry lock needs.
        toy->AddInterestPoint({TileToWorld(Tile(10, 11, 0)), 3, true});
        toy->SetFacing(1);
        toy->SetPos(TileToWorld(Tile(10, 10, 0)));
        const qf::Ref<ZebObject> carrier = MakePerson("zeb_carrier", Tile(4, 4, 0), true, nullptr, c.carrier);
        carrier->SetFacing(c.facing);
        // Set after SetFacing, so that the angle used is the case's and not one that follows from
        // the facing.
        carrier->m_FacingAngle = c.angle;

        carrier->OccupyCarryObject(toy.get());
        ASSERT_TRUE(carrier->GetCarryLock().m_Valid) << c.carrier;
        EXPECT_EQ(carrier->GetCarryLock().m_Object, toy.get());
        EXPECT_EQ(toy->GetOccupantCount(), 1);

        // Raised on purpose, so that the check below can tell that putting the toy down clears it.
        toy->SetRuntimeFlag(MapObject::kRuntimeFlagLoop, true);
        carrier->ReleaseCarryObject(Symbol("ANIM_TEST_LAND"));
        EXPECT_EQ(toy->GetTilePosition(), c.toyTile) << c.carrier << " facing " << c.facing;
        EXPECT_EQ(toy->GetFacing(), c.toyFacing) << c.carrier << " facing " << c.facing;
        EXPECT_EQ(toy->GetRecord().GetPosition(), c.toyTile) << "kept where it lies";
        EXPECT_EQ(toy->GetOccupantCount(), 0);
        EXPECT_FALSE(toy->GetRuntimeFlag(MapObject::kRuntimeFlagLoop));
        EXPECT_FALSE(carrier->GetCarryLock().m_Valid);
        // The second release must not lower the occupant count again or move the toy, since the
        // carry lock is already empty.
        carrier->ReleaseCarryObject(Symbol("ANIM_TEST_LAND"));
        EXPECT_EQ(toy->GetOccupantCount(), 0) << "nothing carried, nothing released";
        m_Scene.m_People.clear();
    }
}

// A model whose root holds `child`.
midp::ReferenceCountedPointer<Model> OccupancyModelOver(::m3g::Node* child)
{
    // The caller keeps the returned pointer for as long as an object uses the model, and detaches
    // the model before letting it go.
    midp::ReferenceCountedPointer<Model> model(new Model());
    model->AssembleObject(child, false, false);
    return model;
}

// The adult's point is found by the node's name, the pet's by its user id. When the model has
// neither, the carry still succeeds: the lock is valid and the toy's node simply stays under its
// own model.
TEST_F(Occupancy, ACarriedNodeGoesToTheHandOrTheMouthAndBack)
{
    struct Case {
        const char* carrier;
        // Where the carrier's model has its attachment point; null for none.
        const char* pointName;
        int32_t pointUserID;
        bool attached;
    } cases[] = {
        {"OBJECT_ADULT", "J_right_wrist", 0, true},
        {"OBJECT_ABSTRACT_PET", nullptr, int(Symbol(USERID_DOG_MOUTH)), true},
        {"OBJECT_ADULT", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        // The test holds the node itself, so it can ask for the node's parent before, during and
        // after the carry.
        midp::ReferenceCountedPointer<::m3g::Group> toyNode(new ::m3g::Group());
        const midp::ReferenceCountedPointer<Model> toyModel = OccupancyModelOver(toyNode.get());
        qf::Ref<MapObject> toy(new MapObject(Symbol("OBJECT_ABSTRACT_DOG_PICKUP"), Symbol("toy")));
        toy->AddInterestPoint({TileToWorld(Tile(10, 11, 0)), 3, true});
        toy->SetPos(TileToWorld(Tile(10, 10, 0)));
        toy->SetModel(toyModel.get());

        midp::ReferenceCountedPointer<::m3g::Group> body(new ::m3g::Group());
        midp::ReferenceCountedPointer<::m3g::Group> point(new ::m3g::Group());
        // The point exists in all three cases. In the last it has no name and id 0, so it must not
        // be mistaken for a hand.
        if (c.pointName)
            point->SetName(CString(c.pointName));
        point->SetUserID(c.pointUserID);
        body->AddChild(point.get());
        const midp::ReferenceCountedPointer<Model> carrierModel = OccupancyModelOver(body.get());
        const qf::Ref<ZebObject> carrier = MakePerson("zeb_carrier", Tile(4, 4, 0), true, nullptr, c.carrier);
        carrier->SetModel(carrierModel.get());

        carrier->OccupyCarryObject(toy.get());
        ASSERT_TRUE(carrier->GetCarryLock().m_Valid) << c.carrier;
        // Together with the next check this says that the node hangs in exactly one place: under
        // the attachment point or under its own model.
        EXPECT_EQ(toyNode->GetParent() == point.get(), c.attached) << c.carrier;
        EXPECT_EQ(toyNode->GetParent() == toyModel->GetNode(), !c.attached) << c.carrier;
        carrier->ReleaseCarryObject(Symbol("ANIM_TEST_LAND"));
        EXPECT_EQ(toyNode->GetParent(), toyModel->GetNode()) << "back with its object: " << c.carrier;
        // The point must be left empty, or the carrier's model would go on drawing a toy that has
        // been put down.
        EXPECT_EQ(point->GetChildCount(), 0);
        // Both objects let go of their models while the local pointers still keep these alive.
        carrier->SetModel(nullptr);
        toy->SetModel(nullptr);
        m_Scene.m_People.clear();
    }
}

} // namespace
} // namespace qf::app::test
