// Draw-call merging on Mesa: a scene of three small textured meshes drawn
// through the renderer's list walk with merging on and off reads back the
// same pixels, and merging turns three draw calls into one.
#include "qf/renderer/MergeTestSupport.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/TexturesTestSupport.h"

#include "GLRecorder.h"
#include "OffscreenGL.h"
#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/RenderBufferGLES.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <vector>

namespace {

using m3g::Appearance;
using m3g::merge_test::MergeMeshShape;
using Matrix4 = Vectormath::Aos::Matrix4;
using Vector3 = Vectormath::Aos::Vector3;

constexpr int kMergeMesaSize = 32;
constexpr uint32_t kMergeMesaBackground = 0xFF204080u; // ARGB

// A square of 0.6 in clip space with its lower left corner at (x, y): its
// edges fall between pixel centres of the 32-pixel frame.
MergeMeshShape MergeMesaSquare(float x, float y)
{
    MergeMeshShape shape = m3g::merge_test::MergeSquare(0, 0, 1024);
    shape.m_PositionScale = 0.6f / 1024.0f;
    shape.m_PositionBias[0] = x;
    shape.m_PositionBias[1] = y;
    return shape;
}

class MergeOnMesaTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_GL.IsReady());
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kMergeMesaSize, kMergeMesaSize, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kMergeMesaSize, kMergeMesaSize, 16, 0));
        ASSERT_TRUE(m_Frame->IsValid());
        m_Background = new m3g::Background();
        m_Background->SetColor(static_cast<int>(kMergeMesaBackground));

        // Four texels: red, green, yellow, magenta, half of them translucent.
        const std::vector<unsigned char> texels = {255, 0, 0, 255, 0, 255, 0, 128, 255, 255, 0, 128, 255, 0, 255, 255};
        m_Image = m3g::textures_test::MakeImage(m3g::Image2D::RGBA, 2, 2, texels);
        m_Plain = m3g::merge_test::MakeMergeAppearance(m_Image.get(), m3g::CompositingMode::ALPHA);
        // Shares the first appearance's texture and compositing mode; its
        // tint and texture offset are baked into a batch's vertices.
        m_Tinted = new Appearance();
        m_Tinted->SetTexture(0, m_Plain->GetTexture(0));
        m_Tinted->SetCompositingMode(m_Plain->GetCompositingMode());
        m_Tinted->SetColor(0xFF80FF80u);
        m_Tinted->SetUVOffsets(0.25f, 0.0f);

        // A plain square; one with vertex colours moved by its model matrix;
        // a tinted, offset one at half the node alpha.
        Add(MergeMesaSquare(-0.9f, -0.9f), m_Plain.get(), Matrix4::identity());
        MergeMeshShape coloured = MergeMesaSquare(-0.9f, -0.9f);
        coloured.m_Colors = {255, 255, 255, 255, 255, 64, 64, 255, 64, 255, 64, 200, 64, 64, 255, 255};
        Add(coloured, m_Plain.get(), Matrix4::translation(Vector3(1.2f, 0.0f, 0.0f)));
        Add(MergeMesaSquare(-0.9f, 0.2f), m_Tinted.get(), Matrix4::identity());
        m_Meshes.back()->SetAlphaFactor(0.5f);
    }
    void TearDown() override
    {
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    void Add(const MergeMeshShape& shape, Appearance* appearance, const Matrix4& model)
    {
        m_Meshes.emplace_back(m3g::merge_test::MakeMergeMesh(shape, appearance));
        m_Models.push_back(model);
        m3g::SortedRenderNode record = m3g::merge_test::MakeMergeRecord(*m_Meshes.back(), m_Models.back());
        record.order = static_cast<int>(m_List.size()) + 1;
        m_List.push_back(record);
    }

    // Draws the scene's list with merging on or off; counts the draw calls.
    qf::m3g::FramePixels DrawScene(bool merge, size_t& drawCalls)
    {
        m_Renderer->SetMergeDrawCalls(merge);
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(m_Background.get());
        m_Renderer->SetProjectionAndViewTransform(Matrix4::identity(), Matrix4::identity());
        {
            zt::GLPassThrough recording;
            m_Renderer->RenderRenderNodeList(m_List);
            drawCalls = recording.CountCalls("glDrawElements");
        }
        m_Renderer->Release();
        qf::m3g::FramePixels pixels;
        EXPECT_TRUE(m_Renderer->ReadPixels(m_Frame, pixels));
        return pixels;
    }

    zt::OffscreenGL m_GL{2, kMergeMesaSize, kMergeMesaSize};
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<m3g::Background> m_Background;
    midp::ReferenceCountedPointer<m3g::Image2D> m_Image;
    midp::ReferenceCountedPointer<Appearance> m_Plain;
    midp::ReferenceCountedPointer<Appearance> m_Tinted;
    std::vector<midp::ReferenceCountedPointer<m3g::Mesh>> m_Meshes;
    std::deque<Matrix4> m_Models;
    m3g::RenderNodeList m_List;
};

// Baked colours are truncated to bytes, so a channel may differ by one
// step; nothing else may differ.
TEST_F(MergeOnMesaTest, MergingOnAndOffDrawTheSamePixelsWithOneDrawCallInsteadOfThree)
{
    size_t separateCalls = 0;
    size_t mergedCalls = 0;
    const qf::m3g::FramePixels separate = DrawScene(false, separateCalls);
    const qf::m3g::FramePixels merged = DrawScene(true, mergedCalls);
    EXPECT_EQ(separateCalls, 3u);
    EXPECT_EQ(mergedCalls, 1u);

    const uint32_t background = 0x204080FFu; // RGBA as read back
    int drawn = 0;
    int worst = 0;
    for (int y = 0; y < kMergeMesaSize; ++y) {
        for (int x = 0; x < kMergeMesaSize; ++x) {
            const uint32_t a = separate.GetPixel(x, y);
            const uint32_t b = merged.GetPixel(x, y);
            drawn += a != background ? 1 : 0;
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu)));
        }
    }
    // Three squares of about 9.6 × 9.6 pixels.
    EXPECT_GT(drawn, 3 * 64);
    EXPECT_LE(worst, 2);
}

} // namespace
