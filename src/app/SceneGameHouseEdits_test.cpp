// Build mode's edits of the house on the test lot: rooms added, sold and
// resized, storeys added and removed, each with what it costs and with the
// placed objects it moves out of the way and back; a run of random additions
// and wall moves undone step by step gives the house and its objects back.
#include "SceneGameObjectEditTestLot.h"

#include "buildmode/live/HouseEditFootprint.h"
#include "buildmode/live/actions/ActionAddFloor.h"
#include "buildmode/live/actions/ActionAddRoom.h"
#include "buildmode/live/actions/ActionRemoveFloor.h"
#include "buildmode/live/actions/ActionRemoveRoom.h"
#include "buildmode/live/actions/ActionResizeRoom.h"
#include "buildmode/ConstructionPricingData.h"
#include "savegame/HouseRecord.h"
#include "savegame/RoomRecord.h"
#include "store/Price.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// Floor, corner and size as one short text: Footprint(0, -6, -6, 3, 4) gives "0:-6,-6 3x4". The
// floor count is left out, so two footprints that differ in that alone read the same.
std::string Describe(const Footprint& f)
{
    return std::to_string(f.m_Floor) + ":" + std::to_string(f.m_X) + "," + std::to_string(f.m_Z) + " " +
           std::to_string(f.m_Width) + "x" + std::to_string(f.m_Depth);
}

// The tests take the house and its objects as text before a step and compare the text again after
// the step's undo. A failed comparison then prints both states, which shows what was not given
// back.
class HouseEditActionTest : public SceneGameObjectEditTestLot<> {
protected:
    // The house record as text: storeys, then each room's footprint and
    // coverings in record order.
    std::string HouseText() const
    {
        const std::shared_ptr<HouseRecord>& record = m_House->GetRecord();
        std::vector<std::string> rooms;
        for (int i = 0; i < record->GetRoomCount(); ++i) {
            const auto room = record->GetRoom(i);
            rooms.push_back(Describe(room->GetFootprint()) + " " + room->GetFloorSurface().c_str() + "/" +
                            room->GetWallSurface().c_str());
        }
        // A resize re-adds its rooms at the end: the set is what counts.
        std::sort(rooms.begin(), rooms.end());
        std::string text = "storeys " + std::to_string(record->GetFloors());
        for (const std::string& room : rooms)
            text += "; " + room;
        // The storeys and footprints come from the saved record but this count comes from the live
        // house, so a step or undo that changes one and forgets the other gives a different text.
        return text + " (runtime rooms " + std::to_string(m_House->GetRooms().size()) + ")";
    }
    // The edited objects (every test type) where they stand, and the stock.
    std::string ObjectsText() const
    {
        std::vector<std::string> objects;
        this->m_Scene->VisitMapObjects([&](MapObject& object) {
            const std::string type = object.GetType().c_str();
            if (type.rfind("OBJECT_EDITTEST_", 0) != 0)
                return;
            const Tile tile = TileOf(object);
            objects.push_back(type + "@" + std::to_string(tile.m_X) + "," + std::to_string(tile.m_Z) + "," +
                              std::to_string(tile.m_Floor) + "/" + std::to_string(object.GetFacing()));
        });
        // Objects taken away and brought back may be visited in another order, so the order must
        // not count. Two alike on different tiles still differ by their position.
        std::sort(objects.begin(), objects.end());
        std::string text;
        for (const std::string& object : objects)
            text += object + " ";
        // The stock is part of the text because an undo that puts a plant back on the lot but
        // leaves a copy in the inventory would otherwise pass.
        for (const char* type : {"OBJECT_EDITTEST_CHAIR", "OBJECT_EDITTEST_PLANT", "OBJECT_EDITTEST_PAINTING"})
            text += std::string("| ") + type + " x" + std::to_string(Stock().GetQuantity(Symbol(type)));
        return text;
    }
    // An object standing on the lot, the history left empty.
    MapObject* Furnish(const char* type, const Tile& tile, int facing = 0)
    {
        MapObject* object = Add(type, tile, facing);
        // Placing the object goes through the history too. Clearing it leaves the object standing,
        // makes the tested step the first in the history and lets the total cost start from zero.
        History()->Clear();
        return object;
    }
    // The house's wall between the two corners, in either direction.
    std::shared_ptr<RoomWall> WallAt(const Tile& a, const Tile& b) const
    {
        const std::shared_ptr<RoomWall> wall = LotWall(a, b);
        return wall ? wall : LotWall(b, a);
    }
    static HouseEditFootprint AddEdit(const Footprint& footprint)
    {
        HouseEditFootprint edit;
        edit.AddRoomFootprint(footprint);
        return edit;
    }
    // The edit of moving the wall by `offset` tiles across its line: each
    // room beside it keeps its other sides.
    static HouseEditFootprint MoveWallEdit(const std::shared_ptr<RoomWall>& wall, int offset)
    {
        const Tile from = wall->GetFrom();
        // A wall whose ends share their X runs along Z and moves in X, so its line is that X;
        // otherwise it runs along X and its line is its Z. For the wall from (0, 0) to (0, 6) the
        // line is x = 0, and offset -2 moves it to x = -2.
        const bool alongZ = from.m_X == wall->GetTo().m_X;
        const int line = alongZ ? from.m_X : from.m_Z;
        Footprint footprints[2];
        for (int side = 0; side < 2; ++side) {
            const std::shared_ptr<Room>& room = wall->GetRoom(side);
            // An outer wall has a room on one side. The other side keeps its default footprint,
            // since there is nothing to resize there.
            if (!room)
                continue;
            Footprint f = room->GetFootprint();
            int32_t& low = alongZ ? f.m_X : f.m_Z;
            int32_t& size = alongZ ? f.m_Width : f.m_Depth;
            // The room begins at the wall, so its origin moves and its size makes up for it, which
            // keeps the far side in place. With offset -2 a room at x = 0 and width w starts at -2
            // with width w + 2.
            if (low == line) {
                low += offset;
                size -= offset;
            } else {
                // The room ends at the wall: its origin stays and the moved side adds to the size.
                // For an inner wall moved by 1, this room gains one row of tiles and the one
                // across loses it.
                size += offset;
            }
            f.m_FloorCount = 1;
            footprints[side] = f;
        }
        HouseEditFootprint edit;
        edit.ResizeRoomFootprint(wall, footprints);
        return edit;
    }
};

