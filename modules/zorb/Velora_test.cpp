// The social platform's side of the bridge and the overlay's entries of the
// core, over a started bridge and the overlay's headless controller.
#include "zorb/Velora.h"

#include "zorb/ZorbBridge.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include "TestProcess.h"
#include "qf/IPlatformDelegate.h"
#include "qf/IView.h"
#include "qf/Platform.h"
#include "viewkit/Window.h"
#include "HeadlessOverlay.h"
#include "ZorbBridgeHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zt::HeadlessOverlay;

// Who the social module says is logged in.
class LoggedInSocial : public zorb::DefaultZorbSocial {
public:
    // Both answers come from m_User, so being logged in and having a current user cannot disagree.
    bool MTXKOTAN_IsLoggedIn() override { return m_User.has_value(); }
    std::optional<zorb::SocialUser> GetCurrentUser() override { return m_User; }
    std::optional<zorb::SocialUser> m_User;
};

// Writes each listener call down as a word, so a test can compare the exact order and number of
// calls.
struct Listener : qf::zorb::ZORBDelegate {
    void OnZORBLoggedIn() override { m_Calls.push_back("in"); }
    void OnZORBLoggedOut() override { m_Calls.push_back("out"); }
    void OnZORBFriendsChanged() override { m_Calls.push_back("friends"); }
    void OnZORBVeloraUIWillAppear() override { m_Calls.push_back("appear"); }
    void OnZORBVeloraUIWillDisappear() override { m_Calls.push_back("disappear"); }
    std::vector<std::string> m_Calls;
};

HeadlessOverlay& Controller()
{
    return HeadlessOverlay::Current();
}

// Members are built in declaration order, so the bridge has already started when the constructor
// body swaps in m_Social. The start itself therefore ran without it.
class VeloraBridge {
public:
    VeloraBridge()
    {
        zorb::SetZorbSocial(&m_Social);
        qf::zorb::AddDelegate(&m_Listener);
    }
    // Runs before the members are destroyed, so the core no longer points at m_Social when it
    // goes.
    ~VeloraBridge() { zorb::SetZorbSocial(nullptr); }

    // Sends the event and gives the bridge one turn. Work that a handler posts on top of that may
    // need another turn from the test.
    void Raise(int event)
    {
        zorb::SBSendGameEvent(event, -1, zorb::Value());
        m_Bridge.Turn();
    }

    // Made before the bridge starts, so that its start keeps this overlay.
    zt::HeadlessOverlay::Installed m_Overlay;
    zt::ZorbBridgeHarness m_Bridge;
    LoggedInSocial m_Social;
    Listener m_Listener;
};

// The second id is derived from the first, "77" giving "r-77". The other text fields stay empty.
zorb::SocialUser User(const char* nodusId, const char* displayName)
{
    zorb::SocialUser user;
    user.nodusId = nodusId;
    user.displayname = displayName;
    user.ruckusUserId = "r-" + std::string(nodusId);
    return user;
}

TEST(VeloraFacade, LoginsKeepOneRecordPerNodusIdWithItsFirstValues)
{
    // The facade's state is static and its logo flag is never set back, so each test gets a
    // process of its own.
    zt::RunInChildProcess([] {
        VeloraBridge velora;
        EXPECT_EQ(qf::zorb::GetCurrentUser(), nullptr);
        velora.m_Social.m_User = User("77", "Ann");
        velora.Raise(zorb::Event_UserLoggedIn);
        // Kept to compare the address after the second log-in; the value checks alone would not
        // show that the record is the same one.
        qf::zorb::SocialUser* first = qf::zorb::GetCurrentUser();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetDisplayName(), L"Ann");
        EXPECT_EQ(first->GetRuckusUserID(), "r-77");
        // The game heard it on its own thread: log-in, then friends.
        EXPECT_EQ(velora.m_Listener.m_Calls, (std::vector<std::string> {"in", "friends"}));

        velora.Raise(zorb::Event_UserLoggedOut);
        EXPECT_EQ(qf::zorb::GetCurrentUser(), nullptr);
        // Same id, new name: the lookup must find the old record, and its filled name must not
        // change.
        velora.m_Social.m_User = User("77", "Anna");
        velora.Raise(zorb::Event_UserLoggedIn);
        EXPECT_EQ(qf::zorb::GetCurrentUser(), first);
        EXPECT_EQ(first->GetDisplayName(), L"Ann");
        velora.Raise(zorb::Event_FriendAddAccepted);
        velora.Raise(zorb::Event_VeloraUIWillAppear);
        velora.Raise(zorb::Event_VeloraUIWillDisappear);
        // The log-in pair appears twice, once for each log-in. The "friends" after the second pair
        // comes from the accepted friend, which uses the same listener call.
        EXPECT_EQ(velora.m_Listener.m_Calls, (std::vector<std::string> {"in", "friends", "out", "in", "friends",
                                                                        "friends", "appear", "disappear"}));
        qf::zorb::Shutdown();
        // The second log-in is still in force here, so null can only come from the shutdown having
        // dropped the state.
        EXPECT_EQ(qf::zorb::GetCurrentUser(), nullptr);
    });
}

