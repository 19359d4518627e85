// The placed object's footprint, the marks it writes into the grid, its
// positions and facing, and its world box, on the shipped object types.
#include "world/live/MapObjectFootprintTestSupport.h"

#include "house/CameraRay.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "world/live/LotHouseTestSupport.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "vectormath/Matrix4.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "world/model/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

using MapObjectFootprint = PlacedObjectGridTest;

// Puts all six footprint fields into one string, so a single comparison covers them together and a
// failure prints both rectangles in readable form. The text gives column, row and storey in that
// order, while the Footprint constructor used in these tests takes the storey first.
std::string Describe(const Footprint& f)
{
    return "(" + std::to_string(f.m_X) + ", " + std::to_string(f.m_Z) + ", " + std::to_string(f.m_Floor) + ") " +
           std::to_string(f.m_Width) + " x " + std::to_string(f.m_Depth) + " x " + std::to_string(f.m_FloorCount);
}

TEST_F(MapObjectFootprint, FollowsTheTypeAndTheFacing)
{
    // Expected values read storey, first column, first row, width, depth. A double bed is 3 x 2 at
    // facing 0, so it starts at column 8 - 3 + 1 = 6 and row 8 - 2 + 1 = 7. At facings 1 and 3 the
    // two sizes swap, which gives columns 7-8 and rows 6-8.
    struct Case {
        const char* type;
        int facing;
        Footprint expected;
    } cases[] = {
        // The own tile (8, 8) is the footprint's last column and row.
        { "OBJECT_BED_DOUBLE", 0, Footprint(0, 6, 7, 3, 2) },
        { "OBJECT_BED_DOUBLE", 1, Footprint(0, 7, 6, 2, 3) },
        { "OBJECT_BED_DOUBLE", 3, Footprint(0, 7, 6, 2, 3) },
        { "OBJECT_CHAIR_WOOD", 2, Footprint(0, 8, 8, 1, 1) },
    };
    for (const Case& c : cases) {
        const qf::Ref<MapObject> object = Place(c.type, Tile(8, 8, 0), c.facing);
        EXPECT_EQ(Describe(object->GetFootprint()), Describe(c.expected)) << c.type << " facing " << c.facing;
        EXPECT_TRUE(object->ContainsTile(Tile(8, 8, 0)));
        // One tile past the own tile is outside in each row of the table, since the own column is
        // the last one covered. The next check does the same for the storey above, as these types
        // are one storey high.
        EXPECT_FALSE(object->ContainsTile(Tile(9, 8, 0)));
        EXPECT_FALSE(object->ContainsTile(Tile(8, 8, 1)));
    }
    // A door spans the wall it stands in: two tiles across it (its width),
    // its own and the one it faces.
    const struct {
        // Unlike the bed, a door's own tile is not always the last one. The second tile lies
        // towards +x at facing 0, +z at 1, -x at 2 and -z at 3. Facings 2 and 3 therefore move the
        // first column or row back to 7, while 0 and 1 keep it at 8.
        int facing;
        Footprint expected;
    } doors[] = {
        { 0, Footprint(0, 8, 8, 2, 1) },
        { 1, Footprint(0, 8, 8, 1, 2) },
        { 2, Footprint(0, 7, 8, 2, 1) },
        { 3, Footprint(0, 8, 7, 1, 2) },
    };
    for (const auto& door : doors) {
        const qf::Ref<MapObject> object = Place("OBJECT_DOOR_BASIC", Tile(8, 8, 0), door.facing);
        EXPECT_EQ(Describe(object->GetFootprint()), Describe(door.expected)) << "door facing " << door.facing;
    }
    // Four columns ending at the own tile give 5-8. The constructor takes no storey count, so the
    // two storeys are set separately. Storeys 0 and 1 then contain tile (5, 8) and storey 2 does
    // not.
    Footprint stairs = Footprint(0, 5, 8, 4, 1);
    stairs.m_FloorCount = 2;
    const qf::Ref<MapObject> object = Place("OBJECT_STAIRS_STRAIGHT", Tile(8, 8, 0), 0);
    EXPECT_EQ(Describe(object->GetFootprint()), Describe(stairs));
    EXPECT_TRUE(object->ContainsTile(Tile(5, 8, 1)));
    EXPECT_FALSE(object->ContainsTile(Tile(5, 8, 2)));
}

TEST_F(MapObjectFootprint, AMovedObjectsFootprintIsAFreshlyPlacedOnes)
{
    // Each object is placed once and moved through the steps in turn: after
    // each, its footprint is the one of the same object placed afresh where
    // it now stands, facing as it now faces.
    struct Step {
        // The offsets in "within" stay at most 9 units from the tile's centre. A tile is 32 units
        // wide, so they don't carry the object over an edge.
        const char* what;
        Tile tile;
        Vector3 within;
        int facing;
    } steps[] = {
        { "within its tile", Tile(8, 8, 0), Vector3(5.0f, 0.0f, -7.0f), 0 },
        { "across tiles", Tile(10, 9, 0), Vector3(0.0f), 0 },
        { "turned in place", Tile(10, 9, 0), Vector3(0.0f), 1 },
        { "turned within its tile", Tile(10, 9, 0), Vector3(-9.0f, 0.0f, 3.0f), 2 },
        { "up a storey", Tile(10, 9, 1), Vector3(0.0f), 2 },
        { "back across tiles and turned", Tile(4, 5, 0), Vector3(0.0f), 3 },
    };
    for (const char* type : { "OBJECT_CHAIR_WOOD", "OBJECT_BED_DOUBLE", "OBJECT_DOOR_BASIC", "OBJECT_STAIRS_STRAIGHT" }) {
        const qf::Ref<MapObject> moved = Place(type, Tile(8, 8, 0), 0);
        for (const Step& step : steps) {
            // The moved object keeps its state from one step to the next, so anything left over
            // from an earlier tile, storey or facing would show up here.
            moved->Reposition(TileToWorld(step.tile) + step.within, step.facing);
            // Placing centres the model on the footprint, as laying the
            // footprint into the grid does after a move.
            moved->CenterObject();
            // The fresh object stands on the tile's centre, without the step's offset. Equal
            // footprints therefore also show that a shift inside the tile changes nothing.
            const qf::Ref<MapObject> fresh = Place(type, step.tile, step.facing);
            EXPECT_EQ(Describe(moved->GetFootprint()), Describe(fresh->GetFootprint())) << type << " " << step.what;
            EXPECT_EQ(moved->GetRoom(), fresh->GetRoom()) << type << " " << step.what;
        }
    }
}

TEST_F(MapObjectFootprint, TheTileUnderAnObjectFollowsEveryMove)
{
    // The tile is kept with the position: after each way of moving, it and
    // a one-tile footprint are the tile the new position converts to.
    const struct Mover {
        const char* what;
        // Lambdas that capture nothing convert to a plain function pointer, which lets the table
        // hold a different way of moving in each row.
        void (*move)(MapObject&, const Point3&);
    } movers[] = {
        { "SetPos", [](MapObject& o, const Point3& p) { o.SetPos(p); } },
        { "Reposition", [](MapObject& o, const Point3& p) { o.Reposition(p, 0); } },
        { "Reposition turning", [](MapObject& o, const Point3& p) { o.Reposition(p, 3); } },
        { "Init", [](MapObject& o, const Point3& p) { o.Init(Symbol("OBJECT_CHAIR_WOOD"), p, 0, Symbol()); } },
    };
    // Several points sit where rounding matters: 64 is exactly two tiles of 32, 31.999 is just
    // short of one, and for negative values rounding down and cutting off differ (-0.5 / 32 gives
    // -1 or 0). The object has to agree with WorldToTile on each, whichever way that function
    // rounds.
    const Point3 positions[] = {
        TileToWorld(Tile(8, 8, 0)) + Vector3(9.0f, 0.0f, -13.0f),
        TileToWorld(Tile(11, 6, 0)),
        Point3(64.0f, 0.0f, 31.999f),
        Point3(-0.5f, 0.0f, -40.0f),
        TileToWorld(Tile(5, 7, 1)),
        Point3(96.0f, 79.9f, 96.0f),
    };
    for (const Mover& mover : movers) {
        // One object goes through the whole list of positions, so a tile kept from the previous
        // position would fail the next check. The chair covers a single tile, which makes the
        // footprint's first column and row the tile itself.
        const qf::Ref<MapObject> object = Place("OBJECT_CHAIR_WOOD", Tile(8, 8, 0), 0);
        for (const Point3& position : positions) {
            mover.move(*object, position);
            const Tile expected = WorldToTile(position);
            EXPECT_EQ(object->GetTilePosition(), expected) << mover.what << " to " << position.getX() << ", "
                                                           << position.getY() << ", " << position.getZ();
            const Footprint& f = object->GetFootprint();
            EXPECT_EQ(Tile(f.m_X, f.m_Z, f.m_Floor), expected) << mover.what;
        }
    }
}

