// Where a person stands and which way it faces, on a small real lot: the
// rooms' counts as it moves, placement at and away from interest points,
// eased and animated turns, facing an object, and the clear-line and
// clear-direction searches over the grid.
#include "people/live/PeopleTestLot.h"

#include "definitions/StoredEnumTestSupport.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "world/live/LotHouseTestSupport.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/Group.h"
#include "people/live/ZebPositioning.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectType.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using Vectormath::Aos::Point3;

// The fixture for all the tests below. It adds a small set of actions to the shared lot, so that a
// test can queue one, put a person into a chosen state by hand and then call a single positioning
// step.
class Positioning : public PeopleTestLot {
protected:
    void SetUp() override
    {
        PeopleTestLot::SetUp();
        // The idle action waits in its idle phase, as the shipped one does.
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE", 5);
        // One phase is enough for the tests that need a queued action but never look at which
        // phase comes next.
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_STAND"), "PHASE_TEST_STAND");
        // Two phases, so that a finished turn shows up as a change of phase ID: the first phase
        // ends and the running one takes over.
        serialization::Object turn = m_Actions.Add("ACTION_TEST_TURN");
        PeopleTestActions::AddPhase(turn, "PHASE_TEST_TURN");
        // A phase after the turn that keeps running.
        PeopleTestActions::AddPhase(turn, "PHASE_SUPPORTANIM");
        // The walk has the same shape as the turn, but here a finished turn must leave the first
        // phase in place, because the walk itself still has to happen.
        serialization::Object walk = m_Actions.Add("ACTION_TEST_WALK");
        PeopleTestActions::AddPhase(walk, "PHASE_WALK_TO");
        PeopleTestActions::AddPhase(walk, "PHASE_SUPPORTANIM");
        m_Actions.Install(m_Factory);
    }
    void TearDown() override
    {
        // The scene's list gives up its people before the base class takes the lot down and before
        // this fixture's actions and factory are destroyed.
        m_Scene.m_People.clear();
        PeopleTestLot::TearDown();
    }

    // Blocks each tile for walking (the object bit).
    void PositioningBlock(std::initializer_list<Tile> tiles)
    {
        for (const Tile& tile : tiles)
            m_World.SetAttribute(tile, ZebWorld::kAttributeBlocked);
    }

    // Declared before m_Actions, so it is destroyed after it.
    ActionFactory m_Factory;
    PeopleTestActions m_Actions;
};

// A person model that has the turn clips, so that large turns animate.
qf::Ref<ZebObject> PositioningTurner(qf::Ref<ZebObject> person, midp::ReferenceCountedPointer<Model>& model)
{
    // One map holds all three clips, since a turn picks its clip by name from the model's
    // animation player. A person without such a model has nothing to play and falls back to
    // easing.
    auto clips = std::make_shared<::m3g::AnimationGroup::AnimationMap>();
    for (const char* name : {"ANIM_TURN90_LEFT", "ANIM_TURN90_RIGHT", "ANIM_TURN180"}) {
        ::m3g::Animation clip;
        clip.m_Start = 0;
        clip.m_Duration = 400;
        (*clips)[qf::Symbol(name)] = clip;
    }
    midp::ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    root->SetAnimationMap(clips);
    // The model goes back through the reference parameter, so the caller holds its own pointer to
    // it for as long as the person is in use.
    model = new Model();
    model->GetAnimPlayer()->SetNode(root.get());
    person->SetModel(model.get());
    return person;
}

