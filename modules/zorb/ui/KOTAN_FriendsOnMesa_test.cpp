// The Friends category drawn on Mesa over a game layer with the published
// fonts and layouts: My Friends with its three groups and a friend's action
// row, Add Friends with a search's results, the block popup over the
// overlay and the disabled platform's screen with its explanation.
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_FRAFeedCell.h"
#include "zorb/ui/KOTAN_FriendAddInviteCell.h"
#include "zorb/ui/KOTAN_FriendSectionHeaderCell.h"
#include "zorb/ui/KOTAN_FriendsNetworkSelectionTableView.h"
#include "zorb/ui/KOTAN_FriendsViewController.h"
#include "zorb/ui/KOTAN_LoadMoreView.h"
#include "zorb/ui/KOTAN_PopupBlockUserViewController.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_UpdateTableHeaderView.h"
#include "zorb/ui/KOTAN_VeloraDisabledDialog.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/NotificationCenter.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/m3g/M3GLoader.h"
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
#include "viewkit/ImageView.h"
#include "viewkit/Indicators.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"
#include "viewkit/WebView.h"
#include "viewkit/Window.h"

#include "DataManagerHarness.h"
#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

// Draws Friends views over a plain green layer into a small offscreen frame, reads the pixels back
// and judges by their distance from green whether text and buttons appeared. SetUp prepares the
// content, the GL context, the renderer and a window. A drawing test hangs its view under
// m_WindowHost, feeds data in through m_Data's manager or a notification, and calls Draw, which
// refills m_Pixels. InWindow and RowInWindow then turn views and rows into window rectangles for
// InkOn to count. The counts describe the latest Draw only, so a change to the views shows up
// after another Draw.
constexpr int kFriendsMesaWidth = 320;
constexpr int kFriendsMesaHeight = 480;
// The frame is drawn this much smaller than the window.
constexpr int kFriendsMesaShrink = 2;
// 320 / 2 and 480 / 2 give a frame of 160 by 240 pixels. The shrink has to divide both sizes
// evenly, because At maps window points to pixels by integer division: x 319 lands on 159, the
// last column.
constexpr int kFriendsMesaFrameWidth = kFriendsMesaWidth / kFriendsMesaShrink;
constexpr int kFriendsMesaFrameHeight = kFriendsMesaHeight / kFriendsMesaShrink;

// Both calls do nothing: the drawing goes to the GL context that is already current, and a
// finished frame is read back with ReadPixels instead of being presented.
class FriendsMesaBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// The game below the overlay: green all over.
class FriendsMesaLot : public qf::scene2d_new::Scene2DLayer {
public:
    FriendsMesaLot() : Scene2DLayer("FriendsMesaLot")
    {
        auto fill = std::make_shared<qf::scene2d_new::Rect>(true);
        // This green has to equal kFriendsMesaLot. If only one of them changed, the untouched
        // background would count as ink and the checks for empty areas would fail.
        fill->SetColor(qf::Color(0, 255, 0, 255));
        fill->SetBox(0, 0, kFriendsMesaWidth, kFriendsMesaHeight, false);
        auto root = std::make_shared<qf::scene2d_new::Group>();
        root->SetBox(0, 0, kFriendsMesaWidth, kFriendsMesaHeight, false);
        root->AppendChild(fill);
        SetRoot(root);
    }
};

struct FriendsMesaPixel {
    int r, g, b;
};

constexpr FriendsMesaPixel kFriendsMesaLot{0, 255, 0};

// Adds up the differences of the three channels and needs more than 60. Against the green, (20,
// 235, 20) adds up to exactly 60 and still counts as background, while white adds up to 510 and
// counts as ink. The margin absorbs slight blending at edges.
bool FriendsMesaDiffer(FriendsMesaPixel a, FriendsMesaPixel b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
}

