// The menu widget's clips in, idle and out over a layout built here, with and
// without its clips, and its turns while a clip plays.
#include "toolkit/MenuWidget.h"

#include "LayoutFactoryTestSupport.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

// Menus with both clips and an idle clip, with TRANSITION_IN only, and with
// none.
std::shared_ptr<MenuWidget> MakeMenu(const char* name)
{
    // The static's initialiser runs on the first call only, so the three layouts are registered
    // once however many menus the tests make.
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        const struct {
            const char* m_Name;
            bool m_In;
            bool m_Out;
        } menus[] = { { "menu_test_both", true, true }, { "menu_test_in", true, false },
                      { "menu_test_none", false, false } };
        for (const auto& menu : menus) {
            serialization::Object layout = db.AddLayout(menu.m_Name);
            // This name is what the fixture's application maps to the function that creates the
            // widget.
            layout.Set("widget_class", "MenuWidget");
            if (menu.m_In)
                db.AddClip(layout, "TRANSITION_IN", 20.0f, 0, 4);
            if (menu.m_Out)
                db.AddClip(layout, "TRANSITION_OUT", 20.0f, 5, 9);
            // Every layout has the idle clip, so only the clips in and out differ between the
            // cases.
            db.AddClip(layout, "IDLE_LOOP", 20.0f, 10, 14, "LOOP");
            db.AddEntity(layout, "FACE", db.MakeFillRect()).Set("visible", true);
        }
        RegisterTestLayouts(scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "menu_test.sb"));
        return true;
    }();
    (void)s_Registered;
    return UILayoutFactory::CreateLayoutOfType<MenuWidget>(CString(name));
}

// Clips play on the menu's first child, not on the menu node, so that child is asked. With no clip
// playing the result is the empty symbol.
qf::Symbol PlayingClip(const MenuWidget& menu)
{
    const auto& clip = menu.GetChildren().front()->GetClip();
    return clip ? clip->GetName() : qf::Symbol();
}

// Advances in steps of 50 ms, as frames would, so end handlers fire between updates: 300 makes six
// updates. A time that isn't a multiple of 50 is rounded up to the next step.
void Play(MenuWidget& menu, int milliseconds)
{
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 50)
        menu.OnUpdate(Timestep(50));
}

class MenuWidgetTest : public testing::Test {
protected:
    // Has to exist before MakeMenu is called, since the layout factory needs the creator
    // registered for "MenuWidget".
    LayoutFactoryTestApplication m_Application { {
        { "MenuWidget", &UILayoutFactory::CreateWidgetOfType<MenuWidget> },
    } };
};

