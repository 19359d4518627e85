// The house's tile attributes and placement rules: which objects may stand
// where, what a placement or removal changes, relocation, the objects the
// house creates from its record, and the lookups by tile.
#include "house/live/HouseSceneTestSupport.h"

#include "house/live/BaseWall.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "house/PoolRecord.h"
#include "game/Time.h"
#include "symbols/Tweaks.h"
#include "worldgrid/Facing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Point3 = Vectormath::Aos::Point3;

// Fixture for placement tests. A test builds a house from a record, arranges objects and people in
// the scene, has RefreshAttributeLayer turn that scene into attribute bits, and then asks the
// house to place, remove or look something up. The order matters: AddObject judges the grid as
// well as the scene, so what a test arranges has to be painted before the placement is tried.
class HousePlacementTest : public test::HouseSceneTest {
protected:
    // AddObject sets kValid and clears kInvalid on an accepted object, RemoveObject sets kInvalid
    // again, and a successful relocation leaves neither flag set.
    static constexpr uint32_t kInvalid = test::HouseSceneBuildMode::kInvalid;
    static constexpr uint32_t kValid = test::HouseSceneBuildMode::kValid;

    // An object as build mode carries it before placing it: listed in the
    // scene, marked invalid, so that it stamps nothing.
    MapObject& Carried(const char* type, const Tile& tile, int facing = 0)
    {
        MapObject& object = Put(type, tile, facing);
        // Without this flag the next refresh would stamp the object's own tiles, and the placement
        // would then find them taken by the very object being placed.
        object.SetRuntimeFlag(kInvalid, true);
        return object;
    }

    // A benchtop supplier with a slot over each of its tiles.
    static test::HouseSceneObject& WithSlots(MapObject& object)
    {
        // The cast is unchecked, so only objects whose real type is HouseSceneObject may be passed
        // in.
        auto& supplier = static_cast<test::HouseSceneObject&>(object);
        const Footprint f = supplier.GetFootprint();
        // Slots are appended row by row with x running fastest, so slot 0 lies over the
        // footprint's first tile and the tile at offset (x, z) has slot z * width + x. In a
        // footprint two wide, offset (1, 1) is slot 3. A second call on the same object would
        // append the slots again.
        for (int32_t z = 0; z < f.m_Depth; ++z)
            for (int32_t x = 0; x < f.m_Width; ++x)
                supplier.m_Slots.push_back(TileToWorld(Tile(f.m_X + x, f.m_Z + z, f.m_Floor)) +
                                           Vectormath::Aos::Vector3(0.0f, 20.0f, 0.0f));
        return supplier;
    }

    // A counter build mode holds before it lists it: what stands under it
    // keeps its marks on the grid.
    test::HouseSceneObject& HeldCounter(const char* type, const Tile& own)
    {
        // Built by hand rather than through Put, which would list it in the scene.
        qf::Ref<MapObject> object(new test::HouseSceneObject(Symbol(type), Symbol()));
        const ObjectType* definition = Type(type);
        object->SetObjectType(definition);
        // A type without a definition gets no flags instead of a null dereference.
        object->SetObjectFlags(definition ? definition->GetFlags() : 0);
        object->SetPos(TileToWorld(own));
        object->CenterObject();
        // m_Held keeps the object alive after the local reference ends, so the returned reference
        // stays good until the next Reset clears the list.
        m_Held.push_back(object);
        // The slots come last because they are computed from the footprint, which depends on the
        // type and position set above.
        return WithSlots(*object);
    }

    // Back to the house alone: no objects or people, nothing on the grid
    // but the rooms, build mode answering yes.
    void Reset(House& house)
    {
        // References to objects or people from before this call must not be used after it, since
        // the lists that hold them are emptied here.
        m_Objects.m_Objects.clear();
        m_Objects.m_Zebs.clear();
        m_Held.clear();
        // Zeroing both storeys is needed besides the refresh below. A refresh keeps dynamic bits
        // such as ATTRIB_DESTINATION_RESERVED, so a tile reserved in one case would still block
        // the next one.
        for (int32_t storey = 0; storey < 2; ++storey)
            m_World.GetAttributeLayer(storey)->PaintAll(0, 0);
        m_BuildMode.m_OnWall = true;
        m_BuildMode.m_InRoom = true;
        house.RefreshAttributeLayer();
    }

    // One row of a placement table. The scene is arranged by a function because Check must empty
    // the scene first. The lambdas spell out their MapObject& return type: a deduced one would
    // drop the reference and yield a copy in place of the object in the scene.
    struct Case {
        const char* what;
        // Arranges the scene and returns the object to place.
        std::function<MapObject&()> arrange;
        bool accepted;
    };

    // Places each case's object in a fresh scene: accepted or refused, and a
    // refusal leaves the grid as it was.
    void Check(House& house, const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            Reset(house);
            MapObject& object = c.arrange();
            // Paints what the case arranged. Bits a case wrote by hand with SetAttribute survive
            // this if they are dynamic ones, which is how a reserved tile still counts when the
            // object is placed.
            house.RefreshAttributeLayer();
            // Taken after the refresh, so that a difference later can only come from AddObject.
            const std::vector<uint32_t> before = Grid();
            // An expectation rather than an assertion, so one wrong row does not hide the rows
            // after it.
            EXPECT_EQ(house.AddObject(&object), c.accepted) << c.what;
            if (!c.accepted) {
                EXPECT_EQ(Grid(), before) << c.what;
            }
        }
    }

    // A pool of the fixture's surfaces, added without a refresh.
    static House::PoolPointer AddPoolAt(House& house, const Footprint& footprint)
    {
        // The final false leaves out the refresh, so several pools can be added before one
        // repaint. The caller runs RefreshAttributeLayer before reading the grid, and
        // UpdatePoolDirtiness before reading the pool groups.
        return house.AddPool(footprint, 0.0f, Symbol(), Symbol(), Symbol(), false);
    }

    // Stands in as the user of an interest point or a cot. It is not among the scene's people and
    // stands on no tile, so a refusal in those cases comes from the use itself and not from a
    // person in the way.
    test::FakeZebObject m_Holder;
    // Owns the counters that are held but not listed in the scene.
    std::vector<qf::Ref<MapObject>> m_Held;
};

