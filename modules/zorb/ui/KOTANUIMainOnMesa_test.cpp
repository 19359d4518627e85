// The social overlay's News shell as the player sees it: the published
// layouts, pictures and fonts drawn on Mesa over a game layer, once per UI
// mode (phone portrait, phone landscape, tablet). The overlay covers the
// game, its category bar stands out from the screen behind it, and the bars'
// titles are drawn as text.
#include "zorb/ui/KOTANUIMainViewController.h"

#include "zorb/core/OverlayEntries.h"
#include "zorb/overlay/KOTAN_NewsFeed.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTANUIMainViewControllerEntries.h"
#include "zorb/ui/KOTAN_CatBarViewController.h"
#include "zorb/ui/KOTAN_LoadMoreView.h"
#include "zorb/ui/KOTAN_NavBarViewController.h"
#include "zorb/ui/KOTAN_NewsFeedSuperCell.h"
#include "zorb/ui/KOTAN_NewsViewController.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "microedition/m3g/Background.h"
#include "qf/m3g/M3GLoader.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Scene2DLayer.h"
#include "qf/scene2dnew/TexturePack.h"
#include "viewkit/Button.h"
#include "viewkit/Device.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/Window.h"

#include "DataManagerHarness.h"
#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using qf::Color;
using zorb::KOTANUIMainViewController;

// Both calls do nothing, because the scene is drawn into buffers the test makes itself and is read
// back with ReadPixels, so no window surface has to be shown.
class ShellBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// The marker colour of everything the overlay leaves uncovered. ShellIsGreen looks for it, so a
// sampled point that still reads green means that nothing was drawn over the game there.
const Color kShellLotGreen(0, 255, 0, 255);

// The lot below the overlay: green all over.
class ShellGreenLot : public qf::scene2d_new::Scene2DLayer {
public:
    ShellGreenLot(int width, int height) : Scene2DLayer("ShellGreenLot")
    {
        auto fill = std::make_shared<qf::scene2d_new::Rect>(true);
        fill->SetColor(kShellLotGreen);
        // The size is in window points, the same as the stack's, so that the lot fills the whole
        // window before the overlay is drawn over it.
        fill->SetBox(0, 0, static_cast<float>(width), static_cast<float>(height), false);
        auto root = std::make_shared<qf::scene2d_new::Group>();
        root->SetBox(0, 0, static_cast<float>(width), static_cast<float>(height), false);
        root->AppendChild(fill);
        SetRoot(root);
    }
};

// A logged-in player with friends: the overlay opens on the News screen.
struct ShellNewsSdk : zorb::KOTANUIMainSdk {
    void SendGameEvent(int) override {}
    void LogEvent(int, const std::string&, const std::string&) override {}
    // Logged in, not logging in and with friends: showKOTANUI takes its second branch and calls
    // goToNewsFeed. Without friends it would open the friend finder on screen 2, and the tests'
    // checks for screen 1 would fail.
    bool IsLoggedIn() override { return true; }
    bool IsLoggingIn() override { return false; }
    bool IsAutoLoggingIn() override { return false; }
    int AutoLoginRequestId() override { return 0; }
    void CancelNetworkRequest(int) override {}
    bool HasFriends() override { return true; }
    void ClearCachedFriendsList() override {}
    // While this is false, gotoScreen shows the screen it was asked for. When it is true,
    // gotoScreen puts the disabled dialog there instead.
    bool IsVeloraUIDisabled() override { return false; }
    bool IsVeloraLogoDisabled() override { return false; }
    void HideVeloraUI() override {}
    bool IsConnectedToNetwork() override { return true; }
    void GetOwnGameInfo() override {}
    // The controller reads the text before the dot, 16 here, so its flag for firmware 4 or earlier
    // stays false.
    std::string SystemVersion() override { return "16.2"; }
};

// Channels from 0 to 255, held as signed ints so that ShellDiffer can subtract them in either
// order without wrapping.
struct ShellPixel {
    int r, g, b;
};

// The frame drawn `shrink` times smaller than the window, read at window
// points.
struct Shrunk {
    // Only a reference is held, so the pixels must outlive the Shrunk made from them.
    const qf::m3g::FramePixels& pixels;
    int shrink;
};

// Takes a point in window coordinates, which must lie inside the window. At shrink 2 the point
// (318, 478) reads the frame's pixel (159, 239), the last one of a 160 by 240 frame.
ShellPixel ShellPixelAt(const Shrunk& frame, int x, int y)
{
    // The packed value has red in its top byte and alpha in its lowest, which is dropped:
    // 0x00FF00FF becomes 0, 255, 0.
    const uint32_t packed = frame.pixels.GetPixel(x / frame.shrink, y / frame.shrink);
    return ShellPixel{int(packed >> 24), int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF)};
}

