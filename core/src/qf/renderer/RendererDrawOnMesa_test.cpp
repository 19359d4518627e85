// Whole draws through the GL renderer on Mesa: a frame bound, cleared and
// drawn with the renderer's own API and generated shaders, then read back at
// probe pixels: a plain mesh whose 16-bit positions carry a scale and bias, a
// textured mesh, a morphed mesh, a skinned mesh in a pose and a skinned draw
// the renderer refuses.
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/SkinningTestSupport.h"
#include "qf/renderer/TexturesTestSupport.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <memory>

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

class RendererDrawOnMesaTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_GL.IsReady());
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kDrawMesaSize, kDrawMesaSize, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kDrawMesaSize, kDrawMesaSize, 16, 0));
        ASSERT_TRUE(m_Frame->IsValid());
        m_Background = new m3g::Background();
        m_Background->SetColor(static_cast<int>(kDrawMesaBackground));
        const unsigned short values[6] = {0, 1, 2, 0, 2, 3};
        midp::array<unsigned short> indices(6);
        for (int i = 0; i < 6; ++i)
            indices[i] = values[i];
        m_Indices = new IndexBuffer(IndexBuffer::TRIANGLES, 2, indices, true);
    }
    void TearDown() override
    {
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    // Binds and clears the frame; each draw then gets its own model entry.
    void StartFrame()
    {
        m_Renderer->Bind(m_Frame);
        ASSERT_TRUE(m_Renderer->IsFrameDrawable());
        m_Renderer->Clear(m_Background.get());
        m_Renderer->SetProjectionAndViewTransform(Matrix4::identity(), Matrix4::identity());
    }
    void Draw(VertexBuffer* buffer, m3g::Submesh* submesh = nullptr, m3g::Appearance* appearance = nullptr)
    {
        m_Renderer->PushModelTransform(Matrix4::identity());
        m_Renderer->Render(buffer, m_Indices.get(), appearance, 1.0f, nullptr, submesh);
        m_Renderer->PopModelTransform();
    }
    void DrawSkinned(VertexBuffer* buffer, const m3g::SkinMatrixVector& pose)
    {
        m_Renderer->PushModelTransform(Matrix4::identity());
        m_Renderer->Render(buffer, buffer->GetSkinIndices(), buffer->GetSkinWeights(), pose, m_Indices.get(), nullptr,
                           1.0f, nullptr, nullptr);
        m_Renderer->PopModelTransform();
    }
    // Ends the frame and reads it back.
    qf::m3g::FramePixels EndFrame()
    {
        m_Renderer->Release();
        qf::m3g::FramePixels pixels;
        EXPECT_TRUE(m_Renderer->ReadPixels(m_Frame, pixels));
        return pixels;
    }
    // The pixel at clip-space (x, y); the read-back's rows run from the top.
    static uint32_t PixelAt(const qf::m3g::FramePixels& pixels, float x, float y)
    {
        const int px = static_cast<int>((x + 1.0f) * 0.5f * kDrawMesaSize);
        const int py = static_cast<int>((1.0f - y) * 0.5f * kDrawMesaSize);
        return pixels.GetPixel(px, py);
    }

    zt::OffscreenGL m_GL{2, kDrawMesaSize, kDrawMesaSize};
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<m3g::Background> m_Background;
    midp::ReferenceCountedPointer<IndexBuffer> m_Indices;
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
        Draw(buffer.get(), nullptr, appearance.get());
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
    Draw(buffer.get(), submesh.get());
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
