// The News screen's invites tab, a friend's expanded card and the profile
// settings with the password editor open, drawn on Mesa over a game layer
// with the published layouts, pictures and fonts: each row shows its names,
// links, button titles and messages as text where the layout puts them.
#include "zorb/core/OverlayEntries.h"
#include "zorb/overlay/KOTAN_MyProfile.h"
#include "zorb/overlay/KOTAN_NewsFeed.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTANUIMainViewController.h"
#include "zorb/ui/KOTANUIMainViewControllerEntries.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_FriendsBlankCell.h"
#include "zorb/ui/KOTAN_NewsViewController.h"
#include "zorb/ui/KOTAN_ProfileFriendInfoCells.h"
#include "zorb/ui/KOTAN_ProfileFriendViewController.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingPasswordCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsViewController.h"
#include "zorb/ui/KOTAN_ProfileTestSdk.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_TwoBtnUserDescriptionCell.h"
#include "zorb/ui/UnderlinedLabel.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/NotificationCenter.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/M3GLoader.h"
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
#include "viewkit/TextField.h"
#include "viewkit/Window.h"

#include "DataManagerHarness.h"
#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace invites_profiles_on_mesa {

// Screen, window and layers share this size, so a view's window coordinates are also the
// coordinates that At() takes. The frame buffer itself is 160 by 240.
constexpr int kRowsWidth = 320;
constexpr int kRowsHeight = 480;
// The frame is drawn this much smaller than the window.
constexpr int kRowsShrink = 2;

// Both calls are empty because the tests draw in the context that m_Gl provides and read m_Frame
// back instead of presenting it.
class RowsBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// The lot below the overlay: green all over.
class RowsGreenLot : public qf::scene2d_new::Scene2DLayer {
public:
    RowsGreenLot() : Scene2DLayer("RowsGreenLot")
    {
        // A single flat colour has no edges, so wherever the overlay leaves the lot visible it
        // adds nothing to a stroke count.
        auto fill = std::make_shared<qf::scene2d_new::Rect>(true);
        fill->SetColor(qf::Color(0, 255, 0, 255));
        fill->SetBox(0, 0, kRowsWidth, kRowsHeight, false);
        auto root = std::make_shared<qf::scene2d_new::Group>();
        root->SetBox(0, 0, kRowsWidth, kRowsHeight, false);
        root->AppendChild(fill);
        SetRoot(root);
    }
};

// A logged-in player with friends: the overlay opens on the News screen.
struct RowsMainSdk : zorb::KOTANUIMainSdk {
    void SendGameEvent(int) override {}
    void LogEvent(int, const std::string&, const std::string&) override {}
    // These fixed answers describe a finished login on a working network. The invites test depends
    // on them to land on screen 1 without passing through a login.
    bool IsLoggedIn() override { return true; }
    bool IsLoggingIn() override { return false; }
    bool IsAutoLoggingIn() override { return false; }
    int AutoLoginRequestId() override { return 0; }
    void CancelNetworkRequest(int) override {}
    bool HasFriends() override { return true; }
    void ClearCachedFriendsList() override {}
    bool IsVeloraUIDisabled() override { return false; }
    bool IsVeloraLogoDisabled() override { return false; }
    void HideVeloraUI() override {}
    bool IsConnectedToNetwork() override { return true; }
    void GetOwnGameInfo() override {}
    std::string SystemVersion() override { return "16.2"; }
};

// Channels are signed ints from 0 to 255, so that subtracting two of them can go below zero
// without wrapping.
struct RowsPixel {
    int r, g, b;
};

bool RowsDiffer(RowsPixel a, RowsPixel b)
{
    // The three channel distances are added up. Greys of 200 and 180 give exactly 60 and count as
    // equal; 200 and 179 give 63 and count as different. This keeps faint shading from passing for
    // glyph edges.
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
}

