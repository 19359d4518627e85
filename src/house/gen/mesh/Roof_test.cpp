// Roof faces: the rows, quads and tiles of hip faces, the vertices they
// write into mesh data, several faces in one data, and the facing tint.
#include "house/gen/mesh/Roof.h"
#include "house/gen/PlanPolygonTestSupport.h"

#include "house/gen/mesh/MeshData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// "L<level> [start,end] q<quads> <widens start><widens end> <open start><open end>:
// <type>x<length> ..." per row.
std::string RoofRows(const RoofMesh& roof)
{
    // The rows appear in the order the constructor added them, so a mismatch can come from a
    // changed edge walk as well as from a wrong level.
    std::ostringstream text;
    for (const RoofMesh::Row& row : roof.m_Rows) {
        // The stream position is 0 until something is written, so the separator falls between rows
        // only and a roof without rows gives an empty string.
        text << (text.tellp() > 0 ? "; " : "") << "L" << row.m_Level << " [" << row.m_Start << "," << row.m_End
             << "] q" << row.m_QuadCount << " " << row.m_StartWidens << row.m_EndWidens << " " << row.m_StartOpen
             << row.m_EndOpen << ":";
        // The cell where the next run must begin. Runs are stored as a first cell and a length, so
        // the two can disagree without this check.
        int32_t next = 0;
        for (const RoofMesh::Row::SubSection& run : row.m_Sections) {
            EXPECT_EQ(run.m_First, next) << "runs cover the cells without gaps";
            next += run.m_Length;
            text << " " << run.m_TileType << "x" << run.m_Length;
        }
        // A row with no runs compares 0 with 0 and passes here. If it had cells after all, its q
        // value in the text would give it away.
        EXPECT_EQ(next, row.m_Sections.empty() ? 0 : row.m_QuadCount);
    }
    return text.str();
}

std::unique_ptr<MeshData> RoofData(uint32_t vertices, uint32_t indices)
{
    // These are the three arrays Generate insists on; with one of them absent it writes nothing.
    // The counts are the exact capacity, so tests that pass a face's own counts also prove that a
    // face fills its data to the last element.
    return std::make_unique<MeshData>(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS,
                                      vertices, indices, false, false);
}

// The hip faces of the 4 x 2 rectangle and of the L (0,0) (4,0) (4,2)
// (2,2) (2,4) (0,4), as the skeleton cuts them.
const Poly2 kLongSide = test::PlanPolygon({{0, 0}, {4, 0}, {3, 1}, {1, 1}});
// The eave runs along +y, which becomes +z in the mesh, and both other edges lean inward over it,
// so the rows shrink to a point at (3, 1).
const Poly2 kEnd = test::PlanPolygon({{4, 0}, {4, 2}, {3, 1}});
// The eave runs towards -x. The edge from (2, 2) to (1, 1) continues in that direction while it
// climbs, so each row ends one cell later than the row below.
const Poly2 kValleyEnd = test::PlanPolygon({{4, 2}, {2, 2}, {1, 1}, {3, 1}});
// The last edge comes down from (1, 1) to (2, 2) along the eave's direction, so the upper row
// starts before the anchor, at grid position -1. Positions are therefore signed.
const Poly2 kValleyStart = test::PlanPolygon({{2, 2}, {2, 4}, {1, 3}, {1, 1}});
// The long side's shape turned to another eave direction; it must give the same rows, since
// positions are measured along the eave and not along a world axis.
const Poly2 kLBack = test::PlanPolygon({{0, 4}, {0, 0}, {1, 1}, {1, 3}});

