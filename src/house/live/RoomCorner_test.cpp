// Wall corners: the slots their walls take, the faces their post sides
// continue, the inner and outer corners the faces turn, the post's panels,
// its tint and its cut-away.
#include "house/live/VertexColour.h"
#include "house/live/RoomCorner.h"

#include "house/live/HouseTestSupport.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "savegame/RoomRecord.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

// One vertex of a batched submesh, as its data was written.
struct CornerTestVertex {
    float m_X, m_Y, m_Z, m_U, m_V;
    // Converted back to ARGB by Vertices, so tests can compare it with tints directly.
    uint32_t m_Colour;
};

// The fixture works with two sets of corners and walls: those the house builds and those a test
// adds through Corner and Wall. Tests that need exact joints add their own to an empty house; the
// others look them up in the two-room house.
class RoomCornerTest : public test::HouseTest {
protected:
    void TearDown() override
    {
        // Corners and walls hold each other.
        for (const std::shared_ptr<RoomCorner>& corner : m_Corners)
            corner->ReleaseReferences();
        // Both directions are released before the lists are cleared, since clearing alone would
        // leave the cycles alive.
        for (const std::shared_ptr<RoomWall>& wall : m_Walls)
            wall->ReleaseReferences();
        m_Corners.clear();
        m_Walls.clear();
        // The base teardown comes last because the corners and walls hold a pointer to the house.
        test::HouseTest::TearDown();
    }

    // The house's corner at the tile, else the test's own, made on first use.
    std::shared_ptr<RoomCorner> Corner(const Tile& tile)
    {
        // Reusing the house's corner lets a test wall join the built network instead of getting a
        // second corner on the same tile.
        if (std::shared_ptr<RoomCorner> corner = m_House ? m_House->GetCornerAt(tile) : nullptr)
            return corner;
        for (const std::shared_ptr<RoomCorner>& corner : m_Corners)
            if (corner->GetTile() == tile)
                return corner;
        m_Corners.push_back(std::make_shared<RoomCorner>(m_House.get(), tile));
        return m_Corners.back();
    }

    // A wall from corner to corner, attached to both.
    std::shared_ptr<RoomWall> Wall(const Tile& from, const Tile& to)
    {
        // Corner returns the same object for the same tile on later calls, so the wall's ends and
        // the corners it is attached to below are identical. IsEndOf depends on that identity.
        auto wall = std::make_shared<RoomWall>(m_House.get(), Corner(from), Corner(to));
        // Attached after construction, because SlotOf asks the finished wall for its corners and
        // tiles.
        Corner(from)->AttachWall(wall);
        Corner(to)->AttachWall(wall);
        m_Walls.push_back(wall);
        return wall;
    }

    // The slot that holds the wall at the corner, or -1.
    static int SlotHolding(const RoomCorner& corner, const RoomWall* wall)
    {
        for (int slot = 0; slot < RoomCorner::SLOT_COUNT; ++slot)
            if (corner.GetWall(slot).get() == wall)
                return slot;
        // Tells a wall that is absent apart from slot 0.
        return -1;
    }

    // The two-room house with a footpath (so the tint applies), its wall
    // network and geometry built by the house.
    void BuildTwoRoomHouse()
    {
        // The footpath object goes into the record before Build, so the house is built with it.
        std::shared_ptr<HouseRecord> record = TwoRoomRecord();
        record->AddObject(Symbol("OBJECT_ROAD_PATH"), Tile(8, 15, 0), 0);
        Build(record);
    }

    // Geometry for the test's own walls, then their corners.
    void CreateAllGeometry()
    {
        // Covers the corners and walls the test made itself; those the house owns are not in these
        // lists.
        for (const std::shared_ptr<RoomWall>& wall : m_Walls)
            wall->CreateGeometry();
        for (const std::shared_ptr<RoomCorner>& corner : m_Corners)
            corner->RefreshGeometry();
    }

    // The direction matters: a wall from (0, 0) to (4, 0) is not found when asked for from (4, 0)
    // to (0, 0). The house's walls are searched first, and null means no match.
    std::shared_ptr<RoomWall> WallBetween(const Tile& from, const Tile& to) const
    {
        for (const std::vector<std::shared_ptr<RoomWall>>* walls : {&m_House->GetWalls(), &m_Walls})
            for (const std::shared_ptr<RoomWall>& wall : *walls)
                if (wall->GetFrom() == from && wall->GetTo() == to)
                    return wall;
        return nullptr;
    }

