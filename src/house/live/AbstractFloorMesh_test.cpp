// Generated floors: rectangles that cover every floor tile once and no hole,
// rows merged only where their runs match (and never across the border with
// edge shading), and their quads with positions, mirrored tile texture
// coordinates and edge colours.
#include "house/live/AbstractFloorMesh.h"
#include "house/gen/mesh/MeshData.h"
#include "house/live/VertexColour.h"

#include "vectormath/Vector3.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using Tiles = std::set<std::pair<int32_t, int32_t>>;

// A floor with holes at the listed tiles; counts how often each tile is asked.
class HoledFloor final : public AbstractFloorMesh {
public:
    HoledFloor(bool colours, bool edge, Tiles holes) : AbstractFloorMesh(colours, edge), m_Holes(std::move(holes)) {}

    bool IsFloorAt(int32_t column, int32_t row) const override
    {
        ++m_Asked;
        return m_Holes.count({column, row}) == 0;
    }

    Tiles m_Holes;
    mutable int m_Asked = 0;
};

TEST(AbstractFloorMesh, FloorQuadsCoverEveryFloorTileOnceAndNoHole)
{
    struct Case {
        const char* what;
        int32_t x, z, width, depth;
        Tiles holes;
        size_t expectedQuads;
        // Each tile of a usable rectangle is asked once; none of another.
        int asked;
    };
    const Case cases[] = {
        {"whole rectangle", 2, 5, 4, 3, {}, 1, 12},
        {"hole in the middle", 0, 0, 3, 3, {{1, 1}}, 4, 9},
        {"stairs hole at a corner", 1, 1, 4, 4, {{3, 3}, {4, 3}, {3, 4}, {4, 4}}, 2, 16},
        {"hole splitting a column", 0, 0, 3, 4, {{1, 0}, {1, 1}}, 3, 12},
        {"chequerboard", 0, 0, 4, 4, {{0, 0}, {2, 0}, {1, 1}, {3, 1}, {0, 2}, {2, 2}, {1, 3}, {3, 3}}, 8, 16},
        {"no floor tile", 0, 0, 2, 1, {{0, 0}, {1, 0}}, 0, 2},
        {"no width", 0, 0, 0, 3, {}, 0, 0},
        {"negative depth", 0, 0, 3, -2, {}, 0, 0},
        {"wider than the cap", 0, 0, AbstractFloorMesh::kMaxFloorSide + 1, 1, {}, 0, 0},
        {"past the tile range", 0x7FFFFFFE, 0, 4, 1, {}, 0, 0},
    };
    for (const Case& c : cases) {
        // Without edge shading: the counts are those of plain merging.
        HoledFloor floor(true, false, c.holes);
        floor.SetFloorRect(c.x, c.z, c.width, c.depth);
        std::vector<AbstractFloorMesh::Rect> quads;
        floor.GenerateFloorQuads(quads);
        EXPECT_EQ(quads.size(), c.expectedQuads) << c.what;

        std::vector<std::pair<int32_t, int32_t>> covered;
        for (const AbstractFloorMesh::Rect& quad : quads) {
            EXPECT_GT(quad.width, 0) << c.what;
            EXPECT_GT(quad.height, 0) << c.what;
            for (int32_t row = quad.y; row < quad.y + quad.height; ++row)
                for (int32_t column = quad.x; column < quad.x + quad.width; ++column)
                    covered.emplace_back(column, row);
        }
        Tiles expected;
        if (c.asked > 0) {
            for (int32_t row = c.z; row < c.z + c.depth; ++row)
                for (int32_t column = c.x; column < c.x + c.width; ++column)
                    if (!c.holes.count({column, row}))
                        expected.emplace(column, row);
        }
        EXPECT_EQ(covered.size(), expected.size()) << c.what << ": a tile covered twice";
        EXPECT_EQ(Tiles(covered.begin(), covered.end()), expected) << c.what;
        EXPECT_EQ(floor.m_Asked, c.asked) << c.what;
    }
}