bool ShellIsGreen(ShellPixel p)
{
    // The margins allow for small rounding in the drawing but not for blending. The lot seen
    // through half-transparent black would be about (0, 127, 0) and does not count as green.
    return p.r < 40 && p.g > 215 && p.b < 40;
}

bool ShellDiffer(ShellPixel a, ShellPixel b)
{
    // The three channel differences are added up. Greys of 200 and 210 give exactly 30 and count
    // as alike, while 200 and 211 give 33 and differ.
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
}

// A view's frame in the window's coordinates.
qf::ui::Rect ShellInWindow(const qf::ui::View& view)
{
    // The null target asks for window coordinates. Only the origin is converted and the size is
    // taken from the bounds as it is, so the result fits views that no transform scales or turns.
    const qf::ui::Point origin = view.convertPointToView(qf::ui::Point{0, 0}, nullptr);
    return qf::ui::Rect{origin, view.bounds().size};
}

// How many of the frame's pixels along the middle of a centred title's
// `rect` stand out from the pixel at the left end of their row, which the
// text leaves bare: the drawn glyphs.
int ShellTitleInk(const Shrunk& frame, const qf::ui::Rect& rect)
{
    const int middle = int(rect.origin.y + rect.size.height / 2);
    int count = 0;
    // Covers six points above and below the middle. Stepping by the shrink reads each frame row
    // once: 7 rows at shrink 2 and 4 rows at shrink 4.
    for (int y = middle - 6; y <= middle + 6; y += frame.shrink) {
        // The bare pixel is taken anew in each row, so that a background shaded from top to bottom
        // is not counted as text.
        const ShellPixel bare = ShellPixelAt(frame, int(rect.origin.x) + 2, y);
        for (int x = int(rect.origin.x) + 2; x < int(rect.origin.x + rect.size.width) - 2; x += frame.shrink)
            count += ShellDiffer(ShellPixelAt(frame, x, y), bare) ? 1 : 0;
    }
    // Callers ask for more than 3, so that a few stray pixels do not pass for a title.
    return count;
}

// Much of what the overlay uses is shared by the whole process: the layouts, the popup manager,
// the installed SDK, the image pack and the platform settings. SetUp puts the test's own in place
// and TearDown takes them away again, so that no test sees what another left.
class NewsShellOnMesa : public testing::Test {
protected:
    void SetUp() override
    {
        // Mounted first, since the layouts below and the texture pack in each test are read from
        // paths under /published.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        // The host's bitmap drawing rasterises the glyphs.
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        // Drops the popup manager an earlier test may have used, so that none of its popups is
        // drawn over this one.
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        m_Sdk = std::make_shared<ShellNewsSdk>();
        // Must be installed before an overlay is created, because the controller's constructor
        // fetches the SDK once and keeps it.
        zorb::SetKOTANUIMainSdk(m_Sdk);
        // A copy, since the tests write the idiom and the screen size straight into the shared
        // settings. TearDown copies it back.
        m_Saved = qf::PlatformSettings::Get();
    }
    void TearDown() override
    {
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
        // With null installed, the next call for the SDK makes the default one.
        zorb::SetKOTANUIMainSdk(nullptr);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        qf::ui::Image::setImagePack(nullptr);
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
        qf::PlatformSettings::Get() = m_Saved;
        qf::ui::Device::resetStatusBarOrientation();
    }

    // Stands in for the server: the tests hand its manager finished data calls and give its SDK
    // the games that the stories refer to.
    zt::DataManagerHarness m_Data;
    std::shared_ptr<ShellNewsSdk> m_Sdk;
    qf::PlatformSettings m_Saved;
};

