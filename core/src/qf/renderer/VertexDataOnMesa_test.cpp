// The renderer's vertex data on Mesa: a mesh on buffer objects uploaded
// through the map-buffer path, a morphed mesh and a skinned mesh in a pose,
// each drawn through the generated shaders and probed at known pixels.
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "qf/renderer/SkinningTestSupport.h"

#include "GLRecorder.h"
#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using m3g::IndexBuffer;
using m3g::VertexArray;
using m3g::VertexBuffer;
using Matrix4 = Vectormath::Aos::Matrix4;

constexpr int kVertexDataMesaSize = 64;

// A square of side 0.5 around (x, y) in clip space, as 16-bit positions
// with scale 1/1024: vertex order bottom left, bottom right, top right, top left.
midp::ReferenceCountedPointer<VertexArray> MakeMesaSquare(float x, float y)
{
    midp::ReferenceCountedPointer<VertexArray> square(new VertexArray(4, 3, VertexArray::SHORT));
    const float corners[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}};
    for (int v = 0; v < 4; ++v) {
        m3g::test::WriteSkinComponent<int16_t>(*square, v, 0, static_cast<int16_t>((x + corners[v][0]) * 1024.0f));
        m3g::test::WriteSkinComponent<int16_t>(*square, v, 1, static_cast<int16_t>((y + corners[v][1]) * 1024.0f));
        m3g::test::WriteSkinComponent<int16_t>(*square, v, 2, 0);
    }
    return square;
}

class VertexDataOnMesaTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_GL.IsReady());
        ASSERT_TRUE(qf::gles::HasExtension("GL_OES_mapbuffer"));
        qf::gles::Viewport(0, 0, kVertexDataMesaSize, kVertexDataMesaSize);
        m_Renderer = new m3g::OpenGLESRenderer(nullptr);
        m_Renderer->SetVertexDataAPI(&m_API);
        m_Indices = new IndexBuffer(IndexBuffer::TRIANGLES, 2,
                                    [] {
                                        midp::array<unsigned short> indices(6);
                                        const unsigned short values[6] = {0, 1, 2, 0, 2, 3};
                                        for (int i = 0; i < 6; ++i)
                                            indices[i] = values[i];
                                        return indices;
                                    }(),
                                    true);
        m_Indices->SetUseBufferObject(true);
    }

    // Clears to blue and draws the buffer in orange through the generated
    // shaders, with `modelView` (the frame code folds an unprocessed
    // buffer's position scale into it).
    bool Draw(VertexBuffer* buffer, const Matrix4& modelView = Matrix4::identity())
    {
        qf::gles::ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        qf::gles::Clear(GL_COLOR_BUFFER_BIT);
        m_API.Begin();
        m_API.SetProjection(Matrix4::identity());
        m_API.SetModelView(modelView);
        m_API.SetColor(1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
        const bool drawn = m_Renderer->ActivateVertexBuffer(buffer, &m_Indices->GetIndexRanges());
        if (drawn) {
            m_API.BindProgram(nullptr, nullptr);
            m_Renderer->RenderIndexBuffer(m_Indices.get());
        }
        m_Renderer->EndSkinnedDraw();
        m_API.End();
        qf::gles::BindBuffer(GL_ARRAY_BUFFER, 0);
        qf::gles::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return drawn;
    }

    // Whether the pixel at clip-space (x, y) is the orange of the draw.
    bool IsDrawnAt(float x, float y)
    {
        const int px = static_cast<int>((x + 1.0f) * 0.5f * kVertexDataMesaSize);
        const int py = static_cast<int>((y + 1.0f) * 0.5f * kVertexDataMesaSize);
        unsigned char rgba[4] = {};
        qf::gles::ReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return rgba[0] == 255 && rgba[1] == 128 && rgba[2] == 0;
    }

    zt::OffscreenGL m_GL{2, kVertexDataMesaSize, kVertexDataMesaSize};
    m3g::ShaderRendererAPI m_API{nullptr};
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    midp::ReferenceCountedPointer<IndexBuffer> m_Indices;
};