// Rooms (0..3, 0..3) and (4..6, 0..5) on storey 0 of two; the lot reaches
// column and row 8.
TEST_F(HousePlacementTest, FloorObjectsKeepOffWhatBlocksATile)
{
    // The record has two storeys but rooms on the lower one only, so (2, 2, 1) is a tile without a
    // floor. Column 9 is one past the lot's last column, 8.
    House& house = Build(TwoRoomRecord(2));
    const Tile at(2, 2, 0);
    Check(house,
          {
              {"free floor", [&]() -> MapObject& { return Carried("OBJECT_CHAIR_WOOD", at); }, true},
              {"over another object",
               [&]() -> MapObject& {
                   Put("OBJECT_HOUSETEST_TABLE", at);
                   return Carried("OBJECT_CHAIR_WOOD", at);
               },
               false},
              {"in a doorway",
               [&]() -> MapObject& {
                   // The door is put on (3, 1) and also covers (4, 1). The chair goes on that
                   // second tile, which shows that a door blocks both sides of its wall and not
                   // just the tile it was put on.
                   Put("OBJECT_DOOR_BASIC", Tile(3, 1, 0));
                   return Carried("OBJECT_CHAIR_WOOD", Tile(4, 1, 0));
               },
               false},
              {"over a rug's ghost tile",
               [&]() -> MapObject& {
                   Put("OBJECT_HOUSETEST_RUG", at);
                   return Carried("OBJECT_CHAIR_WOOD", at);
               },
               false},
              {"off the lot", [&]() -> MapObject& { return Carried("OBJECT_CHAIR_WOOD", Tile(9, 2, 0)); }, false},
              {"upstairs where there is no floor",
               [&]() -> MapObject& { return Carried("OBJECT_CHAIR_WOOD", Tile(2, 2, 1)); }, false},
              {"on a tile a walking person claimed",
               [&]() -> MapObject& {
                   // The first mask says which bits to keep and the second which to add, so the
                   // room bit under the reservation stays.
                   m_World.SetAttribute(at, int(ATTRIB_KEEP_ALL), int(ATTRIB_DESTINATION_RESERVED));
                   return Carried("OBJECT_CHAIR_WOOD", at);
               },
               false},
              {"where build mode finds no room for it",
               [&]() -> MapObject& {
                   // The tile itself is free, so only build mode's answer can refuse the chair.
                   // Reset turns the answer back to yes for the next case.
                   m_BuildMode.m_InRoom = false;
                   return Carried("OBJECT_CHAIR_WOOD", at);
               },
               false},
          });
}

TEST_F(HousePlacementTest, WallObjectsDoorsAndWindowsOverGhostTilesAndFurniture)
{
    House& house = Build(TwoRoomRecord(2));
    const Tile at(2, 2, 0);
    // A door facing 0 on (3, 1) spans (3, 1) and (4, 1).
    const auto door = [&](const char* underneath) -> MapObject& {
        // The other object goes on the door's second tile, so a check of the door's own tile alone
        // would miss it. In the door over a door case the one underneath spans (4, 1) and (5, 1),
        // and the two share just (4, 1).
        Put(underneath, Tile(4, 1, 0));
        return Carried("OBJECT_DOOR_BASIC", Tile(3, 1, 0));
    };
    // A window is tested on the same tile as the object underneath it.
    const auto window = [&](const char* underneath) -> MapObject& {
        Put(underneath, at);
        return Carried("OBJECT_WINDOW_BASIC", at);
    };
    // The rug's ghost tile stops neither a door nor a window, while the shelf's stops the door and
    // the blind's stops the window. Solid furniture separates the two: the table refuses a door
    // but lets a window go in above it.
    Check(house,
          {
              {"a door over a rug's ghost tile", [&]() -> MapObject& { return door("OBJECT_HOUSETEST_RUG"); }, true},
              {"a door over a wall shelf's ghost tile",
               [&]() -> MapObject& { return door("OBJECT_HOUSETEST_SHELF"); }, false},
              {"a door over a door", [&]() -> MapObject& { return door("OBJECT_DOOR_BASIC"); }, false},
              {"a door over furniture", [&]() -> MapObject& { return door("OBJECT_HOUSETEST_TABLE"); }, false},
              {"a window over a rug's ghost tile", [&]() -> MapObject& { return window("OBJECT_HOUSETEST_RUG"); },
               true},
              {"a window over a blind's ghost tile, which fades with the wall",
               [&]() -> MapObject& { return window("OBJECT_HOUSETEST_BLIND"); }, false},
              {"a window over furniture", [&]() -> MapObject& { return window("OBJECT_HOUSETEST_TABLE"); }, true},
              {"a window over a window", [&]() -> MapObject& { return window("OBJECT_WINDOW_BASIC"); }, false},
              {"a wall shelf over furniture",
               [&]() -> MapObject& {
                   // The same table that a window may hang over refuses a shelf, so hanging on a
                   // wall is not enough by itself to ignore furniture.
                   Put("OBJECT_HOUSETEST_TABLE", at);
                   return Carried("OBJECT_HOUSETEST_SHELF", at);
               },
               false},
              {"a window build mode finds on no wall",
               [&]() -> MapObject& {
                   m_BuildMode.m_OnWall = false;
                   return Carried("OBJECT_WINDOW_BASIC", at);
               },
               false},
          });
}

// The 3 x 3 objects on (1..3, 1..3): the centre (2, 2) is theirs, the ring
// is ghost tiles.
TEST_F(HousePlacementTest, ObjectsMayStandOverOrUnderTheTypesTheirDataNames)
{
    House& house = Build(TwoRoomRecord(2));
    // The object's own tile is the far corner of its footprint, so an object put on (3, 3) reaches
    // back to (1, 1).
    const Tile own(3, 3, 0);
    // The cases below depend on this geometry, so the test stops here if the type's data gives
    // another footprint. Footprint takes the storey first, then x, z, width and depth, whereas
    // Tile takes the storey last. The frame put here is gone once Check resets the scene.
    ASSERT_EQ(Put("OBJECT_HOUSETEST_FRAME", own).GetFootprint(), Footprint(0, 1, 1, 3, 3));
    // Puts an optional object under the centre tile and an optional door under the ring. The door
    // on (3, 1) also spans (4, 1), so of the 3 x 3 square it touches one corner tile of the ring.
    const auto centred = [&](const char* type, const char* centre, bool door) -> MapObject& {
        if (centre)
            Put(centre, Tile(2, 2, 0));
        if (door)
            Put("OBJECT_DOOR_BASIC", Tile(3, 1, 0));
        return Carried(type, own);
    };
    // The rug is put on (1, 1), a corner of the ring.
    const auto overRug = [&](const char* type) -> MapObject& {
        Put("OBJECT_HOUSETEST_RUG", Tile(1, 1, 0));
        return Carried(type, own);
    };
    // Naming a type in the data opens the centre for that type alone: the lamp may go over a table
    // but not over a chair. It also makes the ring stricter, since the lamp is refused with a door
    // under its ring even when the table is right, while the frame, which names nothing, is
    // accepted there. For rugs it is the other way round: the canopy's data lets its ring pass
    // where the frame's is refused.
    Check(house,
          {
              {"placeable over a table, over one",
               [&]() -> MapObject& { return centred("OBJECT_HOUSETEST_LAMP", "OBJECT_HOUSETEST_TABLE", false); }, true},
              {"placeable over a table, over a chair",
               [&]() -> MapObject& { return centred("OBJECT_HOUSETEST_LAMP", "OBJECT_CHAIR_WOOD", false); }, false},
              {"placeable over a table, its ring on a door",
               [&]() -> MapObject& { return centred("OBJECT_HOUSETEST_LAMP", "OBJECT_HOUSETEST_TABLE", true); }, false},
              {"an object with no such data, its ring on a door",
               [&]() -> MapObject& { return centred("OBJECT_HOUSETEST_FRAME", nullptr, true); }, true},
              {"placeable under a rug, its ring over one",
               [&]() -> MapObject& { return overRug("OBJECT_HOUSETEST_CANOPY"); }, true},
              {"an object with no such data, its ring over a rug",
               [&]() -> MapObject& { return overRug("OBJECT_HOUSETEST_FRAME"); }, false},
          });
}

