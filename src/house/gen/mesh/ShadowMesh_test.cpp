// The ground shadow of a house: the grid's margins by the light's side, the
// shaded lines under the walls and beside the walls facing along the light,
// and what goes into the mesh data.
#include "house/gen/mesh/ShadowMesh.h"
#include "house/gen/PlanPolygonTestSupport.h"

#include "house/gen/OutlineGenerator.h"
#include "house/gen/mesh/MeshData.h"

#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// The grid as rows of '#' (shadow) and '.' (clear), lowest z first.
std::vector<std::string> ShadowPicture(const ShadowMesh& shadow)
{
    std::vector<std::string> rows;
    for (size_t p = 0; p < shadow.m_GridPoints.size(); ++p) {
        if (p == 0 || shadow.m_GridPoints[p].getY() != shadow.m_GridPoints[p - 1].getY())
            rows.emplace_back();
        const uint32_t colour = shadow.m_GridColours[p];
        EXPECT_TRUE(colour == 0 || colour == ShadowMesh::kShadowColour) << std::hex << colour;
        rows.back() += colour == ShadowMesh::kShadowColour ? '#' : '.';
    }
    return rows;
}

TEST(ShadowMesh, GridsHaveWideMarginsTowardTheLightAndShadeBesideLitWalls)
{
    struct Case {
        const char* name;
        Poly2 outline;
        int angle;
        // The grid's first point, in tiles.
        float x0;
        float z0;
        std::vector<std::string> picture;
    };
    const Case cases[] = {
        // The light falls toward (-1, 1): four tiles of margin on the low x
        // and the high z sides; the walls facing -x and +z shade two more
        // lines each.
        {"a 3 x 2 room in light falling toward -x and +z",
         test::PlanPolygon({{0, 0}, {3, 0}, {3, 2}, {0, 2}}),
         0,
         -4.0f,
         -1.0f,
         {".........", "....####.", "...##..#.", "..######.", "..#####..", "..####...", ".........",
          "........."}},
        {"the same room in light falling toward +x and -z",
         test::PlanPolygon({{0, 0}, {3, 0}, {3, 2}, {0, 2}}),
         180,
         -1.0f,
         -4.0f,
         {".........", ".........", "...####..", "..#####..", ".######..", ".#..##...", ".####....",
          "........."}},
        // The slanted wall runs along the light: it shades its own line
        // (one step past its end, as its steps are diagonal) and nothing
        // beside it, which would reach (-3, 6).
        {"a wall along the light shades only its own line",
         test::PlanPolygon({{0, 0}, {3, 0}, {0, 3}}),
         0,
         -4.0f,
         -1.0f,
         {".........", "....####.", "...##.#..", "..####...", "..###....", "..##.....", "..#......", ".........",
          "........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineGenerator outline(nullptr, false, false, true);
        outline.m_Outlines.push_back(c.outline);
        const ShadowMesh shadow(outline, c.angle);
        ASSERT_FALSE(shadow.m_GridPoints.empty());
        EXPECT_EQ(shadow.m_GridPoints[0].getX(), 32.0f * c.x0);
        EXPECT_EQ(shadow.m_GridPoints[0].getY(), 32.0f * c.z0);
        EXPECT_EQ(ShadowPicture(shadow), c.picture);

        const uint32_t width = uint32_t(c.picture[0].size());
        const uint32_t rows = uint32_t(c.picture.size());
        EXPECT_EQ(shadow.m_NumVertices, int32_t(width * rows));
        EXPECT_EQ(shadow.m_NumIndices, int32_t((width - 1) * (rows - 1) * 6));
        // Two triangles a cell, the row below first.
        const std::vector<uint32_t> cell = {0, width, 1, width, width + 1, 1};
        EXPECT_EQ(std::vector<uint32_t>(shadow.m_GridIndices.begin(), shadow.m_GridIndices.begin() + 6), cell);
        EXPECT_EQ(shadow.m_GridIndices[6], 1u);
    }
}

TEST(ShadowMesh, GeneratesItsIndicesThenItsPointsOnTheGround)
{
    OutlineGenerator outline(nullptr, false, false, true);
    outline.m_Outlines.push_back(test::PlanPolygon({{0, 0}, {3, 0}, {3, 2}, {0, 2}}));
    const ShadowMesh shadow(outline, 0);
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS, uint32_t(shadow.m_NumVertices),
                  uint32_t(shadow.m_NumIndices), false, false);
    shadow.Generate(data, Matrix4::translation(Vector3(100.0f, 5.0f, 200.0f)), 0);
    EXPECT_EQ(data.m_IndicesWritten, data.m_IndexCount);
    EXPECT_EQ(data.m_PositionsWritten, 3 * data.m_VertexCount);
    EXPECT_EQ(data.m_ColoursWritten, data.m_VertexCount);
    for (uint32_t i = 0; i < data.m_IndexCount; ++i)
        ASSERT_EQ(uint32_t(data.m_Indices[int32_t(i)]), shadow.m_GridIndices[i]);
    for (uint32_t p = 0; p < data.m_VertexCount; ++p) {
        ASSERT_EQ(data.m_Positions[3 * p], 100.0f + shadow.m_GridPoints[p].getX());
        ASSERT_EQ(data.m_Positions[3 * p + 1], 5.0f);
        ASSERT_EQ(data.m_Positions[3 * p + 2], 200.0f + shadow.m_GridPoints[p].getY());
        ASSERT_EQ(data.m_Colours[p], shadow.m_GridColours[p]);
    }

    // Data of another layout, or too small, is left as it is.
    MeshData small(MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS, uint32_t(shadow.m_NumVertices) - 1,
                   uint32_t(shadow.m_NumIndices), false, false);
    shadow.Generate(small, Matrix4::identity(), 0);
    EXPECT_EQ(small.m_PositionsWritten, 0u);
    EXPECT_EQ(small.m_IndicesWritten, 0u);
}

TEST(ShadowMesh, RepeatedCornersShadeAsTheSameOutlineDoes)
{
    OutlineGenerator plain(nullptr, false, false, true);
    plain.m_Outlines.push_back(test::PlanPolygon({{0, 0}, {3, 0}, {3, 2}, {0, 2}}));
    OutlineGenerator repeated(nullptr, false, false, true);
    repeated.m_Outlines.push_back(test::PlanPolygon({{0, 0}, {0, 0}, {2, 0}, {3, 0}, {3, 2}, {3, 2}, {0, 2}}));
    EXPECT_EQ(ShadowPicture(ShadowMesh(repeated, 0)), ShadowPicture(ShadowMesh(plain, 0)));
}

TEST(ShadowMesh, OutlinesWithoutWallsOrTooLargeForOneMeshCastNone)
{
    const Poly2 cases[] = {
        Poly2(),
        // About a million points: more than one mesh can draw.
        test::PlanPolygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}),
        test::PlanPolygon({{0, 0}, {3.0e9f, 0}, {3.0e9f, 1}, {0, 1}}),
    };
    for (const Poly2& polygon : cases) {
        OutlineGenerator outline(nullptr, false, false, true);
        if (polygon.size() > 0)
            outline.m_Outlines.push_back(polygon);
        const ShadowMesh shadow(outline, 0);
        EXPECT_EQ(shadow.m_NumVertices, 0);
        EXPECT_EQ(shadow.m_NumIndices, 0);
        EXPECT_TRUE(shadow.m_GridPoints.empty());
    }
}

TEST(ShadowMesh, CollectWallsWalksEveryRingFromItsLastCorner)
{
    Poly2 outer = test::PlanPolygon({{0, 0}, {5, 0}, {5, 5}});
    Poly2 hole = test::PlanPolygon({{1, 1}, {1, 2}, {2, 2}});
    hole.m_Holes.push_back(test::PlanPolygon({{7, 7}, {8, 8}}));
    outer.m_Holes.push_back(hole);
    std::vector<std::pair<Vector3, Vector3>> walls = {{Vector3(9, 9, 9), Vector3(9, 9, 9)}};
    CollectWalls(outer, walls);
    std::string text;
    for (const auto& [from, to] : walls)
        text += std::to_string(int(from.getX())) + std::to_string(int(from.getY())) + "-" +
                std::to_string(int(to.getX())) + std::to_string(int(to.getY())) + " ";
    EXPECT_EQ(text, "99-99 55-00 00-50 50-55 22-11 11-12 12-22 88-77 77-88 ");
}

} // namespace
} // namespace qf::app
