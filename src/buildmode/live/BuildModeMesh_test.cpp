// Build mode's previews: which parts each factory builds in which colour,
// their corners and texture coordinates, the wall previews' ends and picking
// boxes, recolouring, and the meshes leaving the world with the preview.
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/BuildModeTestSupport.h"

#include "house/live/RoomCorner.h"
#include "house/live/RoomWall.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/PolygonMode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::MeshPositions;
using test::MeshTexCoords;

// The order of the tiles matters: the first becomes the wall's start and the second its end, and
// the previews derive their direction and facing side from that. Swapping the ends of a wall along
// x swaps which face comes first in the mesh.
std::shared_ptr<RoomWall> PreviewWall(const Tile& from, const Tile& to)
{
    return std::make_shared<RoomWall>(nullptr, std::make_shared<RoomCorner>(nullptr, from),
                                      std::make_shared<RoomCorner>(nullptr, to));
}

// Expected colours are packed with alpha in the top byte, then red, green and blue. The valid
// colour (248, 177, 40, 255) becomes F8, B1, 28 under an alpha of FF. They are written out instead
// of derived from the class's constants, so changing a preview colour means changing it here too.
constexpr uint32_t kOrange = 0xFFF8B128u;
constexpr uint32_t kRed = 0xFFB11319u;
constexpr uint32_t kBlue = 0xFF28B1F8u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The default vertex colour of a part, 0 when the part is not built.
uint32_t PartColour(const ::m3g::Mesh* mesh)
{
    // Since 0 stands for a part that is absent, an expected colour must not itself be 0: a built
    // part in fully transparent black would look the same as one never built.
    return mesh && mesh->GetVertexBuffer() ? mesh->GetVertexBuffer()->GetDefaultColor() : 0u;
}

// Compares with a tolerance of a few float steps, so values such as 96.003125 need not match bit
// for bit. The text in `what` identifies the table row or part in a failure.
void ExpectFloats(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what)
{
    // The lengths must agree before the loop indexes both vectors. A fatal assertion leaves only
    // this helper, not the test that called it, so callers that cut ranges out of a vector check
    // its size themselves first.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << " value " << i;
}