// Vertices grow with runs, not cells: each row costs 6 for its two end triangles and each run
// costs 4. The long side has 2 rows and 4 runs, so 2 x 6 + 4 x 4 = 28 vertices and 2 x 6 + 4 x 6 =
// 36 indices.
TEST(RoofMesh, RowsQuadCountsAndTileTypesOfHipFaces)
{
    struct Case {
        const char* what;
        Poly2 face;
        std::string rows;
        int32_t vertices, indices;
    };
    // Tracing the long side: the eave moves the walk to position 8. The edge going up sets ends 8
    // and 7 on levels 0 and 1 and leaves the walk at 6. The top edge goes back 4 cells to 2, and
    // the edge going down sets start 1 on level 1, then start 0 on level 0. With both ends
    // narrowing, the eave row keeps 8 - 0 - 2 = 6 whole cells.
    const Case cases[] = {
        // Each row two cells shorter than the one below; hip cells at the
        // ends of the covered eave row, plain shingles under the open top.
        {"4 x 2 long side", kLongSide, "L0 [0,8] q6 00 11: 5x1 2x4 9x1; L1 [1,7] q4 00 11: 0x4", 28, 36},
        // The top row is two cells long: only its two triangles.
        {"4 x 2 end", kEnd, "L0 [0,4] q2 00 11: 5x1 9x1; L1 [1,3] q0 00 11:", 20, 24},
        {"L: the foot's inner side widens into the valley", kValleyEnd,
         "L0 [0,4] q3 01 10: 5x1 2x2; L1 [1,5] q3 01 11: 0x2 10x1", 28, 36},
        {"L: the stem's inner side widens out of the valley", kValleyStart,
         "L0 [0,4] q3 10 01: 2x2 9x1; L1 [-1,3] q3 10 11: 6x1 0x2", 28, 36},
        {"an eave row widening at both ends under an open top", test::PlanPolygon({{0, 0}, {2, 0}, {2.5f, 0.5f}, {-0.5f, 0.5f}}),
         "L0 [0,4] q4 11 11: 3x4", 10, 12},
        {"L: the long back side", kLBack, "L0 [0,8] q6 00 11: 5x1 2x4 9x1; L1 [1,7] q4 00 11: 0x4", 28, 36},
    };
    for (const Case& c : cases) {
        const RoofMesh roof(c.face);
        EXPECT_TRUE(roof.m_Valid) << c.what;
        EXPECT_EQ(roof.m_StartVertex, 0) << c.what;
        EXPECT_EQ(RoofRows(roof), c.rows) << c.what;
        EXPECT_EQ(roof.m_NumVertices, c.vertices) << c.what;
        EXPECT_EQ(roof.m_NumIndices, c.indices) << c.what;
    }
}

TEST(RoofMesh, TheGridIsAnchoredAtTheCornerFurthestBackOnTheEaveLine)
{
    // Corners 3 and 2 lie on the eave line behind corner 0; 3 is further.
    const RoofMesh roof(test::PlanPolygon({{2, 0}, {6, 0}, {5, 1}, {0, 0}, {1, 0}, {1, 1}}));
    // The anchor is chosen before the edges are walked, so it can be checked without asking
    // whether this outline also gives a valid face.
    EXPECT_EQ(roof.m_StartVertex, 3);
}