    // The submesh's vertices in the order its data was written.
    std::vector<CornerTestVertex> Vertices(const MeshBatcher::SubmeshPointer& submesh,
                                           const MeshBatcher::TextureID& key)
    {
        std::vector<CornerTestVertex> out;
        MeshBatcher& batcher = m_House->GetBatcher();
        uint32_t count = 0;
        uint32_t* colours = nullptr;
        batcher.GetVertexColours(submesh, key, colours, count);
        const ::m3g::Mesh* mesh = batcher.GetMesh(key);
        // A side that draws nothing yields an empty list, which the free-end case below relies on.
        if (!colours || !mesh)
            return out;
        const midp::array<unsigned short>& indices = submesh->GetIndexBuffer()->GetIndices();
        // Submeshes with one key share a vertex buffer. The smallest index marks where this
        // submesh's vertices begin, and the rest are taken to follow without gaps.
        int base = INT_MAX;
        for (int i = 0; i < indices.Length(); ++i)
            base = std::min(base, int(indices[i]));
        const ::m3g::VertexBuffer* buffer = mesh->GetVertexBuffer();
        for (int i = 0; i < int(count); ++i) {
            float position[3] = {};
            float uv[2] = {};
            // Positions and texture coordinates are read from the shared buffer at base + i, while
            // the colours pointer already starts at this submesh and is read at i.
            buffer->GetPositions(nullptr)->Get(base + i, 1, position);
            buffer->GetTexCoords(0, nullptr)->Get(base + i, 1, uv);
            out.push_back({position[0], position[1], position[2], uv[0], uv[1], ARGBFromVertexColour(colours[i])});
        }
        return out;
    }
    std::vector<CornerTestVertex> Vertices(const RoomCorner& corner, int index)
    {
        return Vertices(corner.GetSubmesh(index), corner.GetTextureID(index));
    }
    std::vector<CornerTestVertex> Vertices(const RoomWall& wall, RoomWall::Slot slot)
    {
        return Vertices(wall.GetSubmesh(slot), wall.GetTextureID(slot));
    }

    std::vector<std::shared_ptr<RoomCorner>> m_Corners;
    std::vector<std::shared_ptr<RoomWall>> m_Walls;
};

// The house's top texture: the strips at the right edge of the first
// texture name.
const MeshBatcher::TextureID kCornerTestTop("texture_housemap_player.m3g");

// Walls are attached for both directions on each axis, and both ends are checked. The wall from
// (0, 0) to (4, 0) leaves its start in +x and its end in -x.
TEST_F(RoomCornerTest, AWallTakesTheSlotOfTheDirectionItLeavesEachCorner)
{
    Build(NewRecord());
    struct Case {
        Tile m_From;
        Tile m_To;
        int m_StartSlot;
        int m_EndSlot;
    };
    const Case cases[] = {
        {Tile(0, 0, 0), Tile(4, 0, 0), RoomCorner::SLOT_PLUS_X, RoomCorner::SLOT_MINUS_X},
        {Tile(0, 6, 0), Tile(0, 9, 0), RoomCorner::SLOT_PLUS_Z, RoomCorner::SLOT_MINUS_Z},
        // Runs the network never makes still find a slot by the rule.
        {Tile(12, 1, 0), Tile(9, 1, 0), RoomCorner::SLOT_MINUS_X, RoomCorner::SLOT_PLUS_X},
        {Tile(14, 9, 1), Tile(14, 5, 1), RoomCorner::SLOT_MINUS_Z, RoomCorner::SLOT_PLUS_Z},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_From.m_X << "," << c.m_From.m_Z << " to " << c.m_To.m_X << ","
                                        << c.m_To.m_Z);
        // The tiles differ from case to case, so no wall pushes another out of its slot.
        const std::shared_ptr<RoomWall> wall = Wall(c.m_From, c.m_To);
        EXPECT_EQ(SlotHolding(*Corner(c.m_From), wall.get()), c.m_StartSlot);
        EXPECT_EQ(SlotHolding(*Corner(c.m_To), wall.get()), c.m_EndSlot);
        // SlotOf has to give the slot that AttachWall really used.
        EXPECT_EQ(Corner(c.m_From)->SlotOf(*wall), c.m_StartSlot);
    }
}

