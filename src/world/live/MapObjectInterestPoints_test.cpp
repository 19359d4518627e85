// Interest points and occupancy of placed objects on the shipped couch,
// chair, table and bed: where the points lie and face, who may lock the
// object, which point a person is offered, and when a chair can be sat on.
#include "world/live/MapObjectFootprintTestSupport.h"

#include "definitions/ZebObjectTestSupport.h"
#include "game/TimeValue.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qf/serialization/Database.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"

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
    // The type and the person flag are in place before SetPos, so that the position is set on what
    // is already a person. Standing somewhere has an effect of its own: the test of exclusive
    // points finds a count of 1 on the tile where ann was built.
    GridPerson(const ObjectType* type, const Tile& tile) : MapObject(Symbol("OBJECT_ADULT"), Symbol())
    {
        SetObjectType(type);
        SetObjectFlags(MapObject::ObjectZeb);
        SetPos(TileToWorld(tile));
    }
    // Gives the same answer for every destination, so that a case can state whether the way is
    // open without laying out a path.
    bool ZebCanWalkTo(const Point3&) const override { return m_CanWalk; }
    bool IsBusy() const override { return m_Busy; }

    // True by default: a test that says nothing about walking gets a person who can reach the
    // point.
    bool m_CanWalk = true;
    // Set by the case of the busy baby alone, where it turns a cot that may be ignored into one
    // that is in use.
    bool m_Busy = false;
};

// A device whose switch the test sets.
class SwitchedObject final : public MapObject {
public:
    using MapObject::MapObject;
    // Answers from the test's own field, so a case can switch the device on without a model, a
    // sound or a state change.
    bool IsTurnedOn() const override { return m_On; }
    bool m_On = false;
};

// Places the couch at the same tile in the four facings and compares the points in tiles, which
// leaves out where inside a tile a point lies.
TEST_F(MapObjectInterestPoints, PointsTurnWithTheObject)
{
    // The couch (1 deep, 2 across) has points (-1, 1) and (0, 1), both
    // facing 180: the two tiles in front of its seat.
    struct Case {
        // At facing 1 the offsets are added as they stand: (5 - 1, 5 + 1) gives (4, 6) and (5 + 0,
        // 5 + 1) gives (5, 6). At facing 0 the across axis runs backwards along the rows and is
        // one tile over, since the couch covers two tiles: -1 lands on row 5 and 0 on row 4, both
        // in column 6.
        int facing;
        Tile first;
        Tile second;
        // The point's 180 degrees are two quarter turns on top of the object's facing, modulo
        // four: 1 becomes 3, and 3 becomes 1.
        int pointFacing;
    } cases[] = {
        { 1, Tile(4, 6, 0), Tile(5, 6, 0), 3 },
        { 0, Tile(6, 5, 0), Tile(6, 4, 0), 2 },
        { 2, Tile(4, 4, 0), Tile(4, 5, 0), 0 },
        { 3, Tile(5, 4, 0), Tile(4, 4, 0), 1 },
    };
    for (const Case& c : cases) {
        const qf::Ref<MapObject> couch = Place("OBJECT_COUCH_BASIC", Tile(5, 5, 0), c.facing);
        ASSERT_EQ(couch->GetInterestPointCount(), 2);
        EXPECT_EQ(WorldToTile(couch->GetInterestPoint(0)), c.first) << "facing " << c.facing;
        EXPECT_EQ(WorldToTile(couch->GetInterestPoint(1)), c.second) << "facing " << c.facing;
        EXPECT_EQ(couch->GetInterestPointFacing(0), c.pointFacing) << "facing " << c.facing;
        // Outside the list: the object's own position and facing.
        for (const int outside : { -1, 2 }) {
            // The couch has the indices 0 and 1, so -1 and 2 are the nearest ones on either side
            // of the valid range.
            const Point3 at = couch->GetInterestPoint(outside);
            EXPECT_EQ(WorldToTile(at), Tile(5, 5, 0));
            EXPECT_EQ(couch->GetInterestPointFacing(outside), c.facing);
        }
    }
    const qf::Ref<MapObject> couch = Place("OBJECT_COUCH_BASIC", Tile(5, 5, 0), 1);
    // Both points match here, and the lowest index is returned. A type that neither point carries
    // gives -1, which the lookup above turns into the object's own position if it is passed on
    // unchecked.
    EXPECT_EQ(couch->GetInterestPointWithType(Symbol()), 0);
    EXPECT_EQ(couch->GetInterestPointWithType(Symbol("OBJECT_ABSTRACT_ZEB")), -1);
}