TEST(BuildModeMesh, EachFactoryBuildsItsPartsInItsColour)
{
    // Storey 0, first tile (2, 3), 3 tiles along x and 4 along z. The lambdas below capture this
    // footprint and the wall by reference, so both must outlive the loop that runs them.
    const Footprint room(0, 2, 3, 3, 4);
    const auto wall = PreviewWall(Tile(2, 3, 0), Tile(5, 3, 0));
    // Colours of the parts floor, outer wall, wall, cap, pool edge, pool
    // rim, pavers; 0 for a part not built. Caps keep the mesh's white.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<BuildModeMesh>()> make;
        // Some flags take more than their name says. Hiding a room's floor also drops its outer
        // faces and cap, leaving the inner faces alone, and hiding a pool's edges drops the rim as
        // well. A storey addition has no cap, while a floor plan consists of nothing but one.
        uint32_t parts[7];
    } cases[] = {
        {"valid room", [&] { return BuildModeMesh::CreateRoomMesh(room, true, false, false); },
         {kOrange, kOrange, kOrange, kWhite, 0, 0, 0}},
        {"invalid room", [&] { return BuildModeMesh::CreateRoomMesh(room, false, false, false); },
         {kRed, kRed, kRed, kWhite, 0, 0, 0}},
        {"room without floor", [&] { return BuildModeMesh::CreateRoomMesh(room, true, true, false); },
         {0, 0, kOrange, 0, 0, 0, 0}},
        {"room without walls", [&] { return BuildModeMesh::CreateRoomMesh(room, false, false, true); },
         {kRed, 0, 0, 0, 0, 0, 0}},
        {"highlight", [&] { return BuildModeMesh::CreateHightlightMesh(room, Color(1, 2, 3, 4)); },
         {0x04010203u, 0, 0, 0, 0, 0, 0}},
        {"pool", [&] { return BuildModeMesh::CreatePoolMesh(room, true, false, false); },
         {0, 0, 0, 0, kOrange, kWhite, kOrange}},
        {"pool without edges", [&] { return BuildModeMesh::CreatePoolMesh(room, false, false, true); },
         {0, 0, 0, 0, 0, 0, kRed}},
        {"pool without pavers", [&] { return BuildModeMesh::CreatePoolMesh(room, true, true, false); },
         {0, 0, 0, 0, kOrange, kWhite, 0}},
        {"pool edge", [&] { return BuildModeMesh::CreatePoolEdgeMesh(Tile(2, 3, 0), Tile(2, 7, 0)); },
         {0, 0, 0, 0, kOrange, kWhite, 0}},
        {"wall", [&] { return BuildModeMesh::CreateWallMesh(wall); }, {0, 0, kOrange, kWhite, 0, 0, 0}},
        {"storey removal", [&] { return BuildModeMesh::CreateDeleteFloorWallMesh(wall); },
         {0, 0, kRed, kWhite, 0, 0, 0}},
        {"storey addition", [&] { return BuildModeMesh::CreateAddFloorWallMesh(wall); },
         {0, 0, kBlue, 0, 0, 0, 0}},
        {"floor plan", [&] { return BuildModeMesh::CreateFloorPlanMesh(wall, 1); }, {0, 0, 0, kWhite, 0, 0, 0}},
        {"no wall", [&] { return BuildModeMesh::CreateWallMesh(nullptr); }, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<BuildModeMesh> preview = c.make();
        // The order here must match the columns of the expected colours. These are plain pointers
        // into the preview, so they hold only until it is destroyed at the end of the pass.
        const ::m3g::Mesh* parts[7] = {preview->GetFloorMesh(),    preview->GetOuterWallMesh(),
                                       preview->GetWallMesh(),     preview->GetWallCapMesh(),
                                       preview->GetPoolEdgeMesh(), preview->GetPoolCapMesh(),
                                       preview->GetPoolPaverMesh()};
        // A non-fatal check lets one run report all wrong parts of all cases. In the "no wall"
        // case the factory still has to return a preview object, because the getters are called on
        // it; only its parts are null.
        for (int part = 0; part < 7; ++part)
            EXPECT_EQ(PartColour(parts[part]), c.parts[part]) << c.name << " part " << part;
    }
}

TEST(BuildModeMesh, PartsAreTranslucentTwoSidedAndLayeredByTheirRole)
{
    // Both previews stay in named variables because the table below keeps plain pointers to their
    // meshes.
    const auto room = BuildModeMesh::CreateRoomMesh(Footprint(0, 0, 0, 2, 2), true, false, false);
    const auto pool = BuildModeMesh::CreatePoolMesh(Footprint(0, 0, 0, 2, 2), true, false, false);
    struct Case {
        const char* name;
        const ::m3g::Mesh* mesh;
        int layer;
        // Pool parts ignore depth: the pool's floor lies at -71, below its storey, where a surface
        // already drawn above it would otherwise hide it.
        bool depthTest;
        // A negative offset pulls the floor quad towards the viewer in the depth test. The room's
        // floor is lifted by only 0.003125, too little on its own to settle reliably which of two
        // nearly coplanar surfaces wins.
        float depthOffsetUnits;
    } cases[] = {
        {"floor", room->GetFloorMesh(), -5, true, -4.0f},
        {"outer wall", room->GetOuterWallMesh(), 1, true, 0.0f},
        {"wall", room->GetWallMesh(), 1, true, 0.0f},
        {"cap", room->GetWallCapMesh(), 2, true, 0.0f},
        {"pool edge", pool->GetPoolEdgeMesh(), 1, false, 0.0f},
        {"pool rim", pool->GetPoolCapMesh(), 2, false, 0.0f},
        {"pavers", pool->GetPoolPaverMesh(), 1, false, 0.0f},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.mesh, nullptr) << c.name;
        const ::m3g::AppearanceBase* appearance = c.mesh->GetAppearance(0);
        // Fatal, because the checks that follow dereference the appearance.
        ASSERT_NE(appearance, nullptr) << c.name;
        EXPECT_EQ(appearance->GetLayer(), c.layer) << c.name;
        // 64 is M3G's ALPHA blending mode, which makes the vertex colour's alpha act as
        // translucency.
        EXPECT_EQ(appearance->GetCompositingMode()->GetBlending(), 64) << c.name;
        EXPECT_EQ(appearance->GetCompositingMode()->IsDepthTestEnabled(), c.depthTest) << c.name;
        EXPECT_FLOAT_EQ(appearance->GetCompositingMode()->GetDepthOffsetUnits(), c.depthOffsetUnits) << c.name;
        // 162 is M3G's CULL_NONE, so a face shows from both sides whichever way its corners wind.
        EXPECT_EQ(appearance->GetPolygonMode()->GetCulling(), 162) << c.name;
    }
}