TEST_F(RoomCornerTest, RemovingAWallEmptiesItsSlotAndMarksTheCornerDirty)
{
    Build(NewRecord());
    // These leave (0, 0) in slots +x and +z; the third wall does not touch that corner.
    const std::shared_ptr<RoomWall> across = Wall(Tile(0, 0, 0), Tile(4, 0, 0));
    const std::shared_ptr<RoomWall> down = Wall(Tile(0, 0, 0), Tile(0, 4, 0));
    const std::shared_ptr<RoomWall> elsewhere = Wall(Tile(8, 8, 0), Tile(9, 8, 0));
    RoomCorner& corner = *Corner(Tile(0, 0, 0));
    // A new corner is dirty, so it is built once to make the flag mean something in the checks
    // below.
    corner.RefreshGeometry();
    ASSERT_FALSE(corner.IsDirty());

    // A wall held elsewhere and a null wall must both report false and leave the flag alone.
    EXPECT_FALSE(corner.RemoveWall(elsewhere.get()));
    EXPECT_FALSE(corner.RemoveWall(nullptr));
    EXPECT_FALSE(corner.IsDirty()) << "nothing removed";
    EXPECT_TRUE(corner.RemoveWall(across.get()));
    EXPECT_TRUE(corner.IsDirty());
    EXPECT_EQ(SlotHolding(corner, across.get()), -1);
    // The other slot keeps its wall: removal does not disturb the neighbours.
    EXPECT_EQ(corner.GetWall(RoomCorner::SLOT_PLUS_Z), down);

    // Called here on purpose, to show that it empties the slots without going through RemoveWall.
    corner.ReleaseReferences();
    for (int slot = 0; slot < RoomCorner::SLOT_COUNT; ++slot)
        EXPECT_EQ(corner.GetWall(slot), nullptr);
}

// At (0, 8) the upper wall ends in slot 0 and the lower one starts in slot 2. Side 1 has the upper
// wall before it, and at a wall's end the outside face is face 1. Side 3 has the lower wall before
// it, and at a start that is face 0.
TEST_F(RoomCornerTest, EachPostSideContinuesTheFaceOfTheWallBesideIt)
{
    Build(NewRecord());
    // An L at (0, 0) and a straight line through (0, 8).
    const std::shared_ptr<RoomWall> east = Wall(Tile(0, 0, 0), Tile(4, 0, 0));
    // Slot 2, next to the east wall's slot 1, so sides 0 and 3 of the post stay open.
    const std::shared_ptr<RoomWall> south = Wall(Tile(0, 0, 0), Tile(0, 4, 0));
    // Ends in slot 0 of (0, 8) and starts in slot 2 of (0, 6), so one wall serves both the
    // straight line and the free end.
    const std::shared_ptr<RoomWall> upper = Wall(Tile(0, 6, 0), Tile(0, 8, 0));
    const std::shared_ptr<RoomWall> lower = Wall(Tile(0, 8, 0), Tile(0, 10, 0));
    struct Case {
        Tile m_Corner;
        int m_Side;
        RoomWallFace m_Face;
    };
    const Case cases[] = {
        // The L's open sides turn the walls' faces that look away from it.
        {Tile(0, 0, 0), 0, RoomWallFace(east.get(), 1)},
        {Tile(0, 0, 0), 3, RoomWallFace(south.get(), 0)},
        // Its covered sides continue the faces that look into it.
        {Tile(0, 0, 0), 1, RoomWallFace(south.get(), 1)},
        {Tile(0, 0, 0), 2, RoomWallFace(east.get(), 0)},
        // The straight line's sides carry each wall's face on.
        {Tile(0, 8, 0), 1, RoomWallFace(upper.get(), 1)},
        {Tile(0, 8, 0), 3, RoomWallFace(lower.get(), 0)},
        // A free end: both sides beside the wall.
        {Tile(0, 6, 0), 1, RoomWallFace(upper.get(), 1)},
        {Tile(0, 6, 0), 3, RoomWallFace(upper.get(), 0)},
        // No wall beside the side.
        {Tile(0, 6, 0), 2, RoomWallFace()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "corner " << c.m_Corner.m_Z << " side " << c.m_Side);
        EXPECT_EQ(Corner(c.m_Corner)->GetWallFace(c.m_Side), c.m_Face);
    }
    // The same wall seen from both ends: face 1 is inside at its start and outside at its end, and
    // face 0 the reverse.
    RoomCorner& l = *Corner(Tile(0, 0, 0));
    EXPECT_EQ(l.GetInsideRoomForIncomingWall(east.get()), RoomWallFace(east.get(), 1));
    EXPECT_EQ(l.GetOutsideRoomForIncomingWall(east.get()), RoomWallFace(east.get(), 0));
    RoomCorner& end = *Corner(Tile(4, 0, 0));
    EXPECT_EQ(end.GetInsideRoomForIncomingWall(east.get()), RoomWallFace(east.get(), 0));
    EXPECT_EQ(end.GetOutsideRoomForIncomingWall(east.get()), RoomWallFace(east.get(), 1));
}