TEST_F(MapObjectFootprint, AMoveWithATurnLeavesTheFootprintOfTheNewFacing)
{
    // Without centring again: the footprint a move leaves is the one a
    // refresh of the object as it now stands gives.
    for (const char* type : { "OBJECT_BED_DOUBLE", "OBJECT_DOOR_BASIC", "OBJECT_STAIRS_STRAIGHT" }) {
        const qf::Ref<MapObject> object = Place(type, Tile(8, 8, 0), 0);
        // The object starts at facing 0, and each step changes tile and facing in the same call:
        // columns 9, 10, 11, 8 and 11. The last step goes from 0 straight to 3, a turn the other
        // way round.
        for (int facing : { 1, 2, 3, 0, 3 }) {
            object->Reposition(TileToWorld(Tile(8 + facing, 9, 0)), facing);
            // Taken as text before the refresh, so that recomputing the footprint can't alter the
            // value it is compared with.
            const std::string moved = Describe(object->GetFootprint());
            object->RefreshFootprint();
            EXPECT_EQ(moved, Describe(object->GetFootprint())) << type << " facing " << facing;
        }
    }
}

TEST_F(MapObjectFootprint, AOneTileObjectWithAModelOffsetCoversTheTileOfItsCentre)
{
    // A chair given the type of a bed and back keeps the bed's offset: its
    // one tile is the one under its centre, not under its position.
    const qf::Ref<MapObject> object = Place("OBJECT_BED_DOUBLE", Tile(8, 8, 0), 1);
    // The order matters: Place has already centred the object as a bed, and the offset from that
    // is what remains after the type changes and the object is centred again as a chair.
    object->SetObjectType(Type("OBJECT_CHAIR_WOOD"));
    object->CenterObject();
    const Vector3 offset = object->GetModelOffset();
    // Precondition for the loop below. If the offset stayed inside the own tile, the tile of the
    // centre and the tile of the position would be the same, and the checks could not tell them
    // apart.
    ASSERT_NE(WorldToTile(Point3(Vector3(object->GetPos()) + offset)), object->GetTilePosition());
    for (const Tile& tile : { Tile(8, 8, 0), Tile(3, 12, 0), Tile(6, 6, 1) }) {
        // Moved by SetPos alone, with no centring afterwards, so the footprint has to take the
        // remaining offset into account by itself. The last tile in the list repeats this on the
        // upper storey.
        object->SetPos(TileToWorld(tile));
        const Footprint& f = object->GetFootprint();
        EXPECT_EQ(Tile(f.m_X, f.m_Z, f.m_Floor), WorldToTile(Point3(Vector3(object->GetPos()) + offset)));
        EXPECT_EQ(f.m_Width, 1);
        EXPECT_EQ(f.m_Depth, 1);
    }
}

TEST_F(MapObjectFootprint, TheFootprintFollowsANewTypeOrNone)
{
    // Stairs cover two storeys; the same object given another type covers
    // what that type covers, and without a type its own type name decides.
    const qf::Ref<MapObject> object = Place("OBJECT_STAIRS_STRAIGHT", Tile(8, 8, 0), 0);
    EXPECT_EQ(object->GetFootprint().m_FloorCount, 2);
    struct Case {
        const char* type;
        int32_t width;
        int32_t floors;
    } cases[] = {
        { "OBJECT_CHAIR_WOOD", 1, 1 },
        { "OBJECT_STAIRS_STRAIGHT", 4, 2 },
        { "OBJECT_BED_DOUBLE", 3, 1 },
        { nullptr, 1, 1 },
    };
    // The same object takes each type in turn, growing and shrinking between rows. In the last row
    // it has no type and is still named OBJECT_STAIRS_STRAIGHT, yet one tile and one storey are
    // expected: that name does not count as stairs, unlike OBJECT_ABSTRACT_STAIRS below.
    for (const Case& c : cases) {
        const char* what = c.type ? c.type : "no type";
        object->SetObjectType(c.type ? Type(c.type) : nullptr);
        object->CenterObject();
        EXPECT_EQ(object->GetFootprint().m_Width, c.width) << what;
        EXPECT_EQ(object->GetFootprint().m_FloorCount, c.floors) << what;
        if (c.type) {
            // (A smaller type keeps the model offset the larger one left.)
            const qf::Ref<MapObject> fresh = Place(c.type, Tile(8, 8, 0), 0);
            // Depth and storey count are compared with a fresh object, but not the first column or
            // row, because an offset left by an earlier type can shift those.
            EXPECT_EQ(object->GetFootprint().m_Depth, fresh->GetFootprint().m_Depth) << what;
            EXPECT_EQ(object->GetFootprint().m_FloorCount, fresh->GetFootprint().m_FloorCount) << what;
        }
    }
    // Untyped objects named as stairs or as a chair.
    for (const auto& [name, floors] : { std::pair{ "OBJECT_ABSTRACT_STAIRS", 2 }, std::pair{ "OBJECT_CHAIR_WOOD", 1 } }) {
        // SetObjectType is not called on this object, so its name is all there is to decide the
        // storeys. The position is set first so that the footprint is worked out for a real tile.
        const qf::Ref<MapObject> untyped(new MapObject(Symbol(name), Symbol()));
        untyped->SetPos(TileToWorld(Tile(3, 3, 0)));
        EXPECT_EQ(untyped->GetFootprint().m_FloorCount, floors) << name;
    }
}

TEST_F(MapObjectFootprint, ApplyAndLiftWriteTheirBits)
{
    // The words in the table are whole grid values. An occupied tile gains 0x80 (0x1 becomes 0x81)
    // and a window 0x4 (0x8 becomes 0xC). A door gains 0x2 and loses two wall bits: 0x18 at
    // facings 0 and 2, 0x60 at 1 and 3. For instance 0x78 at facing 1 becomes 0x18 + 0x2 = 0x1A.
    struct Case {
        const char* what;
        const char* type;
        int facing;
        uint32_t before;
        uint32_t applied;
        uint32_t lifted;
    } cases[] = {
        { "an object blocks its tiles", "OBJECT_CHAIR_WOOD", 0, 0x1, 0x81, 0x1 },
        { "a window", "OBJECT_WINDOW_BASIC", 0, 0x8, 0xC, 0x8 },
        // The door takes the walls across its way; lifting it clears only
        // the door bit.
        { "a door facing 0 opens the x walls", "OBJECT_DOOR_BASIC", 0, 0x38, 0x22, 0x20 },
        { "a door facing 2 opens the x walls", "OBJECT_DOOR_BASIC", 2, 0x78, 0x62, 0x60 },
        { "a door facing 1 opens the z walls", "OBJECT_DOOR_BASIC", 1, 0x78, 0x1A, 0x18 },
        { "a door keeps the traffic count", "OBJECT_DOOR_BASIC", 3, 0x28040, 0x28002, 0x28000 },
    };
    for (const Case& c : cases) {
        // Writes the whole word, so each case starts from its own value, whatever the previous one
        // left on this tile. A door also reaches a second tile, which is not read here.
        m_World.SetAttribute(Tile(4, 4, 0), c.before);
        const qf::Ref<MapObject> object = Place(c.type, Tile(4, 4, 0), c.facing);
        object->ApplyFootprint(true);
        EXPECT_EQ(At(4, 4), c.applied) << c.what;
        // Lifting is not an undo for doors. Facing 0 turns 0x38 into 0x22, and lifting gives 0x20:
        // the wall bits 0x18 stay gone. Code that removes a door and wants its walls back has to
        // write them itself.
        object->ApplyFootprint(false);
        EXPECT_EQ(At(4, 4), c.lifted) << c.what;
    }
}