TEST(RoofMesh, GeneratedVerticesTextureCoordinatesAndWinding)
{
    // The constructor already counts vertices and indices, so one roof can size the data before
    // anything is generated.
    const RoofMesh roof(kEnd);
    ASSERT_TRUE(roof.m_Valid);
    const auto data = RoofData(uint32_t(roof.m_NumVertices), uint32_t(roof.m_NumIndices));
    RoofMesh generated(kEnd);
    generated.Generate(*data, Matrix4::translation(Vector3(1000, 0, 0)), 2.0f);

    // The cursors count array elements: three floats a vertex for positions, two for texture
    // coordinates, one colour.
    EXPECT_EQ(data->m_PositionsWritten, 3u * 20u);
    EXPECT_EQ(data->m_TexCoords0Written, 2u * 20u);
    EXPECT_EQ(data->m_ColoursWritten, 20u);
    EXPECT_EQ(data->m_IndicesWritten, 24u);
    // Generate leaves the face white; the grey of its facing comes only from a later
    // ApplyDayNightTint.
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(data->m_Colours[i], 0xFFFFFFFFu);

    // The eave runs along +z from (4, 0): one cell is 16 along z, a level 16
    // inward (-x) and 32/3 up; the eave stands two storeys up and the
    // transform moves it by 1000 along x.
    const auto position = [&](uint32_t v) {
        return Vector3(data->m_Positions[3 * v], data->m_Positions[3 * v + 1], data->m_Positions[3 * v + 2]);
    };
    const auto texCoord = [&](uint32_t v) {
        return std::make_pair(data->m_TexCoords0[2 * v], data->m_TexCoords0[2 * v + 1]);
    };
    struct Vertex {
        const char* what;
        uint32_t vertex;
        Vector3 position;
        float u, v;
    };
    const float kSixth = 0.16666667f;
    // Vertices follow the writing order: the eave row takes 0 to 2 for its start triangle, 3 to 6
    // and 7 to 10 for its two quads and 11 to 13 for its end triangle. The top row has no quads,
    // so its triangles take 14 to 16 and 17 to 19. In the positions, 1128 is 4 tiles of 32 plus
    // the 1000 of the transform, and 192 is two storeys of 96.
    const Vertex vertices[] = {
        // Eave row: start triangle of tile 5, (5,5) (4,4) (4,5).
        {"start triangle, lower start", 0, {1128, 192, 0}, 5 * kSixth, 1 - 5 * kSixth},
        {"start triangle, upper", 1, {1112, 192 + 10.666667f, 16}, 4 * kSixth, 1 - 4 * kSixth},
        {"start triangle, lower end", 2, {1128, 192, 16}, 4 * kSixth, 1 - 5 * kSixth},
        // Then a quad of tile 5: upper start, upper end, lower start, lower end.
        {"first quad, upper start", 3, {1112, 192 + 10.666667f, 16}, 4 * kSixth, 1 - 4 * kSixth},
        {"first quad, upper end", 4, {1112, 192 + 10.666667f, 32}, 3 * kSixth, 1 - 4 * kSixth},
        {"first quad, lower start", 5, {1128, 192, 16}, 4 * kSixth, 1 - 5 * kSixth},
        {"first quad, lower end", 6, {1128, 192, 32}, 3 * kSixth, 1 - 5 * kSixth},
        // The top row's end triangle, tile 4 (4,4) (3,3) (3,4), closes at
        // the apex two levels up.
        {"last end triangle, apex", 18, {1096, 192 + 2 * 10.666667f, 32}, 3 * kSixth, 1 - 3 * kSixth},
        {"last end triangle, lower corner", 19, {1112, 192 + 10.666667f, 32}, 3 * kSixth, 1 - 4 * kSixth},
    };
    for (const Vertex& v : vertices) {
        const Vector3 p = position(v.vertex);
        EXPECT_NEAR(p.getX(), v.position.getX(), 1e-3f) << v.what;
        EXPECT_NEAR(p.getY(), v.position.getY(), 1e-3f) << v.what;
        EXPECT_NEAR(p.getZ(), v.position.getZ(), 1e-3f) << v.what;
        EXPECT_NEAR(texCoord(v.vertex).first, v.u, 1e-6f) << v.what;
        EXPECT_NEAR(texCoord(v.vertex).second, v.v, 1e-6f) << v.what;
    }

    // Quads share their diagonal, as in 3, 4, 5 and 5, 4, 6. The end triangles 13, 12, 11 and 19,
    // 18, 17 are listed backwards because their corners are written in the opposite direction
    // along the row.
    std::vector<int> indices(data->m_Indices.Data(), data->m_Indices.Data() + 24);
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 4, 6, 7, 8, 9, 9, 8, 10, 13, 12, 11, 14, 15, 16, 19,
                                         18, 17}));
}

