// Placing objects end to end on the test lot: a chair bought through the
// catalogue's click, dragged, turned and confirmed is charged once; and a
// property run of random gestures, arc-tool buttons, undos and suspensions
// over furnished rooms keeps every object and the inventory, leaves nothing
// tinted and keeps the history within its bounds.
#include "SceneGameBuildModePlacingLot.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qf::app::test {
namespace {

constexpr int kChairPrice = 1500;

// The catalogue's click on the chair: the layer pushes the placement state
// for a new, bought chair.
class StatePlacementPlacingTest : public PlacingLotTest {
protected:
    StatePlacement* ClickChairInCatalogue() { return Buy("OBJECT_EDITTEST_CHAIR"); }
    void DragTo(StatePlacement* state, const Tile& tile)
    {
        const Tile from = state->GetTile();
        Pointer(kPlacingPress, from);
        Pointer(kPlacingMove, Tile(from.m_X, tile.m_Z, 0));
        Pointer(kPlacingMove, tile);
        Pointer(kPlacingRelease, tile);
    }
};

TEST_F(StatePlacementPlacingTest, AChairBoughtDraggedTurnedAndConfirmedIsChargedOnceWithExperience)
{
    const int xpBefore = m_Save->GetMetascoreXP();
    StatePlacement* state = ClickChairInCatalogue();
    MapObject* chair = state->GetTarget();
    ASSERT_NE(chair, nullptr);
    ASSERT_NE(state->GetArcTool(), nullptr);
    DragTo(state, Tile(1, 3, 0));
    ASSERT_EQ(TileOf(*chair), Tile(1, 3, 0));
    state->GetArcTool()->OnRotate();
    EXPECT_EQ(chair->GetFacing(), 1);
    // Nothing is charged before the confirmation.
    EXPECT_EQ(m_Save->GetMoney(), 10000);
    state->GetArcTool()->OnConfirm();
    Mode()->Update(16);
    Mode()->Update(16);

    EXPECT_EQ(Mode()->GetStateCount(), 1u);
    EXPECT_EQ(m_Save->GetMoney(), 10000 - kChairPrice);
    EXPECT_GT(m_Save->GetMetascoreXP(), xpBefore);
    ASSERT_EQ(m_Icons->m_Money.size(), 1u);
    EXPECT_EQ(m_Icons->m_Money[0].m_Amount, -kChairPrice);
    EXPECT_EQ(Only("OBJECT_EDITTEST_CHAIR"), chair);
    EXPECT_EQ(TileOf(*chair), Tile(1, 3, 0));
    EXPECT_EQ(chair->GetFacing(), 1);
    EXPECT_FALSE(Tinted(*chair));
    EXPECT_EQ(History()->GetStepCount(), 0u);
}

TEST_F(StatePlacementPlacingTest, CancellingTheBoughtChairLeavesNoObjectAndNoCharge)
{
    StatePlacement* state = ClickChairInCatalogue();
    ASSERT_NE(state->GetTarget(), nullptr);
    DragTo(state, Tile(1, 3, 0));
    state->GetArcTool()->OnCancel();
    Mode()->Update(16);
    EXPECT_EQ(Mode()->GetStateCount(), 1u);
    EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_CHAIR").empty());
    EXPECT_EQ(m_Save->GetMoney(), 10000);
    EXPECT_TRUE(m_Icons->m_Money.empty());
}

// ---- the property run ----

TEST_F(StatePlacementPropertyRun, GesturesButtonsUndosAndSuspensionsKeepObjectsUntintedAndTheHistoryBounded)
{
    Furnish();
    std::mt19937 random(58);
    const Pick pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    for (int step = 0; step < 4000; ++step) {
        const std::string broken = RunStep(step, pick);
        ASSERT_EQ(broken, "") << "step " << step << "\n" << Log();
    }
    EXPECT_EQ(Finish(), "");
}

} // namespace
} // namespace qf::app::test