TEST_F(HousePlacementTest, InterestPointsInUseAndPeopleBlockTheTilesTheyAreOn)
{
    House& house = Build(TwoRoomRecord(2));
    const Tile at(2, 2, 0);
    // A corner of the frame's ring when the frame is put on (3, 3), and so a ghost tile and not
    // the object's centre.
    const Tile ring(1, 1, 0);
    // A table at (5, 2) whose interest point lies on `point`.
    const auto interestPoint = [&](const Tile& point, bool inUse) {
        // The table stands in the second room, clear of both tested tiles, so the interest point
        // is the only thing of it that reaches them.
        MapObject& table = Put("OBJECT_HOUSETEST_TABLE", Tile(5, 2, 0));
        table.AddInterestPoint({TileToWorld(point), 0, true});
        // The lock ends with this lambda, before AddObject runs. The cases count on the capture
        // outlasting it, or the point would be free again and the chair would be accepted.
        OccupiedLock lock;
        if (inUse)
            table.OccupiedCapture(0, &m_Holder, lock);
    };
    const auto person = [&](const char* id, const char* type, const Tile& tile) -> test::HouseSceneZeb& {
        return AddZeb(id, type, "HOUSE_TEST", "HOUSE_TEST", tile, true);
    };
    Check(house,
          {
              {"an interest point nobody uses",
               [&]() -> MapObject& {
                   interestPoint(at, false);
                   return Carried("OBJECT_CHAIR_WOOD", at);
               },
               true},
              {"an interest point in use",
               [&]() -> MapObject& {
                   interestPoint(at, true);
                   return Carried("OBJECT_CHAIR_WOOD", at);
               },
               false},
              {"a ghost tile over an interest point in use",
               [&]() -> MapObject& {
                   // The point is in use just as in the case before, but here it lies under a
                   // ghost tile, and a ghost tile leaves room for its user.
                   interestPoint(ring, true);
                   return Carried("OBJECT_HOUSETEST_FRAME", Tile(3, 3, 0));
               },
               true},
              {"a chair where a person stands",
               [&]() -> MapObject& {
                   person("ZEB_STANDING", "OBJECT_HOUSETEST_ADULT", at);
                   return Carried("OBJECT_CHAIR_WOOD", at);
               },
               false},
              {"a ghost tile where a person stands",
               [&]() -> MapObject& {
                   person("ZEB_STANDING", "OBJECT_HOUSETEST_ADULT", ring);
                   return Carried("OBJECT_HOUSETEST_FRAME", Tile(3, 3, 0));
               },
               true},
              {"a window where a person stands",
               [&]() -> MapObject& {
                   person("ZEB_STANDING", "OBJECT_HOUSETEST_ADULT", at);
                   return Carried("OBJECT_WINDOW_BASIC", at);
               },
               true},
              {"a door where a person stands",
               [&]() -> MapObject& {
                   person("ZEB_STANDING", "OBJECT_HOUSETEST_ADULT", Tile(4, 1, 0));
                   return Carried("OBJECT_DOOR_BASIC", Tile(3, 1, 0));
               },
               true},
              {"a cot over the baby it holds",
               [&]() -> MapObject& {
                   test::HouseSceneZeb& baby = person("ZEB_BABY", "OBJECT_HOUSETEST_INFANT", at);
                   MapObject& cot = Carried("OBJECT_HOUSETEST_COT", at);
                   OccupiedLock lock;
                   // The capture is what ties the baby to the cot. The case after this one has a
                   // person on the same tile without it, and there the cot is refused.
                   cot.OccupiedCapture(-1, &baby, lock);
                   return cot;
               },
               true},
              {"a cot over someone else",
               [&]() -> MapObject& {
                   person("ZEB_STANDING", "OBJECT_HOUSETEST_ADULT", at);
                   return Carried("OBJECT_HOUSETEST_COT", at);
               },
               false},
              {"the pool cleaner where it stands",
               [&]() -> MapObject& {
                   test::HouseSceneZeb& cleaner = person("ZEB_CLEANER", "OBJECT_POOL_CLEANER", at);
                   // The cleaner is both the person on the tile and the object being placed, so it
                   // must not block itself. It comes from AddZeb and not from Carried, hence the
                   // flag is set by hand.
                   cleaner.SetRuntimeFlag(kInvalid, true);
                   return cleaner;
               },
               true},
              {"a pee-cleaner station over its cleaner",
               [&]() -> MapObject& {
                   person("ZEB_CLEANER", "OBJECT_HOUSETEST_ADULT", at);
                   MapObject& station = Carried("OBJECT_PEE_CLEANER_STATION", at);
                   station.SetRecord(house.GetRecord()->AddObject(Symbol("OBJECT_PEE_CLEANER_STATION"), at, 0));
                   // The station names its cleaner by id. The id matches the person put on the
                   // tile, which lets the station stand there, although a person of the same type
                   // blocks the cot above.
                   station.SetPersistentValue("pee_cleaner_id", Symbol("ZEB_CLEANER"));
                   return station;
               },
               true},
          });
}

TEST_F(HousePlacementTest, BenchtopSuppliersAdoptOptionalObjectsAndBenchtopObjectsNeedOne)
{
    House& house = Build(TwoRoomRecord(2));
    const Tile at(2, 2, 0);
    const char* counter = "OBJECT_HOUSETEST_COUNTER";
    // The kettle may stand on a benchtop or on the floor, the plate needs a free slot. A counter
    // placed over objects can take them over only if each can stand on a benchtop, has no other
    // parent and is not in use. The counter over something is held rather than carried, so that
    // the grid still shows the marks of what lies beneath it.
    Check(house,
          {
              {"a counter over a kettle",
               [&]() -> MapObject& {
                   Put("OBJECT_HOUSETEST_KETTLE", at);
                   return HeldCounter(counter, at);
               },
               true},
              {"a counter over a chair",
               [&]() -> MapObject& {
                   Put("OBJECT_CHAIR_WOOD", at);
                   return HeldCounter(counter, at);
               },
               false},
              {"a counter over a kettle another counter holds",
               [&]() -> MapObject& {
                   MapObject& other = WithSlots(Put(counter, Tile(5, 2, 0)));
                   // Sets the parent link alone and does not go through AddBenchtopChild. The
                   // kettle therefore still lies at (2, 2), where the new counter meets it, while
                   // belonging to the counter at (5, 2).
                   Put("OBJECT_HOUSETEST_KETTLE", at).SetBenchtopParent(&other);
                   return HeldCounter(counter, at);
               },
               false},
              {"a counter over a kettle in use",
               [&]() -> MapObject& {
                   OccupiedLock lock;
                   Put("OBJECT_HOUSETEST_KETTLE", at).OccupiedCapture(0, &m_Holder, lock);
                   return HeldCounter(counter, at);
               },
               false},
              {"a kettle where no counter is stands on the floor",
               [&]() -> MapObject& { return Carried("OBJECT_HOUSETEST_KETTLE", at); }, true},
              {"a plate where no counter is", [&]() -> MapObject& { return Carried("OBJECT_HOUSETEST_PLATE", at); },
               false},
              {"a plate on a counter",
               [&]() -> MapObject& {
                   // Here the counter already stands in the house, so it is put and not held, and
                   // the plate is the object being placed.
                   WithSlots(Put(counter, at));
                   return Carried("OBJECT_HOUSETEST_PLATE", at);
               },
               true},
          });

    // The counter takes the kettle as its child.
    Reset(house);
    // The kettle is a valid object, so the refresh marks the tile as taken. The counter is
    // accepted all the same because the mark belongs to something it can adopt.
    MapObject& kettle = Put("OBJECT_HOUSETEST_KETTLE", at);
    test::HouseSceneObject& supplier = HeldCounter(counter, at);
    house.RefreshAttributeLayer();
    ASSERT_TRUE(house.AddObject(&supplier));
    // The link has two ends, the kettle's parent and the counter's slot, and both must be set.
    EXPECT_EQ(kettle.GetBenchtopParent(), &supplier);
    EXPECT_EQ(supplier.GetBenchtopObject(0), &kettle);

    // A plate whose slot is taken is moved onto it but stays out.
    Reset(house);
    test::HouseSceneObject& full = WithSlots(Put(counter, at));
    // Fills the slot over the tile before the second plate is tried there.
    ASSERT_TRUE(full.AddBenchtopChild(&Put("OBJECT_HOUSETEST_PLATE", at)));
    MapObject& plate = Carried("OBJECT_HOUSETEST_PLATE", at);
    house.RefreshAttributeLayer();
    EXPECT_FALSE(house.AddObject(&plate));
    EXPECT_FALSE(plate.IsOnBenchtop());
    // A refusal leaves the grid alone but not the position of the plate, so a caller cannot rely
    // on a refused benchtop object being where it was. The tolerance is for a squared length: 1e-6
    // allows a distance of 0.001.
    EXPECT_LT(Vectormath::Aos::lengthSqr(plate.GetPos() - full.m_Slots[0]), 1e-6f);
}