using ActionAddRoomTest = HouseEditActionTest;
using ActionRemoveRoomTest = HouseEditActionTest;
using ActionResizeRoomTest = HouseEditActionTest;
using ActionAddFloorTest = HouseEditActionTest;
using ActionRemoveFloorTest = HouseEditActionTest;

TEST_F(ActionAddRoomTest, ANewRoomCostsItsPriceAndItsUndoGivesBackTheHouseAndTheOutdoorPlant)
{
    // The room to come covers x from -6 to -4 and z from -6 to -3, so the plant at (-5, -4) ends
    // up inside it and the chair at (-2, -2) does not. Both snapshots are taken with them in
    // place.
    Furnish("OBJECT_EDITTEST_PLANT", Tile(-5, -4, 0));
    Furnish("OBJECT_EDITTEST_CHAIR", Tile(-2, -2, 0));
    const std::string house = HouseText();
    const std::string objects = ObjectsText();

    const Footprint footprint(0, -6, -6, 3, 4);
    const HouseEditFootprint edit = AddEdit(footprint);
    ASSERT_TRUE(edit.m_Valid);
    // The history holds on to the step after an undo, so its cost can still be read further down.
    // After a History()->Clear() such a pointer is not used again.
    auto* step = Push(new ActionAddRoom(Mode(), edit));
    const std::shared_ptr<Room> room = m_House->GetRooms().back();
    EXPECT_EQ(Describe(room->GetFootprint()), Describe(footprint));
    EXPECT_EQ(room->GetRecord()->GetFloorSurface(), SYMBOL_FLOOR_WOOD_01);
    EXPECT_EQ(room->GetRecord()->GetWallSurface(), SYMBOL_WALL_PLAIN_01);
    // Twelve tiles at the minimum tile price of 10.
    EXPECT_EQ(step->m_Cost, Coins(120));
    EXPECT_EQ(History()->GetTotalCost(), Coins(120));
    EXPECT_EQ(*step->GetTelemetryID(), L"BM AddRoom");
    EXPECT_EQ(m_World->GetAttribute(Tile(-5, -4, 0)) & ZebWorld::kAttributeRoomFloor, ZebWorld::kAttributeRoomFloor);
    // The plant may not grow indoors; the chair outside the room stays.
    EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_PLANT").empty());
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_PLANT")), 1);
    EXPECT_EQ(ObjectsOf("OBJECT_EDITTEST_CHAIR").size(), 1u);

    Undo();
    EXPECT_EQ(HouseText(), house);
    EXPECT_EQ(ObjectsText(), objects);
    EXPECT_EQ(step->m_Cost, CurrencyValue::Free);
    EXPECT_EQ(History()->GetTotalCost(), CurrencyValue::Free);
    EXPECT_EQ(m_World->GetAttribute(Tile(-5, -4, 0)) & ZebWorld::kAttributeRoomFloor, 0u);
}

