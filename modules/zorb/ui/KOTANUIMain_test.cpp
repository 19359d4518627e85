// The social overlay's main controller over a view-kit window with a game
// controller, a scripted SDK core and the recording data layer: opening and
// leaving, screens, deep links, the automatic login's result, the loading
// popup's cancel and the composers; and the container it puts at the
// window's root.
#include "zorb/ui/KOTANUIMainViewController.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTANUIContainerViewController.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTANUIMainViewControllerEntries.h"
#include "zorb/ui/KOTAN_CatBarViewController.h"
#include "zorb/ui/KOTAN_FriendsViewController.h"
#include "zorb/ui/KOTAN_NavBarViewController.h"
#include "zorb/ui/KOTAN_NewsViewController.h"
#include "zorb/ui/KOTAN_ProfileSettingsViewController.h"

#include "qf/MainThreadQueue.h"
#include "qf/NotificationCenter.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "viewkit/Button.h"
#include "viewkit/Composers.h"
#include "viewkit/Device.h"
#include "viewkit/Label.h"
#include "viewkit/Window.h"

#include "DataManagerHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::ui::InterfaceOrientation;
using zorb::KOTANUIContainerViewController;
using zorb::KOTANUIMainViewController;
using zorb::KOTAN_PopupMessageManager;

// --- the container --------------------------------------------------------------------

// A controller that records the turns it hears and accepts those it is told.
class TurningController : public qf::ui::ViewController {
public:
    // The default mask 30 is 2 + 4 + 8 + 16, bits 1 to 4, so it accepts the orientations numbered
    // 1 to 4. The log is held by reference and has to outlive the controller.
    TurningController(std::string name, std::vector<std::string>& log, int accepted = 30)
        : m_Name(std::move(name)), m_Log(log), m_Accepted(accepted)
    {
    }
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override
    {
        m_Log.push_back(m_Name + " should " + std::to_string(static_cast<int>(orientation)));
        // A turn is accepted when the bit at its own number is set. With the mask 24 (8 + 16),
        // Portrait is 1 and 1 << 1 = 2 is not in it, so the answer is false; LandscapeLeft is 4
        // and 1 << 4 = 16 is in it, so the answer is true.
        return (m_Accepted & (1 << static_cast<int>(orientation))) != 0;
    }
    int supportedInterfaceOrientations() override
    {
        m_Log.push_back(m_Name + " supported");
        return m_Accepted;
    }
    bool shouldAutorotate() override
    {
        m_Log.push_back(m_Name + " autorotate");
        // The game and the overlay answer differently, so the container's own answer shows whose
        // word counted.
        return m_Name == "game";
    }
    void willRotateToInterfaceOrientation(InterfaceOrientation, double) override { m_Log.push_back(m_Name + " will"); }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) override
    {
        m_Log.push_back(m_Name + " animate");
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation) override { m_Log.push_back(m_Name + " did"); }

private:
    std::string m_Name;
    // Both controllers write into one vector, which lets a test read the order between them and
    // not just the order within one.
    std::vector<std::string>& m_Log;
    int m_Accepted;
};

using Log = std::vector<std::string>;

TEST(OverlayContainer, TheGameAloneDecidesTheTurnsAndBothHearThemGameFirst)
{
    Log log;
    // The game takes the two landscapes only (bits 3 and 4).
    auto game = std::make_shared<TurningController>("game", log, 24);
    auto overlay = std::make_shared<TurningController>("overlay", log);
    auto container = std::make_shared<KOTANUIContainerViewController>();
    container->setViewControllersWithGame(game, overlay);
    auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 480, 320));
    window->setRootViewController(container);
    // Both views in the container's, the overlay's on top.
    ASSERT_EQ(container->view()->subviews().size(), 2u);
    EXPECT_EQ(container->view()->subviews()[0], game->view());
    EXPECT_EQ(container->view()->subviews()[1], overlay->view());

    // Refused by the game: the overlay is never asked.
    EXPECT_FALSE(window->rotateToInterfaceOrientation(InterfaceOrientation::Portrait, 0));
    // A single entry also shows that none of the will, animate and did hooks ran for the refused
    // turn.
    EXPECT_EQ(log, (Log {"game should 1"}));
    log.clear();
    EXPECT_TRUE(window->rotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0));
    // Both are asked first; then each phase reaches the game and the overlay before the next phase
    // begins, rather than one controller running through its phases before the other starts.
    EXPECT_EQ(log, (Log {"game should 4", "overlay should 4", "game will", "overlay will", "game animate",
                         "overlay animate", "game did", "overlay did"}));
    log.clear();
    // 24 is the game's mask. The overlay's is 30, and joining the two with a bitwise or would give
    // 30 as well, so 24 shows that the overlay's wider mask adds nothing.
    EXPECT_EQ(container->supportedInterfaceOrientations(), 24);
    EXPECT_TRUE(container->shouldAutorotate());
    // For these two questions the overlay is asked before the game, the reverse of the turn
    // itself, yet the game's answer is the one returned.
    EXPECT_EQ(log, (Log {"overlay supported", "game supported", "overlay autorotate", "game autorotate"}));

    container->resetViewControllers();
    EXPECT_TRUE(container->view()->subviews().empty());
    EXPECT_EQ(container->mGameViewController(), nullptr);
    EXPECT_EQ(container->mKotanViewController(), nullptr);
    // Again, on a container without children: nothing happens.
    container->resetViewControllers();
    // With no game left to ask, the container refuses the same turn it accepted above.
    EXPECT_FALSE(container->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
}

TEST(OverlayContainer, AScreenWithoutHooksLeavesTheOverlayAndHasNoTitle)
{
    auto screen = std::make_shared<zorb::KOTANUIViewController>();
    auto parent = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, 320, 480));
    parent->addSubview(screen->view());
    // The base class is used directly, with no hook overridden, so this is the behaviour a screen
    // inherits when it defines nothing of its own.
    EXPECT_EQ(screen->getNavTitle(), "");
    screen->closingView();
    EXPECT_EQ(screen->view()->superview(), nullptr);
}

// --- the main controller -----------------------------------------------------------------

struct ScriptedMainSdk : zorb::KOTANUIMainSdk {
    std::vector<int> events;
    std::vector<std::string> telemetry;
    // Tests change these flags between steps to move the overlay through its states. The defaults,
    // logged in with friends and connected, are what make a plain opening land on the news.
    bool loggedIn = true;
    bool loggingIn = false;
    bool autoLoggingIn = false;
    bool friends = true;
    bool uiDisabled = false;
    bool logoDisabled = false;
    bool connected = true;
    std::string version = "16.2";
    std::vector<int> cancelled;
    int clearedFriendLists = 0;
    int hides = 0;
    int gameInfos = 0;

    void SendGameEvent(int event) override { events.push_back(event); }
    void LogEvent(int event, const std::string& value1, const std::string& value2) override
    {
        // The second value is joined on only when it is not empty, so an expected line reads
        // "80046 Default At Entrance" with one value and "80055 No connection / Newsfeed" with
        // two.
        telemetry.push_back(std::to_string(event) + " " + value1 + (value2.empty() ? "" : " / " + value2));
    }
    bool IsLoggedIn() override { return loggedIn; }
    bool IsLoggingIn() override { return loggingIn; }
    bool IsAutoLoggingIn() override { return autoLoggingIn; }
    // The number itself is arbitrary. The cancel test looks for 77 in `cancelled` to see that the
    // id handed out here is the one cancelled.
    int AutoLoginRequestId() override { return 77; }
    void CancelNetworkRequest(int requestId) override { cancelled.push_back(requestId); }
    bool HasFriends() override { return friends; }
    void ClearCachedFriendsList() override { ++clearedFriendLists; }
    bool IsVeloraUIDisabled() override { return uiDisabled; }
    bool IsVeloraLogoDisabled() override { return logoDisabled; }
    // The call is only counted and closes nothing, so a test sees that the overlay handed the
    // hiding over, not its effect.
    void HideVeloraUI() override { ++hides; }
    bool IsConnectedToNetwork() override { return connected; }
    void GetOwnGameInfo() override { ++gameInfos; }
    std::string SystemVersion() override { return version; }
};