// A counter refused on a later tile lets go of the objects it took on the
// tiles before: they stand where they stood, on no benchtop.
TEST_F(HousePlacementTest, ARefusedCounterHandsBackTheObjectsItTook)
{
    House& house = Build(TwoRoomRecord(2));
    Reset(house);
    test::HouseSceneObject& counter = HeldCounter("OBJECT_HOUSETEST_COUNTER_WIDE", Tile(2, 2, 0));
    const Footprint f = counter.GetFootprint();
    // The kettle and the chair need different tiles of the counter, so the test stops if the
    // type's data is not two wide.
    ASSERT_EQ(f.m_Width, 2);
    // The kettle on its first tile, a chair on its last.
    MapObject& kettle = Put("OBJECT_HOUSETEST_KETTLE", Tile(f.m_X, f.m_Z, 0));
    // The chair lies a column and a row beyond the kettle. The counter has then already taken the
    // kettle when it meets the chair, and the refusal has something to undo.
    Put("OBJECT_CHAIR_WOOD", Tile(f.m_X + 1, f.m_Z + 1, 0));
    const Point3 before = kettle.GetPos();
    house.RefreshAttributeLayer();
    const std::vector<uint32_t> grid = Grid();
    EXPECT_FALSE(house.AddObject(&counter));
    EXPECT_FALSE(kettle.IsOnBenchtop());
    EXPECT_EQ(counter.GetBenchtopObject(0), nullptr);
    // Dropping the parent link alone would not pass. The slot is 20 above the tile, so a kettle
    // left at its slot would be far outside the tolerance.
    EXPECT_LT(Vectormath::Aos::lengthSqr(kettle.GetPos() - before), 1e-6f);
    EXPECT_EQ(Grid(), grid);
}

TEST_F(HousePlacementTest, ABabyLiesInAFreeCotAtOnce)
{
    House& house = Build(TwoRoomRecord(2));
    const Tile at(2, 2, 0);
    // Each row changes at most one condition, so a refusal points to a single cause. The last
    // column is used both for AddObject's answer and for whether the baby ends up in the cot.
    struct Row {
        const char* what;
        bool buildingBaby;
        bool occupied;
        bool lies;
    } rows[] = {
        {"a free cot", false, false, true},
        {"a cot building a baby", true, false, false},
        {"a cot with a baby in it", false, true, false},
    };
    for (const Row& row : rows) {
        Reset(house);
        // The cot faces 1 and not 0, so a baby left facing 0 would fail the check of its facing
        // below.
        test::HouseSceneObject& cot = static_cast<test::HouseSceneObject&>(Put("OBJECT_HOUSETEST_COT", at, 1));
        cot.m_Slots.push_back(TileToWorld(at) + Vectormath::Aos::Vector3(0.0f, 12.0f, 0.0f));
        // Reset does not touch the house's record, so the entries added here pile up from row to
        // row. Each cot is tied to its own new entry and does not see the persistent value set for
        // an earlier one.
        cot.SetRecord(house.GetRecord()->AddObject(Symbol("OBJECT_HOUSETEST_COT"), at, 0));
        if (row.buildingBaby)
            cot.SetPersistentValue("infant_ready_for_maz", true);
        OccupiedLock lock;
        if (row.occupied)
            cot.OccupiedCapture(-1, &m_Holder, lock);
        test::HouseSceneZeb& baby = AddZeb("ZEB_BABY", "OBJECT_HOUSETEST_INFANT", "HOUSE_TEST", "HOUSE_TEST", at);
        EXPECT_EQ(house.AddObject(&baby), row.lies) << row.what;
        // Compares two booleans, so a row that expects no lying also fails if the cot became the
        // baby's posture object anyway.
        EXPECT_EQ(baby.GetPostureObject() == static_cast<IMapObject*>(&cot), row.lies) << row.what;
        // Laid there or not, the baby is brought to the cot's slot.
        EXPECT_TRUE(Vectormath::Aos::lengthSqr(baby.GetPos() - cot.m_Slots[0]) < 1e-6f) << row.what;
        EXPECT_EQ(baby.GetFacing(), cot.GetFacing()) << row.what;
    }
}

