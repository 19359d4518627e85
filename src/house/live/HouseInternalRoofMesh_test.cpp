// The interior roof: one face per skeleton face over the rooms' eaves,
// batched under the roof surface's texture, shown and tinted as a whole, and
// its world-space triangles and boxes for the debug drawing.
#include "house/live/HouseInternalRoofMesh.h"

#include "house/CameraRay.h"
#include "house/gen/HGFacingColour3D.h"
#include "house/gen/mesh/Roof.h"
#include "house/live/HouseTestSupport.h"
#include "qf/debug/DebugGraphics.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/RendererTestSupport.h"

#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"

#include <algorithm>
#include <cmath>

namespace qf::app {
namespace {

using Vectormath::Aos::Vector3;

// Names as the roof builds them from the surface table: "texture_", the surface's texture, then
// ".m3g".
constexpr const char* kSlate = "texture_roof_slate.m3g";
constexpr const char* kRedTile = "texture_roof_tile_red.m3g";

class HouseInternalRoofMeshTest : public test::HouseTest {
protected:
    // The recording renderer is a member of this fixture and goes away with it, so the global
    // pointer is put back first. The earlier renderer was remembered when the fixture was
    // constructed, before a test body could replace it.
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(m_RendererBefore);
        test::HouseTest::TearDown();
    }

    // Names a surface that is in the table, so the batch can be looked up under the slate texture.
    // The rooms are added in the order given.
    std::shared_ptr<HouseRecord> RoofRecord(std::initializer_list<Footprint> rooms)
    {
        std::shared_ptr<HouseRecord> record = NewRecord();
        record->SetRoofSurface(Symbol("SURFACE_ROOF_SLATE"));
        for (const Footprint& room : rooms)
            AddRoom(record, room);
        return record;
    }

    // Every per-face list holds one entry per roof face.
    static void ExpectOneEntryPerFace(const HouseInternalRoofMesh& roof, size_t faces)
    {
        // The lists are read with a shared index, so a length that differs in one of them would
        // pair a face with another face's submesh, triangles or box.
        EXPECT_EQ(roof.GetRoofMeshes().size(), faces);
        EXPECT_EQ(roof.GetSubmeshes().size(), faces);
        EXPECT_EQ(roof.GetTriangles().size(), faces);
        EXPECT_EQ(roof.GetBoundsMin().size(), faces);
        EXPECT_EQ(roof.GetBoundsMax().size(), faces);
    }