// Records every screen's hooks as "hook id".
class MainFixture : public testing::Test {
public:
    void SetUp() override
    {
        // The popup manager is shared by the whole process, so it is freed before and after a
        // test; otherwise a popup left by one test would be found by the next.
        KOTAN_PopupMessageManager::freeSharedInstance();
        m_Sdk = std::make_shared<ScriptedMainSdk>();
        zorb::SetKOTANUIMainSdk(m_Sdk);
        m_Window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
        m_Game = std::make_shared<qf::ui::ViewController>();
        m_Window->setRootViewController(m_Game);
        // The game's view starts at half scale, so that a test can see the overlay set the scale
        // to 1 while it is open and put 0.5 back when it leaves.
        m_Game->view()->setTransform(qf::ui::AffineTransform {0, 0, 0.5f, 0.5f, 0});
        zorb::ResetOverlayEntries();
        // The factory outlasts ResetOverlayEntries: tests that rebuild the overlay in a loop
        // repeat only the reset, the window and the check. TearDown therefore has to clear it by
        // itself.
        zorb::SetOverlayFactory(&KOTANUIMainViewController::create);
        // A plain pointer is handed over, so m_Window is what keeps the window alive.
        zorb::SetGameWindow(m_Window.get());
        // This comes last because the controller that Main() returns is made from the factory and
        // the window set above.
        zorb::CheckKOTANUIViewController();
    }
    void TearDown() override
    {
        // The overlay goes first, while the SDK it has been talking to is still installed. The
        // composers are installed process-wide too and are taken out so that a recorder from one
        // test does not serve the next.
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
        zorb::SetKOTANUIMainSdk(nullptr);
        KOTAN_PopupMessageManager::freeSharedInstance();
        qf::ui::MailComposer::install(nullptr);
        qf::ui::MessageComposer::install(nullptr);
        // The overlay's layout turns the status bar as it opens.
        qf::ui::Device::resetStatusBarOrientation();
    }

    KOTANUIMainViewController& Main() const
    {
        // The controller must exist: the cast gives null for a missing or different one, and the
        // result is dereferenced unchecked. The reference ends with ResetOverlayEntries, so a test
        // that rebuilds the overlay has to call Main() again.
        return *dynamic_cast<KOTANUIMainViewController*>(zorb::GetKOTANUIMainViewController());
    }
    static std::string Key(int key) { return zorb::KOTAN_StringManager::getSharedInstance()->getStringWithKey(key); }
    static std::string Text(const qf::String& text)
    {
        // The string is built from pointer and length, so it does not stop at a zero byte inside
        // the text.
        const qf::CString bytes = qf::StringToCString(text);
        return std::string(bytes.data(), bytes.size());
    }
    void AutoLoginResult(const char* result)
    {
        zorb::Value info = zorb::Value::MakeDictionary();
        // The result travels as text: "0" is a failed login, "1" a successful one and "2" a login
        // as a different user. The tests look at the controller right after posting, so they rely
        // on observers being called before postNotification returns.
        info.SetText("notifyAutoLoginDone", result);
        qf::NotificationCenter::defaultCenter().postNotification(
            zorb::KOTAN_DataManager::getNotificationTypeAsString(zorb::KOTAN_DataManager::kAutoLoginType), nullptr,
            info);
    }
    const zorb::KOTAN_PopupErrorMessageViewController* ErrorPopup() const
    {
        // Null means that no error popup is up, and tests use it in both directions.
        return KOTAN_PopupMessageManager::getSharedInstance()->current();
    }

    // The news the News screen asks for on opening arrives (none), closing
    // its loading popup.
    void AnswerNews()
    {
        // Both answers are empty lists. While the loading popup is up, closing the overlay records
        // an exit event and the category bar takes no touch, so tests that expect empty telemetry
        // or tap the bars must answer first.
        m_Data.manager().handleDataLayerCallCompleted("DL_NEWS_UPDATES_RETRIEVED", zorb::Value::MakeArray());
        m_Data.manager().handleDataLayerCallCompleted("DL_OWNED_GAMES_RETRIEVED", zorb::Value::MakeArray());
    }
    // Declared first, so it is destroyed after the SDK, the window and the game's controller below
    // it.
    zt::DataManagerHarness m_Data;
    std::shared_ptr<ScriptedMainSdk> m_Sdk;
    std::shared_ptr<qf::ui::Window> m_Window;
    std::shared_ptr<qf::ui::ViewController> m_Game;
};

using KOTANUIMain = MainFixture;

// The fixture's alias only gives these tests a suite name of their own. The test follows one
// opening and one leaving from the window's side and the overlay's, then repeats each call to show
// that events are sent on a change of state and not per call.
TEST_F(KOTANUIMain, OpeningPutsTheContainerAtTheWindowsRootAndLeavingGivesTheGameItBack)
{
    KOTANUIMainViewController& main = Main();
    // The logo is put up first, so that its hiding on opening and its return on leaving can both
    // be seen.
    main.showLogoButton(zorb::VELORA_LOGO_POSITION_TOP_RIGHT);
    main.showKOTANUI();
    AnswerNews();
    EXPECT_EQ(m_Sdk->events, (std::vector<int> {zorb::Event_VeloraUIWillAppear}));
    EXPECT_TRUE(main.isKOTANUIShowing());
    ASSERT_TRUE(main.mContainerViewController());
    EXPECT_EQ(m_Window->rootViewController(), main.mContainerViewController());
    EXPECT_EQ(main.mContainerViewController()->mGameViewController(), m_Game);
    // The game's view under the overlay, untransformed and over the whole
    // window; the overlay's view fills the window too.
    EXPECT_EQ(m_Game->view()->superview(), main.mContainerViewController()->view().get());
    EXPECT_EQ(m_Game->view()->transform().sx, 1.0f);
    EXPECT_EQ(m_Game->view()->frame(), qf::ui::MakeRect(0, 0, 320, 480));
    EXPECT_EQ(main.view()->frame(), qf::ui::MakeRect(0, 0, 320, 480));
    // Logged in with friends: the news, its title on the bar; the logo hid.
    EXPECT_EQ(main.getCurrentScreen(), 1);
    EXPECT_EQ(main.mNavBar()->title(), Key(154));
    // The category bar's highlight uses the screens' numbers: 1 for the news, 2 for the friends, 3
    // for the own profile and 0 for none.
    EXPECT_EQ(main.mCatBar()->getMHighlightedCat(), 1);
    EXPECT_EQ(m_Sdk->telemetry, (std::vector<std::string> {"80046 Default At Entrance"}));
    // Emptied here so that the check after leaving sees just what the leaving sent.
    m_Sdk->telemetry.clear();
    EXPECT_FALSE(main.isLogoButtonShowing());
    // The three observers, each with its standing request.
    for (int type : {zorb::KOTAN_DataManager::kLoadAvatarsType, zorb::KOTAN_DataManager::kServerErrorType,
                     zorb::KOTAN_DataManager::kCustomServerErrorType})
        EXPECT_EQ(qf::NotificationCenter::defaultCenter().observerCount(
                      zorb::KOTAN_DataManager::getNotificationTypeAsString(type)),
                  2u)
            << type;

    main.logoPressed();
    EXPECT_EQ(m_Sdk->events, (std::vector<int> {zorb::Event_VeloraUIWillAppear, zorb::Event_VeloraUIWillDisappear}));
    EXPECT_FALSE(main.isKOTANUIShowing());
    EXPECT_EQ(m_Window->rootViewController(), m_Game);
    EXPECT_EQ(m_Game->view()->superview(), m_Window.get());
    EXPECT_EQ(m_Game->view()->transform().sx, 0.5f);
    EXPECT_TRUE(main.kotanExited());
    EXPECT_TRUE(main.isLogoButtonShowing());
    // Of the two observers counted while the overlay was open, leaving takes one away and the
    // standing one stays.
    EXPECT_EQ(qf::NotificationCenter::defaultCenter().observerCount(
                  zorb::KOTAN_DataManager::getNotificationTypeAsString(zorb::KOTAN_DataManager::kServerErrorType)),
              1u);
    // No telemetry without a loading popup; leaving twice sends one 126.
    EXPECT_TRUE(m_Sdk->telemetry.empty());
    main.exitAndGoToGamePlay();
    // Still the two events from the opening and the first leaving: the second exit finds the
    // overlay closed and sends nothing.
    EXPECT_EQ(m_Sdk->events.size(), 2u);

    // Opened again while open: steps after the window's are run again, no
    // second 125.
    main.showKOTANUI();
    main.showKOTANUI();
    // Appear, disappear, appear makes three; the second of the two openings adds no fourth.
    EXPECT_EQ(m_Sdk->events.size(), 3u);
}

