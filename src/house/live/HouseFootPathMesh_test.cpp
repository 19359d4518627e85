// The foot path: from outside the front door along the world's path to the
// tile in front of the letterbox, a stone quad a path tile and the doormat
// last, the stones' variants and turns drawn in that order, the doormat
// turned by the rooms beside the door, the path's tiles marked on the lot and
// moved on refresh, and the town map's transform.
#include "house/live/HouseFootPathMesh.h"

#include "game/IGameApplication.h"
#include "house/gen/mesh/MeshData.h"
#include "house/live/HouseShapesTestSupport.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/debug/DebugGraphics.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/Facing.h"

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;

// The lot's stones and doormat, as the mesh carries them: four corners
// (s, t) each.
constexpr float kStones[3][8] = {
    {0.757f, 0.886f, 0.864f, 0.886f, 0.864f, 0.781f, 0.757f, 0.781f},
    {0.757f, 0.775f, 0.864f, 0.775f, 0.864f, 0.670f, 0.757f, 0.670f},
    {0.757f, 0.665f, 0.864f, 0.665f, 0.864f, 0.561f, 0.757f, 0.561f},
};
constexpr float kDoormat[8] = {0.757f, 0.996f, 0.864f, 0.996f, 0.864f, 0.889f, 0.757f, 0.889f};
constexpr float kTownDoormat[8] = {0.495f, 0.627f, 0.514f, 0.627f, 0.514f, 0.608f, 0.495f, 0.608f};

// The entry turned by k.
std::vector<float> Turned(const float entry[8], int k)
{
    std::vector<float> out;
    for (int j = 0; j < 4; ++j) {
        out.push_back(entry[2 * ((k + j) % 4)]);
        out.push_back(entry[2 * ((k + j) % 4) + 1]);
    }
    return out;
}

// An application whose draws come from a script, recording each call's
// bounds.
class ScriptedDraws final : public IGameApplication {
public:
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    int Rand(int low, int high) override
    {
        m_Calls.emplace_back(low, high);
        const int value = m_Script.empty() ? low : m_Script[m_Next++ % m_Script.size()];
        return value;
    }
    std::vector<int> m_Script;
    size_t m_Next = 0;
    std::vector<std::pair<int, int>> m_Calls;
};

class HouseFootPathMeshTest : public test::HouseShapesTest {
protected:
    void SetUp() override
    {
        test::HouseShapesTest::SetUp();
        m_ApplicationBefore = GetApplication();
        RegisterApplication(&m_Draws);
    }
    void TearDown() override
    {
        RegisterApplication(m_ApplicationBefore);
        test::HouseShapesTest::TearDown();
    }

    // A record with a 4 x 4 room at (2, 2), a door in its +x wall at (5, 3)
    // (outside: (6, 3)) and, when given, a letterbox.
    std::shared_ptr<HouseRecord> PathRecord(std::optional<Tile> letterbox, bool door = true)
    {
        std::shared_ptr<HouseRecord> record = NewRecord(2);
        AddRoom(record, Footprint(0, 2, 2, 4, 4));
        if (door)
            record->AddObject(Symbol("OBJECT_DOOR_BASIC"), Tile(5, 3, 0), Facing::FacingToRotation(0));
        if (letterbox)
            record->AddObject(Symbol("OBJECT_LETTERBOX"), *letterbox, 0);
        return record;
    }

    std::set<std::pair<int32_t, int32_t>> Marked() const
    {
        std::set<std::pair<int32_t, int32_t>> marked;
        for (int32_t z = 0; z < kLotTiles; ++z)
            for (int32_t x = 0; x < kLotTiles; ++x)
                if (At(x, z) & HouseFootPathMesh::kFootPathBit)
                    marked.emplace(x, z);
        return marked;
    }

    static std::set<std::pair<int32_t, int32_t>> Tiles(const HouseFootPathMesh& path)
    {
        std::set<std::pair<int32_t, int32_t>> tiles;
        for (const Point3& point : path.GetPath()) {
            const Tile tile = WorldToTile(point);
            tiles.emplace(tile.m_X, tile.m_Z);
        }
        return tiles;
    }

    static std::vector<float> Array(const ::m3g::VertexArray* array, int components)
    {
        std::vector<float> values(size_t(array->GetVertexCount() * components));
        array->Get(0, array->GetVertexCount(), values.data());
        return values;
    }

    ScriptedDraws m_Draws;
    IGameApplication* m_ApplicationBefore = nullptr;
};

