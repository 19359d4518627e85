// Placing objects end to end on the test lot: a chair bought through the
// catalogue's click, dragged, turned and confirmed is charged once; and a
// property run of random gestures, arc-tool buttons, undos and suspensions
// over furnished rooms keeps every object and the inventory, leaves nothing
// tinted and keeps the history within its bounds.
#include "SceneGameObjectEditTestLot.h"

#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/states/StatePlacement.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

constexpr int kPlacingPress = 0;
constexpr int kPlacingMove = 1;
constexpr int kPlacingRelease = 2;
constexpr int kChairPrice = 1500;

// The floating values the purchase shows.
class FloatingValues final : public IconLayer {
public:
    void AddMoneyEffect(const MapObject* object, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Money.push_back({object, amount});
    }
    struct Shown {
        const MapObject* m_Over;
        int m_Amount;
    };
    std::vector<Shown> m_Money;
};

class StatePlacementPlacingTest : public SceneGameObjectEditTestLot<> {
protected:
    void SetUp() override
    {
        SceneGameObjectEditTestLot::SetUp();
        if (HasFatalFailure())
            return;
        auto icons = std::make_unique<FloatingValues>();
        m_Icons = icons.get();
        m_GameLayer->SetIconLayer(std::move(icons));
        m_Save->SetMoney(10000);
        m_Save->EnableMetascore(true);
    }
    void Pointer(int type, const Tile& tile) { Mode()->ProcessInput(type, TapAt(ScreenOf(TileCentre(tile)))); }
    // The catalogue's click on the chair: the layer pushes the placement
    // state for a new, bought chair.
    StatePlacement* ClickChairInCatalogue() { return Buy("OBJECT_EDITTEST_CHAIR"); }
    void DragTo(StatePlacement* state, const Tile& tile)
    {
        const Tile from = state->GetTile();
        Pointer(kPlacingPress, from);
        Pointer(kPlacingMove, Tile(from.m_X, tile.m_Z, 0));
        Pointer(kPlacingMove, tile);
        Pointer(kPlacingRelease, tile);
    }

    FloatingValues* m_Icons = nullptr;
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

class StatePlacementPropertyRun : public StatePlacementPlacingTest {
protected:
    static constexpr const char* kTypes[] = {"OBJECT_EDITTEST_CHAIR", "OBJECT_EDITTEST_SOFA", "OBJECT_EDITTEST_LAMP",
                                             "OBJECT_EDITTEST_COUNTER", "OBJECT_EDITTEST_KETTLE",
                                             "OBJECT_EDITTEST_COT"};

