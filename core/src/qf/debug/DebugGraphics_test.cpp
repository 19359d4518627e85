// The debug line batch keeps boxes as their twelve edges, in the order the
// overlay draws them.
#include "qf/debug/DebugGraphics.h"

#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using qf::Color;
using qf::debug::DebugGraphics;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

using Corner = std::array<float, 3>;

Corner At(const Vector4& p)
{
    return {p.getX(), p.getY(), p.getZ()};
}

TEST(DebugGraphics, ABoxIsItsTwelveEdgesGoingRoundTheLowThenHighFaceThenUp)
{
    // Corners 0 to 3 round the low-z face, 4 to 7 round the high one.
    const Corner c[8] = {{1, 2, 3}, {4, 2, 3}, {4, 5, 3}, {1, 5, 3}, {1, 2, 6}, {4, 2, 6}, {4, 5, 6}, {1, 5, 6}};
    const int order[12][2] = {{3, 0}, {7, 4}, {0, 4}, {0, 1}, {4, 5}, {1, 5},
                              {1, 2}, {5, 6}, {2, 6}, {2, 3}, {6, 7}, {3, 7}};
    DebugGraphics fromVectors;
    fromVectors.DrawAABB(Vector3(1, 2, 3), Vector3(4, 5, 6), Color::YELLOW);
    DebugGraphics fromPoints;
    fromPoints.m_Lines.push_back(DebugGraphics::Line{Vector4(0.0f), Vector4(0.0f), Color::RED, 1});
    fromPoints.DrawAABB(Point3(1, 2, 3), Point3(4, 5, 6), Color::GREEN);

    ASSERT_EQ(fromVectors.m_Lines.size(), 12u);
    ASSERT_EQ(fromPoints.m_Lines.size(), 13u) << "appended after what was there";
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        for (const DebugGraphics::Line* line : {&fromVectors.m_Lines[size_t(i)], &fromPoints.m_Lines[size_t(i) + 1]}) {
            EXPECT_EQ(At(line->m_Start), c[order[i][0]]);
            EXPECT_EQ(At(line->m_End), c[order[i][1]]);
            EXPECT_EQ(line->m_Start.getW(), 1.0f);
            EXPECT_EQ(line->m_End.getW(), 1.0f);
            EXPECT_EQ(line->m_Style, 0);
        }
        EXPECT_EQ(fromVectors.m_Lines[size_t(i)].m_Colour.GetARGB(), Color::YELLOW.GetARGB());
        EXPECT_EQ(fromPoints.m_Lines[size_t(i) + 1].m_Colour.GetARGB(), Color::GREEN.GetARGB());
    }
}

TEST(DebugGraphics, AFlatOrPointBoxStillGivesTwelveLines)
{
    struct Case {
        Vector3 minimum;
        Vector3 maximum;
        int degenerate;
    };
    const Case cases[] = {
        {Vector3(7, 7, 7), Vector3(7, 7, 7), 12},
        // Flat in y: the four edges along y have no length.
        {Vector3(0, 1, 0), Vector3(2, 1, 2), 4},
    };
    for (const Case& c : cases) {
        DebugGraphics batch;
        batch.DrawAABB(c.minimum, c.maximum, Color::WHITE);
        ASSERT_EQ(batch.m_Lines.size(), 12u);
        int degenerate = 0;
        for (const DebugGraphics::Line& line : batch.m_Lines)
            degenerate += At(line.m_Start) == At(line.m_End) ? 1 : 0;
        EXPECT_EQ(degenerate, c.degenerate);
    }
}

} // namespace
