// The store screen drawn on Mesa over a game layer with this build's store
// content: the navigation bar on top, the item area with New's open row and
// the category bar at the bottom; with the fixture set, My Stuff with its
// banner, the restore box at (2, 3), the category bar's second page and the
// help page.
#include "zorb/store/ui/MTXStoreViewController.h"

#include "zorb/store/ui/MTXStoreBars.h"
#include "zorb/store/ui/MTXStoreFixture.h"
#include "zorb/store/ui/MTXStoreTestSupport.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/GlyphBuffer.h"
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
    static void SetUpTestSuite()
    {
        // The build's fonts, rasterised by the host's bitmap drawing.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(),
                                 qf::CString(ZT_PUBLISHED_STORE_SCREENS "/../.."), "/published");
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        s_Frame = new Frame();
    }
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

// The colours found in a box of the frame.
int CountIn(const qf::m3g::FramePixels& pixels, uint32_t rgb, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += pixels.GetPixel(x, y) == Packed(rgb);
    return count;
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

// The store of the fixture set open on New, on the offscreen frame's screen.
class FixtureStore {
public:
    zorb::test::ScreenOfSize screen{kWidth, kHeight};
    StoreScreens s;
    zorb::test::StoreFixture fixture;
    zorb::MTXStoreController* store = nullptr;

    // New's row `highlightRow` open as the opener asks (-1: none).
    bool Open(int highlightRow = 0)
    {
        // The game's window is the screen, where the boxes come up centred.
        s.game->setFrame(qf::ui::MakeRect(0, 0, kWidth, kHeight));
        zorb::SetStoreBundleFolder(std::string("@") + ZT_PUBLISHED_STORE_SCREENS);
        if (!fixture.Load(ZT_STORE_FIXTURE) || !fixture.WriteItemState())
            return false;
        store = &s.OpenListed(fixture.ItemsOf("New"), highlightRow);
        zorb::MTXStoreInfo& info = *zorb::mtxStoreInfo();
        info.mtxCatsList = fixture.categories;
        info.mtxTickerList = fixture.tickers;
        info.mtxBanner = fixture.banners[0];
        info.mtxThumbsList = {fixture.banners[1]};
        screenOf().loadMtxProductsList();
        return true;
    }
    zorb::MTXStoreViewController& screenOf() { return *store->storeView(); }
};

TEST_F(MTXStoreViewOnMesa, MyStuffShowsTheBannerFirstAndTheRestoreButton)
{
    FixtureStore f;
    ASSERT_TRUE(f.Open(-1));
    zorb::MTXStoreInfo& info = *zorb::mtxStoreInfo();
    info.m_CurrCat = "MyStuff";
    info.mtxItemsList = f.fixture.items;
    std::vector<zorb::MTXProduct> owned;
    for (const zorb::MTXProduct& item : f.fixture.items)
        if (info.getItemStatus(item.m_iSellId) >= zorb::kItemStateOwned)
            owned.push_back(item);
    ASSERT_EQ(owned.size(), 3u);
    info.mtxItemsList = owned;
    f.screenOf().loadMtxProductsList();
    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(s_Frame->Draw(f.s.game, pixels));
    // The banner (90 by 90) in the first row, within its 100 points; none in the next.
    EXPECT_GT(CountIn(pixels, 0xe0a030, 0, 44, 100, kHeight - 49), 80 * 80);
    EXPECT_EQ(CountIn(pixels, 0xe0a030, 100, 44, kWidth, kHeight), 0);
    // The restore button in the navigation bar, My Stuff pressed below.
    EXPECT_EQ(pixels.GetPixel(zorb::MAIN_SCREEN_WIDTH - 188 + 36, 20), Packed(0x4060a0));
    EXPECT_EQ(pixels.GetPixel(25, kHeight - 22), Packed(0xc0a070));
}

TEST_F(MTXStoreViewOnMesa, TheRestoreBoxAtTwoOfThreeOverTheStore)
{
    FixtureStore f;
    ASSERT_TRUE(f.Open());
    zorb::MTXStoreController& store = *f.store;
    zorb::MTXStoreViewController& screen = f.screenOf();
    store.startLoading(zorb::kStoreLoadingRestore);
    // Three granted items not installed; 1105's install of 1.0 counts as none.
    std::vector<zorb::Value> restored;
    for (int sellId : {1101, 1102, 1105}) {
        zorb::Value data = zorb::Value::MakeDictionary();
        data.SetText("itemSellId", std::to_string(sellId));
        data.SetText("granted", "1");
        restored.push_back(data);
    }
    zorb::mtxStoreInfo()->mtxItemsList = f.fixture.items;
    screen.itemsRestored(restored);
    zorb::Value done = zorb::Value::MakeDictionary();
    done.SetText("itemSellId", std::to_string(screen.downloadingItem()));
    done.SetText("granted", "1");
    zorb::MTXStore_HandleEvent(zorb::Event_DownloadItemDone, store.m_currRequestId, done);
    ASSERT_EQ(screen.shownMessages().back(), "Installing item 2 of 3...");
    ASSERT_TRUE(screen.msgShowsProgress());
    // The box comes up on the next turn.
    f.s.core.now += 0.001;
    qf::MainThreadQueue::Get().Pump();
    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(s_Frame->Draw(f.s.game, pixels));
    // The box's progress bar (its light rim) across the middle of the screen.
    EXPECT_GT(CountIn(pixels, 0xc0c0c0, 0, 44, kWidth, kHeight - 49), 200);
}

TEST_F(MTXStoreViewOnMesa, TheCategoryBarsSecondPage)
{
    FixtureStore f;
    ASSERT_TRUE(f.Open());
    zorb::MTXStoreCatBar& bar = *f.screenOf().catBar();
    bar.receiveTouchPoint(qf::ui::Point{5.5f * zorb::BUTTON_WIDTH, 20});
    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(s_Frame->Draw(f.s.game, pixels));
    // Slots 2 to 4 hold the fourth to sixth categories' pictures; the first
    // page's are gone.
    const struct {
        int slot;
        uint32_t rgb;
    } slots[] = {{2, 0x6e6e3c}, {3, 0x5a3c6e}, {4, 0x3c6e6e}};
    for (const auto& slot : slots)
        EXPECT_EQ(pixels.GetPixel(slot.slot * zorb::BUTTON_WIDTH + 21, kHeight - 22), Packed(slot.rgb)) << slot.slot;
    for (uint32_t firstPage : {0x3c6e3cu, 0x6e4c3cu, 0x3c4c6eu})
        EXPECT_EQ(CountIn(pixels, firstPage, 0, kHeight - 49, kWidth, kHeight), 0) << std::hex << firstPage;
    // The fourth category's badge of 1 beside it.
    EXPECT_GT(CountIn(pixels, 0xd02020, 2 * zorb::BUTTON_WIDTH + 43, kHeight - 49, 3 * zorb::BUTTON_WIDTH + 43, kHeight), 50);
}

TEST_F(MTXStoreViewOnMesa, TheHelpPageOverTheItemsWithTheBackButton)
{
    FixtureStore f;
    ASSERT_TRUE(f.Open());
    f.screenOf().navBar()->helpAction();
    ASSERT_TRUE(f.screenOf().webView());
    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(s_Frame->Draw(f.s.game, pixels));
    // The page's grey from the navigation bar down, the category bar included.
    EXPECT_EQ(pixels.GetPixel(kWidth / 2, kHeight - 5), Packed(0x808080));
    EXPECT_GT(CountIn(pixels, 0x808080, 0, 44, zorb::MAIN_SCREEN_WIDTH, kHeight), 100 * 100);
    // The back button where the exit button was.
    EXPECT_EQ(pixels.GetPixel(30, 20), Packed(0x806040));
    // This build's help page, its dark text on the grey.
    EXPECT_NE(f.screenOf().webView()->text().find("Store help"), std::string::npos);
    int text = 0;
    for (int y = 44; y < kHeight; ++y)
        for (int x = 0; x < zorb::MAIN_SCREEN_WIDTH; ++x)
            text += (pixels.GetPixel(x, y) >> 24) < 0x40;
    EXPECT_GT(text, 100);
}

} // namespace
