// Mesh data: the quad indices and their winding, appends that stop at the
// data's size, and the scene-graph mesh made from the arrays.
#include "house/gen/mesh/MeshData.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "vectormath/Vector3.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Vector3;

Vector3 MeshDataPoint(const MeshData& data, int vertex)
{
    const std::vector<float>& p = data.GetPositions();
    return Vector3(p[size_t(3 * vertex)], p[size_t(3 * vertex + 1)], p[size_t(3 * vertex + 2)]);
}

TEST(MeshData, QuadIndicesTurnBothTrianglesOfAQuadTheSameWay)
{
    // Two quads, laid out a, b, c, d: a floor tile whose (b - a) x (c - a)
    // points up, then a wall panel facing +z.
    MeshData data(MeshData::kPositions, 8, 12, false, true);
    const float points[8][3] = {{0, 0, 0}, {0, 0, 32}, {32, 0, 0}, {32, 0, 32},
                                {0, 96, 0}, {0, 0, 0}, {32, 96, 0}, {32, 0, 0}};
    for (const auto& p : points)
        data.AppendPosition(p[0], p[1], p[2]);
    EXPECT_EQ(data.GetIndices(), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));

    const Vector3 facing[2] = {Vector3(0, 1, 0), Vector3(0, 0, 1)};
    for (int quad = 0; quad < 2; ++quad) {
        for (int triangle = 0; triangle < 2; ++triangle) {
            const uint16_t* t = &data.GetIndices()[size_t(6 * quad + 3 * triangle)];
            const Vector3 a = MeshDataPoint(data, t[0]), b = MeshDataPoint(data, t[1]), c = MeshDataPoint(data, t[2]);
            const Vector3 normal = Vectormath::Aos::cross(b - a, c - a);
            EXPECT_GT(Vectormath::Aos::dot(normal, facing[quad]), 0.0f) << "quad " << quad << " triangle " << triangle;
        }
    }
}

TEST(MeshData, SizesAndFillsBoundWhatIsWritten)
{
    struct Case {
        const char* what;
        int vertices;
        int indices;
        bool quads;
        int expectedVertices;
        std::vector<uint16_t> expectedIndices;
    };
    const Case cases[] = {
        {"a partial quad is not indexed", 6, 12, true, 6, {0, 1, 2, 2, 1, 3, 0, 0, 0, 0, 0, 0}},
        {"fewer indices than the quads need", 8, 9, true, 8, {0, 1, 2, 2, 1, 3, 0, 0, 0}},
        {"without quads the indices start at 0", 4, 6, false, 4, {0, 0, 0, 0, 0, 0}},
        {"negative counts are empty", -4, -6, true, 0, {}},
    };
    for (const Case& c : cases) {
        MeshData data(MeshData::kPositions, c.vertices, c.indices, false, c.quads);
        EXPECT_EQ(data.GetVertexCount(), c.expectedVertices) << c.what;
        EXPECT_EQ(data.GetIndices(), c.expectedIndices) << c.what;
        EXPECT_TRUE(data.IndicesInRange() || c.expectedVertices == 0) << c.what;
    }

    // Huge sizes from damaged input stop at what 16-bit indices reach.
    MeshData huge(MeshData::kPositions, 1 << 30, 1 << 30, false, true);
    EXPECT_EQ(huge.GetVertexCount(), MeshData::kMaxVertices);
    EXPECT_EQ(huge.GetIndexCount(), MeshData::kMaxIndices);
    EXPECT_EQ(huge.GetIndices()[size_t(6 * (MeshData::kMaxVertices / 4) - 1)], MeshData::kMaxVertices - 1);
    EXPECT_TRUE(huge.IndicesInRange());
}

