// Build mode's edits of placed objects on the test lot: adding and removing,
// moving, rotating and storing, each found again by type, tile and facing on
// every step, with what stood on a counter, a lamp's light, a cot in use and
// two stacked twins.
#include "SceneGameObjectEditTestLot.h"

#include "buildmode/live/actions/ActionMoveObject.h"
#include "buildmode/live/actions/ActionMoveToInventory.h"
#include "buildmode/live/actions/ActionRotateObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// Renders a tile as x, z, floor, so Tile(3, 3, 0) becomes "3,3,0"; the sofa test puts this in its
// trace to show which turn failed.
std::string Where(const Tile& tile)
{
    return std::to_string(tile.m_X) + "," + std::to_string(tile.m_Z) + "," + std::to_string(tile.m_Floor);
}

// The event is compared as text, not by pointer, because one side is a std::string. Any earlier
// play counts as well, so a true result proves at least one play and not which step caused it.
bool Played(const sound::RecordingSoundManager& sounds, const char* event)
{
    return std::any_of(sounds.m_Played.begin(), sounds.m_Played.end(),
                       [event](const sound::RecordingSoundManager::PlayedSound& played) {
                           return std::string(played.m_Event.c_str()) == event;
                       });
}

// The aliases below the class are this same fixture under other suite names, so a change here
// reaches the store, move and rotate tests too.
class ActionAddRemoveObjectTest : public SceneGameObjectEditTestLot<> {
protected:
    // A counter in room A with a kettle in each of its two slots, the
    // second one turned to facing 2.
    MapObject* CounterWithKettles()
    {
        MapObject* counter = Add("OBJECT_EDITTEST_COUNTER", Tile(4, 1, 0));
        // GoogleTest's ASSERT macros need a function that returns void, so a bad setup is reported
        // as null and each caller asserts on the result.
        if (!counter || counter->GetBenchtopCount() != 2)
            return nullptr;
        // The slot tiles come from the counter as placed and are kept, because the tests still
        // compare against them after the counter has left the lot.
        for (int slot = 0; slot < 2; ++slot)
            m_Slots[slot] = WorldToTile(counter->GetBenchtopPosition(slot));
        // Slot 0 is filled before slot 1, and later checks read kettles[0] and kettles[1] in that
        // order. This kettle takes the default facing, which those checks expect to be 0.
        Add("OBJECT_EDITTEST_KETTLE", m_Slots[0]);
        Add("OBJECT_EDITTEST_KETTLE", m_Slots[1], 2);
        // Without this the three setup adds would remain as steps, and a test that undoes more
        // than its own edits would start taking the setup apart.
        History()->Clear();
        return counter;
    }
    // Filled by CounterWithKettles; a test that has not called it has no slot tiles to compare
    // with.
    Tile m_Slots[2];
};
using ActionMoveToInventoryTest = ActionAddRemoveObjectTest;
using ActionMoveObjectTest = ActionAddRemoveObjectTest;
using ActionRotateObjectTest = ActionAddRemoveObjectTest;