TEST(BuildModeMesh, RoomOnAnUpperStoreyLiftsItsFloorAndStandsItsWallsOnTheGround)
{
    // A 3 x 4 footprint from tile (2, 3) on storey 1: x 64..160, z 96..224.
    const auto preview = BuildModeMesh::CreateRoomMesh(Footprint(1, 2, 3, 3, 4), true, false, false);
    // A storey is 96 units high, so storey 1 gives 96 plus the floor lift of 0.003125. The walls
    // below do not start at this height but at 0.
    const float y = 96.003125f;
    ExpectFloats(MeshPositions(preview->GetFloorMesh()), {64, y, 96, 160, y, 96, 64, y, 224, 160, y, 224}, "floor");
    // The texture repeats once per tile, hence 3 across and 4 deep. Corners come as (x0, z0), (x1,
    // z0), (x0, z1), (x1, z1), the order the other quads follow too, with top before foot on
    // upright faces.
    ExpectFloats(MeshTexCoords(preview->GetFloorMesh()), {0, 0, 3, 0, 0, 4, 3, 4}, "floor texture");
    // Inner faces 3 units inside, from 0 up to 96 + 97: sides z0, x0, x1, z1.
    ExpectFloats(MeshPositions(preview->GetWallMesh()),
                 {67,  193, 99, 157, 193, 99,  67,  0,   99,  157, 0,   99,  // z0
                  67,  193, 99, 67,  193, 221, 67,  0,   99,  67,  0,   221, // x0
                  157, 193, 99, 157, 193, 221, 157, 0,   99,  157, 0,   221, // x1
                  67,  193, 221, 157, 193, 221, 67, 0,   221, 157, 0,   221}, // z1
                 "inner faces");
    // The texture is inset by a sixteenth of a tile at both ends, 2 units of 32, although the
    // faces stand 3 units in. A side of 3 tiles therefore runs from 0.0625 to 2.9375 and one of 4
    // tiles to 3.9375. The second coordinate is 1 at the top and 0 at the foot.
    ExpectFloats(MeshTexCoords(preview->GetWallMesh()),
                 {0.0625f, 1, 2.9375f, 1, 0.0625f, 0, 2.9375f, 0, 0.0625f, 1, 3.9375f, 1, 0.0625f, 0, 3.9375f, 0,
                  0.0625f, 1, 3.9375f, 1, 0.0625f, 0, 3.9375f, 0, 0.0625f, 1, 2.9375f, 1, 0.0625f, 0, 2.9375f, 0},
                 "inner texture");
    // Outer faces 3 units outside, texture over whole tiles.
    const std::vector<float> outer = MeshPositions(preview->GetOuterWallMesh());
    // Four sides of four corners with three values make 48. The check must be fatal, since taking
    // the first 12 values of a shorter vector would read past its end.
    ASSERT_EQ(outer.size(), 48u);
    ExpectFloats({outer.begin(), outer.begin() + 12}, {61, 193, 93, 163, 193, 93, 61, 0, 93, 163, 0, 93}, "outer z0");
    const std::vector<float> outerTexture = MeshTexCoords(preview->GetOuterWallMesh());
    ASSERT_EQ(outerTexture.size(), 32u);
    ExpectFloats({outerTexture.begin(), outerTexture.begin() + 8}, {0, 1, 3, 1, 0, 0, 3, 0}, "outer z0 texture");
    // The cap between the outer and the inner line at the top.
    ExpectFloats(MeshPositions(preview->GetWallCapMesh()),
                 {61,  193, 93,  163, 193, 93,  67,  193, 99,  157, 193, 99,
                  61,  193, 93,  67,  193, 99,  61,  193, 227, 67,  193, 221,
                  163, 193, 93,  157, 193, 99,  163, 193, 227, 157, 193, 221,
                  67,  193, 221, 157, 193, 221, 61,  193, 227, 163, 193, 227},
                 "cap");
    // A highlight is the floor alone, one unit up.
    const auto highlight = BuildModeMesh::CreateHightlightMesh(Footprint(0, -1, 0, 1, 1), Color::WHITE);
    // A negative column works like any other: tile -1 covers x from -32 to 0.
    ExpectFloats(MeshPositions(highlight->GetFloorMesh()), {-32, 1, 0, 0, 1, 0, -32, 1, 32, 0, 1, 32}, "highlight");
}

