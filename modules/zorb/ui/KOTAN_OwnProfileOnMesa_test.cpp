// The own profile drawn on Mesa over a game layer with the published fonts
// and layouts: the games row's tile and the banner's picture in their rows,
// then a legal document's text in the viewer over the screen.
#include "zorb/core/BannerArchive.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/ui/HTMLDocumentViewController.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_ProfileTestSdk.h"
#include "zorb/ui/KOTAN_ProfileViewController.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/NotificationCenter.h"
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
#include "viewkit/Window.h"

#include "DataManagerHarness.h"
#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using qf::Color;

// The window is measured in points; each side of the frame buffers is this size divided by
// kProfileShrink, so 320 × 480 points become 160 × 240 pixels. Keep both sizes multiples of the
// shrink.
constexpr int kProfileWidth = 320;
constexpr int kProfileHeight = 480;
// The frame is drawn this much smaller than the window.
constexpr int kProfileShrink = 2;

// Both steps are empty because the test draws into a frame buffer of its own and reads the pixels
// back, on the context that OffscreenGL makes before the renderer.
class ProfileBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// Fills the whole window size with pure green below the interface. Ink measures against this exact
// colour, so a change here has to be made there too.
class ProfileGreenLot : public qf::scene2d_new::Scene2DLayer {
public:
    ProfileGreenLot() : Scene2DLayer("ProfileGreenLot")
    {
        auto fill = std::make_shared<qf::scene2d_new::Rect>(true);
        fill->SetColor(Color(0, 255, 0, 255));
        fill->SetBox(0, 0, kProfileWidth, kProfileHeight, false);
        auto root = std::make_shared<qf::scene2d_new::Group>();
        root->SetBox(0, 0, kProfileWidth, kProfileHeight, false);
        root->AppendChild(fill);
        SetRoot(root);
    }
};

// A 4 × 4 picture, red all over, as a server's banner carries it.
const uint8_t kRedPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26, 0x93, 0x09, 0x29, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x47, 0x0c, 0xc4, 0x71, 0x00, 0xae, 0x93, 0x0f, 0xf1,
    0xd0, 0x5f, 0x23, 0x9e, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The channels are signed ints, 0 to 255, so that a difference of two can go below zero before
// std::abs takes it.
struct ProfilePixel {
    int r, g, b;
};

// Adds up the differences of the three channels and calls the pixels different above 30. Against
// pure green, (10, 245, 10) sums to exactly 30 and still counts as green, while (11, 245, 10)
// gives 31 and stands out.
bool ProfileDiffer(ProfilePixel a, ProfilePixel b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
}

class OwnProfileOnMesa : public testing::Test {
protected:
    void SetUp() override
    {
        // The mount has to come before LoadLayouts, whose path begins at /published.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        // The popup manager is shared by the whole process, so one left by an earlier test is
        // dropped before the screen is made.
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        zorb::RegisterKOTANCellClasses();
        zorb::SocialUser me;
        me.nodusId = "1";
        me.vnmobileUserId = "m1";
        me.username = "Ann";
        // The data layer and the profile's own interface get the same signed-in user. The test
        // answers with this user's id too, which makes the shown profile the own one.
        m_Data.sdk.currentUser = me;
        m_Sdk->m_CurrentUser = me;
        zorb::SetKOTANProfileSdk(m_Sdk);
    }
    // Clears the process-wide state that a later test would otherwise meet: the profile interface,
    // the popup manager and the layouts.
    void TearDown() override
    {
        zorb::SetKOTANProfileSdk(nullptr);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
    }