// A friend as the data layer archives it.
zorb::Value FriendsMesaFriend(const std::string& id, const std::string& name, int appUser)
{
    // The second id is built from the first, so "11" also gets "m11". The last login is set
    // because a friend list that lacks one makes the screen fetch the list again, and these tests
    // answer only once.
    zorb::SocialUser user;
    user.nodusId = id;
    user.vnmobileUserId = "m" + id;
    user.username = name;
    user.is_app_user = appUser;
    user.lastLogin = 1781000000;
    return user.encodeWithCoder();
}

// The GL objects live as members, so that Draw can be called several times in a test on the same
// renderer and frame.
class FriendsOnMesa : public testing::Test {
protected:
    void SetUp() override
    {
        // The layouts here and the texture pack of a later test are opened by paths below
        // /published, so the mount has to come first.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        // The layouts go into a cache shared by the whole process. They are loaded before a test
        // builds its screen, and TearDown clears them.
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        // The popup manager is a process-wide instance, so one left by an earlier test would carry
        // its popups into this one.
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        zorb::RegisterKOTANCellClasses();
        zorb::SocialUser me;
        me.nodusId = "1";
        me.vnmobileUserId = "mme";
        me.username = "Ann";
        m_Data.sdk.currentUser = me;
        // The GL context has to exist before the renderer and its buffers, which are created in it
        // below.
        m_Gl = std::make_unique<zt::OffscreenGL>(2, kFriendsMesaFrameWidth, kFriendsMesaFrameHeight);
        // A failure here leaves SetUp. GoogleTest then skips the test's body but still runs
        // TearDown, which therefore has to cope with a null window, renderer and frame.
        ASSERT_TRUE(m_Gl->IsReady());
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        // The colour and depth buffers take the same size as the offscreen context, the shrunken
        // 160 by 240 and not the window's 320 by 480.
        m_Frame->SetColorBuffer(
            m_Renderer->CreateColorRenderBuffer(kFriendsMesaFrameWidth, kFriendsMesaFrameHeight, 0));
        m_Frame->SetDepthBuffer(
            m_Renderer->CreateDepthRenderBuffer(kFriendsMesaFrameWidth, kFriendsMesaFrameHeight, 16, 0));
        m_Background = new m3g::Background();
        // M3G colours are 0xAARRGGBB, so this is opaque black. A spot the green layer failed to
        // cover would differ from green by 255 and count as ink instead of passing as empty.
        m_Background->SetColor(static_cast<int>(0xFF000000u));
        m_Window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, kFriendsMesaWidth, kFriendsMesaHeight));
        m_Window->setRootViewController(m_WindowHost);
    }
    void TearDown() override
    {
        // The order matters: what holds GL resources goes first, then the binder's garbage is
        // collected, and the context goes last, since GL objects can only be deleted while their
        // context is there.
        m_Window.reset();
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
        m_Gl.reset();
        // The link opener and the image pack below are static settings that single tests change.
        // They are put back here for all tests, so that none leaks into the next.
        zorb::KOTAN_VeloraDisabledDialog::setLinkOpener({});
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
        qf::ui::Image::setImagePack(nullptr);
    }

    // Builds a fresh layer stack on each call, the green lot below and the window as an overlay
    // above it, and runs it through one update and one draw. Nothing of the stack is kept, but the
    // window is, so a second call shows the views in their present state.
    void Draw()
    {
        qf::LayerStack stack;
        stack.Push(std::make_shared<FriendsMesaLot>());
        stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(m_Window));
        // The size is set before the update, so that the layers already know it when they are
        // updated, prepared and drawn.
        stack.SetSize(kFriendsMesaWidth, kFriendsMesaHeight);
        stack.OnUpdate(qf::Timestep(16));
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(m_Background.get());
        stack.Prepare(m_Renderer);
        stack.Draw(m_Renderer);
        m_Renderer->Release();
        // A failed ASSERT returns from Draw alone. The test is marked as failed, yet its body goes
        // on with the pixels of an earlier Draw, or none.
        ASSERT_TRUE(m_Renderer->ReadPixels(m_Frame, m_Pixels));
    }
    // Takes window points, so (100, 60) reads the frame's pixel (50, 30). The packed value holds
    // red in its top byte: 0x00FF00FF unpacks to 0, 255, 0, and the alpha is dropped. There is no
    // range check here; Count keeps its points inside the window.
    FriendsMesaPixel At(int x, int y) const
    {
        const uint32_t packed = m_Pixels.GetPixel(x / kFriendsMesaShrink, y / kFriendsMesaShrink);
        return FriendsMesaPixel{int(packed >> 24), int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF)};
    }
    // The frame's pixels within `rect` (window points) that stand out from
    // `ground`, and those that do not.
    std::pair<int, int> Count(const qf::ui::Rect& rect, FriendsMesaPixel ground) const
    {
        // Stepping by the shrink visits each frame pixel once, so the counts are in frame pixels,
        // not points: a 280 by 180 box gives 140 * 90 = 12600 samples. Parts of the rectangle
        // outside the window are left out of both counts, so a view that lies wholly outside has
        // no ink.
        std::pair<int, int> counts{0, 0};
        for (int y = int(rect.origin.y); y < int(rect.origin.y + rect.size.height); y += kFriendsMesaShrink)
            for (int x = int(rect.origin.x); x < int(rect.origin.x + rect.size.width); x += kFriendsMesaShrink)
                if (x >= 0 && y >= 0 && x < kFriendsMesaWidth && y < kFriendsMesaHeight)
                    ++(FriendsMesaDiffer(At(x, y), ground) ? counts.first : counts.second);
        return counts;
    }
    int InkOn(const qf::ui::Rect& rect, FriendsMesaPixel ground) const { return Count(rect, ground).first; }
    static qf::ui::Rect InWindow(const qf::ui::View& view)
    {
        // A view's own frame has its origin in the parent's coordinates. Converting the point (0,
        // 0) with a null target gives the place in the window, whatever the depth of nesting.
        const qf::ui::Point origin = view.convertPointToView(qf::ui::Point{0, 0}, nullptr);
        return qf::ui::Rect{origin, view.frame().size};
    }
    static qf::ui::Rect RowInWindow(const qf::ui::TableView& table, int section, int row)
    {
        // The table reports a row's rectangle in its own coordinates, so the origin is converted
        // and the size kept. This needs no cell, only the index path.
        const qf::ui::Rect rect = table.rectForRowAtIndexPath(qf::ui::IndexPath{section, row});
        return qf::ui::Rect{table.convertPointToView(rect.origin, nullptr), rect.size};
    }

    zt::DataManagerHarness m_Data;
    zorb::test::RecordingRootController::Installed m_Host;
    // A text not listed here shows as its key's name. These two are spelled out because they carry
    // placeholders that the screens fill in.
    zorb::test::KeyNameStrings m_Strings{{{"KOTAN_FRIENDS_FRIENDS_WHO_HAVE_STR", "Have %GAMENAME%"},
                                          {"KOTAN_FRIENDS_BLOCK_USER_STR", "Block %USERNAME%?"}}};
    std::unique_ptr<zt::OffscreenGL> m_Gl;
    // The renderer is built with this object's address, so the binder is declared first and is
    // destroyed after it.
    FriendsMesaBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<m3g::Background> m_Background;
    qf::m3g::FramePixels m_Pixels;
    std::shared_ptr<qf::ui::Window> m_Window;
    // Created with the fixture, because SetUp hands it to the window as root and the tests then
    // add their views to it.
    std::shared_ptr<qf::ui::ViewController> m_WindowHost = std::make_shared<qf::ui::ViewController>();
};