TEST(VeloraFacade, TheLogoGoesUpOnceAndALinkAlwaysOpensTheOverlay)
{
    zt::RunInChildProcess([] {
        VeloraBridge velora;
        // The start made the controller in the universal mode.
        ASSERT_NE(zorb::GetKOTANUIMainViewController(), nullptr);
        EXPECT_EQ(Controller().m_Mode, 3);
        qf::zorb::ShowVeloraUI("");
        velora.m_Bridge.Turn();
        EXPECT_TRUE(qf::zorb::IsVeloraLogoShown());
        EXPECT_TRUE(Controller().m_LogoShown);
        // An empty link passes false for the expand argument, so only the logo goes up.
        EXPECT_FALSE(Controller().m_OverlayOpen);
        // The dynamic message beside the logo.
        EXPECT_EQ(Controller().m_MessageOnScreen, "velora_logo_dynamic");
        // Lowered by hand in the fake. Had the second request reached the overlay, it would be
        // true again; staying false shows that the facade's own flag stopped it.
        Controller().m_LogoShown = false;
        qf::zorb::ShowVeloraUI("");
        velora.m_Bridge.Turn();
        EXPECT_FALSE(Controller().m_LogoShown);
        // The overlay is drawn in the host's view-kit window over the game.
        auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
        // Set long after the start: the facade looks up the main window on each show, so the next
        // one must pick it up.
        qf::ui::Window::setMainWindow(window);
        // The logo flag is already set at this point, which shows that a link is not held back by
        // it.
        qf::zorb::ShowVeloraUI("profile/friends");
        velora.m_Bridge.Turn();
        EXPECT_EQ(Controller().m_GameWindow, window.get());
        qf::ui::Window::setMainWindow(nullptr);
        EXPECT_TRUE(Controller().m_OverlayOpen);
        EXPECT_TRUE(Controller().m_FullExpand);
        EXPECT_EQ(Controller().m_Screen, "profile/friends");
    });
}

TEST(VeloraFacade, LogoMessagesShowOneAtATimeAndALogoutCancelsTheQueue)
{
    zt::RunInChildProcess([] {
        VeloraBridge velora;
        // Asked for before the logo shows: cancelled, not left waiting.
        qf::Ref<qf::zorb::VeloraLogoMessageFuture> early = qf::zorb::ShowVeloraLogoMessage("early");
        velora.m_Bridge.Turn();
        EXPECT_EQ(early->GetState(), qf::FutureStateCancelled);

        qf::zorb::ShowVeloraUI("");
        velora.m_Bridge.Turn();
        // This message occupies the screen, which is why the three below have to wait. If it were
        // missing they would not queue.
        ASSERT_EQ(Controller().m_MessageOnScreen, "velora_logo_dynamic");
        std::vector<qf::Ref<qf::zorb::VeloraLogoMessageFuture>> queued;
        std::vector<std::string> finished;
        for (const char* type : {"a", "b", "c"}) {
            queued.push_back(qf::zorb::ShowVeloraLogoMessage(type));
            queued.back()->SetCallback([&finished](qf::zorb::VeloraLogoMessageFuture* done) {
                // The callback writes to a local of this test, so it must be removed before that
                // local goes; the loop at the end does so.
                finished.push_back(done->m_MessageType);
            });
        }
        velora.m_Bridge.Turn();
        for (const auto& message : queued)
            EXPECT_EQ(message->GetState(), qf::FutureStatePending);
        // Each end of a message brings the next.
        for (const char* type : {"a", "b"}) {
            // A result of 1 means a message was on screen. Its end raises the event that takes one
            // message from the front: first "a", leaving "b" and "c", then "b", leaving "c".
            EXPECT_EQ(zorb::DismissVeloraMessage(), 1);
            velora.m_Bridge.Turn();
            EXPECT_EQ(Controller().m_MessageOnScreen, type);
        }
        // "b" is counted although it is still on screen, because a future finishes when its
        // message is handed over.
        EXPECT_EQ(finished, (std::vector<std::string> {"a", "b"}));

        // Two more wait; the log-out cancels them and takes "b" away.
        queued.push_back(qf::zorb::ShowVeloraLogoMessage("d"));
        velora.m_Bridge.Turn();
        velora.Raise(zorb::Event_UserLoggedOut);
        // The log-out handler only posts the dismissal, so this turn gives it the chance to run.
        velora.m_Bridge.Turn();
        // Entries 2 and 3 are "c" and "d", the two still queued at the log-out; "a" and "b" had
        // already finished.
        EXPECT_EQ(queued[2]->GetState(), qf::FutureStateCancelled);
        EXPECT_EQ(queued[3]->GetState(), qf::FutureStateCancelled);
        EXPECT_EQ(Controller().m_MessageOnScreen, "");
        // Nothing left to dismiss: taking "b" away did not bring "c" up, since the queue was
        // emptied first.
        EXPECT_EQ(zorb::DismissVeloraMessage(), 0);
        for (const auto& message : queued)
            message->SetCallback({});
    });
}