TEST(BuildModeMesh, PoolPreviewsSinkTheirFloorAndRingTheirEdge)
{
    // A 2 x 1 pool at tile (1, 2): x 32..96, z 64..96.
    const auto pool = BuildModeMesh::CreatePoolMesh(Footprint(0, 1, 2, 2, 1), true, false, false);
    const std::vector<float> edge = MeshPositions(pool->GetPoolEdgeMesh());
    // Five quads of 12 values: the sunken floor and four side faces.
    ASSERT_EQ(edge.size(), 60u);
    // The side faces stand 1 unit inside the outline, so x 32..96 becomes 33..95, and they reach
    // from the rim at 1 down to the floor at -71.
    ExpectFloats({edge.begin(), edge.begin() + 24},
                 {32, -71, 64, 96, -71, 64, 32, -71, 96, 96, -71, 96,      // floor
                  33, 1, 65, 95, 1, 65, 33, -71, 65, 95, -71, 65},          // face z0
                 "pool floor and first face");
    const std::vector<float> edgeTexture = MeshTexCoords(pool->GetPoolEdgeMesh());
    // These 24 values cover three quads: the floor at 2 by 1 tiles, the z0 face 2 tiles long, and
    // the next face, 1 tile long.
    ExpectFloats({edgeTexture.begin(), edgeTexture.begin() + 24},
                 {0, 0, 2, 0, 0, 1, 2, 1, 0, 1, 2, 1, 0, 0, 2, 0, 0, 1, 1, 1, 0, 0, 1, 0}, "pool texture");
    const std::vector<float> rim = MeshPositions(pool->GetPoolCapMesh());
    // The rim is 6 units wide and slants at its corners: the outer line runs from 26 to 102 at z
    // 58, the inner one from 32 to 96 at z 64.
    ExpectFloats({rim.begin(), rim.begin() + 12}, {26, 1, 58, 102, 1, 58, 32, 1, 64, 96, 1, 64}, "rim z0");
    const std::vector<float> pavers = MeshPositions(pool->GetPoolPaverMesh());
    // The paving ring is one tile wide here, so its outer line lies 32 units outside the pool: x
    // 0..128 at z 32. It slants at the corners as the rim does.
    ExpectFloats({pavers.begin(), pavers.begin() + 12}, {0, 0, 32, 128, 0, 32, 32, 0, 64, 96, 0, 64}, "pavers z0");

    // One edge from tile (3, 5) to (3, 2): direction -z, normal (1, 0).
    const auto side = BuildModeMesh::CreatePoolEdgeMesh(Tile(3, 5, 4), Tile(3, 2, 1));
    // The tiles' storeys, 4 and 1, have no effect: the edge keeps the pool's own heights. The face
    // lies 1 unit along the normal from the line at x 96.
    ExpectFloats(MeshPositions(side->GetPoolEdgeMesh()),
                 {97, 1, 160, 97, 1, 64, 97, -71, 160, 97, -71, 64}, "edge face");
    // The texture follows the signed tile difference along the edge, 2 - 5 = -3, so it runs
    // backwards but still repeats once per tile.
    ExpectFloats(MeshTexCoords(side->GetPoolEdgeMesh()), {0, 1, -3, 1, 0, 0, -3, 0}, "edge face texture");
    // The rim lies on the side away from the normal, from x 96 out to 90. Its outer line is 6
    // units longer at both ends, 166 to 58, so that rims of neighbouring edges can meet at a
    // corner.
    ExpectFloats(MeshPositions(side->GetPoolCapMesh()), {90, 1, 166, 90, 1, 58, 96, 1, 160, 96, 1, 64}, "edge rim");
}