TEST(RoofMesh, OpenWideningEndsOfTheEaveRowTakeDifferentTriangleTiles)
{
    // Start triangle tile 3 (4,5) (5,5) (5,6); end triangle tile 0 (1,3)
    // (2,3) (2,4), on the eave row too.
    RoofMesh roof(test::PlanPolygon({{0, 0}, {2, 0}, {2.5f, 0.5f}, {-0.5f, 0.5f}}));
    // The single row has 3 vertices for the start triangle and 4 for its one run of four cells, so
    // the end triangle begins at vertex 7, the offset used below.
    ASSERT_TRUE(roof.m_Valid);
    const auto data = RoofData(uint32_t(roof.m_NumVertices), uint32_t(roof.m_NumIndices));
    roof.Generate(*data, Matrix4::identity(), 0.0f);
    const float kSixth = 0.16666667f;
    const float expected[] = {4, 5, 5, 5, 5, 6};
    const float expectedEnd[] = {1, 3, 2, 3, 2, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(data->m_TexCoords0[2 * i], expected[2 * i] * kSixth, 1e-6f);
        EXPECT_NEAR(data->m_TexCoords0[2 * i + 1], 1 - expected[2 * i + 1] * kSixth, 1e-6f);
        EXPECT_NEAR(data->m_TexCoords0[2 * (7 + i)], expectedEnd[2 * i] * kSixth, 1e-6f);
        EXPECT_NEAR(data->m_TexCoords0[2 * (7 + i) + 1], 1 - expectedEnd[2 * i + 1] * kSixth, 1e-6f);
    }
}

TEST(RoofMesh, EveryTriangleOfAFaceFacesUp)
{
    for (const Poly2& face : {kLongSide, kEnd, kValleyEnd, kValleyStart, kLBack}) {
        RoofMesh roof(face);
        ASSERT_TRUE(roof.m_Valid);
        const auto data = RoofData(uint32_t(roof.m_NumVertices), uint32_t(roof.m_NumIndices));
        roof.Generate(*data, Matrix4::identity(), 1.0f);
        const auto position = [&](int v) {
            return Vector3(data->m_Positions[3 * v], data->m_Positions[3 * v + 1], data->m_Positions[3 * v + 2]);
        };
        for (uint32_t i = 0; i < data->m_IndexCount; i += 3) {
            const Vector3 a = position(data->m_Indices[int32_t(i)]);
            const Vector3 normal = Vectormath::Aos::cross(position(data->m_Indices[int32_t(i + 1)]) - a,
                                                          position(data->m_Indices[int32_t(i + 2)]) - a);
            // For the long side's first triangle the edges are (16, 10.67, 16) and (16, 0, 0),
            // whose cross product has y = 16 x 16 = 256. Swapping two corners would make it -256,
            // and a triangle without area would give 0, so the comparison is strict.
            EXPECT_GT(normal.getY(), 0.0f) << RoofRows(roof) << " triangle " << i / 3;
        }
    }
}

TEST(RoofMesh, QuadTilesSpanOneCellOrRepeatAlongTheRun)
{
    struct Case {
        const char* what;
        unsigned int type, length;
        float u[4], v[4]; // upper start, upper end, lower start, lower end, in cells
    };
    // Types 0 to 2 take the run's length as their end column, so the texture repeats once per
    // cell. The others keep the columns of their tile whatever the length, and one cell of the
    // atlas is stretched over the run.
    const Case cases[] = {
        {"middle shingles over 5 cells", 1, 5, {0, 5, 0, 5}, {1, 1, 2, 2}},
        {"ridge shingles over 8 cells repeat past the atlas", 0, 8, {0, 8, 0, 8}, {0, 0, 1, 1}},
        {"a hip tile stretched over 2 cells", 4, 2, {1, 2, 1, 2}, {4, 4, 5, 5}},
        {"a mirrored hip tile", 5, 3, {4, 3, 4, 3}, {4, 4, 5, 5}},
        {"type 14 reads columns 7 and 8, as stored", 14, 1, {7, 8, 7, 8}, {5, 5, 6, 6}},
    };
    for (const Case& c : cases) {
        const auto data = RoofData(4, 6);
        RoofMesh::Row::AddQuad(*data, Matrix4::identity(), Vector3(0, 0, 0), Vector3(16, 0, 0),
                               Vector3(0, 10.666667f, 16), c.type, c.length);
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_NEAR(data->m_TexCoords0[2 * corner], c.u[corner] * 0.16666667f, 1e-6f) << c.what << " " << corner;
            EXPECT_NEAR(data->m_TexCoords0[2 * corner + 1], 1 - c.v[corner] * 0.16666667f, 1e-6f)
                << c.what << " " << corner;
        }
        // Element 3 is the x of the second vertex. A run is a single quad however long it is: 5
        // cells of 16 put its end at 80.
        EXPECT_NEAR(data->m_Positions[3], 16.0f * float(c.length), 1e-4f) << c.what << ": upper end";
    }
}