TEST(VeloraFacade, TheSocialStartBeginsOneAutomaticLogIn)
{
    zt::RunInChildProcess([] {
        zt::HeadlessOverlay::Installed overlay;
        // The plain harness is enough here, since the checks concern what the start does by
        // itself.
        zt::ZorbBridgeHarness bridge;
        // Begun by the start itself, before any turn: counted as a log-in in
        // progress and published as the automatic one.
        EXPECT_TRUE(zorb::IsLoggingIn());
        EXPECT_EQ(zorb::GetIsLoggingInCount(), 1);
        const int autoLogin = zorb::GetAutoLoginRequestId();
        EXPECT_GE(autoLogin, 0);
        // Coming back to the game starts no second one while it runs.
        bridge.m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnDeactivate);
        bridge.m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnActivate);
        bridge.Turn();
        EXPECT_EQ(zorb::GetIsLoggingInCount(), 1);
        // The unchanged id rules out that the first log-in was replaced by a new one, which the
        // count of 1 alone would not show.
        EXPECT_EQ(zorb::GetAutoLoginRequestId(), autoLogin);
    });
}

TEST(VeloraFacade, OnlyALoggedInAutoLoginIsWelcomedBack)
{
    for (const bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn);
        zt::RunInChildProcess([loggedIn] {
            VeloraBridge velora;
            // The logo has to be up, or the welcome message would be cancelled in both runs and
            // the test would prove nothing.
            qf::zorb::ShowVeloraUI("");
            velora.m_Bridge.Turn();
            // Clears the message that came with the logo; otherwise the welcome would wait in the
            // queue behind it.
            zorb::DismissVeloraMessage();
            velora.m_Bridge.Turn();
            if (loggedIn)
                velora.m_Social.m_User = User("5", "Bo");
            velora.Raise(zorb::Event_AutoLoginDone);
            // The event's handler posts the welcome to the main thread, so one more turn follows
            // the one inside Raise.
            velora.m_Bridge.Turn();
            EXPECT_EQ(Controller().m_MessageOnScreen, loggedIn ? "velora_logo_welcomeback" : "");
        });
    }
}

