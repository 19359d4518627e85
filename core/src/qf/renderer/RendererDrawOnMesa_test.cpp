// Whole draws through the GL renderer on Mesa: a frame bound, cleared and
// drawn with the renderer's own API and generated shaders, then read back at
// probe pixels: a plain mesh whose 16-bit positions carry a scale and bias, a
// textured mesh, a morphed mesh, a skinned mesh in a pose and a skinned draw
// the renderer refuses.
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/SkinningTestSupport.h"
#include "qf/renderer/TexturesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using m3g::IndexBuffer;
using m3g::VertexArray;
using m3g::VertexBuffer;
using Matrix4 = Vectormath::Aos::Matrix4;

constexpr int kDrawMesaSize = 32;
constexpr uint32_t kDrawMesaBackground = 0xFF2040C0u; // ARGB
constexpr uint32_t kDrawMesaBackgroundRGBA = 0x2040C0FFu;
constexpr uint32_t kDrawMesaWhiteRGBA = 0xFFFFFFFFu;

// A unit square (corners 0..1024 in 16-bit units) in counter-clockwise
// order: bottom left, bottom right, top right, top left.
midp::ReferenceCountedPointer<VertexArray> MakeDrawMesaSquare()
{
    midp::ReferenceCountedPointer<VertexArray> square(new VertexArray(4, 3, VertexArray::SHORT));
    const int16_t corners[4][2] = {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}};
    for (int v = 0; v < 4; ++v) {
        m3g::test::WriteSkinComponent<int16_t>(*square, v, 0, corners[v][0]);
        m3g::test::WriteSkinComponent<int16_t>(*square, v, 1, corners[v][1]);
        m3g::test::WriteSkinComponent<int16_t>(*square, v, 2, 0);
    }
    return square;
}

// A vertex buffer holding the square scaled by `size` / 1024 and moved to
// (x, y) in clip space.
midp::ReferenceCountedPointer<VertexBuffer> MakeDrawMesaBuffer(float x, float y, float size)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    const float bias[3] = {x, y, 0.0f};
    buffer->SetPositions(MakeDrawMesaSquare().get(), size / 1024.0f, bias);
    return buffer;
}

class RendererDrawOnMesaTest : public m3g::test::MesaFrameTest {
protected:
    void SetUp() override { Open(kDrawMesaSize, kDrawMesaSize); }

    void StartFrame() { MesaFrameTest::StartFrame(kDrawMesaBackground); }
    void DrawSkinned(VertexBuffer* buffer, const m3g::SkinMatrixVector& pose)
    {
        m_Renderer->PushModelTransform(Matrix4::identity());
        m_Renderer->Render(buffer, buffer->GetSkinIndices(), buffer->GetSkinWeights(), pose, m_Indices.get(), nullptr,
                           1.0f, nullptr, nullptr);
        m_Renderer->PopModelTransform();
    }
};

// The position scale and bias reach the screen: without them the square
// would cover the whole upper right quarter and more.
TEST_F(RendererDrawOnMesaTest, APlainMeshIsDrawnWhereItsScaleAndBiasPutIt)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer = MakeDrawMesaBuffer(-0.75f, -0.75f, 0.5f);
    StartFrame();
    Draw(buffer.get());
    const qf::m3g::FramePixels pixels = EndFrame();
    EXPECT_EQ(PixelAt(pixels, -0.5f, -0.5f), kDrawMesaWhiteRGBA);
    EXPECT_EQ(PixelAt(pixels, -0.7f, -0.3f), kDrawMesaWhiteRGBA);
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{0.5f, 0.5f}, std::pair{-0.9f, -0.9f},
                               std::pair{-0.5f, 0.5f}})
        EXPECT_EQ(PixelAt(pixels, x, y), kDrawMesaBackgroundRGBA) << x << "," << y;
}

