// The internal roof follows the record's roof surface.
#include "house/live/HouseInternalRoofMesh.h"

#include "house/live/HouseTestSupport.h"

namespace qf::app {
namespace {

using HouseInternalRoofMeshTest = test::HouseTest;

TEST_F(HouseInternalRoofMeshTest, InternalRoofTakesTheRecordsRoofSurfaceUntilRepainted)
{
    const std::shared_ptr<HouseRecord> record = NewRecord();
    record->SetRoofSurface(Symbol("SURFACE_ROOF_SLATE"));
    HouseInternalRoofMesh roof;
    EXPECT_FALSE(roof.m_Visible);
    roof.Refresh(record);
    EXPECT_EQ(roof.GetSurface(), Symbol("SURFACE_ROOF_SLATE"));
    roof.Repaint(Symbol("SURFACE_ROOF_OTHER"));
    EXPECT_EQ(roof.GetSurface(), Symbol("SURFACE_ROOF_OTHER"));
}

} // namespace
} // namespace qf::app
