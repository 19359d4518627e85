// The room and storey tools on the test lot: which walls get handles, where
// a grabbed wall moves, a new room dragged out from a still press, the arc
// tool's cost, cancel and sale, the reasons a room cannot be sold, and the
// storey handles with an addition taken back.
#include "SceneGameObjectEditTestLot.h"

#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/HouseEditFootprint.h"
#include "buildmode/live/actions/ActionAddRoom.h"
#include "buildmode/live/actions/ActionRemoveRoom.h"
#include "buildmode/live/actions/ActionResizeRoom.h"
#include "buildmode/live/states/StateAddFloor.h"
#include "buildmode/live/states/StateAddRoom.h"
#include "buildmode/live/states/StateConstruction.h"
#include "buildmode/live/states/StateFloorConstruction.h"
#include "buildmode/live/states/StateResize.h"
#include "house/live/RoomWall.h"
#include "qf/Timestep.h"
#include "savegame/BuyCategory.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// These tests push a build-mode tool onto the mode's stack of states and drive it with scripted
// pointer events and frames, or by calling its handlers directly. They then read back the house,
// the edit history and the price held by the arc tool. An edit shows in the house before it is
// confirmed, so the checks look at the room or storey first and at the cancel or confirm
// afterwards. The fixture's helpers find walls and handles, and several tests change the house
// first to set up the case they need.
constexpr int kToolPress = 0;
constexpr int kToolMove = 1;
constexpr int kToolRelease = 2;

// Tile takes x, z and storey; Footprint takes storey, low x, low z and two sizes. Footprint(0, -6,
// -6, 3, 3) therefore covers x and z from -6 to -4 on the ground floor, with tile (-5, -5, 0) in
// its middle.
class ConstructionTest : public SceneGameObjectEditTestLot<> {
protected:
    // Hands back the typed pointer so a test can go on calling the tool. Tests don't delete it: a
    // state ends through PopState or by itself, and after that its pointer is just compared, not
    // followed.
    template <class T>
    T* Push(T* state)
    {
        Mode()->PushState(state);
        return state;
    }
    std::shared_ptr<RoomWall> WallAt(const Tile& a, const Tile& b) const
    {
        // A wall is stored with a first and a second corner, so both orders are tried and callers
        // need not know which corner comes first. The result is null when neither order finds one.
        const std::shared_ptr<RoomWall> wall = LotWall(a, b);
        return wall ? wall : LotWall(b, a);
    }
    // The handle of the tool that moves the wall; null when it has none.
    static const BuildModeMesh* HandleOf(const StateConstruction& tool, const std::shared_ptr<RoomWall>& wall)
    {
        for (const std::shared_ptr<BuildModeMesh>& mesh : tool.GetMeshes())
            if (tool.GetHandleWall(mesh.get()) == wall)
                return mesh.get();
        return nullptr;
    }
    // A tap on the storey tool's handle that adds a storey.
    static void PressAddStorey(StateFloorConstruction& tool)
    {
        // The handles must exist before they can be searched, and no frame has to run for that.
        tool.CreateMeshes();
        std::shared_ptr<BuildModeMesh> add;
        // Of several add handles the last one found is kept, as they are interchangeable here. The
        // shared pointer keeps the mesh alive even if the tool rebuilds its list while handling
        // the tap.
        for (const std::shared_ptr<BuildModeMesh>& mesh : tool.GetMeshes())
            if (tool.GetHandleKind(mesh.get()) == StateFloorConstruction::kHandleAdd)
                add = mesh;
        // A failed ASSERT leaves this helper but not the test that called it, so callers check for
        // themselves that a StateAddFloor is on top.
        ASSERT_NE(add, nullptr);
        tool.OnMeshSelected(add);
        tool.OnRegionSelected(Tile(0, 0, 0));
    }
    // A room of the house, as a player could have built it.
    std::shared_ptr<Room> BuildRoom(const Footprint& footprint)
    {
        return m_House->AddRoom(footprint, Symbol(), Symbol(), true);
    }
};