TEST_F(VertexDataOnMesaTest, BufferObjectsDrawWhereTheirDataSays)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    buffer->SetPositions(MakeMesaSquare(-0.5f, 0.5f).get(), 1.0f / 1024.0f, nullptr);
    buffer->SetUseBufferObject(true);
    zt::GLPassThrough calls;
    ASSERT_TRUE(Draw(buffer.get(), Matrix4::scale(Vectormath::Aos::Vector3(1.0f / 1024.0f))));
    // Both buffers were written through a mapping, none with the storage.
    EXPECT_EQ(calls.CountCalls("glUnmapBufferOES"), 2u);
    EXPECT_EQ(calls.GetCalls("glBufferData").size(), 2u);
    EXPECT_NE(buffer->GetGLBufferName(), 0u);
    EXPECT_NE(m_Indices->GetGLBufferName(), 0u);
    EXPECT_TRUE(IsDrawnAt(-0.5f, 0.5f));
    EXPECT_FALSE(IsDrawnAt(0.5f, -0.5f));
    EXPECT_FALSE(IsDrawnAt(0.0f, 0.0f));
}

TEST_F(VertexDataOnMesaTest, MorphedSquareIsDrawnAtItsBlend)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    buffer->SetPositions(MakeMesaSquare(-0.5f, -0.5f).get(), 1.0f / 1024.0f, nullptr);
    midp::ReferenceCountedPointer<VertexBuffer> target(new VertexBuffer());
    target->SetPositions(MakeMesaSquare(0.5f, 0.5f).get(), 1.0f / 1024.0f, nullptr);
    midp::ReferenceCountedPointer<m3g::Submesh> submesh(new m3g::Submesh());
    submesh->SetMorphTargetCount(1);
    submesh->SetMorphTarget(0, target.get());
    const float weight = 0.5f;
    submesh->UpdateAnimationProperty(266, &weight, 1);
    submesh->PostAnimate(0);
    m_Renderer->ClearSoftwareSkinning();
    m_Renderer->SetMorphSubmesh(submesh.get());
    ASSERT_TRUE(Draw(buffer.get()));
    m_Renderer->SetMorphSubmesh(nullptr);
    // Half way between the two squares: around the centre.
    EXPECT_TRUE(IsDrawnAt(0.0f, 0.0f));
    EXPECT_FALSE(IsDrawnAt(-0.5f, -0.5f));
    EXPECT_FALSE(IsDrawnAt(0.5f, 0.5f));
}

TEST_F(VertexDataOnMesaTest, SkinnedSquareIsDrawnInItsPose)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    buffer->SetPositions(MakeMesaSquare(-0.5f, 0.0f).get(), 1.0f / 1024.0f, nullptr);
    // The pose stretches the square over the middle.
    m3g::test::StretchingSkin skin = m3g::test::SetStretchingSkin(*buffer);
    const m3g::SkinMatrixVector& pose = skin.m_Pose;
    m_Renderer->ResetSkinningRecord();
    m_Renderer->SetSoftwareSkinning(buffer.get(), m_Indices.get(), &pose);
    ASSERT_TRUE(Draw(buffer.get()));
    EXPECT_TRUE(IsDrawnAt(-0.6f, 0.0f));
    EXPECT_TRUE(IsDrawnAt(0.1f, 0.0f));
    EXPECT_TRUE(IsDrawnAt(0.6f, 0.0f));
    EXPECT_FALSE(IsDrawnAt(0.9f, 0.0f));
    EXPECT_FALSE(IsDrawnAt(0.0f, 0.5f));

    // A bone number past the pose: refused, nothing drawn.
    m3g::test::WriteSkinComponent<uint8_t>(*skin.m_Bones, 2, 0, 2);
    m_Renderer->ResetSkinningRecord();
    m_Renderer->SetSoftwareSkinning(buffer.get(), m_Indices.get(), &pose);
    EXPECT_FALSE(Draw(buffer.get()));
    EXPECT_FALSE(IsDrawnAt(0.1f, 0.0f));
}

} // namespace