TEST(BuildModeMesh, WallPreviewsChangeTheirEndsOnTheAbsoluteAxisAndWidenTheirPickingBox)
{
    const auto kWall = [](const std::shared_ptr<RoomWall>& wall) { return BuildModeMesh::CreateWallMesh(wall); };
    struct Case {
        const char* name;
        Tile from;
        Tile to;
        std::function<std::unique_ptr<BuildModeMesh>(const std::shared_ptr<RoomWall>&)> make;
        std::vector<float> faces; // the wall mesh, or the cap when there are no faces
        // The box is sorted by axis whatever the wall's direction: the wall along -x starts at 162
        // and ends at 62, yet its minimum is 62.
        float boundsMin[3];
        float boundsMax[3];
    } cases[] = {
        // Along +x from x 64 to 160 at z 96; normal +z. Ends in by 2, faces 3
        // off the line, the box 12 either side.
        {"wall along +x", Tile(2, 3, 0), Tile(5, 3, 0), kWall,
         {66, 97, 99, 158, 97, 99, 66, 0, 99, 158, 0, 99, 66, 97, 93, 158, 97, 93, 66, 0, 93, 158, 0, 93},
         {66, 0, 84},
         {158, 97, 108}},
        // Along -x: the ends still move on the absolute axis, from grows by
        // 2 and to shrinks, so this wall grows by 2 at each end.
        {"wall along -x", Tile(5, 3, 0), Tile(2, 3, 0), kWall,
         {162, 97, 93, 62, 97, 93, 162, 0, 93, 62, 0, 93, 162, 97, 99, 62, 97, 99, 162, 0, 99, 62, 0, 99},
         {62, 0, 84},
         {162, 97, 108}},
        // Along +z on storey 1: the box widens on x.
        {"wall along +z", Tile(4, 0, 1), Tile(4, 2, 1), BuildModeMesh::CreateDeleteFloorWallMesh,
         {125, 193, 2, 125, 193, 62, 125, 96, 2, 125, 96, 62, 131, 193, 2, 131, 193, 62, 131, 96, 2, 131, 96, 62},
         {116, 96, 2},
         {140, 193, 62}},
        // A storey addition over a ground-floor wall: one face on the line,
        // from 96 to 193, its box flat.
        {"storey addition", Tile(2, 3, 0), Tile(5, 3, 0), BuildModeMesh::CreateAddFloorWallMesh,
         {64, 193, 96, 160, 193, 96, 64, 96, 96, 160, 96, 96},
         {64, 96, 96},
         {160, 193, 96}},
        // A floor plan: a strip 12 wide at the storey's height + 1, 4 longer
        // at each end; its box reaches 24 either side.
        {"floor plan", Tile(2, 3, 0), Tile(5, 3, 0),
         [](const std::shared_ptr<RoomWall>& wall) { return BuildModeMesh::CreateFloorPlanMesh(wall, 0); },
         {60, 1, 102, 164, 1, 102, 60, 1, 90, 164, 1, 90},
         {60, 0, 72},
         {164, 1, 120}},
    };
    for (const Case& c : cases) {
        // The wall is a temporary that the test drops after this line; the preview's meshes and
        // box must hold their own values by then.
        const auto preview = c.make(PreviewWall(c.from, c.to));
        // A floor plan has no wall faces, so its strip is read from the cap.
        const ::m3g::Mesh* faces = preview->GetWallMesh() ? preview->GetWallMesh() : preview->GetWallCapMesh();
        ExpectFloats(MeshPositions(faces), c.faces, c.name);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(preview->m_BoundsMin[axis], c.boundsMin[axis]) << c.name << " axis " << axis;
            EXPECT_FLOAT_EQ(preview->m_BoundsMax[axis], c.boundsMax[axis]) << c.name << " axis " << axis;
        }
    }
    // The faces' texture repeats once per tile of the wall's length.
    const auto wall = BuildModeMesh::CreateWallMesh(PreviewWall(Tile(2, 3, 0), Tile(5, 3, 0)));
    // Both faces carry the same coordinates. They span a full 3 tiles although the shortened faces
    // measure 92 units instead of 96, so the pattern is squeezed slightly, not cut.
    ExpectFloats(MeshTexCoords(wall->GetWallMesh()), {0, 1, 3, 1, 0, 0, 3, 0, 0, 1, 3, 1, 0, 0, 3, 0}, "texture");
    // The cap closes the gap between the two faces at the top, from z 99 on the normal's side to z
    // 93.
    ExpectFloats(MeshPositions(wall->GetWallCapMesh()), {66, 97, 99, 158, 97, 99, 66, 97, 93, 158, 97, 93}, "cap");
}