using StateConstructionTest = ConstructionTest;
using StateAddRoomTest = ConstructionTest;
using StateResizeTest = ConstructionTest;
using StateFloorConstructionTest = ConstructionTest;

TEST_F(StateConstructionTest, HandlesGoOnWallsWithOrdinaryCornersAndThePlanShowsTheStoreyBelow)
{
    auto* tool = Push(new StateConstruction(Mode()));
    // Pushing the tool and running one frame is enough to give it handles. Further down
    // CreateMeshes is called directly, because the house or the viewed storey has changed since.
    Frame();
    EXPECT_NE(HandleOf(*tool, WallAt(Tile(0, 0, 0), Tile(0, 6, 0))), nullptr);
    EXPECT_NE(HandleOf(*tool, m_BetweenRooms), nullptr);
    // The ground floor has no storey below it, so there is no plan to draw.
    EXPECT_TRUE(tool->GetFloorPlanMeshes().empty());

    // A room against half of room A's west wall: the wall now ends at a
    // T-junction, where room A's side runs straight on; neither half moves.
    BuildRoom(Footprint(0, -3, 0, 3, 3));
    // The new room spans z 0 to 3 along room A's west side, which ran from z 0 to 6. The lookups
    // below therefore ask for two walls, 0 to 3 and 3 to 6.
    tool->CreateMeshes();
    EXPECT_EQ(HandleOf(*tool, WallAt(Tile(0, 0, 0), Tile(0, 3, 0))), nullptr);
    EXPECT_EQ(HandleOf(*tool, WallAt(Tile(0, 3, 0), Tile(0, 6, 0))), nullptr);
    EXPECT_NE(HandleOf(*tool, WallAt(Tile(-3, 0, 0), Tile(-3, 3, 0))), nullptr);

    // Upstairs: no walls there to move, and the ground floor's walls with a
    // room as the plan.
    m_World->SetCurrentFloor(1);
    tool->CreateMeshes();
    EXPECT_TRUE(tool->GetMeshes().empty());
    // Counts a wall once even when it has rooms on both sides, and leaves out one with no room on
    // either side, such as a free-standing wall.
    size_t groundWalls = 0;
    for (const std::shared_ptr<RoomWall>& wall : m_House->GetWalls())
        groundWalls += wall->GetFloor() == 0 && (wall->GetRoom(0) || wall->GetRoom(1)) ? 1 : 0;
    // Without this the size check below would also pass with no walls and no plan meshes.
    EXPECT_GT(groundWalls, 0u);
    EXPECT_EQ(tool->GetFloorPlanMeshes().size(), groundWalls);
}