    ::m3g::test::RecordingRenderer m_Renderer;
    ::m3g::Renderer* m_RendererBefore = ::m3g::Renderer::GetApplicationRenderer();
};

TEST_F(HouseInternalRoofMeshTest, AFourByTwoRoomGetsFourFacesOverItsEavesInOneBatch)
{
    HouseInternalRoofMesh roof;
    EXPECT_FALSE(roof.m_Shown);
    roof.Refresh(RoofRecord({Footprint(0, 0, 0, 4, 2)}));

    ExpectOneEntryPerFace(roof, 4);
    EXPECT_EQ(roof.GetTextureName(), kSlate);
    const MeshBatcher::MeshPointer batch = roof.GetBatcher().GetMesh(kSlate);
    ASSERT_TRUE(batch);
    // Each face is a submesh of its own inside a single mesh, which is what lets faces be shown
    // and coloured separately while sharing a texture.
    EXPECT_EQ(batch->GetSubmeshCount(), 4);
    // The room grown by half a tile: 5 x 3 tiles from (-0.5, -0.5); the
    // ridge 1.5 tiles in from the long eaves.
    Vector3 low(1e9f), high(-1e9f);
    // Sums the triangles as seen from above. Bounds alone would not notice a gap or an overlap
    // between faces; the total area does.
    float planArea = 0.0f;
    for (size_t face = 0; face < 4; ++face) {
        EXPECT_TRUE(roof.GetRoofMeshes()[face]->m_Valid);
        EXPECT_EQ(roof.GetSubmeshes()[face]->GetParentMesh(), batch.get());
        low = minPerElem(low, roof.GetBoundsMin()[face]);
        high = maxPerElem(high, roof.GetBoundsMax()[face]);
        const std::vector<Vector3>& t = roof.GetTriangles()[face];
        ASSERT_EQ(t.size() % 3, 0u);
        for (size_t i = 0; i < t.size(); i += 3) {
            const Vector3 a = t[i + 1] - t[i], b = t[i + 2] - t[i];
            // Half the cross product of two edges, using x and z and leaving out the height, so
            // the slope does not enlarge the area. The absolute value makes the winding
            // irrelevant.
            planArea += std::fabs(a.getX() * b.getZ() - a.getZ() * b.getX()) * 0.5f;
        }
    }
    // Half a tile of eaves on each side: -0.5 x 32 = -16, 4.5 x 32 = 144 and 2.5 x 32 = 80.
    EXPECT_FLOAT_EQ(low.getX(), -16.0f);
    EXPECT_FLOAT_EQ(low.getZ(), -16.0f);
    EXPECT_FLOAT_EQ(high.getX(), 144.0f);
    EXPECT_FLOAT_EQ(high.getZ(), 80.0f);
    EXPECT_FLOAT_EQ(low.getY(), 96.0f);
    // The short side is 3 tiles with the eaves, so the ridge is 1.5 tiles in and rises 32 above
    // the eaves, to about 128.
    EXPECT_NEAR(high.getY(), 96.0f + 21.333334f * 1.5f, 1e-3f);
    // 5 x 3 tiles of 32 x 32 make 15360 square units.
    EXPECT_NEAR(planArea, 5.0f * 3.0f * 32.0f * 32.0f, 1e-2f);
}

TEST_F(HouseInternalRoofMeshTest, EachRefreshLeavesOneEntryPerCurrentFaceAndNoRoomsNoRoof)
{
    struct Case {
        const char* what;
        std::vector<Footprint> rooms;
        size_t faces;
    };
    // The order matters, because one roof object goes through all the rows. Repeating the first
    // house would give 8 faces if the old ones stayed, and the empty house comes after the L so
    // that there is something to remove.
    const Case cases[] = {
        {"one room", {Footprint(0, 0, 0, 4, 2)}, 4},
        {"the same again", {Footprint(0, 0, 0, 4, 2)}, 4},
        // An L of two rooms: six eaves, six faces.
        {"an L", {Footprint(0, 0, 0, 4, 2), Footprint(0, 0, 2, 2, 3)}, 6},
        {"no rooms", {}, 0},
    };
    HouseInternalRoofMesh roof;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<HouseRecord> record = NewRecord();
        record->SetRoofSurface(Symbol("SURFACE_ROOF_SLATE"));
        for (const Footprint& room : c.rooms)
            AddRoom(record, room);
        roof.Refresh(record);
        ExpectOneEntryPerFace(roof, c.faces);
        const MeshBatcher::MeshPointer batch = roof.GetBatcher().GetMesh(kSlate);
        // Without rooms there is no mesh for the texture at all, so a null batch counts as zero
        // faces.
        EXPECT_EQ(batch ? size_t(batch->GetSubmeshCount()) : 0u, c.faces);
    }
    // A missing record empties the roof just as a house without rooms does.
    roof.Refresh(nullptr);
    ExpectOneEntryPerFace(roof, 0);
}

TEST_F(HouseInternalRoofMeshTest, RepaintMovesTheWholeBatchOnlyToAnotherKnownTexture)
{
    HouseInternalRoofMesh roof;
    roof.Refresh(RoofRecord({Footprint(0, 0, 0, 4, 2)}));
    const MeshBatcher::MeshPointer before = roof.GetBatcher().GetMesh(kSlate);
    ASSERT_TRUE(before);

    struct Step {
        const char* surface;
        const char* texture;
    };
    // The steps build on each other. Slate on slate changes nothing, the unknown surface must not
    // fall back to another texture, and the last step really moves the batch.
    const Step steps[] = {
        {"SURFACE_ROOF_SLATE", kSlate},
        {"SURFACE_NOT_IN_THE_TABLE", kSlate},
        {"SURFACE_ROOF_TILE_RED", kRedTile},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.surface);
        roof.Repaint(Symbol(step.surface));
        EXPECT_EQ(roof.GetTextureName(), step.texture);
        const MeshBatcher::MeshPointer batch = roof.GetBatcher().GetMesh(step.texture);
        ASSERT_TRUE(batch);
        EXPECT_EQ(batch->GetSubmeshCount(), 4);
        // The roof keeps the submesh pointers it got when it was built, so after the move they
        // have to name the new mesh as their parent; later tinting reaches the mesh through them.
        for (const MeshBatcher::SubmeshPointer& submesh : roof.GetSubmeshes())
            EXPECT_EQ(submesh->GetParentMesh(), batch.get());
    }
    // The old texture must not keep a mesh, or the roof would be batched twice.
    EXPECT_FALSE(roof.GetBatcher().GetMesh(kSlate));
    // A refresh takes the record's surface again.
    roof.Refresh(RoofRecord({Footprint(0, 0, 0, 4, 2)}));
    EXPECT_TRUE(roof.GetBatcher().GetMesh(kSlate)) << "the record still names slate";
}

