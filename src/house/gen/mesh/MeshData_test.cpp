// Mesh data: the arrays a type sizes, the quad indices and their winding,
// the mesh made of the whole capacity, and the vertex limit of 16-bit
// indices.
#include "house/gen/mesh/MeshData.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "vectormath/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Vector3;
using Mesh = midp::ReferenceCountedPointer<::m3g::Mesh>;

// Copies the indices into a vector so that a single comparison checks both length and contents. An
// empty array gives an empty vector.
std::vector<int> MeshDataIndices(const MeshData& data)
{
    return std::vector<int>(data.m_Indices.Data(), data.m_Indices.Data() + data.m_Indices.Length());
}

// Runs the constructor over a table of types and counts, then checks which arrays exist, where the
// cursors stand and what the indices hold.
TEST(MeshData, ConstructionSizesTheArraysOfTheTypeAndFillsAsAsked)
{
    using T = MeshData::TYPE;
    const uint32_t kEveryBit = 0x1F;
    struct Case {
        const char* what;
        uint32_t type;
        uint32_t vertices, indices;
        bool white, quads;
        // Kept apart from the type because a zero count leaves no arrays, whatever bits were asked
        // for.
        uint32_t present; // the bits whose arrays exist
        uint32_t coloursWritten, indicesWritten;
        std::vector<int> expectedIndices;
    };
    // The types are sums of bits: 3 is positions and first texture coordinates, 9 is positions and
    // colours, 15 is everything but normals.
    const Case cases[] = {
        {"type 3 has no colours for the white fill", 3, 8, 12, true, true, 3, 0, 12,
         {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}},
        {"white colours count as written, indices left at 0", 9, 4, 6, true, false, 9, 4, 0, {0, 0, 0, 0, 0, 0}},
        {"an incomplete quad gets its first indices", 1, 8, 9, true, true, 1, 0, 9, {0, 1, 2, 2, 1, 3, 4, 5, 6}},
        {"every bit", kEveryBit, 4, 6, false, true, kEveryBit, 0, 6, {0, 1, 2, 2, 1, 3}},
        {"no vertices: no arrays, zeroed indices", 15, 0, 6, true, true, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
        {"no indices: no arrays", 15, 4, 0, true, true, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshData data(T(c.type), c.vertices, c.indices, c.white, c.quads);
        EXPECT_EQ(data.m_Type, T(c.type));
        EXPECT_EQ(data.m_VertexCount, c.vertices);
        EXPECT_EQ(data.m_IndexCount, c.indices);
        // Listed in the order of the TYPE bits, not of the members, because the loop below uses
        // the position in this list as the bit number. Colours are bit 3 and normals bit 4.
        const void* arrays[5] = {data.m_Positions, data.m_TexCoords0, data.m_TexCoords1, data.m_Colours,
                                 data.m_Normals};
        for (int bit = 0; bit < 5; ++bit)
            EXPECT_EQ(arrays[bit] != nullptr, (c.present >> bit & 1) != 0) << "bit " << bit;
        EXPECT_EQ(data.m_ColoursWritten, c.coloursWritten);
        EXPECT_EQ(data.m_IndicesWritten, c.indicesWritten);
        // The constructor moves none of these four cursors, so one sum covers them. Only the
        // colour and index cursors can start above zero.
        EXPECT_EQ(data.m_PositionsWritten + data.m_TexCoords0Written + data.m_TexCoords1Written +
                      data.m_NormalsWritten,
                  0u);
        EXPECT_EQ(MeshDataIndices(data), c.expectedIndices);
        // Colours are looked at only when the white fill was asked for, since without it their
        // contents are undefined.
        if (data.m_Colours && c.white) {
            EXPECT_TRUE(std::all_of(data.m_Colours, data.m_Colours + c.vertices,
                                    [](uint32_t colour) { return colour == 0xFFFFFFFFu; }));
        }
        // The two cases with a zero count also check that CreateMesh gives null instead of an
        // empty mesh.
        if (c.vertices == 0 || c.indices == 0) {
            EXPECT_EQ(Mesh(data.CreateMesh(nullptr, nullptr)).get(), nullptr);
        }
    }
}

// Ties the index pattern to the culling in CreateMesh: a quad whose corners come in the documented
// order must not be culled when seen from its front.
TEST(MeshData, QuadCornersWrittenInOrderFaceTheirFront)
{
    // A floor tile facing up, then a wall panel facing +z, each written
    // first, second, third, fourth corner.
    MeshData data(MeshData::TYPE_POSITIONS, 8, 12, false, true);
    // For the tile's first triangle the edges are (0, 0, 32) and (32, 0, 0), whose cross product
    // is (0, 1024, 0), pointing up. For the wall they are (0, -96, 0) and (32, 0, 0), giving (0,
    // 0, 3072), pointing along +z.
    const float points[8][3] = {{0, 0, 0}, {0, 0, 32}, {32, 0, 0}, {32, 0, 32},
                                {0, 96, 0}, {0, 0, 0}, {32, 96, 0}, {32, 0, 0}};
    for (const auto& p : points) {
        std::copy_n(p, 3, data.m_Positions + data.m_PositionsWritten);
        // The cursor counts floats, not vertices, so a position moves it by three.
        data.m_PositionsWritten += 3;
    }
    // Turns a vertex number from the index array into its position, three floats a vertex.
    const auto point = [&data](int v) {
        return Vector3(data.m_Positions[3 * v], data.m_Positions[3 * v + 1], data.m_Positions[3 * v + 2]);
    };
    const Vector3 facing[2] = {Vector3(0, 1, 0), Vector3(0, 0, 1)};
    // Two triangles make a quad, so triangles 0 and 1 are held against the tile's direction and 2
    // and 3 against the wall's.
    for (int triangle = 0; triangle < 4; ++triangle) {
        const int* t = &data.m_Indices[3 * triangle];
        // The cross product points to the side from which the three corners run counter-clockwise.
        // Only its sign against the expected direction matters, so it is not normalised.
        const Vector3 normal = Vectormath::Aos::cross(point(t[1]) - point(t[0]), point(t[2]) - point(t[0]));
        EXPECT_GT(Vectormath::Aos::dot(normal, facing[triangle / 2]), 0.0f) << "triangle " << triangle;
    }
}

TEST(MeshData, CreateMeshConvertsTheWholeCapacityWithTheDrawingDefaults)
{
    // Seven indices never written past the pre-filled first quad, and only
    // the first vertex written: the mesh still holds all four vertices and
    // two triangles.
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS, 4, 7, true, false);
    // The constructor leaves floats undefined, so they are filled before conversion. The cursors
    // are not moved, which shows that CreateMesh goes by the capacity.
    std::fill_n(data.m_Positions, 12, 0.0f);
    std::fill_n(data.m_TexCoords0, 8, 0.0f);
    // Floats 9 and 11 are x and z of vertex 3, the last one. Finding them in the mesh proves that
    // the copy reaches the end of the data.
    data.m_Positions[9] = 3.0f;
    data.m_Positions[11] = -3.0f;
    data.m_Colours[1] = 0x80332211u; // engine colour: red 0x11 in the low byte
    Mesh mesh(data.CreateMesh(nullptr, nullptr));
    ASSERT_TRUE(mesh);

    const ::m3g::VertexBuffer* vertices = mesh->GetVertexBuffer();
    EXPECT_TRUE(vertices->GetUseBufferObject()) << "drawn from a vertex buffer object";
    EXPECT_EQ(vertices->GetVertexCount(), 4);
    float position[3] = {};
    // Reads one vertex, starting at number 3, back out of the position array.
    vertices->GetPositions(nullptr)->Get(3, 1, position);
    EXPECT_EQ(position[0], 3.0f);
    EXPECT_EQ(position[2], -3.0f);
    ASSERT_TRUE(vertices->GetTexCoords(0, nullptr)) << "coordinates without a texture";
    EXPECT_EQ(vertices->GetTexCoords(0, nullptr)->GetVertexCount(), 4);
    // Arrays the type did not ask for must be missing from the vertex buffer too, not present and
    // empty.
    EXPECT_FALSE(vertices->GetTexCoords(1, nullptr));
    EXPECT_FALSE(vertices->GetNormals());
    const auto* bytes = static_cast<const uint8_t*>(vertices->GetColors()->GetData());
    // Eight bytes cover two colours: vertex 0 still has the white fill, and vertex 1 has
    // 0x80332211 with its low byte first.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8),
              (std::vector<uint8_t>{255, 255, 255, 255, 0x11, 0x22, 0x33, 0x80}))
        << "red, green, blue, alpha";

    ASSERT_EQ(mesh->GetSubmeshCount(), 1);
    const ::m3g::IndexBuffer* triangles = mesh->GetIndexBuffer(0);
    EXPECT_EQ(triangles->GetPrimitiveType(), ::m3g::IndexBuffer::TRIANGLES);
    EXPECT_EQ(triangles->GetPrimitiveCount(), 2) << "7 / 3 whole triangles";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(triangles->GetIndices()[i], 0) << "never written: degenerate triangles";

    const auto* appearance = static_cast<const ::m3g::Appearance*>(mesh->GetAppearance(0));
    EXPECT_EQ(appearance->GetLayer(), 0);
    // Coordinates for unit 0 exist but the texture passed was null, so the unit stays without one.
    EXPECT_EQ(appearance->GetTexture(0), nullptr);
    ASSERT_TRUE(appearance->GetCompositingMode());
    EXPECT_EQ(appearance->GetCompositingMode()->GetBlending(), ::m3g::CompositingMode::REPLACE);
    EXPECT_TRUE(appearance->GetCompositingMode()->IsDepthWriteEnabled());
    // CreateMesh sets neither the depth test nor the winding checked below. Both are defaults of
    // the scene-graph classes that the drawing counts on: with another winding, back-face culling
    // would remove the fronts of the quads.
    EXPECT_TRUE(appearance->GetCompositingMode()->IsDepthTestEnabled());
    ASSERT_TRUE(appearance->GetPolygonMode());
    EXPECT_EQ(appearance->GetPolygonMode()->GetCulling(), ::m3g::PolygonMode::CULL_BACK);
    EXPECT_EQ(appearance->GetPolygonMode()->GetWinding(), ::m3g::PolygonMode::WINDING_CCW);

    // The textures go to the units whose coordinates the data has.
    MeshData both(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1, 4, 6, false, true);
    std::fill_n(both.m_Positions, 12, 0.0f);
    std::fill_n(both.m_TexCoords0, 8, 0.0f);
    std::fill_n(both.m_TexCoords1, 8, 0.0f);
    // Two distinct textures are used so that swapped units would be noticed.
    midp::ReferenceCountedPointer<::m3g::Texture2D> first(new ::m3g::Texture2D());
    midp::ReferenceCountedPointer<::m3g::Texture2D> second(new ::m3g::Texture2D());
    Mesh textured(both.CreateMesh(first.get(), second.get()));
    ASSERT_TRUE(textured);
    const auto* texturedAppearance = static_cast<const ::m3g::Appearance*>(textured->GetAppearance(0));
    EXPECT_EQ(texturedAppearance->GetTexture(0), first.get());
    EXPECT_EQ(texturedAppearance->GetTexture(1), second.get());
}