TEST_F(HouseFootPathMeshTest, StonesRunFromTheDoorToTheLetterboxWithTheDoormatLast)
{
    m_Draws.m_Script = {2, 1, 0, 3, 1, 0};
    HouseFootPathMesh path(false, &m_World);
    const std::shared_ptr<HouseRecord> record = PathRecord(Tile(12, 10, 0));
    path.Refresh(record);
    EXPECT_EQ(path.GetDoorTile(), Tile(6, 3, 0));
    const std::vector<Point3>& points = path.GetPath();
    ASSERT_GE(points.size(), 2u);
    // From the door's outside tile to the tile in front of the letterbox,
    // one tile a step.
    EXPECT_EQ(WorldToTile(points.back()), Tile(12, 9, 0));
    for (size_t i = 1; i < points.size(); ++i) {
        const Tile a = WorldToTile(points[i - 1]), b = WorldToTile(points[i]);
        EXPECT_LE(std::abs(a.m_X - b.m_X) + std::abs(a.m_Z - b.m_Z), 2) << "step " << i;
    }

    ASSERT_TRUE(path.HasGeometry());
    const ::m3g::Mesh& mesh = *path.GetMeshNode();
    const size_t quads = points.size() + 1;
    float scaleBias[4] = {};
    const std::vector<float> positions = Array(mesh.GetVertexBuffer()->GetPositions(scaleBias), 3);
    const std::vector<float> coords = Array(mesh.GetVertexBuffer()->GetTexCoords(0, scaleBias), 2);
    ASSERT_EQ(positions.size(), 3 * 4 * quads);
    // The draws: a variant then a turn per stone, both bounds included.
    ASSERT_EQ(m_Draws.m_Calls.size(), 2 * points.size());
    for (size_t i = 0; i < m_Draws.m_Calls.size(); ++i)
        EXPECT_EQ(m_Draws.m_Calls[i], (i % 2 == 0 ? std::pair{0, 2} : std::pair{0, 3})) << "draw " << i;
    for (size_t q = 0; q < quads; ++q) {
        const Point3 centre = q < points.size() ? points[q] : TileToWorld(Tile(6, 3, 0));
        const float x = centre.getX(), z = centre.getZ();
        const std::vector<float> corners = {x - 16, 0, z - 16, x + 16, 0, z - 16, x + 16, 0, z + 16, x - 16, 0, z + 16};
        EXPECT_EQ(std::vector<float>(positions.begin() + long(12 * q), positions.begin() + long(12 * q + 12)), corners)
            << "quad " << q;
        const std::vector<float> expected =
            q < points.size() ? Turned(kStones[m_Draws.m_Script[(2 * q) % 6]], m_Draws.m_Script[(2 * q + 1) % 6])
                              : Turned(kDoormat, 1);
        EXPECT_EQ(std::vector<float>(coords.begin() + long(8 * q), coords.begin() + long(8 * q + 8)), expected)
            << "quad " << q;
    }
    // (The doormat turns a corner: the room lies at x - 1 of the door's
    // outside tile.) Indices f, f + 1, f + 2, f, f + 2, f + 3 a quad.
    const ::m3g::IndexBuffer* indices = mesh.GetIndexBuffer(0);
    ASSERT_NE(indices, nullptr);
    ASSERT_EQ(indices->GetIndices().Length(), int(6 * quads));
    for (size_t q = 0; q < quads; ++q) {
        const int f = int(4 * q);
        const std::vector<int> order = {f, f + 1, f + 2, f, f + 2, f + 3};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(int(indices->GetIndices()[int(6 * q + i)]), order[i]) << "quad " << q;
    }

    // Over the grass and under nothing: its own layer, both sides, no depth.
    const ::m3g::AppearanceBase* appearance = mesh.GetAppearance(0);
    EXPECT_EQ(appearance->GetLayer(), -15);
    EXPECT_EQ(appearance->GetPolygonMode()->GetCulling(), ::m3g::PolygonMode::CULL_NONE);
    EXPECT_FALSE(appearance->GetCompositingMode()->IsDepthTestEnabled());
    EXPECT_FALSE(appearance->GetCompositingMode()->IsDepthWriteEnabled());

    // The path's tiles, and only they, carry the mark.
    EXPECT_EQ(Marked(), Tiles(path));

    // The debug lines join consecutive path points in green.
    debug::DebugGraphics graphics;
    path.DebugDraw(graphics);
    ASSERT_EQ(graphics.m_Lines.size(), points.size() - 1);
    for (size_t i = 0; i < graphics.m_Lines.size(); ++i) {
        const auto xyzw = [](const Vectormath::Aos::Vector4& v) {
            return std::vector<float>{v.getX(), v.getY(), v.getZ(), v.getW()};
        };
        const auto point = [](const Point3& p) { return std::vector<float>{p.getX(), p.getY(), p.getZ(), 1.0f}; };
        EXPECT_EQ(xyzw(graphics.m_Lines[i].m_Start), point(points[i])) << "line " << i;
        EXPECT_EQ(xyzw(graphics.m_Lines[i].m_End), point(points[i + 1])) << "line " << i;
        EXPECT_EQ(graphics.m_Lines[i].m_Colour.GetARGB(), Color::GREEN.GetARGB());
    }
    // No line for a single point.
    HouseFootPathMesh doormatOnly(false, &m_World);
    doormatOnly.Refresh(PathRecord(std::nullopt));
    debug::DebugGraphics none;
    doormatOnly.DebugDraw(none);
    EXPECT_TRUE(none.m_Lines.empty());
}