TEST_F(KOTANUIMain, AControllerThatOutlivesTheGamesWindowLetsGoOfItsContainer)
{
    KOTANUIMainViewController& main = Main();
    main.showKOTANUI();
    // A weak pointer, so that the test does not itself keep the container alive and can tell who
    // does.
    const std::weak_ptr<KOTANUIContainerViewController> container = main.mContainerViewController();
    // The host's window goes first, as at the process's end.
    m_Window.reset();
    EXPECT_FALSE(container.expired()) << "the controller keeps its container";
    // Leaving has to work although the window it would give back to the game is gone. Once the
    // entries are reset too, the controller was the container's last owner and the container must
    // end.
    main.exitAndGoToGamePlay();
    zorb::ResetOverlayEntries();
    EXPECT_TRUE(container.expired());
}

TEST_F(KOTANUIMain, ResumingOpensAgainAMomentLaterAndChoosesTheScreenAnew)
{
    // The queue reads its time from this variable through the clock below, so the test moves time
    // by adding to it and does not sleep.
    double now = 100.0;
    qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
    queue.SetMainThread();
    queue.SetClock([&now] { return now; });
    KOTANUIMainViewController& main = Main();
    main.showKOTANUI();
    main.goToProfile();
    // Opening again during a login puts the loading popup over the open overlay and leaves the
    // screen at 3, the profile, which is what the later checks start from.
    m_Sdk->loggingIn = true;
    main.showKOTANUI();
    ASSERT_TRUE(main.mAutoLoggingIn());
    // The background takes the loading popup off the screen.
    main.pause();
    EXPECT_FALSE(main.mAutoLoggingIn());
    // The manager still holds the popup's controller after the pause; only its view has been taken
    // out of the overlay.
    const auto& loading = KOTAN_PopupMessageManager::getSharedInstance()->popupMessageViewController();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->view()->superview(), nullptr);
    // The login has ended by the time the game returns, so the resumed opening can choose a screen
    // instead of waiting behind the popup again.
    m_Sdk->loggingIn = false;
    main.resume();
    queue.Pump();
    // The clock still reads 100.0, so the delayed opening is not due and the pump leaves the
    // profile in place.
    EXPECT_EQ(main.getCurrentScreen(), 3) << "not yet";
    // At 100.02 the delay has passed. The test thus holds it to more than zero and at most 0.02
    // seconds; a longer delay would fail the next check.
    now += 0.02;
    queue.Pump();
    EXPECT_EQ(main.getCurrentScreen(), 1);
    EXPECT_EQ(m_Sdk->events, (std::vector<int> {zorb::Event_VeloraUIWillAppear})) << "still open: no second 125";
    // The clock's function refers to the local `now`, so it has to be taken off the shared queue
    // before the test returns.
    queue.SetClock({});
}

TEST_F(KOTANUIMain, TheLogoComesBackUnlessItWasHiddenAndTheOverlayOpenedFullyExpanded)
{
    struct Case {
        bool logo;
        bool fullExpand;
        // In the four rows this equals `logo`; the full expansion does not change the outcome.
        bool logoAfter;
    };
    for (const Case& c : {Case {true, true, true}, Case {true, false, true}, Case {false, true, false},
                          Case {false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.logo << c.fullExpand);
        KOTANUIMainViewController& main = Main();
        // The rows share one controller, so the logo is hidden first and shown only where the row
        // asks for it; a row does not depend on how the one before ended.
        main.hideKotanLogo();
        if (c.logo)
            main.showLogoButton(1);
        main.setShowUIFullExpand(c.fullExpand);
        main.showKOTANUI();
        EXPECT_FALSE(main.isLogoButtonShowing());
        main.exitAndGoToGamePlay();
        EXPECT_EQ(main.isLogoButtonShowing(), c.logoAfter);
    }
}

// A finger's tap at the middle of `target`, through the window's hit test:
// false when the window gives the touch to another view.
bool TapThroughTheWindow(qf::ui::Window& window, const std::shared_ptr<qf::ui::View>& target)
{
    const qf::ui::Size size = target->bounds().size;
    // The point is the middle in the target's own coordinates, (20, 10) for a button of 40 by 20,
    // and a null view converts it to the coordinates the window's hit test takes.
    const qf::ui::Point at = target->convertPointToView(qf::ui::Point {size.width / 2, size.height / 2}, nullptr);
    // The window chooses the receiver, as it would for a real finger. If a popup covers the
    // button, the hit is another view, nothing is sent and the caller sees false; calling the
    // button directly would miss that.
    const std::shared_ptr<qf::ui::View> hit = window.hitTestScreenPoint(at);
    if (hit != target)
        return false;
    // Beginning and ending at the same point makes the pair a tap and not a drag.
    hit->touchesBegan(qf::ui::Touch {at, 0});
    hit->touchesEnded(qf::ui::Touch {at, 0});
    return true;
}

TEST_F(KOTANUIMain, TheBarsOfEachModeSwitchTheScreensAndCloseTheOverlay)
{
    struct Case {
        const char* name;
        // Mode 0 is the phone held upright and mode 2 the tablet with the category bar as a column
        // beside the content.
        int mode;
        const char* catBar;
        // The close control: the navigation bar's in portrait, the
        // category bar's beside the column.
        bool navBarCloses;
    };
    const Case cases[] = {
        {"phone portrait", 0, zorb::KOTAN_CatBarViewController::kPortraitNibName, true},
        {"tablet", 2, zorb::KOTAN_CatBarViewController::kLandscapeNibName, false},
    };
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    // The settings are one shared object, so a full copy is kept and written back after the loop;
    // otherwise later tests would run with this screen size.
    const qf::PlatformSettings saved = settings;
    // The device is as large as the window, so that the bars lie in it.
    settings.m_ScreenWidth = 320;
    settings.m_ScreenHeight = 480;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each mode gets a new controller, with the mode set before the first opening, so the bars
        // are built for that mode and none are carried over from the previous row.
        zorb::ResetOverlayEntries();
        zorb::SetGameWindow(m_Window.get());
        zorb::CheckKOTANUIViewController();
        // The recorder is shared by both rows, and the check at the end of the row expects exactly
        // the two events of its own opening and closing.
        m_Sdk->events.clear();
        KOTANUIMainViewController& main = Main();
        main.setKOTANUIMode(c.mode);
        // The bars at the left edge, where the window has them.
        main.setLogoPosition(zorb::VELORA_LOGO_POSITION_TOP_LEFT);
        main.showKOTANUI();
        // The news has to be in before the first tap, because its loading popup would keep the bar
        // from being hit.
        AnswerNews();
        ASSERT_NE(main.mCatBar(), nullptr);
        EXPECT_EQ(main.mCatBar()->nibName(), c.catBar);
        EXPECT_EQ(main.mCatBar()->view()->superview(), main.view().get());
        EXPECT_EQ(main.mNavBar()->view()->superview(), main.view().get());
        // The background first, under everything.
        EXPECT_EQ(main.view()->subviews().front(), main.layout().mBGImage());
        EXPECT_EQ(main.mCatBar()->getMDelegate(), &main);
        EXPECT_EQ(main.mNavBar()->getMDelegate(), &main);

        struct Tap {
            std::shared_ptr<qf::ui::Button> button;
            int screen;
        };
        // The overlay opens on the news, so the order 2, 3, 1 makes every tap a change of screen.
        // Tapping the news first would prove nothing, since the screen and the highlight would
        // already be 1.
        for (const Tap& tap : {Tap {main.mCatBar()->mFriendsBtnView(), 2}, Tap {main.mCatBar()->mProfileBtnView(), 3},
                               Tap {main.mCatBar()->mNewsBtnView(), 1}}) {
            ASSERT_TRUE(TapThroughTheWindow(*m_Window, tap.button)) << tap.screen;
            EXPECT_EQ(main.getCurrentScreen(), tap.screen);
            EXPECT_EQ(main.mCatBar()->getMHighlightedCat(), tap.screen);
            if (tap.screen == 2) {
                // The Friends screen loads its lists behind its loading
                // popup, which takes the bar's touches until they are in.
                m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED",
                                                              zt::Json(R"({"resultHas": [], "resultDontHave": []})"));
                // The popup waits for the sent invitations as well as the friends, so both are
                // answered, with empty lists.
                m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_SENT_INVITES_RETRIEVED", zt::Json("[]"));
            } else if (tap.screen == 3) {
                // So does the own profile, until its batch is in.
                qf::NotificationCenter::defaultCenter().postNotification("DM_PROFILE_DATA_RETRIEVED", nullptr,
                                                                         zorb::Value::MakeDictionary());
            }
            // The screen lies in the content column, under the bar's title.
            const qf::ui::Rect frame = main.currentViewController()->view()->frame();
            // Only the horizontal position is compared: it is what differs between a bar across
            // the screen and one standing beside the content.
            EXPECT_FLOAT_EQ(frame.origin.x, main.getContentXOffset()) << tap.screen;
            EXPECT_EQ(main.mNavBar()->title(), main.currentViewController()->getNavTitle());
        }
        const std::shared_ptr<qf::ui::Button>& close =
            c.navBarCloses ? main.mNavBar()->mCloseImgView() : main.mCatBar()->mCloseImgView();
        ASSERT_TRUE(TapThroughTheWindow(*m_Window, close));
        EXPECT_EQ(m_Sdk->events, (std::vector<int> {zorb::Event_VeloraUIWillAppear, zorb::Event_VeloraUIWillDisappear}));
        EXPECT_EQ(m_Window->rootViewController(), m_Game);
    }
    settings = saved;
}