// Follows the occupant list of one bed through capture, refusal, repeated capture and release,
// then shows on a chair how the two occupancy flags change the limit.
TEST_F(MapObjectInterestPoints, LocksUpToTheOccupiedCount)
{
    const ObjectType* adult = Type("OBJECT_ADULT");
    GridPerson ann(adult, Tile(1, 1, 0));
    GridPerson bob(adult, Tile(1, 2, 0));
    GridPerson cat(adult, Tile(1, 3, 0));
    // The bed takes two ("occupied_count" 2) as a multi-occupant object.
    const qf::Ref<MapObject> bed = Place("OBJECT_BED_DOUBLE", Tile(8, 8, 0), 1);
    // The flag is added to those the type gave, not put in their place. Without it the count of
    // two would not be used and the second person would be refused, as on the chair below.
    bed->SetObjectFlags(bed->GetObjectFlags() | MapObject::OccupiedMulti);
    OccupiedLock annLock;
    OccupiedLock bobLock;
    OccupiedLock catLock;
    EXPECT_TRUE(bed->CanOccupy());
    // A successful capture fills in the caller's lock with the holder, the object and the point
    // index, and marks it valid; the release later needs nothing but this lock.
    EXPECT_TRUE(bed->OccupiedCapture(0, &ann, annLock));
    EXPECT_EQ(annLock.m_Holder, &ann);
    EXPECT_EQ(annLock.m_Object, bed.get());
    EXPECT_EQ(annLock.m_Slot, 0);
    EXPECT_TRUE(annLock.m_Valid);
    EXPECT_TRUE(bed->OccupiedCapture(1, &bob, bobLock));
    EXPECT_FALSE(bed->CanOccupy());
    // The bed is full with two, whichever index is asked for. The refused lock stays invalid, so a
    // caller can tell from it that there is nothing to release.
    EXPECT_FALSE(bed->OccupiedCapture(1, &cat, catLock)) << "a third person";
    EXPECT_FALSE(catLock.m_Valid);
    // The holder is recognised before the limit matters: the capture succeeds on a full bed and
    // adds no second entry, so the count stays at 2.
    EXPECT_TRUE(bed->OccupiedCapture(0, &ann, annLock)) << "a person who already holds it";
    EXPECT_EQ(bed->GetOccupantCount(), 2);
    EXPECT_TRUE(bed->IsOccupied(0));
    EXPECT_EQ(bed->GetFirstOccupant(), &ann);
    // One release is enough although ann captured twice. Point 0 is free again and bob, who came
    // second, is now the first occupant.
    bed->OccupiedRelease(annLock);
    EXPECT_FALSE(bed->IsOccupied(0));
    EXPECT_EQ(bed->GetFirstOccupant(), &bob);
    // The place ann gave up can be taken at once, by the same person and with the same lock that
    // were refused before.
    EXPECT_TRUE(bed->OccupiedCapture(0, &cat, catLock));

    // One at a time without the multi flag; always with "OccupiedNever".
    const qf::Ref<MapObject> chair = Place("OBJECT_CHAIR_WOOD", Tile(2, 2, 0), 1);
    // One lock serves the three attempts on the chair, because this part looks at the answers and
    // the count and not at what the lock holds.
    OccupiedLock lock;
    EXPECT_TRUE(chair->OccupiedCapture(0, &ann, lock));
    EXPECT_FALSE(chair->OccupiedCapture(0, &bob, lock));
    // With this flag the limit is no longer applied, but occupants are still recorded: bob joins
    // ann and the count becomes 2.
    chair->SetObjectFlags(chair->GetObjectFlags() | MapObject::OccupiedNever);
    EXPECT_TRUE(chair->OccupiedCapture(0, &bob, lock));
    EXPECT_EQ(chair->GetOccupantCount(), 2);
}