TEST_F(FriendsOnMesa, MyFriendsDrawsItsThreeGroupsAndTheChosenFriendsActionRow)
{
    // The table's sections come in pairs: 0, 2 and 4 are the headers of the have, don't-have and
    // pending groups, and 1, 3 and 5 hold their people.
    auto screen = std::make_shared<zorb::KOTAN_FriendsViewController>();
    screen->setRootControllerDelegate(&*m_Host);
    m_WindowHost->view()->addSubview(screen->view());
    screen->view()->setFrame(qf::ui::MakeRect(0, 40, kFriendsMesaWidth, 400));
    screen->mMainTableView()->setFrame(qf::ui::MakeRect(0, 40, kFriendsMesaWidth, 360));
    screen->viewWillAppear(false);
    // Pressing the tab starts a load that waits for both the friend list and the sent invitations.
    // The test plays the data layer and delivers the two answers itself.
    screen->leftTabPressed(nullptr);
    zorb::Value has = zorb::Value::MakeArray();
    has.Append(FriendsMesaFriend("11", "Bo", 2));
    has.Append(FriendsMesaFriend("12", "Cy", 2));
    zorb::Value dontHave = zorb::Value::MakeArray();
    dontHave.Append(FriendsMesaFriend("13", "Dee", 1));
    zorb::Value result = zorb::Value::MakeDictionary();
    result.Set("resultHas", has);
    result.Set("resultDontHave", dontHave);
    m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED", result);
    zorb::Value pending = zorb::Value::MakeArray();
    pending.Append(FriendsMesaFriend("14", "Eve", 0));
    m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_SENT_INVITES_RETRIEVED", pending);
    // Section 1, row 0 is Bo, the first of the have group. Selecting him swaps his plain row for
    // the action row.
    screen->didSelectRowAtIndexPath(*screen->mMainTableView(), qf::ui::IndexPath{1, 0});
    qf::ui::TableView& table = *screen->mMainTableView();
    ASSERT_TRUE(dynamic_cast<zorb::KOTAN_FriendActionCell*>(table.cellForRowAtIndexPath(qf::ui::IndexPath{1, 0}).get()));
    Draw();

    // The rows are clear over the overlay's background (here the game):
    // every row of the three groups shows its texts, the headers their
    // titles, the friends their names, and the chosen friend's row its
    // buttons.
    struct Row {
        const char* name;
        int section, row;
    };
    const Row rows[] = {{"the have header", 0, 0}, {"the action row", 1, 0}, {"Cy", 1, 1},
                        {"the don't-have header", 2, 0}, {"Dee", 3, 0}, {"the pending header", 4, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const qf::ui::Rect rect = RowInWindow(table, r.section, r.row);
        // A row without height has no pixels to count, so this tells a layout failure apart from
        // missing text.
        ASSERT_GT(rect.size.height, 0.0f);
        EXPECT_GT(InkOn(rect, kFriendsMesaLot), 20);
    }
    for (int section : {0, 2, 4}) {
        SCOPED_TRACE(section);
        auto* header = dynamic_cast<zorb::KOTAN_FriendSectionHeaderCell*>(
            table.cellForRowAtIndexPath(qf::ui::IndexPath{section, 0}).get());
        ASSERT_TRUE(header);
        EXPECT_GT(InkOn(InWindow(*header->mTitleLblView()), kFriendsMesaLot), 10) << "the group's title";
    }
    auto* dee = dynamic_cast<zorb::KOTAN_FriendCell*>(table.cellForRowAtIndexPath(qf::ui::IndexPath{3, 0}).get());
    ASSERT_TRUE(dee);
    EXPECT_GT(InkOn(InWindow(*dee->mNameLblView()), kFriendsMesaLot), 5) << "Dee's name";
    auto* action = dynamic_cast<zorb::KOTAN_FriendActionCell*>(table.cellForRowAtIndexPath(qf::ui::IndexPath{1, 0}).get());
    // Which buttons are visible is left to the cell. Hidden ones are skipped, and the count keeps
    // the loop from passing with nothing checked, since at least two of the three must show.
    int buttons = 0;
    for (const auto* button : {action->mChallengeBtnView().get(), action->mDismissBtnView().get(),
                               action->mProfileBtnView().get()}) {
        if (button->isHidden())
            continue;
        ++buttons;
        EXPECT_GT(InkOn(InWindow(*button), kFriendsMesaLot), 10) << "a button of the action row";
    }
    EXPECT_GE(buttons, 2);
    // The pending group is collapsed: nothing below its header.
    const qf::ui::Rect pendingHeader = RowInWindow(table, 4, 0);
    // The area checked runs from 16 points below the header to 440, the screen's bottom edge (40 +
    // 400). If the header ended at 300, it would be the 124 points from 316 on.
    const float below = pendingHeader.origin.y + pendingHeader.size.height;
    // (A long title may wrap a line past its row.)
    EXPECT_EQ(InkOn(qf::ui::MakeRect(0, below + 16, kFriendsMesaWidth, 440 - below - 16), kFriendsMesaLot), 0);
    screen->closingView();
}

TEST_F(FriendsOnMesa, AddFriendsDrawsASearchsResultsEachWithItsAddOrPendingButton)
{
    auto screen = std::make_shared<zorb::KOTAN_FriendsViewController>();
    screen->setRootControllerDelegate(&*m_Host);
    m_WindowHost->view()->addSubview(screen->view());
    screen->view()->setFrame(qf::ui::MakeRect(0, 40, kFriendsMesaWidth, 400));
    screen->mMainTableView()->setFrame(qf::ui::MakeRect(0, 40, kFriendsMesaWidth, 360));
    screen->viewWillAppear(false);
    screen->getMNetworkView()->mTableView()->setFrame(qf::ui::MakeRect(0, 0, kFriendsMesaWidth, 360));
    screen->showFriendFinder();
    // The search row is row 0 of the network choice's own table, not of the main table in which
    // the results appear later.
    auto* search = dynamic_cast<zorb::KOTAN_FriendsNetworkVeloraCell*>(
        screen->getMNetworkView()->mTableView()->cellForRowAtIndexPath(qf::ui::IndexPath{0, 0}).get());
    ASSERT_TRUE(search);
    search->mSearchTextView()->setText(qf::StringFromCString(qf::CString("ann")));
    search->searchBtnPressed();
    m_Data.manager().handleDataLayerCallCompleted(
        "DL_FRIENDS_SEARCH_RETRIEVED", zt::Json(R"({"resultInKotan": [{"mDisplayName": "Ann", "mNodusId": "n1"},
                                                                      {"mDisplayName": "Annabel", "mNodusId": "n2"}],
                                                    "resultNotInKotan": []})"));
    // Both friend groups are empty, so neither result is already a friend, and only the
    // invitations below decide which button a row gets.
    zorb::Value friends = zorb::Value::MakeDictionary();
    friends.Set("resultHas", zorb::Value::MakeArray());
    friends.Set("resultDontHave", zorb::Value::MakeArray());
    m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED", friends);
    zorb::SocialUser invited;
    // The invitation carries the id of the first result, n1. That turns Ann's button into the
    // pending one and leaves Annabel, n2, with the add button.
    invited.nodusId = "n1";
    zorb::Value invites = zorb::Value::MakeArray();
    invites.Append(invited.encodeWithCoder());
    m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_SENT_INVITES_RETRIEVED", invites);
    // The rows read below exist only if both results were taken in, so a lost one stops the test
    // here.
    ASSERT_EQ(screen->getMSearchResults()[0]->size(), 2u);
    Draw();

    qf::ui::TableView& table = *screen->mMainTableView();
    struct Result {
        const char* name;
        bool pending;
    };
    const Result results[] = {{"Ann", true}, {"Annabel", false}};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(results[row].name);
        auto* cell = dynamic_cast<zorb::KOTAN_FriendAddInviteCell*>(
            table.cellForRowAtIndexPath(qf::ui::IndexPath{1, row}).get());
        ASSERT_TRUE(cell);
        EXPECT_GT(InkOn(InWindow(*cell->mUserNameLblView()), kFriendsMesaLot), 5) << "the name";
        // The row's state picks which of the two buttons must show and which must be hidden, so a
        // cell showing both or neither fails.
        const qf::ui::Button& shown = results[row].pending ? *cell->mPendingBtnView() : *cell->mAddInviteBtnView();
        const qf::ui::Button& hidden = results[row].pending ? *cell->mAddInviteBtnView() : *cell->mPendingBtnView();
        ASSERT_FALSE(shown.isHidden());
        ASSERT_TRUE(hidden.isHidden());
        EXPECT_GT(InkOn(InWindow(shown), kFriendsMesaLot), 10) << "its button";
    }
    screen->closingView();
}