    // The window drawn, read at window points.
    void Draw(const std::shared_ptr<qf::ui::Window>& window)
    {
        qf::LayerStack stack;
        stack.Push(std::make_shared<ProfileGreenLot>());
        // As an overlay the window is drawn above the lot, so green stays visible wherever no view
        // covers it.
        stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(window));
        stack.SetSize(kProfileWidth, kProfileHeight);
        stack.OnUpdate(qf::Timestep(16));
        // Everything from here to Release goes into m_Frame; the pixels are read once the frame is
        // released.
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(m_Background.get());
        stack.Prepare(m_Renderer);
        stack.Draw(m_Renderer);
        m_Renderer->Release();
        // The assertion ends just this helper, which is why Draw returns void; the test body goes
        // on with the failure recorded.
        ASSERT_TRUE(m_Renderer->ReadPixels(m_Frame, m_Pixels));
    }
    // Takes window points and divides them down to the frame, so (161, 75) reads pixel (80, 37).
    // Red sits in the top byte of the packed value, then green and blue; the lowest byte is
    // dropped.
    ProfilePixel At(int x, int y) const
    {
        const uint32_t packed = m_Pixels.GetPixel(x / kProfileShrink, y / kProfileShrink);
        return ProfilePixel{int(packed >> 24), int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF)};
    }
    // The pixels of `rect` that stand out from the green lot.
    int Ink(const qf::ui::Rect& rect) const
    {
        int count = 0;
        // Steps by the shrink so that no frame pixel is counted twice: a line of 320 × 16 points
        // gives 160 × 8 = 1280 samples. Nothing is clipped here, so the rectangle has to lie
        // inside the window.
        for (int y = int(rect.origin.y); y < int(rect.origin.y + rect.size.height); y += kProfileShrink)
            for (int x = int(rect.origin.x); x < int(rect.origin.x + rect.size.width); x += kProfileShrink)
                count += ProfileDiffer(At(x, y), ProfilePixel{0, 255, 0}) ? 1 : 0;
        return count;
    }
    // Takes a rectangle in the view's own coordinates; the null target asks for window
    // coordinates. Just the origin is converted and the size is kept, which holds while no view on
    // the way is scaled.
    static qf::ui::Rect InWindow(const qf::ui::View& view, const qf::ui::Rect& rect)
    {
        const qf::ui::Point origin = view.convertPointToView(rect.origin, nullptr);
        return qf::ui::Rect{origin, rect.size};
    }

    zt::DataManagerHarness m_Data;
    zorb::test::RecordingRootController::Installed m_Host;
    zorb::test::KeyNameStrings m_Strings;
    std::shared_ptr<zorb::test::ScriptedProfileSdk> m_Sdk = std::make_shared<zorb::test::ScriptedProfileSdk>();
    ProfileBinder m_Binder;
    // These stay null until the test body has a GL context to make them with, and it drops the
    // renderer and the frame before that context goes.
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<m3g::Background> m_Background;
    // Holds the last frame that Draw read; At and Ink look here and not at the live window.
    qf::m3g::FramePixels m_Pixels;
};

