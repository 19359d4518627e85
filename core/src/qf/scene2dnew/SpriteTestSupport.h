// Test support for the sprite renderer: a 3D renderer that keeps a copy of
// every batch it is asked to draw, and texture images made in code.
#pragma once

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/math/Color.h"
#include "qf/renderer/RendererTestSupport.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextureImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace qf::sprite_test {

// One vertex of a drawn batch.
struct BatchVertex {
    float x, y, z, w;
    Color color;
    float u0, v0, u1, v1;
};

// One batch as the renderer received it.
struct DrawnBatch {
    int blending = 0;
    const ::m3g::Texture2D* texture0 = nullptr;
    const ::m3g::Texture2D* texture1 = nullptr;
    std::vector<BatchVertex> vertices;
};

// The vertices [first, first + count) of the renderer's pending batch.
inline std::vector<BatchVertex> ReadBatch(const float* positions, const Color* colors, const float* tex0,
                                          const float* tex1, int first, int count)
{
    std::vector<BatchVertex> out;
    for (int i = first; i < first + count; ++i) {
        out.push_back({positions[4 * i], positions[4 * i + 1], positions[4 * i + 2], positions[4 * i + 3], colors[i],
                       tex0[2 * i], tex0[2 * i + 1], tex1[2 * i], tex1[2 * i + 1]});
    }
    return out;
}

// The pending (not yet drawn) vertices of a sprite renderer.
inline std::vector<BatchVertex> PendingVertices(const SpriteGraphics& sprites)
{
    return ReadBatch(sprites.GetBatchPositions(), sprites.GetBatchColors(), sprites.GetBatchTexCoords(0),
                     sprites.GetBatchTexCoords(1), 0, sprites.GetVertexCount());
}

class BatchRecordingRenderer : public ::m3g::test::RecordingRenderer {
public:
    using ::m3g::test::RecordingRenderer::Render;

    std::vector<DrawnBatch> m_Batches;
    int m_AppearanceCacheClears = 0;

    void Render(::m3g::VertexBuffer* vertexBuffer, ::m3g::IndexBuffer* indexBuffer, ::m3g::AppearanceBase* base,
                float alpha, const ::m3g::MeshExtensions* extensions, ::m3g::Submesh* submesh) override
    {
        RecordingRenderer::Render(vertexBuffer, indexBuffer, base, alpha, extensions, submesh);
        DrawnBatch batch;
        auto* appearance = static_cast<::m3g::Appearance*>(base);
        batch.blending = appearance->GetCompositingMode()->GetBlending();
        batch.texture0 = appearance->GetTexture(0);
        batch.texture1 = appearance->GetTexture(1);
        float scaleBias[4];
        const auto* positions = static_cast<const float*>(vertexBuffer->GetPositions(scaleBias)->GetData());
        const auto* colors = static_cast<const Color*>(vertexBuffer->GetColors()->GetData());
        const auto* tex0 = static_cast<const float*>(vertexBuffer->GetTexCoords(0, scaleBias)->GetData());
        const auto* tex1 = static_cast<const float*>(vertexBuffer->GetTexCoords(1, scaleBias)->GetData());
        batch.vertices = ReadBatch(positions, colors, tex0, tex1, 0, indexBuffer->GetPrimitiveCount() * 2);
        m_Batches.push_back(std::move(batch));
    }
    void ClearAppearanceCache() override { ++m_AppearanceCacheClears; }
};

// One quad drawn: its smallest corner and its first vertex's colour.
struct DrawnQuad {
    float left, top;
    Color color;
};

// Flushes `sprites` and takes every quad `renderer` received, in order.
inline std::vector<DrawnQuad> TakeDrawnQuads(SpriteGraphics& sprites, BatchRecordingRenderer& renderer)
{
    sprites.Flush();
    std::vector<DrawnQuad> quads;
    for (const DrawnBatch& batch : renderer.m_Batches) {
        for (size_t v = 0; v + 3 < batch.vertices.size(); v += 4) {
            DrawnQuad quad{batch.vertices[v].x, batch.vertices[v].y, batch.vertices[v].color};
            for (size_t k = v + 1; k < v + 4; ++k) {
                quad.left = std::min(quad.left, batch.vertices[k].x);
                quad.top = std::min(quad.top, batch.vertices[k].y);
            }
            quads.push_back(quad);
        }
    }
    renderer.m_Batches.clear();
    return quads;
}

// A texture whose image is `width` x `height` pixels, every texel `texel`
// (RGBA bytes).
inline midp::ReferenceCountedPointer<::m3g::Texture2D> MakePage(int width, int height,
                                                               std::array<unsigned char, 4> texel = {255, 255, 255,
                                                                                                     255})
{
    auto* image = new ::m3g::Image2D(::m3g::Image2D::RGBA, width, height);
    signed char* level = image->GetMipMapData(0);
    for (int i = 0; i < width * height; ++i)
        std::memcpy(level + 4 * i, texel.data(), 4);
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture(new ::m3g::Texture2D(image));
    texture->SetFiltering(::m3g::Texture2D::FILTER_BASE_LEVEL, ::m3g::Texture2D::FILTER_NEAREST);
    texture->SetWrapping(::m3g::Texture2D::WRAP_CLAMP, ::m3g::Texture2D::WRAP_CLAMP);
    return texture;
}

// An image of a page: its source size, the trimmed source rectangle and
// where that lies on the page, all in pixels (content scale 1).
inline std::shared_ptr<TextureImage> MakeImage(const midp::ReferenceCountedPointer<::m3g::Texture2D>& page,
                                               int sourceWidth, int sourceHeight, BaseRectangle<int> source,
                                               BaseRectangle<int> dest, bool premultiplied = true)
{
    return std::make_shared<TextureImage>(page, sourceWidth, sourceHeight, source, dest, premultiplied, 1);
}

} // namespace qf::sprite_test