TEST(RoofMesh, TwoFacesInOneDataAndATintThatTouchesOnlyItsFace)
{
    RoofMesh first(kLongSide);
    RoofMesh second(kEnd);
    const uint32_t kBefore = 5;
    const auto data = RoofData(kBefore + 28 + 20, 36 + 24);
    // Something was written before the roof.
    data->m_PositionsWritten = 3 * kBefore;
    // All three vertex cursors must stand at the same vertex. Generate numbers its indices from
    // the position cursor but places colours by the colour cursor, so cursors out of step would
    // tint other vertices than those drawn.
    data->m_TexCoords0Written = 2 * kBefore;
    data->m_ColoursWritten = kBefore;
    first.Generate(*data, Matrix4::identity(), 1.0f);
    const uint32_t indicesOfFirst = data->m_IndicesWritten;
    second.Generate(*data, Matrix4::identity(), 1.0f);

    EXPECT_EQ(first.m_FirstColour, int32_t(kBefore));
    EXPECT_EQ(second.m_FirstColour, first.m_FirstColour + first.m_NumVertices);
    // Both faces end exactly at the capacity, 5 + 28 + 20 = 53 vertices and 36 + 24 = 60 indices,
    // so an exact fit must be accepted.
    EXPECT_EQ(data->m_PositionsWritten, 3 * data->m_VertexCount);
    EXPECT_EQ(data->m_ColoursWritten, data->m_VertexCount);
    EXPECT_EQ(data->m_IndicesWritten, data->m_IndexCount);
    // The second face's indices start after every vertex before it.
    EXPECT_EQ(data->m_Indices[int32_t(indicesOfFirst)], int(kBefore + 28));
    int lowest = 1 << 30;
    int highest = 0;
    for (uint32_t i = indicesOfFirst; i < data->m_IndexCount; ++i) {
        lowest = std::min(lowest, data->m_Indices[int32_t(i)]);
        highest = std::max(highest, data->m_Indices[int32_t(i)]);
    }
    EXPECT_EQ(lowest, int(kBefore + 28));
    EXPECT_EQ(highest, int(data->m_VertexCount - 1));

    constexpr uint32_t kUntouched = 0x12345678u;
    // The tint writes to an array passed in, laid out like the data's colours. The marker value
    // shows any write outside the first face's 28 entries, 5 to 32.
    std::vector<uint32_t> colours(data->m_VertexCount, kUntouched);
    // The long side's eave runs along +x: its outward normal (0, -1) is the
    // lightest grey at angle 0; turned by 90 degrees it is the side grey.
    struct Case {
        int angle;
        uint32_t grey;
    };
    for (const Case& c : {Case{0, 0xFFF2F2F2u}, Case{90, 0xFF999999u}}) {
        // The face must have been generated first, because the tint starts at the m_FirstColour
        // recorded there. The second argument has no effect, so 7 is arbitrary.
        first.ApplyDayNightTint(c.angle, 7, colours.data());
        for (uint32_t i = 0; i < colours.size(); ++i) {
            const bool mine = i >= kBefore && i < kBefore + 28;
            EXPECT_EQ(colours[i], mine ? c.grey : kUntouched) << "angle " << c.angle << " colour " << i;
        }
    }
    // No colours to tint: nothing happens.
    first.ApplyDayNightTint(0, 0, nullptr);
}