// A bench of three points: a group of the two near ones, and one of the
// far one (a type with groups lets a holder use only grouped points).
struct GroupedBench {
    // Builds the type by hand. The offsets 0, 1 and 3 leave a gap before the last point, so that
    // nearness and group membership can pull in different directions.
    GroupedBench()
    {
        m_Type.m_FootprintWidth = 4;
        m_Type.m_FootprintHeight = 1;
        for (const int32_t x : { 0, 1, 3 })
            m_Type.m_InterestPoints.push_back({ x, 1, 0, Symbol(), 180 });
        ObjectType::InterestPointGroup group;
        // The first value of a spec is an index into the list of points, so the points and the
        // groups must be kept in step when either is changed.
        group.m_Specs.emplace_back(0, Symbol());
        group.m_Specs.emplace_back(1, Symbol());
        m_Type.m_InterestPointGroups.push_back(group);
        ObjectType::InterestPointGroup far;
        far.m_Specs.emplace_back(2, Symbol());
        m_Type.m_InterestPointGroups.push_back(far);
        // One place for each point, so that the limit does not decide the outcome of the group
        // tests.
        m_Type.m_OccupiedCount = 3;
    }
    // A placed object is given the address of this type, so the bench must outlive it.
    ObjectType m_Type;
};

// Bob stands at the far end, where plain distance favours point 2. The test shows that a partner
// already on the bench outweighs that distance.
TEST_F(MapObjectInterestPoints, ThePartnersGroupComesBeforeANearerPoint)
{
    const ObjectType* adult = Type("OBJECT_ADULT");
    // Declared before the object and therefore destroyed after it.
    GroupedBench bench;
    // Facing 1: points on row 6 at columns 5, 6 and 8.
    const qf::Ref<MapObject> object = Place("OBJECT_TEST_BENCH", Tile(5, 5, 0), 1, &bench.m_Type);
    object->SetObjectFlags(MapObject::OccupiedMulti);
    GridPerson ann(adult, Tile(5, 6, 0));
    // Bob's column 9 is one tile from point 2 in column 8, three from point 1 in column 6 and four
    // from point 0 in column 5.
    GridPerson bob(adult, Tile(9, 6, 0));
    const Point3 nearThird = TileToWorld(Tile(9, 6, 0));
    EXPECT_EQ(object->GetAppropriateInterestPoint(nearThird, true, &bob, adult), 2) << "nobody there yet";
    OccupiedLock annLock;
    ASSERT_TRUE(object->OccupiedCapture(0, &ann, annLock));
    // The first person is the one who already holds a point, the second the one who is looking.
    // Ann's point 0 is in the group of 0 and 1, and 1 is the one still free there.
    EXPECT_EQ(object->GetClosestInterestPointForPartner(&ann, &bob), 1);
    EXPECT_EQ(object->GetAppropriateInterestPoint(nearThird, true, &bob, adult), 1) << "beside the partner";
    // The arguments are not interchangeable: with no point held by the first person there is no
    // group to search.
    EXPECT_EQ(object->GetClosestInterestPointForPartner(&bob, &ann), -1) << "bob holds nothing";
    OccupiedLock bobLock;
    ASSERT_TRUE(object->OccupiedCapture(1, &bob, bobLock));
    EXPECT_TRUE(object->IsSharingInterestPointGroup(&ann, &bob));
    // Bob gives up point 1 and takes point 2 with the same lock. Ann is in the group of 0 and 1,
    // he is now in the group of 2, and so they no longer share one.
    object->OccupiedRelease(bobLock);
    ASSERT_TRUE(object->OccupiedCapture(2, &bob, bobLock));
    EXPECT_FALSE(object->IsSharingInterestPointGroup(&ann, &bob));
}

