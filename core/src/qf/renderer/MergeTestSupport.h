// Test and benchmark support for draw-call merging: small textured meshes
// built in code in the shape merging takes (16-bit positions and texture
// coordinates, optional byte colours, an explicit triangle list) and the
// render records that draw them.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/renderer/SortedRenderNode.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace m3g::merge_test {

// An array of `components` values a vertex, filled from `values` (vertex
// after vertex).
template <class T>
VertexArray* MakeMergeArray(int components, int type, const std::vector<T>& values)
{
    const int vertices = static_cast<int>(values.size()) / components;
    VertexArray* array = new VertexArray(vertices, components, type);
    auto* bytes = static_cast<uint8_t*>(array->GetData());
    for (int v = 0; v < vertices; ++v)
        std::memcpy(bytes + static_cast<ptrdiff_t>(v) * array->GetVertexStride(), &values[size_t(v) * components],
                    sizeof(T) * static_cast<size_t>(components));
    return array;
}

// What a merge mesh is made of; positions and coordinates are 16-bit
// (x, y, z and u, v a vertex), colours RGBA bytes or none.
struct MergeMeshShape {
    std::vector<int16_t> m_Positions;
    std::vector<int16_t> m_TexCoords;
    std::vector<uint8_t> m_Colors;
    std::vector<unsigned short> m_Indices;
    float m_PositionScale = 1.0f;
    float m_PositionBias[3] = {0.0f, 0.0f, 0.0f};
    float m_TexCoordScale = 1.0f;
    float m_TexCoordBias[2] = {0.0f, 0.0f};
};

inline IndexBuffer* MakeMergeTriangles(const std::vector<unsigned short>& values)
{
    midp::array<unsigned short> indices(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        indices[static_cast<int>(i)] = values[i];
    return new IndexBuffer(IndexBuffer::TRIANGLES, static_cast<int>(values.size() / 3), indices, true);
}

inline VertexBuffer* MakeMergeVertices(const MergeMeshShape& shape)
{
    VertexBuffer* buffer = new VertexBuffer();
    buffer->SetPositions(MakeMergeArray(3, VertexArray::SHORT, shape.m_Positions), shape.m_PositionScale,
                         shape.m_PositionBias);
    buffer->SetTexCoords(0, MakeMergeArray(2, VertexArray::SHORT, shape.m_TexCoords), shape.m_TexCoordScale,
                         shape.m_TexCoordBias);
    if (!shape.m_Colors.empty())
        buffer->SetColors(MakeMergeArray(4, VertexArray::BYTE, shape.m_Colors));
    return buffer;
}

inline Mesh* MakeMergeMesh(const MergeMeshShape& shape, Appearance* appearance)
{
    return new Mesh(MakeMergeVertices(shape), MakeMergeTriangles(shape.m_Indices), appearance);
}

// A square from (x, y) to (x + size, y + size) at depth 0 in 16-bit units,
// texture corners (0, 0) to (1, 1), two triangles.
inline MergeMeshShape MergeSquare(int16_t x, int16_t y, int16_t size)
{
    MergeMeshShape shape;
    shape.m_Positions = {x, y, 0, int16_t(x + size), y, 0, int16_t(x + size), int16_t(y + size), 0,
                         x, int16_t(y + size), 0};
    shape.m_TexCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    shape.m_Indices = {0, 1, 2, 0, 2, 3};
    return shape;
}

// An appearance drawing `image` (a new texture over it) on unit 0, with a
// compositing mode of `blending`.
inline Appearance* MakeMergeAppearance(Image2D* image, int blending = CompositingMode::REPLACE)
{
    Appearance* appearance = new Appearance();
    Texture2D* texture = new Texture2D(image);
    texture->SetFiltering(Texture2D::FILTER_BASE_LEVEL, Texture2D::FILTER_NEAREST);
    texture->SetWrapping(Texture2D::WRAP_CLAMP, Texture2D::WRAP_CLAMP);
    appearance->SetTexture(0, texture);
    CompositingMode* mode = new CompositingMode();
    mode->SetBlending(blending);
    appearance->SetCompositingMode(mode);
    return appearance;
}

// The record of `mesh`'s first submesh drawn with `modelMatrix` (kept alive
// by the caller).
inline SortedRenderNode MakeMergeRecord(Mesh& mesh, const Vectormath::Aos::Matrix4& modelMatrix,
                                        const Vectormath::Aos::Matrix4* parentMatrix = nullptr)
{
    SortedRenderNode record;
    record.mesh = &mesh;
    record.modelMatrix = &modelMatrix;
    record.parentMatrix = parentMatrix;
    record.appearance = mesh.GetAppearance(0);
    record.indexBuffer = mesh.GetIndexBuffer(0);
    record.vertexBuffer = mesh.GetVertexBuffer();
    record.layer = record.appearance != nullptr ? record.appearance->GetLayer() : 0;
    return record;
}

} // namespace m3g::merge_test
