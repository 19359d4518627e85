// Interest points and occupancy of placed objects on the shipped couch,
// chair, table and bed: where the points lie and face, who may lock the
// object, which point a person is offered, and when a chair can be sat on.
#include "world/live/MapObjectFootprintTestSupport.h"

#include "definitions/ZebObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using Vectormath::Aos::Point3;

using MapObjectInterestPoints = PlacedObjectGridTest;

// A person: a placed object of a person's type that answers as a person.
class GridPerson final : public MapObject, public FakeZebObject {
public:
    GridPerson(const ObjectType* type, const Tile& tile) : MapObject(Symbol("OBJECT_ADULT"), Symbol())
    {
        SetObjectType(type);
        SetObjectFlags(MapObject::ObjectZeb);
        SetPos(ZebWorld::TileToWorld(tile));
    }
};

TEST_F(MapObjectInterestPoints, PointsTurnWithTheObject)
{
    // The couch (2 x 1) has points (0, 1) and (1, 1), both facing 180.
    struct Case {
        int facing;
        Tile first;
        Tile second;
        int pointFacing;
    } cases[] = {
        { 1, Tile(5, 6, 0), Tile(6, 6, 0), 3 },
        { 0, Tile(6, 5, 0), Tile(6, 4, 0), 2 },
        { 2, Tile(3, 5, 0), Tile(3, 6, 0), 0 },
        { 3, Tile(5, 3, 0), Tile(4, 3, 0), 1 },
    };
    for (const Case& c : cases) {
        const qf::Ref<MapObject> couch = Place("OBJECT_COUCH_BASIC", Tile(5, 5, 0), c.facing);
        ASSERT_EQ(couch->GetInterestPointCount(), 2);
        EXPECT_EQ(ZebWorld::WorldToTile(couch->GetInterestPoint(0)), c.first) << "facing " << c.facing;
        EXPECT_EQ(ZebWorld::WorldToTile(couch->GetInterestPoint(1)), c.second) << "facing " << c.facing;
        EXPECT_EQ(couch->GetInterestPointFacing(0), c.pointFacing) << "facing " << c.facing;
        // Outside the list: the object's own position and facing.
        for (const int outside : { -1, 2 }) {
            const Point3 at = couch->GetInterestPoint(outside);
            EXPECT_EQ(ZebWorld::WorldToTile(at), Tile(5, 5, 0));
            EXPECT_EQ(couch->GetInterestPointFacing(outside), c.facing);
        }
    }
    const qf::Ref<MapObject> couch = Place("OBJECT_COUCH_BASIC", Tile(5, 5, 0), 1);
    EXPECT_EQ(couch->GetInterestPointWithType(Symbol()), 0);
    EXPECT_EQ(couch->GetInterestPointWithType(Symbol("OBJECT_ABSTRACT_ZEB")), -1);
}

