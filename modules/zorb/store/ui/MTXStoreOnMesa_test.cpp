// The store screen drawn on Mesa over a game layer with this build's store
// content: the navigation bar on top, the item area with New's open row and
// the category bar at the bottom, and the restore box at (2, 3).
#include "zorb/store/ui/MTXStoreViewController.h"

#include "zorb/store/ui/MTXStoreTestSupport.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "viewkit/Window.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using zorb::test::StoreScreens;

constexpr int kWidth = 256;
constexpr int kHeight = 192;

class StoreBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

uint32_t Packed(uint32_t rgb)
{
    return (rgb << 8) | 0xFFu;
}

struct Frame {
    zt::OffscreenGL gl{2, kWidth, kHeight};
    StoreBinder binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> frame;

    Frame()
    {
        renderer = new m3g::OpenGLESRenderer(&binder);
        frame = renderer->CreateFrameBuffer();
        frame->SetColorBuffer(renderer->CreateColorRenderBuffer(kWidth, kHeight, 0));
        frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(kWidth, kHeight, 16, 0));
    }
    ~Frame()
    {
        renderer.reset();
        frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }
    bool Draw(const std::shared_ptr<qf::ui::Window>& window, qf::m3g::FramePixels& pixels)
    {
        boost::intrusive_ptr<m3g::Background> background = new m3g::Background();
        background->SetColor(static_cast<int>(0xFF000000u));
        qf::LayerStack stack;
        stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(window));
        stack.SetSize(kWidth, kHeight);
        stack.OnUpdate(qf::Timestep(16));
        renderer->Bind(frame);
        renderer->Clear(background.get());
        stack.Prepare(renderer);
        stack.Draw(renderer);
        renderer->Release();
        return renderer->ReadPixels(frame, pixels);
    }
};

// One context for the file's pictures: the store keeps its pictures and
// fonts for the process, drawn into the context that first drew them.
class MTXStoreViewOnMesa : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_Frame = new Frame(); }
    static void TearDownTestSuite()
    {
        delete s_Frame;
        s_Frame = nullptr;
    }
    static Frame* s_Frame;
};

Frame* MTXStoreViewOnMesa::s_Frame = nullptr;

TEST_F(MTXStoreViewOnMesa, NewWithAnOpenRowBetweenItsBars)
{
    StoreScreens s;
    // A screen the offscreen frame holds whole.
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    const int width = settings.m_ScreenWidth;
    const int height = settings.m_ScreenHeight;
    settings.m_ScreenWidth = kWidth;
    settings.m_ScreenHeight = kHeight;
    zorb::SetStoreBundleFolder(std::string("@") + ZT_PUBLISHED_STORE_SCREENS);
    Frame& gl = *s_Frame;
    ASSERT_TRUE(gl.gl.IsReady());
    zorb::MTXStoreController& store = s.OpenListed(zorb::test::Items(6), 1);
    ASSERT_TRUE(store.storeView()->selection());
    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(gl.Draw(s.game, pixels));
    // Where the bars' own pictures are, by the content's colours: the exit
    // button, the pressed New slot and the category bar.
    const struct {
        const char* name;
        int x, y;
        uint32_t rgb;
    } probes[] = {
        {"the exit button", 30, 20, 0xa04040},
        {"New, pressed", zorb::BUTTON_WIDTH + zorb::BUTTON_WIDTH / 2, kHeight - 22, 0x70b0c0},
        {"the category bar", zorb::BUTTON_WIDTH * 4, kHeight - 22, 0x39434d},
        // The slots' pictures are drawn shapes, clear at their corners.
        {"My Stuff's picture, at its corner", 39, kHeight - 35, 0x39434d},
        {"New's picture, at its corner", zorb::BUTTON_WIDTH + 39, kHeight - 35, 0x39434d},
    };
    for (const auto& p : probes)
        EXPECT_EQ(pixels.GetPixel(p.x, p.y), Packed(p.rgb)) << p.name;
    // The open row's panel and the item area show between the bars.
    int panel = 0;
    int area = 0;
    for (int y = 50; y < kHeight - 55; ++y)
        for (int x = 0; x < kWidth; ++x) {
            panel += pixels.GetPixel(x, y) == Packed(0x3d4c5c);
            area += pixels.GetPixel(x, y) == Packed(0x2a3440);
        }
    EXPECT_GT(panel, 1000);
    EXPECT_GT(area, 1000);
    settings.m_ScreenWidth = width;
    settings.m_ScreenHeight = height;
}

// Whether a column of the item area shows the open row's panel (its fill
// or its border).
bool PanelInColumn(const qf::m3g::FramePixels& pixels, int x)
{
    for (int y = 50; y < kHeight - 55; ++y)
        if (pixels.GetPixel(x, y) == Packed(0x3d4c5c) || pixels.GetPixel(x, y) == Packed(0x5a6e84))
            return true;
    return false;
}

TEST_F(MTXStoreViewOnMesa, TheOpenRowShowsWholeInTheItemArea)
{
    // The open row is 180 points wide on a screen of 256 (laid out as 252):
    // the first row from the left edge; New's third row scrolled in at the
    // right edge.
    const struct {
        int initialRow;
        int panelFrom, panelTo;
    } cases[] = {
        {1, 0, 180},
        {0, 252 - 180, 252},
    };
    zorb::test::ScreenOfSize screen(kWidth, kHeight);
    Frame& gl = *s_Frame;
    ASSERT_TRUE(gl.gl.IsReady());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "initial row " << c.initialRow);
        StoreScreens s;
        zorb::SetStoreBundleFolder(std::string("@") + ZT_PUBLISHED_STORE_SCREENS);
        s.OpenListed(zorb::test::Items(6), c.initialRow);
        qf::m3g::FramePixels pixels;
        ASSERT_TRUE(gl.Draw(s.game, pixels));
        // Inside its border (a sixteenth of the picture on each side).
        for (int x : {c.panelFrom + 16, (c.panelFrom + c.panelTo) / 2, c.panelTo - 16})
            EXPECT_TRUE(PanelInColumn(pixels, x)) << "no panel at " << x;
        for (int x : {c.panelFrom - 4, c.panelTo + 4}) {
            if (x >= 0 && x < zorb::MAIN_SCREEN_WIDTH) {
                EXPECT_FALSE(PanelInColumn(pixels, x)) << "panel at " << x;
            }
        }
    }
}

} // namespace