TEST_F(KOTANUIMain, WhileAPopupIsUpTheCategoryBarTakesNoTouchWholeInPortraitButtonByButtonBesideTheColumn)
{
    struct Case {
        int mode;
        // With true the bar's own view is switched off and its buttons are left alone; with false
        // it is the other way round, because the column also holds the exit button, which must go
        // on working.
        bool wholeBar;
    };
    for (const Case& c : {Case {0, true}, Case {2, false}}) {
        SCOPED_TRACE(c.mode);
        zorb::ResetOverlayEntries();
        zorb::SetGameWindow(m_Window.get());
        zorb::CheckKOTANUIViewController();
        KOTANUIMainViewController& main = Main();
        main.setKOTANUIMode(c.mode);
        main.showKOTANUI();
        zorb::KOTAN_CatBarViewController& bar = *main.mCatBar();
        main.disableButtonsWhileLoading();
        // In mode 0 the view must read false and the three buttons true; in mode 2 the view must
        // read true and the buttons false. One flag with opposite signs covers both.
        EXPECT_EQ(bar.view()->isUserInteractionEnabled(), !c.wholeBar);
        for (const auto& button : {bar.mNewsBtnView(), bar.mFriendsBtnView(), bar.mProfileBtnView()})
            EXPECT_EQ(button->isUserInteractionEnabled(), c.wholeBar);
        // The exit button beside the column still leaves.
        EXPECT_TRUE(bar.mCloseImgView()->isUserInteractionEnabled());
        main.enableButtonsAfterLoading();
        // The view and the buttons are checked in both modes, so enabling must undo whichever of
        // the two was switched off.
        EXPECT_TRUE(bar.view()->isUserInteractionEnabled());
        EXPECT_TRUE(bar.mFriendsBtnView()->isUserInteractionEnabled());
    }
}

TEST_F(KOTANUIMain, ALoadingPopupMakesTheCloseControlRecordTheExit)
{
    KOTANUIMainViewController& main = Main();
    // Set before the opening, so the overlay comes up in the waiting state and has neither a
    // screen to show nor a reason to ask for an account.
    m_Sdk->loggingIn = true;
    main.showKOTANUI();
    // Only the loading popup: no screen, no account flow.
    ASSERT_NE(KOTAN_PopupMessageManager::getSharedInstance()->popupMessageViewController(), nullptr);
    EXPECT_EQ(main.getCurrentScreen(), 0);
    EXPECT_FALSE(main.isRegUIShowing());
    EXPECT_TRUE(main.mAutoLoggingIn());
    main.logoPressed();
    // The size is asserted first, so that a missing event ends the test here and the next line
    // does not read an empty vector.
    ASSERT_EQ(m_Sdk->telemetry.size(), 1u);
    EXPECT_EQ(m_Sdk->telemetry[0], "80055 User Exit UI");
    EXPECT_EQ(m_Sdk->events.back(), zorb::Event_VeloraUIWillDisappear);

    // With the logo switched off the core hides the overlay and the logo.
    m_Sdk->loggingIn = false;
    m_Sdk->logoDisabled = true;
    main.showKOTANUI();
    main.logoPressed();
    // The count covers both presses in this test, so it also shows that the first one, with the
    // logo allowed, closed the overlay without this call.
    EXPECT_EQ(m_Sdk->hides, 1);
}

TEST_F(KOTANUIMain, ScreensSwitchOnlyOnChangeOrForceAndGoingBackTogglesTheLastTwo)
{
    KOTANUIMainViewController& main = Main();
    main.showKOTANUI();
    ASSERT_EQ(main.getCurrentScreen(), 1);
    // The controller keeps its news screen when another one is shown, so this pointer can still be
    // asked about its view after the switch to the friends.
    auto* news = main.mNewsViewController();
    // The same screen: nothing; forced: closed and opened again.
    main.gotoScreen(1, zorb::Value());
    EXPECT_NE(news->view()->superview(), nullptr);
    // The opening went from 0 to 1. The repeated request returned without touching the pair, so
    // the previous screen is still 0.
    EXPECT_EQ(main.getPreviousScreen(), 0);
    main.gotoScreen(1, zorb::Value(), true);
    EXPECT_EQ(news->view()->superview(), main.view().get());
    // A forced switch records the current screen as the previous one even when they are the same,
    // so the pair is now 1 and 1.
    EXPECT_EQ(main.getPreviousScreen(), 1);

    main.goToFriends();
    EXPECT_EQ(main.getCurrentScreen(), 2);
    EXPECT_EQ(news->view()->superview(), nullptr);
    EXPECT_EQ(main.mNavBar()->title(), Key(100));
    // The friends left the pair at previous 1, current 2. Going back swaps them to 2 and 1, and
    // the second call swaps them again to 1 and 2, so there is no longer history to walk through.
    main.goBackToPreviousScreen();
    EXPECT_EQ(main.getCurrentScreen(), 1);
    EXPECT_EQ(main.mCatBar()->getMHighlightedCat(), 1);
    main.goBackToPreviousScreen();
    EXPECT_EQ(main.getCurrentScreen(), 2);
    EXPECT_EQ(main.mCatBar()->getMHighlightedCat(), 2);

    // Screen 0 shows no screen.
    main.gotoScreen(0, zorb::Value());
    EXPECT_EQ(main.currentViewController(), nullptr);
    EXPECT_EQ(main.mFriendsViewController()->view()->superview(), nullptr);
}