TEST_F(ActionRemoveRoomTest, ASaleRefundsHalfThePriceSendsTheFurnitureAwayAndIsNotTakenBack)
{
    const HouseEditFootprint addition = AddEdit(Footprint(0, -6, -6, 4, 5));
    ASSERT_TRUE(addition.m_Valid);
    Push(new ActionAddRoom(Mode(), addition));
    History()->Clear();
    Furnish("OBJECT_EDITTEST_CHAIR", Tile(-5, -4, 0));
    const std::shared_ptr<Room> room = m_House->GetRooms().back();
    // Four by five is 20 tiles at 10 each, so 200. The sale gives back half, 100, and as a cost
    // counts money spent, the refund is -100.
    ASSERT_EQ(room->GetPrice().GetCost(false), Coins(200));

    auto* sale = Push(new ActionRemoveRoom(Mode(), room));
    EXPECT_EQ(sale->GetFloorSurface(), SYMBOL_FLOOR_WOOD_01);
    EXPECT_EQ(sale->GetWallSurface(), SYMBOL_WALL_PLAIN_01);
    EXPECT_EQ(sale->m_Cost, Coins(-100));
    EXPECT_EQ(*sale->GetTelemetryID(), L"BM RemoveRoom");
    EXPECT_EQ(m_House->GetRoomAt(Tile(-5, -4, 0)), nullptr);
    EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_CHAIR").empty());
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_CHAIR")), 1);

    // A sale is final: its undo changes nothing.
    const std::string house = HouseText();
    Undo();
    EXPECT_EQ(HouseText(), house);
    EXPECT_EQ(m_House->GetRoomAt(Tile(-5, -4, 0)), nullptr);
}

TEST_F(ActionResizeRoomTest, AWallMoveChargesThePriceChangeOnlyOnceForAnInnerWallAndItsUndoRestoresTheHouse)
{
    struct Case {
        const char* what;
        std::shared_ptr<RoomWall> wall;
        int offset;
        int32_t cost;
    } cases[] = {
        // Room A grows by twelve tiles at 10 each.
        {"room A's west wall out by 2", WallAt(Tile(0, 0, 0), Tile(0, 6, 0)), -2, 120},
        // Room A grows by six tiles, room B shrinks by six: only A pays.
        {"the wall between the rooms east by 1", m_BetweenRooms, 1, 60},
    };
    // The cases share one house. Each must be undone fully before the next runs, or the second
    // would move its wall in a house already widened to the west.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.wall, nullptr);
        const std::string house = HouseText();
        const HouseEditFootprint edit = MoveWallEdit(c.wall, c.offset);
        ASSERT_TRUE(edit.m_Valid);
        // The last two arguments are the move in X and in Z. Both walls run along Z, so the offset
        // goes into the first.
        auto* step = Push(new ActionResizeRoom(Mode(), edit, c.offset, 0));
        EXPECT_EQ(step->m_Cost, Coins(c.cost));
        EXPECT_EQ(*step->GetTelemetryID(), L"BM ResizeRoom");
        // Without this check a step that did nothing would pass the comparison after the undo.
        EXPECT_NE(HouseText(), house);
        Undo();
        EXPECT_EQ(HouseText(), house);
        EXPECT_EQ(step->m_Cost, CurrencyValue::Free);
        History()->Clear();
    }

    // Grown and then shrunk back through the same outer wall: 120 either way.
    for (const int offset : {-2, 2}) {
        // There is no undo in this loop: the first pass moves the wall from x = 0 to x = -2, and
        // the second finds it there and moves it back by 2. Twelve tiles change each time at 10,
        // and the shrinking is charged like the growing, not refunded.
        const int32_t x = offset < 0 ? 0 : -2;
        const std::shared_ptr<RoomWall> wall = WallAt(Tile(x, 0, 0), Tile(x, 6, 0));
        ASSERT_NE(wall, nullptr) << offset;
        const HouseEditFootprint edit = MoveWallEdit(wall, offset);
        ASSERT_TRUE(edit.m_Valid) << offset;
        auto* step = Push(new ActionResizeRoom(Mode(), edit, offset, 0));
        EXPECT_EQ(step->m_Cost, Coins(120)) << offset;
        History()->Clear();
    }
    // Released where it was grabbed: nothing happens, nothing is charged.
    const std::string house = HouseText();
    // The edit's footprints describe a move by 1 while the offsets given to the action are both 0.
    // The action goes by the offsets, so it must come out without effect.
    auto* still = Push(new ActionResizeRoom(Mode(), MoveWallEdit(m_BetweenRooms, 1), 0, 0));
    EXPECT_FALSE(still->m_Effective);
    EXPECT_EQ(still->m_Cost, CurrencyValue::Free);
    EXPECT_EQ(HouseText(), house);
}