TEST_F(FriendsOnMesa, TheRowsArrowsAndSpinnersArePicturesOfTheOverlaysPack)
{
    const std::shared_ptr<qf::TexturePack> pack =
        qf::TexturePack::Load(::m3g::Loader::Load("/published/texturepacks_ui/kotan.m3g"));
    ASSERT_TRUE(pack && pack->IsValid());
    // The pack is set before the views are built, so that a picture looked up by name during
    // construction can be found. Nothing is drawn in this test; it only asks whether each image
    // view got a picture.
    qf::ui::Image::setImagePack(pack);
    zorb::KOTAN_FriendSectionHeaderCell header;
    zorb::KOTAN_FriendCell person;
    zorb::KOTAN_TableLoadingCell loading;
    zorb::KOTAN_LoadMoreView more;
    const auto pull = zorb::KOTAN_UpdateTableHeaderView::createFromNib();
    struct Shown {
        const char* what;
        const qf::ui::ImageView* view;
    };
    // These are bare pointers into the views above, valid because those locals live until the end
    // of the test.
    const Shown shown[] = {{"a group's arrow", header.mArrowImgView().get()},
                           {"a friend's more arrow", person.mMoreImgView().get()},
                           {"the loading row's spinner", loading.mActivityView()->imageView().get()},
                           {"the load-more row's spinner", more.mActivityView()->imageView().get()},
                           {"the pull header's spinner", pull->mActivityView()->imageView().get()}};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.view);
        ASSERT_TRUE(s.view->image()) << "no picture of that name in the pack";
        EXPECT_GT(s.view->image()->size().width, 0.0f);
    }
}