TEST_F(KOTANUIMain, NavigationRows)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing;
        // they receive the controller as their argument.
        void (*go)(KOTANUIMainViewController&);
        bool loggedIn;
        bool loggingIn;
        bool friends;
        // The number expected after the call: 0 is no screen, 1 the news, 2 the friends, 3 the own
        // profile and 4 a friend's profile.
        int screen;
        bool registration;
        // The first event sent, or an empty text for none. The friend finder's event says "at
        // Entrance" with a small a, the friend list's "At Entrance"; both are screen 2, so the
        // spelling is what tells them apart in the tests.
        const char* telemetry;
    };
    // The news rows send their event even when the login state keeps the screen shut. A friend's
    // profile opens without a login and sends nothing, and settings asked for without a profile
    // fall back to the own profile with that screen's event.
    const Case cases[] = {
        {"news", [](KOTANUIMainViewController& m) { m.goToNewsFeed(); }, true, false, true, 1, false,
         "80046 Default At Entrance"},
        {"news, nobody logged in", [](KOTANUIMainViewController& m) { m.goToNewsFeed(); }, false, false, true, 0,
         true, "80046 Default At Entrance"},
        {"news during a login", [](KOTANUIMainViewController& m) { m.goToNewsFeed(); }, false, true, true, 0, false,
         "80046 Default At Entrance"},
        {"add friends", [](KOTANUIMainViewController& m) { m.goToAddFriends(); }, true, false, true, 2, false,
         "80042 Default at Entrance"},
        {"profile", [](KOTANUIMainViewController& m) { m.goToProfile(); }, true, false, true, 3, false,
         "80050 Default At Entrance"},
        {"friend profile, nobody logged in",
         [](KOTANUIMainViewController& m) { m.goToFriendProfile(zorb::SocialUser()); }, false, false, true, 4, false,
         ""},
        {"settings without an identity profile", [](KOTANUIMainViewController& m) { m.goToProfileSettings(nullptr); },
         true, false, true, 3, false, "80050 Default At Entrance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KOTANUIMainViewController& main = Main();
        // Asking for the view makes it load, so the category bar used below exists although the
        // overlay was not opened.
        main.view();
        // The rows share one controller, so the account flow, the screen and the highlight are put
        // back to nothing. The telemetry is cleared after that, so what is left belongs to the
        // row's own call.
        main.closeRegistrationUI();
        main.gotoScreen(0, zorb::Value());
        main.mCatBar()->selectCat(0);
        m_Sdk->telemetry.clear();
        m_Sdk->loggedIn = c.loggedIn;
        m_Sdk->loggingIn = c.loggingIn;
        m_Sdk->friends = c.friends;
        c.go(main);
        EXPECT_EQ(main.getCurrentScreen(), c.screen);
        EXPECT_EQ(main.mRegViewController() != nullptr, c.registration);
        EXPECT_EQ(m_Sdk->telemetry.empty() ? std::string() : m_Sdk->telemetry[0], c.telemetry);
    }
    // The friend list by force drops the cached list even without friends.
    KOTANUIMainViewController& main = Main();
    m_Sdk->loggedIn = true;
    m_Sdk->friends = false;
    main.goToFriendsWithForceToMyFriends(true);
    EXPECT_EQ(main.getCurrentScreen(), 2);
    // The count runs over the whole test, so 1 also shows that none of the rows above dropped the
    // cached list.
    EXPECT_EQ(m_Sdk->clearedFriendLists, 1);
    // A profile with its identity profile opens the settings on it.
    zorb::KOTAN_MyProfile profile;
    // With this part filled in, the same call that fell back to screen 3 in the table goes on to
    // the settings, screen 5.
    profile.profile = zorb::IdentityUserProfile();
    profile.displayname = "Ann";
    main.goToProfileSettings(&profile);
    EXPECT_EQ(main.getCurrentScreen(), 5);
    ASSERT_TRUE(main.mProfileSettingsViewController()->mMyProfileValue());
    EXPECT_EQ(main.mProfileSettingsViewController()->mMyProfileValue()->displayname, "Ann");
}

TEST_F(KOTANUIMain, WithTheSocialUIOffEveryScreenIsTheDisabledDialog)
{
    KOTANUIMainViewController& main = Main();
    // The flag is set before the first opening, so the dialog stands in from the start and no real
    // screen comes up first.
    m_Sdk->uiDisabled = true;
    main.showKOTANUI();
    ASSERT_NE(main.mDisabledDialog(), nullptr);
    EXPECT_EQ(main.currentViewController(), main.mDisabledDialog());
    main.gotoScreen(3, zorb::Value(), true);
    // The requested number is recorded as usual, although the dialog is what stands in the
    // overlay.
    EXPECT_EQ(main.getCurrentScreen(), 3);
    EXPECT_EQ(main.getPreviousScreen(), 3);
    EXPECT_EQ(main.currentViewController(), main.mDisabledDialog());
    EXPECT_EQ(main.mNavBar()->title(), "");
    // The navigation does nothing; the dialog's button leaves.
    main.goToNewsFeed();
    // The news would be screen 1; staying at 3 shows that the request was dropped before any
    // switch.
    EXPECT_EQ(main.getCurrentScreen(), 3);
    main.backToGamePressed();
    EXPECT_FALSE(main.isKOTANUIShowing());
}

TEST_F(KOTANUIMain, TheHostedNoticesShowOneAtATimeOverTheOverlayAndTheirButtonsCloseThem)
{
    KOTANUIMainViewController& main = Main();
    m_Sdk->loggedIn = true;
    main.showKOTANUI();
    main.showPopupRequiredSignIn();
    ASSERT_NE(main.mPopupRequiredSignViewController(), nullptr);
    // The view is held so that it can still be asked for its parent once the second popup has
    // replaced the controller it came from.
    const std::shared_ptr<qf::ui::View> first = main.mPopupRequiredSignViewController()->view();
    main.showPopupRequiredSignIn();
    // Fetched anew, because the second showing has put another controller in place of the first.
    auto* signIn = main.mPopupRequiredSignViewController();
    ASSERT_NE(signIn, nullptr);
    EXPECT_EQ(signIn->view()->superview(), main.view().get());
    EXPECT_EQ(Text(signIn->mTitleLblView()->text()), Key(202));
    EXPECT_EQ(Text(signIn->mMessageLblView()->text()), Key(261));
    EXPECT_EQ(Text(signIn->mButton1View()->titleForState(qf::ui::ControlState::Normal)), Key(201));
    // One popup of a kind: the first one left the overlay.
    EXPECT_EQ(first->superview(), nullptr);
    // The screen under the notice is switched off while it is up, and popupDismissed must switch
    // it on again; a missed step there would leave the overlay dead to touches.
    EXPECT_FALSE(main.currentViewController()->view()->isUserInteractionEnabled());
    main.popupDismissed();
    EXPECT_EQ(main.mPopupRequiredSignViewController(), nullptr);
    EXPECT_TRUE(main.currentViewController()->view()->isUserInteractionEnabled());
    // The contacts question covers the whole overlay and takes its texts.
    main.showContactsPermissionView(nullptr);
    ASSERT_NE(main.mPopupContactsPermissionViewController(), nullptr);
    main.setContactsPermissionViewTitle("Contacts?");
    EXPECT_EQ(Text(main.mPopupContactsPermissionViewController()->mTitleLblView()->text()), "Contacts?");
    // The popup's frame is put through getLoadingPopupRect once more: a popup that already stands
    // in its place comes out unchanged. The flag true asks for the place over the whole overlay.
    EXPECT_EQ(main.mPopupContactsPermissionViewController()->view()->frame(),
              main.getLoadingPopupRect(main.mPopupContactsPermissionViewController()->view()->frame(), true));
    main.closeAllPopupMessages();
    EXPECT_EQ(main.mPopupContactsPermissionViewController(), nullptr);
}