// Two things can close a point to others under the exclusive rule: a person standing on its tile
// and a person holding its index. Ann does the first on point 0 and later the second on point 1,
// without moving.
TEST_F(MapObjectInterestPoints, ExclusivePointsAndTheOccupationCount)
{
    const ObjectType* adult = Type("OBJECT_ADULT");
    // The couch facing 1 at (5, 5): its points are (4, 6) and (5, 6).
    const qf::Ref<MapObject> couch = Place("OBJECT_COUCH_BASIC", Tile(5, 5, 0), 1);
    couch->SetObjectFlags(couch->GetObjectFlags() | MapObject::OccupiedMulti);
    GridPerson ann(adult, Tile(4, 6, 0));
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
    // Ann's occupation raised the count of (4, 6) to 1.
    EXPECT_EQ(At(4, 6) & 0x7000u, 0x1000u);
    for (const Case& c : cases)
        EXPECT_EQ(couch->IsInterestPointAppropriate(0, c.exclusive, c.person, adult, false), c.expected) << c.what;
    OccupiedLock lock;
    // Ann now closes both points to bob: point 0 because she stands there, point 1 because she
    // holds it.
    ASSERT_TRUE(couch->OccupiedCapture(1, &ann, lock));
    EXPECT_FALSE(couch->IsInterestPointAppropriate(1, true, &bob, adult, false)) << "another holds the point";
    EXPECT_TRUE(couch->IsInterestPointAppropriate(1, true, &ann, adult, false)) << "its holder";
    // The last argument asks for a point that has a type. The refusal comes from that alone, as
    // exclusive is off here.
    EXPECT_FALSE(couch->IsInterestPointAppropriate(1, false, &bob, adult, true)) << "the point has no type";
    // With both points closed there is no candidate left, hence -1. Without exclusive the nearer
    // one wins: from column 9 the point in column 5 is closer than the one in column 4.
    EXPECT_EQ(couch->GetClosestInterestPoint(TileToWorld(Tile(9, 6, 0)), true, &bob, adult), -1);
    EXPECT_EQ(couch->GetClosestInterestPoint(TileToWorld(Tile(9, 6, 0)), false, &bob, adult), 1);
}

TEST_F(MapObjectInterestPoints, AChairIsSatOnFromBehindOnlyAtATableBesideAnotherChair)
{
    // The chair faces +z (facing 1) at (5, 5): its front is (5, 6), its
    // point (0, -1) is behind it at (5, 4). The table covers (5..6, 6).
    const qf::Ref<MapObject> chair = Place("OBJECT_CHAIR_WOOD", Tile(5, 5, 0), 1);
    // Placed at (6, 6), the table reaches back one column, as the couch does at this facing, and
    // so covers the chair's front tile (5, 6).
    const qf::Ref<MapObject> table = Place("OBJECT_TABLE_DINING", Tile(6, 6, 0), 1);
    const qf::Ref<MapObject> other = Place("OBJECT_CHAIR_WOOD", Tile(6, 5, 0), 1);
    // The rows with a table depend on this tile, so a changed footprint stops the test here
    // instead of failing in those rows.
    ASSERT_TRUE(table->ContainsTile(Tile(5, 6, 0)));
    // Walls: 0x40 on the front tile stands between it and the chair, 0x10
    // on (6, 5) between the chair and the one beside it.
    struct Case {
        const char* what;
        bool withTable;
        bool withOtherChair;
        uint32_t frontBits;
        // -1 asks about sitting down from the front, 0 about the chair's own point behind it.
        int index;
        bool expected;
        // Last and with a default, so that the rows without a wall between the chairs can leave it
        // out.
        uint32_t besideBits = 0;
    } cases[] = {
        { "from the front", false, false, 0, -1, true },
        { "from the front onto an object", false, false, 0x80, -1, false },
        { "from the front onto the table", true, false, 0x80, -1, true },
        { "from the front into a wall", false, false, 0x78, -1, false },
        { "from the front through one wall", false, false, 0x40, -1, false },
        { "from the front past a wall on the far side", false, false, 0x20, -1, true },
        { "from behind without a table", false, true, 0, 0, false },
        { "from behind at a table alone", true, false, 0, 0, false },
        { "from behind at a table beside a chair", true, true, 0, 0, true },
        { "from behind at a table, the chair beside behind a wall", true, true, 0, 0, false, 0x10 },
    };
    for (const Case& c : cases) {
        // The scene is filled anew for each row: the table and the other chair exist throughout,
        // but they count for the chair when they are in this list.
        m_Scene.m_Objects = { chair.get() };
        if (c.withTable)
            m_Scene.m_Objects.push_back(table.get());
        if (c.withOtherChair)
            m_Scene.m_Objects.push_back(other.get());
        // Both tiles are written in each row, zeros included, so that a wall from one row does not
        // last into the next.
        m_World.SetAttribute(Tile(5, 6, 0), c.frontBits);
        m_World.SetAttribute(Tile(6, 5, 0), c.besideBits);
        EXPECT_EQ(chair->ChairIsSittable(nullptr, c.index), c.expected) << c.what;
        // This asks about point 0, the way from behind, and so it is compared in the rows with
        // index 0. There the general question must give the same answer as the chair's own rule.
        const bool appropriate = chair->IsInterestPointAppropriate(0, false, nullptr, nullptr, false);
        if (c.index == 0) {
            EXPECT_EQ(appropriate, c.expected) << c.what;
        }
    }
    m_Scene.m_Objects.clear();
}

