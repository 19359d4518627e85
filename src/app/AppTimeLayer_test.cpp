// The clock's waiting screen over the published layouts: what it shows and
// when, what the layers below hear, and that no touch gets through.
#include "app/AppTimeLayer.h"

#include "toolkit/GameUIEvents.h"
#include "LayoutFactoryTestSupport.h"
#include "RecordingTelemetry.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "zorb/LogTelemetry.h"
#include "zorb/Network.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qf::app::AppTimeLayer;

// A layer below the screen that records the events it is offered.
class AppTimeRecordingLayer : public qf::Layer {
public:
    AppTimeRecordingLayer() : Layer("AppTimeRecordingLayer") {}
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    // Returning false leaves the event unhandled, so this layer only listens and never affects
    // what the stack does with it.
    bool OnEvent(const qf::Event& event) override
    {
        m_Events.push_back(event.m_Type);
        return false;
    }
    std::vector<int32_t> m_Events;
};

class AppTimeLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file system and the registered layouts are shared by the whole process, so the
        // static initialiser sets them up once for all tests of this fixture.
        static const bool s_Mounted = [] {
            qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR,
                                     "/content_apptime");
            qf::app::RegisterTestLayouts("/content_apptime/layouts/layouts.sb");
            return true;
        }();
        (void)s_Mounted;
        m_Stack.SetSize(qf::app::LayoutFactoryTestApplication::kWidth, qf::app::LayoutFactoryTestApplication::kHeight);
        m_Stack.Push(m_Below);
        m_Layer = std::make_shared<AppTimeLayer>();
        // The screen goes in as an overlay above the recording layer, so an event reaches m_Below
        // only if the screen lets it through.
        m_Stack.PushOverlay(m_Layer);
        // Pushing the layers may already have sent events, and the counts in the tests must start
        // from 0.
        m_Below->m_Events.clear();
        m_Telemetry.Clear();
    }
    // The clock is shared by the process, and the retry test leaves a request outstanding in it.
    void TearDown() override { qf::app::Time::Get().Release(); }

    int CountBelow(int32_t type) const
    {
        int count = 0;
        for (int32_t seen : m_Below->m_Events)
            count += seen == type ? 1 : 0;
        return count;
    }

    qf::zorb::RecordingTelemetry m_Telemetry;
    qf::app::LayoutFactoryTestApplication m_App;
    qf::LayerStack m_Stack;
    std::shared_ptr<AppTimeRecordingLayer> m_Below = std::make_shared<AppTimeRecordingLayer>();
    std::shared_ptr<AppTimeLayer> m_Layer;
};

TEST_F(AppTimeLayerTest, StartsHiddenAndShowingTwiceRebuilds)
{
    EXPECT_FALSE(m_Layer->IsVisible());
    EXPECT_EQ(m_Layer->GetPendingResult(), AppTimeLayer::kPendingNothing);
    m_Layer->SetVisible(true);
    EXPECT_TRUE(m_Layer->IsVisible());
    // This copy keeps the first dialog alive, so the rebuilt one cannot be given the same address
    // and the comparison below is reliable.
    const auto first = m_Layer->GetLoadingDialog();
    ASSERT_TRUE(first) << "the published loading layout";
    m_Layer->SetVisible(true);
    EXPECT_NE(m_Layer->GetLoadingDialog(), first);
    // Each showing sends the event, even when the screen was visible already.
    EXPECT_EQ(CountBelow(qf::app::EventForceHideNativeViews), 2);
}

TEST_F(AppTimeLayerTest, OnlyTheLaterReportOfAFrameCounts)
{
    struct Case {
        const char* name;
        bool failureLast;
    };
    for (const Case& c : {Case {"failure then success", false}, Case {"success then failure", true}}) {
        SCOPED_TRACE(c.name);
        m_Layer->SetVisible(true);
        // Drops the event sent by showing the screen, so only what the update sends is counted.
        m_Below->m_Events.clear();
        if (c.failureLast) {
            m_Layer->OnTimeUpdateSuccess();
            m_Layer->OnTimeUpdateFailure();
        } else {
            m_Layer->OnTimeUpdateFailure();
            m_Layer->OnTimeUpdateSuccess();
        }
        m_Layer->OnUpdate(qf::Timestep(16));
        EXPECT_EQ(m_Layer->IsVisible(), c.failureLast);
        // The success hides the screen, which sends the event once. After a failure the screen
        // stays up, so the native views must stay hidden and nothing is sent.
        EXPECT_EQ(CountBelow(qf::app::EventAllowUnhideNativeViews), c.failureLast ? 0 : 1);
        if (c.failureLast) {
            EXPECT_TRUE(m_Layer->GetRetryDialog()) << "the published retry layout";
        }
        EXPECT_EQ(m_Layer->GetPendingResult(), AppTimeLayer::kPendingNothing);
        // The failure case leaves the screen shown, so it is hidden here whichever report came
        // last.
        m_Layer->SetVisible(false);
    }
    // Each failure report is logged.
    const std::vector<qf::zorb::TelemetryEvent> logged = m_Telemetry.Get();
    // Each of the two cases reports one failure. Both are logged, including the one that a success
    // replaced before the update.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], (qf::zorb::TelemetryEvent {90000, 15, L"Time Update failed", 0, L""}));
}

TEST_F(AppTimeLayerTest, EveryTouchIsSwallowedWhileShown)
{
    m_Layer->SetVisible(true);
    m_Below->m_Events.clear();
    const float far = 1.0f;
    // The direct calls check the answer of the screen itself. The calls through the stack below
    // check the effect of that answer, that the recording layer is offered neither the press nor
    // the release.
    EXPECT_TRUE(m_Layer->OnEvent(qf::PointerPressEvent(far, far, 0)));
    EXPECT_TRUE(m_Layer->OnEvent(qf::PointerMoveEvent(far, far, 0)));
    EXPECT_TRUE(m_Layer->OnEvent(qf::PointerReleaseEvent(far, far, 0)));
    EXPECT_TRUE(m_Layer->OnEvent(qf::PointerCancelEvent(far, far, 0)));
    m_Stack.OnEvent(qf::PointerPressEvent(far, far, 0));
    m_Stack.OnEvent(qf::PointerReleaseEvent(far, far, 0));
    EXPECT_EQ(CountBelow(qf::EventPointerPress) + CountBelow(qf::EventPointerRelease), 0);
}

TEST_F(AppTimeLayerTest, RetryAsksAgainAndBringsBackTheLoadingMessage)
{
    qf::zorb::ResetRetryConnectionCount();
    m_Layer->SetVisible(true);
    m_Layer->OnTimeUpdateFailure();
    // Applies the failure at once, since the retry dialog does not exist before an update has
    // handled the report.
    m_Layer->UpdateNow();
    ASSERT_TRUE(m_Layer->GetRetryDialog());
    // The layer still holds the dialog it took off the screen, so this is the old loading message
    // to compare with the one the retry builds.
    const auto loading = m_Layer->GetLoadingDialog();
    m_Layer->OnRetryClicked();
    EXPECT_EQ(qf::zorb::GetRetryConnectionCount(), 1);
    EXPECT_TRUE(qf::app::Time::Get().HasOutstandingRequest());
    EXPECT_NE(m_Layer->GetLoadingDialog(), loading);
    EXPECT_EQ(m_Layer->GetPendingResult(), AppTimeLayer::kPendingNothing);
}

} // namespace