TEST_F(StateConstructionTest, ARoomCannotBeSoldWithAZebInItOrARoomOnTopAndItsReasonSaysWhich)
{
    BuildRoom(Footprint(0, -6, -6, 3, 3));
    auto* tool = Push(new StateConstruction(Mode()));
    struct Case {
        const char* what;
        Tile tile;
        const char* reason;
    } cases[] = {
        {"an empty room", Tile(-5, -5, 0), ""},
        {"room A, the baby in it", kRoomA, "STRING_CANT_SELL_ROOM_ZEB_PRESENT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tile is passed in this call alone; CanSellRoom and CantSellReason take no argument
        // and answer for the region found here. It has to come first, and again for a different
        // tile.
        ASSERT_TRUE(tool->IsExistingRegion(c.tile));
        // An empty reason in the table stands for a room that can be sold, so one column gives
        // both expectations.
        EXPECT_EQ(tool->CanSellRoom(), std::string(c.reason).empty());
        EXPECT_STREQ(tool->CantSellReason().c_str(), c.reason);
    }
    // A room upstairs stands on the new one.
    BuildRoom(Footprint(1, -6, -6, 3, 3));
    // The same ground-floor room that could be sold in the first case is asked about again, now
    // with a room of the same footprint one storey up.
    ASSERT_TRUE(tool->IsExistingRegion(Tile(-5, -5, 0)));
    EXPECT_FALSE(tool->CanSellRoom());
    EXPECT_STREQ(tool->CantSellReason().c_str(), "STRING_CANT_SELL_ROOM_LOAD_BEARING");
    EXPECT_FALSE(tool->IsExistingRegion(Tile(-9, -9, 0)));
}

// A sale is final: the room goes at once, the tool closes, and neither the
// next touch, a suspension nor leaving the tool brings it back.
TEST_F(StateConstructionTest, ASoldRoomGoesAtOnceAndNothingUndoesIt)
{
    BuildRoom(Footprint(0, -6, -6, 3, 3));
    // Clears the history so that the last step found after the sale can't be one left from the
    // setup.
    History()->Clear();
    auto* tool = Push(new StateConstruction(Mode()));
    Frame();
    ASSERT_TRUE(tool->IsExistingRegion(Tile(-5, -5, 0)));
    tool->OnRegionSelected(Tile(-5, -5, 0));
    ASSERT_NE(tool->GetArcTool(), nullptr);
    ASSERT_TRUE(tool->GetArcTool()->HasHouseTarget());
    // Nine tiles at 10: half of 90 back.
    EXPECT_EQ(tool->GetArcTool()->GetHouseTarget().m_Cost, Coins(45));
    tool->GetArcTool()->DeleteHouseTarget();
    EXPECT_EQ(m_House->GetRoomAt(Tile(-5, -5, 0)), nullptr);
    // The sale still leaves a step in the history. The touches, suspension and pop that follow
    // give it chances to be undone, and the final check shows that none of them did.
    ASSERT_NE(dynamic_cast<ActionRemoveRoom*>(History()->GetLastStep()), nullptr);

    Pointer(kToolPress, kOpenGround);
    Pointer(kToolRelease, kOpenGround);
    Frame();
    Mode()->OnAppSuspension();
    Frame();
    Mode()->PopState();
    Frame();
    EXPECT_EQ(m_House->GetRoomAt(Tile(-5, -5, 0)), nullptr);
}

TEST_F(StateAddRoomTest, AStillPressOnGrassDragsOutARoomThatIsAddedAndTakenBackByCancel)
{
    Push(new StateConstruction(Mode()));
    Frame();
    // The count of rooms before the drag, kept as text; the last line of the test turns the new
    // count into text as well to compare them.
    const std::string before = std::to_string(m_House->GetRooms().size());
    // Released after 80 ms nothing starts; held past 100 ms a room does.
    Pointer(kToolPress, Tile(-5, -5, 0));
    Frame(80);
    Pointer(kToolRelease, Tile(-5, -5, 0));
    // This brings the time since the press to 120 ms, past the limit of 100. A press whose clock
    // kept running after its release would start a room here.
    Frame(40);
    // One state was there before the construction tool was pushed, so two means that no drag has
    // begun.
    EXPECT_EQ(Mode()->GetStateCount(), 2u);
    Pointer(kToolPress, Tile(-5, -5, 0));
    Frame(120);
    auto* drag = dynamic_cast<StateAddRoom*>(Mode()->CurrentState());
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drag->GetMesh(), nullptr);
    Pointer(kToolMove, Tile(-7, -2, 0));
    Frame();
    // The press at (-5, -5) and the move to (-7, -2) are opposite corners, both included. X runs
    // from -7 to -5, a width of 3, and z from -5 to -2, a depth of 4. The low x comes from the
    // finger and the low z from the press.
    EXPECT_EQ(drag->GetRectangle().m_X, -7);
    EXPECT_EQ(drag->GetRectangle().m_Width, 3);
    EXPECT_EQ(drag->GetRectangle().m_Z, -5);
    EXPECT_EQ(drag->GetRectangle().m_Depth, 4);
    Pointer(kToolRelease, Tile(-7, -2, 0));
    // The release alone puts the room in the house as a history step; the arc tool then waits for
    // a confirm or a cancel.
    ASSERT_NE(dynamic_cast<ActionAddRoom*>(History()->GetLastStep()), nullptr);
    ASSERT_NE(drag->GetArcTool(), nullptr);
    // Twelve tiles at 10, the step the confirm would charge.
    EXPECT_EQ(drag->GetArcTool()->GetHouseTarget().m_Cost, Coins(120));
    EXPECT_NE(m_House->GetRoomAt(Tile(-6, -3, 0)), nullptr);
    EXPECT_TRUE(drag->GetArcTool()->GetHouseTarget().m_CheckGoals != nullptr);

    drag->GetArcTool()->OnCancel();
    Frame();
    Frame();
    // The drag state has closed and the construction tool is on top again, over the state that was
    // there first.
    EXPECT_EQ(Mode()->GetStateCount(), 2u);
    EXPECT_EQ(m_House->GetRoomAt(Tile(-6, -3, 0)), nullptr);
    EXPECT_EQ(std::to_string(m_House->GetRooms().size()), before);
}