TEST_F(MapObjectInterestPoints, APointNeedsNoWallToTheObjectAndAWayThere)
{
    const ObjectType* adult = Type("OBJECT_ADULT");
    // The couch facing 1 at (5, 5): point 1 is (5, 6), in front of the
    // couch's tile (5, 5).
    const qf::Ref<MapObject> couch = Place("OBJECT_COUCH_BASIC", Tile(5, 5, 0), 1);
    GridPerson ann(adult, Tile(1, 1, 0));
    struct Case {
        const char* what;
        // The two tiles share one edge, and each can carry the wall on it: 0x40 on the point's
        // tile and 0x20 on the couch's. The same bits swapped lie on the far edges and block
        // nothing.
        uint32_t pointBits;
        uint32_t couchBits;
        bool canWalk;
        // The town map drops the question whether the person can walk there, but it keeps the wall
        // test.
        bool townMap;
        bool withPerson;
        bool expected;
    } cases[] = {
        { "open", 0, 0, true, false, true, true },
        { "a wall on the point's side", 0x40, 0, true, false, true, false },
        { "a wall on the couch's side", 0, 0x20, true, false, true, false },
        { "a wall facing away", 0x20, 0x40, true, false, true, true },
        { "walled off on the town map too", 0x40, 0, true, true, true, false },
        { "the person cannot get there", 0, 0, false, false, true, false },
        { "on the town map nobody walks", 0, 0, false, true, true, true },
        { "nobody asks", 0, 0, false, false, false, true },
    };
    for (const Case& c : cases) {
        m_World.SetAttribute(Tile(5, 6, 0), c.pointBits);
        m_World.SetAttribute(Tile(5, 5, 0), c.couchBits);
        ann.m_CanWalk = c.canWalk;
        m_Scene.m_TownMap = c.townMap;
        // Without a person there is nobody whose way could be checked, so the last row passes even
        // though walking is refused.
        const IZebObject* person = c.withPerson ? &ann : nullptr;
        EXPECT_EQ(couch->IsInterestPointAppropriate(1, false, person, adult, false), c.expected) << c.what;
    }
    m_Scene.m_TownMap = false;

    // A poolside's exit point lies beyond a wall of the pool's edge.
    ObjectType poolside;
    poolside.m_FootprintWidth = 2;
    // At facing 1 the two points lie side by side on (5, 6) and (6, 6). They differ in their type,
    // which is what the exception for the exit looks at.
    poolside.m_InterestPoints.push_back({ 0, 1, 0, Symbol("OBJECT_EVENT_EXIT"), 0 });
    poolside.m_InterestPoints.push_back({ 1, 1, 0, Symbol(), 0 });
    const qf::Ref<MapObject> ladder = Place("OBJECT_TEST_LADDER", Tile(5, 5, 0), 1, &poolside);
    // Both points get the same wall towards the ladder, so that the type and the flag alone
    // explain the different answers.
    m_World.SetAttribute(Tile(5, 6, 0), 0x40);
    m_World.SetAttribute(Tile(6, 6, 0), 0x40);
    EXPECT_EQ(WorldToTile(ladder->GetInterestPoint(0)), Tile(5, 6, 0));
    EXPECT_EQ(WorldToTile(ladder->GetInterestPoint(1)), Tile(6, 6, 0));
    EXPECT_FALSE(ladder->IsInterestPointAppropriate(0, false, nullptr, nullptr, false)) << "not a poolside";
    // The flag and the exit type are needed together: the same exit was refused one step earlier,
    // and the untyped point is still refused after it.
    ladder->SetObjectFlags(MapObject::BuildPoolside);
    EXPECT_TRUE(ladder->IsInterestPointAppropriate(0, false, nullptr, nullptr, false)) << "the exit";
    EXPECT_FALSE(ladder->IsInterestPointAppropriate(1, false, nullptr, nullptr, false)) << "any other point";
}

