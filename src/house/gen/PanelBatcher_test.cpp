// Batching pool panels: world placement through the position calculators,
// panel offsets in the batch, and batches past a mesh's limit refused.
#include "house/gen/PanelBatcher.h"

#include "house/gen/MeshDataFiller.h"
#include "house/gen/mesh/MeshData.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::app {
namespace {

// World values are (offset + scale * panel axis) * 32 when the flag is set: offset 1 and scale 2
// at panel x = 3 give 7 * 32 = 224. With the flag off the scale is ignored, so offset 2 gives 64.
TEST(PoolPanelBatcher, PositionCalculatorsMapPanelAxesOntoTheWorld)
{
    struct Case {
        const char* what;
        PositionCalculator calculator;
        float panelX, panelY;
        float world;
    } cases[] = {
        {"a fixed offset", {2.0f, false, 0, 5.0f}, 3.0f, 4.0f, 64.0f},
        {"panel x scaled", {1.0f, true, 0, 2.0f}, 3.0f, 4.0f, (1.0f + 6.0f) * 32.0f},
        {"panel y scaled", {1.0f, true, 1, 1.0f}, 3.0f, 4.0f, 160.0f},
        {"panel y mirrored", {0.0f, true, 1, -1.0f}, 3.0f, 4.0f, -128.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.calculator.Calculate(c.panelX, c.panelY), c.world) << c.what;
}

// Copies a raw array into a vector so that EXPECT_EQ can compare and print it whole. At least
// `count` values must be readable.
std::vector<float> BatchSlice(const float* values, uint32_t count)
{
    return std::vector<float>(values, values + count);
}

TEST(PoolPanelBatcher, PanelsFollowEachOtherWithTheirIndicesOffset)
{
    PanelBatcher batcher;
    // A floor of 1 x 1 at height -1, and a paving quad standing on x = 3.
    const PositionCalculator alongX{0.0f, true, 0, 1.0f};
    // Axis number 1 picks panel y, which lands on world z for both panels.
    const PositionCalculator alongZ{0.0f, true, 1, 1.0f};
    batcher.AddPanel(Panel::CreatePanel(1, 1, 0xFF000000u, 0xFFFFFFFFu, 0), alongX, {-1.0f, false, 0, 1.0f}, alongZ);
    // A null panel in the middle must leave the totals and the order alone, hence two panels after
    // three calls.
    batcher.AddPanel(nullptr, alongX, alongX, alongX);
    batcher.AddPanel(Panel::PavingAreaPanel({Tile(0, 0, 0)}, 0xFF123456u), {3.0f, false, 0, 1.0f}, alongX, alongZ);
    EXPECT_EQ(batcher.GetPanels().size(), 2u);
    EXPECT_EQ(batcher.GetVertexCount(), 8);
    EXPECT_EQ(batcher.GetIndexCount(), 12);

    const std::shared_ptr<MeshData> data = batcher.CreateMeshData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->m_Type, MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS);
    EXPECT_EQ(data->m_VertexCount, 8u);
    EXPECT_EQ(data->m_IndexCount, 12u);
    // Written counts are in single values, not vertices: 8 vertices give 8 * 3 = 24 position
    // floats and 8 * 2 = 16 texture floats.
    EXPECT_EQ(data->m_PositionsWritten, 24u);
    EXPECT_EQ(data->m_TexCoords0Written, 16u);
    EXPECT_EQ(data->m_ColoursWritten, 8u);
    EXPECT_EQ(data->m_IndicesWritten, 12u);
    // The floor's fixed height of -1 becomes y = -32. The quad's fixed x of 3 becomes 96, and its
    // panel x runs up world y.
    EXPECT_EQ(BatchSlice(data->m_Positions, 24),
              (std::vector<float>{0, -32, 0, 32, -32, 0, 0, -32, 32, 32, -32, 32, //
                                  96, 0, 0, 96, 0, 32, 96, 32, 32, 96, 32, 0}));
    EXPECT_EQ(BatchSlice(data->m_TexCoords0, 16),
              (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0}));
    EXPECT_EQ(std::vector<uint32_t>(data->m_Colours, data->m_Colours + 8),
              (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF123456u, 0xFF123456u,
                                     0xFF123456u, 0xFF123456u}));
    std::vector<int> indices;
    for (int32_t i = 0; i < 12; ++i)
        indices.push_back(data->m_Indices[i]);
    // The second panel's own 0, 1, 2, 0, 2, 3 come out raised by the floor's four vertices.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 2, 1, 3, 4, 5, 6, 4, 6, 7}));
}

TEST(PoolPanelBatcher, BatchesPastOneMeshAreRefusedAndFillersNeverOverrun)
{
    const PositionCalculator axis{0.0f, true, 0, 1.0f};
    struct Case {
        const char* what;
        // A lip here is 4096 tiles long, or 16384 vertices. Four make 65536, which is accepted,
        // and five make 81920.
        int lips;
        bool made;
    } cases[] = {
        {"an empty batch", 0, true},
        {"four lips of 16384 tiles fill one mesh", 4, true},
        {"five are past it", 5, false},
    };
    for (const Case& c : cases) {
        PanelBatcher batcher;
        for (int i = 0; i < c.lips; ++i)
            batcher.AddPanel(Panel::LipPanel(4096.0f, 1.0f, 0, 0, 0), axis, axis, axis);
        const std::shared_ptr<MeshData> data = batcher.CreateMeshData();
        EXPECT_EQ(bool(data), c.made) << c.what;
        if (data) {
            EXPECT_EQ(data->m_IndicesWritten, data->m_IndexCount) << c.what;
        }
    }

    // A filler given more than its data holds, or a panel whose indices
    // leave its vertices, writes nothing of that panel.
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS, 6, 9, false, false);
    MeshDataFiller filler(data);
    const Ref<Panel> quad = Panel::PavingAreaPanel({Tile(1, 1, 0)}, 7);
    filler(*quad, axis, axis, axis);
    // The first quad took 4 of 6 vertices and 6 of 9 indices. A second would need 8 and 12, so the
    // base and the written counts stay as they were.
    filler(*quad, axis, axis, axis);
    EXPECT_EQ(filler.GetVertexBase(), 4u);
    EXPECT_EQ(data.m_PositionsWritten, 12u);
    EXPECT_EQ(data.m_IndicesWritten, 6u);
    const Ref<Panel> wrong = Panel::CreateEmptyPanel(2, 3);
    // Two vertices and three indices would exactly fill the room left, so it is index 2, past the
    // panel's vertices 0 and 1, that gets this panel refused.
    wrong->m_Indices = {0, 1, 2};
    filler(*wrong, axis, axis, axis);
    EXPECT_EQ(filler.GetVertexBase(), 4u);
    EXPECT_EQ(data.m_ColoursWritten, 4u);
}

} // namespace
} // namespace qf::app