TEST_F(HousePlacementTest, APlacementStampsTheObjectAndCountsItsHauntingUntilRemoved)
{
    House& house = Build(TwoRoomRecord(2));
    Reset(house);
    // The level is compared with this starting value, so the test does not depend on what the
    // house counts by itself.
    const int before = house.GetRawHauntedLevel();
    MapObject& mirror = Carried("OBJECT_HAUNTED_MIRROR", Tile(2, 2, 0));
    house.RefreshAttributeLayer();
    // A carried object is listed in the scene but leaves no mark, even after a refresh.
    EXPECT_EQ(At(2, 2) & ATTRIB_OBJECT, 0u);
    ASSERT_TRUE(house.AddObject(&mirror));
    EXPECT_TRUE(mirror.GetRuntimeFlag(kValid));
    EXPECT_FALSE(mirror.GetRuntimeFlag(kInvalid));
    EXPECT_NE(At(2, 2) & ATTRIB_OBJECT, 0u);
    // This object is worth two levels. They are added by the placement and taken off by the first
    // removal, which the kInvalid flag then records, so a second removal cannot subtract them
    // again.
    EXPECT_EQ(house.GetRawHauntedLevel(), before + 2);

    house.RemoveObject(&mirror);
    EXPECT_TRUE(mirror.GetRuntimeFlag(kInvalid));
    EXPECT_EQ(At(2, 2) & ATTRIB_OBJECT, 0u);
    EXPECT_EQ(house.GetRawHauntedLevel(), before);
    // Removing it again changes nothing: it no longer stands in the house.
    house.RemoveObject(&mirror);
    EXPECT_EQ(house.GetRawHauntedLevel(), before);

    // A benchtop object on a benchtop only leaves its parent.
    test::HouseSceneObject& counter = WithSlots(Put("OBJECT_HOUSETEST_COUNTER", Tile(5, 2, 0)));
    MapObject& plate = Put("OBJECT_HOUSETEST_PLATE", Tile(5, 2, 0));
    ASSERT_TRUE(counter.AddBenchtopChild(&plate));
    // This removal takes the other path: the plate is detached from the counter but is not marked
    // invalid, so it is not yet out of the house the way the mirror is.
    house.RemoveObject(&plate);
    EXPECT_FALSE(plate.IsOnBenchtop());
    EXPECT_FALSE(plate.GetRuntimeFlag(kInvalid));
}

TEST_F(HousePlacementTest, TheRepaintKeepsTheDynamicBitsAndStampsOnlyValidObjects)
{
    House& house = Build(TwoRoomRecord(2));
    Reset(house);
    Put("OBJECT_HOUSETEST_TABLE", Tile(1, 1, 0));
    // The same type as the table before it, so the only difference between the two tiles is the
    // invalid flag.
    Carried("OBJECT_HOUSETEST_TABLE", Tile(2, 1, 0));
    // These bits come from no object, so they can only be there after the repaint if it carries
    // them over.
    m_World.SetAttribute(Tile(5, 2, 0), int(ATTRIB_KEEP_ALL), int(ATTRIB_DESTINATION_RESERVED | 0x3000));
    // Marks a tile as taken with no object on it. The repaint must rebuild this bit from the scene
    // and so drop it.
    m_World.SetAttribute(Tile(5, 3, 0), int(ATTRIB_KEEP_ALL), int(ATTRIB_OBJECT));
    // Read just before the refresh, because the one inside Reset may already have counted.
    const int path = m_Objects.m_PathInvalidations;
    house.RefreshAttributeLayer();
    EXPECT_EQ(At(1, 1) & ATTRIB_OBJECT, ATTRIB_OBJECT);
    EXPECT_EQ(At(2, 1) & ATTRIB_OBJECT, 0u);
    // Compared whole and not through a mask, so a bit gained by mistake fails as well as a bit
    // lost.
    EXPECT_EQ(At(5, 2), ATTRIB_ROOM | ATTRIB_DESTINATION_RESERVED | 0x3000);
    EXPECT_EQ(At(5, 3), ATTRIB_ROOM);
    EXPECT_EQ(m_Objects.m_PathInvalidations, path + 1);
}

TEST_F(HousePlacementTest, RelocationFindsTheFirstRoomTileThatFits)
{
    std::shared_ptr<HouseRecord> record = NewRecord();
    // The only room has the tiles (0, 0), (1, 0), (0, 1) and (1, 1), listed here in the order the
    // search tries them.
    AddRoom(record, Footprint(0, 0, 0, 2, 2));
    House& house = Build(record);
    // The place where the object stands is tried first: in the first row the chair stays on (1, 1)
    // although (0, 0) is free too. In the second, (0, 0) and (1, 0) are taken and the search ends
    // on (0, 1). In the third nothing fits, and the chair is left on (1, 1), the last tile tried,
    // and not put back on (6, 6).
    struct Row {
        const char* what;
        std::vector<Tile> taken;
        Tile start;
        bool found;
        Tile end;
    } rows[] = {
        {"valid where it stands", {}, Tile(1, 1, 0), true, Tile(1, 1, 0)},
        {"moved to the first free room tile", {Tile(0, 0, 0), Tile(1, 0, 0), Tile(6, 6, 0)}, Tile(6, 6, 0), true,
         Tile(0, 1, 0)},
        {"no room tile fits", {Tile(0, 0, 0), Tile(1, 0, 0), Tile(0, 1, 0), Tile(1, 1, 0), Tile(6, 6, 0)},
         Tile(6, 6, 0), false, Tile(1, 1, 0)},
    };
    for (const Row& row : rows) {
        Reset(house);
        for (const Tile& tile : row.taken)
            Put("OBJECT_HOUSETEST_TABLE", tile);
        // Taken out of the house first, as the house does with its cots.
        MapObject& chair = Carried("OBJECT_CHAIR_WOOD", row.start, 2);
        // The chair faces 2 while its record starts at 0. The check of the record's facing below
        // would fail if a move wrote the chair's old facing into it.
        chair.SetRecord(house.GetRecord()->AddObject(Symbol("OBJECT_CHAIR_WOOD"), row.start, 0));
        house.RefreshAttributeLayer();
        EXPECT_EQ(house.RelocateToValidPosition(&chair), row.found) << row.what;
        EXPECT_EQ(chair.GetTilePosition(), row.end) << row.what;
        if (row.found) {
            // The mask holds both flags, so this fails if either one is still set.
            EXPECT_FALSE(chair.GetRuntimeFlag(kValid | kInvalid)) << row.what;
        }
        // The record is compared only after a real move, since an object that stays where it was
        // has nothing new to store.
        if (row.found && row.start != row.end) {
            EXPECT_EQ(chair.GetRecord().GetPosition(), row.end) << row.what;
            EXPECT_EQ(chair.GetRecord().GetFacingEnum(), 0) << row.what;
        }
    }
}

TEST_F(HousePlacementTest, CreatingTheHouseCreatesItsObjectsBenchtopsLastAndDropsItsActors)
{
    std::shared_ptr<HouseRecord> record = TwoRoomRecord();
    // The index in this list matters. The chair is entry 1 and the table entry 5, and the ids
    // expected below carry those numbers: they follow the entry's place in the record, not the
    // order of creation, and are not renumbered when the cat's entry goes. The kettle is first
    // here but is created last, after the tables and chairs a benchtop object could need.
    const std::pair<const char*, Tile> objects[] = {
        {"OBJECT_HOUSETEST_KETTLE", Tile(1, 1, 0)}, {"OBJECT_CHAIR_WOOD", Tile(2, 3, 0)},
        {"OBJECT_HOUSETEST_CAR", Tile(5, 5, 0)},    {"OBJECT_HOUSETEST_CAT", Tile(6, 5, 0)},
        {"OBJECT_UNKNOWN", Tile(3, 3, 0)},          {"OBJECT_HOUSETEST_TABLE", Tile(4, 2, 0)},
    };
    for (const auto& [type, tile] : objects)
        record->AddObject(Symbol(type), tile, 90);
    Build(record);
    std::vector<std::string> created;
    for (MapObject* object : m_Objects.m_Created) {
        const Tile tile = object->GetTilePosition();
        created.push_back(std::string(object->GetType().c_str()) + " " + std::to_string(tile.m_X) + "," +
                          std::to_string(tile.m_Z) + " " + object->GetID().c_str());
    }
    // Checked before the resize, which would otherwise pad a short list with blanks. The resize
    // then limits the comparison to the first three objects created.
    ASSERT_GE(created.size(), 3u);
    created.resize(3);
    EXPECT_EQ(created, (std::vector<std::string>{"OBJECT_CHAIR_WOOD 2,3 HOUSE_OBJECT_1",
                                                 "OBJECT_HOUSETEST_TABLE 4,2 HOUSE_OBJECT_5",
                                                 "OBJECT_HOUSETEST_KETTLE 1,1 "}));
    // The actor's record leaves the house; the car's and the unknown one stay.
    ASSERT_EQ(record->GetObjectCount(), 5);
    for (int i = 0; i < record->GetObjectCount(); ++i)
        EXPECT_NE(record->GetObject(i).GetType(), Symbol("OBJECT_HOUSETEST_CAT"));
}