TEST_F(FriendsOnMesa, TheInvitationRowShowsItsNameAndItsOwnLabelOnSeparateLines)
{
    // With the published layout, then with the frames of the code's own.
    for (const bool published : {true, false}) {
        SCOPED_TRACE(published ? "published layout" : "code's frames");
        // The published layout has to be the first pass: the cache is emptied here and not loaded
        // again. The screen is created after this, so it finds no layout.
        if (!published)
            qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
        auto screen = std::make_shared<zorb::KOTAN_FriendsViewController>();
        screen->setRootControllerDelegate(&*m_Host);
        m_WindowHost->view()->addSubview(screen->view());
        screen->view()->setFrame(qf::ui::MakeRect(0, 40, kFriendsMesaWidth, 400));
        screen->viewWillAppear(false);
        screen->getMNetworkView()->mTableView()->setFrame(qf::ui::MakeRect(0, 0, kFriendsMesaWidth, 360));
        screen->showFriendFinder();
        auto* invite = dynamic_cast<zorb::KOTAN_FriendsNetworkVeloraInviteCell*>(
            screen->getMNetworkView()->mTableView()->cellForRowAtIndexPath(qf::ui::IndexPath{0, 4}).get());
        ASSERT_TRUE(invite);
        Draw();
        const qf::ui::Rect name = InWindow(*invite->mNetworkNameLblView());
        const qf::ui::Rect own = InWindow(*invite->mVeloraInviteLblView());
        const qf::ui::Rect choice = InWindow(*invite->mSMSBtnView());
        // Edges may touch: a name ending at 30 and a label starting at 30 still pass. The label
        // may also reach 2 points into the choices below it.
        EXPECT_LE(name.origin.y + name.size.height, own.origin.y) << "the name above the row's own label";
        EXPECT_LE(own.origin.y + own.size.height, choice.origin.y + 2) << "the label above the choices";
        for (const qf::ui::Label* label : {invite->mNetworkNameLblView().get(), invite->mVeloraInviteLblView().get()}) {
            ASSERT_FALSE(label->isHidden());
            EXPECT_GT(InkOn(InWindow(*label), kFriendsMesaLot), 5) << "a label with no text drawn";
        }
        // Without this the first pass's screen would stay in the window, and its ink could hide a
        // label missing from the second.
        screen->view()->removeFromSuperview();
        screen->closingView();
    }
}

