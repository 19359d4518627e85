// The pool record over a pool object of its own: defaults, the footprint
// that always lies on the ground, fields written through with their stored
// types kept, and edge walls painted for every pool.
#include "house/PoolRecord.h"

#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <functional>

namespace qf::app {
namespace {

// Covers two kinds of emptiness: an object that exists but has no fields, and a
// default-constructed handle that no database created. Both must read as defaults, so callers need
// not check for fields first.
TEST(PoolRecord, EmptyPoolReadsDefaults)
{
    serialization::Database database;
    const PoolRecord pool(database.CreateObject());
    EXPECT_EQ(pool.GetFootprint(), Footprint(0, 0, 0, 0, 0));
    EXPECT_EQ(pool.GetPoolSurface(), Symbol());
    EXPECT_EQ(pool.GetPaverSurface(), Symbol());
    EXPECT_EQ(pool.GetPaverWidth(), Symbol());
    // Without "create_geometry" a pool shows only its water, yet its edges
    // are walls on the grid all the same.
    EXPECT_FALSE(pool.CreateGeometry());
    EXPECT_TRUE(pool.ShouldPaintWalls());
    EXPECT_EQ(pool.GetDirtiness(), 0.0f);

    // This handle comes from no database at all, yet the reads still give zeros.
    const PoolRecord empty{serialization::Object()};
    EXPECT_EQ(empty.GetFootprint(), Footprint(0, 0, 0, 0, 0));
    EXPECT_TRUE(empty.ShouldPaintWalls());
}

// Writes go in through the record and are read back through a separate handle on the same object,
// which proves that they reach the stored fields under the expected keys and are not held in the
// record.
TEST(PoolRecord, FootprintAlwaysOnStoreyZeroAndFieldsWriteThrough)
{
    serialization::Database database;
    // Kept beside the record so the raw fields can be inspected; both handles refer to one stored
    // object.
    const serialization::Object object = database.CreateObject();
    PoolRecord pool(object);
    // Five different numbers, so that any two swapped fields would be noticed: storey 2 is
    // dropped, x = 3, z = 4, width = 5 and depth = 6.
    pool.SetFootprint(Footprint(2, 3, 4, 5, 6));
    pool.SetPoolSurface(Symbol("SURFACE_POOL_BLUE"));
    pool.SetPaverSurface(Symbol("SURFACE_PAVER_STONE"));
    pool.SetPaverWidth(Symbol("PAVER_WIDE"));
    pool.SetCreateGeometry(true);
    pool.SetDirtiness(0.25f);

    EXPECT_EQ(pool.GetFootprint(), Footprint(0, 3, 4, 5, 6));
    // The storey is not merely ignored on reading; no field is created for it.
    EXPECT_FALSE(object.HasField("floor"));
    EXPECT_EQ(object.Get<int32_t>("x", 0), 3);
    EXPECT_EQ(object.Get<int32_t>("y", 0), 4);
    EXPECT_EQ(object.Get<int32_t>("width", 0), 5);
    EXPECT_EQ(object.Get<int32_t>("height", 0), 6);
    EXPECT_EQ(object.Get<Symbol>("pool_interior"), Symbol("SURFACE_POOL_BLUE"));
    EXPECT_EQ(object.Get<Symbol>("pavers"), Symbol("SURFACE_PAVER_STONE"));
    EXPECT_EQ(object.Get<Symbol>("paver_width"), Symbol("PAVER_WIDE"));
    EXPECT_TRUE(object.Get<bool>("create_geometry", false));
    EXPECT_TRUE(pool.ShouldPaintWalls());
    EXPECT_EQ(object.Get<float>("dirtiness", 0.0f), 0.25f);

    // Re-pointed at another pool, the record reads that one.
    pool.Refresh(database.CreateObject());
    EXPECT_EQ(pool.GetPoolSurface(), Symbol());
    // The old handle still refers to the first pool: Refresh changes which element the record
    // points at, not the element itself.
    EXPECT_NE(pool.GetRecordObject(), object);
}

// One record is reused for all the cases, so each write also has to replace the previous case's
// position and size completely. The empty footprint's position of 2147483647 is the largest
// int32_t and must come back unchanged, and a negative x must keep its sign.
TEST(PoolRecord, FootprintKeepsNeitherStoreyNorStoreyCount)
{
    serialization::Database database;
    PoolRecord pool(database.CreateObject());
    struct Case {
        Footprint written;
        Footprint read;
    } cases[] = {
        {Footprint(0, 1, 2, 3, 4), Footprint(0, 1, 2, 3, 4)},
        {Footprint(3, -5, 7, 2, 1), Footprint(0, -5, 7, 2, 1)},
        {Footprint::Empty, Footprint(0, 2147483647, 2147483647, 0, 0)},
    };
    for (const Case& c : cases) {
        Footprint written = c.written;
        // A count other than one storey is forced on a copy, so the comparison below also shows
        // that it is lost on the way through.
        written.m_FloorCount = 4;
        pool.SetFootprint(written);
        EXPECT_EQ(pool.GetFootprint(), c.read);
        // Four fields are x, y, width and height. The count stays at four on later rounds because
        // the keys are overwritten, and a stored storey or storey count would raise it.
        EXPECT_EQ(pool.GetRecordObject().GetFieldCount(), 4);
    }
}

// Numeric fields stored as another numeric type keep that type, a number where a symbol is written
// gives way to the symbol type, and a missing field takes the setter's own type.
TEST(PoolRecord, SettersKeepTheStoredTypeThatCanTakeTheValue)
{
    using Write = std::function<void(PoolRecord&)>;
    // For each case, `stored` prepares the field, `write` runs the setter under test, and `type`
    // is what the field under `key` must have afterwards.
    struct Case {
        const char* what;
        const char* key;
        std::function<void(serialization::Object&)> stored;
        Write write;
        serialization::PrimitiveType type;
    } cases[] = {
        {"a float column stays float", "x", [](serialization::Object& o) { o.Set<float>("x", 1.5f); },
         [](PoolRecord& p) { p.SetFootprint(Footprint(0, 9, 0, 1, 1)); }, serialization::TYPE_FLOAT},
        {"a 64-bit width stays 64-bit", "width", [](serialization::Object& o) { o.Set<int64_t>("width", 2); },
         [](PoolRecord& p) { p.SetFootprint(Footprint(0, 0, 0, 7, 1)); }, serialization::TYPE_INT64},
        {"a double dirtiness stays double", "dirtiness",
         [](serialization::Object& o) { o.Set<double>("dirtiness", 0.5); },
         [](PoolRecord& p) { p.SetDirtiness(0.75f); }, serialization::TYPE_DOUBLE},
        {"an integer surface becomes a symbol", "pavers",
         [](serialization::Object& o) { o.Set<int32_t>("pavers", 4); },
         [](PoolRecord& p) { p.SetPaverSurface(Symbol("SURFACE_PAVER_STONE")); }, serialization::TYPE_SYMBOL},
        {"a missing flag is made boolean", "create_geometry", [](serialization::Object&) {},
         [](PoolRecord& p) { p.SetCreateGeometry(true); }, serialization::TYPE_BOOL},
        {"a missing row is made an integer", "y", [](serialization::Object&) {},
         [](PoolRecord& p) { p.SetFootprint(Footprint(0, 0, 3, 1, 1)); }, serialization::TYPE_INT32},
        {"the same surface again rewrites it", "pool_interior",
         [](serialization::Object& o) { o.Set("pool_interior", Symbol("SURFACE_POOL_BLUE")); },
         [](PoolRecord& p) { p.SetPoolSurface(Symbol("SURFACE_POOL_BLUE")); }, serialization::TYPE_SYMBOL},
    };
    for (const Case& c : cases) {
        // A new database for each case keeps fields and types left by an earlier case from
        // deciding a later result.
        serialization::Database database;
        serialization::Object object = database.CreateObject();
        c.stored(object);
        PoolRecord pool(object);
        c.write(pool);
        // Only the field named by the key is checked, although a footprint write touches four
        // fields.
        EXPECT_EQ(object.GetFieldType(c.key).m_Type, c.type) << c.what;
    }

    // The values read back through the kept types.
    serialization::Database database;
    // The type checks above do not look at values, so this part repeats two of the conversions and
    // reads the result: an int32_t through a float field, and a float through a double field.
    serialization::Object object = database.CreateObject();
    object.Set<float>("x", 1.5f);
    object.Set<double>("dirtiness", 0.5);
    PoolRecord pool(object);
    pool.SetFootprint(Footprint(0, 9, 0, 1, 1));
    pool.SetDirtiness(0.75f);
    EXPECT_EQ(pool.GetFootprint().m_X, 9);
    // Exact comparison works because 0.75 has an exact form in both float and double.
    EXPECT_EQ(pool.GetDirtiness(), 0.75f);
    const Symbol blue("SURFACE_POOL_BLUE");
    pool.SetPoolSurface(blue);
    // The second write stores an equal value, and the field must still read as that symbol.
    pool.SetPoolSurface(blue);
    EXPECT_EQ(pool.GetPoolSurface(), blue);
}

} // namespace
} // namespace qf::app