TEST_F(OwnProfileOnMesa, TheGamesRowAndTheBannerDrawInTheirRowsAndADocumentOverTheScreen)
{
    // Declared first in the body, so the context outlives every GL object made below.
    zt::OffscreenGL gl{2, kProfileWidth / kProfileShrink, kProfileHeight / kProfileShrink};
    ASSERT_TRUE(gl.IsReady());
    m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
    m_Frame = m_Renderer->CreateFrameBuffer();
    m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kProfileWidth / kProfileShrink,
                                                                kProfileHeight / kProfileShrink, 0));
    m_Frame->SetDepthBuffer(
        m_Renderer->CreateDepthRenderBuffer(kProfileWidth / kProfileShrink, kProfileHeight / kProfileShrink, 16, 0));
    m_Background = new m3g::Background();
    // Opaque black, which the green lot covers; black in a reading would mean that the lot was not
    // drawn.
    m_Background->SetColor(static_cast<int>(0xFF000000u));
    {
        // The inner block ends the window, the screen and their views before the renderer is
        // dropped below.
        auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, kProfileWidth, kProfileHeight));
        auto host = std::make_shared<qf::ui::ViewController>();
        window->setRootViewController(host);
        auto screen = std::make_shared<zorb::KOTAN_ProfileViewController>();
        screen->setRootControllerDelegate(&*m_Host);
        // The view is attached by hand and not through a navigation, so the frames and the two
        // opening calls are made by hand as well.
        host->view()->addSubview(screen->view());
        screen->view()->setFrame(qf::ui::MakeRect(0, 40, kProfileWidth, 400));
        screen->mMainTableView()->setFrame(qf::ui::MakeRect(0, 40, kProfileWidth, 360));
        screen->viewWillAppear(false);
        screen->openingView();

        zorb::GameInfo game;
        game.m_sellId = 20;
        game.m_productId = 2;
        zorb::Value info = zorb::Value::MakeDictionary();
        zorb::KOTAN_MyProfile shown;
        // Copies the SocialUser part alone into the profile, which is enough to carry the
        // signed-in user's id.
        static_cast<zorb::SocialUser&>(shown) = *m_Data.sdk.currentUser;
        info.Set("fetchUserProfile", shown.toValue());
        zorb::Value games = zorb::Value::MakeArray();
        games.Append(zorb::ArchiveGameInfo(game));
        info.Set("fetchOwnedGames", games);
        // The profile's answer is posted straight to the notification center, while the banner
        // below comes in through the data manager's callback.
        qf::NotificationCenter::defaultCenter().postNotification("DM_PROFILE_DATA_RETRIEVED", nullptr, info);
        zorb::Banner banner;
        banner.m_iBannerId = 4;
        banner.m_ImgData.assign(std::begin(kRedPng), std::end(kRedPng));
        zorb::Value banners = zorb::Value::MakeArray();
        banners.Append(zorb::ArchiveBanner(banner));
        m_Data.manager().handleDataLayerCallCompleted("DL_BANNER_RETRIEVED", banners);
        // Card, games, banner and terms. It has to hold before rows 1 and 2 are asked for by index
        // below.
        ASSERT_EQ(screen->mMainTableView()->numberOfRowsInSection(0), 4);

        Draw(window);
        const qf::ui::TableView& table = *screen->mMainTableView();
        const qf::ui::Rect gamesRow = InWindow(table, table.rectForRowAtIndexPath(qf::ui::IndexPath{0, 1}));
        const qf::ui::Rect bannerRow = InWindow(table, table.rectForRowAtIndexPath(qf::ui::IndexPath{0, 2}));
        // One owned game and the more-games tile fit in a single line of tiles, which makes the
        // row 139 points high.
        EXPECT_EQ(gamesRow.size.height, 139.0f);
        EXPECT_GT(Ink(gamesRow), 20) << "the games row's tiles and title";
        const int bx = int(bannerRow.origin.x + bannerRow.size.width / 2);
        const int by = int(bannerRow.origin.y + bannerRow.size.height / 2);
        // The middle of the row is read, away from its edges. Pure red (255, 0, 0) passes, while
        // the lot's green would fail on both red and green.
        const ProfilePixel red = At(bx, by);
        EXPECT_TRUE(red.r > 215 && red.g < 40 && red.b < 40) << "the banner at " << bx << ", " << by << ": " << red.r
                                                              << " " << red.g << " " << red.b;

        screen->showTermsOfUse();
        m_Data.manager().handleDataLayerCallCompleted(
            "DL_FETCH_HTML_DOCUMENT", zorb::Value::MakeText("<p>Play fair with every neighbour of the town.</p>"));
        const auto& viewer = screen->webViewController();
        ASSERT_NE(viewer, nullptr);
        viewer->view()->setFrame(qf::ui::MakeRect(0, 40, kProfileWidth, 400));
        const auto& page = *viewer->m_wbvWebView();
        // The text's line, where the card lies below the clear page.
        const qf::ui::Rect line = InWindow(page, qf::ui::MakeRect(0, 0, page.frame().size.width, 16));
        // Still counts the first frame's pixels, so it must come before the second Draw. The card
        // may already stand out from the green here, and the document's text has to add more than
        // 10 samples to that.
        const int before = Ink(line);
        Draw(window);
        EXPECT_GT(Ink(line), before + 10) << "the document's text";
        screen->closingView();
    }
    // The fixture's members outlive the body but the context does not, so they are released here,
    // and the garbage is collected while the context still exists.
    m_Renderer.reset();
    m_Frame.reset();
    qf::gles::ContextBinder::CollectGarbage();
}

} // namespace
