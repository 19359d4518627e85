// The mailbox: opening it queues the daily reward, and once the reward is
// collected the default interstitial shows when it is ready and not showing.
#include "network/ui/OnlineMailboxController.h"

#include "burstly/IBurstlyView.h"
#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

// Readiness and visibility are whatever the test sets. Show only adds to m_Shows and leaves
// m_Visible alone, so the counter is the one trace of a show.
class FakeInterstitial final : public burstly::IBurstlyView {
public:
    ViewHandle GetViewHandle() override { return {}; }
    int GetScreenID() override { return 0; }
    void Initialize() override {}
    void CleanUp() override {}
    void Show() override { ++m_Shows; }
    bool IsVisible() override { return m_Visible; }
    void Hide() override {}
    void HideAndDestroy() override {}
    bool IsFullscreen() override { return true; }
    bool IsPrecached() override { return m_Precached; }
    void Precache() override {}
    void SetAnchor(int) override {}
    void SetAnchorPoint(int, int) override {}
    int GetAdWidth() override { return 0; }
    int GetAdHeight() override { return 0; }
    void SetZoneID(const std::string&) override {}
    void SetContext(const std::string&) override {}
    void SetDismissCallback(Callback, void*) override {}
    void SetPresentFullScreenCallback(Callback, void*) override {}
    void SetDismissFullScreenCallback(Callback, void*) override {}
    void SetAdPressedCallback(Callback, void*) override {}

    bool m_Precached = false;
    bool m_Visible = false;
    int m_Shows = 0;
};

// Counts the request instead of passing it to the base, so no dialog is built and the test needs
// no layouts.
class RecordingDirector final : public NotificationDirector {
public:
    void AddDailyRewardDialog() override { ++m_DailyRewards; }
    int m_DailyRewards = 0;
};

// Registers itself on construction, which is how GetApplication in the controller finds it, and
// deregisters on destruction. Copying is deleted because the registration is tied to this one
// address.
class AdApplication final : public IGameApplication {
public:
    AdApplication() { RegisterApplication(this); }
    ~AdApplication() { DeregisterApplication(this); }
    AdApplication(const AdApplication&) = delete;
    AdApplication& operator=(const AdApplication&) = delete;
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    std::shared_ptr<burstly::IBurstlyView> GetDefaultBurstlyInterstitial() override { return m_Ad; }

    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<RecordingDirector>();
    std::shared_ptr<FakeInterstitial> m_Ad = std::make_shared<FakeInterstitial>();
};

TEST(OnlineMailboxController, TheAdShowsAfterTheRewardOnlyWhenReadyAndNotShowing)
{
    struct Case {
        const char* m_Name;
        bool m_Precached;
        bool m_Visible;
        int m_Stage;
        int m_Shows;
    };
    // Each of the last three cases changes one condition of the first, which is the only one to
    // expect a show.
    const Case cases[] = {
        { "ready after the reward", true, false, 0, 1 },
        { "not pre-cached", false, false, 0, 0 },
        { "already showing", true, true, 0, 0 },
        { "a later stage", true, false, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Built anew for each case, so the show counter starts at 0 and the registration ends
        // before the next application registers.
        AdApplication application;
        application.m_Ad->m_Precached = c.m_Precached;
        application.m_Ad->m_Visible = c.m_Visible;
        OnlineMailboxController mailbox;
        // Goes in through the base class, which turns a completed stage into the ad attempt: the
        // same ready ad shows for stage 0 and stays unshown for stage 1.
        mailbox.MailboxStageComplete(c.m_Stage);
        EXPECT_EQ(application.m_Ad->m_Shows, c.m_Shows);
    }
    AdApplication application;
    OnlineMailboxController mailbox;
    mailbox.OpenMailbox();
    // The cast holds because m_Director is created as a RecordingDirector and not replaced.
    EXPECT_EQ(static_cast<RecordingDirector&>(*application.m_Director).m_DailyRewards, 1);
    // The application now returns a null interstitial, so TryShowAd must answer false without
    // calling it.
    application.m_Ad = nullptr;
    EXPECT_FALSE(mailbox.TryShowAd()) << "no ad placement";
}

} // namespace
} // namespace qf::app
