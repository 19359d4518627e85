// The house shown builds a room for each room of its record, so that people
// entering the lot have a room to stand in, and its rooms take the lot's
// day-night tint, so that what stands in them is lit as outside.
#include "house/live/House.h"
#include "house/live/Room.h"

#include "buildmode/Footprint.h"
#include "savegame/HouseRecord.h"
#include "savegame/HouseRecordTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

class HouseRoomsTest : public test::HouseRecordTest {};

TEST_F(HouseRoomsTest, TheRecordsRoomsReplaceTheRoomsGivenAndARecordWithoutRoomsKeepsThem)
{
    const Footprint given(0, 20, 20, 1, 1);
    const struct {
        const char* m_Case;
        std::vector<Footprint> m_Recorded;
        std::vector<Footprint> m_Expected;
    } cases[] = {
        {"two rooms, in the record's order", {Footprint(0, -7, -7, 6, 5), Footprint(1, -1, -7, 5, 5)},
         {Footprint(0, -7, -7, 6, 5), Footprint(1, -1, -7, 5, 5)}},
        {"no rooms", {}, {given}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Case);
        auto record = std::make_shared<HouseRecord>(NewHouse());
        for (const Footprint& footprint : c.m_Recorded)
            record->AddRoom(footprint, Symbol("SURFACE_FLOOR_OAK"), Symbol("SURFACE_WALL_BASE"));
        House house(Symbol("HOUSE_TEST"), record);
        house.AddRoom(std::make_shared<Room>(given));
        // Shown twice: the rooms are not doubled.
        house.Create(nullptr);
        house.Create(nullptr);
        std::vector<Footprint> built;
        for (const std::shared_ptr<Room>& room : house.GetRooms())
            built.push_back(room->GetFootprint());
        EXPECT_EQ(built, c.m_Expected);
    }
}

TEST_F(HouseRoomsTest, RoomsTakeTheDayNightTintWithRedAndBlueExchanged)
{
    House house(Symbol("HOUSE_TEST"));
    house.AddRoom(std::make_shared<Room>(Footprint(0, 0, 0, 2, 2)));
    house.AddRoom(std::make_shared<Room>(Footprint(0, 3, 0, 2, 2)));
    // The world's tint has red in the low byte; a room's tint is ARGB.
    house.ApplyDayNightTint(0xFF112233u);
    for (const std::shared_ptr<Room>& room : house.GetRooms())
        EXPECT_EQ(room->GetTintInside(), 0xFF332211u);
}

} // namespace
} // namespace qf::app
