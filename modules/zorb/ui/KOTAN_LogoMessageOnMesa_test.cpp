// The logo-message bubble drawn on Mesa over a game layer, one per arrow
// style under a top-right logo: the bubble's box lies on the side away from
// the logo, and the upright and side bubbles keep their pad from the anchor.
#include "zorb/ui/KOTAN_LogoMessageViewController.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Scene2DLayer.h"
#include "viewkit/Window.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

namespace {

using qf::Color;

constexpr int kWidth = 256;
constexpr int kHeight = 200;

class BubbleBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// The game below the bubble: green all over.
class GreenGame : public qf::scene2d_new::Scene2DLayer {
public:
    GreenGame() : Scene2DLayer("GreenGame")
    {
        auto fill = std::make_shared<qf::scene2d_new::Rect>(true);
        fill->SetColor(Color(0, 255, 0, 255));
        fill->SetBox(0, 0, kWidth, kHeight, false);
        auto root = std::make_shared<qf::scene2d_new::Group>();
        root->SetBox(0, 0, kWidth, kHeight, false);
        root->AppendChild(fill);
        SetRoot(root);
    }
};

uint32_t Packed(Color color)
{
    return (uint32_t(color.m_R) << 24) | (uint32_t(color.m_G) << 16) | (uint32_t(color.m_B) << 8) | color.m_A;
}

TEST(LogoMessageBubbleOnMesa, EachArrowStyleDrawsItsBubbleAwayFromATopRightLogo)
{
    // The bubbles' own default layouts, not a test's.
    qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
    zt::OffscreenGL gl{2, kWidth, kHeight};
    ASSERT_TRUE(gl.IsReady());
    BubbleBinder binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer = new m3g::OpenGLESRenderer(&binder);
    auto frame = renderer->CreateFrameBuffer();
    frame->SetColorBuffer(renderer->CreateColorRenderBuffer(kWidth, kHeight, 0));
    frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(kWidth, kHeight, 16, 0));
    boost::intrusive_ptr<m3g::Background> background = new m3g::Background();
    background->SetColor(static_cast<int>(0xFF000000u));
    const Color green(0, 255, 0, 255);
    const Color white(255, 255, 255, 255);
    const qf::ui::Point anchor{230, 30};
    constexpr float kPad = 20.0f;

    struct Probe {
        const char* name;
        float dx, dy;  // from the anchor
        Color color;
    };
    struct Case {
        int style;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // Upright: below and left of the anchor, the pad free above it.
        {2,
         {{"the pad's gap below the anchor", -6, kPad - 6, green},
          {"just past the pad", -6, kPad + 6, white},
          {"right of the anchor, above", 10, -10, green},
          {"deep in the bubble", -100, 50, white}}},
        // Side: left of the anchor, the pad free beside it.
        {1,
         {{"the pad's gap left of the anchor", -(kPad - 6), 6, green},
          {"just past the pad", -(kPad + 8), 6, white},
          {"right of the anchor", 10, 10, green},
          {"deep in the bubble", -120, 40, white}}},
        // Upright without pad: it starts right at the anchor's height.
        {0, {{"right above the anchor", -6, -8, green}, {"just below the anchor", -40, 6, white}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, kWidth, kHeight));
        zorb::KOTAN_LogoMessageParams params;
        params.mTitle = "Welcome back";
        params.mMessage = "Your friends are waiting.";
        params.mArrowStyle = c.style;
        params.mParentWindow = window;
        auto bubble = zorb::KOTAN_LogoMessageViewController::createLogoMessageViewController(params);
        bubble->placeLogoMessageAtAnchorPoint(anchor, kPad, 1, 1, true);

        qf::LayerStack stack;
        stack.Push(std::make_shared<GreenGame>());
        stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(window));
        stack.SetSize(kWidth, kHeight);
        stack.OnUpdate(qf::Timestep(16));
        renderer->Bind(frame);
        renderer->Clear(background.get());
        stack.Prepare(renderer);
        stack.Draw(renderer);
        renderer->Release();
        qf::m3g::FramePixels pixels;
        ASSERT_TRUE(renderer->ReadPixels(frame, pixels));
        for (const Probe& p : c.probes) {
            const int x = static_cast<int>(anchor.x + p.dx);
            const int y = static_cast<int>(anchor.y + p.dy);
            EXPECT_EQ(pixels.GetPixel(x, y), Packed(p.color)) << p.name << " at " << x << ", " << y;
        }
    }
    renderer.reset();
    frame.reset();
    qf::gles::ContextBinder::CollectGarbage();
}

} // namespace