TEST_F(HouseInternalRoofMeshTest, TheShownFlagGatesDrawingAndEveryFacesVisibility)
{
    ::m3g::Renderer::SetApplicationRenderer(&m_Renderer);
    HouseInternalRoofMesh roof;
    roof.Refresh(RoofRecord({Footprint(0, 0, 0, 4, 2)}));
    // Goes both ways, so that hiding is tested after showing and not just as the state at
    // creation.
    for (const bool shown : {false, true, false}) {
        SCOPED_TRACE(shown);
        roof.m_Shown = shown;
        // Needed after each change of the flag, since this call passes it on to the submeshes. The
        // rays play no part, so an empty list will do.
        roof.UpdateCameraPos({}, 0);
        for (const MeshBatcher::SubmeshPointer& submesh : roof.GetSubmeshes())
            EXPECT_EQ(submesh->IsVisible(), shown);
        ::m3g::RenderNodeList list;
        roof.OnRender(list);
        // Drawing is gated by the flag itself: hidden, the roof adds nothing to the list.
        EXPECT_EQ(list.empty(), !shown);
    }
}

TEST_F(HouseInternalRoofMeshTest, TintGivesEachFaceItsFacingGreyAndTheMeshTheColour)
{
    HouseInternalRoofMesh roof;
    roof.Refresh(RoofRecord({Footprint(0, 0, 0, 4, 2)}));
    roof.ApplyDayNightTint(0xFF336699u);
    const MeshBatcher::MeshPointer batch = roof.GetBatcher().GetMesh(kSlate);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->GetColor(), 0xFF336699u);
    std::set<uint32_t> greys;
    for (size_t face = 0; face < roof.GetSubmeshes().size(); ++face) {
        const RoofMesh& mesh = *roof.GetRoofMeshes()[face];
        // The outward direction is the first edge turned by a quarter in plan, (x, y) to (y, -x):
        // an edge along (1, 0) faces (0, -1).
        const Vector3 along = mesh.m_Outline.ToNext(0);
        const uint32_t expected = HGFacingColour(Vector3(along.getY(), -along.getX(), 0.0f), 0);
        uint32_t* colours = nullptr;
        uint32_t count = 0;
        // The lookup is not const because it hands out a writable pointer, while the roof exposes
        // its batcher as const. The test just reads through it.
        const_cast<MeshBatcher&>(roof.GetBatcher()).GetVertexColours(roof.GetSubmeshes()[face], kSlate, colours, count);
        ASSERT_EQ(count, uint32_t(mesh.m_NumVertices));
        // A face is flat, so one grey holds for all its vertices; a second value would mean that
        // colours had spilled over from a neighbouring face.
        EXPECT_TRUE(std::all_of(colours, colours + count, [expected](uint32_t c) { return c == expected; }));
        greys.insert(expected);
    }
    // Holds because the four sides of a rectangle face four different ways. Equal greys would let
    // a mix-up between faces pass unseen.
    EXPECT_EQ(greys.size(), 4u) << "four facings, four greys";
}

TEST_F(HouseInternalRoofMeshTest, DebugDrawingGivesTriangleEdgesInGreenAndFaceBoxesInYellow)
{
    HouseInternalRoofMesh roof;
    roof.Refresh(RoofRecord({Footprint(0, 0, 0, 4, 2)}));
    debug::DebugGraphics graphics;
    roof.DebugDraw(graphics);
    // A triangle has as many edges as corners, so each list adds its own length in lines, and each
    // box adds its 12 edges.
    size_t expectedLines = 0;
    for (const std::vector<Vector3>& triangles : roof.GetTriangles())
        expectedLines += triangles.size() + 12;
    ASSERT_EQ(graphics.m_Lines.size(), expectedLines);
    // Face 0: its triangles' edges, then its box.
    const std::vector<Vector3>& first = roof.GetTriangles()[0];
    for (size_t i = 0; i < first.size(); ++i) {
        const debug::DebugGraphics::Line& line = graphics.m_Lines[i];
        EXPECT_EQ(line.m_Colour.GetARGB(), Color::GREEN.GetARGB());
        const Vector3& from = first[i];
        // The third corner leads back to the first of its triangle: i = 2 goes to 0 and i = 5 to
        // 3, the others to the next point.
        const Vector3& to = first[i % 3 == 2 ? i - 2 : i + 1];
        EXPECT_EQ(line.m_Start.getXYZ().getX(), from.getX());
        EXPECT_EQ(line.m_Start.getXYZ().getY(), from.getY());
        EXPECT_EQ(line.m_End.getXYZ().getZ(), to.getZ());
    }
    for (size_t i = first.size(); i < first.size() + 12; ++i)
        EXPECT_EQ(graphics.m_Lines[i].m_Colour.GetARGB(), Color::YELLOW.GetARGB());

    // A roof that was never refreshed has no faces, so not even an empty box may be drawn.
    HouseInternalRoofMesh empty;
    debug::DebugGraphics none;
    empty.DebugDraw(none);
    EXPECT_TRUE(none.m_Lines.empty());
}

} // namespace
} // namespace qf::app