// A 2 x 2 texture sampled nearest over the square: each quarter shows its
// texel (row 0 at the bottom, where t is 0), from client arrays and then, in
// a second frame, from a buffer object.
TEST_F(RendererDrawOnMesaTest, ATexturedMeshShowsItsTexels)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer = MakeDrawMesaBuffer(-0.5f, -0.5f, 1.0f);
    midp::ReferenceCountedPointer<VertexArray> coordinates(new VertexArray(4, 2, VertexArray::SHORT));
    const int16_t corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 2; ++k)
            m3g::test::WriteSkinComponent<int16_t>(*coordinates, v, k, corners[v][k]);
    buffer->SetTexCoords(0, coordinates.get(), 1.0f, nullptr);
    const std::vector<unsigned char> texels = {255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 0, 255, 255, 0, 255, 255};
    midp::ReferenceCountedPointer<m3g::Image2D> image(m3g::textures_test::MakeImage(m3g::Image2D::RGBA, 2, 2, texels));
    midp::ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(image.get()));
    texture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_NEAREST);
    texture->SetWrapping(m3g::Texture2D::WRAP_CLAMP, m3g::Texture2D::WRAP_CLAMP);
    boost::intrusive_ptr<m3g::Appearance> appearance(new m3g::Appearance());
    appearance->SetTexture(0, texture.get());
    for (const bool bufferObject : {false, true}) {
        SCOPED_TRACE(bufferObject ? "buffer object" : "client arrays");
        buffer->SetUseBufferObject(bufferObject);
        StartFrame();
        Draw(buffer.get(), appearance.get());
        const qf::m3g::FramePixels pixels = EndFrame();
        EXPECT_EQ(PixelAt(pixels, -0.25f, -0.25f), 0xFF0000FFu);
        EXPECT_EQ(PixelAt(pixels, 0.25f, -0.25f), 0x00FF00FFu);
        EXPECT_EQ(PixelAt(pixels, -0.25f, 0.25f), 0xFFFF00FFu);
        EXPECT_EQ(PixelAt(pixels, 0.25f, 0.25f), 0xFF00FFFFu);
        EXPECT_EQ(PixelAt(pixels, 0.75f, 0.75f), kDrawMesaBackgroundRGBA);
    }
    EXPECT_EQ(m_Renderer->GetTextureCount(), 1u);
}

TEST_F(RendererDrawOnMesaTest, AMorphedMeshIsDrawnAtItsBlend)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer = MakeDrawMesaBuffer(-0.75f, -0.75f, 0.5f);
    midp::ReferenceCountedPointer<VertexBuffer> target = MakeDrawMesaBuffer(0.25f, 0.25f, 0.5f);
    midp::ReferenceCountedPointer<m3g::Submesh> submesh(new m3g::Submesh());
    submesh->SetMorphTargetCount(1);
    submesh->SetMorphTarget(0, target.get());
    const float weight = 0.5f;
    submesh->UpdateAnimationProperty(266, &weight, 1);
    submesh->PostAnimate(0);
    StartFrame();
    Draw(buffer.get(), nullptr, 1.0f, submesh.get());
    // A plain draw afterwards is not morphed.
    Draw(MakeDrawMesaBuffer(0.5f, -0.9f, 0.3f).get());
    const qf::m3g::FramePixels pixels = EndFrame();
    // Half way between the two squares: around the centre.
    EXPECT_EQ(PixelAt(pixels, 0.0f, 0.0f), kDrawMesaWhiteRGBA);
    EXPECT_EQ(PixelAt(pixels, -0.6f, -0.6f), kDrawMesaBackgroundRGBA);
    EXPECT_EQ(PixelAt(pixels, 0.6f, 0.6f), kDrawMesaBackgroundRGBA);
    EXPECT_EQ(PixelAt(pixels, 0.6f, -0.8f), kDrawMesaWhiteRGBA);
}

TEST_F(RendererDrawOnMesaTest, ASkinnedMeshIsDrawnInItsPoseAndBadBoneNumbersAreNotDrawn)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer = MakeDrawMesaBuffer(-0.75f, -0.25f, 0.5f);
    // The pose stretches the square over the middle.
    m3g::test::StretchingSkin skin = m3g::test::SetStretchingSkin(*buffer);
    const m3g::SkinMatrixVector& pose = skin.m_Pose;
    StartFrame();
    DrawSkinned(buffer.get(), pose);
    qf::m3g::FramePixels pixels = EndFrame();
    EXPECT_EQ(PixelAt(pixels, -0.6f, 0.0f), kDrawMesaWhiteRGBA);
    EXPECT_EQ(PixelAt(pixels, 0.1f, 0.0f), kDrawMesaWhiteRGBA);
    EXPECT_EQ(PixelAt(pixels, 0.6f, 0.0f), kDrawMesaWhiteRGBA);
    EXPECT_EQ(PixelAt(pixels, 0.9f, 0.0f), kDrawMesaBackgroundRGBA);
    EXPECT_EQ(PixelAt(pixels, 0.0f, 0.5f), kDrawMesaBackgroundRGBA);

    // A bone number past the pose: the draw is refused, and the next plain
    // draw of another buffer is drawn as usual.
    m3g::test::WriteSkinComponent<uint8_t>(*skin.m_Bones, 2, 0, 2);
    StartFrame();
    DrawSkinned(buffer.get(), pose);
    Draw(MakeDrawMesaBuffer(0.5f, 0.5f, 0.3f).get());
    pixels = EndFrame();
    EXPECT_EQ(PixelAt(pixels, 0.1f, 0.0f), kDrawMesaBackgroundRGBA);
    EXPECT_EQ(PixelAt(pixels, -0.6f, 0.0f), kDrawMesaBackgroundRGBA);
    EXPECT_EQ(PixelAt(pixels, 0.6f, 0.6f), kDrawMesaWhiteRGBA);
}

} // namespace