// The road path's model holds the lot's bounds nodes (here the published
// lot scene): placing it paints them as the world paints a scene's, and the
// nodes stay in the model.
TEST_F(MapObjectFootprint, ARoadPathPaintsItsModelsBoundsNodes)
{
    qf::m3g::ObjectCache cache;
    qf::m3g::Loader loader(cache);
    const qf::m3g::Object3DVector roots = loader.Load("@" ZT_FIXTURES_DIR "/lot-scene/models/lot_scene.m3g", true);
    ASSERT_EQ(roots.size(), 1u);
    // User IDs are assigned first, because the lookup below finds the bounds node by its ID and
    // the painting goes by IDs too.
    ResourceManager::ApplyUserIDs(roots[0].get());
    const midp::ReferenceCountedPointer<::m3g::Group> scene = ::m3g::m3g_cast<::m3g::Group>(roots[0].get());
    ASSERT_NE(scene.get(), nullptr);
    ::m3g::Node* walkable = scene->FindNode(int(Symbol("USERID_NODE_BOUNDING_WALKABLE")));
    ASSERT_NE(walkable, nullptr);

    // What the world paints of the scene itself, on a grid like the test's.
    ZebWorld expected;
    ASSERT_TRUE(SetCornerAttributeLayer(expected, 0, kLotTiles, kLotTiles));
    ASSERT_TRUE(SetCornerAttributeLayer(expected, 1, kLotTiles, kLotTiles));
    // The reference grid is painted while the scene still stands alone, before it is hung under
    // the model. It has the same size and storeys as the test's grid, so the two can be compared
    // tile by tile.
    expected.PaintUserIDAttributes(scene.get(), false, true);

    const midp::ReferenceCountedPointer<Model> model(new Model());
    ::m3g::Group* root = ::m3g::m3g_cast<::m3g::Group>(model->GetNode());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->AddChild(scene.get()));
    // The road stands on tile (2, 2), yet its grid has to equal the one painted from the scene
    // alone. An occupied mark for its own tile, or nodes shifted by its position, would count as a
    // difference.
    const qf::Ref<MapObject> road = Place("OBJECT_ROAD_PATH", Tile(2, 2, 0), 0);
    road->SetModel(model.get());
    road->ApplyFootprint(true);
    // Differences are counted over 2 x 16 x 16 = 512 tiles and checked once, which keeps a failure
    // to one line. The second counter guards against a match between two empty grids.
    int differing = 0;
    int painted = 0;
    for (int32_t floor = 0; floor < 2; ++floor) {
        for (int32_t z = 0; z < kLotTiles; ++z) {
            for (int32_t x = 0; x < kLotTiles; ++x) {
                const Tile tile(x, z, floor);
                differing += At(x, z, floor) != expected.GetAttribute(tile) ? 1 : 0;
                painted += At(x, z, floor) != 0 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(painted, 0) << "the grid starts all 0";
    EXPECT_EQ(walkable->GetParent() != nullptr, true) << "kept in the model";
    EXPECT_FALSE(walkable->IsRenderingEnabled()) << "hidden";

    // Only placing paints: lifting it is an object without a footprint.
    m_World.SetAttribute(Tile(2, 2, 0), 0x1u);
    // The walkable mark written just before has to survive this call. An ordinary object's lift
    // would go through its tiles and clear bits, whereas here the grid is left as it is.
    road->ApplyFootprint(false);
    EXPECT_EQ(At(2, 2), 0x1u);
    road->SetModel(nullptr);
}

// A lamp that is on takes its light along from room to room; the rooms
// are columns 0-3 and 4-7 of rows 0-7.
TEST_F(MapObjectFootprint, ALitLampTakesItsLightToTheRoomItMovesTo)
{
    const test::ShownLotHouse house(m_World, "HOUSE_TEST");
    const std::shared_ptr<Room> west = test::AddLotRoom(*house, Footprint(0, 0, 0, 4, 8));
    const std::shared_ptr<Room> east = test::AddLotRoom(*house, Footprint(0, 4, 0, 4, 8));
    const qf::Ref<MapObject> lamp = Place("OBJECT_LAMP_FLOOR", Tile(1, 1, 0), 0);
    EXPECT_EQ(lamp->GetRoom(), west);
    // Added by hand, because setting the lamp's "on" flag does not change a room's count. The
    // first row of the table relies on this: the flag is set, the lamp stays in the room, and the
    // count remains 1.
    west->AddLight(); // its own light, switched on in the west room
    // In order, each from where the last row left the lamp.
    struct Case {
        const char* what;
        bool on;
        Tile to;
        int facing;
        int westLights;
        int eastLights;
    } cases[] = {
        { "within the room", true, Tile(2, 2, 0), 0, 1, 0 },
        { "into the other room", true, Tile(5, 2, 0), 0, 0, 1 },
        { "turned where it stands", true, Tile(5, 2, 0), 1, 0, 1 },
        { "out of every room", true, Tile(12, 12, 0), 1, 0, 0 },
        { "into a room from none", true, Tile(1, 1, 0), 1, 1, 0 },
        { "switched off it carries nothing", false, Tile(5, 2, 0), 1, 1, 0 },
    };
    for (const Case& c : cases) {
        // The flag is set before the move, since the move decides by it whether a light goes
        // along. Row by row the west and east counts run 1/0, 0/1, 0/1, 0/0, 1/0 and 1/0. In the
        // last row the lamp is off, so the west count stays although the lamp leaves.
        lamp->SetRuntimeFlag(MapObject::kRuntimeFlagOn, c.on);
        lamp->Reposition(TileToWorld(c.to), c.facing);
        EXPECT_EQ(lamp->GetTilePosition(), c.to) << c.what;
        EXPECT_EQ(lamp->GetFacing(), c.facing) << c.what;
        EXPECT_EQ(west->GetLightCount(), c.westLights) << c.what;
        EXPECT_EQ(east->GetLightCount(), c.eastLights) << c.what;
    }
    // The lamp's room is updated even when no light is carried: it stands in the east room while
    // the counts still say 1 and 0.
    EXPECT_EQ(lamp->GetRoom(), east);
    // A chair that is "on" is no lamp.
    const qf::Ref<MapObject> chair = Place("OBJECT_CHAIR_WOOD", Tile(1, 1, 0), 0);
    chair->SetRuntimeFlag(MapObject::kRuntimeFlagOn, true);
    // Crosses from the west room to the east one with the flag on. The counts stay as the lamp's
    // last row left them, so the flag alone is not enough to move a light.
    chair->Reposition(TileToWorld(Tile(5, 5, 0)), 0);
    EXPECT_EQ(west->GetLightCount(), 1);
    EXPECT_EQ(east->GetLightCount(), 0);
}

TEST_F(MapObjectFootprint, StairsCoverTwoStoreysAndMarkTheirEntries)
{
    // 4 x 1 facing 0: columns 5-8 of row 8, on storeys 0 and 1. The
    // entrances (0, 1, 0) and (0, -4, 1) turn to the two ends, (9, 8, 0) and
    // (4, 8, 1); the STAIR_EXIT points one tile further out, (10, 8, 0) and
    // (3, 8, 1), are interest points without the stair-entry bit.
    const qf::Ref<MapObject> stairs = Place("OBJECT_STAIRS_STRAIGHT", Tile(8, 8, 0), 0);
    // Writes two kinds of marks: the occupied bit on the four columns of both storeys, and the
    // interest points outside them. Both kinds have to go again when the stairs are lifted.
    stairs->ApplyFootprint(true);
    for (int32_t floor : { 0, 1 }) {
        for (int32_t column = 5; column < 9; ++column)
            EXPECT_EQ(At(column, 8, floor), 0x80u) << column << " on " << floor;
    }
    // Two entrances and two exit points, one of each at either end.
    EXPECT_EQ(stairs->GetInterestPointCount(), 4);
    // An entrance carries 0x8000000 + 0x200000 = 0x8200000, an exit point just 0x200000. The last
    // two rows check that each end is marked on its own storey: (9, 8) is an entrance below and
    // stays 0 above, and (4, 8) is the reverse.
    const struct {
        Tile tile;
        uint32_t applied;
    } marks[] = {
        { Tile(9, 8, 0), 0x8200000u }, { Tile(4, 8, 1), 0x8200000u }, { Tile(10, 8, 0), 0x200000u },
        { Tile(3, 8, 1), 0x200000u },  { Tile(9, 8, 1), 0u },         { Tile(4, 8, 0), 0u },
    };
    for (const auto& mark : marks)
        EXPECT_EQ(m_World.GetAttribute(mark.tile), mark.applied)
            << mark.tile.m_X << "," << mark.tile.m_Z << "," << mark.tile.m_Floor;
    stairs->ApplyFootprint(false);
    for (int32_t floor : { 0, 1 }) {
        // Columns 3 to 10 on both storeys take in the body, the entrances and the exit points, so
        // a mark left behind in any of those places is found.
        for (int32_t column = 3; column < 11; ++column)
            EXPECT_EQ(At(column, 8, floor), 0u) << column << " on " << floor;
    }
}

// A type built here with the footprint flags and lists of the case.
struct GhostType {
    explicit GhostType(uint32_t flags, std::vector<Tile> ghostTiles = {}, std::vector<Tile> noFootprintTiles = {})
    {
        // Square, so turning the object does not change which tiles it covers, and the cases can
        // be drawn as 3 x 3 pictures.
        m_Type.m_FootprintWidth = 3;
        m_Type.m_FootprintHeight = 3;
        m_Type.m_FootprintFlags = flags;
        // The lists are objects inside m_Database, and the type keeps a handle to them. The
        // database therefore has to live as long as the type.
        serialization::Object extra = m_Database.CreateObject();
        const auto list = [&](const char* key, const std::vector<Tile>& tiles) {
            // An empty list leaves its key out altogether, instead of storing an array of length
            // 0. The "GhostSpecial with no list" case depends on this.
            if (tiles.empty())
                return;
            serialization::Array array =
                extra.GetOrCreateArray(key, serialization::FieldType(serialization::TYPE_OBJECT, 0), int(tiles.size()));
            for (size_t i = 0; i < tiles.size(); ++i) {
                serialization::Object entry = m_Database.CreateObject();
                entry.Set<int32_t>("x", tiles[i].m_X);
                // The stored entry calls the tile's row "y", so m_Z goes under that key.
                entry.Set<int32_t>("y", tiles[i].m_Z);
                entry.Set<int32_t>("floor", tiles[i].m_Floor);
                array.Set(int(i), entry);
            }
        };
        list("ghost_tiles", ghostTiles);
        list("no_footprint_tiles", noFootprintTiles);
        m_Type.m_Extra = extra;
    }
    // Declared before m_Type on purpose to note: members are destroyed in reverse order, so the
    // type lets go of its entries while the database still exists. Swapping the two would turn
    // that round.
    serialization::Database m_Database;
    ObjectType m_Type;
};

TEST_F(MapObjectFootprint, GhostAndNoFootprintTiles)
{
    // A 3 x 3 object on (2..4, 2..4), own tile (4, 4), facing 1 (offsets
    // as listed), drawn row by row from row 2.
    struct Case {
        // Listed tiles are offsets from the own tile (4, 4), which is the bottom right of the
        // picture. (0, 0) is therefore the last letter of the last row, (-2, -2) the first letter
        // of the first, and (-1, 0) the middle of the last row.
        const char* what;
        uint32_t flags;
        std::vector<Tile> ghost;
        std::vector<Tile> none;
        const char* rows[3];
    } cases[] = {
        { "plain", 0, {}, {}, { "OOO", "OOO", "OOO" } },
        { "GhostFootprint paints no-build", ObjectType::GhostFootprint, {}, {}, { "ggg", "ggg", "ggg" } },
        { "Ghost1Tile: the outer ring", ObjectType::Ghost1Tile, {}, {}, { "ggg", "gOg", "ggg" } },
        { "GhostSpecial with no list paints every tile as occupied", ObjectType::GhostSpecial, {}, {},
          { "OOO", "OOO", "OOO" } },
        { "GhostSpecial with its list", ObjectType::GhostSpecial, { Tile(0, 0, 0), Tile(-2, -2, 0) }, {},
          { "gOO", "OOO", "OOg" } },
        { "NoFootprintSpecial skips its tiles", ObjectType::NoFootprintSpecial, {}, { Tile(-1, 0, 0) },
          { "OOO", "OOO", "O.O" } },
        { "NoFootprint paints nothing", ObjectType::NoFootprint, {}, {}, { "...", "...", "..." } },
    };
    for (const Case& c : cases) {
        GhostType type(c.flags, c.ghost, c.none);
        // Passing the definition makes Place skip its lookup by name, which would report a failure
        // for a name with no definition. The type is declared before the object, so it outlives
        // the object that points to it.
        const qf::Ref<MapObject> object = Place("OBJECT_TEST_GHOST", Tile(4, 4, 0), 1, &type.m_Type);
        object->ApplyFootprint(true);
        for (int32_t row = 0; row < 3; ++row) {
            std::string drawn;
            for (int32_t column = 2; column < 5; ++column) {
                const uint32_t word = At(column, 2 + row);
                // Each tile has to hold exactly one known word. A tile marked both occupied and
                // no-build would read 0x180 and be drawn as "?", which matches no picture.
                drawn += word == 0x80 ? 'O' : word == 0x100 ? 'g' : word == 0 ? '.' : '?';
            }
            EXPECT_EQ(drawn, c.rows[row]) << c.what << ", row " << row;
        }
        // Has to clear both kinds of marks, and the next case needs that too, since the cases
        // share the same nine tiles.
        object->ApplyFootprint(false);
        for (int32_t row = 2; row < 5; ++row) {
            for (int32_t column = 2; column < 5; ++column)
                EXPECT_EQ(At(column, row), 0u) << c.what;
        }
    }
}

TEST_F(MapObjectFootprint, OccupationCountStaysWithinItsBitsAndLeavesTheTrafficCount)
{
    // Eight people on one tile whose traffic count (bits 15-19) is 5.
    const uint32_t traffic = 5u << 15;
    m_World.SetAttribute(Tile(3, 3, 0), traffic | 0x1);
    std::vector<qf::Ref<MapObject>> people;
    for (int i = 0; i < 8; ++i) {
        qf::Ref<MapObject> person(new MapObject(Symbol("OBJECT_ADULT"), Symbol()));
        // Set before the position, because SetPos raises the occupation for an object that already
        // counts as a person.
        person->SetObjectFlags(MapObject::ObjectZeb);
        person->SetPos(TileToWorld(Tile(3, 3, 0)));
        EXPECT_TRUE(person->GetRuntimeFlag(MapObject::kRuntimeFlagPathfindOccupied));
        // The eighth person leaves the count at 7. Adding without the limit would give 8 << 12 =
        // 0x8000, which is bit 15, and the traffic count would go from 5 to 6.
        const uint32_t count = std::min(i + 1, 7);
        EXPECT_EQ(At(3, 3), traffic | 0x1 | (count << 12)) << i + 1 << " occupations";
        people.push_back(person);
    }
    // A second raise by the same person counts once.
    people[0]->ApplyPathfindOccupiedFootprint(true);
    EXPECT_EQ(At(3, 3), traffic | 0x1 | 0x7000);
    // Eight people are lifted from a count of 7. The seventh brings it to 0 and the eighth has to
    // leave it there.
    for (qf::Ref<MapObject>& person : people)
        person->RemovePathfindOccupiedFootprint();
    EXPECT_EQ(At(3, 3), traffic | 0x1);
    // A lowering at 0 leaves it; an object that is no person occupies nothing.
    people[0]->ApplyPathfindOccupiedFootprint(true);
    // Clears the count while the person still holds its mark, so the next lowering meets a 0.
    // Subtracting regardless would turn 0x28000 into 0x27000: a traffic count of 4 and an
    // occupation count of 7.
    m_World.SetAttribute(Tile(3, 3, 0), traffic);
    people[0]->RemovePathfindOccupiedFootprint();
    EXPECT_EQ(At(3, 3), traffic);
    const qf::Ref<MapObject> chair = Place("OBJECT_CHAIR_WOOD", Tile(3, 3, 0), 0);
    chair->ApplyPathfindOccupiedFootprint(true);
    EXPECT_EQ(At(3, 3), traffic);
}

TEST_F(MapObjectFootprint, MovingAPersonMovesItsOccupation)
{
    qf::Ref<MapObject> person(new MapObject(Symbol("OBJECT_ADULT"), Symbol()));
    person->SetObjectFlags(MapObject::ObjectZeb);
    person->SetPos(TileToWorld(Tile(1, 1, 0)));
    // A single call has to lower the count on the tile being left and raise it on the new one.
    // 0x1000 is a count of one in bits 12-14.
    person->Reposition(TileToWorld(Tile(2, 1, 0)), 3);
    EXPECT_EQ(At(1, 1), 0u);
    EXPECT_EQ(At(2, 1), 0x1000u);
    EXPECT_EQ(person->GetFacing(), 3);
}

TEST_F(MapObjectFootprint, StepsWithinATileKeepItsOccupationCount)
{
    // Each case: the tile's count before a person on it steps within the
    // tile (another person's mark, a full count, a count a repaint cleared),
    // and after.
    struct Case {
        const char* what;
        uint32_t before;
        uint32_t after;
    } cases[] = {
        { "two people on the tile", 2, 2 },
        { "a full count", 7, 7 },
        { "a count a repaint cleared", 0, 1 },
    };
    const uint32_t traffic = 5u << 15;
    for (const Case& c : cases) {
        m_World.SetAttribute(Tile(3, 3, 0), traffic);
        qf::Ref<MapObject> person(new MapObject(Symbol("OBJECT_ADULT"), Symbol()));
        person->SetObjectFlags(MapObject::ObjectZeb);
        const Point3 centre = TileToWorld(Tile(3, 3, 0));
        person->SetPos(centre);
        // Overwrites the count after the person has taken its mark, to imitate changes made by
        // others: a second person, a full tile, or a repaint that wiped the bits.
        m_World.SetAttribute(Tile(3, 3, 0), traffic | (c.before << 12));
        // Two steps inside the tile, one through each way of moving. Counts of 2 and 7 have to
        // come out unchanged. From 0 the person's mark is put back, and the second step must not
        // add another, so the result is 1.
        person->SetPos(centre + Vector3(5.0f, 0.0f, -7.0f));
        person->Reposition(centre + Vector3(-9.0f, 0.0f, 3.0f), 2);
        EXPECT_EQ(At(3, 3), traffic | (c.after << 12)) << c.what;
        EXPECT_EQ(person->GetFootprint().m_X, 3) << c.what;
        // Leaving the tile still lifts the mark from it.
        person->SetPos(TileToWorld(Tile(4, 3, 0)));
        // One less than before, as the person takes away its own mark and leaves the others': 2
        // becomes 1, 7 becomes 6 and 1 becomes 0.
        EXPECT_EQ(At(3, 3), traffic | ((c.after - 1) << 12)) << c.what;
        // Lowers the mark on the tile the person went to, and the next line resets that tile, so
        // the next case does not begin with an occupation from this one.
        person->RemovePathfindOccupiedFootprint();
        m_World.SetAttribute(Tile(4, 3, 0), 0);
    }
}

TEST_F(MapObjectFootprint, APersonsFacingFollowsItsDirection)
{
    // Facings 0 to 3 are +x, +z, -x and -z; 4 to 7 are the diagonals (+,+), (-,+), (-,-) and
    // (+,-). No direction at all gives 1. A nearly straight direction such as (1, 100) takes the
    // axis, not the diagonal.
    struct Case {
        int a;
        int b;
        int expected;
    } cases[] = {
        // Along the axes, whatever the length.
        { 0, 5, 1 }, { 7, 0, 0 }, { 0, -3, 3 }, { -9, 0, 2 }, { 0, 0, 1 },
        // Across them.
        { 4, 4, 4 }, { -4, 4, 5 }, { 4, -4, 7 }, { -4, -4, 6 }, { 1, 100, 1 }, { -1, -100, 3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapObject::GetFacingDirFull(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST_F(MapObjectFootprint, FacingAngleAndDirections)
{
    // Without an override, facings 0, 1, 2 and 3 stand for 90, 0, -90 and 180 degrees. A relative
    // override is added and wrapped: 90 + 100 = 190 becomes -170, and -90 - 100 = -190 becomes
    // 170. It loses its fraction, so 45.7 counts as 45, while an absolute one of 33.5 is used as
    // it is.
    qf::Ref<MapObject> object(new MapObject(Symbol("OBJECT_CHAIR_WOOD"), Symbol()));
    struct Case {
        int facing;
        int mode; // 0 none, 1 relative, 2 absolute
        float angle;
        float expected;
    } cases[] = {
        { 0, 0, 0.0f, 90.0f },   { 3, 0, 0.0f, 180.0f }, { 0, 1, 100.0f, -170.0f },
        { 2, 1, -100.0f, 170.0f }, { 1, 1, 45.7f, 45.0f }, { 1, 2, 33.5f, 33.5f },
    };
    for (const Case& c : cases) {
        object->SetFacing(c.facing);
        if (c.mode == 1)
            object->SetRelativeOverrideFacingAngle(c.angle);
        else if (c.mode == 2)
            object->SetOverrideFacingAngle(c.angle);
        if (c.mode != 0) {
            EXPECT_EQ(object->GetFacingOverrideMode(), c.mode);
        }
        EXPECT_FLOAT_EQ(object->GetFacingAngle(), c.expected) << c.facing << " " << c.mode << " " << c.angle;
        if (c.mode == 0)
            continue;
        // An object that was given an override is replaced by a new one, so that a later case does
        // not inherit it.
        qf::Ref<MapObject> fresh(new MapObject(Symbol("OBJECT_CHAIR_WOOD"), Symbol()));
        object = fresh;
    }

    // A person can take the diagonal facings, other objects have just the four along the axes. For
    // those the larger component decides, and the even case (3, 3) goes to facing 1. The same
    // direction gives a person facing 4.
    struct Direction {
        int a;
        int b;
        bool person;
        int expected;
    } directions[] = {
        { 5, 1, false, 0 }, { -5, 1, false, 2 }, { 1, 5, false, 1 }, { 1, -5, false, 3 }, { 3, 3, false, 1 },
        { 3, 3, true, 4 },  { -3, 3, true, 5 }, { -3, -3, true, 6 }, { 0, -3, true, 3 },
    };
    for (const Direction& d : directions) {
        qf::Ref<MapObject> turned(new MapObject(Symbol("OBJECT_ADULT"), Symbol()));
        turned->SetObjectFlags(d.person ? uint32_t(MapObject::ObjectZeb) : 0u);
        // Starts from a facing that no row expects, so a call that changed nothing would fail in
        // each case.
        turned->SetFacing(7);
        turned->SetFacingDir(d.a, d.b);
        EXPECT_EQ(turned->GetFacing(), d.expected) << d.a << ", " << d.b << (d.person ? " person" : "");
    }
}

TEST_F(MapObjectFootprint, PositionsInFrontBesideAndClosest)
{
    const qf::Ref<MapObject> bed = Place("OBJECT_BED_DOUBLE", Tile(8, 8, 0), 0);
    // Facing 0 looks along +x; beside turns back (first) or on.
    EXPECT_EQ(bed->GetTilePositionInFront(2), Tile(10, 8, 0));
    EXPECT_EQ(WorldToTile(bed->GetPositionBeside(true, 1)), Tile(8, 7, 0));
    EXPECT_EQ(WorldToTile(bed->GetPositionBeside(false, 1)), Tile(8, 9, 0));
    // Marks one tile in front of the bed as occupied. The bed has not been written into the grid,
    // so this is the one mark around it.
    m_World.SetAttribute(Tile(9, 8, 0), 0x80);
    // At distance 1 the target is the marked tile, and the own tile comes back instead. At
    // distance 2 the target is free and is returned, although the marked tile lies in between.
    EXPECT_EQ(bed->GetWalkableTilePositionInFront(1), Tile(8, 8, 0));
    EXPECT_EQ(bed->GetWalkableTilePositionInFront(2), Tile(10, 8, 0));
    struct Case {
        // Column and row are each limited to the footprint, columns 6-8 and rows 7-8. From (12, 7)
        // the column drops to 8 and the row stays. The storey is the bed's, so asking from storey
        // 1 still yields storey 0.
        Tile from;
        Tile expected;
    } cases[] = {
        { Tile(0, 0, 0), Tile(6, 7, 0) },
        { Tile(12, 7, 1), Tile(8, 7, 0) },
        { Tile(8, 20, 0), Tile(8, 8, 0) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bed->GetClosestTileInFootprintTo(c.from), c.expected);
    // The centre of the 3 x 2 rectangle (6..8, 7..8).
    const Point3 centre = bed->GetCentrePosition();
    // Columns 6-8 run from 192 to 288 and rows 7-8 from 224 to 288, at 32 units a tile. The
    // middles are 240 and 256.
    EXPECT_FLOAT_EQ(centre.getX(), 240.0f);
    EXPECT_FLOAT_EQ(centre.getZ(), 256.0f);
}

TEST_F(MapObjectFootprint, RotatedLocalBoxes)
{
    struct Case {
        float degrees;
        Point3 min;
        Point3 max;
    } cases[] = {
        { 0.0f, Point3(-8, 0, -16), Point3(8, 10, 16) },
        { 90.0f, Point3(-16, 0, -8), Point3(16, 10, 8) },
        { 180.0f, Point3(-8, 0, -16), Point3(8, 10, 16) },
        { -90.0f, Point3(-16, 0, -8), Point3(16, 10, 8) },
    };
    for (const Case& c : cases) {
        // The function turns the two corners in place, so each case needs fresh copies. The
        // results must again be a proper minimum and maximum: a turned corner such as -8 and -16
        // may change sign, and the function has to sort that out.
        Point3 minimum(-8, 0, -16);
        Point3 maximum(8, 10, 16);
        MapObject::RotateLocalAABB(c.degrees, minimum, maximum);
        // Compared with a tolerance, as the sine and cosine of a quarter turn are not exact in
        // floating point. The height is untouched by the turn and is compared exactly.
        EXPECT_NEAR(minimum.getX(), c.min.getX(), 1e-4f) << c.degrees;
        EXPECT_NEAR(minimum.getZ(), c.min.getZ(), 1e-4f) << c.degrees;
        EXPECT_NEAR(maximum.getX(), c.max.getX(), 1e-4f) << c.degrees;
        EXPECT_NEAR(maximum.getZ(), c.max.getZ(), 1e-4f) << c.degrees;
        EXPECT_EQ(maximum.getY(), 10.0f);
    }
}

TEST_F(MapObjectFootprint, WorldBoxFollowsPositionAndFacingAndPicking)
{
    // Box of 16 x 40 x 32 around the origin. Its sides differ in x and z, so a quarter turn can be
    // seen in the world box.
    Model model;
    midp::ReferenceCountedPointer<::m3g::Group> node(AddGroup(nullptr, "box"));
    AddMesh(node.get(), "mesh", { -8.0f, 0.0f, -16.0f, 8.0f, 40.0f, 16.0f }, { MakeAppearance() });
    model.AssembleObject(node.get(), false, false);
    model.CalculateBoundingBox(Vectormath::Aos::Matrix4::identity());
    ASSERT_TRUE(model.HasValidAABB());

    qf::Ref<MapObject> object(new MapObject(Symbol("OBJECT_CHAIR_WOOD"), Symbol()));
    CameraRay down;
    // Tile (2, 2) has its centre at 2.5 x 32 = 80, so this ray falls on the middle of the tile the
    // object is moved to later.
    down.m_Start = Point3(80.0f, 500.0f, 80.0f);
    down.m_Direction = Vector3(0.0f, -1.0f, 0.0f);
    float distance = 0.0f;
    EXPECT_FALSE(object->IsInBounds(down, distance)) << "without a model";
    // Without a model: one hotspot at the position, no town-map bounds.
    object->SetPos(Point3(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(object->GetHotspotCount(), 1);
    EXPECT_FLOAT_EQ(object->GetHotspot(0).getZ(), 7.0f);
    EXPECT_EQ(object->GetMacroMapBoundsCount(), 0);
    EXPECT_EQ(object->GetBenchtopCount(), 0);

    object->SetModel(&model);
    EXPECT_EQ(object->GetHotspotCount(), 1) << "a model without hotspots";
    object->SetFacing(1);
    object->SetPos(TileToWorld(Tile(2, 2, 0)));
    Point3 minimum(0.0f);
    Point3 maximum(0.0f);
    object->GetWorldBoundingBox(minimum, maximum);
    // Facing 1 is an angle of 0, which leaves the box unturned: 80 - 8 = 72 in x and 80 + 16 = 96
    // in z.
    EXPECT_FLOAT_EQ(minimum.getX(), 72.0f);
    EXPECT_FLOAT_EQ(maximum.getZ(), 96.0f);
    // Asking for the world box brings the cached one up to date and clears the mark.
    EXPECT_FALSE(object->IsBoundsDirty());
    ASSERT_TRUE(object->IsInBounds(down, distance));
    // From a height of 500 down to the box's top at 40.
    EXPECT_FLOAT_EQ(distance, 460.0f);
    // A quarter turn lays the box along x; the cache follows.
    object->SetFacingDir(0);
    EXPECT_TRUE(object->IsBoundsDirty());
    object->GetWorldBoundingBox(minimum, maximum);
    // Turned, the long side lies along x: 80 - 16 = 64, and 80 + 8 = 88 in z.
    EXPECT_NEAR(minimum.getX(), 64.0f, 1e-3f);
    EXPECT_NEAR(maximum.getZ(), 88.0f, 1e-3f);
    // x = 70 tells the two facings apart. It is inside 64-96 with the box along x and outside
    // 72-88 with it along z, while z = 75 is inside both ways.
    down.m_Start = Point3(70.0f, 500.0f, 75.0f);
    EXPECT_TRUE(object->IsInBounds(down, distance));
    object->SetFacingDir(1);
    // No world box is asked for between the turn and this test, so IsInBounds has to notice the
    // outdated box itself. With the old one it would still report a hit.
    EXPECT_FALSE(object->IsInBounds(down, distance));
    object->SetModel(nullptr);
}

// The shipped objects longer one way than the other, at every facing: their
// turned model box lies over their footprint, so a press straight down on
// the middle of each tile meets the object.
TEST_F(MapObjectFootprint, LongObjectsAreMetOverEachOfTheirTiles)
{
    // Mounted so that the models below can be assembled by file name.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    qf::m3g::ObjectCache cache;
    const CacheApplication application(&cache);
    const struct {
        const char* type;
        const char* mesh;
        int tiles;
    } cases[] = {
        { "OBJECT_COUCH_BASIC", "couch_basic.m3g", 2 },
        { "OBJECT_SOFA_LEATHER", "sofa_leather.m3g", 2 },
        { "OBJECT_BENCH_PARK", "bench_park.m3g", 2 },
        { "OBJECT_CHAIR_ARMCHAIR", "chair_armchair.m3g", 2 },
        { "OBJECT_TABLE_DINING", "table_dining.m3g", 2 },
        { "OBJECT_BED_SINGLE", "bed_single.m3g", 2 },
        { "OBJECT_BED_DOUBLE", "bed_double.m3g", 6 },
        { "OBJECT_STAIRS_STRAIGHT", "stairs_straight.m3g", 4 },
    };
    for (const auto& c : cases) {
        Model model;
        model.AssembleObject(c.mesh, "", Symbol(), false, false);
        ASSERT_TRUE(model.HasValidAABB()) << c.mesh;
        for (int facing = 0; facing < 4; ++facing) {
            SCOPED_TRACE(std::string(c.type) + " facing " + std::to_string(facing));
            const qf::Ref<MapObject> object = Place(c.type, Tile(8, 8, 0), facing);
            object->SetModel(&model);
            const Footprint& footprint = object->GetFootprint();
            // The product does not depend on the facing, as a quarter turn just swaps the sides: 3
            // x 2 and 2 x 3 both make 6. For the stairs it counts one storey.
            EXPECT_EQ(footprint.m_Width * footprint.m_Depth, c.tiles);
            for (int32_t z = 0; z < footprint.m_Depth; ++z) {
                for (int32_t x = 0; x < footprint.m_Width; ++x) {
                    CameraRay down;
                    // A box centred on the own tile of a two-tile object could miss the middle of
                    // the other tile, 32 units away. Going through each tile at all four facings
                    // shows that the box is shifted and turned along with the footprint.
                    down.m_Start = TileToWorld(Tile(footprint.m_X + x, footprint.m_Z + z, 0)) +
                                   Vector3(0.0f, 500.0f, 0.0f);
                    down.m_Direction = Vector3(0.0f, -1.0f, 0.0f);
                    float distance = 0.0f;
                    EXPECT_TRUE(object->IsInBounds(down, distance)) << "tile " << x << ", " << z;
                }
            }
            object->SetModel(nullptr);
        }
    }
    // The file system is shared by the whole process, so the mount would otherwise last beyond
    // this test. SetUp loads the object types again for each test.
    VFS::GetVFS()->Clear();
}

// A model with a custom box in one quarter of its own box: a ray is met
// only there, until the model is assembled again without it.
TEST_F(MapObjectFootprint, PickingMeetsOnlyTheCustomBoxesOfAModelThatHasThem)
{
    // Builds the same 32 x 40 x 32 box with or without the custom one, which fills the quarter
    // with x and z from -16 to 0 at full height. Calling it again on the same model replaces what
    // was assembled before.
    const auto assemble = [](Model& model, bool custom) {
        midp::ReferenceCountedPointer<::m3g::Group> node(AddGroup(nullptr, "box"));
        AddMesh(node.get(), "mesh", { -16.0f, 0.0f, -16.0f, 16.0f, 40.0f, 16.0f }, { MakeAppearance() });
        if (custom)
            AddMesh(AddGroup(node.get(), "USERID_NODE_CUSTOM_BOUNDS"), "custom",
                    { -16.0f, 0.0f, -16.0f, 0.0f, 40.0f, 0.0f }, { MakeAppearance() });
        model.AssembleObject(node.get(), false, false);
        model.CalculateBoundingBox(Vectormath::Aos::Matrix4::identity());
    };
    Model model;
    assemble(model, true);
    ASSERT_EQ(model.GetCustomBoxes().size(), 1u);
    qf::Ref<MapObject> object(new MapObject(Symbol("OBJECT_CHAIR_WOOD"), Symbol()));
    object->SetModel(&model);
    object->SetPos(TileToWorld(Tile(2, 2, 0)));
    std::vector<std::pair<Point3, Point3>> customBoxes;
    ASSERT_TRUE(object->GetWorldCustomBoundingBoxes(customBoxes));
    Point3 minimum(0.0f);
    Point3 maximum(0.0f);
    object->GetWorldBoundingBox(minimum, maximum);
    // Straight down through the custom box's middle, and through the
    // corner of the object's box that lies farthest from it.
    const Point3 inCustom = customBoxes[0].first + (customBoxes[0].second - customBoxes[0].first) * 0.5f;
    // Which side of the world box the custom quarter ends up on depends on the object's facing.
    // The side is therefore read from the boxes, and the opposite one is chosen for the ray that
    // should miss.
    const bool customAtMinimum = inCustom.getX() < (minimum.getX() + maximum.getX()) * 0.5f;
    // Four units inside the far edge: still within the object's box, but well outside the custom
    // one, which reaches just to the middle. With a box from 64 to 96 and the custom half at the
    // low side, that is x = 92.
    const float outsideX = customAtMinimum ? maximum.getX() - 4.0f : minimum.getX() + 4.0f;
    const bool customAtMinimumZ = inCustom.getZ() < (minimum.getZ() + maximum.getZ()) * 0.5f;
    const float outsideZ = customAtMinimumZ ? maximum.getZ() - 4.0f : minimum.getZ() + 4.0f;
    struct Case {
        const char* what;
        bool custom;
        float x;
        float z;
        bool hit;
    } cases[] = {
        { "through the custom box", true, inCustom.getX(), inCustom.getZ(), true },
        { "through the object's box beside the custom box", true, outsideX, outsideZ, false },
        { "there once the model has no custom box", false, outsideX, outsideZ, true },
        { "through the custom box's place without it", false, inCustom.getX(), inCustom.getZ(), true },
    };
    for (const Case& c : cases) {
        // The rows with the custom box come first, because this step is not reversed. It runs
        // once, at the first row without it; after that the list of custom boxes is empty.
        if (!c.custom && !model.GetCustomBoxes().empty()) {
            assemble(model, false);
            // The model was changed directly and not through the object, so the object is told
            // that its cached bounds no longer hold.
            object->MarkBoundsDirty();
        }
        CameraRay down;
        down.m_Start = Point3(c.x, 500.0f, c.z);
        down.m_Direction = Vector3(0.0f, -1.0f, 0.0f);
        float distance = 0.0f;
        // Twice: the first test may bring the object's cached box up to date.
        EXPECT_EQ(object->IsInBounds(down, distance), c.hit) << c.what;
        EXPECT_EQ(object->IsInBounds(down, distance), c.hit) << c.what << ", asked again";
    }
    object->SetModel(nullptr);
}

// An object of a class with its own ray test: its box is a tile beside
// the model's.
class OwnRayTestObject final : public MapObject {
public:
    OwnRayTestObject() : MapObject(Symbol("OBJECT_CHAIR_WOOD"), Symbol()) {}
    bool IsInBounds(CameraRay& ray, float& distance) const override
    {
        // One tile along x from the position. The box spans 24 to 40 from there, clear of the
        // model's box, which ends at 8, so a ray can meet one without the other.
        const Point3 at = GetPos() + Vector3(32.0f, 0.0f, 0.0f);
        return ray.HitsBox(at - Vector3(8.0f, 0.0f, 8.0f), at + Vector3(8.0f, 40.0f, 8.0f), distance);
    }
};

// Picking's test answers as IsInBounds does, whether the object's plain box
// is up to date or was just moved, and asks a class with its own test that
// test even where the object's model box is current.
TEST_F(MapObjectFootprint, PickingRayTestAnswersAsTheObjectsOwnTest)
{
    Model model;
    midp::ReferenceCountedPointer<::m3g::Group> node(AddGroup(nullptr, "box"));
    AddMesh(node.get(), "mesh", { -8.0f, 0.0f, -8.0f, 8.0f, 40.0f, 8.0f }, { MakeAppearance() });
    model.AssembleObject(node.get(), false, false);
    model.CalculateBoundingBox(Vectormath::Aos::Matrix4::identity());
    // The case is about models picked by one plain box, so the model has to count as such before
    // the comparison means anything.
    ASSERT_TRUE(model.IsPlainObjectBox());
    qf::Ref<MapObject> plain(new MapObject(Symbol("OBJECT_CHAIR_WOOD"), Symbol()));
    qf::Ref<MapObject> own(new OwnRayTestObject());
    const Point3 tile = TileToWorld(Tile(2, 2, 0));
    struct Case {
        const char* what;
        bool moved;
        float dx;
        bool plainHit;
        bool ownHit;
    } cases[] = {
        { "through the model's box", false, 0.0f, true, false },
        { "through the own test's box", false, 32.0f, false, true },
        { "through the model's box, just moved there", true, 0.0f, true, false },
        { "through the own test's box, just moved", true, 32.0f, false, true },
    };
    for (const Case& c : cases) {
        for (MapObject* object : { plain.get(), own.get() }) {
            object->SetModel(&model);
            // A shift of one unit in z is enough to outdate the cached box. The ray starts from
            // the object's position, so it shifts along and dx alone decides which box it meets.
            object->SetPos(c.moved ? tile + Vector3(0.0f, 0.0f, 1.0f) : tile);
            // Reading the world box makes the cache current for the "not moved" rows. The
            // assertion below confirms that both starting states were really reached.
            if (!c.moved) {
                Point3 minimum(0.0f);
                Point3 maximum(0.0f);
                object->GetWorldBoundingBox(minimum, maximum);
            }
            ASSERT_EQ(object->IsBoundsDirty(), c.moved) << c.what;
            CameraRay down;
            down.m_Start = object->GetPos() + Vector3(c.dx, 500.0f, 0.0f);
            down.m_Direction = Vector3(0.0f, -1.0f, 0.0f);
            float distance = 0.0f;
            const bool hit = object == plain.get() ? c.plainHit : c.ownHit;
            // Asked before IsInBounds, while the cached box is still in the state the row set up.
            // The other order could bring the box up to date first, and the "just moved" rows
            // would then check nothing of their own.
            EXPECT_EQ(object->HitsPickingRay(down, distance), hit) << c.what << (object == own.get() ? ", own" : "");
            if (hit) {
                // Both boxes are 40 high and the ray starts 500 above the position, so the
                // distance is 460 for either object.
                EXPECT_FLOAT_EQ(distance, 460.0f) << c.what;
            }
            EXPECT_EQ(object->IsInBounds(down, distance), hit) << c.what;
            object->SetModel(nullptr);
        }
    }
}

TEST_F(MapObjectFootprint, PickingCutsStairsAboveTheStoreyShownInHouseMode)
{
    Model model;
    midp::ReferenceCountedPointer<::m3g::Group> node(AddGroup(nullptr, "stairs"));
    // 150 units high, so the box reaches past the height where house mode cuts it. The rays at 90
    // and 120 lie on either side of that cut, and both are below the model's top.
    AddMesh(node.get(), "mesh", { -16.0f, 0.0f, -16.0f, 16.0f, 150.0f, 16.0f }, { MakeAppearance() });
    model.AssembleObject(node.get(), false, false);
    model.CalculateBoundingBox(Vectormath::Aos::Matrix4::identity());
    qf::Ref<MapObject> stairs = Place("OBJECT_STAIRS_STRAIGHT", Tile(3, 3, 0), 0);
    stairs->SetModel(&model);
    struct Case {
        const char* what;
        bool houseMode;
        int32_t floor;
        float rayY;
        bool hit;
    } cases[] = {
        { "below the storey's top", true, 0, 90.0f, true },
        { "above the ground storey shown", true, 0, 120.0f, false },
        { "with the upper storey shown", true, 1, 120.0f, true },
        { "on the town map view of a lot", false, 0, 120.0f, true },
    };
    for (const Case& c : cases) {
        // House mode and the shown storey are read when the ray is tested, so each row sets both.
        // At 120 the ray misses with the ground storey shown and hits with the upper one; outside
        // house mode the storey makes no difference.
        m_Scene.m_HouseMode = c.houseMode;
        m_World.SetCurrentFloor(c.floor);
        CameraRay ray;
        const Point3 centre = stairs->GetCentrePosition();
        // Starts 200 units to the side and runs level along +x, so its height is the same wherever
        // it meets the box.
        ray.m_Start = Point3(centre.getX() - 200.0f, c.rayY, centre.getZ());
        ray.m_Direction = Vector3(1.0f, 0.0f, 0.0f);
        float distance = 0.0f;
        EXPECT_EQ(stairs->IsInBounds(ray, distance), c.hit) << c.what;
    }
    stairs->SetModel(nullptr);
}

// A model with two benchtop slots, at (40, 30, 16) and (72, 30, 16) of the
// object's model space (tiles (1, 0) and (2, 0)).
struct BenchtopModel {
    BenchtopModel()
    {
        midp::ReferenceCountedPointer<::m3g::Group> node(AddGroup(nullptr, "counter"));
        // Three tiles long and 30 high, so its top is level with the slots. The slots at x = 40
        // and 72 fall in the second and third tile (32-63 and 64-95).
        AddMesh(node.get(), "mesh", { 0.0f, 0.0f, 0.0f, 96.0f, 30.0f, 32.0f }, { MakeAppearance() });
        const char* names[] = { "USERID_NODE_BENCHTOP_01", "USERID_NODE_BENCHTOP_02" };
        const float xs[] = { 40.0f, 72.0f };
        for (int i = 0; i < 2; ++i) {
            ::m3g::Group* slot = AddGroup(node.get(), names[i]);
            // The slots get their IDs and places before the model is assembled, as the model's
            // benchtop count is taken from the finished node tree.
            slot->SetUserID(int32_t(Symbol(names[i])));
            slot->SetTranslation(xs[i], 30.0f, 16.0f);
        }
        m_Model.AssembleObject(node.get(), false, false);
    }
    Model m_Model;
};

TEST_F(MapObjectFootprint, BenchtopChildrenTakeFreeSlotsOfTheirKind)
{
    BenchtopModel counter;
    ASSERT_EQ(counter.m_Model.GetBenchtopCount(), 2);
    // The kinds have to match: the stove takes pots and refuses a plate, the sink takes the plate
    // and refuses pots, and the cot refuses the plate. The last two rows use a fitting pair with
    // slots 2 and -1, just outside the valid 0 and 1.
    struct Case {
        const char* parent;
        const char* child;
        int slot;
        bool expected;
    } cases[] = {
        { "OBJECT_ABSTRACT_STOVE", "OBJECT_POTS", 0, true },
        { "OBJECT_ABSTRACT_STOVE", "OBJECT_TEST_PLATE", 0, false },
        { "OBJECT_TEST_SINK", "OBJECT_POTS", 0, false },
        { "OBJECT_TEST_SINK", "OBJECT_TEST_PLATE", 1, true },
        { "OBJECT_ABSTRACT_COT", "OBJECT_TEST_PLATE", 0, false },
        { "OBJECT_TEST_SINK", "OBJECT_TEST_PLATE", 2, false },
        { "OBJECT_TEST_SINK", "OBJECT_TEST_PLATE", -1, false },
    };
    for (const Case& c : cases) {
        qf::Ref<MapObject> parent(new MapObject(Symbol(c.parent), Symbol()));
        qf::Ref<MapObject> child(new MapObject(Symbol(c.child), Symbol()));
        parent->SetModel(&counter.m_Model);
        EXPECT_EQ(parent->AddBenchtopChild(child.get(), c.slot), c.expected) << c.child << " onto " << c.parent;
        EXPECT_EQ(child->IsOnBenchtop(), c.expected);
        if (c.expected) {
            EXPECT_EQ(parent->GetBenchtopObject(c.slot), child.get());
            // The child is lifted to the slot's height of 30. Removing it has to put it back to 0,
            // or it would stay in the air.
            EXPECT_FLOAT_EQ(child->GetPos().getY(), 30.0f);
            // Of the same kind as the child that fits, so the refusal comes from the slot being
            // taken.
            qf::Ref<MapObject> second(new MapObject(Symbol(c.child), Symbol()));
            EXPECT_FALSE(parent->AddBenchtopChild(second.get(), c.slot)) << "a taken slot";
            parent->RemoveBenchtopChild(child.get());
            EXPECT_FALSE(child->IsOnBenchtop());
            EXPECT_EQ(parent->GetBenchtopObject(c.slot), nullptr);
            EXPECT_FLOAT_EQ(child->GetPos().getY(), 0.0f);
        }
        parent->SetModel(nullptr);
    }
    // By tile: the slot on the child's own tile.
    qf::Ref<MapObject> sink(new MapObject(Symbol("OBJECT_TEST_SINK"), Symbol()));
    qf::Ref<MapObject> plate(new MapObject(Symbol("OBJECT_TEST_PLATE"), Symbol()));
    sink->SetModel(&counter.m_Model);
    plate->SetPos(TileToWorld(Tile(2, 0, 0)));
    EXPECT_TRUE(sink->AddBenchtopChild(plate.get()));
    // The plate stands on tile (2, 0), where the slot at x = 72 lies, so it gets index 1 without
    // being given one.
    EXPECT_EQ(sink->GetBenchtopObject(1), plate.get());
    // No slot lies on tile (5, 5), and the call fails instead of choosing another one.
    EXPECT_FALSE(sink->AddBenchtopChild(plate.get(), Tile(5, 5, 0)));
    EXPECT_FLOAT_EQ(sink->GetBenchtopPosition(Point3(40.0f, 0.0f, 20.0f)).getX(), 40.0f);
    // x = 200 is in tile 6, beyond the counter. With no slot there, the position comes back with
    // its x unchanged.
    EXPECT_FLOAT_EQ(sink->GetBenchtopPosition(Point3(200.0f, 0.0f, 20.0f)).getX(), 200.0f);
    sink->SetModel(nullptr);
    // The count comes from the model, so an object without one has no slots, even though a plate
    // was put on it before.
    EXPECT_EQ(sink->GetBenchtopCount(), 0);
}

} // namespace
} // namespace qf::app::test