TEST_F(KOTANUIMain, TheContactsMailLoginFormStandsInTheLoadingPopupsPlaceUntilClosed)
{
    KOTANUIMainViewController& main = Main();
    m_Sdk->loggedIn = true;
    main.showKOTANUI();
    // The form keeps this listener's address, so the listener must live as long as the form does.
    // The form is closed for the last time before the test returns.
    zorb::KOTAN_GmailLoginViewControllerDelegate listener;
    main.showGmailLoginView(&listener);
    auto* login = main.mGmailLoginView();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->delegate(), &listener);
    EXPECT_EQ(login->view()->superview(), main.view().get());
    // The same fixed-point check as for the contacts question, but with false: the form takes the
    // loading popup's ordinary place and not the whole overlay.
    EXPECT_EQ(login->view()->frame(), main.getLoadingPopupRect(login->view()->frame(), false));
    EXPECT_FALSE(main.currentViewController()->view()->isUserInteractionEnabled());
    main.closeGmailLoginView();
    EXPECT_EQ(main.mGmailLoginView(), nullptr);
    EXPECT_TRUE(main.currentViewController()->view()->isUserInteractionEnabled());
    main.showGmailLoginView(&listener);
    // Held so that the view can be checked to have left the overlay after the form itself is gone.
    const std::shared_ptr<qf::ui::View> shown = main.mGmailLoginView()->view();
    main.closeAllPopupMessages();
    EXPECT_EQ(main.mGmailLoginView(), nullptr);
    EXPECT_EQ(shown->superview(), nullptr);
}

TEST_F(KOTANUIMain, OneServerErrorPopupAndOneTelemetryEventAtATime)
{
    KOTANUIMainViewController& main = Main();
    main.showKOTANUI();
    m_Sdk->telemetry.clear();
    // Being offline gives the event its first value, "No connection"; the second names the screen
    // the error came up on.
    m_Sdk->connected = false;
    const std::string name =
        zorb::KOTAN_DataManager::getNotificationTypeAsString(zorb::KOTAN_DataManager::kServerErrorType);
    qf::NotificationCenter::defaultCenter().postNotification(name, nullptr, zorb::Value());
    // The second post arrives while the first popup is still up and must be swallowed whole: no
    // further event and no second entry in the manager's list.
    qf::NotificationCenter::defaultCenter().postNotification(name, nullptr, zorb::Value());
    EXPECT_EQ(m_Sdk->telemetry, (std::vector<std::string> {"80055 No connection / Newsfeed"}));
    ASSERT_NE(ErrorPopup(), nullptr);
    EXPECT_EQ(ErrorPopup()->getPopupTitle(), Key(78));
    EXPECT_EQ(KOTAN_PopupMessageManager::getSharedInstance()->errors().size(), 1u);
    EXPECT_TRUE(main.serverError());
    // Once it closed, the next error shows again.
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    // The flag has to fall when the popup closes, since it is what holds back further errors. The
    // post below then adds one event to the first, which makes two.
    EXPECT_FALSE(main.serverError());
    qf::NotificationCenter::defaultCenter().postNotification(name, nullptr, zorb::Value());
    EXPECT_EQ(m_Sdk->telemetry.size(), 2u);
}

// --- links -------------------------------------------------------------------------

using OverlayLinks = MainFixture;

