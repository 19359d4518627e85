// The online action screens over the live manager: the connecting notice and
// its minimum time, the prompts by error, the automatic retry with fresh
// storage addresses, silent background errors and the error telemetry.
#include "network/ui/OnlineUIHelper.h"

#include "network/ui/OnlineUITestSupport.h"
#include "network/ui/SocialNotification.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::OnlineUIWorld;
using test::ProbeAction;

// The callback's calls, and the frame time that had passed at the first.
struct CallbackWatch {
    int m_Calls = 0;
    // Stays -1 until the callback has run, so a callback that never came cannot pass for one at 0
    // ms.
    int m_AtMilliseconds = -1;
    const int* m_Clock = nullptr;
    OnlineActionCallback Get()
    {
        // The callback captures this object's address, so the watch has to stay in place for as
        // long as the callback may run.
        return [this](OnlineAction&) {
            // Only the first call records the time; later ones still count, which is how a
            // repeated callback is caught.
            if (m_Calls++ == 0 && m_Clock)
                m_AtMilliseconds = *m_Clock;
        };
    }
};

// The list is a function's static, so the sink can reach it without a capture. It outlives each
// test and therefore has to be cleared between them.
std::vector<zorb::TelemetryEvent>& Telemetry()
{
    static std::vector<zorb::TelemetryEvent> s_Events;
    return s_Events;
}

class OnlineUIHelperTest : public testing::Test {
public:
    void SetUp() override
    {
        Telemetry().clear();
        zorb::InstallTelemetrySink([](const zorb::TelemetryEvent& event) { Telemetry().push_back(event); });
    }
    // An empty sink replaces the recording one, so later tests do not add to this list.
    void TearDown() override { zorb::InstallTelemetrySink({}); }

    // Frames of 100 ms, counted in m_Clock.
    void Run(OnlineUIWorld& world, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            world.Frame(100);
            // The clock moves after the frame, so a callback inside a frame reads the time at its
            // start: in the 16th frame it reads 1500.
            m_Clock += 100;
        }
    }
    static SocialNotification* Notice(OnlineUIWorld& world)
    {
        // Null both when nothing is displayed and when the displayed widget is of another type. A
        // notice that is only queued does not count.
        return dynamic_cast<SocialNotification*>(world.Displayed());
    }
    static bool Shows(SocialNotification* notice, SocialNotification::Button button)
    {
        // A layout may lack the button altogether; that counts as not shown, the same as a hidden
        // one.
        return notice && notice->GetButton(button) && notice->GetButton(button)->GetVisible();
    }
    static void Click(SocialNotification* notice, SocialNotification::Button button)
    {
        // A failed assertion leaves only this helper, not the calling test, but it keeps the click
        // from reaching a missing button.
        ASSERT_TRUE(Shows(notice, button));
        notice->GetButton(button)->OnClick();
    }

    int m_Clock = 0;
};

