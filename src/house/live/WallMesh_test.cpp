// The outer wall of a storey: which cells doors and windows mark, how cells
// gather into runs, and what each run writes (heights, texture rows, shades,
// grey inner corners).
#include "house/gen/mesh/WallMesh.h"

#include "house/gen/HGFacingColour3D.h"
#include "house/gen/OutlineGenerator.h"
#include "house/gen/mesh/MeshData.h"
#include "house/live/HouseTestSupport.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "worldgrid/Facing.h"

#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// An opaque grey as an engine colour.
constexpr uint32_t Grey(uint32_t level)
{
    // Writes one level into all three colour bytes, so the red and blue order makes no difference:
    // Grey(76) is 0xFF4C4C4C in either. The level must stay within 0 to 255, since a larger one
    // would spill into the byte above.
    return 0xFF000000u | level << 16 | level << 8 | level;
}

// One object to stand on a plan: its type name, its tile, and a Facing value that Plan turns into
// a rotation. The storey comes last and defaults to 0, so a case names it only to put the object
// elsewhere.
struct WallObject {
    const char* type;
    int x;
    int z;
    int facing;
    int floor = 0;
};

// The tests share one path: Plan draws a record, Outline takes its polygon, WallMesh cuts that
// polygon into runs for one storey, and Generate writes the runs into a MeshData sized from the
// mesh's own counts. SetUp has to register the object types first, because the plans place objects
// by those names.
class WallMeshTest : public test::HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        // Door and window types of the fixture's own, among them a double
        // window, which the shipped content has none of.
        test::ObjectsDatabaseBuilder types;
        // The concrete doors and windows name an abstract type as parent, while the chair has
        // none. It shares only the _DOUBLE ending with the double window, which lets a case show
        // that the ending alone does not make a window.
        types.AddType("OBJECT_ABSTRACT_DOOR");
        types.AddType("OBJECT_TEST_DOOR", "OBJECT_ABSTRACT_DOOR");
        types.AddType("OBJECT_ABSTRACT_WINDOW");
        types.AddType("OBJECT_TEST_WINDOW", "OBJECT_ABSTRACT_WINDOW");
        types.AddType("OBJECT_TEST_WINDOW_DOUBLE", "OBJECT_ABSTRACT_WINDOW");
        types.AddType("OBJECT_TEST_CHAIR_DOUBLE");
        // The image has to be written before Reload can read it, and both lines must name the same
        // file, wall_objects. As these are ASSERTs, a failure here keeps the test body from
        // running against a database without the types.
        ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("wall_objects", types.Image()));
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/updates/wall_objects.sb")));
    }

    // A house of the plan's rooms (rows grow along z, one letter a room,
    // the rectangle around its tiles; capitals on storey 0, small letters
    // on storey 1) and the objects.
    std::shared_ptr<HouseRecord> Plan(const std::vector<std::string>& plan, const std::vector<WallObject>& objects,
                                      int floors = 1)
    {
        std::shared_ptr<HouseRecord> record = NewRecord(floors);
        // Between 'Z' and 'a' the ASCII range holds punctuation, which isalpha filters out; the
        // '.' of an empty tile lies below 'A' and is not reached. The cast matters because isalpha
        // is undefined for negative char values.
        for (char letter = 'A'; letter <= 'z'; ++letter) {
            if (!std::isalpha(static_cast<unsigned char>(letter)))
                continue;
            // The bounds start inside out, so the first tile found sets all four of them. A letter
            // missing from the plan leaves x1 at -1, and no room is added for it.
            int x0 = 1 << 20, z0 = 1 << 20, x1 = -1, z1 = -1;
            for (int z = 0; z < int(plan.size()); ++z)
                for (int x = 0; x < int(plan[z].size()); ++x)
                    if (plan[z][x] == letter) {
                        x0 = std::min(x0, x);
                        z0 = std::min(z0, z);
                        x1 = std::max(x1, x);
                        z1 = std::max(z1, z);
                    }
            // Both bounds are inclusive, hence the + 1 in the sizes. For B in {"AAAA", "AAAA",
            // "BB..", "BB.."} the bounds are x 0 to 1 and z 2 to 3, giving a 2 x 2 room at (0,2).
            if (x1 >= 0)
                AddRoom(record, Footprint(std::isupper(static_cast<unsigned char>(letter)) ? 0 : 1, x0, z0,
                                          x1 - x0 + 1, z1 - z0 + 1));
        }
        // Objects go in after the rooms, so the rooms around them already exist in the record when
        // a door or window is placed.
        for (const WallObject& object : objects)
            record->AddObject(Symbol(object.type), Tile(object.x, object.z, object.floor),
                              Facing::FacingToRotation(object.facing));
        return record;
    }

    static Poly2 Outline(const std::shared_ptr<HouseRecord>& record)
    {
        const OutlineGenerator outline(record, false, false, true);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. With no outline the caller gets an empty polygon; with several it gets
        // the first, and the test has failed either way.
        EXPECT_EQ(outline.m_Outlines.size(), 1u);
        return outline.m_Outlines.empty() ? Poly2() : outline.m_Outlines[0];
    }
};

