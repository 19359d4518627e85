// Test support for drawing a game screen layer on a real offscreen context: a frame buffer of
// its own (the context's surface stays small), cleared to opaque black, and read back.
#pragma once

#include "toolkit/LayoutLayer.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"

#include "OffscreenGL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zt {

class LayerMesaFrame {
public:
    LayerMesaFrame(int width, int height) : m_GL(2, 64, 64)
    {
        if (!m_GL.IsReady())
            return;
        m_Renderer = new ::m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(width, height, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(width, height, 16, 0));
        m_Background = new ::m3g::Background();
        m_Background->SetColor(static_cast<int>(0xFF000000u));
    }

    ~LayerMesaFrame()
    {
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    LayerMesaFrame(const LayerMesaFrame&) = delete;
    LayerMesaFrame& operator=(const LayerMesaFrame&) = delete;

    bool IsValid() const { return m_GL.IsReady() && m_Frame && m_Frame->IsValid(); }

    // Clears the frame, prepares and draws the layer, lets `overDraw` draw into the colour
    // buffer (its GL name, width and height) as a presenting view would, and reads the frame
    // back.
    bool Draw(qf::app::LayoutLayer& layer, qf::m3g::FramePixels& pixels,
              const std::function<void(uint32_t, int, int)>& overDraw = {})
    {
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(m_Background.get());
        layer.OnPrepare(m_Renderer);
        layer.OnDraw(m_Renderer);
        m_Renderer->Release();
        if (overDraw) {
            auto* colour = dynamic_cast<qf::m3g::RenderBufferGLES*>(m_Frame->GetColorBuffer().get());
            if (colour == nullptr)
                return false;
            overDraw(colour->GetName(), colour->GetWidth(), colour->GetHeight());
        }
        return m_Renderer->ReadPixels(m_Frame, pixels);
    }

    // Clears the frame, prepares and draws the stack's layers as the screen
    // does, and reads the frame back.
    bool DrawStack(qf::LayerStack& stack, qf::m3g::FramePixels& pixels)
    {
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(m_Background.get());
        stack.Prepare(m_Renderer);
        stack.Draw(m_Renderer);
        m_Renderer->Release();
        return m_Renderer->ReadPixels(m_Frame, pixels);
    }

    // Clears the frame, lets `draw` draw with the renderer, and reads the
    // frame back: a scene drawn without any layer around it.
    bool DrawWith(const std::function<void(const boost::intrusive_ptr<::m3g::Renderer>&)>& draw,
                  qf::m3g::FramePixels& pixels)
    {
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(m_Background.get());
        draw(m_Renderer);
        m_Renderer->Release();
        return m_Renderer->ReadPixels(m_Frame, pixels);
    }

    // The same for layers drawn one over the other, the first at the bottom,
    // as the layer stack draws them.
    bool DrawStack(const std::vector<qf::app::LayoutLayer*>& layers, qf::m3g::FramePixels& pixels)
    {
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(m_Background.get());
        for (qf::app::LayoutLayer* layer : layers) {
            layer->OnPrepare(m_Renderer);
            layer->OnDraw(m_Renderer);
        }
        m_Renderer->Release();
        return m_Renderer->ReadPixels(m_Frame, pixels);
    }

private:
    class Binder : public qf::gles::ContextBinder {
    public:
        void Bind() override {}
        void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
    };

    OffscreenGL m_GL;
    Binder m_Binder;
    boost::intrusive_ptr<::m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<::m3g::Background> m_Background;
};

// The channels of a frame pixel, RGBA from the high byte, as render tests
// probe them.
inline int PixelRed(uint32_t pixel) { return int((pixel >> 24) & 0xFF); }
inline int PixelGreen(uint32_t pixel) { return int((pixel >> 16) & 0xFF); }
inline int PixelBlue(uint32_t pixel) { return int((pixel >> 8) & 0xFF); }
inline int PixelSum(uint32_t pixel) { return PixelRed(pixel) + PixelGreen(pixel) + PixelBlue(pixel); }

// The pixels of the frame's box from (left, top), `width` by `height`, that
// pass.
inline int CountFramePixels(const qf::m3g::FramePixels& pixels, int left, int top, int width, int height,
                            const std::function<bool(uint32_t)>& passes)
{
    int count = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            count += passes(pixels.GetPixel(x, y));
    return count;
}

// Adds the dialog to the layer, plays its opening clip to its end and one
// update more, as the director shows it; false when it never stood.
template <typename Dialog>
bool PlayDialogOpening(qf::app::LayoutLayer& layer, const std::shared_ptr<Dialog>& dialog)
{
    layer.AddLayoutChild(dialog);
    dialog->NotificationDisplaying();
    for (int update = 0; update < 40 && dialog->GetTransitionState() == Dialog::TRANSITION_STATE_IN; ++update)
        layer.OnUpdate(qf::Timestep(50));
    if (dialog->GetTransitionState() != Dialog::TRANSITION_STATE_SHOWN)
        return false;
    layer.OnUpdate(qf::Timestep(50));
    return true;
}

} // namespace zt