TEST(MeshData, AppendsStopAtTheSizeAndSkipAttributesNotHeld)
{
    MeshData data(MeshData::kPositions | MeshData::kTexCoords1 | MeshData::kColours, 2, 3, true, false);
    EXPECT_EQ(data.GetColours(), (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu})) << "opaque white first";
    for (int i = 0; i < 3; ++i) {
        data.AppendPosition(float(i), 1.0f, 2.0f);
        data.AppendTexCoord(1, float(i), 0.5f);
        data.AppendTexCoord(0, 9.0f, 9.0f);
        data.AppendTexCoord(2, 9.0f, 9.0f);
        data.AppendNormal(9.0f, 9.0f, 9.0f);
        data.AppendColour(0xFF000000u + uint32_t(i));
        data.AppendIndex(uint16_t(i + 5));
    }
    data.AppendIndex(7);

    EXPECT_EQ(data.GetPositionCount(), 2);
    EXPECT_EQ(data.GetPositions(), (std::vector<float>{0, 1, 2, 1, 1, 2}));
    EXPECT_EQ(data.GetTexCoordCount(1), 2);
    EXPECT_EQ(data.GetTexCoords(1), (std::vector<float>{0, 0.5f, 1, 0.5f}));
    EXPECT_EQ(data.GetTexCoordCount(0), 0);
    EXPECT_TRUE(data.GetTexCoords(0).empty());
    EXPECT_TRUE(data.GetNormals().empty());
    EXPECT_EQ(data.GetColours(), (std::vector<uint32_t>{0xFF000000u, 0xFF000001u})) << "overwritten from the start";
    EXPECT_EQ(data.GetIndices(), (std::vector<uint16_t>{5, 6, 7}));
    EXPECT_FALSE(data.IndicesInRange());
}

TEST(MeshData, CreateMeshHoldsThePresentArraysOneTriangleListAndTheTextures)
{
    MeshData data(MeshData::kPositions | MeshData::kTexCoords0 | MeshData::kColours, 4, 6, true, true);
    for (int i = 0; i < 4; ++i) {
        data.AppendPosition(float(i), 0.0f, float(-i));
        data.AppendTexCoord(0, float(i), 1.0f);
    }
    data.AppendColour(0x80112233u);
    midp::ReferenceCountedPointer<::m3g::Texture2D> first(new ::m3g::Texture2D());
    midp::ReferenceCountedPointer<::m3g::Mesh> mesh(data.CreateMesh(first.get(), nullptr));
    ASSERT_TRUE(mesh);

    const ::m3g::VertexBuffer* vertices = mesh->GetVertexBuffer();
    ASSERT_TRUE(vertices);
    EXPECT_EQ(vertices->GetVertexCount(), 4);
    float position[3] = {};
    vertices->GetPositions(nullptr)->Get(3, 1, position);
    EXPECT_EQ(position[0], 3.0f);
    EXPECT_EQ(position[2], -3.0f);
    EXPECT_TRUE(vertices->GetTexCoords(0, nullptr));
    EXPECT_FALSE(vertices->GetTexCoords(1, nullptr));
    EXPECT_FALSE(vertices->GetNormals());
    const auto* bytes = static_cast<const uint8_t*>(vertices->GetColors()->GetData());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x80, 255, 255, 255, 255}))
        << "red, green, blue, alpha";

    ASSERT_EQ(mesh->GetSubmeshCount(), 1);
    const ::m3g::IndexBuffer* triangles = mesh->GetIndexBuffer(0);
    EXPECT_EQ(triangles->GetPrimitiveType(), ::m3g::IndexBuffer::TRIANGLES);
    EXPECT_EQ(triangles->GetPrimitiveCount(), 2);
    const auto* appearance = static_cast<const ::m3g::Appearance*>(mesh->GetAppearance(0));
    EXPECT_EQ(appearance->GetTexture(0), first.get());
    EXPECT_EQ(appearance->GetTexture(1), nullptr);

    struct Case {
        const char* what;
        MeshData data;
    };
    MeshData outOfRange(MeshData::kPositions, 4, 3, false, false);
    outOfRange.AppendIndex(4);
    const Case refused[] = {
        {"no vertices", MeshData(MeshData::kPositions, 0, 0, false, false)},
        {"no positions", MeshData(MeshData::kColours, 4, 6, true, true)},
        {"an index past the vertices", outOfRange},
    };
    for (const Case& c : refused)
        EXPECT_EQ(c.data.CreateMesh(nullptr, nullptr), nullptr) << c.what;
}

} // namespace
} // namespace qf::app