TEST_F(StateAddRoomTest, NoRoomStartsOnRoomFloorAndItsReleaseEndsTheDrag)
{
    // The state is made directly on a tile inside room A, without the long press. It gets no mesh,
    // and its release must leave the history untouched.
    auto* drag = Push(new StateAddRoom(Mode(), kRoomA));
    EXPECT_EQ(drag->GetMesh(), nullptr);
    Pointer(kToolRelease, kRoomA);
    Frame();
    EXPECT_NE(Mode()->CurrentState(), static_cast<BuildModeState*>(drag));
    EXPECT_EQ(History()->GetStepCount(), 0u);
}

TEST_F(StateResizeTest, TheGrabbedWallIsTheSideOfEachRoomWhereItStands)
{
    const std::shared_ptr<RoomWall> west = WallAt(Tile(0, 0, 0), Tile(0, 6, 0));
    const std::shared_ptr<RoomWall> east = WallAt(Tile(12, 0, 0), Tile(12, 6, 0));
    // The two expected sides are for rooms A and B. The value -1 is no side at all and marks a
    // room that the wall does not belong to.
    struct Case {
        const char* what;
        std::shared_ptr<RoomWall> wall;
        StateResizeConstruction::DRAG_WALL roomA;
        StateResizeConstruction::DRAG_WALL roomB;
    } cases[] = {
        {"room A's west wall", west, StateResizeConstruction::DRAG_WALL_LOW_X, StateResizeConstruction::DRAG_WALL(-1)},
        {"room B's east wall", east, StateResizeConstruction::DRAG_WALL(-1), StateResizeConstruction::DRAG_WALL_HIGH_X},
        {"the wall between them", m_BetweenRooms, StateResizeConstruction::DRAG_WALL_HIGH_X,
         StateResizeConstruction::DRAG_WALL_LOW_X},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.wall, nullptr);
        auto* drag = Push(new StateResize(Mode(), c.wall));
        EXPECT_TRUE(drag->IsDragAlongX());
        // Which side holds which room is not fixed, so the expectation is chosen by the room found
        // there. A side with neither room must be null, as beyond the west and east walls.
        for (int side = 0; side < 2; ++side) {
            if (drag->GetRoom(side) == m_RoomA)
                EXPECT_EQ(drag->GetDragWall(side), c.roomA);
            else if (drag->GetRoom(side) == m_RoomB)
                EXPECT_EQ(drag->GetDragWall(side), c.roomB);
            else
                EXPECT_EQ(drag->GetRoom(side), nullptr);
        }
        Mode()->PopState();
    }
}

