// The object placement state on the test lot, driven by pointer scripts and
// the arc tool's buttons: set-up, taps that miss, switching targets, drags
// that snap to the same place, turns on walls, suspension, a second finger.
#include "SceneGameObjectEditTestLot.h"

#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/actions/ActionMoveObject.h"
#include "buildmode/live/InvalidatingHighlight.h"
#include "buildmode/live/states/StatePlacement.h"
#include "goals/live/GoalKeeper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// The scene's keeper, for which the hand-washing lesson is still to come.
class HandWashingNotLearnt final : public GoalKeeper {
public:
    using GoalKeeper::GoalKeeper;
    bool IsCompleted(const Symbol& goal) const override
    {
        return goal != Symbol("GOAL_WASHHANDSINSINK") && GoalKeeper::IsCompleted(goal);
    }
};

constexpr int kPress = 0;
constexpr int kMove = 1;
constexpr int kRelease = 2;

class StatePlacementTest : public SceneGameObjectEditTestLot<> {
protected:
    void SetUp() override
    {
        SceneGameObjectEditTestLot::SetUp();
        if (HasFatalFailure())
            return;
        m_Table->SetFlag(ObjectType::BuildSelectable);
        m_Table->SetInView(true);
    }

    // A placed object that stands on the lot, the history left empty.
    MapObject* Existing(const char* type, const Tile& tile, int facing = 0)
    {
        MapObject* object = Add(type, tile, facing);
        BuildMode::SetValidStateInternal(object, false, false);
        History()->Clear();
        return object;
    }
    StatePlacement* Place(MapObject* object)
    {
        auto* state = new StatePlacement(Mode(), object);
        Mode()->PushState(state);
        return state;
    }
    // The pointer's events at the centre of the tile (or a world point).
    void Pointer(int type, const Tile& tile, bool second = false)
    {
        Mode()->ProcessInput(type, TapAt(ScreenOf(TileCentre(tile)), second));
    }
    void Tap(const Tile& tile)
    {
        Pointer(kPress, tile);
        Pointer(kRelease, tile);
    }
    bool Played(const char* event) const
    {
        return std::any_of(m_Sounds.m_Played.begin(), m_Sounds.m_Played.end(),
                           [event](const sound::RecordingSoundManager::PlayedSound& played) {
                               return std::string(played.m_Event.c_str()) == event;
                           });
    }
    // Runs the controller until the state has gone.
    void Settle() { Mode()->Update(16); }
};

TEST_F(StatePlacementTest, ANewObjectIsMadeOnTheFirstExposureAtAFreeTileAndTheToolKnowsItIsNew)
{
    Stock().SetQuantity(Symbol("OBJECT_EDITTEST_CHAIR"), 1);
    for (bool fromInventory : {false, true}) {
        SCOPED_TRACE(fromInventory);
        StatePlacement* state = Buy("OBJECT_EDITTEST_CHAIR", fromInventory);
        MapObject* chair = state->GetTarget();
        ASSERT_NE(chair, nullptr);
        EXPECT_FALSE(Invalid(*chair));
        EXPECT_TRUE(chair->GetRuntimeFlag(BuildMode::kFlagValidPlacement));
        EXPECT_EQ(state->GetTile(), TileOf(*chair));
        ASSERT_NE(state->GetArcTool(), nullptr);
        EXPECT_TRUE(state->GetArcTool()->IsNewObject());
        EXPECT_EQ(state->GetArcTool()->IsFromInventory(), fromInventory);
        EXPECT_EQ(History()->GetPerformedCount(), 1u);
        EXPECT_TRUE(state->PreventExit());
        // Suspension takes the unconfirmed object back.
        Mode()->OnAppSuspension();
        Settle();
        Land();
        EXPECT_EQ(Mode()->CurrentState() == state, false);
        EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_CHAIR").empty());
        EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_CHAIR")), 1);
    }
}

TEST_F(StatePlacementTest, NothingToPlaceEndsTheStateWithoutARing)
{
    // A type the game does not know, and no object at all.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        StatePlacement* state = which == 0 ? Buy("OBJECT_EDITTEST_UNKNOWN") : Place(nullptr);
        EXPECT_EQ(state->GetTarget(), nullptr);
        EXPECT_EQ(state->GetArcTool(), nullptr);
        Pointer(kPress, kFree);
        Pointer(kRelease, kFree);
        Settle();
        EXPECT_EQ(Mode()->GetStateCount(), 1u);
    }
    EXPECT_EQ(History()->GetStepCount(), 0u);
}