// Every edge as "(from x,from y) kind@first+length ...", edges joined by
// " | ", in vertex order.
std::string RunsText(const WallMesh& wall)
{
    // Lets a whole wall be compared as one string. "(0,0) 0@0+1 1@1+1 0@2+1" is the edge leaving
    // (0,0) with a plain cell, a door cell and another plain cell. In the expected texts kind 0 is
    // plain, 1 a door, 2 a window and 3 a double window.
    std::ostringstream text;
    const Poly2& outline = wall.m_Outline;
    for (unsigned int i = 0; i < outline.size(); ++i) {
        // Entry i of m_EdgeSections belongs to the edge that ends at vertex i, so the edge's start
        // is the vertex before it. For i = 0 that is the last vertex of the polygon.
        const Vector3 from = outline[outline.Prev(i)];
        text << (i ? " | " : "") << "(" << from.getX() << "," << from.getY() << ")";
        for (const WallMesh::SubSection& run : wall.m_EdgeSections[i])
            text << " " << run.m_Kind << "@" << run.m_First << "+" << run.m_Length;
    }
    return text.str();
}

// The first vertex a run writes, counting the runs before it.
uint32_t FirstVertexOf(const WallMesh& wall, unsigned int edge, size_t run)
{
    // Runs are written edge by edge in vertex order, 8 vertices for a run or 12 for a double
    // window. Edges before the wanted one count in full, the wanted one only up to the run. With
    // runs 0@0+2 | 0@0+1 3@1+2 0@3+1, run 2 of edge 1 starts at 8 + 8 + 12 = 28.
    uint32_t vertex = 0;
    for (unsigned int i = 0; i <= edge; ++i)
        for (size_t r = 0; r < wall.m_EdgeSections[i].size() && (i < edge || r < run); ++r)
            vertex += wall.m_EdgeSections[i][r].m_Kind == WallMesh::kDoubleWindow ? 12 : 8;
    return vertex;
}

// The index of the outline vertex at (x, y), where the edge ending there
// is `m_EdgeSections[index]`.
unsigned int VertexAt(const Poly2& outline, float x, float y)
{
    // Exact float comparison is enough here: the corners asked for are small whole tile numbers,
    // which floats hold exactly.
    for (unsigned int i = 0; i < outline.size(); ++i)
        if (outline[i].getX() == x && outline[i].getY() == y)
            return i;
    // Records the failure without stopping the test, then falls back to index 0, so the caller
    // goes on with the first edge instead of an index past the end.
    ADD_FAILURE() << "no vertex (" << x << "," << y << ")";
    return 0;
}