// The size of the gap between the drawn angle and the facing picks the kind of turn, and its sign
// picks the side. With the facing at 0, a drawn angle of -70 is still eased, -71 to -135 plays the
// left quarter turn, and -136 plays the half turn, which has one clip for both sides.
TEST_F(Positioning, TurnsUpTo70DegreesAreEasedAndLargerOnesAnimated)
{
    // The person faces +z (rotation 0); its drawn angle starts elsewhere.
    struct Case {
        float angle;
        bool model;
        // The clip that must be playing, or null when no animated turn may start.
        const char* anim;
    } cases[] = {
        {-70.0f, true, nullptr},         {70.0f, true, nullptr},
        {-71.0f, true, "ANIM_TURN90_LEFT"}, {71.0f, true, "ANIM_TURN90_RIGHT"},
        {-135.0f, true, "ANIM_TURN90_LEFT"}, {135.0f, true, "ANIM_TURN90_RIGHT"},
        {-136.0f, true, "ANIM_TURN180"},   {136.0f, true, "ANIM_TURN180"},
        {-71.0f, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + (c.model ? " with the turn clips" : " without them"));
        midp::ReferenceCountedPointer<Model> model;
        qf::Ref<ZebObject> person = MakePerson("zeb_turner", Tile(5, 5, 0));
        if (c.model)
            PositioningTurner(person, model);
        Queue(*person, "ACTION_TEST_STAND");
        person->SetFacingDir(Facing::FACING_Z_POS);
        // Set after the facing, so that the gap under test is exactly this angle, whatever setting
        // the facing does to the drawn one.
        person->m_FacingAngle = c.angle;
        EXPECT_EQ(person->StartAnimatedTurn(), c.anim != nullptr);
        if (c.anim) {
            // A started turn shows in two places, the current animation and the state.
            // UpdateFacing reads both while the clip plays, so they have to agree.
            EXPECT_EQ(person->m_CurrentAnim, Symbol(c.anim));
            EXPECT_EQ(person->GetCurrentState(), Symbol(ZEB_STATE_FACING_ANIMATION));
        } else {
            EXPECT_NE(person->GetCurrentState(), Symbol(ZEB_STATE_FACING_ANIMATION));
            EXPECT_EQ(person->m_FacingAngle, c.angle) << "nothing turned yet: the frames ease it";
        }
        // The model is detached while the local pointer still holds it, and then the scene is
        // emptied, so the next case starts with a fresh person and no clips.
        person->SetModel(nullptr);
        m_Scene.m_People.clear();
    }
}