TEST_F(MapObjectInterestPoints, LocksUpToTheOccupiedCount)
{
    const ObjectType* adult = Type("OBJECT_ADULT");
    GridPerson ann(adult, Tile(1, 1, 0));
    GridPerson bob(adult, Tile(1, 2, 0));
    GridPerson cat(adult, Tile(1, 3, 0));
    // The bed takes two ("occupied_count" 2) as a multi-occupant object.
    const qf::Ref<MapObject> bed = Place("OBJECT_BED_DOUBLE", Tile(8, 8, 0), 1);
    bed->SetObjectFlags(bed->GetObjectFlags() | MapObject::OccupiedMulti);
    OccupiedLock annLock;
    OccupiedLock bobLock;
    OccupiedLock catLock;
    EXPECT_TRUE(bed->CanOccupy());
    EXPECT_TRUE(bed->OccupiedCapture(0, &ann, annLock));
    EXPECT_EQ(annLock.m_Person, &ann);
    EXPECT_EQ(annLock.m_Object, bed.get());
    EXPECT_EQ(annLock.m_InterestPoint, 0);
    EXPECT_TRUE(annLock.m_Held);
    EXPECT_TRUE(bed->OccupiedCapture(1, &bob, bobLock));
    EXPECT_FALSE(bed->CanOccupy());
    EXPECT_FALSE(bed->OccupiedCapture(1, &cat, catLock)) << "a third person";
    EXPECT_FALSE(catLock.m_Held);
    EXPECT_TRUE(bed->OccupiedCapture(0, &ann, annLock)) << "a person who already holds it";
    EXPECT_EQ(bed->GetOccupantCount(), 2);
    EXPECT_TRUE(bed->IsOccupied(0));
    EXPECT_EQ(bed->GetFirstOccupant(), &ann);
    bed->OccupiedRelease(annLock);
    EXPECT_FALSE(bed->IsOccupied(0));
    EXPECT_EQ(bed->GetFirstOccupant(), &bob);
    EXPECT_TRUE(bed->OccupiedCapture(0, &cat, catLock));

    // One at a time without the multi flag; always with "OccupiedNever".
    const qf::Ref<MapObject> chair = Place("OBJECT_CHAIR_WOOD", Tile(2, 2, 0), 1);
    OccupiedLock lock;
    EXPECT_TRUE(chair->OccupiedCapture(0, &ann, lock));
    EXPECT_FALSE(chair->OccupiedCapture(0, &bob, lock));
    chair->SetObjectFlags(chair->GetObjectFlags() | MapObject::OccupiedNever);
    EXPECT_TRUE(chair->OccupiedCapture(0, &bob, lock));
    EXPECT_EQ(chair->GetOccupantCount(), 2);
}

// A bench of three points: a group of the two near ones, and one of the
// far one (a type with groups lets a holder use only grouped points).
struct GroupedBench {
    GroupedBench()
    {
        m_Type.m_FootprintWidth = 4;
        m_Type.m_FootprintHeight = 1;
        for (const int32_t x : { 0, 1, 3 })
            m_Type.m_InterestPoints.push_back({ x, 1, 0, Symbol(), 180 });
        ObjectType::InterestPointGroup group;
        group.m_Specs.emplace_back(0, Symbol());
        group.m_Specs.emplace_back(1, Symbol());
        m_Type.m_InterestPointGroups.push_back(group);
        ObjectType::InterestPointGroup far;
        far.m_Specs.emplace_back(2, Symbol());
        m_Type.m_InterestPointGroups.push_back(far);
        m_Type.m_OccupiedCount = 3;
    }
    ObjectType m_Type;
};

TEST_F(MapObjectInterestPoints, ThePartnersGroupComesBeforeANearerPoint)
{
    const ObjectType* adult = Type("OBJECT_ADULT");
    GroupedBench bench;
    // Facing 1: points on row 6 at columns 5, 6 and 8.
    const qf::Ref<MapObject> object = Place("OBJECT_TEST_BENCH", Tile(5, 5, 0), 1, &bench.m_Type);
    object->SetObjectFlags(MapObject::OccupiedMulti);
    GridPerson ann(adult, Tile(5, 6, 0));
    GridPerson bob(adult, Tile(9, 6, 0));
    const Point3 nearThird = ZebWorld::TileToWorld(Tile(9, 6, 0));
    EXPECT_EQ(object->GetAppropriateInterestPoint(nearThird, true, &bob, adult), 2) << "nobody there yet";
    OccupiedLock annLock;
    ASSERT_TRUE(object->OccupiedCapture(0, &ann, annLock));
    EXPECT_EQ(object->GetClosestInterestPointForPartner(&ann, &bob), 1);
    EXPECT_EQ(object->GetAppropriateInterestPoint(nearThird, true, &bob, adult), 1) << "beside the partner";
    EXPECT_EQ(object->GetClosestInterestPointForPartner(&bob, &ann), -1) << "bob holds nothing";
    OccupiedLock bobLock;
    ASSERT_TRUE(object->OccupiedCapture(1, &bob, bobLock));
    EXPECT_TRUE(object->IsSharingInterestPointGroup(&ann, &bob));
    object->OccupiedRelease(bobLock);
    ASSERT_TRUE(object->OccupiedCapture(2, &bob, bobLock));
    EXPECT_FALSE(object->IsSharingInterestPointGroup(&ann, &bob));
}