// Each case goes through the whole life of an overlay, from a new GL context to leaving and
// freeing it, since pictures and buffers belong to the context they were made in. One frame is
// drawn for each case and single points of it are checked.
TEST_F(NewsShellOnMesa, EachModeDrawsTheBarsTheirTitlesAndTheScreenOverTheGame)
{
    struct Case {
        const char* name;
        int mode;
        int idiom;  // 0 phone, 1 tablet
        int width, height;
        // The frame is drawn this much smaller than the window, so that it
        // stays within the offscreen fixture's size.
        int shrink;
        // Whether the navigation bar's view is in the view tree. The bar object exists in all
        // three modes, but in phone landscape its view has no superview.
        bool navBar;
    };
    // The frames come out at 160 by 240, 240 by 160 and 192 by 256 pixels. Each shrink divides its
    // window's sides without a remainder, so window points map evenly to pixels.
    const Case cases[] = {
        {"phone portrait", 0, 0, 320, 480, 2, true},
        {"phone landscape", 1, 0, 480, 320, 2, false},
        {"tablet", 2, 1, 768, 1024, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        // Set before the window and the overlay are made, as the controller's constructor asks
        // whether the device is a tablet to choose its first mode.
        settings.m_Idiom = c.idiom;
        settings.m_ScreenWidth = c.width;
        settings.m_ScreenHeight = c.height;
        const int frameWidth = c.width / c.shrink;
        const int frameHeight = c.height / c.shrink;
        // Declared ahead of the pack, the window and the buffers, so that it is destroyed after
        // them and their GL objects still have their context when they go.
        zt::OffscreenGL gl{2, frameWidth, frameHeight};
        ASSERT_TRUE(gl.IsReady());
        // The overlay's pictures, loaded in this case's context.
        const std::shared_ptr<qf::TexturePack> pack =
            qf::TexturePack::Load(::m3g::Loader::Load("/published/texturepacks_ui/kotan.m3g"));
        ASSERT_TRUE(pack && pack->IsValid());
        // Given before the overlay loads its view. The controller installs its own pack only when
        // there is none, so this case's pack stays in use.
        qf::ui::Image::setImagePack(pack);

        auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, c.width, c.height));
        auto game = std::make_shared<qf::ui::ViewController>();
        window->setRootViewController(game);
        zorb::ResetOverlayEntries();
        // The factory has to be known before CheckKOTANUIViewController, which creates the
        // controller fetched below.
        zorb::SetOverlayFactory(&KOTANUIMainViewController::create);
        zorb::SetGameWindow(window.get());
        zorb::CheckKOTANUIViewController();
        auto& main = *dynamic_cast<KOTANUIMainViewController*>(zorb::GetKOTANUIMainViewController());
        main.setKOTANUIMode(c.mode);
        // A logo on the left keeps the bars on the left: showKOTANUI then flips the navigation
        // bar's image in the portrait layout and leaves the category bar's unflipped otherwise.
        main.setLogoPosition(zorb::VELORA_LOGO_POSITION_TOP_LEFT);
        main.showKOTANUI();
        // Screen 1 is the News screen, which showKOTANUI chooses for a logged-in player with
        // friends.
        ASSERT_EQ(main.getCurrentScreen(), 1);
        ASSERT_NE(main.mCatBar(), nullptr);
        // The news arrives (none): its loading popup closes.
        m_Data.manager().handleDataLayerCallCompleted("DL_NEWS_UPDATES_RETRIEVED", zorb::Value::MakeArray());
        m_Data.manager().handleDataLayerCallCompleted("DL_OWNED_GAMES_RETRIEVED", zorb::Value::MakeArray());

        ShellBinder binder;
        boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer = new m3g::OpenGLESRenderer(&binder);
        auto frame = renderer->CreateFrameBuffer();
        // The buffers have the shrunk size, not the window's.
        frame->SetColorBuffer(renderer->CreateColorRenderBuffer(frameWidth, frameHeight, 0));
        frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(frameWidth, frameHeight, 16, 0));
        boost::intrusive_ptr<m3g::Background> background = new m3g::Background();
        // Opaque black, so that a pixel nothing has drawn on is not mistaken for the lot's green.
        background->SetColor(static_cast<int>(0xFF000000u));
        qf::m3g::FramePixels pixels;
        {
            qf::LayerStack stack;
            stack.Push(std::make_shared<ShellGreenLot>(c.width, c.height));
            stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(window));
            // The stack is sized in window points although the buffers are smaller. That
            // difference is what shrinks the picture, for example 320 by 480 points onto 160 by
            // 240 pixels.
            stack.SetSize(c.width, c.height);
            stack.OnUpdate(qf::Timestep(16));
            renderer->Bind(frame);
            renderer->Clear(background.get());
            stack.Prepare(renderer);
            stack.Draw(renderer);
            renderer->Release();
            ASSERT_TRUE(renderer->ReadPixels(frame, pixels));
        }
        const Shrunk shown{pixels, c.shrink};

        // The screen: the News screen's middle shows the overlay, not the lot.
        const qf::ui::Rect screen = ShellInWindow(*main.currentViewController()->view());
        const int sx = int(screen.origin.x + screen.size.width / 2);
        // The screen's view may reach below the window, so only its visible height is halved. With
        // a top at 44 and a height of 600 in a window 480 high, 436 points are visible and the
        // sample is taken at 262.
        const int sy = int(screen.origin.y + std::min(screen.size.height, float(c.height) - screen.origin.y) / 2);
        const ShellPixel screenPixel = ShellPixelAt(shown, sx, sy);
        EXPECT_FALSE(ShellIsGreen(screenPixel)) << "the screen at " << sx << ", " << sy;

        // The category bar: its background stands out from the screen, and
        // the News button's title is drawn on it.
        const qf::ui::Rect bar = ShellInWindow(*main.mCatBar()->view());
        const qf::ui::Rect news = ShellInWindow(*main.mCatBar()->mNewsBtnView());
        // Two points in from the bar's left edge, level with the middle of the News button, to
        // read the bar's background and not the button's title.
        const int bx = int(bar.origin.x + 2);
        const int by = int(news.origin.y + news.size.height / 2);
        const ShellPixel barPixel = ShellPixelAt(shown, bx, by);
        EXPECT_FALSE(ShellIsGreen(barPixel)) << "the category bar at " << bx << ", " << by;
        EXPECT_TRUE(ShellDiffer(barPixel, screenPixel)) << "the category bar and the screen look alike";
        EXPECT_GT(ShellTitleInk(shown, ShellInWindow(*main.mCatBar()->mNewsBtnView()->titleLabel())), 3)
            << "the News button's title";

        // The navigation bar and its title, where the mode has one.
        const std::shared_ptr<qf::ui::View>& navView = main.mNavBar()->view();
        // Checked in every mode, so the landscape case also proves that the bar is left out there.
        EXPECT_EQ(navView->superview() != nullptr, c.navBar);
        if (c.navBar) {
            const qf::ui::Rect nav = ShellInWindow(*navView);
            const int nx = int(nav.origin.x + 4);
            const int ny = int(nav.origin.y + nav.size.height - 3);
            const ShellPixel navPixel = ShellPixelAt(shown, nx, ny);
            EXPECT_FALSE(ShellIsGreen(navPixel)) << "the navigation bar at " << nx << ", " << ny;
            EXPECT_GT(ShellTitleInk(shown, ShellInWindow(*main.mNavBar()->mTitleLblView())), 3)
                << "the navigation bar's title";
        }

        // Leaving hands the window back to the game's controller before the overlay's entries are
        // reset.
        main.exitAndGoToGamePlay();
        zorb::ResetOverlayEntries();
        qf::ui::Image::setImagePack(nullptr);
        renderer.reset();
        frame.reset();
        // The case's GL context is still alive here, so that what the renderer and the buffers
        // left behind can be freed in it.
        qf::gles::ContextBinder::CollectGarbage();
    }
}

