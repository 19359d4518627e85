// The context-menu layer: the prepared and current records, opening and
// closing over the clip sets a menu may have, a menu replaced while open,
// and the pointer input it lets through.
#include "contextmenus/ui/ContextMenuLayer.h"

#include "MessageBoxTestSupport.h"

#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// Three menus: "menu_both" with both clips, "menu_in" with the opening clip
// only, "menu_none" with neither; their PANEL plays the clips (4 frames).
void RegisterLayerTestMenus()
{
    scene2d_new::layouts::LayoutTestLayouts db;
    const std::pair<const char*, std::vector<const char*>> menus[] = {
        {"menu_both", {"TRANSITION_IN", "TRANSITION_OUT"}}, {"menu_in", {"TRANSITION_IN"}}, {"menu_none", {}}};
    // The clip sets pick the layer's branches: with "menu_in" the closing clip fails to start and
    // the opening one runs reversed, with "menu_none" both fail and the layer moves on at once.
    for (const auto& [name, clips] : menus) {
        serialization::Object layout = db.AddLayout(name);
        serialization::Object panel = db.AddEntity(layout, "PANEL");
        panel.Set("visible", true);
        for (const char* clip : clips) {
            db.AddClip(layout, clip, 60.0f, 0, 4);
            db.AddClip(panel, clip, 60.0f, 0, 4);
        }
    }
    // The layouts go into the shared cache, so that Prepare can create them by name.
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
        scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "context_layer_menus.sb"), false);
}

class ContextMenuLayerTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the application already exists when the
    // layouts are registered.
    ContextMenuLayerTest()
    {
        RegisterLayerTestMenus();
        // Logging the hide flags shows that the handler runs while the closing record is still
        // filled: a record cleared too early would log 0 instead of 8.
        m_Layer.SetCloseHandler([this] { m_Log.push_back("scene closed " + std::to_string(m_Layer.GetHideFlags())); });
    }

    // Prepares the layout as a menu whose callbacks write `tag` and the step.
    void Prepare(const char* layout, const std::string& tag)
    {
        ContextMenuData& data = m_Layer.GetPreparedData();
        // Drops what an earlier test step left, such as a blocker, and sets the size to -1, so
        // that the rectangle given by Open is the one used.
        data.Clear();
        data.m_Menu = std::dynamic_pointer_cast<LayoutWidget>(UILayoutFactory::CreateLayout(CString(layout)));
        data.m_BeforeIn = [this, tag] { m_Log.push_back(tag + " before-in"); };
        data.m_AfterIn = [this, tag] { m_Log.push_back(tag + " after-in"); };
        data.m_BeforeOut = [this, tag] { m_Log.push_back(tag + " before-out"); };
        data.m_AfterOut = [this, tag] { m_Log.push_back(tag + " after-out"); };
        // Without this query the layer would count the prepared menu as empty.
        data.m_IsEmpty = [] { return false; };
        data.m_HideFlags = ContextMenuLayer::kListMenuHideFlags;
    }
    void Open() { m_Layer.OpenPreparedMenu(BaseRectangle<int> {10, 20, 300, 200}); }
    // Updates until the current record reaches `state` (or is gone, for 0).
    bool UpdateUntil(int state)
    {
        // The limit ends the wait if a clip never finishes. The state is checked before each
        // update, so a state already reached costs no update.
        for (int frame = 0; frame < 100; ++frame) {
            if (m_Layer.GetCurrentData().m_State == state)
                return true;
            m_Layer.OnUpdate(Timestep(16));
        }
        return m_Layer.GetCurrentData().m_State == state;
    }

    MessageBoxTestApplication m_Application;
    ContextMenuLayer m_Layer;
    std::vector<std::string> m_Log;
};

