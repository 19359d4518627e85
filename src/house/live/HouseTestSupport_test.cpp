// The house fixture builds a house over a two-room record.
#include "house/live/HouseTestSupport.h"

#include "house/live/Room.h"

namespace qf::app {
namespace {

using HouseFixture = test::HouseTest;

TEST_F(HouseFixture, TwoRoomRecordBuildsTwoRoomsWithTheShippedSurfaces)
{
    House& house = Build(TwoRoomRecord());
    ASSERT_EQ(house.GetRooms().size(), 2u);
    EXPECT_EQ(house.GetRooms()[1]->GetFootprint(), Footprint(0, 4, 0, 3, 6));
    EXPECT_NE(SurfaceData::GetSurfaceData()->GetSurface(Symbol(kFloor)), nullptr);
}

} // namespace
} // namespace qf::app