TEST_F(MapObjectInterestPoints, ExclusivePointsAndTheOccupationCount)
{
    const ObjectType* adult = Type("OBJECT_ADULT");
    // The couch facing 1 at (5, 5): its points are (5, 6) and (6, 6).
    const qf::Ref<MapObject> couch = Place("OBJECT_COUCH_BASIC", Tile(5, 5, 0), 1);
    couch->SetObjectFlags(couch->GetObjectFlags() | MapObject::OccupiedMulti);
    GridPerson ann(adult, Tile(5, 6, 0));
    GridPerson bob(adult, Tile(1, 1, 0));
    struct Case {
        const char* what;
        bool exclusive;
        const IZebObject* person;
        bool expected;
    } cases[] = {
        { "the one standing on the point", true, &ann, true },
        { "anyone else while one stands there", true, &bob, false },
        { "without exclusive", false, &bob, true },
    };
    // Ann's occupation raised the count of (5, 6) to 1.
    EXPECT_EQ(At(5, 6) & 0x7000u, 0x1000u);
    for (const Case& c : cases)
        EXPECT_EQ(couch->IsInterestPointAppropriate(0, c.exclusive, c.person, adult, false), c.expected) << c.what;
    OccupiedLock lock;
    ASSERT_TRUE(couch->OccupiedCapture(1, &ann, lock));
    EXPECT_FALSE(couch->IsInterestPointAppropriate(1, true, &bob, adult, false)) << "another holds the point";
    EXPECT_TRUE(couch->IsInterestPointAppropriate(1, true, &ann, adult, false)) << "its holder";
    EXPECT_FALSE(couch->IsInterestPointAppropriate(1, false, &bob, adult, true)) << "the point has no type";
    EXPECT_EQ(couch->GetClosestInterestPoint(ZebWorld::TileToWorld(Tile(9, 6, 0)), true, &bob, adult), -1);
    EXPECT_EQ(couch->GetClosestInterestPoint(ZebWorld::TileToWorld(Tile(9, 6, 0)), false, &bob, adult), 1);
}

TEST_F(MapObjectInterestPoints, AChairIsSatOnFromBehindOnlyAtATableBesideAnotherChair)
{
    // The chair faces +z (facing 1) at (5, 5): its front is (5, 6), its
    // point (0, -1) is behind it at (5, 4). The table covers (5..6, 6).
    const qf::Ref<MapObject> chair = Place("OBJECT_CHAIR_WOOD", Tile(5, 5, 0), 1);
    const qf::Ref<MapObject> table = Place("OBJECT_TABLE_DINING", Tile(6, 6, 0), 0);
    const qf::Ref<MapObject> other = Place("OBJECT_CHAIR_WOOD", Tile(6, 5, 0), 1);
    ASSERT_TRUE(table->ContainsTile(Tile(5, 6, 0)));
    struct Case {
        const char* what;
        bool withTable;
        bool withOtherChair;
        uint32_t frontBits;
        int index;
        bool expected;
    } cases[] = {
        { "from the front", false, false, 0, -1, true },
        { "from the front onto an object", false, false, 0x80, -1, false },
        { "from the front onto the table", true, false, 0x80, -1, true },
        { "from the front into a wall", false, false, 0x78, -1, false },
        { "from behind without a table", false, true, 0, 0, false },
        { "from behind at a table alone", true, false, 0, 0, false },
        { "from behind at a table beside a chair", true, true, 0, 0, true },
    };
    for (const Case& c : cases) {
        m_Scene.m_Objects = { chair.get() };
        if (c.withTable)
            m_Scene.m_Objects.push_back(table.get());
        if (c.withOtherChair)
            m_Scene.m_Objects.push_back(other.get());
        m_World.SetAttribute(Tile(5, 6, 0), c.frontBits);
        EXPECT_EQ(chair->ChairIsSittable(nullptr, c.index), c.expected) << c.what;
        const bool appropriate = chair->IsInterestPointAppropriate(0, false, nullptr, nullptr, false);
        if (c.index == 0) {
            EXPECT_EQ(appropriate, c.expected) << c.what;
        }
    }
    m_Scene.m_Objects.clear();
}

} // namespace
} // namespace qf::app::test
