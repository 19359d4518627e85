// The pool record over a pool object of its own: defaults, the footprint
// that always lies on the ground, and fields written through.
#include "house/PoolRecord.h"

#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

TEST(PoolRecord, EmptyPoolReadsDefaults)
{
    serialization::Database database;
    const PoolRecord pool(database.CreateObject());
    EXPECT_EQ(pool.GetFootprint(), Footprint(0, 0, 0, 0, 0));
    EXPECT_EQ(pool.GetPoolSurface(), Symbol());
    EXPECT_EQ(pool.GetPaverSurface(), Symbol());
    EXPECT_EQ(pool.GetPaverWidth(), Symbol());
    EXPECT_FALSE(pool.CreateGeometry());
    EXPECT_FALSE(pool.ShouldPaintWalls());
    EXPECT_EQ(pool.GetDirtiness(), 0.0f);

    const PoolRecord empty{serialization::Object()};
    EXPECT_EQ(empty.GetFootprint(), Footprint(0, 0, 0, 0, 0));
}

TEST(PoolRecord, FootprintAlwaysOnStoreyZeroAndFieldsWriteThrough)
{
    serialization::Database database;
    const serialization::Object object = database.CreateObject();
    PoolRecord pool(object);
    pool.SetFootprint(Footprint(2, 3, 4, 5, 6));
    pool.SetPoolSurface(Symbol("SURFACE_POOL_BLUE"));
    pool.SetPaverSurface(Symbol("SURFACE_PAVER_STONE"));
    pool.SetPaverWidth(Symbol("PAVER_WIDE"));
    pool.SetCreateGeometry(true);
    pool.SetDirtiness(0.25f);

    EXPECT_EQ(pool.GetFootprint(), Footprint(0, 3, 4, 5, 6));
    EXPECT_FALSE(object.HasField("floor"));
    EXPECT_EQ(object.Get<int32_t>("x", 0), 3);
    EXPECT_EQ(object.Get<int32_t>("y", 0), 4);
    EXPECT_EQ(object.Get<int32_t>("width", 0), 5);
    EXPECT_EQ(object.Get<int32_t>("height", 0), 6);
    EXPECT_EQ(object.Get<Symbol>("pool_interior"), Symbol("SURFACE_POOL_BLUE"));
    EXPECT_EQ(object.Get<Symbol>("pavers"), Symbol("SURFACE_PAVER_STONE"));
    EXPECT_EQ(object.Get<Symbol>("paver_width"), Symbol("PAVER_WIDE"));
    EXPECT_TRUE(object.Get<bool>("create_geometry", false));
    // A pool of generated geometry has its edges painted as walls.
    EXPECT_TRUE(pool.ShouldPaintWalls());
    EXPECT_EQ(object.Get<float>("dirtiness", 0.0f), 0.25f);

    // Re-pointed at another pool, the record reads that one.
    pool.Refresh(database.CreateObject());
    EXPECT_EQ(pool.GetPoolSurface(), Symbol());
    EXPECT_NE(pool.GetRecordObject(), object);
}

} // namespace
} // namespace qf::app