TEST_F(StateResizeTest, AWallDraggedOutwardIsMovedAtThePriceRiseAndReleasedInPlaceDoesNothing)
{
    const std::shared_ptr<RoomWall> west = WallAt(Tile(0, 0, 0), Tile(0, 6, 0));
    ASSERT_NE(west, nullptr);
    auto* still = Push(new StateResize(Mode(), west));
    // The wall stands at x 0 and the pointer is released at x 0, so there is no offset and the
    // tool ends without a history step.
    Pointer(kToolRelease, Tile(0, 3, 0));
    Frame();
    EXPECT_NE(Mode()->CurrentState(), static_cast<BuildModeState*>(still));
    EXPECT_EQ(History()->GetStepCount(), 0u);

    auto* drag = Push(new StateResize(Mode(), west));
    Pointer(kToolMove, Tile(-2, 3, 0));
    Frame();
    // The wall runs along z and so moves along x alone: from x 0 to the finger's -2.
    EXPECT_EQ(drag->GetOffsetX(), -2);
    EXPECT_EQ(drag->GetOffsetZ(), 0);
    EXPECT_TRUE(drag->HasValidFootprint());
    Pointer(kToolRelease, Tile(-2, 3, 0));
    ASSERT_NE(dynamic_cast<ActionResizeRoom*>(History()->GetLastStep()), nullptr);
    ASSERT_NE(drag->GetArcTool(), nullptr);
    // The wall is 6 long and moves out by 2, which adds 12 tiles at 10. The room's earlier tiles
    // are not charged again.
    EXPECT_EQ(drag->GetArcTool()->GetHouseTarget().m_Cost, Coins(120));
    // The widened room is looked up at the end of the house's list, so its place there should not
    // be assumed to stay the same after a resize.
    EXPECT_EQ(m_House->GetRoomAt(Tile(-2, 3, 0)), m_House->GetRooms().back());
}