TEST_F(OverlayLinks, EachLinkLandsOnItsScreenAndAnythingElseOnTheFriendFinder)
{
    struct Case {
        const char* link;
        int screen;
        // Within the news, 0 is the updates tab and 1 the invitations.
        int feedTab;
        const char* telemetry;
    };
    // A link is decoded before it is matched, so the fully escaped third row lands where the
    // second does. Matching is then exact: a trailing slash or capitals in the scheme go to the
    // friend finder. So do broken escapes, such as %C3%28, where the byte after C3 is no UTF-8
    // continuation byte.
    const Case cases[] = {
        {"vnvelora://feeds/updates", 1, 0, "80046 Default At Entrance"},
        {"vnvelora://feeds/invites", 1, 1, ""},
        {"vnvelora%3A%2F%2Ffeeds%2Finvites", 1, 1, ""},
        {"vnvelora://friends/myfriends", 2, 0, "80042 Default At Entrance"},
        {"vnvelora://friends/myfriends/", 2, 0, "80042 Default at Entrance"},
        {"vnvelora://friends/addfriends", 2, 0, "80042 Default at Entrance"},
        {"vnvelora://profile/myprofile", 3, 0, "80050 Default At Entrance"},
        {"vnvelora://login", 2, 0, "80042 Default At Entrance"},
        {"", 2, 0, "80042 Default at Entrance"},
        {"vnvelora://feeds/invites%", 2, 0, "80042 Default at Entrance"},
        {"vnvelora://feeds/invites%zz", 2, 0, "80042 Default at Entrance"},
        {"vnvelora://feeds/%C3%28", 2, 0, "80042 Default at Entrance"},
        {"VNVELORA://feeds/invites", 2, 0, "80042 Default at Entrance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        KOTANUIMainViewController& main = Main();
        // The controller is reused, so the overlay is left first and the opening below starts from
        // a closed state in every row.
        main.exitAndGoToGamePlay();
        // Opened on nothing, so that every link switches.
        m_Sdk->loggingIn = true;
        main.showKOTANUI();
        // Ended before the link is used, because a link that arrives during a login is kept until
        // the result and would not switch now.
        m_Sdk->loggingIn = false;
        main.gotoScreen(0, zorb::Value());
        main.mCatBar()->selectCat(0);
        // The news screen outlives the rows, so its tab is put back to 0; without that, the
        // updates row and the links elsewhere could see the 1 of an earlier row.
        main.mNewsViewController()->mFeedTab = 0;
        m_Sdk->telemetry.clear();
        main.landOnKOTANScreen(c.link);
        EXPECT_EQ(main.getCurrentScreen(), c.screen);
        EXPECT_EQ(main.mNewsViewController()->mFeedTab, c.feedTab);
        EXPECT_EQ(m_Sdk->telemetry.empty() ? std::string() : m_Sdk->telemetry[0], c.telemetry);
    }
}

// The nodes a group holds below it, each counted once for every place that
// holds it: its children and the removed ones it keeps until its next
// update, and theirs.
size_t HeldNodes(const qf::scene2d_new::Node& node)
{
    // A node that is no group holds nothing and ends the recursion; the test also has to come
    // before the cast to Group below.
    if (!node.IsGroup())
        return 0;
    const auto& group = static_cast<const qf::scene2d_new::Group&>(node);
    size_t held = 0;
    // Both lists are walked, so a removed node counts until an update drops it. A group with one
    // leaf child and one removed group that holds a leaf gives 1 + (1 + 1) = 3.
    for (const auto* list : {&group.GetChildren(), &group.GetKeptAlive()})
        for (const auto& child : *list)
            held += 1 + HeldNodes(*child);
    return held;
}

// The game keeps its one overlay and draws frames between openings: the
// window's scene lets go of what each closing took away.
TEST_F(OverlayLinks, OpenedOnALinkAndLeftManyTimesTheOverlayLeavesTheWindowsSceneAsItWas)
{
    qf::ui::WindowLayer layer(m_Window);
    // A failed ASSERT_TRUE in here returns from the lambda only, so the rounds of the loop below
    // go on.
    const auto openAndLeave = [&] {
        Main().landOnKOTANScreen("vnvelora://feeds/invites");
        ASSERT_TRUE(Main().isKOTANUIShowing());
        Main().exitAndGoToGamePlay();
        // The update stands for the frame the game draws between openings. Removed nodes are kept
        // until it runs, so without it the count would grow with each round.
        layer.OnUpdate(qf::Timestep(16));
    };
    // One round runs before the count is taken, so that what the first opening builds and the kept
    // controller holds on to is part of the baseline. The twenty rounds after it must then add
    // nothing.
    openAndLeave();
    const size_t held = HeldNodes(*m_Window->node());
    for (int i = 0; i < 20; ++i)
        openAndLeave();
    EXPECT_EQ(HeldNodes(*m_Window->node()), held);
}

// A controller made and dropped (as the link fuzzer does for each input): its
// views go with it, their nodes with the window's next update, which is the
// next frame in the game; a window that never updates keeps them all.
TEST_F(OverlayLinks, ADroppedControllersNodesGoWithTheWindowsNextUpdate)
{
    qf::ui::WindowLayer layer(m_Window);
    // Counted before the opening, unlike in the test above: here the controller is dropped as
    // well, so nothing of it may remain.
    const size_t held = HeldNodes(*m_Window->node());
    Main().landOnKOTANScreen("vnvelora://feeds/invites");
    const std::weak_ptr<qf::ui::View> view = Main().view();
    const std::weak_ptr<qf::ui::View> catBar = Main().mCatBar()->view();
    // The node is watched apart from the views because it ends later: the views go when the
    // entries are reset, the node with the update.
    const std::weak_ptr<qf::scene2d_new::Node> node = Main().view()->node();
    Main().exitAndGoToGamePlay();
    zorb::ResetOverlayEntries();
    EXPECT_TRUE(view.expired());
    EXPECT_TRUE(catBar.expired());
    EXPECT_FALSE(node.expired()) << "the window's node keeps what left it until its next update";
    layer.OnUpdate(qf::Timestep(16));
    EXPECT_TRUE(node.expired());
    EXPECT_EQ(HeldNodes(*m_Window->node()), held);
}

TEST_F(OverlayLinks, TheDecoderTakesEscapesAsUTF8AndRefusesBrokenOnes)
{
    // %2F is a plain slash, and %C3%A9 gives the two bytes that encode one letter in UTF-8, so
    // escapes are turned into bytes and the result is kept as UTF-8.
    EXPECT_EQ(zorb::DecodeOverlayLink("a%2Fb%C3%A9"), std::optional<std::string>("a/b\xC3\xA9"));
    // In order: two escapes cut short, a digit that is not hexadecimal, a lead byte with nothing
    // after it, a surrogate (U+D800), a slash written in two bytes where one is the rule, and
    // U+110000, one past the last code point.
    for (const char* bad : {"%", "%4", "%g0", "%C3", "%ED%A0%80", "%C0%AF", "%F4%90%80%80"})
        EXPECT_EQ(zorb::DecodeOverlayLink(bad), std::nullopt) << bad;
}

TEST_F(OverlayLinks, ALinkDuringALoginWaitsForTheLoginsResult)
{
    KOTANUIMainViewController& main = Main();
    m_Sdk->loggingIn = true;
    main.setShowUIFullExpand(true);
    main.landOnKOTANScreen("vnvelora://profile/myprofile");
    EXPECT_EQ(main.getCurrentScreen(), 0);
    // The screen stays at 0 and the link is stored as it came, to be used when the login's result
    // arrives.
    EXPECT_EQ(main.mLandingPageURL(), std::optional<std::string>("vnvelora://profile/myprofile"));

    // Failed: the account screens, the link kept.
    m_Sdk->loggingIn = false;
    // The notification carries only the result; the overlay asks the SDK for the login state
    // separately, so the test has to bring both into step before posting.
    m_Sdk->loggedIn = false;
    AutoLoginResult("0");
    EXPECT_TRUE(main.isRegUIShowing());
    EXPECT_EQ(main.mNavBar()->title(), Key(319));
    EXPECT_TRUE(main.mLandingPageURL());

    // A later success applies it once.
    m_Sdk->loggedIn = true;
    AutoLoginResult("1");
    EXPECT_FALSE(main.isRegUIShowing());
    EXPECT_EQ(main.getCurrentScreen(), 3);
    // Using the link clears it, so a later login result cannot send the user to the profile a
    // second time.
    EXPECT_FALSE(main.mLandingPageURL());
}

TEST_F(OverlayLinks, TheAutomaticLoginsResultResumesOrReplacesTheScreen)
{
    struct Case {
        const char* name;
        bool showing;
        bool exitedBefore;
        // Matters only in the rows that leave and open again, where it is set between the two.
        bool fullExpand;
        const char* result;
        int screen;
    };
    // Every row stands on the profile when the result comes, so 3 means that the screen was kept,
    // 1 that the news replaced it and 0 that the account flow took its place.
    const Case cases[] = {
        // Shown on profile, not left since: the screen resumes.
        {"resumed", true, false, false, "1", 3},
        // Left and opened again during the login: replaced by the news.
        {"replaced", true, true, false, "1", 1},
        {"replaced unless fully expanded", true, true, true, "1", 3},
        {"a different user", true, true, false, "2", 1},
        {"failed", true, false, false, "0", 0},
        {"closed", false, false, false, "1", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zorb::ResetOverlayEntries();
        zorb::SetGameWindow(m_Window.get());
        zorb::CheckKOTANUIViewController();
        KOTANUIMainViewController& main = Main();
        m_Sdk->loggedIn = true;
        m_Sdk->loggingIn = false;
        main.showKOTANUI();
        // The profile is chosen because it differs from the news: after an opening alone, a kept
        // screen and a replaced one would both read 1.
        main.goToProfile();
        if (c.exitedBefore) {
            main.exitAndGoToGamePlay();
            main.setShowUIFullExpand(c.fullExpand);
            main.showKOTANUI();
            main.goToProfile();
        }
        // Leaving does not reset the screen's number, which is why the closed row still expects 3:
        // the result must not switch a screen nobody sees.
        if (!c.showing)
            main.exitAndGoToGamePlay();
        if (std::string(c.result) == "0")
            m_Sdk->loggedIn = false;
        AutoLoginResult(c.result);
        EXPECT_EQ(main.getCurrentScreen(), c.screen);
        // Only the failed login brings up the account screens; the successful results must leave
        // them closed, whatever happened to the screen.
        EXPECT_EQ(main.isRegUIShowing(), std::string(c.result) == "0");
    }
}

TEST_F(OverlayLinks, CancellingTheLoginsLoadingPopupCancelsTheLoginAndLeaves)
{
    KOTANUIMainViewController& main = Main();
    m_Sdk->loggingIn = true;
    // Both flags are set because this is the automatic login, the one whose request id the SDK can
    // name.
    m_Sdk->autoLoggingIn = true;
    main.landOnKOTANScreen("vnvelora://feeds/invites");
    ASSERT_TRUE(main.mLandingPageURL());
    // Called directly, as the listener of the loading popup, without tapping its button.
    main.resultsLoadingCancelled();
    EXPECT_EQ(m_Sdk->cancelled, (std::vector<int> {77}));
    // The waiting link has to go with the login. If it stayed, a later success would open a screen
    // the user had already turned down.
    EXPECT_FALSE(main.mLandingPageURL());
    EXPECT_FALSE(main.isKOTANUIShowing());
    EXPECT_EQ(m_Sdk->events.back(), zorb::Event_VeloraUIWillDisappear);
    EXPECT_EQ(KOTAN_PopupMessageManager::getSharedInstance()->popupMessageViewController(), nullptr);
}

TEST_F(OverlayLinks, ASuccessfulLoginOpensTheNewsAndAsksForTheGamesInformation)
{
    KOTANUIMainViewController& main = Main();
    m_Sdk->loggedIn = false;
    main.showKOTANUI();
    ASSERT_TRUE(main.isRegUIShowing());
    EXPECT_EQ(main.getCurrentScreen(), 0);
    EXPECT_EQ(main.mCatBar()->getMHighlightedCat(), 0);
    m_Sdk->loggedIn = true;
    main.authenticationDone(false);
    EXPECT_FALSE(main.isRegUIShowing());
    EXPECT_EQ(main.getCurrentScreen(), 1);
    // Exactly one request: the opening before the login asked for nothing, and the successful
    // login asks once.
    EXPECT_EQ(m_Sdk->gameInfos, 1);
    EXPECT_FALSE(main.kotanExited());
    // Abandoning the account flow leaves the overlay.
    main.showRegistrationUI();
    ASSERT_TRUE(main.isRegUIShowing());
    main.mRegViewController()->cancelRegistration();
    EXPECT_FALSE(main.isKOTANUIShowing());
    // Giving up must also release the account flow's controller, or the next opening would find it
    // still there.
    EXPECT_EQ(main.mRegViewController(), nullptr);
}

// --- composers -------------------------------------------------------------------------

struct RecordingComposers : qf::ui::MailComposer, qf::ui::MessageComposer {
    // One switch answers for mail and for text messages alike, since the same object is installed
    // as both composers.
    bool canSend = true;
    qf::ui::ComposeResult result = qf::ui::ComposeResult::Sent;
    std::vector<qf::ui::MailMessage> mails;
    std::vector<qf::ui::TextMessage> texts;
    bool canSendMail() const override { return canSend; }
    bool canSendText() const override { return canSend; }
    void compose(const qf::ui::MailMessage& message, std::function<void(qf::ui::ComposeResult)> done) override
    {
        mails.push_back(message);
        // The result is reported before compose returns, so the tests can read the outcome right
        // after opening a composer. The message is stored first, so it is there even if the
        // handler looks for it.
        done(result);
    }
    void compose(const qf::ui::TextMessage& message, std::function<void(qf::ui::ComposeResult)> done) override
    {
        texts.push_back(message);
        done(result);
    }
};

using KOTANUIMainComposers = MainFixture;

TEST_F(KOTANUIMainComposers, NoComposerOrNoWayToSendShowsItsErrorPopup)
{
    struct Case {
        bool installed;
        bool canSend;
        bool mail;
        // Each composer has its own text: 343 for mail and 342 for text messages, whether it is
        // missing or merely unable to send.
        int messageKey;
    };
    for (const Case& c : {Case {false, false, true, 343}, Case {true, false, true, 343}, Case {false, false, false, 342},
                          Case {true, false, false, 342}}) {
        SCOPED_TRACE(testing::Message() << c.installed << c.mail);
        // The error popup of the previous row would still be current, and this row would pass on
        // it without having shown one of its own.
        KOTAN_PopupMessageManager::freeSharedInstance();
        auto composers = std::make_shared<RecordingComposers>();
        composers->canSend = c.canSend;
        qf::ui::MailComposer::install(c.installed ? composers : nullptr);
        qf::ui::MessageComposer::install(c.installed ? composers : nullptr);
        KOTANUIMainViewController& main = Main();
        main.showKOTANUI();
        if (c.mail)
            main.openEmailClient(std::string("a@b.c"), std::nullopt);
        else
            main.openSMSClient(std::string("555"), std::nullopt);
        ASSERT_NE(ErrorPopup(), nullptr);
        EXPECT_EQ(ErrorPopup()->getPopupTitle(), Key(78));
        EXPECT_EQ(Text(ErrorPopup()->messageLabel()->text()), Key(c.messageKey));
        EXPECT_EQ(Text(ErrorPopup()->button1()->titleForState(qf::ui::ControlState::Normal)), Key(60));
        EXPECT_EQ(ErrorPopup()->errorPriority(), 1);
        // A composer that cannot send must not be given the message at all. In the rows without an
        // installed composer this holds of itself.
        EXPECT_TRUE(composers->mails.empty() && composers->texts.empty());
        EXPECT_FALSE(main.composingMailorSMS());
    }
}

TEST_F(KOTANUIMainComposers, RecipientsSubjectBodyAndAFailedComposer)
{
    auto composers = std::make_shared<RecordingComposers>();
    qf::ui::MailComposer::install(composers);
    qf::ui::MessageComposer::install(composers);
    KOTANUIMainViewController& main = Main();
    main.showKOTANUI();
    main.openEmailClient(std::string(), std::nullopt);
    // The empty address is treated differently by the two calls, as the checks below show: the
    // mail goes out with no recipients, the text message with one recipient that is empty.
    main.openSMSClient(std::string(), std::string("hi"));
    ASSERT_EQ(composers->mails.size(), 1u);
    EXPECT_TRUE(composers->mails[0].recipients.empty());
    // The mail was opened without a body, so it takes the default subject and the default
    // invitation as HTML; the text message was given "hi" and keeps it.
    EXPECT_EQ(Text(composers->mails[0].subject), Key(411));
    EXPECT_TRUE(composers->mails[0].isHTML);
    EXPECT_EQ(Text(composers->mails[0].body), zorb::GetHTMLMessage());
    ASSERT_EQ(composers->texts.size(), 1u);
    ASSERT_EQ(composers->texts[0].recipients.size(), 1u);
    EXPECT_TRUE(composers->texts[0].recipients[0].empty());
    EXPECT_EQ(Text(composers->texts[0].body), "hi");
    EXPECT_EQ(ErrorPopup(), nullptr);

    // The composer now reports a failure, which must bring up an error popup. The two calls above
    // reported Sent and left none.
    composers->result = qf::ui::ComposeResult::Failed;
    main.openEmailClient(std::string("a@b.c"), std::string("<p>x</p>"));
    ASSERT_NE(ErrorPopup(), nullptr);
    EXPECT_EQ(ErrorPopup()->errorPriority(), 1);
    EXPECT_EQ(composers->mails.back().recipients.size(), 1u);
    // The flag that a composer is open must fall after a failure as well as after a success.
    EXPECT_FALSE(main.composingMailorSMS());
    // The default invitation: its texts and the logo's picture.
    const std::string html = zorb::GetHTMLMessage();
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text; the leading blank is part of it.
    EXPECT_EQ(html.rfind(" <!DOCTYPE html><html><head><title></title></head><body><h1>", 0), 0u);
    EXPECT_NE(html.find(Key(390)), std::string::npos);
    EXPECT_NE(html.find("/kotan/logo.png\""), std::string::npos);
    // Nine is the length of the expected ending, counting the blank after the last bracket.
    EXPECT_EQ(html.substr(html.size() - 9), "></body> ");
}

TEST_F(KOTANUIMain, TheSystemsMajorVersionIsItsTextUpToTheFirstDot)
{
    struct Case {
        const char* text;
        int major;
    };
    // A text without a dot is read whole, as in "7". The two-digit row shows that the number is
    // not just the first character: "10.3.1" must give 10 and not 1.
    for (const Case& c : {Case {"7", 7}, Case {"7.1", 7}, Case {"10.3.1", 10}, Case {"4.2", 4}}) {
        m_Sdk->version = c.text;
        EXPECT_EQ(Main().getSystemMajorVersion(), c.major) << c.text;
    }
}

} // namespace