// A view's frame in the window's coordinates.
qf::ui::Rect RowsInWindow(const qf::ui::View& view)
{
    // The null target asks for window coordinates. The size comes from the bounds, which do not
    // depend on where the parents place the view.
    const qf::ui::Point origin = view.convertPointToView(qf::ui::Point{0, 0}, nullptr);
    return qf::ui::Rect{origin, view.bounds().size};
}

// SetUp changes state shared by the whole process (layouts, settings, the image pack, the SDK
// hooks), and TearDown undoes it so that the tests do not affect each other. Each test then
// attaches its screen to m_Window and measures it with Drawn().
class InvitesAndProfilesOnMesa : public testing::Test {
protected:
    void SetUp() override
    {
        // The mount has to come first: the layouts and the picture pack below are both read
        // through /published.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        // Drops a manager that an earlier test may have left, so that no popup is carried over.
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        zorb::RegisterKOTANCellClasses();
        // This is a copy, taken before the reference below starts to change the shared settings;
        // TearDown writes it back.
        m_Saved = qf::PlatformSettings::Get();
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_Idiom = 0;
        settings.m_ScreenWidth = kRowsWidth;
        settings.m_ScreenHeight = kRowsHeight;
        // The same profile goes to both the data manager's SDK and the profile SDK, so the two
        // agree on who the player is.
        zorb::KOTAN_MyProfile me = Person("1", zorb::SocialFlagUnknown);
        m_Data.sdk.currentUser = me;
        m_Data.sdk.properties["MoreGamesURL"] = "https://games.example/more";
        m_Sdk->m_CurrentUser = me;
        zorb::SetKOTANProfileSdk(m_Sdk);

        // A fatal failure in SetUp skips the test body but still runs TearDown, which therefore
        // has to cope with members that are still null; resetting them is harmless.
        ASSERT_TRUE(m_Gl.IsReady());
        m_Pack = qf::TexturePack::Load(::m3g::Loader::Load("/published/texturepacks_ui/kotan.m3g"));
        ASSERT_TRUE(m_Pack && m_Pack->IsValid());
        qf::ui::Image::setImagePack(m_Pack);
        // The intrusive pointer takes over the new object. The renderer keeps the binder's
        // address, which is why m_Binder is declared before it.
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        // The colour and depth buffers and m_Gl's surface must have the same size, 160 by 240; all
        // of them derive it from the same constants.
        m_Frame->SetColorBuffer(
            m_Renderer->CreateColorRenderBuffer(kRowsWidth / kRowsShrink, kRowsHeight / kRowsShrink, 0));
        m_Frame->SetDepthBuffer(
            m_Renderer->CreateDepthRenderBuffer(kRowsWidth / kRowsShrink, kRowsHeight / kRowsShrink, 16, 0));
        m_Background = new m3g::Background();
        // Opaque black, which does not fit a signed int as a literal and so is cast. The green lot
        // covers it across the frame.
        m_Background->SetColor(static_cast<int>(0xFF000000u));
        m_Window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, kRowsWidth, kRowsHeight));
        // An empty controller plays the game's part. The profile tests hang their screens on its
        // view, while the invites test gives the window to the overlay.
        m_Game = std::make_shared<qf::ui::ViewController>();
        m_Window->setRootViewController(m_Game);
    }
    void TearDown() override
    {
        // The overlay goes first, while its window and SDKs still exist; then the window with its
        // views, and after them the pictures and layouts the views were built from.
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
        zorb::SetKOTANUIMainSdk(nullptr);
        zorb::SetKOTANProfileSdk(nullptr);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        m_Window.reset();
        m_Game.reset();
        qf::ui::Image::setImagePack(nullptr);
        m_Pack.reset();
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
        qf::PlatformSettings::Get() = m_Saved;
        qf::ui::Device::resetStatusBarOrientation();
        // The drawing objects are released here rather than by the members' destructors, so that
        // the collection below can still reach them while m_Gl's context is alive.
        m_Renderer.reset();
        m_Frame.reset();
        m_Background.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    static zorb::KOTAN_MyProfile Person(const std::string& nodusId, int isFriend)
    {
        zorb::KOTAN_MyProfile person;
        // Every text derives from the id, so people stay distinct: "7" gives "user7" and the
        // mobile id "m7".
        person.nodusId = nodusId;
        person.vnmobileUserId = "m" + nodusId;
        person.username = "user" + nodusId;
        person.is_friend = isFriend;
        person.email = nodusId + "@mail.example";
        // A constant, 1781521200, so the profile itself does not vary with the clock.
        person.lastLogin = 1781524800.0 - 3600.0;
        return person;
    }

    // The window drawn.
    void Draw()
    {
        // A new stack for each frame, so no layer carries state from one drawing to the next. The
        // window goes in as an overlay and so lies above the lot.
        qf::LayerStack stack;
        stack.Push(std::make_shared<RowsGreenLot>());
        stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(m_Window));
        stack.SetSize(kRowsWidth, kRowsHeight);
        // The update has to run before Prepare and Draw so that the frame shows the views as they
        // stand after the test's latest changes.
        stack.OnUpdate(qf::Timestep(16));
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(m_Background.get());
        stack.Prepare(m_Renderer);
        stack.Draw(m_Renderer);
        m_Renderer->Release();
        // A failed read leaves Draw but not the calling test, which goes on with the old pixels
        // and is reported as failed.
        ASSERT_TRUE(m_Renderer->ReadPixels(m_Frame, m_Pixels));
    }
    RowsPixel At(int x, int y) const
    {
        // The pixel is packed with red in the top byte, then green and blue; the lowest byte is
        // ignored. Window coordinates are divided by the shrink, so x 101 reads column 50. Callers
        // must stay inside the window and draw first.
        const uint32_t packed = m_Pixels.GetPixel(x / kRowsShrink, y / kRowsShrink);
        return RowsPixel{int(packed >> 24), int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF)};
    }
    // The strokes within a view's box, read along its rows: a flat
    // background or picture gives few, drawn glyphs many.
    int Strokes(const qf::ui::View& view) const
    {
        const qf::ui::Rect box = RowsInWindow(view);
        // The box is clipped to the window, so a view that lies wholly outside gives zero strokes
        // instead of a read beyond the frame.
        const int left = std::max(0, int(box.origin.x));
        const int right = std::min(kRowsWidth - kRowsShrink, int(box.origin.x + box.size.width));
        const int top = std::max(0, int(box.origin.y));
        const int bottom = std::min(kRowsHeight, int(box.origin.y + box.size.height));
        int count = 0;
        // Steps of two window units visit each frame pixel once. For a box from x 10 to 30 the
        // pairs start at 10 to 26, nine per row. A contrasting vertical stem counts twice in a
        // row, where it begins and where it ends, so six strokes are about three crossings of a
        // stem.
        for (int y = top; y < bottom; y += kRowsShrink)
            for (int x = left; x + kRowsShrink < right; x += kRowsShrink)
                count += RowsDiffer(At(x, y), At(x + kRowsShrink, y)) ? 1 : 0;
        return count;
    }
    // The strokes a view adds to the frame: drawn with it and without it,
    // so that a neighbour over the same box counts for nothing.
    int Drawn(qf::ui::View& view)
    {
        // The view's own state is kept and put back, so a view that was hidden from the start
        // yields 0 and fails the text checks.
        const bool hidden = view.isHidden();
        view.setHidden(true);
        Draw();
        // The box is read while the view is hidden, since hiding does not change its frame. With
        // 12 strokes from a neighbour here and 40 in the second drawing, the view itself accounts
        // for 28.
        const int without = Strokes(view);
        view.setHidden(hidden);
        Draw();
        return Strokes(view) - without;
    }

    // Declared first and therefore destroyed last, so the context outlives the other members.
    zt::OffscreenGL m_Gl{2, kRowsWidth / kRowsShrink, kRowsHeight / kRowsShrink};
    zt::DataManagerHarness m_Data;
    zorb::test::KeyNameStrings m_Strings;
    std::shared_ptr<zorb::test::ScriptedProfileSdk> m_Sdk = std::make_shared<zorb::test::ScriptedProfileSdk>();
    qf::PlatformSettings m_Saved;
    std::shared_ptr<qf::TexturePack> m_Pack;
    RowsBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<m3g::Background> m_Background;
    qf::m3g::FramePixels m_Pixels;
    std::shared_ptr<qf::ui::Window> m_Window;
    std::shared_ptr<qf::ui::ViewController> m_Game;
};