// Build mode leaves an object in use where it is. The objects are known by
// their type symbols alone.
TEST_F(MapObjectInterestPoints, InUseForBuildMode)
{
    const ObjectType* adult = Type("OBJECT_ADULT");
    GridPerson ann(adult, Tile(1, 1, 0));
    // Needed by the stove, whose meal is kept in a record; it outlives the objects that refer to
    // it.
    serialization::Database database;
    struct Case {
        const char* what;
        const char* type;
        // Plain function pointers: the lambdas capture nothing and get what they need as
        // arguments.
        void (*prepare)(SwitchedObject& object, GridPerson& person, serialization::Database& database);
        // The answer of BuildInUse(false) comes first, that of BuildInUse(true) second. They
        // differ for a cot that is held or lain in, which counts with true alone, unless the baby
        // is busy.
        bool inUse;
        bool inUseWithCots;
    } cases[] = {
        { "left alone", "OBJECT_CHAIR_WOOD", [](SwitchedObject&, GridPerson&, serialization::Database&) {}, false,
          false },
        { "held", "OBJECT_CHAIR_WOOD",
          [](SwitchedObject& o, GridPerson& p, serialization::Database&) {
              // The lock ends with the lambda but the hold stays on the object, as the expected
              // answer shows: letting a lock go out of scope does not release anything.
              OccupiedLock lock;
              o.OccupiedCapture(0, &p, lock);
          },
          true, true },
        { "a cot held", "OBJECT_ABSTRACT_COT",
          [](SwitchedObject& o, GridPerson& p, serialization::Database&) {
              OccupiedLock lock;
              o.OccupiedCapture(0, &p, lock);
          },
          false, true },
        { "an open door", "OBJECT_ABSTRACT_DOOR",
          [](SwitchedObject& o, GridPerson&, serialization::Database&) { o.SetStateNumber(1); }, true, true },
        { "a closed door", "OBJECT_ABSTRACT_DOOR", [](SwitchedObject&, GridPerson&, serialization::Database&) {},
          false, false },
        { "a planted stake", "OBJECT_GARDEN_STAKE",
          [](SwitchedObject& o, GridPerson&, serialization::Database&) { o.SetStateNumber(1); }, true, true },
        { "a stove with a meal", "OBJECT_ABSTRACT_STOVE",
          [](SwitchedObject& o, GridPerson&, serialization::Database& d) {
              // The record is attached first, because persistent values are stored in it.
              o.SetRecord(ObjectRecord(d.CreateObject()));
              o.SetPersistentValue("meal_made", "MEAL_BIRTHDAYCAKE");
          },
          true, true },
        { "sat on", "OBJECT_CHAIR_WOOD",
          [](SwitchedObject& o, GridPerson& p, serialization::Database&) { p.m_Posture = &o; }, true, true },
        { "a cot a baby lies in", "OBJECT_ABSTRACT_COT",
          [](SwitchedObject& o, GridPerson& p, serialization::Database&) { p.m_Posture = &o; }, false, true },
        { "a cot a busy baby lies in", "OBJECT_ABSTRACT_COT",
          [](SwitchedObject& o, GridPerson& p, serialization::Database&) {
              // Being busy matters together with the posture: the same baby, when not busy, leaves
              // the cot free for build mode.
              p.m_Posture = &o;
              p.m_Busy = true;
          },
          true, true },
        { "a stereo playing", "OBJECT_ABSTRACT_STEREO",
          [](SwitchedObject& o, GridPerson&, serialization::Database&) { o.m_On = true; }, true, true },
        { "a stereo off, timing", "OBJECT_ABSTRACT_STEREO",
          [](SwitchedObject& o, GridPerson&, serialization::Database&) {
              // The same timer is used on the stereo and on the chair. A device that is switched
              // off is not in use because of a running timer, while the chair is.
              o.StartPersistentTimer(Symbol("EVENT_T"), TimeValue(10, Denomination::kSeconds), false);
          },
          false, false },
        { "a chair timing", "OBJECT_CHAIR_WOOD",
          [](SwitchedObject& o, GridPerson&, serialization::Database&) {
              o.StartPersistentTimer(Symbol("EVENT_T"), TimeValue(10, Denomination::kSeconds), false);
          },
          true, true },
    };
    for (const Case& c : cases) {
        // A new object for each row, so that holds, states and timers do not carry over.
        const qf::Ref<SwitchedObject> object(new SwitchedObject(Symbol(c.type), Symbol("object")));
        // Ann is shared by the rows, and after a row with a posture she still points at that row's
        // object, which is gone by now.
        ann.m_Posture = nullptr;
        ann.m_Busy = false;
        m_Scene.m_People = { &ann };
        c.prepare(*object, ann, database);
        EXPECT_EQ(object->BuildInUse(false), c.inUse) << c.what;
        EXPECT_EQ(object->BuildInUse(true), c.inUseWithCots) << c.what;
    }
    ann.m_Posture = nullptr;
    m_Scene.m_People.clear();

    // A benchtop supplier is in use while one of its children is.
    const qf::Ref<SwitchedObject> counter(new SwitchedObject(Symbol("OBJECT_COUNTER"), Symbol("counter")));
    counter->SetObjectFlags(MapObject::BuildBenchtopCreate);
    const qf::Ref<SwitchedObject> stereo(new SwitchedObject(Symbol("OBJECT_ABSTRACT_STEREO"), Symbol("stereo")));
    // The empty slot stands first to show that the search passes over it and goes on to the
    // stereo.
    counter->GetBenchtopChildren() = { nullptr, stereo.get() };
    EXPECT_FALSE(counter->BuildInUse(false));
    stereo->m_On = true;
    EXPECT_TRUE(counter->BuildInUse(false));
    // The slots hold plain pointers, so they are emptied before the stereo's reference ends.
    counter->GetBenchtopChildren().clear();
}