TEST_F(StatePlacementTest, TheViewedStoreyFollowsTheTargetAndALockedBasinIsNotTaken)
{
    MapObject* upstairs = Existing("OBJECT_EDITTEST_CHAIR", Tile(4, 1, 1));
    ASSERT_NE(upstairs, nullptr);
    ASSERT_EQ(m_World->GetCurrentFloor(), 0);
    StatePlacement* state = Place(upstairs);
    EXPECT_EQ(state->GetTarget(), upstairs);
    EXPECT_EQ(m_World->GetCurrentFloor(), 1);
    state->OnArcToolConfirm();
    Settle();

    // A goal that never waited counts as done, so the keeper is told it is not.
    m_Scene->SetGoalKeeper(std::make_unique<HandWashingNotLearnt>(m_Save));
    MapObject* basin = Existing("OBJECT_EDITTEST_BASIN", kFree);
    ASSERT_NE(basin, nullptr);
    state = Place(basin);
    EXPECT_EQ(state->GetTarget(), nullptr);
    EXPECT_FALSE(Tinted(*basin));
    Settle();
    EXPECT_EQ(Mode()->GetStateCount(), 1u);
}

TEST_F(StatePlacementTest, ATapOnFreeGroundBringsTheObjectsCentreThereInOneStep)
{
    MapObject* sofa = Existing("OBJECT_EDITTEST_SOFA", Tile(3, 4, 0));
    ASSERT_NE(sofa, nullptr);
    StatePlacement* state = Place(sofa);
    ASSERT_EQ(state->GetTarget(), sofa);
    Tap(Tile(8, 1, 0));
    EXPECT_EQ(WorldToTile(sofa->GetCentrePosition()), Tile(8, 1, 0));
    EXPECT_EQ(History()->GetPerformedCount(), 1u);
    EXPECT_TRUE(Played("sound/ui/buildbuy/itemmove"));
}

TEST_F(StatePlacementTest, ATapOnAnotherObjectSwitchesOnlyFromAValidObjectThatWasNotJustBought)
{
    // An existing object that stands validly: the table becomes the target,
    // and the chair loses its tint.
    MapObject* chair = Existing("OBJECT_EDITTEST_CHAIR", kFree);
    StatePlacement* state = Place(chair);
    ASSERT_TRUE(Tinted(*chair));
    Tap(kTable);
    EXPECT_EQ(state->GetTarget(), m_Table);
    EXPECT_FALSE(Tinted(*chair));
    state->OnArcToolConfirm();
    Settle();

    // The same chair standing invalidly keeps the target.
    History()->PushAction(new ActionMoveObject(Mode(), chair, Tile(3, 8, 0), 0));
    History()->Clear();
    ASSERT_TRUE(Invalid(*chair));
    state = Place(chair);
    Tap(kTable);
    EXPECT_EQ(state->GetTarget(), chair);
    state->OnArcToolConfirm();
    Settle();

    // A new one, just bought, too.
    state = Buy("OBJECT_EDITTEST_LAMP");
    MapObject* lamp = state->GetTarget();
    ASSERT_NE(lamp, nullptr);
    const Tile at = TileOf(*lamp);
    Tap(kTable);
    EXPECT_EQ(state->GetTarget(), lamp);
    EXPECT_EQ(TileOf(*lamp), at);
}

TEST_F(StatePlacementTest, ADragPushesOneStepPerNewTileAndNoneWhileTheTileStaysTheSame)
{
    MapObject* chair = Existing("OBJECT_EDITTEST_CHAIR", kFree);
    StatePlacement* state = Place(chair);
    Pointer(kPress, kFree);
    EXPECT_TRUE(state->IsDraggingTarget());
    // Over the same tile: nothing.
    Mode()->ProcessInput(kMove, TapAt(ScreenOf(TileCentre(kFree) + Vectormath::Aos::Vector3(5.0f, 0.0f, 5.0f))));
    Pointer(kMove, kFree);
    EXPECT_EQ(History()->GetPerformedCount(), 0u);
    Pointer(kMove, Tile(4, 2, 0));
    Pointer(kMove, Tile(4, 2, 0));
    Pointer(kMove, Tile(3, 3, 0));
    Pointer(kRelease, Tile(3, 3, 0));
    EXPECT_EQ(History()->GetPerformedCount(), 2u);
    EXPECT_EQ(TileOf(*chair), Tile(3, 3, 0));
    EXPECT_TRUE(Played("sound/ui/buildbuy/itemmove"));
}

TEST_F(StatePlacementTest, ASecondFingerIsIgnored)
{
    MapObject* chair = Existing("OBJECT_EDITTEST_CHAIR", kFree);
    Place(chair);
    GameInputEventArg second = TapAt(ScreenOf(TileCentre(kFree)));
    second.m_Tracks[0].m_Id = 1;
    Mode()->ProcessInput(kPress, second);
    second = TapAt(ScreenOf(TileCentre(Tile(1, 1, 0))));
    second.m_Tracks[0].m_Id = 1;
    Mode()->ProcessInput(kMove, second);
    Mode()->ProcessInput(kRelease, second);
    EXPECT_EQ(TileOf(*chair), kFree);
    EXPECT_EQ(History()->GetStepCount(), 0u);
}