TEST(RoofMesh, AFaceIsNeverWrittenInPartOrPastTheData)
{
    struct Case {
        const char* what;
        Poly2 face;
        uint32_t vertices, indices;
        MeshData::TYPE type;
    };
    const MeshData::TYPE kRoof = MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS;
    // This face needs exactly 20 vertices and 24 indices. The first two cases miss by one, the
    // third has the room but lacks an array, and the last has room to spare, so only m_Valid can
    // stop it.
    const Case cases[] = {
        {"one vertex short", kEnd, 19, 24, kRoof},
        {"one index short", kEnd, 20, 23, kRoof},
        {"no colours", kEnd, 20, 24, MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0},
        {"an invalid face", test::PlanPolygon({{0, 0}, {2, 0}, {2, 2}}), 64, 64, kRoof},
    };
    for (const Case& c : cases) {
        MeshData data(c.type, c.vertices, c.indices, false, false);
        RoofMesh roof(c.face);
        // The field starts at 0, which is also a real first colour, so -1 shows that a refused
        // Generate returned before recording one. The tint skips a face whose value is still
        // negative.
        roof.m_FirstColour = -1;
        roof.Generate(data, Matrix4::identity(), 1.0f);
        EXPECT_EQ(data.m_PositionsWritten, 0u) << c.what;
        EXPECT_EQ(data.m_TexCoords0Written, 0u) << c.what;
        EXPECT_EQ(data.m_ColoursWritten, 0u) << c.what;
        EXPECT_EQ(data.m_IndicesWritten, 0u) << c.what;
        EXPECT_EQ(roof.m_FirstColour, -1) << c.what;
    }
}

TEST(RoofMesh, FacesThatCannotBeBuiltAreInvalid)
{
    struct Case {
        const char* what;
        Poly2 face;
    };
    // The square has no diagonal edges, so no rows and zero counts. Coinciding corners give edges
    // under the minimum length, which are skipped, with the same result. A length that is not a
    // number fails every comparison, which is why the walk tests for "not below the limit";
    // infinity and millions of tiles fail that test too.
    const Case cases[] = {
        {"two corners", test::PlanPolygon({{0, 0}, {4, 0}})},
        {"rows without an end", test::PlanPolygon({{0, 0}, {2, 0}, {2, 2}})},
        {"no rows at all", test::PlanPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}})},
        {"all corners on one point", test::PlanPolygon({{1, 1}, {1, 1}, {1, 1}})},
        {"a corner that is not a number", test::PlanPolygon({{0, 0}, {4, 0}, {NAN, 1}, {1, 1}})},
        {"an infinite corner", test::PlanPolygon({{0, 0}, {INFINITY, 0}, {3, 1}, {1, 1}})},
        {"a face far larger than any lot", test::PlanPolygon({{0, 0}, {4e6f, 0}, {3e6f, 1e6f}, {1e6f, 1e6f}})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(RoofMesh(c.face).m_Valid) << c.what;

    // A hip end of 100 tiles fits one mesh; one of 2,000 tiles would need
    // more vertices than 16-bit indices reach.
    const RoofMesh fits(test::PlanPolygon({{0, 0}, {200, 0}, {100, 100}}));
    // The slopes give 200 rows of at most three runs, so at most 18 vertices each; the two topmost
    // rows have fewer runs, which leaves 3584.
    EXPECT_TRUE(fits.m_Valid);
    EXPECT_LE(fits.m_NumVertices, 65536);
    const RoofMesh tooLarge(test::PlanPolygon({{0, 0}, {4000, 0}, {2000, 2000}}));
    // By the same count 4000 rows need 71984 vertices, although the walk itself stays within its
    // limit.
    EXPECT_FALSE(tooLarge.m_Valid);
    // The running total is checked before it is stored, so the field keeps the last count that
    // fitted, even though the face is refused.
    EXPECT_LE(tooLarge.m_NumVertices, 65536);
}

} // namespace
} // namespace qf::app
