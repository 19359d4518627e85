// The lot grass is a quad of the lot's size centred on the world's origin.
#include "house/live/HouseGeneratedMeshes.h"

#include "house/live/HouseTestSupport.h"

#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <algorithm>

namespace qf::app {
namespace {

using HouseGeneratedMeshesTest = test::HouseTest;

TEST_F(HouseGeneratedMeshesTest, GrassIsAQuadOfTheLotsSizeUnlessTheLotHasNoArea)
{
    struct Case {
        int32_t width;
        int32_t height;
        bool built;
        float halfX;
        float halfZ;
    };
    const Case cases[] = {
        {18, 18, true, 288.0f, 288.0f},
        {16, 10, true, 256.0f, 160.0f},
        {0, 18, false, 0.0f, 0.0f},
        {18, -4, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        HouseGrassMesh grass(c.width, c.height);
        EXPECT_EQ(grass.GetMesh(), nullptr);
        grass.Refresh(NewRecord());
        ASSERT_EQ(grass.GetMesh() != nullptr, c.built);
        if (!c.built)
            continue;
        float scaleBias[4] = {};
        const ::m3g::VertexArray* positions = grass.GetMesh()->GetVertexBuffer()->GetPositions(scaleBias);
        ASSERT_NE(positions, nullptr);
        ASSERT_EQ(positions->GetVertexCount(), 4);
        float points[12] = {};
        positions->Get(0, 4, points);
        float minX = points[0], maxX = points[0], minZ = points[2], maxZ = points[2];
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(points[i * 3 + 1], 0.0f);
            minX = std::min(minX, points[i * 3]);
            maxX = std::max(maxX, points[i * 3]);
            minZ = std::min(minZ, points[i * 3 + 2]);
            maxZ = std::max(maxZ, points[i * 3 + 2]);
        }
        EXPECT_EQ(minX, -c.halfX);
        EXPECT_EQ(maxX, c.halfX);
        EXPECT_EQ(minZ, -c.halfZ);
        EXPECT_EQ(maxZ, c.halfZ);
    }
}

} // namespace
} // namespace qf::app