TEST_F(ContextMenuLayerTest, MenusOpenAndCloseOverTheirClipSets)
{
    struct Case {
        const char* m_Layout;
        int m_StateAfterOpen;
        int m_StateAfterClose;
        std::vector<std::string> m_Log;
    };
    // The log ends with 8, the list flag, in each case. "menu_in" still passes through state 3,
    // because the reversed opening clip also has an end to wait for.
    const Case cases[] = {
        {"menu_both", 1, 3, {"m before-in", "m after-in", "m before-out", "m after-out", "scene closed 8"}},
        {"menu_in", 1, 3, {"m before-in", "m after-in", "m before-out", "m after-out", "scene closed 8"}},
        // Without clips the menu opens and closes at once, and no closing
        // transition starts.
        {"menu_none", 2, 0, {"m before-in", "m after-in", "m after-out", "scene closed 8"}},
    };
    // One layer serves all the cases, so each must leave an empty record for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Layout);
        m_Log.clear();
        Prepare(c.m_Layout, "m");
        EXPECT_FALSE(m_Layer.IsPreparedMenuEmpty());
        Open();
        ASSERT_TRUE(m_Layer.IsMenuOpen());
        EXPECT_TRUE(m_Layer.IsPreparedMenuEmpty()) << "the prepared record moved to the current one";
        EXPECT_EQ(m_Layer.GetCurrentData().m_State, c.m_StateAfterOpen);
        EXPECT_EQ(m_Layer.GetOpenRectangle(), (BaseRectangle<int> {10, 20, 300, 200}));
        EXPECT_EQ(m_Layer.GetHideFlags(), 8u);
        ASSERT_TRUE(UpdateUntil(ContextMenuLayer::kStateOpen));

        m_Layer.CloseContextMenu();
        // For "menu_none" the whole close has already run inside the call, so the state is 0
        // before any update.
        EXPECT_EQ(m_Layer.GetCurrentData().m_State, c.m_StateAfterClose);
        ASSERT_TRUE(UpdateUntil(ContextMenuLayer::kStateNone));
        EXPECT_FALSE(m_Layer.IsMenuOpen());
        EXPECT_EQ(m_Layer.GetHideFlags(), 0u);
        EXPECT_EQ(m_Log, c.m_Log);
        m_Layer.CloseContextMenu();
        EXPECT_EQ(m_Log, c.m_Log) << "closing without a menu does nothing";
    }
}

TEST_F(ContextMenuLayerTest, ASecondCloseFinishesTheFirst)
{
    Prepare("menu_both", "m");
    Open();
    ASSERT_TRUE(UpdateUntil(ContextMenuLayer::kStateOpen));
    m_Layer.CloseContextMenu();
    ASSERT_EQ(m_Layer.GetCurrentData().m_State, ContextMenuLayer::kStateOut);
    // No update runs between the two closes, so the menu can only have gone through the second
    // call, not through the end of its clip.
    m_Layer.CloseContextMenu();
    EXPECT_FALSE(m_Layer.IsMenuOpen());
    EXPECT_EQ(m_Log.back(), "scene closed 8");
}

TEST_F(ContextMenuLayerTest, ANewMenuReplacesTheCurrentWithoutItsAfterOut)
{
    Prepare("menu_both", "old");
    Open();
    ASSERT_TRUE(UpdateUntil(ContextMenuLayer::kStateOpen));
    // This reference keeps the old menu alive after the layer drops it, so that its parent can
    // still be checked.
    const auto old = m_Layer.GetCurrentData().m_Menu;
    Prepare("menu_none", "new");
    Open();
    // The replaced menu gets its before-out, but neither its after-out nor the scene's close
    // handler runs, since a menu is still shown.
    EXPECT_EQ(m_Log, (std::vector<std::string> {"old before-in", "old after-in", "old before-out", "new before-in",
                                                "new after-in"}));
    EXPECT_NE(m_Layer.GetCurrentData().m_Menu, old);
    EXPECT_EQ(old->GetParent(), nullptr) << "removed with the other layout children";
    // Twenty updates outlast the four-frame closing clip, so a handler left on the old menu would
    // have had time to fire.
    for (int frame = 0; frame < 20; ++frame)
        m_Layer.OnUpdate(Timestep(16));
    EXPECT_TRUE(m_Layer.IsMenuOpen()) << "the old menu's clip does not close the new one";

    // Opening with nothing prepared only closes the current menu.
    Open();
    EXPECT_FALSE(m_Layer.IsMenuOpen());
    EXPECT_EQ(m_Log.back(), "scene closed 8");
}