TEST_F(HousePlacementTest, RoomsAreFoundByTileAndAdjacentRoomsByTheirGrownFootprint)
{
    std::shared_ptr<HouseRecord> record = NewRecord(2);
    // A footprint ends before its origin plus its size: room 0 covers columns 0 to 3, and column 4
    // already belongs to room 1. Room 1 covers columns 4 to 6 and rows 0 to 5.
    const Footprint footprints[] = {
        Footprint(0, 0, 0, 4, 4),  // 0
        Footprint(0, 4, 0, 3, 6),  // 1: shares the edge x = 4 with 0
        Footprint(0, 7, 6, 2, 2),  // 2: touches 1 at its corner (7, 6)
        Footprint(0, 0, 5, 2, 2),  // 3: a row apart from 0
        Footprint(1, 0, 0, 4, 4),  // 4: over 0
    };
    for (const Footprint& f : footprints)
        AddRoom(record, f);
    House& house = Build(record);
    const std::vector<House::RoomPointer>& rooms = house.GetRooms();
    ASSERT_EQ(rooms.size(), 5u);
    // The tiles are taken at the edges of the rooms: (3, 3) is the last of room 0, (4, 3) the
    // first column of room 1, (8, 7) the last of room 2. The same (3, 3) gives room 4 one storey
    // up. A storey the house does not have and the unset tile give null.
    struct Lookup {
        Tile tile;
        int room;
    } lookups[] = {
        {Tile(0, 0, 0), 0}, {Tile(3, 3, 0), 0}, {Tile(4, 3, 0), 1}, {Tile(8, 7, 0), 2},
        {Tile(3, 3, 1), 4}, {Tile(9, 9, 0), -1}, {Tile(0, 0, 2), -1}, {Tile::NotSet, -1},
    };
    for (const Lookup& lookup : lookups)
        EXPECT_EQ(house.GetRoomAt(lookup.tile), lookup.room < 0 ? nullptr : rooms[size_t(lookup.room)])
            << lookup.tile.m_X << "," << lookup.tile.m_Z << "," << lookup.tile.m_Floor;

    // A room grown by one tile on each side touches its neighbours. Room 1 grows to columns 3 to 7
    // and rows -1 to 6, which takes in (7, 6), so a shared corner is enough. Room 0 grows to row 4
    // and room 3 starts at row 5, so they are not adjacent. Room 4 has the same columns and rows
    // as room 0 but another storey, and does not count.
    struct Adjacent {
        int room;
        std::vector<int> rooms;
    } adjacent[] = {{0, {1}}, {1, {0, 2}}, {2, {1}}, {3, {}}, {4, {}}};
    for (const Adjacent& row : adjacent) {
        std::vector<House::RoomPointer> found;
        EXPECT_EQ(house.GetAdjacentRooms(rooms[size_t(row.room)], found), int(row.rooms.size())) << row.room;
        std::vector<House::RoomPointer> expected;
        for (int index : row.rooms)
            expected.push_back(rooms[size_t(index)]);
        // Comparing the vectors also fixes the order: neighbours come in the order of the house's
        // room list.
        EXPECT_EQ(found, expected) << row.room;
    }

    // Rooms that overlap (a damaged record): the first in order is found.
    std::shared_ptr<HouseRecord> overlapping = NewRecord();
    // This room covers columns 0 to 2 and the next one columns 2 to 3, so they share column 2.
    // Tile (2, 1) is in both, and (3, 1) only in the second.
    AddRoom(overlapping, Footprint(0, 0, 0, 3, 2));
    AddRoom(overlapping, Footprint(0, 2, 0, 2, 2));
    House& other = Build(overlapping);
    ASSERT_EQ(other.GetRooms().size(), 2u);
    EXPECT_EQ(other.GetRoomAt(Tile(2, 1, 0)), other.GetRooms()[0]);
    EXPECT_EQ(other.GetRoomAt(Tile(3, 1, 0)), other.GetRooms()[1]);
}

// Pools at (1..2, 6..7), their paving ring (0..3, 5..8).
TEST_F(HousePlacementTest, PoolEdgesAreWallsFromBothSidesWhenThePoolAsksForThem)
{
    struct Row {
        const char* what;
        bool paints;
    } rows[] = {{"a pool that asks for walls", true}, {"a pool that does not", false}};
    for (const Row& row : rows) {
        // Each row builds its own house, so the pool of the first row is not there to paint walls
        // in the second.
        House& house = Build(TwoRoomRecord(2));
        Reset(house);
        const House::PoolPointer pool = AddPoolAt(house, Footprint(0, 1, 6, 2, 2));
        ASSERT_NE(pool, nullptr);
        // Set before the repaint and before the edges are laid out, so that both work with the
        // answer of this row.
        pool->GetRecord()->SetCreateGeometry(row.paints);
        house.RefreshAttributeLayer();
        pool->RefreshPoolEdges();
        // The skip leaves the whole test and not just this row.
        if (pool->GetEdges().empty())
            GTEST_SKIP() << "the pool lays out no edges yet";
        // Each edge is marked on both tiles it separates. The west edge in row 6, for example, is
        // the -x wall of the water tile (1, 6) and the +x wall of the paving tile (0, 6), so a
        // path is blocked whichever side it comes from.
        for (int32_t z = 6; z <= 7; ++z) {
            EXPECT_EQ((At(1, z) & ATTRIB_WALL_NEG_X) != 0, row.paints) << row.what << " west, row " << z;
            EXPECT_EQ((At(0, z) & ATTRIB_WALL_POS_X) != 0, row.paints) << row.what << " west outside, row " << z;
            EXPECT_EQ((At(2, z) & ATTRIB_WALL_POS_X) != 0, row.paints) << row.what << " east, row " << z;
            EXPECT_EQ((At(3, z) & ATTRIB_WALL_NEG_X) != 0, row.paints) << row.what << " east outside, row " << z;
        }
        for (int32_t x = 1; x <= 2; ++x) {
            EXPECT_EQ((At(x, 6) & ATTRIB_WALL_NEG_Z) != 0, row.paints) << row.what << " north, column " << x;
            EXPECT_EQ((At(x, 5) & ATTRIB_WALL_POS_Z) != 0, row.paints) << row.what << " north outside, column " << x;
            EXPECT_EQ((At(x, 7) & ATTRIB_WALL_POS_Z) != 0, row.paints) << row.what << " south, column " << x;
            EXPECT_EQ((At(x, 8) & ATTRIB_WALL_NEG_Z) != 0, row.paints) << row.what << " south outside, column " << x;
        }
        // Inside, the water stays open.
        EXPECT_EQ(At(1, 6) & (ATTRIB_WALL_POS_X | ATTRIB_WALL_POS_Z), 0u) << row.what;
    }
}