TEST_F(FriendsOnMesa, TheBlockPopupDrawsItsTitleAndButtonsOverTheOverlay)
{
    auto popup = std::make_shared<zorb::KOTAN_PopupBlockUserViewController>();
    m_WindowHost->view()->addSubview(popup->view());
    popup->view()->setFrame(qf::ui::MakeRect(20, 150, 280, 180));
    popup->viewWillAppear(false);
    popup->setUserName("Bo");
    Draw();
    // The box is read back from the view, so the check above it follows the popup if its appearing
    // moved it.
    const qf::ui::Rect box = InWindow(*popup->view());
    // The strip stops 2 points, one frame pixel, short of the popup, so that a blended edge does
    // not count. All the rest must be pure background, which shows that the popup puts no backdrop
    // over the screen above it.
    EXPECT_EQ(InkOn(qf::ui::MakeRect(0, 0, kFriendsMesaWidth, box.origin.y - 2), kFriendsMesaLot), 0)
        << "nothing above the popup";
    EXPECT_GT(InkOn(InWindow(*popup->mTitleLblView()), kFriendsMesaLot), 10) << "Block Bo?";
    EXPECT_GT(InkOn(InWindow(*popup->mMessageLblView()), kFriendsMesaLot), 10) << "the message";
    for (const auto* button : {popup->mBlockView().get(), popup->mCancelView().get()}) {
        ASSERT_FALSE(button->isHidden());
        EXPECT_GT(InkOn(InWindow(*button), kFriendsMesaLot), 10) << "a button's title";
    }
}