TEST(BuildModeMesh, RecolouringReachesEveryPartAndThePreviewLeavesTheWorldWithItsMeshes)
{
    // The order of declaration matters: the scene takes the world's address, and the previews made
    // later are destroyed before both, while the group their meshes hang in still exists.
    test::PreviewWorld world;
    test::PreviewScene scene(&world);
    ::m3g::Group* visuals = world.GetVisuals();
    const int before = visuals->GetChildCount();
    auto preview = BuildModeMesh::CreateRoomMesh(Footprint(0, 0, 0, 2, 2), true, false, false);
    const auto pool = BuildModeMesh::CreatePoolMesh(Footprint(0, 4, 4, 2, 2), true, false, false);
    // Four room parts and three pool parts are hung by construction alone, with no separate call
    // to attach them.
    EXPECT_EQ(visuals->GetChildCount(), before + 7);
    EXPECT_EQ(preview->GetFloorMesh()->GetParent(), visuals);

    // Colour (10, 20, 30) with alpha 40 packs to 0x280A141E. The cap, white until now, takes it as
    // well.
    preview->SetColor(Color(10, 20, 30, 40));
    for (const ::m3g::Mesh* mesh : {preview->GetFloorMesh(), preview->GetOuterWallMesh(), preview->GetWallMesh(),
                                    preview->GetWallCapMesh()})
        EXPECT_EQ(PartColour(mesh), 0x280A141Eu);
    // Only the alpha changes, and it is cut down, not rounded: 0.5 * 255 = 127.5 becomes 127, or
    // 0x7F.
    preview->SetAlpha(0.5f);
    for (const ::m3g::Mesh* mesh : {preview->GetFloorMesh(), preview->GetWallCapMesh()})
        EXPECT_EQ(PartColour(mesh), 0x7F0A141Eu);

    // Destroying the room preview must take out its own four meshes and leave the pool's three
    // hanging.
    preview.reset();
    EXPECT_EQ(visuals->GetChildCount(), before + 3);
    // Holds only if the visuals group was empty at the start, since any child from before would
    // match none of the pool's meshes.
    for (int i = 0; i < visuals->GetChildCount(); ++i)
        EXPECT_TRUE(visuals->GetChild(i) == pool->GetPoolEdgeMesh() || visuals->GetChild(i) == pool->GetPoolCapMesh() ||
                    visuals->GetChild(i) == pool->GetPoolPaverMesh());
}

} // namespace
} // namespace qf::app