TEST_F(ActionAddRemoveObjectTest, AnAddIsUndoneAndRedoneAndAStoredItemGoesBackToTheInventory)
{
    // The valid column is the expected placement state, not whether the add succeeds: the chair on
    // the water is still made and listed, only flagged invalid.
    struct Case {
        const char* what;
        Tile tile;
        bool fromInventory;
        bool valid;
    } cases[] = {
        {"bought, in room A", kFree, false, true},
        {"from the inventory, in room B", kFree2, true, true},
        {"bought, on the pool's water", Tile(3, 8, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from 2 tells "one taken" from "emptied": the count goes 2, 1 after the add, 2
        // after the undo, 1 after the redo. A bought chair starts at 0, so a wrong return to the
        // inventory would show as 1.
        Stock().SetQuantity(Symbol("OBJECT_EDITTEST_CHAIR"), c.fromInventory ? 2 : 0);
        // Cleared first, so that finding it set below proves this add asked for the refresh. The
        // same is done before the undo.
        m_Layer->m_RefreshPending = false;
        const uint32_t counter = this->m_Scene->GetObjectChangeCounter();
        MapObject* chair = Add("OBJECT_EDITTEST_CHAIR", c.tile, 1, c.fromInventory);
        ASSERT_NE(chair, nullptr);
        EXPECT_EQ(Only("OBJECT_EDITTEST_CHAIR"), chair);
        EXPECT_EQ(TileOf(*chair), c.tile);
        EXPECT_EQ(chair->GetFacing(), 1);
        EXPECT_EQ(Invalid(*chair), !c.valid);
        EXPECT_EQ(chair->GetRuntimeFlag(BuildMode::kFlagValidPlacement), c.valid);
        EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_CHAIR")), c.fromInventory ? 1 : 0);
        EXPECT_TRUE(m_Layer->m_RefreshPending);
        EXPECT_NE(this->m_Scene->GetObjectChangeCounter(), counter);
        // Counted with the chair in place; the undo must bring the house record down by exactly
        // one, not just take the live object away.
        const size_t records = this->m_World->GetHouseRecord()->GetObjectCount();

        // The undo finds the object again and takes it off the lot; a stored
        // item returns to the inventory, a bought one leaves nothing.
        m_Layer->m_RefreshPending = false;
        History()->UndoLastStep();
        EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_CHAIR").empty());
        EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_CHAIR")), c.fromInventory ? 2 : 0);
        EXPECT_EQ(this->m_World->GetHouseRecord()->GetObjectCount(), records - 1);
        EXPECT_TRUE(m_Layer->m_RefreshPending);

        History()->RedoLastStep();
        // The chair is looked up afresh by type, since the undo took the earlier one off the lot
        // and its pointer must not be used any more.
        MapObject* again = Only("OBJECT_EDITTEST_CHAIR");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(TileOf(*again), c.tile);
        EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_CHAIR")), c.fromInventory ? 1 : 0);
        // No edit of an object costs anything.
        EXPECT_EQ(History()->GetTotalCost(), CurrencyValue());
        // Every case uses the same chair type and expects a single one, so the lot and the history
        // are emptied before the next case.
        History()->UndoLastStep();
        History()->Clear();
    }
}

TEST_F(ActionAddRemoveObjectTest, RemovingACounterFliesItsItemsSeparatelyAndTheUndoPutsEachBack)
{
    MapObject* counter = CounterWithKettles();
    ASSERT_NE(counter, nullptr);
    ASSERT_EQ(ObjectsOf("OBJECT_EDITTEST_KETTLE").size(), 2u);
    ASSERT_NE(counter->GetBenchtopObject(0), nullptr);
    ASSERT_NE(counter->GetBenchtopObject(1), nullptr);

    // PushAction also carries the step out: the counter is already gone on the next line.
    auto* removal = History()->PushAction(new ActionAddRemoveObject(Mode(), counter, false));
    EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_COUNTER").empty());
    EXPECT_EQ(removal->GetBenchtopActionCount(), 2u);
    // While the kettles fly they are still on the lot and not yet counted. Landing turns the count
    // from 0 to 2 and takes them off the list.
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_KETTLE")), 0);
    for (MapObject* kettle : ObjectsOf("OBJECT_EDITTEST_KETTLE"))
        EXPECT_TRUE(Mode()->IsInterpolating(kettle));
    Land();
    EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_KETTLE").empty());
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_KETTLE")), 2);

    History()->UndoLastStep();
    ASSERT_NE(Only("OBJECT_EDITTEST_COUNTER"), nullptr);
    // The index checks take list order as slot order. The facings 0 and 2 differ on purpose of the
    // check, so two swapped kettles would show up by facing as well as by tile.
    const std::vector<MapObject*> kettles = ObjectsOf("OBJECT_EDITTEST_KETTLE");
    ASSERT_EQ(kettles.size(), 2u);
    EXPECT_EQ(TileOf(*kettles[0]), m_Slots[0]);
    EXPECT_EQ(kettles[0]->GetFacing(), 0);
    EXPECT_EQ(TileOf(*kettles[1]), m_Slots[1]);
    EXPECT_EQ(kettles[1]->GetFacing(), 2);
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_KETTLE")), 0);
}

TEST_F(ActionAddRemoveObjectTest, OfTwoStackedTwinsTheRemovalTakesTheInvalidOneFirstElseTheLast)
{
    // Both stand on the same tile and facing: the second one does not fit.
    MapObject* first = Add("OBJECT_EDITTEST_CHAIR", kFree);
    MapObject* second = Add("OBJECT_EDITTEST_CHAIR", kFree);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The rest of the test depends on this start: two chairs alike in type, tile and facing, of
    // which just the second is invalid.
    ASSERT_FALSE(Invalid(*first));
    ASSERT_TRUE(Invalid(*second));
    History()->Clear();

    // The step is given first, yet second goes: both match the type, tile and facing it searches
    // by, and the invalid match is preferred.
    History()->PushAction(new ActionAddRemoveObject(Mode(), first, false));
    EXPECT_EQ(Only("OBJECT_EDITTEST_CHAIR"), first);

    // With no invalid twin left, the last candidate goes.
    MapObject* third = Add("OBJECT_EDITTEST_CHAIR", kFree2);
    ASSERT_NE(third, nullptr);
    BuildMode::SetValidStateInternal(first, false, false);
    // The third chair was added on a tile of its own and is put onto the first one's position only
    // now, so it does not come in as a blocked placement the way the second did.
    third->SetPos(first->GetPos());
    History()->PushAction(new ActionAddRemoveObject(Mode(), first, false));
    EXPECT_EQ(Only("OBJECT_EDITTEST_CHAIR"), first);
}

TEST_F(ActionMoveToInventoryTest, AStoredCounterCountsThreeAndTheUndoRefillsItsSlotsTurnedToItsFacing)
{
    MapObject* counter = CounterWithKettles();
    ASSERT_NE(counter, nullptr);
    auto* store = History()->PushAction(new ActionMoveToInventory(Mode(), counter, false));
    // Each stored item remembers its slot and its facing: entry 1 holds slot 1 and facing 2.
    ASSERT_EQ(store->GetBenchtopItems().size(), 2u);
    EXPECT_EQ(store->GetBenchtopItems()[1].m_Index, 1u);
    EXPECT_EQ(store->GetBenchtopItems()[1].m_Facing, 2);
    EXPECT_TRUE(Played(m_Sounds, "sound/ui/buildbuy/itemplaceininventory"));
    // Nothing is counted before the flights land.
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_COUNTER")), 0);
    // Landing is what counts the items: one counter and two kettles, three in all, where the check
    // before it still found no counter in stock.
    Land();
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_COUNTER")), 1);
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_KETTLE")), 2);
    EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_COUNTER").empty());
    EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_KETTLE").empty());

    History()->UndoLastStep();
    MapObject* back = Only("OBJECT_EDITTEST_COUNTER");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(TileOf(*back), Tile(4, 1, 0));
    for (int slot = 0; slot < 2; ++slot) {
        // Asking the new counter for its slots proves that the kettles are attached to it again,
        // not merely standing on the right tiles.
        MapObject* kettle = back->GetBenchtopObject(slot);
        ASSERT_NE(kettle, nullptr) << slot;
        EXPECT_EQ(TileOf(*kettle), m_Slots[slot]);
        // This differs from undoing a removal, where the second kettle gets its facing 2 back:
        // here both kettles take the counter's facing, although the step had noted 2.
        EXPECT_EQ(kettle->GetFacing(), back->GetFacing());
    }
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_COUNTER")), 0);
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_KETTLE")), 0);
}

TEST_F(ActionMoveToInventoryTest, ALampSwitchedOnLeavesItsRoomOneLightDarkerAndComesBackOn)
{
    MapObject* lamp = Add("OBJECT_EDITTEST_LAMP", kFree);
    ASSERT_NE(lamp, nullptr);
    History()->Clear();
    // The lamp is lit before the room's lights are counted, so lit includes it and storing it must
    // give lit - 1.
    lamp->TurnOn();
    // The room is held here because the lamp cannot be asked for it once it has been stored.
    const std::shared_ptr<Room> room = lamp->GetRoom();
    ASSERT_NE(room, nullptr);
    const int lit = room->GetLightCount();
    ASSERT_GE(lit, 1);

    auto* store = History()->PushAction(new ActionMoveToInventory(Mode(), lamp, false));
    EXPECT_EQ(store->GetLightState(), ActionMoveToInventory::kLightOn);
    Land();
    EXPECT_EQ(room->GetLightCount(), lit - 1);
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_LAMP")), 1);

    History()->UndoLastStep();
    MapObject* back = Only("OBJECT_EDITTEST_LAMP");
    ASSERT_NE(back, nullptr);
    // The lamp has to come back switched on by hand: the on flag is set and the automatic light is
    // off, and the room's count returns to lit.
    EXPECT_TRUE(back->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
    EXPECT_FALSE(back->IsAutoLight());
    EXPECT_EQ(room->GetLightCount(), lit);
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_LAMP")), 0);
}

TEST_F(ActionMoveToInventoryTest, ACotInUseStaysAndItsUndoMakesNoCopy)
{
    MapObject* cot = Add("OBJECT_EDITTEST_COT", kFree);
    ASSERT_NE(cot, nullptr);
    History()->Clear();
    // Declared at test scope, so it is still there during the store, the landing and the undo.
    OccupiedLock lock;
    ASSERT_TRUE(cot->OccupiedCapture(-1, Zeb("BABY"), lock));

    History()->PushAction(new ActionMoveToInventory(Mode(), cot, false));
    Land();
    // The pointer is compared, not just the presence of a cot, so removing it and making a new one
    // would fail. The undo of this step without effect must not add a second cot either.
    EXPECT_EQ(Only("OBJECT_EDITTEST_COT"), cot);
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_COT")), 0);
    History()->UndoLastStep();
    EXPECT_EQ(Only("OBJECT_EDITTEST_COT"), cot);
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_COT")), 0);
}

TEST_F(ActionMoveObjectTest, AMoveFollowsItsObjectThroughUndoAndRedoAndDoesNothingWhenItIsGone)
{
    MapObject* chair = Add("OBJECT_EDITTEST_CHAIR", kFree);
    ASSERT_NE(chair, nullptr);
    History()->Clear();
    History()->PushAction(new ActionMoveObject(Mode(), chair, Tile(1, 4, 0), 3));
    EXPECT_EQ(TileOf(*chair), Tile(1, 4, 0));
    EXPECT_EQ(chair->GetFacing(), 3);
    // The object's record has to follow the move as well, not only the live object.
    EXPECT_EQ(chair->GetRecord().GetPosition(), Tile(1, 4, 0));
    EXPECT_FALSE(Invalid(*chair));
    // Onto the water: it goes, tinted invalid.
    History()->PushAction(new ActionMoveObject(Mode(), chair, Tile(3, 8, 0), 3));
    EXPECT_TRUE(Invalid(*chair));
    // The same chair pointer is used across moves and undos, because a move step shifts the object
    // and does not remake it.
    History()->UndoLastStep();
    EXPECT_EQ(TileOf(*chair), Tile(1, 4, 0));
    EXPECT_FALSE(Invalid(*chair));
    History()->UndoLastStep();
    EXPECT_EQ(TileOf(*chair), kFree);
    EXPECT_EQ(chair->GetFacing(), 0);

    // Its object gone, the step neither moves nor makes anything.
    History()->RedoLastStep();
    History()->PushAction(new ActionAddRemoveObject(Mode(), chair, false));
    ASSERT_TRUE(ObjectsOf("OBJECT_EDITTEST_CHAIR").empty());
    MapObject* other = Add("OBJECT_EDITTEST_CHAIR", kFree2);
    ASSERT_NE(other, nullptr);
    // The move is built while the other chair stands on kFree2 but is not pushed yet. The undo
    // below takes back that chair's add, so when the move runs there is no chair left for it to
    // find.
    auto* move = new ActionMoveObject(Mode(), other, Tile(1, 4, 0), 3);
    History()->UndoLastStep();
    History()->PushAction(move);
    EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_CHAIR").empty());
}

TEST_F(ActionRotateObjectTest, ASofaTurnsAboutItsCentreTileAndTheUndoTurnsItBack)
{
    MapObject* sofa = Add("OBJECT_EDITTEST_SOFA", Tile(3, 3, 0));
    ASSERT_NE(sofa, nullptr);
    History()->Clear();
    // Entry n is the place before turn n, entry 0 being the start, so four turns leave five
    // entries.
    std::vector<std::pair<Tile, int>> seen{{TileOf(*sofa), sofa->GetFacing()}};
    for (int turn = 0; turn < 4; ++turn) {
        // Both tiles are read before the push, since the turn itself changes them.
        const Tile centre = WorldToTile(sofa->GetCentrePosition());
        const Tile from = TileOf(*sofa);
        auto* rotate = History()->PushAction(new ActionRotateObject(Mode(), sofa));
        SCOPED_TRACE(Where(from));
        // The offsets from the centre swap axes: with the centre on 3,3 and the sofa's tile on
        // 3,2, the offset 0,-1 becomes -1,0 and the expected tile is 2,3. A tile on the centre
        // stays where it is.
        EXPECT_EQ(rotate->GetToTile(),
                  Tile(centre.m_X + (from.m_Z - centre.m_Z), centre.m_Z + (from.m_X - centre.m_X), centre.m_Floor));
        EXPECT_EQ(TileOf(*sofa), rotate->GetToTile());
        // Facings wrap after 3: the fourth turn gives (3 + 1) % 4 = 0.
        EXPECT_EQ(sofa->GetFacing(), (turn + 1) % 4);
        seen.push_back({TileOf(*sofa), sofa->GetFacing()});
    }
    EXPECT_TRUE(Played(m_Sounds, "sound/ui/buildbuy/itemrotate"));
    // Four undos walk the same places back.
    for (int turn = 3; turn >= 0; --turn) {
        History()->UndoLastStep();
        // The first undo, with turn at 3, must restore the place before the fourth turn, seen[3];
        // the last one reaches the start, seen[0].
        EXPECT_EQ(TileOf(*sofa), seen[size_t(turn)].first) << turn;
        EXPECT_EQ(sofa->GetFacing(), seen[size_t(turn)].second) << turn;
    }
}

TEST_F(ActionRotateObjectTest, ACountersItemsTurnWithItAndBackOnTheUndo)
{
    MapObject* counter = CounterWithKettles();
    ASSERT_NE(counter, nullptr);
    History()->PushAction(new ActionRotateObject(Mode(), counter));
    // These pointers are used again after the undo, so the step is expected to turn the same
    // kettles both ways and not to replace them.
    const std::vector<MapObject*> kettles = ObjectsOf("OBJECT_EDITTEST_KETTLE");
    ASSERT_EQ(kettles.size(), 2u);
    // Each kettle gains the counter's quarter turn on top of its own facing: 0 becomes 1 and 2
    // becomes 3.
    EXPECT_EQ(kettles[0]->GetFacing(), 1);
    EXPECT_EQ(kettles[1]->GetFacing(), 3);
    for (MapObject* kettle : kettles) {
        // The records must agree with the live kettles after the turn, in facing and in tile.
        EXPECT_EQ(kettle->GetRecord().GetFacingEnum(), kettle->GetFacing());
        EXPECT_EQ(kettle->GetRecord().GetPosition(), TileOf(*kettle));
    }
    History()->UndoLastStep();
    EXPECT_EQ(kettles[0]->GetFacing(), 0);
    EXPECT_EQ(kettles[1]->GetFacing(), 2);
    EXPECT_EQ(TileOf(*kettles[0]), m_Slots[0]);
    EXPECT_EQ(TileOf(*kettles[1]), m_Slots[1]);
}

} // namespace
} // namespace qf::app::test