TEST(OverlayEntries, ShowVeloraUIFollowsTheServersLogoSwitch)
{
    // The first three fields are the input and the rest the expected outcome. m_Refused means that
    // one will-not-appear event is sent.
    struct Case {
        bool m_LogoDisabled;
        bool m_Expand;
        const char* m_Link;
        int m_Result;
        bool m_LogoShown;
        bool m_Open;
        bool m_Refused;
    };
    // The server's switch matters only for a plain logo: of the three rows with it on, the one
    // with neither expand nor link is refused with 0. A link opens the overlay even when expand is
    // false.
    const Case cases[] = {
        {false, false, nullptr, 1, true, false, false},
        {false, true, nullptr, 1, false, true, false},
        {false, false, "store", 1, false, true, false},
        {true, false, nullptr, 0, false, false, true},
        {true, false, "store", 1, false, true, false},
        {true, true, nullptr, 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_LogoDisabled << c.m_Expand << (c.m_Link ? c.m_Link : "-"));
        zt::RunInChildProcess([&c] {
            zt::HeadlessOverlay::Installed overlay;
        zt::ZorbBridgeHarness bridge;
            zt::RecordingZorbEvents events;
            zorb::UpdateIfNewer_VeloraLogoDisabled(c.m_LogoDisabled, 1.0);
            // Starts from a fresh fake, so what the bridge's start left in it cannot pass for a
            // result of the call below.
            Controller() = HeadlessOverlay();
            // The offsets 7 and 9 differ so that swapped axes would be noticed.
            const int result = zorb::ShowVeloraUI(2, 1, std::nullopt, c.m_Expand,
                                                  c.m_Link ? std::optional<std::string>(c.m_Link) : std::nullopt, 7, 9);
            EXPECT_EQ(result, c.m_Result);
            EXPECT_EQ(Controller().m_LogoShown, c.m_LogoShown);
            EXPECT_EQ(Controller().m_OverlayOpen, c.m_Open);
            // No colour given: the system grey.
            EXPECT_EQ(Controller().m_TextColor, zorb::kSystemGrayColor);
            if (c.m_LogoShown) {
                EXPECT_EQ(Controller().m_LogoOffsetX, 7);
                EXPECT_EQ(Controller().m_LogoOffsetY, 9);
            }
            // Stops here on a wrong count, so the first event is read only when it exists.
            ASSERT_EQ(events.m_Events.size(), c.m_Refused ? 1u : 0u);
            if (c.m_Refused) {
                EXPECT_EQ(events.m_Events[0].first, zorb::Event_VeloraUIWillNotAppear);
                EXPECT_EQ(events.m_Events[0].second.TextOf("errorCode"), "-1012");
                EXPECT_EQ(events.m_Events[0].second.TextOf("errorReason"), "Velora has been disabled by the server");
            }
        });
    }
}

TEST(OverlayEntries, MessagesWindowsAndTheControllerMadeLater)
{
    zt::RunInChildProcess([] {
        zt::HeadlessOverlay::Installed overlay;
        zt::ZorbBridgeHarness bridge;
        zt::RecordingZorbEvents events;
        // Nothing on screen: nothing to dismiss.
        EXPECT_EQ(zorb::DismissVeloraMessage(), 0);
        zorb::Value overrides = zorb::Value::MakeDictionary();
        overrides.SetText("NAME", "x");
        EXPECT_EQ(zorb::TriggerVeloraMessage("hello", &overrides), -1);
        EXPECT_TRUE(zorb::IsLogoMessageDisplaying());
        // The override keys are wrapped in percent signs on the way: "NAME" arrives as "%NAME%",
        // and the bare key is not kept beside it.
        EXPECT_EQ(Controller().m_MessageOverrides.TextOf("%NAME%"), "x");
        EXPECT_EQ(Controller().m_MessageOverrides.Find("NAME"), nullptr);
        EXPECT_EQ(zorb::DismissVeloraMessage(), 1);
        ASSERT_EQ(events.m_Events.size(), 1u);
        EXPECT_EQ(events.m_Events[0].first, zorb::Event_VeloraMessageWillDisappear);
        // The event carries the type of the message that ended.
        EXPECT_EQ(events.m_Events[0].second.AsText(), "hello");

        // A window stored before the controller exists reaches it when made.
        int window = 0;
        // The start had already made a controller. Resetting returns to the state before that, so
        // the window and orientation below arrive with nothing to receive them.
        zorb::ResetOverlayEntries();
        zorb::SetGameWindow(&window);
        zorb::GameOrientationChanged(3);
        EXPECT_EQ(zorb::GetKOTANUIMainViewController(), nullptr);
        // Setting the mode makes the controller, and the stored window is handed to it then.
        zorb::SetVeloraUIMode(1);
        EXPECT_EQ(Controller().m_GameWindow, &window);
        zorb::ShowVeloraUI(1, 1, std::nullopt, false, std::nullopt, 0, 0);
        // The orientation given before the controller existed is still known at the first show.
        EXPECT_EQ(Controller().m_FirstTimeOrientation, 3);
    });
}

} // namespace
