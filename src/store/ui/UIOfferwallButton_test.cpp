// The offer wall's button over the local ad network: one view per button
// shown at each click with its telemetry, the context from the layout or
// the button's name, the screen's touches dropped when the wall opens and
// closes, and the balance check when it closes.
#include "store/ui/UIOfferwallButton.h"

#include "RecordingTelemetry.h"
#include "burstly/BurstlyBaseView.h"
#include "burstly/BurstlyQueues.h"
#include "burstly/IBurstlyView.h"
#include "burstly/LocalAdNetwork.h"
#include "qf/FutureQueue.h"
#include "qf/IView.h"
#include "qf/Platform.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "store/BurstlyAdData.h"
#include "store/ui/BurstlyAdNotices.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using burstly::LocalAdNetwork;
using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// A view of screen 0 that counts how often its touches are dropped.
class CountingView final : public IView {
public:
    ViewHandle GetViewHandle() override { return {}; }
    void SetSize(int, int) override {}
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    int GetScreenID() override { return 0; }
    void ClearInput() override { ++m_Clears; }
    IEventListener* GetListener() override { return nullptr; }
    int m_Clears = 0;
};

// Counted by the notices SetUp installs. They live outside the fixture because those lambdas
// capture nothing, and SetUp zeroes them so that each test counts from 0.
int s_Loading = 0;
int s_Shown = 0;
int s_Hidden = 0;

// Null leaves the property out, while "" sets it to an empty text, so both cases can be tested.
// Init is needed because it binds the click; the identifier is the name telemetry falls back on.
std::shared_ptr<UIOfferwallButton> MakeButton(const char* context)
{
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
    if (context)
        entity->SetProperty("TelemetryContext", context);
    auto button = std::make_shared<UIOfferwallButton>(entity);
    button->SetIdentifier(qf::Symbol("BTN_OFFERWALL"));
    button->Init();
    return button;
}

class UIOfferwallButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::GetPlatform();
        // Drops what an earlier test left in the shared network before this test's zone is added.
        LocalAdNetwork::Get().ResetForTest();
        burstly::AdZoneEntry wall;
        wall.m_Width = 1024;
        wall.m_Height = 768;
        // The wall's zone is the placement data's, else the property list's.
        std::string zone;
        if (!BurstlyAdData::GetInstance().GetOfferwallZoneID(zone))
            zone = StringToCString(Platform::GetPlatform()->GetApplicationPropertyString(
                                       StringFromCString("BurstlyOfferwallZoneID")))
                       .c_str();
        m_Zone = zone;
        LocalAdNetwork::Get().SetZone(m_Zone, wall);
        s_Loading = s_Shown = s_Hidden = 0;
        BurstlyAdNotices::Install([](void*) { ++s_Loading; }, [](void*) { ++s_Shown; }, [](void*) { ++s_Hidden; });
        // The counting view becomes a screen of the platform, so the touches dropped around the
        // wall show up in m_Clears.
        Platform::GetPlatform()->PushView(m_Screen);
    }
    void TearDown() override
    {
        Platform::GetPlatform()->RemoveView(m_Screen);
        // The notices go before the flush, so they are no longer installed when work still queued
        // by the test runs.
        BurstlyAdNotices::Install(nullptr, nullptr, nullptr);
        burstly::GetGameThreadQueue().Flush();
        LocalAdNetwork::Get().ResetForTest();
    }

    std::shared_ptr<CountingView> m_Screen = std::make_shared<CountingView>();
    std::string m_Zone;
    zorb::RecordingTelemetry m_Telemetry;
};

TEST_F(UIOfferwallButtonTest, TwoClicksShowOneWallTwiceWithTelemetryEachTime)
{
    auto button = MakeButton("pause_menu");
    button->OnClick();
    const std::shared_ptr<burstly::IBurstlyView> view = button->GetViewManager().GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsVisible());
    // Closes the wall between the clicks, so the second click has to show it again.
    view->Hide();
    button->OnClick();
    EXPECT_EQ(button->GetViewManager().GetView(), view);
    auto* native = static_cast<burstly::BurstlyBaseView*>(view->GetViewHandle().m_View);
    // One refresh for each click: the view is reused, but what it shows is fetched again.
    EXPECT_EQ(native->GetAdManager()->GetRefreshCount(), 2) << "a fresh wall at each opening";
    const zorb::TelemetryEvent expected { 40026, 15, L"pause_menu", 0, L"" };
    // The whole list is compared, so a missing, extra or reordered event fails as well as a wrong
    // context.
    EXPECT_EQ(m_Telemetry.Get(), (std::vector<zorb::TelemetryEvent> { expected, expected }));
    EXPECT_EQ(s_Loading, 2);
}

TEST_F(UIOfferwallButtonTest, TheContextIsTheLayoutsOrElseTheButtonsName)
{
    struct Case {
        const char* property;
        const wchar_t* context;
    };
    // A context from the layout wins; an empty one counts as none, just like a property that isn't
    // there.
    for (const Case& c : { Case { "hud", L"hud" }, Case { "", L"BTN_OFFERWALL" }, Case { nullptr, L"BTN_OFFERWALL" } }) {
        // The recorder is shared by all three rounds; without clearing it the second round would
        // find two events instead of one.
        m_Telemetry.Clear();
        auto button = MakeButton(c.property);
        button->OnClick();
        ASSERT_EQ(m_Telemetry.Get().size(), 1u);
        EXPECT_EQ(m_Telemetry.Get()[0].m_Value1, c.context);
    }
}

TEST_F(UIOfferwallButtonTest, OpeningAndClosingTheWallDropTheScreensTouchesAndCloseChecksTheBalance)
{
    auto button = MakeButton("store");
    // Taken after the button is made, so only the opening and closing are counted.
    const int before = m_Screen->m_Clears;
    button->OnClick();
    EXPECT_EQ(m_Screen->m_Clears, before + 1);
    // The click only asks for the wall; the test plays the network's part and brings it to full
    // screen, then dismisses it.
    ASSERT_TRUE(LocalAdNetwork::Get().PresentFullScreen(m_Zone));
    ASSERT_TRUE(LocalAdNetwork::Get().DismissFullScreen(m_Zone));
    EXPECT_EQ(LocalAdNetwork::Get().GetBalanceCheckCount(), 1);
    EXPECT_FALSE(button->GetViewManager().GetView()->IsVisible());
    // The balance check and the hiding are seen before this flush, so they don't wait for the
    // queue. The count of the closing's dropped touches, before + 2, is read only once the queue
    // has run.
    burstly::GetGameThreadQueue().Flush();
    EXPECT_EQ(m_Screen->m_Clears, before + 2);
    EXPECT_EQ(s_Shown, 1);
    EXPECT_EQ(s_Hidden, 1);
}

TEST_F(UIOfferwallButtonTest, TheButtonEndsItsWall)
{
    // Held outside the button's scope so that the view can still be looked at once the button is
    // gone. Its missing ad manager then shows that the button's destructor ended the wall, though
    // the view object lives on.
    std::shared_ptr<burstly::IBurstlyView> view;
    {
        auto button = MakeButton("store");
        button->OnClick();
        view = button->GetViewManager().GetView();
    }
    EXPECT_EQ(static_cast<burstly::BurstlyBaseView*>(view->GetViewHandle().m_View)->GetAdManager(), nullptr);
}

} // namespace
} // namespace qf::app