// The step is a share of the remaining gap, not a fixed speed: 40 ms covers 0.39 of it. From 170
// to 180 that is 3.9 degrees, giving 173.9. From 170 to -135 the short way is 55 degrees, so the
// step is 21.45 and 191.45 wraps to -168.55. A share above the whole gap is cut to it, which is
// why a 1000 ms frame ends on 180.
TEST_F(Positioning, FacingEasesTheShortWayAndEndsOnTheTarget)
{
    struct Case {
        const char* what;
        int facing;
        float angle;
        int frameMS;
        bool fast;
        // When set, the person is put into the middle of this turn clip. The target is then
        // shifted: for a facing of 0 and the left turn it is -90, so -80 moves by 0.39 of 10
        // degrees to -83.9.
        const char* turnAnim;
        float expected;
    } cases[] = {
        {"a tenth of a second's share", Facing::FACING_Z_NEG, 170.0f, 40, false, nullptr, 173.9f},
        {"a hurried person turns faster", Facing::FACING_Z_NEG, 170.0f, 40, true, nullptr, 179.1f},
        // -135 lies 55 degrees past the seam from 170: the angle goes up
        // through 180, not down through 0.
        {"through 180 from 170", 6, 170.0f, 40, false, nullptr, -168.55f},
        {"through 180 from -170", Facing::FACING_Z_NEG, -170.0f, 40, false, nullptr, -173.9f},
        {"a step past the target ends on it", Facing::FACING_Z_NEG, 170.0f, 1000, false, nullptr, 180.0f},
        {"no change for no difference", Facing::FACING_X_POS, 90.0f, 40, false, nullptr, 90.0f},
        // -180 and 180 are one heading; the angle is kept as 180.
        {"-180 is written as 180", Facing::FACING_Z_NEG, -180.0f, 40, false, nullptr, 180.0f},
        // A left turn animation turns the body; the angle heads for 90
        // degrees less than the facing.
        {"waiting where the left turn ends", Facing::FACING_Z_POS, -80.0f, 40, false, "ANIM_TURN90_LEFT", -83.9f},
        {"a damaged angle takes the target", Facing::FACING_X_NEG, NAN, 40, false, nullptr, -90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<ZebObject> person = MakePerson("zeb_facer", Tile(5, 5, 0));
        person->SetFacingDir(c.facing);
        person->m_FacingAngle = c.angle;
        // This flag marks the hurried person. It raises the share for a 40 ms frame from 0.39 to
        // 0.91, so a gap of 10 degrees shrinks by 9.1 instead of 3.9.
        person->SetRuntimeFlag(0x40000, c.fast);
        if (c.turnAnim) {
            // State and clip are written directly, without StartAnimatedTurn, so the case needs no
            // model.
            person->m_ZebState = Symbol(ZEB_STATE_FACING_ANIMATION);
            person->m_CurrentAnim = Symbol(c.turnAnim);
        }
        person->UpdateFacing(c.frameMS);
        // The sign matters here: -180 and 180 are the same heading but would fail this comparison.
        // A NaN fails it too, so the damaged angle has to be replaced by a real number, not
        // carried through the easing.
        EXPECT_NEAR(person->m_FacingAngle, c.expected, 0.01f);
        EXPECT_NEAR(person->GetFacingAngle(), c.expected, 0.01f) << "no override: the eased angle is drawn";
        m_Scene.m_People.clear();
    }
}

// Walking eases a separate override angle, and more slowly: 40 ms moves it 1.8 degrees where
// standing moves 3.9. The step is not cut at the target. In 1000 ms it is 25 times as large, 45
// degrees, so 170 becomes 215, which wraps to -145, 35 degrees past the facing of 180.
TEST_F(Positioning, WalkingTurnsEaseTheOverrideAngleWithoutSnapping)
{
    struct Case {
        float angle;
        int frameMS;
        float expected;
    } cases[] = {
        {170.0f, 40, 171.8f},
        {-170.0f, 40, -171.8f},
        // A long frame goes past the target and stays there.
        {170.0f, 1000, -145.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        qf::Ref<ZebObject> person = MakePerson("zeb_walker", Tile(5, 5, 0));
        person->SetFacingDir(Facing::FACING_Z_NEG);
        // Setting the override also makes it active, so GetFacingAngle returns it in place of
        // m_FacingAngle.
        person->SetOverrideFacingAngle(c.angle);
        person->UpdateInterpolatedTurn(c.frameMS);
        EXPECT_NEAR(person->GetFacingOverrideAngle(), c.expected, 0.01f);
        EXPECT_NEAR(person->GetFacingAngle(), c.expected, 0.01f) << "the override is drawn while active";
        m_Scene.m_People.clear();
    }
}

// The end of a turn clip has two outcomes. In an ordinary phase the phase is over and the next one
// begins; in a walk phase the person goes back to walking and the phase stays. Both snap the drawn
// angle to the facing first.
TEST_F(Positioning, AFinishedTurnEndsItsPhaseOrWalksOn)
{
    struct Case {
        const char* action;
        const char* phaseAfter;
        bool walksOn;
    } cases[] = {
        {"ACTION_TEST_TURN", "PHASE_SUPPORTANIM", false},
        {"ACTION_TEST_WALK", "PHASE_WALK_TO", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        qf::Ref<ZebObject> person = MakePerson("zeb_turned", Tile(5, 5, 0));
        ActionData& entry = QueueAtPhase(*person, c.action, nullptr, 0);
        if (c.walksOn) {
            // The walk's own set-up plans the path; the turn before its
            // first step is what finishes here.
            entry.m_ArgTile = Tile(8, 5, 0);
            // Beginning the action sets up the walk from (5, 5) to (8, 5). Without it there would
            // be no walk to return to once the turn is done.
            person->BeginZebAction();
            ASSERT_EQ(person->GetCurrentState(), Symbol(ZEB_STATE_WALKING));
        }
        person->SetFacingDir(Facing::FACING_X_NEG);
        person->m_FacingAngle = 12.0f;
        // This overwrites the walking state reached above, so finding the person walking at the
        // end proves that finishing the turn restored it.
        person->m_ZebState = Symbol(ZEB_STATE_FACING_ANIMATION);
        // No model: the turn has played out.
        person->ZebUpdateFacingAnimation(40);
        EXPECT_EQ(person->m_FacingAngle, -90.0f) << "the angle snaps to the facing";
        EXPECT_EQ(person->GetZebPhaseID(), Symbol(c.phaseAfter));
        EXPECT_EQ(person->GetCurrentState() == Symbol(ZEB_STATE_WALKING), c.walksOn);
        m_Scene.m_People.clear();
    }
}

TEST_F(Positioning, UpHighIsInFrontAtTheHeightOfWhatWasClimbed)
{
    struct Case {
        const char* what;
        const char* posture;
        const char* target;
        float height;
    } cases[] = {
        {"standing: on the floor", "POSTURE_STANDING", "OBJECT_ABSTRACT_CHAIR", 0.0f},
        {"up on a chair", "POSTURE_UP_HIGH", "OBJECT_ABSTRACT_CHAIR", 15.6f},
        {"up on anything else", "POSTURE_UP_HIGH", "OBJECT_TEST_TABLE", 26.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<ZebObject> person = MakePerson("zeb_climber", Tile(5, 5, 0));
        qf::Ref<MapObject> target(new MapObject(Symbol(c.target), Symbol()));
        // The target travels with the queued action, and RepositionForUpHigh takes no argument, so
        // the object climbed has to come from there.
        Queue(*person, "ACTION_TEST_STAND", target.get());
        person->SetFacingDir(Facing::FACING_X_POS);
        person->m_Posture = Symbol(c.posture);
        person->RepositionForUpHigh();
        const Point3 expected = TileToWorld(Tile(6, 5, 0));
        EXPECT_EQ(person->GetTilePosition(), Tile(6, 5, 0));
        EXPECT_NEAR(person->GetPos().getX(), expected.getX(), 0.001f);
        EXPECT_NEAR(person->GetPos().getY(), c.height, 0.001f);
        m_Scene.m_People.clear();
    }
}

// The result counts steps along the longer axis, not distance: (0, 0) to (6, 2) is 6, and the
// diagonal from (1, 1) to (5, 5) is 4. A blocked start gives -1, which callers can tell from 0,
// the answer for the same tile, for another storey and for a line of more than 21 steps.
TEST_F(Positioning, ClearLinesStopBeforeTheFirstBlockedTile)
{
    // A wider lot, so that lines of 21 and 22 tiles fit.
    ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, 32, 32));
    // Blocked only after the wider layer is in place, because setting a layer starts the
    // attributes afresh. On the line along x = 2, the tile at z = 6 stops a walk from z = 1 after
    // 4 steps.
    PositioningBlock({Tile(2, 6, 0), Tile(9, 9, 0)});
    qf::Ref<ZebObject> person = MakePerson("zeb_looker", Tile(1, 1, 0));
    struct Case {
        const char* what;
        Tile from;
        Tile to;
        int expected;
    } cases[] = {
        {"clear along z", Tile(2, 1, 0), Tile(2, 5, 0), 4},
        {"blocked on the fifth step", Tile(2, 1, 0), Tile(2, 9, 0), 4},
        {"clear diagonal", Tile(1, 1, 0), Tile(5, 5, 0), 4},
        {"a shallow line", Tile(0, 0, 0), Tile(6, 2, 0), 6},
        {"blocked start", Tile(9, 9, 0), Tile(12, 9, 0), -1},
        {"the same tile", Tile(3, 3, 0), Tile(3, 3, 0), 0},
        {"other storeys", Tile(3, 3, 0), Tile(3, 5, 1), 0},
        {"21 tiles are reached", Tile(0, 20, 0), Tile(21, 20, 0), 21},
        {"22 tiles are too far", Tile(0, 20, 0), Tile(22, 20, 0), 0},
        {"off the lot", Tile(3, 30, 0), Tile(3, 34, 0), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(person->GetPositioning().GetClearPathLength(c.from, c.to), c.expected) << c.what;
}

// The four straight directions are tried from (8, 8), and a way needs more than one clear tile to
// count. With -x blocked at 4, the tiles 7, 6 and 5 are clear and the length is 3; with +x blocked
// at 10, only tile 9 is, which is too short.
TEST_F(Positioning, FrisbeeThrowsGoTheOnlyClearWayOrNowhere)
{
    struct Case {
        const char* what;
        std::vector<Tile> blocked;
        int facing;
        int length;
    } cases[] = {
        {"boxed in", {Tile(9, 8, 0), Tile(7, 8, 0), Tile(8, 9, 0), Tile(8, 7, 0)}, 0, 0},
        {"only +z is open", {Tile(9, 8, 0), Tile(7, 8, 0), Tile(8, 7, 0)}, Facing::FACING_Z_POS, 7},
        // One clear tile is not enough to throw along.
        {"-x is open for three tiles, +x for one",
         {Tile(10, 8, 0), Tile(4, 8, 0), Tile(8, 9, 0), Tile(8, 7, 0)}, Facing::FACING_X_NEG, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh layer for each case. The second case needs (8, 9) open, and the first one
        // blocked it.
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        for (const Tile& tile : c.blocked)
            m_World.SetAttribute(tile, ZebWorld::kAttributeBlocked);
        qf::Ref<ZebObject> person = MakePerson("zeb_thrower", Tile(8, 8, 0));
        // A value no throw can have, so the boxed-in case shows that the length is written as 0
        // and not left alone.
        int length = -5;
        // Boxed in, the direction comes back as 0, so it is the length that tells a caller there
        // is no throw.
        EXPECT_EQ(person->GetClearFrisbeeThrowDir(length), c.facing);
        EXPECT_EQ(length, c.length);
        m_Scene.m_People.clear();
    }
}

// The current facing wins if its tile is free and its kind is allowed. Otherwise the neighbours
// are tried in a fixed order, with -x ahead of the other straight ones and (-1, -1) ahead of -x
// when diagonals are allowed. A tile counts as taken if it is blocked or if someone stands on it,
// and -1 means that no neighbour is free.
TEST_F(Positioning, AClearFacingKeepsTheFrontOrTakesTheFirstFreeNeighbour)
{
    // The attribute bit for a tile with a person on it. It is separate from the blocked bit, and
    // either one rules a tile out.
    constexpr uint32_t kSomeoneStands = 0x1000;
    struct Case {
        const char* what;
        int facing;
        // Whether diagonals may be chosen. It also decides whether a diagonal facing the person
        // already has may be kept.
        bool diagonal;
        std::vector<std::pair<Tile, uint32_t>> marks;
        int expected;
    } cases[] = {
        {"the front is free", Facing::FACING_Z_POS, false, {}, Facing::FACING_Z_POS},
        {"the front is blocked: -x comes first", Facing::FACING_Z_POS, false,
         {{Tile(8, 9, 0), ZebWorld::kAttributeBlocked}}, Facing::FACING_X_NEG},
        {"someone stands in front", Facing::FACING_Z_POS, false, {{Tile(8, 9, 0), kSomeoneStands}},
         Facing::FACING_X_NEG},
        {"diagonals allowed: (-1, -1) comes first", Facing::FACING_Z_POS, true,
         {{Tile(8, 9, 0), ZebWorld::kAttributeBlocked}}, 6},
        {"a diagonal facing is not kept without diagonals", 4, false, {}, Facing::FACING_X_NEG},
        {"a diagonal facing is kept with them", 4, true, {}, 4},
        {"-x taken and -z blocked: +z", Facing::FACING_X_POS, false,
         {{Tile(9, 8, 0), ZebWorld::kAttributeBlocked},
          {Tile(7, 8, 0), kSomeoneStands},
          {Tile(8, 7, 0), ZebWorld::kAttributeBlocked}},
         Facing::FACING_Z_POS},
        {"nowhere to face", Facing::FACING_X_POS, false,
         {{Tile(9, 8, 0), ZebWorld::kAttributeBlocked},
          {Tile(7, 8, 0), ZebWorld::kAttributeBlocked},
          {Tile(8, 9, 0), kSomeoneStands},
          {Tile(8, 7, 0), ZebWorld::kAttributeBlocked}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        qf::Ref<ZebObject> person = MakePerson("zeb_facing", Tile(8, 8, 0), false);
        person->SetFacingDir(c.facing);
        for (const auto& [tile, bits] : c.marks)
            m_World.SetAttribute(tile, bits);
        EXPECT_EQ(person->GetClearFacingDir(c.diagonal), c.expected);
    }
}

// An object type whose extra data says how people are placed at it.
struct PositioningSeatType {
    // Builds the type's extra data in the database: the named flags as one bit set, a switch for
    // the whole reposition data, and an offset of one tile along x with a facing change of 90
    // degrees.
    PositioningSeatType(const std::vector<const char*>& flags, bool useOffset)
    {
        // Stored in an order of the data's own, not the program's.
        const serialization::Enum names =
            AddStoredEnum(m_Database, "RepositionFlags", {"IPBehind", "OffsetOrigin", "IPInfront"});
        int32_t bits = 0;
        // Each flag's bit is looked up by name in the stored enum, so the value follows the stored
        // order. Code that assumed its own order would read a different flag from the same number.
        for (const char* flag : flags)
            bits |= StoredBits(names, {flag});
        serialization::Object extra = m_Database.CreateObject();
        extra.Set<int32_t>("use_reposition_offset", useOffset ? 1 : 0);
        extra.Set<int32_t>("reposition_flags", bits);
        extra.Set<int32_t>("offset_x", 1);
        extra.Set<int32_t>("offset_z", 0);
        extra.Set<int32_t>("offset_facing", 90);
        m_Type.m_FootprintWidth = 1;
        m_Type.m_FootprintHeight = 1;
        m_Type.m_Extra = extra;
    }
    // Declared before m_Type, whose m_Extra refers to an object created here, so the database is
    // destroyed last.
    serialization::Database m_Database;
    ObjectType m_Type;
};

// The in-front and behind cases start from the interest point's tile, (5, 6), and step one tile
// along its facing: to (5, 7) when entering in front, and to (5, 5) when leaving. Behind swaps the
// two. The person's own facing stays as it was; only the offset-origin cases change it.
TEST_F(Positioning, InterestPointPlacementFollowsTheObjectsRepositionData)
{
    // The seat stands on (5, 5) facing +z; the point is one tile in front
    // of it, facing +z too.
    const Point3 start(100.0f, 0.0f, 100.0f);
    struct Case {
        const char* what;
        std::vector<const char*> flags;
        // With this off the call returns false and moves nothing, even though a flag is stored.
        bool useOffset;
        bool entering;
        bool result;
        Point3 position;
        int facing;
    } cases[] = {
        {"no reposition data", {"IPInfront"}, false, true, false, start, Facing::FACING_X_NEG},
        {"in front, entering: a step towards the facing", {"IPInfront"}, true, true, true,
         TileToWorld(Tile(5, 7, 0)), Facing::FACING_X_NEG},
        {"in front, leaving: a step back", {"IPInfront"}, true, false, true, TileToWorld(Tile(5, 5, 0)),
         Facing::FACING_X_NEG},
        {"behind, entering", {"IPBehind"}, true, true, true, TileToWorld(Tile(5, 5, 0)),
         Facing::FACING_X_NEG},
        {"behind, leaving", {"IPBehind"}, true, false, true, TileToWorld(Tile(5, 7, 0)),
         Facing::FACING_X_NEG},
        // The base is the relative tile's centre (48, 0, 80); the offset
        // (1, 0) tiles turned by facing +z stays (32, 0) units; the facing
        // turns by 90 degrees from the seat's 0.
        {"offset origin, entering", {"OffsetOrigin"}, true, true, true, Point3(84.0f, 0.0f, 20.0f),
         Facing::FACING_X_POS},
        {"offset origin, leaving", {"OffsetOrigin"}, true, false, true, Point3(116.0f, 0.0f, 180.0f),
         Facing::FACING_Z_NEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PositioningSeatType seat(c.flags, c.useOffset);
        const qf::Ref<MapObject> object = Place("OBJECT_TEST_SEAT", &seat.m_Type, Tile(5, 5, 0));
        qf::Ref<ZebObject> person = MakePerson("zeb_sitter", Tile(3, 3, 0));
        // This start is not a tile centre, so a placement on a tile can be told from a shift
        // relative to the person. For the offset origin the shift is the base minus the offset,
        // (48 - 32, 80 - 0) = (16, 80): entering subtracts it, giving (84, 20), and leaving adds
        // it, giving (116, 180).
        person->SetPos(start);
        person->SetFacingDir(Facing::FACING_X_NEG);
        // The std::string on the right makes this compare the text; two plain char pointers would
        // compare addresses.
        const Tile relative = c.flags[0] == std::string("OffsetOrigin") ? Tile(1, 2, 0) : Tile(0, 1, 0);
        const int ipFacing = c.flags[0] == std::string("OffsetOrigin") ? Facing::FACING_Z_NEG : Facing::FACING_Z_POS;
        EXPECT_EQ(person->RepositionFromInterestPoint(relative, ipFacing, object.get(), c.entering), c.result);
        EXPECT_NEAR(person->GetPos().getX(), c.position.getX(), 0.001f);
        EXPECT_NEAR(person->GetPos().getY(), c.position.getY(), 0.001f);
        EXPECT_NEAR(person->GetPos().getZ(), c.position.getZ(), 0.001f);
        EXPECT_EQ(person->GetFacing(), c.facing);
        if (c.flags[0] == std::string("OffsetOrigin")) {
            // The drawn angle must equal the new facing at once, because easing would show the
            // person turning while already placed.
            EXPECT_EQ(person->m_FacingAngle, float(Facing::FacingToRotation(c.facing))) << "the angle snaps";
        }
        m_Scene.m_People.clear();
    }
    qf::Ref<ZebObject> person = MakePerson("zeb_nobody", Tile(3, 3, 0));
    // Without an object there is no reposition data to read, so both calls answer false instead of
    // following the null pointer.
    EXPECT_FALSE(person->RepositionFromInterestPoint(Tile(0, 1, 0), 1, nullptr, true)) << "no object";
    EXPECT_FALSE(person->GetPositioning().RepositionFromIPOffsetOrigin(Point3(0.0f), 1, nullptr, true));
}

// Reposition has to take the person out of the room it leaves and add it to the one it enters. A
// move inside one room must leave the count at 1, not raise it to 2, and a move to a tile in no
// room must only take away.
TEST_F(Positioning, MovingBetweenRoomsKeepsBothRoomsCountsRight)
{
    const test::ShownLotHouse house(m_World, "HOUSE_TEST");
    const std::shared_ptr<Room> kitchen = test::AddLotRoom(*house, Footprint(0, 0, 0, 4, 4));
    // The footprints start at x = 0 and x = 8 and are four tiles wide, so (9, 1) is in the bedroom
    // and (6, 8) lies outside both.
    const std::shared_ptr<Room> bedroom = test::AddLotRoom(*house, Footprint(0, 8, 0, 4, 4));
    qf::Ref<ZebObject> person = MakePerson("zeb_mover", Tile(6, 8, 0));
    // Each step goes on from where the previous left the person.
    struct Step {
        const char* what;
        Tile to;
        int kitchen;
        int bedroom;
    } steps[] = {
        {"into the kitchen", Tile(1, 1, 0), 1, 0},
        {"within the kitchen", Tile(3, 2, 0), 1, 0},
        {"into the bedroom", Tile(9, 1, 0), 0, 1},
        {"out of the house", Tile(6, 8, 0), 0, 0},
    };
    for (const Step& s : steps) {
        person->Reposition(TileToWorld(s.to), Facing::FACING_Z_POS);
        EXPECT_EQ(person->GetTilePosition(), s.to) << s.what;
        EXPECT_EQ(kitchen->GetZebCount(), s.kitchen) << s.what;
        EXPECT_EQ(bedroom->GetZebCount(), s.bedroom) << s.what;
    }
}

// The point must be less than a tile, 32 units, from the person: 31 is accepted and 32 is not. On
// failure the facing stays unchanged. A pet at a bed takes the opposite of the point's facing, so
// -x becomes +x.
TEST_F(Positioning, FacingAnObjectTakesItsNearbyInterestPointsFacing)
{
    struct Case {
        const char* what;
        const char* personType;
        const char* objectType;
        float apart;
        bool result;
        int facing;
    } cases[] = {
        {"near enough", "OBJECT_ADULT", "OBJECT_TEST_SOFA", 31.0f, true, Facing::FACING_X_NEG},
        {"a tile away is too far", "OBJECT_ADULT", "OBJECT_TEST_SOFA", 32.0f, false, Facing::FACING_Z_POS},
        {"a pet lies in a bed the other way round", "OBJECT_ABSTRACT_PET", "OBJECT_ABSTRACT_BED", 10.0f, true,
         Facing::FACING_X_POS},
        {"a person in a bed", "OBJECT_ADULT", "OBJECT_ABSTRACT_BED", 10.0f, true, Facing::FACING_X_NEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<ZebObject> person = MakePerson("zeb_face", Tile(5, 5, 0), true, nullptr, c.personType);
        person->SetFacingDir(Facing::FACING_Z_POS);
        qf::Ref<MapObject> object(new MapObject(Symbol(c.objectType), Symbol()));
        // The object stands on the +x side of the person, yet a person is expected to face -x: the
        // direction comes from the interest point, not from where the object is.
        object->SetPos(TileToWorld(Tile(6, 5, 0)));
        const Point3 at = person->GetPos();
        object->AddInterestPoint({Point3(at.getX() + c.apart, at.getY(), at.getZ()), Facing::FACING_X_NEG, true});
        EXPECT_EQ(person->SetFacingFromSpecificInterestPoint(object.get(), 0), c.result);
        EXPECT_EQ(person->GetFacing(), c.facing);
        // The object has one point, so index 1 is out of range and must be refused rather than
        // read.
        EXPECT_FALSE(person->SetFacingFromSpecificInterestPoint(object.get(), 1)) << "no such point";
        m_Scene.m_People.clear();
    }
}

// For stairs the points are tried in the order they were added, and the first one near enough
// wins.
TEST_F(Positioning, StairsAreFacedFromTheFirstPointNearEnough)
{
    qf::Ref<ZebObject> person = MakePerson("zeb_climber", Tile(5, 5, 0));
    person->SetFacingDir(Facing::FACING_Z_POS);
    qf::Ref<MapObject> stairs(new MapObject(Symbol("OBJECT_ABSTRACT_STAIRS"), Symbol()));
    const Point3 at = person->GetPos();
    // Two tiles away, so it is passed over although it comes first.
    stairs->AddInterestPoint({Point3(at.getX() + 64.0f, at.getY(), at.getZ()), Facing::FACING_X_POS, true});
    stairs->AddInterestPoint({Point3(at.getX(), at.getY(), at.getZ() + 8.0f), Facing::FACING_Z_NEG, true});
    // This point lies exactly where the person stands, nearer than the second, but the second
    // already matched at 8 units. A search for the nearest would end facing -x instead.
    stairs->AddInterestPoint({at, Facing::FACING_X_NEG, true});
    EXPECT_TRUE(person->SetFacingFromInterestPoint(stairs.get()));
    EXPECT_EQ(person->GetFacing(), Facing::FACING_Z_NEG);

    qf::Ref<MapObject> lamp(new MapObject(Symbol("OBJECT_TEST_LAMP"), Symbol()));
    // The point is as near as can be, so the refusal below comes from the kind of object and not
    // from the distance.
    lamp->AddInterestPoint({at, Facing::FACING_X_NEG, true});
    EXPECT_FALSE(person->SetFacingFromInterestPoint(lamp.get())) << "held by nobody, and no stairs";
    EXPECT_FALSE(person->SetFacingFromInterestPoint(nullptr)) << "no locks either";
}

// The chosen point supplies the tile and the facing. The person arrives fully settled, with the
// drawn angle snapped and the idle animation set, so nothing of the earlier pose carries over. An
// object without points leaves the person where it is.
TEST_F(Positioning, MovingToAnObjectsClosestPointOrNowhere)
{
    qf::Ref<ZebObject> person = MakePerson("zeb_goer", Tile(2, 2, 0));
    person->SetFacingDir(Facing::FACING_Z_POS);
    qf::Ref<MapObject> bare(new MapObject(Symbol("OBJECT_TEST_RUG"), Symbol()));
    bare->SetPos(TileToWorld(Tile(9, 9, 0)));
    person->RepositionToObject(bare.get());
    EXPECT_EQ(person->GetTilePosition(), Tile(2, 2, 0)) << "no interest point: not moved";

    qf::Ref<MapObject> sink(new MapObject(Symbol("OBJECT_TEST_SINK"), Symbol()));
    sink->SetPos(TileToWorld(Tile(9, 9, 0)));
    sink->AddInterestPoint({TileToWorld(Tile(12, 12, 0)), Facing::FACING_X_NEG, true});
    // Added second but nearer to both the person and the sink, so the order of the points cannot
    // be what selects it.
    sink->AddInterestPoint({TileToWorld(Tile(9, 8, 0)), Facing::FACING_Z_POS, true});
    // An angle that matches no facing, so the 0 expected below can only come from the snap to +z.
    person->m_FacingAngle = 33.0f;
    person->RepositionToObject(sink.get());
    EXPECT_EQ(person->GetTilePosition(), Tile(9, 8, 0));
    EXPECT_EQ(person->GetFacing(), Facing::FACING_Z_POS);
    EXPECT_EQ(person->m_FacingAngle, 0.0f);
    EXPECT_EQ(person->m_CurrentAnim, Symbol(ANIM_IDLE));
}

// Nearest means the nearest ring, not the straight distance: with only (8, 8) blocked the answer
// is the corner (7, 7), although (7, 8) is closer. Within a ring x runs faster than z, so (8, 7)
// follows (7, 7).
TEST_F(Positioning, SnappingFindsTheNearestFreeTileWithinThreeRings)
{
    struct Case {
        const char* what;
        // How far the blocked square reaches from (8, 8). At -1 the loops below run zero times and
        // nothing is blocked. At 2 the square covers 6 to 10, so the third ring's corner (5, 5) is
        // free. At 3 it covers 5 to 11, the whole search area, and the person keeps its blocked
        // tile.
        int blockedRadius;
        bool someoneOnTheFirst;
        Tile expected;
    } cases[] = {
        {"already free", -1, false, Tile(8, 8, 0)},
        {"its own tile blocked", 0, false, Tile(7, 7, 0)},
        {"someone stands on the nearest", 0, true, Tile(8, 7, 0)},
        {"two rings blocked", 2, false, Tile(5, 5, 0)},
        {"more than three rings blocked: it stays", 3, false, Tile(8, 8, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        for (int z = 8 - c.blockedRadius; z <= 8 + c.blockedRadius; ++z)
            for (int x = 8 - c.blockedRadius; x <= 8 + c.blockedRadius; ++x)
                m_World.SetAttribute(Tile(x, z, 0), ZebWorld::kAttributeBlocked);
        if (c.someoneOnTheFirst)
            m_World.SetAttribute(Tile(7, 7, 0), 0x1000u);
        qf::Ref<ZebObject> person = MakePerson("zeb_snapper", Tile(8, 8, 0));
        person->SetFacingDir(Facing::FACING_X_NEG);
        person->SnapToWalkableLocation();
        EXPECT_EQ(person->GetTilePosition(), c.expected);
        // Snapping changes the place only; the facing survives in every case, moved or not.
        EXPECT_EQ(person->GetFacing(), Facing::FACING_X_NEG);
        m_Scene.m_People.clear();
    }
}

} // namespace
} // namespace qf::app::test
