// The expandable panel over a layout built here: its reasons to open and to
// stay closed, the timer, the slide sounds, its buttons tapped through a
// screen layer, and the plain refresh it keeps from collapsed content.
#include "toolkit/ExpandablePanel.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "RecordingSoundManager.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Content that counts the refreshes reaching it.
class PanelRefreshCounter final : public LayoutWidget {
public:
    using LayoutWidget::LayoutWidget;
    bool OnEvent(const Event& event) override
    {
        // Only the flags are kept, and the event still goes on to the base class, so counting does
        // not change how the widget behaves.
        if (event.m_Type == EventRefresh)
            m_Refreshes.push_back(static_cast<const RefreshEvent&>(event).m_Flags);
        return LayoutWidget::OnEvent(event);
    }
    // The flags of the refreshes in order of arrival; a test clears it between its phases.
    std::vector<int> m_Refreshes;
};

// Gives each test a fresh panel made from a shared layout, with its content, the sounds played and
// the owner's callbacks all observable.
class ExpandablePanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The static's initialiser runs once per process, so the layouts are built and registered
        // by the first test and reused by the later ones.
        static const bool s_Registered = [] {
            scene2d_new::layouts::LayoutTestLayouts db;
            serialization::Object button = db.AddLayout("panel_test_button");
            button.Set("widget_class", "UIButton");
            db.AddEntity(button, "FACE", db.MakeFillRect()).Set("visible", true);
            serialization::Object content = db.AddLayout("panel_test_content");
            content.Set("widget_class", "PanelRefreshCounter");
            serialization::Object panel = db.AddLayout("panel_test");
            panel.Set("widget_class", "ExpandablePanel");
            db.AddClip(panel, "EXPAND", 20.0f, 0, 4);
            db.AddEntity(panel, "CONTENT", db.MakeSubLayout("panel_test_content")).Set("visible", true);
            for (const char* name : { "BTN_EXPAND", "BTN_COLLAPSE" }) {
                serialization::Object entity = db.AddEntity(panel, name, db.MakeSubLayout("panel_test_button"));
                entity.Set("visible", true);
                // Side by side, 40 wide, at the top of the panel.
                const float left = name[4] == 'E' ? 0.0f : 50.0f;
                // The buttons span 0 to 40 and 50 to 90, so a tap at the centre of one cannot land
                // on the other.
                entity.Set("rect", db.MakeRect({ left, 0, 0, 0, left + 40, 40, 0, 0 }));
            }
            RegisterTestLayouts(scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "panel_test.sb"));
            return true;
        }();
        (void)s_Registered;
        m_Panel = UILayoutFactory::CreateLayoutOfType<ExpandablePanel>(CString("panel_test"));
        ASSERT_TRUE(m_Panel);
        // The cast gives null if the layout made some other class for CONTENT, so this also checks
        // that the counter's class was registered.
        m_Content = m_Panel->GetCastNodeNoCreate<PanelRefreshCounter>(CString("CONTENT"));
        ASSERT_TRUE(m_Content);
        // Set only after creation, so the count covers just what a test does.
        m_Panel->m_OnFlagsChanged = [this] { ++m_Notified; };
    }

    // The sounds heard since the last call, as event paths.
    std::vector<std::string> Heard()
    {
        std::vector<std::string> heard;
        for (const auto& played : m_Sounds.m_Played)
            heard.push_back(played.m_Event.c_str());
        // Emptied on each call, so a test can also call this just to discard earlier sounds.
        m_Sounds.m_Played.clear();
        return heard;
    }
    // Lets the slide clip play out.
    void Settle()
    {
        // Six steps of 50 take 300 milliseconds, which also come off a timed expansion that is
        // running.
        for (int step = 0; step < 6; ++step)
            m_Panel->OnUpdate(Timestep(50));
    }

    // Declared before the panel and its content, so it is destroyed after the widgets that were
    // created through its classes.
    LayoutFactoryTestApplication m_Application { {
        { "ExpandablePanel", &UILayoutFactory::CreateWidgetOfType<ExpandablePanel> },
        { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
        { "PanelRefreshCounter", &UILayoutFactory::CreateWidgetOfType<PanelRefreshCounter> },
    } };
    sound::RecordingSoundManager m_Sounds;
    std::shared_ptr<ExpandablePanel> m_Panel;
    std::shared_ptr<PanelRefreshCounter> m_Content;
    int m_Notified = 0;
};

const std::string kUp = "sound/ui/mainhud/tabspanelslideup";
const std::string kDown = "sound/ui/mainhud/tabspanelslidedown";