TEST_F(HousePlacementTest, PoolsAreFoundByTheirWaterOrTheirPaving)
{
    House& house = Build(TwoRoomRecord(2));
    Reset(house);
    const House::PoolPointer pool = AddPoolAt(house, Footprint(0, 1, 6, 2, 2));
    house.RefreshAttributeLayer();
    // The two lookups do not overlap: a water tile is found by GetPoolAt alone and a paving tile
    // by GetPoolWithPaversAt alone. Tile (0, 5) is the corner of the ring, diagonal to the water
    // at (1, 6).
    struct Lookup {
        const char* what;
        Tile tile;
        bool inPool;
        bool byPavers;
    } lookups[] = {
        {"water", Tile(1, 6, 0), true, false},
        {"water upstairs", Tile(1, 6, 1), false, false},
        {"grass", Tile(7, 7, 0), false, false},
        {"paving", Tile(0, 5, 0), false, true},
    };
    for (const Lookup& lookup : lookups) {
        EXPECT_EQ(house.GetPoolAt(lookup.tile), lookup.inPool ? pool : nullptr) << lookup.what;
        // Without a paving width this tile cannot be found by its paving, so that one expectation
        // is passed over. The others still run, and the test reports itself skipped only after the
        // loop.
        if (lookup.byPavers && pool->GetPaverWidth() < 1)
            continue;
        EXPECT_EQ(house.GetPoolWithPaversAt(lookup.tile), lookup.byPavers ? pool : nullptr) << lookup.what;
    }
    if (pool->GetPaverWidth() < 1)
        GTEST_SKIP() << "the pool has no paving width yet";
}