// Enough strokes for a few drawn characters at half size.
constexpr int kRowsTextStrokes = 6;

TEST_F(InvitesAndProfilesOnMesa, TheInvitesTabDrawsTheRequestsNamesAndTheExpandedOnesButtonsThenTheNoInvitesRow)
{
    // The SDK, the factory and the game window must be in place before the check below, after
    // which the main controller is fetched. The cast relies on the factory just set.
    zorb::SetKOTANUIMainSdk(std::make_shared<RowsMainSdk>());
    zorb::ResetOverlayEntries();
    zorb::SetOverlayFactory(&zorb::KOTANUIMainViewController::create);
    zorb::SetGameWindow(m_Window.get());
    zorb::CheckKOTANUIViewController();
    auto& main = *dynamic_cast<zorb::KOTANUIMainViewController*>(zorb::GetKOTANUIMainViewController());
    main.setKOTANUIMode(0);
    main.setLogoPosition(zorb::VELORA_LOGO_POSITION_TOP_LEFT);
    main.showKOTANUI();
    ASSERT_EQ(main.getCurrentScreen(), 1);
    // The screen's first loads are answered empty, so the rows counted later come from the invites
    // alone.
    m_Data.manager().handleDataLayerCallCompleted("DL_NEWS_UPDATES_RETRIEVED", zorb::Value::MakeArray());
    m_Data.manager().handleDataLayerCallCompleted("DL_OWNED_GAMES_RETRIEVED", zorb::Value::MakeArray());
    auto* news = main.mNewsViewController();
    ASSERT_TRUE(news);

    // The invites tab on two friend requests.
    const auto answerInvites = [&](const std::vector<std::string>& names) {
        // Pressing the tab again on each call comes before the answers, so the later call with no
        // names replaces the two requests shown before.
        news->rightTabPressed(nullptr);
        zorb::Value received = zorb::Value::MakeArray();
        for (const std::string& name : names) {
            // The request and user ids derive from the name, "r-Marta" and "n-Marta", so the two
            // requests cannot be taken for one another.
            zorb::KOTAN_NewsFeed request;
            request.mNewsFeedId = "r-" + name;
            request.mFeedType = zorb::KOTAN_NewsFeed::kFeedTypeFriendRequest;
            request.mNodusId = "n-" + name;
            request.mUserName = name;
            request.mMessage = "Let us be neighbours";
            request.mCreatedTime = "Jun 15";
            received.Append(request.toValue());
        }
        // The tab's rows are checked only after all three answers: the requests, no challenges,
        // and friends as an empty dictionary rather than an array.
        m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_RECEIVED_INVITES_RETRIEVED", received);
        m_Data.manager().handleDataLayerCallCompleted("DL_NEWS_CHALLENGES_RETRIEVED", zorb::Value::MakeArray());
        m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED", zorb::Value::MakeDictionary());
    };
    answerInvites({"Marta", "Jonas"});
    auto& table = *news->mMainTableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    // Selecting the first row swaps its cell for the one with the buttons. The casts check this
    // too: they give null if row 0 did not expand or if row 1 did.
    news->didSelectRowAtIndexPath(table, qf::ui::IndexPath{0, 0});
    auto expanded = std::dynamic_pointer_cast<zorb::KOTAN_FriendReqAcceptCell>(table.cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(expanded);
    // The text is compared first and the pixels after it, which separates a wrong name from a
    // right one that is never drawn.
    EXPECT_EQ(zorb::KOTAN_Utf8(expanded->mUserNameLblView()->text()), "Marta");
    EXPECT_GT(Drawn(*expanded->mUserNameLblView()), kRowsTextStrokes) << "the expanded request's name";
    EXPECT_GT(Drawn(*expanded->mFirstBtnView()->titleLabel()), kRowsTextStrokes) << "the accept button's title";
    EXPECT_GT(Drawn(*expanded->mSecondBtnView()->titleLabel()), kRowsTextStrokes) << "the decline button's title";
    auto compact = std::dynamic_pointer_cast<zorb::KOTAN_FriendRequestCell>(table.cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(compact);
    EXPECT_EQ(zorb::KOTAN_Utf8(compact->mNameLblView()->text()), "Jonas");
    EXPECT_GT(Drawn(*compact->mNameLblView()), kRowsTextStrokes) << "the other request's name";
    // Origins are compared, so the gap covers the expanded row's height: with that row at y 100,
    // the other has to start below 160.
    EXPECT_GT(RowsInWindow(*compact).origin.y, RowsInWindow(*expanded).origin.y + 60.0f)
        << "the other request below the expanded one";

    // Nothing left to answer: the no-invites row says so.
    answerInvites({});
    // An empty list still makes one row, the cell that carries the notice.
    ASSERT_EQ(table.numberOfRowsInSection(0), 1);
    auto blank = std::dynamic_pointer_cast<zorb::KOTAN_FriendsBlankCell>(table.cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(blank);
    EXPECT_GT(Drawn(*blank->mNameLongLblView()), kRowsTextStrokes) << "the no-invites title";
    EXPECT_GT(Drawn(*blank->mDescriptionLblView()), kRowsTextStrokes) << "the no-invites description";

    // The local pointers would otherwise keep cells alive beyond the overlay. Leaving for the game
    // comes last because main is a plain reference to the controller.
    expanded.reset();
    compact.reset();
    blank.reset();
    main.exitAndGoToGamePlay();
}

TEST_F(InvitesAndProfilesOnMesa, AFriendsExpandedCardDrawsTheNameTheFactsAndTheRemoveBlockAndReportLinks)
{
    // Declared before the screen so that it outlives it: the screen is given its plain address.
    zorb::test::RecordingRootController::Installed host;
    auto screen = std::make_shared<zorb::KOTAN_ProfileFriendViewController>();
    screen->setRootControllerDelegate(&*host);
    m_Game->view()->addSubview(screen->view());
    // The screen covers y 40 to 440 of the 480, and the table fills it from its own zero, so the
    // card of 184 is inside the window in full.
    screen->view()->setFrame(qf::ui::MakeRect(0, 40, kRowsWidth, 400));
    screen->mMainTableView()->setFrame(qf::ui::MakeRect(0, 0, kRowsWidth, 400));
    const zorb::KOTAN_MyProfile friendly = Person("7", zorb::SocialFlagYes);
    // The person has to be set before the screen appears and opens, as both steps work on the
    // current user.
    screen->setMCurrentUser(friendly);
    screen->viewWillAppear(false);
    screen->openingView();
    // Posted after the opening, this delivers the profile and an empty game list under the keys of
    // the data manager's answer, so no request has to run.
    zorb::Value info = zorb::Value::MakeDictionary();
    info.Set("fetchUserProfile", friendly.toValue());
    info.Set("fetchOwnedGames", zorb::Value::MakeArray());
    qf::NotificationCenter::defaultCenter().postNotification("DM_PROFILE_DATA_RETRIEVED", nullptr, info);
    // The card starts in its compact form; without this switch the cast below would find another
    // cell class.
    screen->switchLayout();

    auto card = std::dynamic_pointer_cast<zorb::KOTAN_ProfileFriendInfoExpandedCell>(
        screen->mMainTableView()->cellForRowAtIndexPath(qf::ui::IndexPath{0, 0}));
    ASSERT_TRUE(card);
    EXPECT_EQ(RowsInWindow(*card).size.height, 184.0f);
    EXPECT_GT(Drawn(*card->mUserNameLbl()), kRowsTextStrokes) << "the friend's name";
    // Fatal, because the next check indexes the first entry and an empty list would be read out of
    // range.
    ASSERT_GT(card->getMNumEntries(), 0);
    EXPECT_GT(Drawn(*card->mEntries()[0]->mCategoryLbl()), kRowsTextStrokes) << "the first fact's category";
    EXPECT_GT(Drawn(*card->mRemoveBtn()), kRowsTextStrokes) << "the remove link";
    EXPECT_GT(Drawn(*card->mBlockBtn()), kRowsTextStrokes) << "the block link";
    EXPECT_GT(Drawn(*card->mReportBtn()), kRowsTextStrokes) << "the report link";
    card.reset();
    screen->closingView();
}

TEST_F(InvitesAndProfilesOnMesa, TheSettingsPasswordEditorDrawsItsFieldsAndShowsTheTooShortMessageOnceTyped)
{
    zorb::test::RecordingRootController::Installed host;
    // The screen receives this object's address, so it is declared first and stays alive until the
    // screen is gone.
    zorb::KOTAN_MyProfile me = Person("1", zorb::SocialFlagUnknown);
    me.username = "ann";
    me.setPrivacy(0);
    auto screen = std::make_shared<zorb::KOTAN_ProfileSettingsViewController>();
    screen->setRootControllerDelegate(&*host);
    screen->setMMyProfile(&me);
    m_Game->view()->addSubview(screen->view());
    screen->view()->setFrame(qf::ui::MakeRect(0, 40, kRowsWidth, 440));
    screen->viewWillAppear(false);
    screen->openingView();
    // The same path, row 6, is used below to scroll and to fetch the cell; the cast confirms that
    // this row became the password editor.
    screen->editSetting(qf::ui::IndexPath{0, 6});
    auto& table = *screen->getMMainTableView();
    // The editor scrolled into view, as far as the table goes.
    const float top = table.rectForRowAtIndexPath(qf::ui::IndexPath{0, 6}).origin.y;
    // The offset stops where the content ends. With 700 of content in a table of 440 the end is
    // 260, so a row at 300 scrolls to 260; content shorter than the table gives 0. Without
    // scrolling, an editor below the window's edge would be clipped and count no strokes.
    const float end = std::max(0.0f, table.contentSize().height - table.frame().size.height);
    table.setContentOffset(qf::ui::Point{0, std::min(top, end)}, false);
    auto editor = std::dynamic_pointer_cast<zorb::KOTAN_ProfileSettingsEditingPasswordCell>(
        table.cellForRowAtIndexPath(qf::ui::IndexPath{0, 6}));
    ASSERT_TRUE(editor);
    EXPECT_EQ(RowsInWindow(*editor).size.height, zorb::KOTAN_ProfileSettingsEditingPasswordCell::kHeight);
    EXPECT_GT(Drawn(*editor->getMPasswordFieldLabel()), kRowsTextStrokes) << "the password field's label";
    EXPECT_GT(Drawn(*editor->getMPasswordConfirmLabel()), kRowsTextStrokes) << "the confirmation's label";
    // Checked before any text is set, so that the message found later is known to come from the
    // validity check.
    EXPECT_TRUE(editor->getMPasswordDescLblView()->isHidden()) << "no message before anything is typed";

    // Three characters are too few: the message under the field says so.
    editor->getMPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText("abc"));
    // Called directly, since the text was set by code and not typed into the field.
    editor->checkPasswordValidity();
    // Fatal, because a hidden label would make Drawn() return 0 and report missing strokes instead
    // of the real cause.
    ASSERT_FALSE(editor->getMPasswordDescLblView()->isHidden());
    EXPECT_GT(Drawn(*editor->getMPasswordDescLblView()), kRowsTextStrokes) << "the too-short message";
    // The cell is released before the screen closes, so the test holds no part of the table at
    // that point.
    editor.reset();
    screen->closingView();
}

} // namespace invites_profiles_on_mesa