// Tries the vertex counts on both sides of the limit, then an index count that no array can hold.
TEST(MeshData, CreateMeshRefusesMoreVerticesThanSixteenBitIndicesReach)
{
    // Past the limit the indices would wrap and draw other vertices: no
    // mesh, and one line says why.
    struct Case {
        uint32_t vertices;
        bool made;
    };
    // 65536 vertices are the last count accepted and 65537 the first refused.
    for (const Case c : {Case{MeshData::kMaxVertices, true}, Case{MeshData::kMaxVertices + 1, false}}) {
        MeshData data(MeshData::TYPE_POSITIONS, c.vertices, 6, false, true);
        std::fill_n(data.m_Positions, 3 * size_t(c.vertices), 0.0f);
        // The capture surrounds CreateMesh alone, so the lines counted below come from that call.
        testing::internal::CaptureStderr();
        Mesh mesh(data.CreateMesh(nullptr, nullptr));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(mesh.get() != nullptr, c.made) << c.vertices;
        // Counting line ends checks both halves: success must be silent, and a refusal must write
        // exactly one line.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), c.made ? 0 : 1) << errors;
        if (mesh) {
            EXPECT_EQ(uint32_t(mesh->GetVertexBuffer()->GetVertexCount()), c.vertices);
        }
    }

    // An index count past what one array holds leaves the indices empty:
    // refused too, rather than drawn from nothing.
    MeshData huge(MeshData::TYPE_POSITIONS, 4, 0x80000000u, false, true);
    // 0x80000000 is one more than INT32_MAX. The four vertices are still allocated, so there are
    // 12 floats to fill.
    std::fill_n(huge.m_Positions, 12, 0.0f);
    // The quad pattern was asked for as well, but it is bounded by the array's length and so
    // writes nothing.
    EXPECT_EQ(huge.m_Indices.Length(), 0);
    testing::internal::CaptureStderr();
    // Four vertices pass the vertex limit, so it is the comparison of index counts that refuses
    // here.
    EXPECT_EQ(Mesh(huge.CreateMesh(nullptr, nullptr)).get(), nullptr);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

} // namespace
} // namespace qf::app
