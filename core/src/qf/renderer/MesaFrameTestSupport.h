// Test support for whole frames on Mesa: a GL renderer drawing into an
// offscreen frame buffer of its own, with the steps a frame test takes
// around its draws (bind and clear, draw with a model entry, release and
// read back) and the pixel at a clip-space point.
#pragma once

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/IndexBuffer.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/TexturesTestSupport.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace m3g::test {

class MesaFrameTest : public testing::Test {
protected:
    // Makes the context, the renderer and a frame of that size with a
    // depth buffer, and a two-triangle index buffer over four vertices.
    void Open(int width, int height)
    {
        m_Width = width;
        m_Height = height;
        m_GL = std::make_unique<zt::OffscreenGL>(2, width, height);
        ASSERT_TRUE(m_GL->IsReady());
        m_Renderer = new OpenGLESRenderer(&m_Binder);
        m_Frame = MakeFrame(m_Renderer->CreateColorRenderBuffer(width, height, 0));
        ASSERT_TRUE(m_Frame->IsValid());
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

    // A frame of the test's size over `colour`, with a depth buffer.
    std::shared_ptr<qf::m3g::IFrameBuffer> MakeFrame(std::shared_ptr<qf::m3g::IRenderBuffer> colour)
    {
        std::shared_ptr<qf::m3g::IFrameBuffer> frame = m_Renderer->CreateFrameBuffer();
        frame->SetColorBuffer(std::move(colour));
        frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(m_Width, m_Height, 16, 0));
        return frame;
    }

    // Binds and clears `frame` (the test's own by default) to the ARGB
    // colour, with clip space as the view.
    void StartFrame(uint32_t background, std::shared_ptr<qf::m3g::IFrameBuffer> frame = nullptr)
    {
        m_Renderer->Bind(frame ? frame : m_Frame);
        ASSERT_TRUE(m_Renderer->IsFrameDrawable());
        boost::intrusive_ptr<Background> clear(new Background());
        clear->SetColor(static_cast<int>(background));
        m_Renderer->Clear(clear.get());
        m_Renderer->SetProjectionAndViewTransform(Vectormath::Aos::Matrix4::identity(),
                                                  Vectormath::Aos::Matrix4::identity());
    }
    // One draw of the test's index buffer with a model entry of its own.
    void Draw(VertexBuffer* buffer, Appearance* appearance = nullptr, float alpha = 1.0f, Submesh* submesh = nullptr)
    {
        m_Renderer->PushModelTransform(Vectormath::Aos::Matrix4::identity());
        m_Renderer->Render(buffer, m_Indices.get(), appearance, alpha, nullptr, submesh);
        m_Renderer->PopModelTransform();
    }
    // Ends the frame and reads the test's frame back.
    qf::m3g::FramePixels EndFrame()
    {
        m_Renderer->Release();
        qf::m3g::FramePixels pixels;
        EXPECT_TRUE(m_Renderer->ReadPixels(m_Frame, pixels));
        return pixels;
    }
    // The pixel at clip-space (x, y); the read-back's rows run from the top.
    uint32_t PixelAt(const qf::m3g::FramePixels& pixels, float x, float y) const
    {
        const int px = std::clamp(static_cast<int>((x + 1.0f) * 0.5f * m_Width), 0, m_Width - 1);
        const int py = std::clamp(static_cast<int>((1.0f - y) * 0.5f * m_Height), 0, m_Height - 1);
        return pixels.GetPixel(px, py);
    }

    std::unique_ptr<zt::OffscreenGL> m_GL;
    textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    midp::ReferenceCountedPointer<IndexBuffer> m_Indices;
    int m_Width = 0;
    int m_Height = 0;
};

} // namespace m3g::test