TEST_F(MenuWidgetTest, InIdleAndOutFollowTheClipsOfTheLayout)
{
    // One row per layout, covering a real clip out, the clip in played backwards, and no
    // transition clips.
    struct Case {
        const char* m_Layout;
        // The state right after the request, and the clip then playing.
        int m_AfterIn;
        const char* m_InClip;
        int m_AfterOut;
        const char* m_OutClip;
        bool m_OutReversed;
    };
    const Case cases[] = {
        { "menu_test_both", MenuWidget::MenuStateTransitionIn, "TRANSITION_IN", MenuWidget::MenuStateTransitionOut,
          "TRANSITION_OUT", false },
        { "menu_test_in", MenuWidget::MenuStateTransitionIn, "TRANSITION_IN", MenuWidget::MenuStateTransitionOut,
          "TRANSITION_IN", true },
        // Without clips the menu moves at once.
        { "menu_test_none", MenuWidget::MenuStateShown, "IDLE_LOOP", MenuWidget::MenuStateHidden, "IDLE_LOOP",
          false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Layout);
        const std::shared_ptr<MenuWidget> menu = MakeMenu(c.m_Layout);
        ASSERT_TRUE(menu);
        menu->SetIdleAnimation(Symbol("IDLE_LOOP"));
        // A new menu is in the hidden state, but its node hasn't been hidden; doing it here lets
        // the check after TransitionIn prove that the call shows it.
        menu->SetVisible(false);
        // Out while hidden does nothing.
        menu->TransitionOut();
        EXPECT_EQ(menu->GetMenuState(), MenuWidget::MenuStateHidden);

        menu->TransitionIn();
        EXPECT_TRUE(menu->GetVisible());
        // With clips the menu is still coming in; without them TransitionFinished has already run
        // inside TransitionIn, so it is shown.
        EXPECT_EQ(menu->GetMenuState(), c.m_AfterIn);
        EXPECT_EQ(PlayingClip(*menu), qf::Symbol(c.m_InClip));
        // 300 ms outlasts either transition clip, so the end handler has run by then.
        Play(*menu, 300);
        EXPECT_EQ(menu->GetMenuState(), MenuWidget::MenuStateShown);
        EXPECT_EQ(PlayingClip(*menu), qf::Symbol("IDLE_LOOP"));
        // In while shown does nothing.
        menu->TransitionIn();
        // Had the second request been taken, TRANSITION_IN would be playing again here, or the
        // idle clip would have restarted through TransitionFinished.
        EXPECT_EQ(PlayingClip(*menu), qf::Symbol("IDLE_LOOP"));

        menu->TransitionOut();
        EXPECT_EQ(menu->GetMenuState(), c.m_AfterOut);
        // Without transition clips nothing replaces the idle clip, so it is still the current one
        // although the menu is hidden.
        EXPECT_EQ(PlayingClip(*menu), qf::Symbol(c.m_OutClip));
        // Tells the backward clip in from a forward one, since both have the same name.
        EXPECT_EQ(menu->GetChildren().front()->IsAnimationReversed(), c.m_OutReversed);
        Play(*menu, 300);
        EXPECT_EQ(menu->GetMenuState(), MenuWidget::MenuStateHidden);
        EXPECT_FALSE(menu->GetVisible());
    }
}

TEST_F(MenuWidgetTest, ATurnWhileAClipPlaysStartsTheOtherClipAtOnce)
{
    // The layout without clips is left out, as its turns end within the call and can't be
    // interrupted.
    for (const char* layout : { "menu_test_both", "menu_test_in" }) {
        SCOPED_TRACE(layout);
        const std::shared_ptr<MenuWidget> menu = MakeMenu(layout);
        ASSERT_TRUE(menu);
        menu->TransitionIn();
        // One step only, so the clip in is still under way when the menu is dismissed.
        Play(*menu, 50);
        menu->TransitionOut();
        EXPECT_EQ(menu->GetMenuState(), MenuWidget::MenuStateTransitionOut);
        // The start of the clip out does not end the turn.
        Play(*menu, 50);
        EXPECT_EQ(menu->GetMenuState(), MenuWidget::MenuStateTransitionOut);
        // In "menu_test_in" both turns register their handler under TRANSITION_IN, so one left
        // over from the way out could end this turn too early.
        menu->TransitionIn();
        EXPECT_EQ(menu->GetMenuState(), MenuWidget::MenuStateTransitionIn);
        // The clip in begins again from its first frame instead of carrying on from where the clip
        // out stood.
        EXPECT_NEAR(menu->GetChildren().front()->GetClipTime(), 0.0f, 1e-4f);
        Play(*menu, 300);
        EXPECT_EQ(menu->GetMenuState(), MenuWidget::MenuStateShown);
        EXPECT_TRUE(menu->GetVisible());
    }
    // The result handler hears the result.
    const std::shared_ptr<MenuWidget> menu = MakeMenu("menu_test_none");
    std::vector<int> results;
    // No handler is set yet, so this result is dropped; only the 3 sent later may appear in the
    // list.
    menu->OnMenuResult(1);
    menu->m_ResultHandler = [&results](MenuWidget::MenuResult result) { results.push_back(result); };
    menu->OnMenuResult(3);
    EXPECT_EQ(results, std::vector<int> { 3 });
    EXPECT_FALSE(menu->DisplayWithoutTransitionIn());
}

} // namespace
} // namespace qf::app