TEST_F(FriendsOnMesa, TheDisabledScreenDrawsItsExplanationAndTheBackButton)
{
    struct Back : zorb::KOTAN_VeloraDisabledDialogDelegate {
        void backToGamePressed() override {}
    } back;
    // Claims that a link was opened without opening one, which keeps the test away from any
    // browser.
    zorb::KOTAN_VeloraDisabledDialog::setLinkOpener([](const std::string&) { return true; });
    auto dialog = zorb::KOTAN_VeloraDisabledDialog::initFromNib(&back);
    m_WindowHost->view()->addSubview(dialog->view());
    dialog->view()->setFrame(qf::ui::MakeRect(0, 0, kFriendsMesaWidth, kFriendsMesaHeight));
    dialog->viewWillAppear(false);
    const qf::ui::Rect page = InWindow(*dialog->mUserFeedbackText());
    Draw();
    // The empty page is checked first, so that the ink found after the notification can only come
    // from the explanation.
    EXPECT_EQ(InkOn(page, kFriendsMesaLot), 0) << "no page before the explanation";
    zorb::Value info = zorb::Value::MakeDictionary();
    info.SetText("fetchVeloraDisabledMessage", "<p>The platform rests for the night. Come back tomorrow.</p>");
    // Plays the data layer's part: the explanation arrives as a notification, with its text under
    // this key. The Draw after it is needed because m_Pixels still holds the empty page.
    qf::NotificationCenter::defaultCenter().postNotification("DM_FETCH_VELORA_DISABLED_MSG", nullptr, info);
    Draw();
    EXPECT_GT(InkOn(page, kFriendsMesaLot), 30) << "the explanation's text";
    EXPECT_GT(InkOn(InWindow(*dialog->mBackToGame()), kFriendsMesaLot), 10) << "the back button";
    dialog->closingView();
}

} // namespace
