// Object records: the "state" object, positions and facings, and save ids
// from the root's counter, including a damaged counter.
#include "savegame/HouseRecordTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/Facing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace qf::app {
namespace {

using ObjectRecordTest = test::HouseRecordTest;

// GetSaveID stores the id in the object's "sid" and moves "next_object_sid" on by one, so the
// counter names the next free id. Two records and one forced reassignment take it from 1 to 4.
TEST_F(ObjectRecordTest, SaveIdsComeFromTheCounterOnlyWhenAskedAndAreNeverReused)
{
    serialization::Object root = m_Database.GetRoot();
    // A fresh counter; the template's counts on after its furniture.
    root.Set<int32_t>("next_object_sid", 1);
    ObjectRecord first(NewStructObject("ObjectRecord"));
    ObjectRecord second(NewStructObject("ObjectRecord"));
    // Building a record adds only "state"; it neither writes "sid" nor moves the counter.
    EXPECT_EQ(first.GetSaveIDIfExists(), 0);
    EXPECT_EQ(root.Get<int32_t>("next_object_sid", 0), 1);

    EXPECT_EQ(first.GetSaveID(), 1);
    EXPECT_EQ(second.GetSaveID(), 2);
    EXPECT_EQ(root.Get<int32_t>("next_object_sid", 0), 3);
    EXPECT_EQ(first.GetSaveID(), 1);
    EXPECT_EQ(first.GetSaveIDIfExists(), 1);
    EXPECT_EQ(root.Get<int32_t>("next_object_sid", 0), 3);

    // A "sid" written as 0 means none: the next ask assigns a fresh one.
    serialization::Object object = first.GetRecordObject();
    // `object` is a copied handle on the same stored element, so the record sees this write. The
    // old id 1 is not handed out again: the counter stands at 3, so 3 comes next.
    object.Set<int32_t>("sid", 0);
    EXPECT_EQ(first.GetSaveID(), 3);

    // An empty record returns before the root is reached, which leaves the counter at 4.
    EXPECT_EQ(ObjectRecord().GetSaveID(), 0);
    EXPECT_EQ(root.Get<int32_t>("next_object_sid", 0), 4);
}

// The refused rows keep their counter because GetSaveID checks the range before it writes. The
// last id, 2147483646, is still handed out and leaves 2147483647, which the row above shows is
// refused.
TEST_F(ObjectRecordTest, DamagedCounterAssignsNothing)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t counter;
        int32_t expectedId;
        int32_t expectedCounter;
    } cases[] = {
        {0, 0, 0},
        {-5, 0, -5},
        {std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::min()},
        {kMax, 0, kMax},
        {ObjectRecord::kLastSaveID, ObjectRecord::kLastSaveID, kMax},
        {7, 7, 8},
    };
    serialization::Object root = m_Database.GetRoot();
    for (const Case& c : cases) {
        root.Set<int32_t>("next_object_sid", c.counter);
        ObjectRecord record(NewStructObject("ObjectRecord"));
        EXPECT_EQ(record.GetSaveID(), c.expectedId) << c.counter;
        EXPECT_EQ(record.GetSaveIDIfExists(), c.expectedId) << c.counter;
        EXPECT_EQ(root.Get<int32_t>("next_object_sid", 0), c.expectedCounter) << c.counter;
    }
}

TEST_F(ObjectRecordTest, PositionStoreyLivesInStateBesideTheObjectsOwnState)
{
    const serialization::Object object = NewStructObject("ObjectRecord");
    ASSERT_FALSE(object.GetObject("state").IsValid());
    ObjectRecord record(object);
    ASSERT_TRUE(record.GetState().IsValid());
    record.GetState().Set<bool>("driving", true);

    // The floor is written through CreateState, which reuses the existing "state", so "driving"
    // set above must survive.
    record.SetPosition(Tile(4, 5, 2));
    EXPECT_EQ(record.GetPosition(), Tile(4, 5, 2));
    EXPECT_EQ(object.Get<int32_t>("x", 0), 4);
    EXPECT_EQ(object.Get<int32_t>("y", 0), 5);
    EXPECT_EQ(record.GetState().Get<int32_t>("floor", 0), 2);
    EXPECT_TRUE(record.GetState().Get<bool>("driving", false));

    record.SetType(Symbol("OBJECT_CHAIR_WOOD"));
    EXPECT_EQ(record.GetType(), Symbol("OBJECT_CHAIR_WOOD"));
    // Without an object factory no type is known.
    EXPECT_FALSE(record.IsType(Symbol("OBJECT_CHAIR_WOOD")));
}

TEST_F(ObjectRecordTest, FacingFollowsTheStoredRotation)
{
    ObjectRecord record(NewStructObject("ObjectRecord"));
    struct Case {
        int32_t rotation;
        int facing;
    } cases[] = {{90, 0}, {450, 0}, {-270, 0}, {0, 1}, {180, 3}, {-180, 0}, {135, 7}, {30, 0}};
    for (const Case& c : cases) {
        // The rotation is stored as given, not reduced to one turn: 450 reads back as 450, yet
        // gives facing 0 just as 90 does.
        record.SetFacing(c.rotation);
        EXPECT_EQ(record.GetFacing(), c.rotation);
        EXPECT_EQ(record.GetFacingEnum(), c.facing) << c.rotation;
    }
    // The other direction stores one fixed rotation per facing: 6 becomes -135, not 225.
    record.SetFacingDir(6);
    EXPECT_EQ(record.GetFacing(), -135);
    EXPECT_EQ(record.GetFacingEnum(), 6);
}

// Reads through an invalid handle fall back to their defaults, so x, y and floor of 0 make up
// Tile::Zero. CreateState has no object to add to and returns an invalid one.
TEST_F(ObjectRecordTest, EmptyRecordReadsDefaultsAndWritesNothing)
{
    ObjectRecord record;
    record.SetPosition(Tile(1, 2, 3));
    record.SetType(Symbol("OBJECT_CHAIR_WOOD"));
    EXPECT_FALSE(record.IsValid());
    EXPECT_EQ(record.GetPosition(), Tile::Zero);
    EXPECT_EQ(record.GetType(), Symbol());
    EXPECT_FALSE(record.GetState().IsValid());
    EXPECT_FALSE(record.CreateState().IsValid());
    EXPECT_EQ(record.GetSaveIDIfExists(), 0);
}

} // namespace
} // namespace qf::app