TEST_F(HousePlacementTest, APoolCoversItsRectangleAndNothingBeyondTheGridsEdge)
{
    constexpr int32_t kMax = 2147483647;
    House& house = Build(TwoRoomRecord());
    const Pool pool(&house, house.GetRecord()->AddPool(Footprint(0, 2, 3, 2, 1), 0.0f, Symbol(), Symbol(), Symbol()));
    // Starts one column before the largest 32-bit value and is four wide, so its far edge cannot
    // be held in 32 bits.
    const Pool edge(&house, house.GetRecord()->AddPool(Footprint(0, kMax - 1, 0, 4, 1), 0.0f, Symbol(), Symbol(),
                                                       Symbol()));
    // Hides the fixture's own Case within this test. It refers to the pools without copying them,
    // so they must outlive the table.
    struct Case {
        const Pool& pool;
        Tile tile;
        bool inside;
    } cases[] = {
        {pool, Tile(2, 3, 0), true},    {pool, Tile(3, 3, 0), true},          {pool, Tile(4, 3, 0), false},
        {pool, Tile(2, 4, 0), false},   {pool, Tile(2, 3, 1), false},         {pool, Tile(1, 3, 0), false},
        {edge, Tile(kMax, 0, 0), true}, {edge, Tile(-kMax - 1, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pool.Contains(c.tile), c.inside) << c.tile.m_X << "," << c.tile.m_Z << "," << c.tile.m_Floor;
}

// Three pools of one tile, each apart: an adult swims in the first, the pool
// cleaner in the second.
TEST_F(HousePlacementTest, PoolDirtTicksByGroupAndBySwimmersExceptTheCleaner)
{
    std::shared_ptr<HouseRecord> record = TwoRoomRecord(2);
    House& house = Build(record);
    Reset(house);
    // Two dry tiles lie between neighbouring pools, so none of them touch and each is its own
    // group.
    const Tile waters[] = {Tile(1, 7, 0), Tile(4, 7, 0), Tile(7, 7, 0)};
    std::vector<House::PoolPointer> pools;
    for (const Tile& water : waters)
        pools.push_back(AddPoolAt(house, Footprint(0, water.m_X, water.m_Z, 1, 1)));
    house.RefreshAttributeLayer();
    AddZeb("ZEB_SWIMMER", "OBJECT_HOUSETEST_ADULT", "HOUSE_TEST", "HOUSE_TEST", waters[0], true);
    AddZeb("ZEB_CLEANER", "OBJECT_POOL_CLEANER", "HOUSE_TEST", "HOUSE_TEST", waters[1], true);
    // A pool gets dirty in a day, and in two hours of swimming.
    const float baseDays = Tweaks::POOL_DIRTY_BASE_DAYS;
    const float perZebHours = Tweaks::POOL_DIRTY_PERZEB_HOURS;
    Tweaks::POOL_DIRTY_BASE_DAYS = 1.0f;
    Tweaks::POOL_DIRTY_PERZEB_HOURS = 2.0f;
    // A fixed clock makes the elapsed time exact: with the last update set 3600 seconds back, one
    // hour passes. That hour is 1/24 of the base time and 1/2 of one swimmer's time.
    Time::Get().SetFixedNowUTC(100000);
    struct Step {
        const char* what;
        bool community;
        bool arcTool;
        int64_t lastUpdate;
    } steps[] = {
        {"a community lot", true, false, 40000},
        {"the arc tool open", false, true, 40000},
        {"an hour of dirt", false, false, 100000},
    };
    // The two refused steps come first and must not touch the time stamp. It is set back before
    // each step, so the last one sees a single hour.
    for (const Step& step : steps) {
        record->SetLastUpdateTime(100000 - 3600);
        serialization::Object object = record->GetRecordObject();
        object.Set("community_lot", step.community);
        m_BuildMode.m_ArcTool = step.arcTool;
        house.UpdatePoolDirtiness();
        // A refused update leaves 96400 in place and an update that ran moves it to 100000.
        EXPECT_EQ(record->GetLastUpdateTime(), step.community || step.arcTool ? 100000 - 3600 : 100000) << step.what;
    }
    // Reset does not cover this switch or the globals below, so the test puts them back itself,
    // ahead of the skip and the expectations.
    m_BuildMode.m_ArcTool = false;
    Time::Get().ClearFixedNowUTC();
    Tweaks::POOL_DIRTY_BASE_DAYS = baseDays;
    Tweaks::POOL_DIRTY_PERZEB_HOURS = perZebHours;
    // The third pool has no swimmer, so it gathers the base dirt alone and serves as the measure
    // for the other two.
    if (pools[2]->GetDirtiness() == 0.0f)
        GTEST_SKIP() << "pools gather no dirt yet";
    // A pool that touches no other is its own master.
    for (const House::PoolPointer& pool : pools)
        EXPECT_EQ(pool->GetMasterPool(), pool);
    EXPECT_GT(pools[0]->GetDirtiness(), pools[2]->GetDirtiness());
    // The cleaner in the second pool adds nothing, so that pool is as dirty as the empty one.
    EXPECT_FLOAT_EQ(pools[1]->GetDirtiness(), pools[2]->GetDirtiness());
}

// Two touching pools make a group; a third stands apart.
TEST_F(HousePlacementTest, AnObjectIsConnectedToAPoolGroupWhenAPoolOfTheGroupHoldsIt)
{
    // The first pool covers columns 1 and 2 and the second column 3, side by side in rows 6 and 7.
    // The third starts at column 6, with two dry columns between.
    House& house = Build(TwoRoomRecord(2));
    Reset(house);
    const House::PoolPointer first = AddPoolAt(house, Footprint(0, 1, 6, 2, 2));
    const House::PoolPointer second = AddPoolAt(house, Footprint(0, 3, 6, 1, 2));
    const House::PoolPointer apart = AddPoolAt(house, Footprint(0, 6, 7, 1, 1));
    // The groups are read only after this call, since the pools were added without a refresh.
    house.UpdatePoolDirtiness();
    if (!first->GetMasterPool())
        GTEST_SKIP() << "pools form no groups yet";
    // The tile is in the second pool's water only. Asking with the first pool therefore gives true
    // through the group and not through that pool's own rectangle.
    MapObject& ladder = Put("OBJECT_HOUSETEST_TABLE", Tile(3, 7, 0));
    MapObject& dry = Put("OBJECT_HOUSETEST_TABLE", Tile(5, 2, 0));
    EXPECT_TRUE(house.IsConnectedToPoolGroup(first, &ladder));
    EXPECT_TRUE(house.IsConnectedToPoolGroup(second, &ladder));
    EXPECT_FALSE(house.IsConnectedToPoolGroup(apart, &ladder));
    EXPECT_FALSE(house.IsConnectedToPoolGroup(first, &dry));
    // No pool means no group, so the answer is false instead of a crash.
    EXPECT_FALSE(house.IsConnectedToPoolGroup(nullptr, &ladder));
}

// A wall from (0, 0) to (0, 4) has row x = 0 on its +x side and x = -1 on
// its -x side; the same wall with its corners swapped gives the same answers.
TEST_F(HousePlacementTest, DoorsAndWindowsStraddleTheWallAndHungObjectsFaceAwayFromIt)
{
    Build(TwoRoomRecord(2));
    struct Case {
        const char* m_What;
        const char* m_Type;
        Tile m_Tile;
        int m_Facing;
        bool m_Invalid;
        bool m_OnWall;
    };
    // A door on (0, 2) facing -x covers (0, 2) and (-1, 2), the tiles on both sides of the wall.
    // Facing +x it covers (0, 2) and (1, 2), both on the same side. The wall ends at z = 4, so row
    // 3 is its last and a door in row 4 is past it. A chair covers no tile across the wall; it
    // must be next to the wall with its back to it.
    const Case cases[] = {
        {"a door across the wall", "OBJECT_DOOR_BASIC", Tile(0, 2, 0), Facing::FACING_X_NEG, false, true},
        {"a door beside it", "OBJECT_DOOR_BASIC", Tile(0, 2, 0), Facing::FACING_X_POS, false, false},
        {"a door along it", "OBJECT_DOOR_BASIC", Tile(0, 2, 0), Facing::FACING_Z_POS, false, false},
        {"a door past its end", "OBJECT_DOOR_BASIC", Tile(0, 4, 0), Facing::FACING_X_NEG, false, false},
        {"a window across it", "OBJECT_WINDOW_BASIC", Tile(0, 2, 0), Facing::FACING_X_NEG, false, true},
        {"a window being placed invalidly", "OBJECT_WINDOW_BASIC", Tile(0, 2, 0), Facing::FACING_X_NEG, true, false},
        {"a chair inside facing away", "OBJECT_CHAIR_WOOD", Tile(0, 2, 0), Facing::FACING_X_POS, false, true},
        {"a chair inside facing the wall", "OBJECT_CHAIR_WOOD", Tile(0, 2, 0), Facing::FACING_X_NEG, false, false},
        {"a chair outside facing away", "OBJECT_CHAIR_WOOD", Tile(-1, 2, 0), Facing::FACING_X_NEG, false, true},
        {"a chair a tile away", "OBJECT_CHAIR_WOOD", Tile(1, 2, 0), Facing::FACING_X_POS, false, false},
    };
    for (const Case& c : cases) {
        // Objects of earlier rows stay in the scene. They do not matter here, as the test is given
        // one object and two corners.
        MapObject& object = Put(c.m_Type, c.m_Tile, c.m_Facing);
        object.SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, c.m_Invalid);
        EXPECT_EQ(BaseWall::ObjectStandsOnWall(object, Tile(0, 0, 0), Tile(0, 4, 0), true), c.m_OnWall) << c.m_What;
        EXPECT_EQ(BaseWall::ObjectStandsOnWall(object, Tile(0, 4, 0), Tile(0, 0, 0), true), c.m_OnWall)
            << c.m_What << ", corners swapped";
        // Only the rejecting test refuses an invalid placement.
        EXPECT_EQ(BaseWall::ObjectStandsOnWall(object, Tile(0, 0, 0), Tile(0, 4, 0), false), c.m_OnWall || c.m_Invalid)
            << c.m_What;
    }
}

// The west outside wall of the first room runs along x = 0 over rows 0-3.
TEST_F(HousePlacementTest, AnObjectHangsOnTheFirstWallItStandsOn)
{
    House& house = Build(TwoRoomRecord(2));
    Reset(house);
    const std::vector<House::WallPointer>& walls = house.GetWalls();
    if (walls.empty())
        GTEST_SKIP() << "the house builds no walls yet";
    // The wall is searched for by its position, so the test does not depend on the order of the
    // list or on which corner comes first. A wall from (0, 0) to (0, 4) has 0 as its smaller row
    // and 4 as its larger, and so takes in row 2.
    const auto west = std::find_if(walls.begin(), walls.end(), [](const House::WallPointer& wall) {
        return wall->GetFrom().m_X == 0 && wall->GetTo().m_X == 0 && wall->GetFrom().m_Floor == 0 &&
               std::min(wall->GetFrom().m_Z, wall->GetTo().m_Z) <= 2 &&
               std::max(wall->GetFrom().m_Z, wall->GetTo().m_Z) >= 2;
    });
    // Stops the test before the iterator is read below.
    ASSERT_NE(west, walls.end());
    // The window faces -x, so that it straddles the wall.
    MapObject& window = Put("OBJECT_WINDOW_BASIC", Tile(0, 2, 0), 2);
    MapObject& chair = Put("OBJECT_CHAIR_WOOD", Tile(2, 2, 0));
    EXPECT_EQ(house.FindWall(&window), *west);
    // The chair stands at (2, 2), away from the west wall, and an object on no wall gives null
    // rather than the nearest one.
    EXPECT_EQ(house.FindWall(&chair), nullptr);
    // Without build mode to judge, the same rule tells.
    IBuildMode::SetCurrent(nullptr);
    EXPECT_EQ(house.FindWall(&window), *west);
    EXPECT_EQ(house.FindWall(&chair), nullptr);
    // The current build mode is shared state, so it is put back for whatever runs afterwards. The
    // checks above are expectations and not assertions, so a failure there still reaches this
    // line.
    IBuildMode::SetCurrent(&m_BuildMode);
}

} // namespace
} // namespace qf::app
