// Generated floors: quads that cover every floor tile once and no hole, and
// their mesh data with positions, tile texture coordinates and edge tints.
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
        HoledFloor floor(true, true, c.holes);
        floor.SetFloorRect(c.x, c.z, c.width, c.depth);
        const std::vector<AbstractFloorMesh::FloorQuad> quads = floor.GenerateFloorQuads();
        EXPECT_EQ(quads.size(), c.expectedQuads) << c.what;

        std::vector<std::pair<int32_t, int32_t>> covered;
        for (const AbstractFloorMesh::FloorQuad& quad : quads) {
            EXPECT_GT(quad.m_Width, 0) << c.what;
            EXPECT_GT(quad.m_Depth, 0) << c.what;
            for (int32_t row = quad.m_Z; row < quad.m_Z + quad.m_Depth; ++row)
                for (int32_t column = quad.m_X; column < quad.m_X + quad.m_Width; ++column)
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
    // A 3 x 3 floor at (1, 2) with its middle tile open: the hole's corners
    // are inside the rectangle, so they take the tint.
    HoledFloor floor(true, true, {{2, 3}});
    floor.SetFloorRect(1, 2, 3, 3);
    floor.SetFloorHeight(96.0f);
    const std::unique_ptr<MeshData> data = floor.GenerateMeshData(kTint, kEdge);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->m_VertexCount, 16u);
    EXPECT_EQ(data->m_IndexCount, 24u);
    EXPECT_EQ(data->m_Type, MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS);
    EXPECT_EQ(data->m_PositionsWritten, 3u * 16);
    EXPECT_EQ(data->m_TexCoords0Written, 2u * 16);
    EXPECT_EQ(data->m_ColoursWritten, 16u);

    const float* p = data->m_Positions;
    const float* uv = data->m_TexCoords0;
    for (int v = 0; v < 16; ++v) {
        const float x = p[size_t(3 * v)], y = p[size_t(3 * v + 1)], z = p[size_t(3 * v + 2)];
        EXPECT_EQ(y, 96.0f);
        const float column = x / 32.0f, row = z / 32.0f;
        EXPECT_EQ(uv[size_t(2 * v)], column - 1.0f) << "u is the column offset";
        EXPECT_EQ(uv[size_t(2 * v + 1)], row - 2.0f) << "v is the row offset";
        const bool outline = column == 1.0f || column == 4.0f || row == 2.0f || row == 5.0f;
        EXPECT_EQ(data->m_Colours[v], VertexColourFromARGB(outline ? kEdge : kTint)) << "vertex " << v;
    }
    for (int t = 0; t < 8; ++t) {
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
    EXPECT_EQ(floor.GenerateFloorQuads().size(), size_t(AbstractFloorMesh::kMaxFloorSide) *
                                                     AbstractFloorMesh::kMaxFloorSide / 2);
    EXPECT_EQ(floor.GenerateMeshData(0xFFFFFFFFu, 0xFFBBBBBBu), nullptr);
}

} // namespace
} // namespace qf::app