    // Every edit type's count on the lot (flying objects included) plus the
    // inventory's.
    std::map<std::string, int> Totals() const
    {
        std::map<std::string, int> totals;
        for (const char* type : kTypes)
            totals[type] = int(ObjectsOf(type).size()) + m_Save->GetInventory().GetQuantity(Symbol(type));
        return totals;
    }
    std::vector<std::string> m_Log;
    void Furnish()
    {
        Add("OBJECT_EDITTEST_CHAIR", Tile(1, 1, 0));
        Add("OBJECT_EDITTEST_SOFA", Tile(7, 1, 0));
        Add("OBJECT_EDITTEST_LAMP", Tile(4, 4, 0));
        MapObject* counter = Add("OBJECT_EDITTEST_COUNTER", Tile(3, 0, 0));
        if (counter && counter->GetBenchtopCount() > 0)
            Add("OBJECT_EDITTEST_KETTLE", ZebWorld::WorldToTile(counter->GetBenchtopPosition(0)));
        Add("OBJECT_EDITTEST_COT", Tile(10, 4, 0));
        History()->Clear();
        m_Scene->VisitMapObjects([](MapObject& object) { BuildMode::SetValidStateInternal(&object, false, false); });
        m_Save->GetInventory().SetQuantity(Symbol("OBJECT_EDITTEST_LAMP"), 2);
        m_Save->GetInventory().SetQuantity(Symbol("OBJECT_EDITTEST_CHAIR"), 1);
    }
};

TEST_F(StatePlacementPropertyRun, GesturesButtonsUndosAndSuspensionsKeepObjectsUntintedAndTheHistoryBounded)
{
    m_Save->SetMoney(1000000);
    Furnish();
    std::mt19937 random(58);
    const auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const auto randomTile = [&pick] { return Tile(pick(13), pick(11), 0); };
    std::map<std::string, int> expected = Totals();
    const MapObject* firstTarget = nullptr;
    // Leaving build mode lets go of every object: none stays tinted; then
    // build mode is entered again.
    const auto LeaveAndCheckUntinted = [this] {
        Mode()->Deactivate();
        m_Scene->VisitMapObjects([](MapObject& object) {
            EXPECT_FALSE(Tinted(object)) << object.GetType().c_str();
        });
        m_Scene->GotoBuildMode();
        m_Layer = std::make_unique<BuildModeLayer>(Mode());
        m_Layer->SetInventoryButtonBounds({900, 700, 100, 60});
    };
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        auto* state = dynamic_cast<StatePlacement*>(Mode()->CurrentState());
        if (state == nullptr) {
            // Idle: start placing an object of the lot, a bought one or a
            // stored one.
            const char* type = kTypes[pick(4)];
            // Only what the idle state lets the player pick: nothing that is
            // flying to the inventory.
            std::vector<MapObject*> standing = ObjectsOf(type);
            std::erase_if(standing, [this](MapObject* object) { return Mode()->IsInterpolating(object); });
            const int how = pick(3);
            m_Log.push_back(std::to_string(step) + ":open" + std::to_string(how) + type);
            if (how == 0 && !standing.empty())
                Mode()->PushState(new StatePlacement(Mode(), standing[size_t(pick(int(standing.size())))]));
            else
                Buy(type, how == 2 && m_Save->GetInventory().GetQuantity(Symbol(type)) > 0);
            if (auto* opened = dynamic_cast<StatePlacement*>(Mode()->CurrentState()))
                firstTarget = opened->GetTarget();
            continue;
        }
        const std::shared_ptr<BuildModeArcTool> tool = state->GetArcTool();
        // Only the buttons the ring shows: a purchase has no store button,
        // an invalid placement no confirm button.
        const bool open = tool && !tool->IsClosing();
        const bool bought = open && tool->IsNewObject() && !tool->IsFromInventory();
        const MapObject* target = state->GetTarget();
        const std::string type = target ? target->GetType().c_str() : "";
        const int op = pick(9);
        m_Log.push_back(std::to_string(step) + ":" + std::to_string(op) + (bought ? "b" : "") +
                        (tool && tool->IsFromInventory() ? "i" : "") + type);
        switch (op) {
        case 0:
        case 1: {
            const Tile from = randomTile();
            Pointer(kPlacingPress, from);
            for (int moves = pick(4); moves > 0; --moves)
                Pointer(kPlacingMove, randomTile());
            Pointer(kPlacingRelease, randomTile());
            break;
        }
        case 2:
            if (open && tool->CanRotateObject())
                tool->OnRotate();
            break;
        case 3:
            if (open && target && !Invalid(*target)) {
                tool->OnConfirm();
                if (bought && state->GetSkipExitCheck())
                    ++expected[type];
            }
            break;
        case 4:
            if (open)
                tool->OnCancel();
            break;
        case 5:
            if (open && !bought)
                tool->OnInventory();
            break;
        case 6:
            // Undo as the states use it, on the object they opened with (the
            // history also holds the moves of objects selected since); a
            // new object's own adding step is taken back by cancelling,
            // never from under its state.
            if (target == firstTarget && (!(open && tool->IsNewObject()) || History()->GetPerformedCount() > 1))
                History()->UndoLastStep();
            break;
        case 7:
            Mode()->OnAppSuspension();
            break;
        default:
            Mode()->Update(pick(1000));
            break;
        }
        Mode()->Update(16);

        // The history holds its performed steps, and costs nothing.
        ASSERT_LE(History()->GetPerformedCount(), History()->GetStepCount());
        ASSERT_EQ(History()->GetTotalCost(), CurrencyValue());
        // Nothing is lost or made but what was bought, and what is being
        // bought stands on the lot until it is paid for or taken back.
        std::map<std::string, int> pending = expected;
        if (auto* placing = dynamic_cast<StatePlacement*>(Mode()->CurrentState())) {
            const std::shared_ptr<BuildModeArcTool>& open = placing->GetArcTool();
            if (open && open->IsNewObject() && !open->IsFromInventory() && placing->GetTarget())
                ++pending[placing->GetTarget()->GetType().c_str()];
        }
        ASSERT_EQ(Totals(), pending);
        if (Mode()->GetStateCount() == 1) {
            // Idle again: no step is held, and nothing stands invalid (an
            // object flying to the inventory has left the lot already).
            ASSERT_EQ(History()->GetStepCount(), 0u);
            m_Scene->VisitMapObjects([this](MapObject& object) {
                EXPECT_FALSE(Invalid(object) && !Mode()->IsInterpolating(&object)) << object.GetType().c_str();
            });
            if (HasFailure()) {
                for (const std::string& line : m_Log)
                    printf("LOG %s\n", line.c_str());
                return;
            }
            if (pick(20) == 0)
                LeaveAndCheckUntinted();
        }
    }
    Mode()->Update(16);
    if (Mode()->GetStateCount() > 1)
        Mode()->OnAppSuspension();
    Mode()->Update(16);
    LeaveAndCheckUntinted();
    EXPECT_EQ(Totals(), expected);
}

} // namespace
} // namespace qf::app::test