TEST(AbstractFloorMesh, MeshDataLiesAtTheFloorHeightWithTileCoordinatesAndEdgeTints)
{
    constexpr uint32_t kTint = 0xFF102030u, kEdge = 0xFF0C1824u;
    // A 3 x 3 floor at (1, 2) with its middle tile open: edge shading keeps
    // every tile a quad of its own (eight); the hole's corners are inside
    // the area, so they take the tint.
    HoledFloor floor(true, true, {{2, 3}});
    floor.SetFloorRect(1, 2, 3, 3);
    floor.SetFloorHeight(96.0f);
    const std::unique_ptr<MeshData> data = floor.GenerateMeshData(kTint, kEdge);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->m_VertexCount, 32u);
    EXPECT_EQ(data->m_IndexCount, 48u);
    EXPECT_EQ(data->m_Type, MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS);
    EXPECT_EQ(data->m_PositionsWritten, 3u * 32);
    EXPECT_EQ(data->m_IndicesWritten, 48u);
    EXPECT_EQ(data->m_TexCoords0Written, 2u * 32);
    EXPECT_EQ(data->m_ColoursWritten, 32u);

    const float* p = data->m_Positions;
    const float* uv = data->m_TexCoords0;
    for (int v = 0; v < 32; ++v) {
        const float x = p[size_t(3 * v)], y = p[size_t(3 * v + 1)], z = p[size_t(3 * v + 2)];
        EXPECT_EQ(y, 96.0f);
        const float column = x / 32.0f, row = z / 32.0f;
        EXPECT_EQ(uv[size_t(2 * v + 1)], row) << "t is the tile row";
        const bool outline = column == 1.0f || column == 4.0f || row == 2.0f || row == 5.0f;
        EXPECT_EQ(data->m_Colours[v], VertexColourFromARGB(outline ? kEdge : kTint)) << "vertex " << v;
    }
    // Mirrored along x: each quad's left corners take its right column as s.
    for (int q = 0; q < 8; ++q)
        for (int corner = 0; corner < 4; ++corner) {
            const int v = 4 * q + corner, mirror = 4 * q + (corner ^ 1);
            EXPECT_EQ(uv[size_t(2 * v)], p[size_t(3 * mirror)] / 32.0f) << "vertex " << v;
        }
    for (int t = 0; t < 16; ++t) {
        const int* i = &data->m_Indices[3 * t];
        const auto point = [&p](int v) {
            return Vectormath::Aos::Vector3(p[size_t(3 * v)], p[size_t(3 * v + 1)], p[size_t(3 * v + 2)]);
        };
        const Vectormath::Aos::Vector3 normal =
            Vectormath::Aos::cross(point(i[1]) - point(i[0]), point(i[2]) - point(i[0]));
        EXPECT_GT(normal.getY(), 0.0f) << "triangle " << t << " faces up";
    }

    HoledFloor plain(true, false, {});
    plain.SetFloorRect(0, 0, 2, 2);
    const std::unique_ptr<MeshData> untinted = plain.GenerateMeshData(kTint, kEdge);
    ASSERT_TRUE(untinted);
    EXPECT_EQ(std::vector<uint32_t>(untinted->m_Colours, untinted->m_Colours + 4),
              std::vector<uint32_t>(4, VertexColourFromARGB(kTint)))
        << "without the edge tint";

    HoledFloor colourless(false, true, {});
    colourless.SetFloorRect(0, 0, 2, 2);
    EXPECT_EQ(colourless.GenerateMeshData(kTint, kEdge)->m_Colours, nullptr);

    HoledFloor empty(true, true, {{0, 0}});
    empty.SetFloorRect(0, 0, 1, 1);
    EXPECT_EQ(empty.GenerateMeshData(kTint, kEdge), nullptr) << "no floor tile";
}

TEST(AbstractFloorMesh, MoreQuadsThanOneMeshIndexesGiveNoData)
{
    // A chequerboard over the largest floor needs twice the vertices
    // 16-bit indices reach.
    class Chequered final : public AbstractFloorMesh {
    public:
        Chequered() : AbstractFloorMesh(true, true) {}
        bool IsFloorAt(int32_t column, int32_t row) const override { return (column + row) % 2 == 0; }
    };
    Chequered floor;
    floor.SetFloorRect(0, 0, AbstractFloorMesh::kMaxFloorSide, AbstractFloorMesh::kMaxFloorSide);
    std::vector<AbstractFloorMesh::Rect> quads;
    floor.GenerateFloorQuads(quads);
    EXPECT_EQ(quads.size(), size_t(AbstractFloorMesh::kMaxFloorSide) *
                                                     AbstractFloorMesh::kMaxFloorSide / 2);
    EXPECT_EQ(floor.GenerateMeshData(0xFFFFFFFFu, 0xFFBBBBBBu), nullptr);
}