// The News screen with a page of 20 stories, the first a score story of a
// challengeable game on this device expanded into its action row, and the
// load-more row once the table is scrolled to its end: the rows' pictures
// and titles are drawn over the screen.
TEST_F(NewsShellOnMesa, TheNewsDrawsAnExpandedScoreStoryAndTheLoadMoreRow)
{
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    settings.m_Idiom = 0;
    settings.m_ScreenWidth = 320;
    settings.m_ScreenHeight = 480;
    // Drawn at half the window's size, as the offscreen scenes are small.
    zt::OffscreenGL gl{2, 160, 240};
    ASSERT_TRUE(gl.IsReady());
    const std::shared_ptr<qf::TexturePack> pack =
        qf::TexturePack::Load(::m3g::Loader::Load("/published/texturepacks_ui/kotan.m3g"));
    ASSERT_TRUE(pack && pack->IsValid());
    qf::ui::Image::setImagePack(pack);
    auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
    auto game = std::make_shared<qf::ui::ViewController>();
    window->setRootViewController(game);
    zorb::ResetOverlayEntries();
    zorb::SetOverlayFactory(&KOTANUIMainViewController::create);
    zorb::SetGameWindow(window.get());
    zorb::CheckKOTANUIViewController();
    auto& main = *dynamic_cast<KOTANUIMainViewController*>(zorb::GetKOTANUIMainViewController());
    main.setKOTANUIMode(0);
    main.setLogoPosition(zorb::VELORA_LOGO_POSITION_TOP_LEFT);
    main.showKOTANUI();
    ASSERT_EQ(main.getCurrentScreen(), 1);

    // A challengeable game this device can start.
    m_Data.sdk.launchable.insert({31, 41});
    zorb::GameInfo info;
    // The sell id 31 ties three things together: this game, the launchable pair 31 and 41, and the
    // ids each story below carries as text. A mismatch would leave the story without its challenge
    // button.
    info.m_sellId = 31;
    info.m_isChallengeable = true;
    m_Data.sdk.games[31] = zorb::ArchiveGameInfo(info);
    zorb::Value page = zorb::Value::MakeArray();
    // The stories differ only in their id and score: story 3 is "s3" and "scored 300 points".
    for (int i = 0; i < 20; ++i) {
        zorb::KOTAN_NewsFeed story;
        story.mNewsFeedId = "s" + std::to_string(i);
        story.mFeedType = zorb::KOTAN_NewsFeed::kFeedTypeScore;
        story.mSellId = "31";
        story.mProductId = "41";
        story.mMessage = "scored " + std::to_string(100 * i) + " points";
        story.mCreatedTime = "Jun 15";
        page.Append(story.toValue());
    }
    m_Data.manager().handleDataLayerCallCompleted("DL_NEWS_UPDATES_RETRIEVED", page);
    m_Data.manager().handleDataLayerCallCompleted("DL_OWNED_GAMES_RETRIEVED", zorb::Value::MakeArray());
    auto* news = main.mNewsViewController();
    ASSERT_TRUE(news);
    auto& table = *news->mMainTableView();
    // Twenty stories and the load-more row, which makes the last row's index 20.
    ASSERT_EQ(table.numberOfRowsInSection(0), 21);
    // Selects the first row through the controller, as a tap would, which opens its action row.
    // This comes before the first draw so that the buttons are in the picture.
    news->didSelectRowAtIndexPath(table, qf::ui::IndexPath{0, 0});

    ShellBinder binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer = new m3g::OpenGLESRenderer(&binder);
    auto frame = renderer->CreateFrameBuffer();
    frame->SetColorBuffer(renderer->CreateColorRenderBuffer(160, 240, 0));
    frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(160, 240, 16, 0));
    boost::intrusive_ptr<m3g::Background> background = new m3g::Background();
    background->SetColor(static_cast<int>(0xFF000000u));
    // Draws one frame with a new layer stack but the same window, so the expanded row and the
    // scroll position carry over from call to call. It returns whether the pixels could be read.
    auto draw = [&](qf::m3g::FramePixels& pixels) {
        qf::LayerStack stack;
        stack.Push(std::make_shared<ShellGreenLot>(320, 480));
        stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(window));
        stack.SetSize(320, 480);
        stack.OnUpdate(qf::Timestep(16));
        renderer->Bind(frame);
        renderer->Clear(background.get());
        stack.Prepare(renderer);
        stack.Draw(renderer);
        renderer->Release();
        return renderer->ReadPixels(frame, pixels);
    };

    qf::m3g::FramePixels expanded;
    ASSERT_TRUE(draw(expanded));
    auto cell = std::dynamic_pointer_cast<zorb::KOTAN_NewsFeedScoreCell>(table.cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->getState(), 1) << "the challenge button";
    const Shrunk first{expanded, 2};
    EXPECT_GT(ShellTitleInk(first, ShellInWindow(*cell->mChallengeLaunchBtnView()->titleLabel())), 3)
        << "the challenge button's title";
    EXPECT_GT(ShellTitleInk(first, ShellInWindow(*cell->mProfileBtnView()->titleLabel())), 3)
        << "the profile button's title";

    // The end of the list: the load-more row is drawn under the last story.
    table.setContentOffset(qf::ui::Point{0, table.contentSize().height - table.frame().size.height}, false);
    qf::m3g::FramePixels end;
    // A second frame is needed because the first shows the top of the list, where the load-more
    // row is out of sight.
    ASSERT_TRUE(draw(end));
    auto more = std::dynamic_pointer_cast<zorb::KOTAN_LoadMoreView>(table.cellForRowAtIndexPath({0, 20}));
    ASSERT_TRUE(more);
    const Shrunk last{end, 2};
    const qf::ui::Rect row = ShellInWindow(*more);
    EXPECT_FALSE(ShellIsGreen(ShellPixelAt(last, int(row.origin.x + row.size.width / 2),
                                           int(row.origin.y + row.size.height / 2))))
        << "the load-more row";
    EXPECT_GT(ShellTitleInk(last, ShellInWindow(*more->mStatusLblView())), 3) << "the load-more row's text";

    main.exitAndGoToGamePlay();
    zorb::ResetOverlayEntries();
    qf::ui::Image::setImagePack(nullptr);
    // The test's own holds on the two rows are dropped together with the renderer and the frame,
    // before the garbage is collected.
    cell.reset();
    more.reset();
    renderer.reset();
    frame.reset();
    qf::gles::ContextBinder::CollectGarbage();
}

} // namespace