// Ends an action early and late in the life of its connecting notice. An early end has to wait for
// the minimum time, while a late one is held back only by the closing itself.
TEST_F(OnlineUIHelperTest, TheConnectingNoticeStaysItsMinimumTimeAndHandsOverTheCallbackWhenItCloses)
{
    struct Case {
        const char* m_Name;
        OnlineAction_Type m_Type;
        bool m_Cancel;
        // When the action ends (100 ms frames), and the earliest time its
        // callback may run: the notice closes one update after it sees the
        // change, once its 1.5 s are over.
        int m_EndFrame;
        int m_CallbackAfter;
    };
    const Case cases[] = {
        { "a check that ends after 0.3 s", OnlineAction_Type_CheckSave, true, 3, 1500 },
        { "a download", OnlineAction_Type_DownloadSave, true, 3, 1500 },
        { "an upload, without cancel", OnlineAction_Type_UploadSave, false, 3, 1500 },
        { "a check that ends after 2 s", OnlineAction_Type_CheckSave, true, 20, 2100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        OnlineUIWorld world;
        m_Clock = 0;
        CallbackWatch callback;
        callback.m_Clock = &m_Clock;
        // The test's own reference keeps the action alive after the manager has let go of it.
        Ref<OnlineAction> action = new ProbeAction(c.m_Type);
        world.m_Manager.RunAction(action, callback.Get(), OnlineAction_Interactive);
        Run(world, 1);
        SocialNotification* notice = Notice(world);
        ASSERT_NE(notice, nullptr) << "the connecting notice shows";
        EXPECT_EQ(notice->GetNotificationType(), NOTIFICATION_SOCIAL);
        EXPECT_EQ(notice->GetPriority(), NOTIFICATION_PRIORITY_TOP);
        EXPECT_EQ(notice->GetFlags(), 0x65);
        EXPECT_EQ(Shows(notice, SocialNotification::Button_Cancel), c.m_Cancel);
        EXPECT_FALSE(Shows(notice, SocialNotification::Button_Other));
        // One frame has already run, so the action ends after exactly m_EndFrame frames: at 300 ms
        // for 3 and at 2000 ms for 20.
        Run(world, c.m_EndFrame - 1);
        world.m_Manager.Finish(action.get());
        // The 5000 ms limit turns a callback that never comes into a failed count below instead of
        // an endless loop.
        while (callback.m_Calls == 0 && m_Clock < 5000) {
            // Checked before each further frame: the same notice has to stay on screen until the
            // callback has run, not be replaced by a second one.
            EXPECT_EQ(Notice(world), notice) << "at " << m_Clock << " ms";
            Run(world, 1);
        }
        EXPECT_EQ(callback.m_Calls, 1);
        EXPECT_GE(callback.m_AtMilliseconds, c.m_CallbackAfter);
        // Allows three frames for closing, so the early ends must call back between 1500 and 1800
        // ms and the late one between 2100 and 2400 ms.
        EXPECT_LE(callback.m_AtMilliseconds, c.m_CallbackAfter + 300);
        // Further frames show that the callback is not repeated and that the notice and the action
        // are both gone.
        Run(world, 3);
        EXPECT_EQ(world.Displayed(), nullptr);
        EXPECT_EQ(callback.m_Calls, 1);
        EXPECT_EQ(world.m_Manager.GetAction(), nullptr);
    }
}

// Halts an action while its connecting notice is still waiting in the queue, then checks the
// prompt that takes its place and that dismissing it cancels the action once.
TEST_F(OnlineUIHelperTest, AHaltShowsThePromptOfItsErrorAndAQueuedNoticeClosesUnshown)
{
    struct Case {
        const char* m_Name;
        OnlineAction_Type m_Type;
        OnlineAction_Error m_Error;
        const char* m_Message;
        // The other button's label, and whether back and cancel show.
        const char* m_OtherLabel;
        bool m_Back;
        bool m_Cancel;
        // False for the login and disabled errors, whose prompts are set up before the telemetry
        // is reached.
        bool m_Telemetry;
    };
    const Case cases[] = {
        { "a connection error", OnlineAction_Type_UploadSave, OnlineAction_Error_AmazonConnectionFailed,
          "STRING_ONLINE_MSG_ERROR_CONNECTION", "STRING_ONLINE_BTN_RETRY", true, false, true },
        { "a damaged download", OnlineAction_Type_DownloadSave, OnlineAction_Error_FileTransferCorrupt,
          "STRING_ONLINE_MSG_ERROR_FILE_TRANSER_CORRUPT", "STRING_ONLINE_BTN_RETRY", true, false, true },
        { "a refused upload (no retry with fresh addresses)", OnlineAction_Type_UploadSave,
          OnlineAction_Error_AmazonForbidden, "STRING_ONLINE_MSG_ERROR_UNKNOWN_CLOUD", "STRING_ONLINE_BTN_RETRY", true,
          false, true },
        { "an invalid login", OnlineAction_Type_CheckSave, OnlineAction_Error_LoginInvalid,
          "STRING_ONLINE_MSG_ERROR_UNTRUSTED", "STRING_BTN_ACCOUNTS", true, false, false },
        { "switched off", OnlineAction_Type_CheckSave, OnlineAction_Error_Disabled,
          "STRING_ONLINE_MSG_DISABLED_CLOUDSAVE", nullptr, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // SetUp clears the list only once per test, while this loop runs several cases in one.
        Telemetry().clear();
        OnlineUIWorld world;
        // Nothing below the top shows: the connecting notice waits queued.
        world.m_Application.m_Director->SetMinimumPriority(NOTIFICATION_PRIORITY_TOP + 1);
        CallbackWatch callback;
        Ref<OnlineAction> action = new ProbeAction(c.m_Type);
        world.m_Manager.RunAction(action, callback.Get(), OnlineAction_Interactive);
        Run(world, 2);
        // Held as a shared pointer so the notice can still be examined after the director drops
        // it, and so its address cannot be reused by the prompt it is compared with.
        const std::shared_ptr<SocialNotification> queued = world.m_Helper->GetDisplayedNotification();
        ASSERT_NE(queued, nullptr);
        // The helper has a notice on record while the director displays none: it is queued but
        // held back by the raised minimum priority.
        EXPECT_EQ(world.Displayed(), nullptr);

        world.m_Manager.HaltWithError(action.get(), c.m_Error, "test");
        Run(world, 1);
        EXPECT_EQ(queued->GetTransitionState(), NotificationWidget::TRANSITION_STATE_OUT) << "closed unshown";
        // Lowers the bar again, so the prompt queued in the last frame can come up in the next
        // one.
        world.m_Application.m_Director->SetMinimumPriority(NOTIFICATION_PRIORITY_LOW);
        Run(world, 1);
        SocialNotification* prompt = Notice(world);
        ASSERT_NE(prompt, nullptr);
        EXPECT_NE(prompt, queued.get());
        const auto message = prompt->GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT_MESSAGE"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetText(), StringHelper::GetInstance().GetLocalizedString(Symbol(c.m_Message)));
        EXPECT_EQ(Shows(prompt, SocialNotification::Button_Back), c.m_Back);
        EXPECT_EQ(Shows(prompt, SocialNotification::Button_Cancel), c.m_Cancel);
        EXPECT_TRUE(Shows(prompt, SocialNotification::Button_Other));
        // The disabled prompt is given no label by the code, so its case leaves this null and the
        // text is not checked.
        if (c.m_OtherLabel) {
            const auto label = std::dynamic_pointer_cast<scene2d_new::Text>(
                LayoutWidget::FindNodeInNodeFromSymbol(Symbol("TEXT"), prompt->GetButton(SocialNotification::Button_Other)));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->GetText(), StringHelper::GetInstance().GetLocalizedString(Symbol(c.m_OtherLabel)));
        }
        // Two frames have passed since the halt, yet one event is expected at most: an unchanged
        // snapshot does not set up the prompt again.
        ASSERT_EQ(Telemetry().size(), c.m_Telemetry ? 1u : 0u);
        if (c.m_Telemetry) {
            EXPECT_EQ(Telemetry()[0].m_EventType, 90000);
            EXPECT_EQ(Telemetry()[0].m_KeyType1, 15);
            EXPECT_EQ(Telemetry()[0].m_Value1, OnlineUIHelper::ErrorTelemetryText(c.m_Error));
            EXPECT_EQ(Telemetry()[0].m_KeyType2, 0);
            EXPECT_EQ(Telemetry()[0].m_Value2, L"");
        }
        // The callback is due only once the action has ended, and a halt leaves it open to a
        // retry.
        EXPECT_EQ(callback.m_Calls, 0) << "a halted action waits for the player";

        // Back (or cancel) ends it once; the prompt closes.
        Click(prompt, c.m_Back ? SocialNotification::Button_Back : SocialNotification::Button_Cancel);
        Run(world, 2);
        EXPECT_EQ(callback.m_Calls, 1);
        EXPECT_EQ(action->GetResult(), OnlineAction_Result_Cancelled);
        EXPECT_EQ(world.Displayed(), nullptr);
    }
}

TEST_F(OnlineUIHelperTest, RetryClosesThePromptAndShowsANewConnectingNotice)
{
    OnlineUIWorld world;
    CallbackWatch callback;
    Ref<ProbeAction> action = new ProbeAction(OnlineAction_Type_UploadSave);
    world.m_Manager.RunAction(action.get(), callback.Get(), OnlineAction_Interactive);
    // 20 frames make 2 s, which is past the notice's 1.5 s minimum, so the halt can replace it
    // within the two frames that follow.
    Run(world, 20);
    world.m_Manager.HaltWithError(action.get(), OnlineAction_Error_NimboxConnectionFailed, "test");
    Run(world, 2);
    SocialNotification* prompt = Notice(world);
    ASSERT_NE(prompt, nullptr);
    Click(prompt, SocialNotification::Button_Other);
    // The click reaches the action through the manager at once, before another frame has run.
    EXPECT_EQ(action->m_Retries, 1);
    Run(world, 2);
    SocialNotification* connecting = Notice(world);
    ASSERT_NE(connecting, nullptr);
    EXPECT_NE(connecting, prompt);
    // The new notice carries a snapshot taken after the retry, in which the error is gone.
    EXPECT_EQ(connecting->GetSnapshot().m_Error, OnlineAction_Error_None);
    EXPECT_FLOAT_EQ(connecting->GetMinimumDisplayTime() > 0.0f, true);
    EXPECT_EQ(callback.m_Calls, 0);
}

// Covers the automatic retry: a refused check starts again without a prompt, and the notice
// already on screen carries on.
TEST_F(OnlineUIHelperTest, ARefusedCheckOnCachedAddressesIsRetriedOnceWithFreshOnesUnderTheSameNotice)
{
    OnlineUIWorld world;
    CallbackWatch callback;
    Ref<ProbeAction> action = new ProbeAction(OnlineAction_Type_CheckSave);
    world.m_Manager.RunAction(action.get(), callback.Get(), OnlineAction_Interactive);
    // Runs past the minimum time, so the notice would be free to close. That it is still there
    // later shows that the close was called off, not merely delayed.
    Run(world, 20);
    SocialNotification* notice = Notice(world);
    ASSERT_NE(notice, nullptr);
    // The automatic retry depends on this; with refreshed addresses the same refusal would lead to
    // the prompt.
    ASSERT_FALSE(world.m_Manager.GetSavegameUrlsHelper().WasRefreshed()) << "the addresses came from the cache";
    world.m_Manager.HaltWithError(action.get(), OnlineAction_Error_AmazonForbidden, "test");
    Run(world, 3);
    EXPECT_EQ(action->m_Retries, 1);
    // The probe's Retry only counts and fetches nothing, so the request for fresh addresses is
    // still pending here.
    EXPECT_TRUE(world.m_Manager.GetSavegameUrlsHelper().IsForceUpdateSet());
    EXPECT_EQ(action->GetState(), OnlineAction_State_Running);
    EXPECT_EQ(Notice(world), notice) << "the connecting notice stays";
    EXPECT_FALSE(notice->IsClosePending());
    EXPECT_TRUE(Telemetry().empty());
    // The surviving notice must still hand over the callback when the action ends, and only once.
    world.m_Manager.Finish(action.get());
    Run(world, 3);
    EXPECT_EQ(callback.m_Calls, 1);
}

TEST_F(OnlineUIHelperTest, ABackgroundActionThatHaltsIsCancelledSilently)
{
    OnlineUIWorld world;
    CallbackWatch callback;
    Ref<ProbeAction> action = new ProbeAction(OnlineAction_Type_UpdateLeaderboard);
    world.m_Manager.RunAction(action.get(), callback.Get(), OnlineAction_Background);
    Run(world, 2);
    // A background action gets no notice even while it runs, not only after its error.
    EXPECT_EQ(world.m_Helper->GetDisplayedNotification(), nullptr);
    world.m_Manager.HaltWithError(action.get(), OnlineAction_Error_NimboxConnectionFailed, "test");
    Run(world, 2);
    // With no notice to wait for, the cancellation and the callback need no click.
    EXPECT_EQ(callback.m_Calls, 1);
    EXPECT_EQ(action->GetResult(), OnlineAction_Result_Cancelled);
    EXPECT_EQ(world.Displayed(), nullptr);
    EXPECT_EQ(world.m_Helper->GetDisplayedNotification(), nullptr);
    EXPECT_TRUE(Telemetry().empty());
    EXPECT_EQ(world.m_Manager.GetAction(), nullptr);
}

TEST(OnlineUIHelperTelemetry, TheErrorNameIsCutToItsLastTwentyCharacters)
{
    EXPECT_EQ(OnlineUIHelper::ErrorTelemetryText(OnlineAction_Error_Unknown), L"Action_Error_Unknown");
    // Walks the whole range from None to Unknown. Even the shortest possible case,
    // "OnlineAction_Error_None" with 23 characters, is longer than the limit, so each result has
    // exactly 20.
    for (int error = OnlineAction_Error_None; error <= OnlineAction_Error_Unknown; ++error)
        EXPECT_EQ(OnlineUIHelper::ErrorTelemetryText(OnlineAction_Error(error)).size(), 20u) << error;
}

} // namespace
} // namespace qf::app