TEST_F(ActionResizeRoomTest, APaintingOnTheMovedWallTravelsWithItAndComesBackOnUndo)
{
    const std::shared_ptr<RoomWall> wall = WallAt(Tile(0, 0, 0), Tile(0, 6, 0));
    ASSERT_NE(wall, nullptr);
    Tile tile;
    int facing = 0;
    ASSERT_TRUE(BuildMode::SnapToWall(Type("OBJECT_EDITTEST_PAINTING"), TileCentre(Tile(0, 3, 0)), tile, facing));
    MapObject* painting = Furnish("OBJECT_EDITTEST_PAINTING", tile, facing);
    ASSERT_NE(painting, nullptr);
    ASSERT_EQ(wall->GetTrackedObjects(true).size(), 1u);
    const std::string objects = ObjectsText();

    const HouseEditFootprint edit = MoveWallEdit(wall, -2);
    ASSERT_TRUE(edit.m_Valid);
    auto* step = Push(new ActionResizeRoom(Mode(), edit, -2, 0));
    // The one sub-action is the painting's own move, kept within the step so that one undo takes
    // back both wall and painting.
    EXPECT_EQ(step->GetSubActionCount(), 1u);
    MapObject* moved = Only("OBJECT_EDITTEST_PAINTING");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(TileOf(*moved), Tile(tile.m_X - 2, tile.m_Z, tile.m_Floor));
    EXPECT_EQ(moved->GetFacing(), facing);
    Undo();
    EXPECT_EQ(ObjectsText(), objects);
}

// After a wall move, what still stands tinted invalid is sent away: a
// chair to the inventory. A person is never deleted for it.
TEST_F(ActionResizeRoomTest, AfterAWallMoveWhatStillStandsInvalidlyGoesAwayButAPersonStays)
{
    MapObject* chair = Furnish("OBJECT_EDITTEST_CHAIR", Tile(-3, -3, 0));
    ASSERT_NE(chair, nullptr);
    // The chair stands west of both rooms, where the wall move does not reach it. The invalid mark
    // is set by hand, so it alone decides whether the chair is sent away.
    BuildMode::SetValidStateInternal(chair, false, true);
    TestLotZeb* bob = Zeb("BOB");
    ASSERT_NE(bob, nullptr);
    bob->SetFlag(MapObject::ObjectZeb);
    BuildMode::SetValidStateInternal(bob, false, true);

    Push(new ActionResizeRoom(Mode(), MoveWallEdit(m_BetweenRooms, 1), 1, 0));
    EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_CHAIR").empty());
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_CHAIR")), 1);
    EXPECT_FALSE(bob->IsHidden());
    EXPECT_EQ(Zeb("BOB"), bob);
}

TEST_F(ActionAddFloorTest, AStoreyCostsItsPriceAndMovesTheViewUpAndItsUndoTakesBoth)
{
    m_House->GetRecord()->SetFloors(1);
    m_World->SetCurrentFloor(0);
    auto* step = Push(new ActionAddFloor(Mode()));
    EXPECT_EQ(m_House->GetRecord()->GetFloors(), 2);
    EXPECT_EQ(step->m_Cost, ConstructionPricingData::Get().GetFloorPrice(1).GetCost(false));
    EXPECT_EQ(step->m_Cost, Coins(5000));
    EXPECT_EQ(m_World->GetCurrentFloor(), 1);
    EXPECT_EQ(*step->GetTelemetryID(), L"BM AddFloor");
    Undo();
    EXPECT_EQ(m_House->GetRecord()->GetFloors(), 1);
    // The view must come down with the storey, or it would be left on a floor the house no longer
    // has.
    EXPECT_EQ(m_World->GetCurrentFloor(), 0);
    EXPECT_EQ(step->m_Cost, CurrencyValue::Free);
    EXPECT_EQ(History()->GetTotalCost(), CurrencyValue::Free);
}