// Corners are attached to again and again, so an unchanged wall must not cause a rebuild, while a
// changed one must.
TEST_F(RoomCornerTest, AttachingTheSameCleanWallAgainChangesNothing)
{
    Build(NewRecord());
    const std::shared_ptr<RoomWall> wall = Wall(Tile(0, 0, 0), Tile(3, 0, 0));
    Wall(Tile(0, 0, 0), Tile(0, 3, 0));
    RoomCorner& corner = *Corner(Tile(0, 0, 0));
    // Wall and corner both have to be clean first, or the first check would pass or fail for the
    // wrong reason.
    wall->DoRefreshGeometry();
    corner.RefreshGeometry();
    ASSERT_FALSE(wall->IsDirty());
    corner.AttachWall(wall);
    EXPECT_FALSE(corner.IsDirty()) << "the same clean wall";
    // On a wall RefreshGeometry marks it dirty and DoRefreshGeometry does the work; on a corner
    // RefreshGeometry builds directly.
    wall->RefreshGeometry();
    corner.AttachWall(wall);
    EXPECT_TRUE(corner.IsDirty()) << "the same wall, dirty";
}

// Two shapes are covered: the L at (0, 0), where the walls sit in slots 1 and 2, and the T at (4,
// 0), where they sit in slots 3, 1 and 2. Faces without a room count as looking into the same
// outside.
TEST_F(RoomCornerTest, RoomFacesMeetInInnerCornersAndOutsideFacesTurnOuterOnes)
{
    BuildTwoRoomHouse();
    const std::shared_ptr<RoomWall> north = WallBetween(Tile(0, 0, 0), Tile(4, 0, 0));
    const std::shared_ptr<RoomWall> west = WallBetween(Tile(0, 0, 0), Tile(0, 4, 0));
    const std::shared_ptr<RoomWall> northEast = WallBetween(Tile(4, 0, 0), Tile(7, 0, 0));
    const std::shared_ptr<RoomWall> shared = WallBetween(Tile(4, 0, 0), Tile(4, 4, 0));
    ASSERT_TRUE(north && west && northEast && shared);
    // The cases assume that face 0 of the north wall looks into the first room.
    ASSERT_EQ(north->GetRoom(0), m_House->GetRooms()[0]);
    struct Case {
        const char* m_Name;
        Tile m_Corner;
        RoomWallFace m_Face;
        RoomCorner::CornerType m_Type;
    };
    // In the T, the north wall ends in slot 3, so its face 0 is the inside face and the joining
    // wall in slot 2 comes before it. That wall's outside face looks into the first room too,
    // hence an inner corner. The outside face 1 finds slot 0 empty and the second room behind slot
    // 2, hence none.
    const Case cases[] = {
        {"L joint, inside", Tile(0, 0, 0), RoomWallFace(north.get(), 0), RoomCorner::CORNER_INNER},
        {"L joint, inside, other wall", Tile(0, 0, 0), RoomWallFace(west.get(), 1), RoomCorner::CORNER_INNER},
        {"L joint, outside", Tile(0, 0, 0), RoomWallFace(north.get(), 1), RoomCorner::CORNER_OUTER},
        {"L joint, outside, other wall", Tile(0, 0, 0), RoomWallFace(west.get(), 0), RoomCorner::CORNER_OUTER},
        {"T, first room", Tile(4, 0, 0), RoomWallFace(north.get(), 0), RoomCorner::CORNER_INNER},
        {"T, second room", Tile(4, 0, 0), RoomWallFace(northEast.get(), 0), RoomCorner::CORNER_INNER},
        {"T, joining wall, first room", Tile(4, 0, 0), RoomWallFace(shared.get(), 0), RoomCorner::CORNER_INNER},
        {"T, joining wall, second room", Tile(4, 0, 0), RoomWallFace(shared.get(), 1), RoomCorner::CORNER_INNER},
        {"T, straight outside", Tile(4, 0, 0), RoomWallFace(north.get(), 1), RoomCorner::CORNER_NONE},
        {"T, straight outside, on", Tile(4, 0, 0), RoomWallFace(northEast.get(), 1), RoomCorner::CORNER_NONE},
        {"a wall the corner does not hold", Tile(0, 0, 0), RoomWallFace(shared.get(), 0), RoomCorner::CORNER_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Corner(c.m_Corner)->GetCornerType(c.m_Face), c.m_Type) << c.m_Name;
}

// The walls stop 2 units short of the corner at x = 64, so the left one ends at 62 and the right
// one begins at 66. The post has to fill the gap with texture that continues both.
TEST_F(RoomCornerTest, AStraightRunThroughACornerJoinsBothWallsTexturesWithoutASeam)
{
    Build(NewRecord());
    const std::shared_ptr<RoomWall> left = Wall(Tile(0, 8, 0), Tile(2, 8, 0));
    const std::shared_ptr<RoomWall> right = Wall(Tile(2, 8, 0), Tile(5, 8, 0));
    CreateAllGeometry();
    const RoomCorner& corner = *Corner(Tile(2, 8, 0));
    struct Case {
        const char* m_Name;
        int m_Side;
        RoomWall::Slot m_Face;
    };
    // Each half of the post's side meets the end of one wall's panel: the
    // edges share their place and their texture coordinates.
    for (const Case& c : {Case{"-z", 0, RoomWall::FACE1_FULL}, Case{"+z", 2, RoomWall::FACE0_FULL}}) {
        SCOPED_TRACE(c.m_Name);
        const std::vector<CornerTestVertex> post = Vertices(corner, RoomCorner::SUBMESH_FULL_SIDE + c.m_Side);
        const std::vector<CornerTestVertex> before = Vertices(*left, c.m_Face);
        const std::vector<CornerTestVertex> after = Vertices(*right, c.m_Face);
        ASSERT_EQ(post.size(), 8u) << "a split panel";
        // Four vertices to a tile: the left wall is 2 tiles long, the right one 3.
        ASSERT_EQ(before.size(), 8u);
        ASSERT_EQ(after.size(), 12u);
        // One submesh has one texture, so the split side uses the key of the wall face it
        // continues.
        EXPECT_EQ(corner.GetTextureID(RoomCorner::SUBMESH_FULL_SIDE + c.m_Side), left->GetTextureID(c.m_Face));
        // Left wall's last panel: its right edge (vertices 5 and 7); the
        // post's first half: its left edge (0 and 2).
        const std::pair<const CornerTestVertex&, const CornerTestVertex&> seams[] = {
            {before[5], post[0]}, {before[7], post[2]}, {after[0], post[5]}, {after[2], post[7]}};
        for (const auto& [wall, side] : seams) {
            EXPECT_FLOAT_EQ(wall.m_X, side.m_X);
            EXPECT_FLOAT_EQ(wall.m_Y, side.m_Y);
            EXPECT_FLOAT_EQ(wall.m_Z, side.m_Z);
            // The wall and the post compute these coordinates by different routes, so a small
            // rounding difference is allowed.
            EXPECT_NEAR(wall.m_U, side.m_U, 1e-6f);
            EXPECT_NEAR(wall.m_V, side.m_V, 1e-6f);
        }
        // The two halves meet on the corner's line.
        EXPECT_FLOAT_EQ(post[1].m_X, 64.0f);
        EXPECT_FLOAT_EQ(post[4].m_X, 64.0f);
    }
    // The lowered panel is split in the same way as the full one.
    EXPECT_EQ(Vertices(corner, RoomCorner::SUBMESH_CUT_SIDE + 0).size(), 8u);
}

// Covers the panels that are not split: a side behind a wall, a side that turns one wall's face,
// and a side with no wall near it.
TEST_F(RoomCornerTest, SidesBehindAWallTakeTheTopStripAndTurningSidesAnEighthOfTheWallsTexture)
{
    BuildTwoRoomHouse();
    // A wall on its own, outside the rooms.
    Wall(Tile(10, 10, 0), Tile(10, 12, 0));
    CreateAllGeometry();
    struct Case {
        const char* m_Name;
        Tile m_Corner;
        int m_Side;
        int m_Vertices;
        MeshBatcher::TextureID m_Key;
        // The full panel's top-left and top-right u and the v of its top and
        // bottom.
        float m_Left, m_Right, m_Top, m_Bottom;
    };
    const MeshBatcher::TextureID none;
    const MeshBatcher::TextureID outside = WallBetween(Tile(0, 0, 0), Tile(4, 0, 0))->GetTextureID(RoomWall::FACE1_FULL);
    // The free end expects an empty key, so the outside texture must differ from it for the cases
    // to tell them apart.
    ASSERT_FALSE(outside == none);
    // Variant 0 covers the first third of the texture. Its last eighth runs from 0.875 / 3 to 1 /
    // 3, about 0.2917 to 0.3333, and the -z side has the same numbers negated because it is
    // mirrored.
    const Case cases[] = {
        // The T's side towards the joining wall, and an L's sides behind its walls.
        {"T, covered", Tile(4, 0, 0), 2, 4, kCornerTestTop, 0.978515625f, 0.9609375f, 0.0f, 1.0f / 3.0f},
        {"L, covered", Tile(0, 0, 0), 1, 4, kCornerTestTop, 0.978515625f, 0.9609375f, 0.0f, 1.0f / 3.0f},
        // The L's outside: the last eighth of the third before the first
        // tile's (variant 1 at (0, 0), so variant 0), mirrored on side 1.
        {"L, outside -z", Tile(0, 0, 0), 0, 4, outside, -0.875f / 3.0f, -1.0f / 3.0f, 1.0f, 0.0f},
        {"L, outside -x", Tile(0, 0, 0), 3, 4, outside, 0.875f / 3.0f, 1.0f / 3.0f, 1.0f, 0.0f},
        // A free end: the side between no walls draws nothing.
        {"free end, open", Tile(10, 10, 0), 0, 0, none, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const RoomCorner& corner = *Corner(c.m_Corner);
        EXPECT_EQ(corner.GetTextureID(RoomCorner::SUBMESH_FULL_SIDE + c.m_Side), c.m_Key);
        EXPECT_EQ(corner.GetTextureID(RoomCorner::SUBMESH_CUT_SIDE + c.m_Side), c.m_Key);
        const std::vector<CornerTestVertex> full = Vertices(corner, RoomCorner::SUBMESH_FULL_SIDE + c.m_Side);
        const std::vector<CornerTestVertex> cut = Vertices(corner, RoomCorner::SUBMESH_CUT_SIDE + c.m_Side);
        ASSERT_EQ(int(full.size()), c.m_Vertices);
        ASSERT_EQ(int(cut.size()), c.m_Vertices);
        // There are no vertices to read for a side that draws nothing.
        if (c.m_Vertices == 0)
            continue;
        EXPECT_NEAR(full[0].m_U, c.m_Left, 1e-6f);
        EXPECT_NEAR(full[1].m_U, c.m_Right, 1e-6f);
        EXPECT_NEAR(full[0].m_V, c.m_Top, 1e-6f);
        EXPECT_NEAR(full[2].m_V, c.m_Bottom, 1e-6f);
        // The difference of two heights is compared, so the small drop below the floor cancels
        // out.
        EXPECT_NEAR(full[0].m_Y - full[2].m_Y, 96.0f, 1e-4f);
        EXPECT_NEAR(cut[0].m_Y - cut[2].m_Y, 12.0f, 1e-4f);
    }
    // Every corner has its two tops.
    for (const std::shared_ptr<RoomCorner>& corner : m_Corners) {
        EXPECT_EQ(Vertices(*corner, RoomCorner::SUBMESH_FULL_TOP).size(), 4u);
        EXPECT_EQ(Vertices(*corner, RoomCorner::SUBMESH_CUT_TOP).size(), 4u);
    }
}

// The appearances are set straight on the walls, and the post is then asked to follow. The cases
// cover each highest value the walls can have, and mixed walls for both the full and the cut post.
TEST_F(RoomCornerTest, ThePostFollowsItsWallsThroughTheCutAway)
{
    BuildTwoRoomHouse();
    // The T at (4, 0): walls in slots 1, 2 and 3; side 0 is open.
    RoomCorner& corner = *Corner(Tile(4, 0, 0));
    // Raw pointers are enough here, because the corner's slots keep the walls alive.
    RoomWall* walls[] = {corner.GetWall(1).get(), corner.GetWall(2).get(), corner.GetWall(3).get()};
    ASSERT_TRUE(walls[0] && walls[1] && walls[2]);
    using A = BaseWall::WallAppearance;
    struct Case {
        const char* m_Name;
        A m_Appearances[3]; // slots 1, 2, 3
        // Shown, sides 0-3: full, then cut; then the full and cut tops.
        bool m_Full[4];
        bool m_Cut[4];
        bool m_FullTop, m_CutTop;
    };
    // With one wall cut between two full ones, side 2 shows the full panel above it while sides 1
    // and 3 stay hidden behind their walls. With a hidden wall between two cut ones, the same side
    // shows the cut panel.
    const Case cases[] = {
        {"all full", {A::WALL_FULL, A::WALL_FULL, A::WALL_FULL}, {1, 0, 0, 0}, {0, 0, 0, 0}, true, false},
        {"one lowered, the post full", {A::WALL_FULL, A::WALL_CUT, A::WALL_FULL}, {1, 0, 1, 0}, {0, 0, 0, 0}, true,
         false},
        {"storey below: no tops", {A::WALL_FULL_NO_TOP, A::WALL_FULL_NO_TOP, A::WALL_FULL_NO_TOP}, {1, 0, 0, 0},
         {0, 0, 0, 0}, false, false},
        {"all cut", {A::WALL_CUT, A::WALL_CUT, A::WALL_CUT}, {0, 0, 0, 0}, {1, 0, 0, 0}, false, true},
        {"cut beside a hidden one", {A::WALL_CUT, A::WALL_HIDDEN, A::WALL_CUT}, {0, 0, 0, 0}, {1, 0, 1, 0}, false,
         true},
        {"all hidden", {A::WALL_HIDDEN, A::WALL_HIDDEN, A::WALL_HIDDEN}, {0, 0, 0, 0}, {0, 0, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        for (int i = 0; i < 3; ++i)
            walls[i]->Show(c.m_Appearances[i]);
        // The corner reads neither argument, so null and 0 will do.
        corner.UpdateCameraPos(nullptr, 0);
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(corner.GetSubmesh(RoomCorner::SUBMESH_FULL_SIDE + side)->IsVisible(), c.m_Full[side]) << side;
            EXPECT_EQ(corner.GetSubmesh(RoomCorner::SUBMESH_CUT_SIDE + side)->IsVisible(), c.m_Cut[side]) << side;
        }
        EXPECT_EQ(corner.GetSubmesh(RoomCorner::SUBMESH_FULL_TOP)->IsVisible(), c.m_FullTop);
        EXPECT_EQ(corner.GetSubmesh(RoomCorner::SUBMESH_CUT_TOP)->IsVisible(), c.m_CutTop);
    }
}

// Outside faces take their wall's exterior colour and room faces the room's tint. The highlight is
// added where the face turns an outer corner.
TEST_F(RoomCornerTest, ConvexCornersAreLighterOnThePostAndTheWallsEnds)
{
    BuildTwoRoomHouse();
    m_House->ApplyDayNightTint(0xFF304050u);
    const std::shared_ptr<RoomWall> north = WallBetween(Tile(0, 0, 0), Tile(4, 0, 0));
    const std::shared_ptr<RoomWall> west = WallBetween(Tile(0, 0, 0), Tile(0, 4, 0));
    const std::shared_ptr<RoomWall> shared = WallBetween(Tile(4, 4, 0), Tile(4, 6, 0));
    // Read after the tint has been applied, so the expected values match what the post was given.
    const uint32_t northOutside = north->GetExteriorVertexColour();
    const uint32_t westOutside = west->GetExteriorVertexColour();
    struct Case {
        const char* m_Name;
        Tile m_Corner;
        int m_Side;
        uint32_t m_Colour;
    };
    const Case cases[] = {
        {"convex, -z", Tile(0, 0, 0), 0, RoomCorner::OuterHighlightColour(northOutside)},
        {"convex, -x", Tile(0, 0, 0), 3, RoomCorner::OuterHighlightColour(westOutside)},
        // The T's straight outside turns no corner.
        {"straight outside", Tile(4, 0, 0), 0, northOutside},
        // The second room's face runs on past (4, 4) with the room's tint.
        {"a room's face", Tile(4, 4, 0), 1, m_House->GetRooms()[1]->GetTintInside()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The full and the cut panel must carry the same colour, or the corner would change shade
        // when the walls are lowered.
        for (const int index : {RoomCorner::SUBMESH_FULL_SIDE, RoomCorner::SUBMESH_CUT_SIDE}) {
            const std::vector<CornerTestVertex> vertices = Vertices(*Corner(c.m_Corner), index + c.m_Side);
            // Without this check a missing panel would pass, since the loop below would have
            // nothing to compare.
            ASSERT_FALSE(vertices.empty());
            for (const CornerTestVertex& vertex : vertices)
                EXPECT_EQ(vertex.m_Colour, c.m_Colour) << std::hex << vertex.m_Colour;
        }
    }
    // Makes sure the room's case above was compared with the tint set at the start and not some
    // other value.
    EXPECT_EQ(m_House->GetRooms()[1]->GetTintInside(), 0xFF304050u);
    ASSERT_EQ(shared->GetRoom(1), m_House->GetRooms()[1]);
    // The walls shade their ends by the same corner types: the outside of
    // the L's walls starts lighter.
    const std::vector<CornerTestVertex> northFace = Vertices(*north, RoomWall::FACE1_FULL);
    ASSERT_FALSE(northFace.empty());
    // Vertices 0 and 2 are the left edge of the first panel, at the corner. Vertex 1 is its right
    // edge and keeps the plain colour, so the highlight fades along the wall.
    EXPECT_EQ(northFace[0].m_Colour, RoomCorner::OuterHighlightColour(northOutside));
    EXPECT_EQ(northFace[2].m_Colour, RoomCorner::OuterHighlightColour(northOutside));
    EXPECT_EQ(northFace[1].m_Colour, northOutside);
}

// Side 1 of the corner at (4, 4) continues the second room's face, and side 2 lies behind a wall.
// Repainting the first room must leave side 1 alone, and repainting the second must change it.
TEST_F(RoomCornerTest, RepaintingARoomMovesOnlyTheSidesThatContinueItsFaces)
{
    BuildTwoRoomHouse();
    const House::RoomPointer second = m_House->GetRooms()[1];
    RoomCorner& corner = *Corner(Tile(4, 4, 0));
    const MeshBatcher::TextureID before = corner.GetTextureID(RoomCorner::SUBMESH_FULL_SIDE + 1);
    const MeshBatcher::TextureID covered = corner.GetTextureID(RoomCorner::SUBMESH_FULL_SIDE + 2);
    // The record changes first: Repaint looks the texture up from the face when it is called.
    second->GetRecord()->SetWallSurface(Symbol(kExterior));
    corner.Repaint(m_House->GetRooms()[0].get());
    EXPECT_EQ(corner.GetTextureID(RoomCorner::SUBMESH_FULL_SIDE + 1), before) << "another room's face";
    corner.Repaint(second.get());
    const MeshBatcher::TextureID after = corner.GetTextureID(RoomCorner::SUBMESH_FULL_SIDE + 1);
    EXPECT_NE(after, before);
    // The wall in slot 0 ends at this corner, so side 1 continues its face 1.
    EXPECT_EQ(after, RoomWallFace(corner.GetWall(0).get(), 1).GetTextureID(*m_House));
    EXPECT_EQ(corner.GetTextureID(RoomCorner::SUBMESH_CUT_SIDE + 1), after);
    // Eight vertices show that the split panel came through the repaint whole.
    EXPECT_EQ(Vertices(corner, RoomCorner::SUBMESH_FULL_SIDE + 1).size(), 8u);
    // The covered side keeps the top strip's texture, as no room surface applies to it.
    EXPECT_EQ(corner.GetTextureID(RoomCorner::SUBMESH_FULL_SIDE + 2), covered);
}

// Five percent of 255 is 12.75, which becomes 12, or 0x0C, in each channel.
TEST(RoomCornerHighlight, ConvexCornersAddFivePercentWhiteSaturating)
{
    struct Case {
        uint32_t m_Colour;
        uint32_t m_Lighter;
    };
    // In the second case red would reach 0xF8 + 0x0C = 0x104 and stops at 0xFF, while green goes
    // from 0x10 to 0x1C and blue from 0 to 0x0C.
    const Case cases[] = {
        {0xFF000000u, 0xFF0C0C0Cu},
        {0xFFF81000u, 0xFFFF1C0Cu},
        {0xFFFFFFFFu, 0xFFFFFFFFu},
        // The white added is opaque.
        {0x80102030u, 0xFF1C2C3Cu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoomCorner::OuterHighlightColour(c.m_Colour), c.m_Lighter) << std::hex << c.m_Colour;
}

} // namespace
} // namespace qf::app