TEST(AbstractFloorMesh, EdgeShadingKeepsBorderRowsAndColumnsSingle)
{
    using Rect = AbstractFloorMesh::Rect;
    struct Case {
        const char* what;
        int32_t width, depth;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"3 x 3: nine tiles",
         3,
         3,
         {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}, {0, 2, 1, 1},
          {1, 2, 1, 1}, {2, 2, 1, 1}}},
        // The inner two columns and the inner two rows merge into one block.
        {"4 x 4: the inside one block",
         4,
         4,
         {{0, 0, 1, 1}, {1, 0, 2, 1}, {3, 0, 1, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}, {3, 1, 1, 2}, {0, 3, 1, 1},
          {1, 3, 2, 1}, {3, 3, 1, 1}}},
        {"one row", 4, 1, {{0, 0, 1, 1}, {1, 0, 2, 1}, {3, 0, 1, 1}}},
        {"two rows", 1, 2, {{0, 0, 1, 1}, {0, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        HoledFloor floor(true, true, {});
        floor.SetFloorRect(0, 0, c.width, c.depth);
        std::vector<Rect> rects;
        floor.GenerateFloorQuads(rects);
        EXPECT_EQ(rects, c.expected) << c.what;
    }

    // The 3 x 3 floor's colours: the centre quad takes the colour at all
    // four corners, every vertex on a quad side along the border the edge
    // colour, the other corners of the border quads the colour.
    constexpr uint32_t kTint = 0xFFFFFFFFu, kEdge = 0xFF404040u;
    HoledFloor floor(true, true, {});
    floor.SetFloorRect(0, 0, 3, 3);
    const std::unique_ptr<MeshData> data = floor.GenerateMeshData(kTint, kEdge);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->m_VertexCount, 36u);
    int edges = 0;
    for (int v = 0; v < 36; ++v) {
        const float x = data->m_Positions[3 * v], z = data->m_Positions[3 * v + 2];
        const bool border = x == 0.0f || x == 96.0f || z == 0.0f || z == 96.0f;
        edges += border ? 1 : 0;
        EXPECT_EQ(data->m_Colours[v], VertexColourFromARGB(border ? kEdge : kTint)) << "vertex " << v;
        if (v / 4 == 4) {
            EXPECT_FALSE(border) << "the centre quad's vertex " << v;
        }
    }
    EXPECT_EQ(edges, 20) << "four corner quads with three, four side quads with two";
}

TEST(AbstractFloorMesh, MergeScanlinesJoinsOnlyRowsWithTheSameRuns)
{
    using Rect = AbstractFloorMesh::Rect;
    using Rows = std::vector<std::vector<Rect>>;
    struct Case {
        const char* what;
        bool edgeShading;
        Rows rows;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"no rows", false, {}, {}},
        {"same runs merge", false, {{{0, 0, 2, 1}, {3, 0, 1, 1}}, {{0, 1, 2, 1}, {3, 1, 1, 1}}}, {{0, 0, 2, 2}, {3, 0, 1, 2}}},
        {"a different width ends the block", false, {{{0, 0, 2, 1}}, {{0, 1, 3, 1}}}, {{0, 0, 2, 1}, {0, 1, 3, 1}}},
        {"a different count ends the block",
         false,
         {{{0, 0, 2, 1}}, {{0, 1, 2, 1}, {4, 1, 1, 1}}},
         {{0, 0, 2, 1}, {0, 1, 2, 1}, {4, 1, 1, 1}}},
        // Empty rows merge with each other and give nothing.
        {"empty rows between", false, {{{1, 0, 1, 1}}, {}, {}, {{1, 3, 1, 1}}}, {{1, 0, 1, 1}, {1, 3, 1, 1}}},
        {"edge shading: the second and last rows stand alone",
         true,
         {{{0, 0, 1, 1}}, {{0, 1, 1, 1}}, {{0, 2, 1, 1}}, {{0, 3, 1, 1}}, {{0, 4, 1, 1}}},
         {{0, 0, 1, 1}, {0, 1, 1, 3}, {0, 4, 1, 1}}},
    };
    for (const Case& c : cases) {
        HoledFloor floor(false, c.edgeShading, {});
        std::vector<Rect> out;
        floor.MergeScanlines(c.rows, out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(AbstractFloorMesh, FillQuadWritesItsCornersAndIndicesInOrder)
{
    // The second quad of the data: its indices count from the vertices
    // already written.
    HoledFloor floor(false, false, {});
    floor.SetFloorRect(0, 0, 8, 8);
    floor.SetFloorHeight(192.0f);
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0, 8, 12, false, false);
    floor.FillQuad(data, {0, 0, 1, 1}, 0xFFFFFFFFu, 0);
    floor.FillQuad(data, {2, 3, 4, 1}, 0xFFFFFFFFu, 0);
    EXPECT_EQ(std::vector<int>(&data.m_Indices[6], &data.m_Indices[6] + 6), (std::vector<int>{4, 6, 5, 6, 7, 5}));
    const std::vector<float> positions(data.m_Positions + 12, data.m_Positions + 24);
    EXPECT_EQ(positions, (std::vector<float>{64, 192, 96, 192, 192, 96, 64, 192, 128, 192, 192, 128}));
    const std::vector<float> coords(data.m_TexCoords0 + 8, data.m_TexCoords0 + 16);
    EXPECT_EQ(coords, (std::vector<float>{6, 3, 2, 3, 6, 4, 2, 4}));
}

} // namespace
} // namespace qf::app