TEST_F(ActionRemoveFloorTest, TheTopStoreyGoesWithItsRoomsAndFurnitureWithoutRefundAndIsNotTakenBack)
{
    m_House->AddRoom(Footprint(1, 0, 0, 6, 6), Symbol(), Symbol(), true);
    Furnish("OBJECT_EDITTEST_CHAIR", Tile(4, 1, 1));
    ASSERT_EQ(ObjectsOf("OBJECT_EDITTEST_CHAIR").size(), 1u);
    const size_t rooms = m_House->GetRooms().size();

    auto* step = Push(new ActionRemoveFloor(Mode(), 1));
    EXPECT_EQ(m_House->GetRecord()->GetFloors(), 1);
    EXPECT_EQ(m_House->GetRooms().size(), rooms - 1);
    EXPECT_EQ(m_House->GetRoomAt(Tile(3, 3, 1)), nullptr);
    EXPECT_NE(m_House->GetRoomAt(Tile(3, 3, 0)), nullptr);
    EXPECT_EQ(step->m_Cost, CurrencyValue::Free);
    EXPECT_EQ(*step->GetTelemetryID(), L"BM RemoveFloor");
    EXPECT_TRUE(ObjectsOf("OBJECT_EDITTEST_CHAIR").empty());
    EXPECT_EQ(Stock().GetQuantity(Symbol("OBJECT_EDITTEST_CHAIR")), 1);

    // Taken after the removal, so an equal text means that the undo left the storey off.
    const std::string house = HouseText();
    Undo();
    EXPECT_EQ(HouseText(), house);
}

// Random rooms added beside the house and random walls moved on a furnished
// lot, each step judged first; undoing the steps one by one gives back the
// house record and the objects as they were before each step.
TEST_F(ActionResizeRoomTest, RandomAdditionsAndWallMovesUndoneStepByStepRestoreTheHouseAndTheObjects)
{
    Furnish("OBJECT_EDITTEST_CHAIR", Tile(4, 1, 0));
    Furnish("OBJECT_EDITTEST_CHAIR", Tile(7, 1, 0));
    Furnish("OBJECT_EDITTEST_PLANT", Tile(-2, 2, 0));
    Furnish("OBJECT_EDITTEST_PLANT", Tile(-3, -3, 0));
    Furnish("OBJECT_EDITTEST_CHAIR", Tile(3, -2, 0));
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<std::pair<std::string, std::string>> before;
        int tries = 0;
        while (before.size() < 6 && ++tries < 200) {
            HouseEditFootprint edit;
            int offset = 0;
            const bool add = random() % 2 == 0;
            if (add) {
                // Corners fall from -10 to 5 and sides from 2 to 4 tiles. The generator's values
                // are unsigned, so the cast has to come before the subtraction, or a draw below 10
                // would wrap to a huge number.
                const Footprint f(0, int32_t(random() % 16) - 10, int32_t(random() % 16) - 10,
                                  int32_t(random() % 3) + 2, int32_t(random() % 3) + 2);
                edit = AddEdit(f);
            } else {
                std::vector<std::shared_ptr<RoomWall>> walls;
                for (const std::shared_ptr<RoomWall>& wall : m_House->GetWalls())
                    if (wall->GetFloor() == 0 && (wall->GetRoom(0) || wall->GetRoom(1)))
                        walls.push_back(wall);
                if (walls.empty())
                    continue;
                offset = int(random() % 5) - 2;
                if (offset == 0)
                    continue;
                edit = MoveWallEdit(walls[random() % walls.size()], offset);
            }
            if (!edit.m_Valid)
                continue;
            // The snapshot comes after the validity check and before the push, so there is exactly
            // one for each step and it shows the state that the step's undo must bring back.
            before.emplace_back(HouseText(), ObjectsText());
            if (add) {
                Push(new ActionAddRoom(Mode(), edit));
            } else {
                const bool alongZ = edit.m_Wall->GetFrom().m_X == edit.m_Wall->GetTo().m_X;
                Push(new ActionResizeRoom(Mode(), edit, alongZ ? offset : 0, alongZ ? 0 : offset));
            }
        }
        ASSERT_GE(before.size(), 3u);
        while (!before.empty()) {
            Undo();
            EXPECT_EQ(HouseText(), before.back().first) << "undoing step " << before.size();
            EXPECT_EQ(ObjectsText(), before.back().second) << "undoing step " << before.size();
            before.pop_back();
        }
        // With the steps undone the lot is as furnished above, and the emptied history lets the
        // next seed begin from the same state.
        History()->Clear();
    }
}

} // namespace
} // namespace qf::app::test