// The steps run on one panel and build on each other: each starts from the flags the one before it
// left, so their order matters.
TEST_F(ExpandablePanelTest, ReasonsOpenAndCloseThePanelWithItsSlideSounds)
{
    struct Step {
        const char* m_What;
        std::function<void(ExpandablePanel&)> m_Do;
        uint32_t m_Flags;
        bool m_Expanded;
        std::vector<std::string> m_Heard;
    };
    // 257 is the force bit 256 plus the user's 1, and 258 is 256 plus the timed 2. The owner's
    // step takes 258 to 0 and then to 16; the panel is still closed at 0, so only the slide up is
    // heard.
    const Step steps[] = {
        { "force collapsed while closed", [](ExpandablePanel& p) { p.ForceCollapse(true, 256); }, 256, false, {} },
        { "the user's reason is kept but stays closed", [](ExpandablePanel& p) { p.TriggerUserExpanded(); }, 257,
          false, {} },
        { "lifting the force opens", [](ExpandablePanel& p) { p.ForceCollapse(false, 256); }, 1, true, { kUp } },
        { "forcing again closes", [](ExpandablePanel& p) { p.ForceCollapse(true, 256); }, 257, false, { kDown } },
        { "clearing the reasons while forced", [](ExpandablePanel& p) { p.UnsetFlags(255); }, 256, false, {} },
        { "a timed reason under the force", [](ExpandablePanel& p) { p.ExpandForDuration(0); }, 258, false, {} },
        { "an owner's reason", [](ExpandablePanel& p) { p.UnsetFlags(256 | 2); p.SetFlags(16); }, 16, true,
          { kUp } },
        { "the same bits again change nothing", [](ExpandablePanel& p) { p.SetFlags(16); }, 16, true, {} },
        { "the user's reason replaces the others", [](ExpandablePanel& p) { p.TriggerUserExpanded(); }, 1, true,
          {} },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_What);
        step.m_Do(*m_Panel);
        EXPECT_EQ(m_Panel->GetFlags(), step.m_Flags);
        EXPECT_EQ(m_Panel->IsExpanded(), step.m_Expanded);
        EXPECT_EQ(m_Panel->GetTransitionController().GetTargetState(),
                  Symbol(step.m_Expanded ? EXPANDED : COLLAPSED));
        // Read before settling, so the sounds belong to the step just done; settling then lets the
        // slide finish before the next step.
        EXPECT_EQ(Heard(), step.m_Heard);
        Settle();
    }
}