TEST_F(MapObjectInterestPoints, ADogFrisbeeIsTakenOnlyWhileItLiesStill)
{
    // No shipped type derives from it: the object is known by its type
    // symbol alone.
    const qf::Ref<MapObject> frisbee(new MapObject(Symbol("OBJECT_ABSTRACT_DOG_FRISBEE"), Symbol("frisbee")));
    EXPECT_TRUE(frisbee->CanOccupy()) << "without a model";
    const midp::ReferenceCountedPointer<Model> model(new Model());
    frisbee->SetModel(model.get());
    struct Case {
        const char* animation;
        bool expected;
    } cases[] = { { "", true }, { "ANIM_IDLE", true }, { "ANIM_FRISBEE_THROW", false } };
    for (const Case& c : cases) {
        // The current animation is set directly; nothing has to be played for the question to be
        // answered.
        model->GetAnimPlayer()->m_CurrentAnim = Symbol(c.animation);
        EXPECT_EQ(frisbee->CanOccupy(), c.expected) << c.animation;
    }
    // The last row left the throw in place, which would refuse everyone. Back at idle, the refusal
    // below can come from the holder alone.
    model->GetAnimPlayer()->m_CurrentAnim = Symbol("ANIM_IDLE");
    const ObjectType* adult = Type("OBJECT_ADULT");
    GridPerson ann(adult, Tile(1, 1, 0));
    OccupiedLock lock;
    // Index -1 takes the object as a whole, without naming a point.
    ASSERT_TRUE(frisbee->OccupiedCapture(-1, &ann, lock));
    EXPECT_FALSE(frisbee->CanOccupy()) << "held";
    frisbee->SetModel(nullptr);
}

} // namespace
} // namespace qf::app::test