// Each case checks the cutting into runs and then the output. The counts follow from the runs: 8
// vertices and 18 indices for each, or 12 and 36 for a double window. The whole double window case
// has five ordinary runs and one double: 5 * 8 + 12 = 52 vertices and 5 * 18 + 36 = 126 indices.
TEST_F(WallMeshTest, DoorsAndWindowsMarkCellsAndCellsGatherIntoRuns)
{
    struct Case {
        const char* name;
        std::vector<std::string> plan;
        std::vector<WallObject> objects;
        // The expected RunsText. Cells count from the start of their edge, so on the edge from
        // (3,2) to (0,2) cell 0 is the tile at x = 2 and cell 1 the tile at x = 1.
        const char* runs;
        int vertices;
        int indices;
    };
    // Three tiles along x and two along z, so the outline has corners (0,0), (3,0), (3,2) and
    // (0,2); the outline's y is the plan's z.
    const std::vector<std::string> box = {"AAA", "AAA"};
    // In the last case the window at (2,1) facing +z has its front tile at (2,2), just outside the
    // inner corner. The edge from (4,2) reads that tile as its cell 1, and the edge leaving (2,2)
    // reads it again as its cell 0. That is why one window gives three double runs, and 5 * 8 + 3
    // * 12 = 76 vertices.
    const Case cases[] = {
        {"plain walls of a 3 x 2 room", box, {}, "(0,2) 0@0+2 | (0,0) 0@0+3 | (3,0) 0@0+2 | (3,2) 0@0+3", 32, 72},
        {"an outer door marks the cell of its tile",
         box,
         {{"OBJECT_TEST_DOOR", 1, 0, Facing::FACING_Z_NEG}},
         "(0,2) 0@0+2 | (0,0) 0@0+1 1@1+1 0@2+1 | (3,0) 0@0+2 | (3,2) 0@0+3",
         48,
         108},
        {"an outer door marks the cell of its front tile, read behind the cell on edges toward -x",
         box,
         {{"OBJECT_TEST_DOOR", 1, 1, Facing::FACING_Z_POS}},
         "(0,2) 0@0+2 | (0,0) 0@0+3 | (3,0) 0@0+2 | (3,2) 0@0+1 1@1+1 0@2+1",
         48,
         108},
        {"an inner door marks nothing",
         {"AABB", "AABB"},
         {{"OBJECT_TEST_DOOR", 1, 0, Facing::FACING_X_POS}},
         "(0,2) 0@0+2 | (0,0) 0@0+4 | (4,0) 0@0+2 | (4,2) 0@0+4",
         32,
         72},
        {"a door of another storey marks nothing",
         box,
         {{"OBJECT_TEST_DOOR", 1, 0, Facing::FACING_Z_NEG, 1}},
         "(0,2) 0@0+2 | (0,0) 0@0+3 | (3,0) 0@0+2 | (3,2) 0@0+3",
         32,
         72},
        {"two windows side by side are two runs",
         {"AAAA", "AAAA"},
         {{"OBJECT_TEST_WINDOW", 1, 0, Facing::FACING_Z_NEG}, {"OBJECT_TEST_WINDOW", 2, 0, Facing::FACING_Z_NEG}},
         "(0,2) 0@0+2 | (0,0) 0@0+1 2@1+1 2@2+1 0@3+1 | (4,0) 0@0+2 | (4,2) 0@0+4",
         56,
         126},
        {"a double window spans the tile beside its front: one run of two cells",
         {"AAAA", "AAAA"},
         {{"OBJECT_TEST_WINDOW_DOUBLE", 2, 0, Facing::FACING_Z_NEG}},
         "(0,2) 0@0+2 | (0,0) 0@0+1 3@1+2 0@3+1 | (4,0) 0@0+2 | (4,2) 0@0+4",
         52,
         126},
        {"a window in a corner tile marks both edges that read the tile",
         box,
         {{"OBJECT_TEST_WINDOW", 0, 0, Facing::FACING_Z_NEG}},
         "(0,2) 0@0+1 2@1+1 | (0,0) 2@0+1 0@1+2 | (3,0) 0@0+2 | (3,2) 0@0+3",
         48,
         108},
        {"an object that is neither door nor window marks nothing, whatever its name",
         box,
         {{"OBJECT_TEST_CHAIR_DOUBLE", 1, 0, Facing::FACING_Z_NEG}},
         "(0,2) 0@0+2 | (0,0) 0@0+3 | (3,0) 0@0+2 | (3,2) 0@0+3",
         32,
         72},
        {"the cells beside an inner corner are runs of their own; a double window cut there keeps two cells",
         {"AAAA", "AAAA", "BB..", "BB.."},
         {{"OBJECT_TEST_WINDOW_DOUBLE", 2, 1, Facing::FACING_Z_POS}},
         "(0,0) 0@0+4 | (4,0) 0@0+2 | (4,2) 3@0+1 3@1+1 | (2,2) 3@0+1 0@1+1 | (2,4) 0@0+2 | (0,4) 0@0+4",
         76,
         198},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<HouseRecord> record = Plan(c.plan, c.objects);
        const Poly2 outline = Outline(record);
        const WallMesh wall(record, 0, outline);
        EXPECT_EQ(RunsText(wall), c.runs);
        EXPECT_EQ(wall.m_NumVertices, c.vertices);
        EXPECT_EQ(wall.m_NumIndices, c.indices);
        EXPECT_TRUE(wall.m_Valid);
        EXPECT_EQ(wall.m_Floor, 0);
        // Plan makes one storey unless told otherwise, so storey 0 is also the top one here.
        EXPECT_TRUE(wall.m_IsTopFloor);

        // Generated into data of exactly its counts, it fills every array
        // and names only its own vertices.
        MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 |
                          MeshData::TYPE_COLOURS,
                      uint32_t(wall.m_NumVertices), uint32_t(wall.m_NumIndices), false, false);
        // The identity matrix keeps positions in the house's own units, which the later tests
        // compare directly.
        wall.Generate(data, Matrix4::identity(), 0);
        // The counters count single values: three floats for a position, two for a texture
        // coordinate pair, one word for a colour. Equality catches a run that writes too little as
        // well as one that writes more than it counted.
        EXPECT_EQ(data.m_PositionsWritten, 3 * data.m_VertexCount);
        EXPECT_EQ(data.m_TexCoords0Written, 2 * data.m_VertexCount);
        EXPECT_EQ(data.m_TexCoords1Written, 2 * data.m_VertexCount);
        EXPECT_EQ(data.m_ColoursWritten, data.m_VertexCount);
        EXPECT_EQ(data.m_IndicesWritten, data.m_IndexCount);
        for (uint32_t i = 0; i < data.m_IndexCount; ++i)
            EXPECT_LT(uint32_t(data.m_Indices[int32_t(i)]), data.m_VertexCount);
    }
}