TEST_F(StatePlacementTest, AWallObjectThatFitsNoWallKeepsExactlyOneTurn)
{
    // Over the pool's water, far from any wall.
    MapObject* painting = Add("OBJECT_EDITTEST_PAINTING", Tile(3, 8, 0));
    History()->Clear();
    ASSERT_NE(painting, nullptr);
    ASSERT_TRUE(Type("OBJECT_EDITTEST_PAINTING")->ObjectRotatesOnWall());
    StatePlacement* state = Place(painting);
    ASSERT_TRUE(Invalid(*painting));
    state->OnArcToolRotate();
    EXPECT_EQ(History()->GetPerformedCount(), 1u);
    EXPECT_EQ(painting->GetFacing(), 1);
    EXPECT_TRUE(Invalid(*painting));
}

TEST_F(StatePlacementTest, StairsBlockedFromAboveHighlightWhatBlocksThemAndTheTutorialShowsOnce)
{
    // A chair on the upper storey over room A, and stairs under it.
    // Only the one over the stairs blocks them, not its neighbour.
    MapObject* above = Add("OBJECT_EDITTEST_CHAIR", Tile(4, 1, 1));
    Add("OBJECT_EDITTEST_CHAIR", Tile(5, 1, 1));
    MapObject* stairs = Add("OBJECT_EDITTEST_STAIRS", Tile(4, 1, 0));
    ASSERT_NE(above, nullptr);
    ASSERT_NE(stairs, nullptr);
    ASSERT_EQ(stairs->GetFootprint().m_FloorCount, 2);
    History()->Clear();
    ASSERT_TRUE(Invalid(*stairs));
    const Symbol tutorial("TUTORIAL_PLACEMENT_MULTILEVEL");
    ASSERT_FALSE(m_Save->IsTutorialDisabled(tutorial));

    StatePlacement* state = Place(stairs);
    ASSERT_EQ(state->GetInvalidatingHighlights().size(), 1u);
    EXPECT_EQ(state->GetInvalidatingHighlights()[0]->GetObject(), above);
    EXPECT_TRUE(m_Save->IsTutorialDisabled(tutorial));
    // The highlight pulses with the state's clock.
    Mode()->Update(250);
    Mode()->Update(250);

    // Moved to where nothing stands above, nothing pulses.
    Pointer(kPress, Tile(4, 1, 0));
    Pointer(kMove, Tile(1, 4, 0));
    Pointer(kRelease, Tile(1, 4, 0));
    EXPECT_EQ(TileOf(*stairs), Tile(1, 4, 0));
    EXPECT_TRUE(state->GetInvalidatingHighlights().empty());
}

TEST_F(StatePlacementTest, AStoredItemBeingPlacedReturnsToTheInventoryWhenTheSceneEndsInBuildMode)
{
    Stock().SetQuantity(Symbol("OBJECT_EDITTEST_LAMP"), 1);
    StatePlacement* state = Buy("OBJECT_EDITTEST_LAMP", true);
    ASSERT_NE(state->GetTarget(), nullptr);
    ASSERT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_LAMP")), 0);
    // The scene goes with build mode still on and the lamp not yet placed.
    m_Layer.reset();
    m_Scene.reset();
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_LAMP")), 1);
}

TEST_F(StatePlacementTest, SuspendingPutsAnExistingObjectBackAndStoresItWhenThatPlaceIsInvalidToo)
{
    struct Case {
        const char* what;
        Tile start;
        bool stored;
    } cases[] = {
        {"from a valid place", kFree, false},
        {"from the pool's water", Tile(3, 8, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stock().SetQuantity(Symbol("OBJECT_EDITTEST_CHAIR"), 0);
        MapObject* chair = Add("OBJECT_EDITTEST_CHAIR", c.start);
        ASSERT_NE(chair, nullptr);
        History()->Clear();
        Place(chair);
        Pointer(kPress, c.start);
        Pointer(kMove, Tile(1, 1, 0));
        Pointer(kMove, Tile(1, 3, 0));
        Pointer(kRelease, Tile(1, 3, 0));
        ASSERT_EQ(TileOf(*chair), Tile(1, 3, 0));
        Mode()->OnAppSuspension();
        Settle();
        Land();
        EXPECT_EQ(Mode()->GetStateCount(), 1u);
        if (c.stored) {
            EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_CHAIR").empty());
            EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_CHAIR")), 1);
        } else {
            ASSERT_EQ(Only("OBJECT_EDITTEST_CHAIR"), chair);
            EXPECT_EQ(TileOf(*chair), c.start);
            History()->PushAction(new ActionAddRemoveObject(Mode(), chair, false));
            History()->Clear();
        }
    }
}

} // namespace
} // namespace qf::app::test