TEST_F(HouseFootPathMeshTest, RefreshMovesTheMarksAndAFailureLeavesNone)
{
    HouseFootPathMesh path(false, &m_World);
    path.Refresh(PathRecord(Tile(12, 10, 0)));
    const auto first = Tiles(path);
    ASSERT_FALSE(first.empty());
    // Another tile's own bits stay through the moves.
    m_World.SetAttribute(Tile(1, 14, 0), 0x80u);

    struct Step {
        const char* what;
        std::shared_ptr<HouseRecord> record;
        bool door;
        size_t quads;
    };
    const Step steps[] = {
        {"the letterbox moved", PathRecord(Tile(6, 14, 0)), true, 0},
        {"no front door: no mesh, no path, no marks", PathRecord(Tile(6, 14, 0), false), false, 0},
        // (13, -1) lies off the world's grid: no path, the doormat alone.
        {"no letterbox and no way to the default spot", PathRecord(std::nullopt), true, 1},
        {"the letterbox back", PathRecord(Tile(12, 10, 0)), true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        path.Refresh(step.record);
        EXPECT_EQ(Marked(), Tiles(path));
        EXPECT_EQ(At(1, 14), 0x80u);
        EXPECT_EQ(path.HasGeometry(), step.door);
        if (!step.door) {
            EXPECT_TRUE(path.GetPath().empty());
            EXPECT_EQ(path.GetDoorTile().m_X, std::numeric_limits<int32_t>::max());
            EXPECT_EQ(path.GetDoorTile().m_Z, std::numeric_limits<int32_t>::max());
            continue;
        }
        const size_t quads = step.quads ? step.quads : path.GetPath().size() + 1;
        EXPECT_EQ(path.GetMeshNode()->GetVertexBuffer()->GetVertexCount(), int(4 * quads));
    }
    EXPECT_EQ(Tiles(path), first) << "the same letterbox, the same path";
}

TEST_F(HouseFootPathMeshTest, DestinationIsInFrontOfTheLetterboxAndOneFurtherOnTheMap)
{
    struct Case {
        const char* what;
        std::optional<Tile> letterbox;
        bool map;
        Tile destination;
    };
    const Case cases[] = {
        {"the letterbox", Tile(7, 8, 0), false, Tile(7, 7, 0)},
        {"no letterbox", std::nullopt, false, Tile(13, -1, 0)},
        {"the letterbox on the map", Tile(7, 8, 0), true, Tile(6, 7, 0)},
        {"no letterbox on the map", std::nullopt, true, Tile(12, -1, 0)},
        // A damaged position: the steps stop at the tile range.
        {"a letterbox at the range's end",
         Tile(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), 0),
         true,
         Tile(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), 0)},
    };
    for (const Case& c : cases) {
        m_Scene.m_TownMap = c.map;
        const HouseFootPathMesh path(false, &m_World);
        Tile tile = Tile::NotSet;
        EXPECT_TRUE(path.GetDestination(PathRecord(c.letterbox), tile)) << c.what;
        EXPECT_EQ(tile, c.destination) << c.what;
    }
    m_Scene.m_TownMap = false;
    const HouseFootPathMesh path(false, &m_World);
    Tile tile = Tile::NotSet;
    EXPECT_FALSE(path.GetDestination(nullptr, tile));
    EXPECT_EQ(tile, Tile::NotSet);
}