// Room B still stands here, and a later test shows that no storey fits over it. The add handle is
// shown all the same, so seeing it does not mean that the addition will succeed.
TEST_F(StateFloorConstructionTest, HandlesAddWhileAStoreyMayBeBuiltAndRemoveAboveTheGroundFloor)
{
    struct Case {
        const char* what;
        int32_t storeys;
        bool add;
        bool remove;
    } cases[] = {
        {"one storey", 1, true, false},
        {"two storeys", 2, true, true},
        {"three storeys, the last the data prices", 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_House->GetRecord()->SetFloors(c.storeys);
        // The top storey has index storeys - 1 and gets a room of its own. Rooms from earlier
        // cases stay, so the third case has one on both upper storeys.
        if (c.storeys > 1)
            BuildRoom(Footprint(c.storeys - 1, 0, 0, 6, 6));
        auto* tool = Push(new StateFloorConstruction(Mode()));
        tool->CreateMeshes();
        // Indexed by handle kind, so it needs a slot for whatever GetHandleKind returns.
        int kinds[3] = {0, 0, 0};
        for (const std::shared_ptr<BuildModeMesh>& mesh : tool->GetMeshes())
            ++kinds[tool->GetHandleKind(mesh.get())];
        EXPECT_EQ(kinds[StateFloorConstruction::kHandleNone], 0);
        EXPECT_EQ(kinds[StateFloorConstruction::kHandleAdd] > 0, c.add);
        EXPECT_EQ(kinds[StateFloorConstruction::kHandleRemove] > 0, c.remove);
        // Where both kinds are offered they come in equal numbers.
        if (c.add && c.remove) {
            EXPECT_EQ(kinds[StateFloorConstruction::kHandleAdd], kinds[StateFloorConstruction::kHandleRemove]);
        }
        Mode()->PopState();
    }
}

TEST_F(StateFloorConstructionTest, TheTopStoreyCannotBeSoldWhileSomeoneStandsOnIt)
{
    BuildRoom(Footprint(1, 0, 0, 6, 6));
    auto* tool = Push(new StateFloorConstruction(Mode()));
    EXPECT_TRUE(tool->CanSellFloor());
    EXPECT_STREQ(tool->CantSellReason().c_str(), "");
    // The third number of the tile is the storey, so the baby now stands in the upstairs room. The
    // same storey could be sold a moment earlier, when it was empty.
    m_Scene->PlaceLoadedZeb(*Zeb("BABY"), TileCentre(Tile(2, 2, 1)), 0, nullptr);
    EXPECT_FALSE(tool->CanSellFloor());
    EXPECT_STREQ(tool->CantSellReason().c_str(), "STRING_CANT_SELL_FLOOR_ZEB_PRESENT");
}

TEST_F(StateFloorConstructionTest, AnAddedStoreyShowsItsPriceAndCancellingTakesItAndTheViewBack)
{
    m_House->GetRecord()->SetFloors(1);
    m_World->SetCurrentFloor(0);
    auto* tool = Push(new StateFloorConstruction(Mode()));
    const auto pressAdd = [&] { PressAddStorey(*tool); };
    // Room B reaches past the lot's edge, so no storey fits over the house:
    // the addition opens no tool and waits until it is ended.
    pressAdd();
    auto* waiting = dynamic_cast<StateAddFloor*>(Mode()->CurrentState());
    ASSERT_NE(waiting, nullptr);
    Frame();
    EXPECT_EQ(Mode()->CurrentState(), static_cast<BuildModeState*>(waiting));
    EXPECT_EQ(waiting->GetArcTool(), nullptr);
    EXPECT_EQ(m_House->GetRecord()->GetFloors(), 1);
    // The waiting state does not end by itself, so the test pops it before trying again.
    Mode()->PopState();

    // With room B gone, what is left of the house lies within the lot and the same tap succeeds.
    m_House->RemoveRoom(m_RoomB, true);
    pressAdd();
    auto* adding = dynamic_cast<StateAddFloor*>(Mode()->CurrentState());
    ASSERT_NE(adding, nullptr);
    ASSERT_NE(adding->GetArcTool(), nullptr);
    EXPECT_EQ(m_House->GetRecord()->GetFloors(), 2);
    // Storeys are counted from 0, so 1 is the new second storey: the view follows the addition
    // before it is confirmed.
    EXPECT_EQ(m_World->GetCurrentFloor(), 1);
    EXPECT_EQ(adding->GetArcTool()->GetHouseTarget().m_Cost, Coins(5000));
    // Shown again with its tool open, it adds no second storey.
    adding->OnExpose();
    EXPECT_EQ(m_House->GetRecord()->GetFloors(), 2);
    // The one step is the successful addition; the attempt that did not fit left none.
    EXPECT_EQ(History()->GetStepCount(), 1u);

    adding->GetArcTool()->OnCancel();
    Frame();
    Frame();
    EXPECT_EQ(Mode()->CurrentState(), static_cast<BuildModeState*>(tool));
    EXPECT_EQ(m_House->GetRecord()->GetFloors(), 1);
    EXPECT_EQ(m_World->GetCurrentFloor(), 0);
}

TEST_F(StateFloorConstructionTest, ConfirmingAnAddedStoreyOpensRoomConstructionAndShowsItsTutorialOnce)
{
    m_House->GetRecord()->SetFloors(1);
    m_World->SetCurrentFloor(0);
    m_House->RemoveRoom(m_RoomB, true);
    const Symbol tutorial("TUTORIAL_FLOOR_ADDED");
    // Makes sure the tutorial is still due, whatever the save says, so that finding it disabled
    // later is the work of the confirm.
    SaveGame::GetCurrent()->EnableTutorial_DEBUG(tutorial);
    SaveGame::GetCurrent()->SetMoney(20000);
    auto* tool = Push(new StateFloorConstruction(Mode()));
    PressAddStorey(*tool);
    auto* adding = dynamic_cast<StateAddFloor*>(Mode()->CurrentState());
    ASSERT_NE(adding, nullptr);
    ASSERT_NE(adding->GetArcTool(), nullptr);
    // Drops clicks made while the tools were opening, so the comparison below sees just those from
    // the confirm.
    m_Layer->m_CategoryClicks.clear();

    adding->GetArcTool()->OnConfirm();
    EXPECT_EQ(m_Layer->m_CategoryClicks, std::vector<BuyCategory>{BuyCategory(0, BuyCategory::Construction)})
        << "the screen turns to the room tool for the new storey";
    EXPECT_TRUE(SaveGame::GetCurrent()->IsTutorialDisabled(tutorial)) << "shown, and not again";
    EXPECT_EQ(m_House->GetRecord()->GetFloors(), 2);
    // 20000 less the storey's 5000.
    EXPECT_EQ(SaveGame::GetCurrent()->GetMoney(), 15000) << "paid";
}

} // namespace
} // namespace qf::app::test