// A plain room gives one run per edge, so shades can be checked for all four facings, and the
// positions, texture coordinates and indices on the first run. The cases vary the two conditions
// that change a shade: the top row is halved only on the top storey, and the foot is darkened only
// on the ground floor.
TEST_F(WallMeshTest, PlainRunsReachBelowTheGroundWithShadesByFacingAndStorey)
{
    // The 3 x 2 room: its first edge runs from (0,2) to (0,0), facing -x.
    struct Case {
        const char* name;
        int floors;
        int floor;
        // Height of the foot row. On the ground floor it reaches 3.2 below zero; on storey 1 it
        // sits at 96, exactly where the storey below ends.
        float bottom;
        // The shades are listed in edge order: -x, -z, +x, +z. Halves and three quarters round
        // down: 153 / 2 is 76, and 242 * 3 / 4 is 181.
        uint32_t top[4];
        uint32_t middle[4];
        uint32_t foot[4];
    };
    // Facing greys 153 (-x), 242 (-z), 216 (+x), 127 (+z); their half and
    // three-quarter shades.
    const Case cases[] = {
        {"the ground floor of a one-storey house", 1, 0, -3.2f, {Grey(76), Grey(121), Grey(108), Grey(63)},
         {Grey(153), Grey(242), Grey(216), Grey(127)}, {Grey(114), Grey(181), Grey(162), Grey(95)}},
        {"the ground floor under another storey", 2, 0, -3.2f, {Grey(153), Grey(242), Grey(216), Grey(127)},
         {Grey(153), Grey(242), Grey(216), Grey(127)}, {Grey(114), Grey(181), Grey(162), Grey(95)}},
        {"the top storey above the ground", 2, 1, 96.0f, {Grey(76), Grey(121), Grey(108), Grey(63)},
         {Grey(153), Grey(242), Grey(216), Grey(127)}, {Grey(153), Grey(242), Grey(216), Grey(127)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capital letters put the room on storey 0 even when the record has two. The mesh of
        // storey 1 is built from that same outline, so the cases differ only in storey numbers.
        const std::shared_ptr<HouseRecord> record = Plan({"AAA", "AAA"}, {}, c.floors);
        const WallMesh wall(record, c.floor, Outline(record));
        EXPECT_EQ(wall.m_IsTopFloor, c.floor == c.floors - 1);
        MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 |
                          MeshData::TYPE_COLOURS,
                      uint32_t(wall.m_NumVertices), uint32_t(wall.m_NumIndices), false, false);
        wall.Generate(data, Matrix4::identity(), 0);
        // Four edges of one run each, 8 vertices a run. It is fatal because the loops below index
        // the arrays on that assumption.
        ASSERT_EQ(data.m_VertexCount, 32u);
        for (int edge = 0; edge < 4; ++edge)
            for (int v = 0; v < 8; ++v) {
                const uint32_t colour = data.m_Colours[8 * edge + v];
                // Vertices come in rows of two from the top down: 0 and 1 are the top, 2 to 5 the
                // lintel and sill rows, which share the full shade, and 6 and 7 the foot.
                EXPECT_EQ(colour, v < 2 ? c.top[edge] : v < 6 ? c.middle[edge] : c.foot[edge]) << edge << " " << v;
            }

        // The first run, (0,2) to (0,0): start and end columns at the top,
        // lintel, sill and foot; the surface repeats every three cells, the
        // plain wall shows no overlay.
        const float y0 = 96.0f * float(c.floor);
        // A storey is 96 high, with the lintel row at half of that and the sill at 0.15 of it,
        // 14.4. On storey 1 the rows lie at 192, 144, 110.4 and 96.
        const float heights[4] = {y0 + 96.0f, y0 + 48.0f, y0 + 14.4f, c.bottom};
        // The texture row is the height within the storey divided by 96: 48 / 96 = 0.5 and 14.4 /
        // 96 = 0.15. The foot takes 0 even on the ground floor, where it lies below the storey's
        // base.
        const float rows[4] = {1.0f, 0.5f, 0.15f, 0.0f};
        for (int v = 0; v < 8; ++v) {
            SCOPED_TRACE(v);
            EXPECT_FLOAT_EQ(data.m_Positions[3 * v], 0.0f);
            EXPECT_FLOAT_EQ(data.m_Positions[3 * v + 1], heights[v / 2]);
            // Even vertices stand at the edge's start and odd ones at its end. A tile is 32 units,
            // so the start at z = 2 becomes 64.
            EXPECT_FLOAT_EQ(data.m_Positions[3 * v + 2], v % 2 == 0 ? 64.0f : 0.0f);
            // Two cells of a surface that repeats every three give 2 / 3 at the end column.
            EXPECT_FLOAT_EQ(data.m_TexCoords0[2 * v], v % 2 == 0 ? 0.0f : 2.0f / 3.0f);
            EXPECT_FLOAT_EQ(data.m_TexCoords0[2 * v + 1], rows[v / 2]);
            EXPECT_EQ(data.m_TexCoords1[2 * v], 0.0f);
            EXPECT_EQ(data.m_TexCoords1[2 * v + 1], 0.0f);
        }
        // Three bands of two triangles between the four rows. In each band the diagonal joins the
        // upper end vertex to the lower start vertex, such as 1 to 2 in the top band.
        const int indices[18] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(data.m_Indices[i], indices[i]);
        // The second run's indices follow its own vertices.
        EXPECT_EQ(data.m_Indices[18], 8);
    }
}

// One L-shaped house holds a door, a window and an inner corner at (2,2). The table checks overlay
// coordinates and shades of four chosen runs, and the last part checks the triangles of the run
// that starts at the corner.
TEST_F(WallMeshTest, DoorsWindowsAndInnerCornersWriteTheirColumnsAndShades)
{
    const std::shared_ptr<HouseRecord> record = Plan({"AAAA", "AAAA", "BB..", "BB.."},
                                                     {{"OBJECT_TEST_DOOR", 1, 0, Facing::FACING_Z_NEG},
                                                      {"OBJECT_TEST_WINDOW", 2, 0, Facing::FACING_Z_NEG}});
    const Poly2 outline = Outline(record);
    const WallMesh wall(record, 0, outline);
    // Both cells beside the inner corner (2,2) stand alone.
    EXPECT_EQ(RunsText(wall), "(0,0) 0@0+1 1@1+1 2@2+1 0@3+1 | (4,0) 0@0+2 | (4,2) 0@0+1 0@1+1 | "
                              "(2,2) 0@0+1 0@1+1 | (2,4) 0@0+2 | (0,4) 0@0+4");
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 |
                      MeshData::TYPE_COLOURS,
                  uint32_t(wall.m_NumVertices), uint32_t(wall.m_NumIndices), false, false);
    wall.Generate(data, Matrix4::identity(), 0);

    struct Column {
        // Overlay coordinates. The overlay is split into thirds across: a window uses 1/3 to 2/3
        // and a door 2/3 to 1, with the same rows as the surface. Plain runs hold both coordinates
        // at 0.
        float u1;
        float v1;
        uint32_t colour;
    };
    struct Case {
        const char* name;
        // The vertex where the edge ends, not where it starts: (4,0) names the edge from (0,0),
        // whose run 1 is the door and run 2 the window.
        float x;
        float y;
        size_t run;
        // Start (even) and end (odd) vertices, top to foot.
        Column columns[8];
    };
    // The bottom edge faces -z: grey 242, half 121, three-quarter 181.
    const Case cases[] = {
        {"a ground-floor door keeps its full shade at the foot",
         4.0f,
         0.0f,
         1,
         {{2.0f / 3.0f, 1.0f, Grey(121)},
          {1.0f, 1.0f, Grey(121)},
          {2.0f / 3.0f, 0.5f, Grey(242)},
          {1.0f, 0.5f, Grey(242)},
          {2.0f / 3.0f, 0.15f, Grey(242)},
          {1.0f, 0.15f, Grey(242)},
          {2.0f / 3.0f, 0.0f, Grey(242)},
          {1.0f, 0.0f, Grey(242)}}},
        {"a window takes the middle overlay column",
         4.0f,
         0.0f,
         2,
         {{1.0f / 3.0f, 1.0f, Grey(121)},
          {2.0f / 3.0f, 1.0f, Grey(121)},
          {1.0f / 3.0f, 0.5f, Grey(242)},
          {2.0f / 3.0f, 0.5f, Grey(242)},
          {1.0f / 3.0f, 0.15f, Grey(242)},
          {2.0f / 3.0f, 0.15f, Grey(242)},
          {1.0f / 3.0f, 0.0f, Grey(181)},
          {2.0f / 3.0f, 0.0f, Grey(181)}}},
        // (2,2) to (2,4) faces +x: grey 216, half 108, three-quarter 162.
        {"the column at an inner corner is grey, darker only where the top shade is",
         2.0f,
         4.0f,
         0,
         {{0.0f, 0.0f, Grey(108)},
          {0.0f, 0.0f, Grey(108)},
          {0.0f, 0.0f, 0xFF888888u},
          {0.0f, 0.0f, Grey(216)},
          {0.0f, 0.0f, 0xFF888888u},
          {0.0f, 0.0f, Grey(216)},
          {0.0f, 0.0f, 0xFF888888u},
          {0.0f, 0.0f, Grey(162)}}},
        // (4,2) to (2,2) faces +z: grey 127, half 63, three-quarter 95.
        {"the end column at an inner corner is grey, darker where the top and foot shades are",
         2.0f,
         2.0f,
         1,
         {{0.0f, 0.0f, Grey(63)},
          {0.0f, 0.0f, Grey(63)},
          {0.0f, 0.0f, Grey(127)},
          {0.0f, 0.0f, 0xFF888888u},
          {0.0f, 0.0f, Grey(127)},
          {0.0f, 0.0f, 0xFF888888u},
          {0.0f, 0.0f, Grey(95)},
          {0.0f, 0.0f, Grey(95)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned int edge = VertexAt(outline, c.x, c.y);
        // Fatal, because the run number is used next to find vertices; a wall cut differently
        // would otherwise be compared at the wrong place.
        ASSERT_LT(c.run, wall.m_EdgeSections[edge].size());
        const uint32_t first = FirstVertexOf(wall, edge, c.run);
        for (uint32_t v = 0; v < 8; ++v) {
            SCOPED_TRACE(v);
            EXPECT_FLOAT_EQ(data.m_TexCoords1[2 * (first + v)], c.columns[v].u1);
            EXPECT_FLOAT_EQ(data.m_TexCoords1[2 * (first + v) + 1], c.columns[v].v1);
            EXPECT_EQ(data.m_Colours[first + v], c.columns[v].colour);
        }
    }

    // The run starting at the inner corner splits its top band along the
    // other diagonal; the rest keeps the usual pattern.
    const unsigned int corner = VertexAt(outline, 2.0f, 4.0f);
    // Indices before the corner's edge, counted as FirstVertexOf counts vertices but with 18 a run
    // or 36 for a double window. Here 4 + 1 + 2 runs come first, so the edge starts at index 126
    // and, at 8 vertices a run, at vertex 56.
    uint32_t index = 0;
    for (unsigned int i = 0; i < corner; ++i)
        for (const WallMesh::SubSection& run : wall.m_EdgeSections[i])
            index += run.m_Kind == WallMesh::kDoubleWindow ? 36 : 18;
    const uint32_t first = FirstVertexOf(wall, corner, 0);
    // Only the first six entries differ from the usual pattern: the top diagonal joins 0 to 3
    // instead of 1 to 2. The corner-grey vertex 2 then belongs to one triangle of that band rather
    // than both.
    const int pattern[18] = {0, 1, 3, 0, 3, 2, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(data.m_Indices[int32_t(index) + i], int(first) + pattern[i]) << i;
}

// A double window run has three columns in each of its four rows, start, middle and end, so the
// layout is v / 3 for the row and v % 3 for the column. The second case covers a run that begins
// one cell before an inner corner and yet spans two.
TEST_F(WallMeshTest, DoubleWindowRunsWriteTwelveVerticesOverTwoCells)
{
    struct Case {
        const char* name;
        std::vector<std::string> plan;
        WallObject window;
        // As in the test above, the point is where the edge ends.
        float x;
        float y;
        size_t run;
        // The x of the three columns; z is the edge's.
        float columns[3];
        float z;
        // Surface coordinates go by cell number along the edge, a third for each cell. Both runs
        // start at cell 1, so they go from 1/3 through 2/3 to 1.
        float u0[3];
    };
    // In the cut case the edge goes from x = 4 to x = 2. Its run 1 starts at tile coordinate 3, or
    // 96, passes the corner at 64 and ends at 32, one cell beyond the edge.
    const Case cases[] = {
        {"a whole double window", {"AAAA", "AAAA"}, {"OBJECT_TEST_WINDOW_DOUBLE", 2, 0, Facing::FACING_Z_NEG}, 4.0f,
         0.0f, 1, {32.0f, 64.0f, 96.0f}, 0.0f, {1.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
        {"the half cut off at an inner corner still spans two cells",
         {"AAAA", "AAAA", "BB..", "BB.."},
         {"OBJECT_TEST_WINDOW_DOUBLE", 2, 1, Facing::FACING_Z_POS},
         2.0f,
         2.0f,
         1,
         {96.0f, 64.0f, 32.0f},
         64.0f,
         {1.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<HouseRecord> record = Plan(c.plan, {c.window});
        const Poly2 outline = Outline(record);
        const WallMesh wall(record, 0, outline);
        MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 |
                          MeshData::TYPE_COLOURS,
                      uint32_t(wall.m_NumVertices), uint32_t(wall.m_NumIndices), false, false);
        wall.Generate(data, Matrix4::identity(), 0);
        const unsigned int edge = VertexAt(outline, c.x, c.y);
        ASSERT_LT(c.run, wall.m_EdgeSections[edge].size());
        // The checks below read twelve vertices in three columns, which holds only for this kind.
        ASSERT_EQ(wall.m_EdgeSections[edge][c.run].m_Kind, WallMesh::kDoubleWindow);
        const uint32_t first = FirstVertexOf(wall, edge, c.run);
        const float heights[4] = {96.0f, 48.0f, 14.4f, -3.2f};
        const float rows[4] = {1.0f, 0.5f, 0.15f, 0.0f};
        // The overlay goes from 1/3 to 0 and back to 1/3, so the two halves mirror each other
        // about the middle column.
        const float overlay[3] = {1.0f / 3.0f, 0.0f, 1.0f / 3.0f};
        // Facing -z (242) on the ground floor of a one-storey house, or +z (127).
        const uint32_t grey = c.y == 0.0f ? 242 : 127;
        // One shade covers a whole row. Unlike a plain run, the cut window expects no corner grey,
        // although its middle column stands on the inner corner. Multiplying before dividing keeps
        // the integer result: 127 * 3 / 4 is 95.
        const uint32_t shades[4] = {Grey(grey / 2), Grey(grey), Grey(grey), Grey(grey * 3 / 4)};
        for (uint32_t v = 0; v < 12; ++v) {
            SCOPED_TRACE(v);
            // Vertex 7, for example, is row 2, the sill, and column 1, the middle.
            const uint32_t row = v / 3;
            const uint32_t column = v % 3;
            EXPECT_FLOAT_EQ(data.m_Positions[3 * (first + v)], c.columns[column]);
            EXPECT_FLOAT_EQ(data.m_Positions[3 * (first + v) + 1], heights[row]);
            EXPECT_FLOAT_EQ(data.m_Positions[3 * (first + v) + 2], c.z);
            EXPECT_FLOAT_EQ(data.m_TexCoords0[2 * (first + v)], c.u0[column]);
            EXPECT_FLOAT_EQ(data.m_TexCoords0[2 * (first + v) + 1], rows[row]);
            EXPECT_FLOAT_EQ(data.m_TexCoords1[2 * (first + v)], overlay[column]);
            EXPECT_FLOAT_EQ(data.m_TexCoords1[2 * (first + v) + 1], rows[row]);
            EXPECT_EQ(data.m_Colours[first + v], shades[row]);
        }
    }
}

// Covers the limits of both stages. The constructor answers an outline that is too long, or too
// small to hold a cell, with m_Valid false; Generate answers data that does not fit by writing
// nothing.
TEST_F(WallMeshTest, WallsNoLotCouldHoldAreInvalidAndShortDataIsLeftAlone)
{
    // A damaged record's room 100,000 tiles long: no wall rather than a walk
    // over every cell.
    const std::shared_ptr<HouseRecord> record = NewRecord();
    AddRoom(record, Footprint(0, 0, 0, 100000, 2));
    const WallMesh huge(record, 0, Outline(record));
    EXPECT_FALSE(huge.m_Valid);
    // The counts are zero as well, so data sized from an invalid wall has no vertices or indices.
    EXPECT_EQ(huge.m_NumVertices, 0);
    EXPECT_EQ(huge.m_NumIndices, 0);

    // A polygon whose edges are all shorter than half a tile has no cells.
    Poly2 tiny;
    // The edges are 0.2, 0.2 and about 0.28 tiles long, so none of them rounds up to a cell.
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {0.2f, 0.0f}, {0.2f, 0.2f}})
        tiny.push_back(Vector3(x, y, 0.0f));
    EXPECT_FALSE(WallMesh(record, 0, tiny).m_Valid);

    // Repeated and collinear corners give their edges' cells and nothing
    // more: the zero-length edges none.
    Poly2 repeated;
    // (0,0) and (3,0) each appear twice, giving two zero-length edges, and (2,0) lies in the
    // middle of a straight side.
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {0.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.0f}, {3.0f, 0.0f},
                               {3.0f, 2.0f}, {0.0f, 2.0f}})
        repeated.push_back(Vector3(x, y, 0.0f));
    const WallMesh degenerate(record, 0, repeated);
    EXPECT_TRUE(degenerate.m_Valid);
    int cells = 0;
    for (const std::vector<WallMesh::SubSection>& runs : degenerate.m_EdgeSections)
        for (const WallMesh::SubSection& run : runs)
            cells += run.m_Length;
    // In vertex order, starting with the closing edge from (0,2) to (0,0): 2 + 0 + 2 + 1 + 0 + 2 +
    // 3 = 10, the perimeter of a 3 x 2 room.
    EXPECT_EQ(cells, 10);

    // Data a vertex short, or without the overlay's coordinates, gets nothing.
    const std::shared_ptr<HouseRecord> box = Plan({"AAA", "AAA"}, {});
    const WallMesh wall(box, 0, Outline(box));
    // Room for 31 of the 32 vertices, with the indices and the set of arrays complete, so only the
    // vertex count can be the reason to refuse.
    MeshData shortData(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 |
                        MeshData::TYPE_COLOURS,
                    uint32_t(wall.m_NumVertices) - 1, uint32_t(wall.m_NumIndices), false, false);
    wall.Generate(shortData, Matrix4::identity(), 0);
    // Here the counts are right and only the second set of texture coordinates is missing.
    MeshData oneTexture(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS,
                        uint32_t(wall.m_NumVertices), uint32_t(wall.m_NumIndices), false, false);
    wall.Generate(oneTexture, Matrix4::identity(), 0);
    for (const MeshData* data : {&shortData, &oneTexture}) {
        // Zero in all three counters means the fit is checked before the first write; stopping
        // halfway would leave some values behind.
        EXPECT_EQ(data->m_PositionsWritten, 0u);
        EXPECT_EQ(data->m_ColoursWritten, 0u);
        EXPECT_EQ(data->m_IndicesWritten, 0u);
    }
}

} // namespace
} // namespace qf::app