TEST_F(HouseFootPathMeshTest, DoormatTurnsByTheRoomsBesideTheDoorAndTheTownRotation)
{
    // The door on a tile of its own at (8, 8); one-tile rooms around it.
    const Footprint west(0, 7, 8, 1, 1), south(0, 8, 9, 1, 1), east(0, 9, 8, 1, 1);
    struct Case {
        const char* what;
        std::vector<Footprint> rooms;
        bool town;
        int townRotation;
        int k;
    };
    const Case cases[] = {
        {"no room", {}, false, 0, 0},
        {"a room at x - 1", {west}, false, 0, 1},
        {"rooms at x - 1 and x + 1: x - 1 decides", {east, west}, false, 0, 1},
        {"a room at z + 1", {south}, false, 0, 2},
        {"a room at x + 1", {east}, false, 0, 3},
        {"town: rotation 90 adds one", {west}, true, 90, 2},
        {"town: rotation 270 wraps", {east}, true, 270, 2},
        {"town: rotation 100 truncates", {}, true, 100, 1},
        {"town: rotation -90 wraps back", {}, true, -90, 3},
    };
    for (const Case& c : cases) {
        std::shared_ptr<HouseRecord> record = NewRecord();
        for (const Footprint& room : c.rooms)
            AddRoom(record, room);
        record->AddObject(Symbol("OBJECT_DOOR_BASIC"), Tile(8, 8, 0), Facing::FacingToRotation(0));
        // The record keeps the rotation 90 degrees on from what it gives.
        record->SetTownRot(c.townRotation + 90);
        HouseFootPathMesh path(c.town, &m_World);
        Point3 door, destination;
        ASSERT_TRUE(path.CalcDoorAndDestInWorldSpace(door, destination, record)) << c.what;
        ASSERT_EQ(path.GetDoorTile(), Tile(8, 8, 0)) << c.what;
        float coords[8] = {};
        path.FillTexCoordsDoormat(coords, record);
        EXPECT_EQ(std::vector<float>(coords, coords + 8), Turned(c.town ? kTownDoormat : kDoormat, c.k)) << c.what;
    }
}

TEST_F(HouseFootPathMeshTest, OnTheTownMapDoorAndDestinationTurnAboutTheOriginThenShiftAndMarkNothing)
{
    std::shared_ptr<HouseRecord> record = PathRecord(Tile(12, 10, 0));
    record->SetTownX(1000);
    record->SetTownZ(-500);
    record->SetTownRot(90 + 90);
    HouseFootPathMesh town(true, &m_World);
    Point3 door, destination;
    ASSERT_TRUE(town.CalcDoorAndDestInWorldSpace(door, destination, record));
    // The door's outside tile (6, 3) has its centre at (208, 112), the
    // destination (12, 9) at (400, 304): x' = X + z, z' = Z - x.
    EXPECT_NEAR(door.getX(), 1000.0f + 112.0f, 1e-3f);
    EXPECT_NEAR(door.getZ(), -500.0f - 208.0f, 1e-3f);
    EXPECT_NEAR(destination.getX(), 1000.0f + 304.0f, 1e-3f);
    EXPECT_NEAR(destination.getZ(), -500.0f - 400.0f, 1e-3f);
    EXPECT_EQ(door.getY(), 0.0f);

    town.Refresh(record);
    EXPECT_TRUE(town.HasGeometry()) << "the doormat at least";
    EXPECT_TRUE(Marked().empty());
}

TEST_F(HouseFootPathMeshTest, OverTheHouseShapesThePathLeavesTheOuterDoorAndAvoidsTheRooms)
{
    struct Case {
        const char* id;
        // The outer door's outside tile; none: no foot path.
        std::optional<Tile> door;
    };
    const Case cases[] = {
        // The outer door at (1, 3) opens out of the first room's far side;
        // the inner door between the rooms is never the front door.
        {"HOUSE_SHAPE_DOORS_WINDOWS", Tile(1, 3, 0)},
        {"HOUSE_SHAPE_ONE_ROOM", std::nullopt},
        {"HOUSE_SHAPE_COURTYARD", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::shared_ptr<HouseRecord> record = ShapeRecord(c.id);
        ASSERT_TRUE(record);
        record->AddObject(Symbol("OBJECT_LETTERBOX"), Tile(10, 12, 0), 0);
        Build(record);
        HouseFootPathMesh path(false, &m_World);
        path.Refresh(record);
        ASSERT_EQ(path.HasGeometry(), c.door.has_value());
        EXPECT_EQ(Marked(), Tiles(path));
        if (!c.door)
            continue;
        EXPECT_EQ(path.GetDoorTile(), *c.door);
        ASSERT_FALSE(path.GetPath().empty());
        EXPECT_EQ(WorldToTile(path.GetPath().back()), Tile(10, 11, 0));
        for (const Point3& point : path.GetPath())
            EXPECT_EQ(record->GetRoomAt(WorldToTile(point)), nullptr);
        // No room beside the door's outside tile: the doormat is not turned.
        float coords[8] = {};
        path.FillTexCoordsDoormat(coords, record);
        EXPECT_EQ(std::vector<float>(coords, coords + 8), Turned(kDoormat, 0));
    }
}

} // namespace
} // namespace qf::app