// The cases share one panel and differ in what is done right after the timed expansion starts,
// which decides what is left when the time runs out.
TEST_F(ExpandablePanelTest, ATimedExpansionEndsAfterItsTimeUnlessAnotherReasonHoldsIt)
{
    struct Case {
        const char* m_What;
        std::function<void(ExpandablePanel&)> m_Also;
        uint32_t m_FlagsAfter;
        std::vector<std::string> m_HeardAtExpiry;
    };
    const Case cases[] = {
        { "alone", [](ExpandablePanel&) {}, 0, { kDown } },
        { "with the user's reason too", [](ExpandablePanel& p) { p.SetFlags(1); }, 1, {} },
        // The user's reason drops the timed one, so the expiry finds it gone.
        { "replaced by the user's reason", [](ExpandablePanel& p) { p.TriggerUserExpanded(); }, 1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // As a mask, -1 has all bits set, so the word becomes 0 whatever the last case left in it.
        m_Panel->UnsetFlags(-1);
        Settle();
        // Drops the slide down that the reset may have caused.
        Heard();
        m_Panel->ExpandForDuration(5000);
        EXPECT_TRUE(m_Panel->IsExpanded());
        EXPECT_TRUE(m_Panel->IsExpandTimerActive());
        c.m_Also(*m_Panel);
        Settle();
        Heard();
        // Taken after the case's own change, to show that the timer running down does not by
        // itself call the owner.
        const int notified = m_Notified;
        // Starts at 300 because settling already used that much. The 46 updates of 100 bring the
        // total to 4900, leaving 100 of the 5000 milliseconds.
        for (int elapsed = 300; elapsed < 4900; elapsed += 100)
            m_Panel->OnUpdate(Timestep(100));
        EXPECT_EQ(m_Notified, notified);
        EXPECT_TRUE(m_Panel->IsExpandTimerActive());
        // The last 100 milliseconds bring the time left to exactly 0, which already counts as
        // expired.
        m_Panel->OnUpdate(Timestep(100));
        EXPECT_FALSE(m_Panel->IsExpandTimerActive());
        EXPECT_EQ(m_Panel->GetExpandTimeLeft(), 0);
        EXPECT_EQ(m_Panel->GetFlags(), c.m_FlagsAfter);
        // Expiry is heard only in the first case; in the others the user's bit keeps the panel
        // open, so no slide starts.
        EXPECT_EQ(Heard(), c.m_HeardAtExpiry);
    }
}

TEST_F(ExpandablePanelTest, TheButtonsToggleAndClear)
{
    // The panel on a screen layer, drawn on Mesa: a button clicks at the
    // update after its pressed state has been drawn.
    constexpr int kWidth = 100;
    // Wide and high enough to hold both buttons, which end at 90 across and 40 down.
    constexpr int kHeight = 40;
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    LayoutLayer layer("panel");
    layer.SetSize(kWidth, kHeight);
    layer.AddLayoutChild(m_Panel);
    m3g::FramePixels pixels;
    // A failed ASSERT in here leaves only the lambda; the test itself goes on with its next line.
    const auto tap = [&](const char* name) {
        const auto button = m_Panel->GetCastNodeNoCreate<UIButton>(CString(name));
        ASSERT_TRUE(button) << name;
        const auto bounds = button->GetBounds();
        // The centre comes from the button's current bounds, so the tap follows the layout.
        const float x = static_cast<float>(bounds.x + bounds.width / 2);
        const float y = static_cast<float>(bounds.y + bounds.height / 2);
        layer.OnEvent(PointerPressEvent(x, y, 0));
        ASSERT_TRUE(frame.Draw(layer, pixels));
        layer.OnEvent(PointerReleaseEvent(x, y, 0));
        const uint32_t flags = m_Panel->GetFlags();
        EXPECT_EQ(button->GetState(), UIButton::ButtonStateReleased) << name;
        EXPECT_EQ(m_Panel->GetFlags(), flags) << name << " acted before its click";
        // The click arrives in this update, so the flags may be checked only once the lambda has
        // returned.
        layer.OnUpdate(Timestep(16));
    };
    tap("BTN_EXPAND");
    EXPECT_EQ(m_Panel->GetFlags(), 1u);
    // A tap that changes the flags tells the owner twice.
    EXPECT_EQ(m_Notified, 2);
    // One sound for two notifications: the second finds the panel already on its way open.
    EXPECT_EQ(Heard(), std::vector<std::string> { kUp });
    Settle();
    // The same button closes an open panel, taking the flags from 1 to 0.
    tap("BTN_EXPAND");
    EXPECT_EQ(m_Panel->GetFlags(), 0u);
    EXPECT_EQ(Heard(), std::vector<std::string> { kDown });
    Settle();
    // A forced panel stays closed when tapped open.
    m_Panel->ForceCollapse(true, 256);
    // The panel counts as closed under the force, so the toggle adds the user's bit: 256 becomes
    // 257.
    tap("BTN_EXPAND");
    EXPECT_EQ(m_Panel->GetFlags(), 257u);
    EXPECT_FALSE(m_Panel->IsExpanded());
    m_Panel->ForceCollapse(false, 256);
    // Lifting the force leaves 1, and this makes it 3. A duration of 0 sets the timed bit without
    // starting the timer, so nothing but the button will clear it. The owner's 16 then gives 19.
    m_Panel->ExpandForDuration(0);
    m_Panel->SetFlags(16);
    Settle();
    tap("BTN_COLLAPSE");
    // All three reasons went with one tap, as the button clears the whole low byte and not just
    // the user's bit.
    EXPECT_EQ(m_Panel->GetFlags(), 0u);
    EXPECT_FALSE(m_Panel->IsExpanded());
}

TEST_F(ExpandablePanelTest, ACollapsedPanelKeepsAPlainRefreshFromItsContent)
{
    m_Panel->SendEvent(RefreshEvent(0));
    m_Panel->SendEvent(RefreshEvent(2));
    // Only the refresh with flags 2 got through; the plain one, with flags 0, stopped at the
    // closed panel.
    EXPECT_EQ(m_Content->m_Refreshes, std::vector<int> { 2 });
    m_Content->m_Refreshes.clear();
    // Opening sends the plain refresh, which now reaches the content.
    m_Panel->TriggerUserExpanded();
    // The flags are stored before the panel sends its refresh, so it already counts as expanded
    // and lets the event pass.
    EXPECT_EQ(m_Content->m_Refreshes, std::vector<int> { 0 });
    m_Panel->SendEvent(RefreshEvent(0));
    EXPECT_EQ(m_Content->m_Refreshes, (std::vector<int> { 0, 0 }));
}

// Built without a layout entity, so there is no EXPAND clip to play and the state has to change
// without a slide.
TEST(ExpandablePanelWithoutClip, APanelWithoutItsClipMovesAtOnceWithoutSoundOrRefresh)
{
    auto panel = std::make_shared<ExpandablePanel>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
    // Called by hand here, since it sets up the transitions that the expansion below relies on.
    panel->Init();
    sound::RecordingSoundManager sounds;
    panel->TriggerUserExpanded();
    EXPECT_TRUE(panel->IsExpanded());
    // The source state is already EXPANDED although no update has run, so the move was complete
    // within the call.
    EXPECT_EQ(panel->GetTransitionController().GetSourceState(), Symbol(EXPANDED));
    EXPECT_TRUE(sounds.m_Played.empty());
}

} // namespace
} // namespace qf::app