TEST_F(ContextMenuLayerTest, PreparedMenuIsEmptyWithoutAMenuQueryOrEntries)
{
    EXPECT_TRUE(m_Layer.IsPreparedMenuEmpty());
    Prepare("menu_none", "m");
    // A menu without a query counts as empty, even though the menu itself is there.
    m_Layer.GetPreparedData().m_IsEmpty = nullptr;
    EXPECT_TRUE(m_Layer.IsPreparedMenuEmpty());
    m_Layer.GetPreparedData().m_IsEmpty = [] { return true; };
    EXPECT_TRUE(m_Layer.IsPreparedMenuEmpty());
    m_Layer.GetPreparedData().m_IsEmpty = [] { return false; };
    EXPECT_FALSE(m_Layer.IsPreparedMenuEmpty());
}

TEST_F(ContextMenuLayerTest, PointerEventsReachAnOpenMenuOnlyAndAPressOutsideAListClosesIt)
{
    Prepare("menu_both", "m");
    std::vector<std::pair<int, int>> asked;
    // The blocker takes x below 100 as inside and records each question, so the test can tell an
    // event that was dropped from one that was asked about.
    m_Layer.GetPreparedData().m_BlockerHitTest = [&asked](int x, int y) {
        asked.emplace_back(x, y);
        return x < 100;
    };
    Open();
    ASSERT_EQ(m_Layer.GetCurrentData().m_State, ContextMenuLayer::kStateIn);
    // While the list slides in, taps neither reach it nor pass to the lot
    // beneath it, inside or outside it.
    for (const float x : {50.0f, 150.0f}) {
        for (const int type : {EventPointerPress, EventPointerMove, EventPointerRelease, EventPointerCancel})
            EXPECT_TRUE(m_Layer.OnEvent(PointerEvent(type, x, 50.0f, 0)))
                << "taken while opening: " << type << " at " << x;
    }
    // The blocker is asked only in the open state, so the eight events above must leave no trace.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(m_Layer.GetCurrentData().m_State, ContextMenuLayer::kStateIn);

    ASSERT_TRUE(UpdateUntil(ContextMenuLayer::kStateOpen));
    // Coordinates are rounded, not cut: 49.6 becomes 50 where truncation would give 49, and 50.4
    // becomes 50.
    m_Layer.OnEvent(PointerPressEvent(49.6f, 50.4f, 0));
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>> {{50, 50}}));
    EXPECT_TRUE(m_Layer.IsMenuOpen()) << "a press inside reaches the menu";
    EXPECT_EQ(m_Layer.GetCurrentData().m_State, ContextMenuLayer::kStateOpen);

    // 150 is not below 100, so the layer starts the closing clip and keeps the press for itself.
    EXPECT_TRUE(m_Layer.OnEvent(PointerPressEvent(150.0f, 50.0f, 0))) << "a press outside is the layer's";
    EXPECT_EQ(m_Layer.GetCurrentData().m_State, ContextMenuLayer::kStateOut);
    // Sliding out, it still covers the lot.
    const size_t before = asked.size();
    // This press is dropped; unlike a second CloseContextMenu, it does not finish the closing.
    EXPECT_TRUE(m_Layer.OnEvent(PointerPressEvent(150.0f, 50.0f, 0)));
    EXPECT_EQ(asked.size(), before) << "no press while closing reaches the blocker";
}

TEST_F(ContextMenuLayerTest, AMenuWithoutABlockerLetsTheSceneHaveTapsWhileItTransitions)
{
    // Prepare sets no blocker, and that alone makes the layer return false here, so the events
    // pass on to the scene.
    Prepare("menu_both", "m");
    Open();
    ASSERT_EQ(m_Layer.GetCurrentData().m_State, ContextMenuLayer::kStateIn);
    for (const int type : {EventPointerPress, EventPointerMove, EventPointerRelease, EventPointerCancel})
        EXPECT_FALSE(m_Layer.OnEvent(PointerEvent(type, 50.0f, 50.0f, 0))) << "not while opening: " << type;
}

} // namespace
} // namespace qf::app
