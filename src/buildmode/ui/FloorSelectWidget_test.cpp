// The floor selector over a scripted scene: when it shows, the storey text,
// which buttons show or work while build mode disables the selector, the
// storey changes with the floor-change goal check, and a scene without a
// world.
#include "buildmode/ui/FloorSelectWidget.h"

#include "LayoutFactoryTestSupport.h"
#include "TestAppEngine.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectRecord.h"
#include "symbols/SymbolConstants.h"
#include "worldgrid/Tile.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace qf::app {
namespace {

// Records the goal types checked for completion.
class FloorGoals final : public IGoalKeeper {
public:
    // The interface demands these four methods; they give fixed answers, and the tests look only
    // at the recorded type checks.
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    // Each call is appended, so a test can check both how often goals were checked and for which
    // type.
    void CheckGoalTypeAutoComplete(GoalType type) override { m_Checked.push_back(type); }

    std::vector<GoalType> m_Checked;
};

// A scene whose world has `m_Storeys` storeys (none: no world).
class FloorScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // Hands out a goal keeper whatever the storeys, so an empty record means that the widget
    // itself held back the check.
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    std::optional<int32_t> GetViewedFloor() const override
    {
        return m_Storeys > 0 ? std::optional<int32_t>(m_Floor) : std::nullopt;
    }
    // Three storeys give a top of 2. Without the lower bound a scene with no storeys would give
    // -1, and std::clamp below must not get an upper limit under its lower one.
    int32_t GetViewedTopFloor() const override { return std::max(m_Storeys - 1, 0); }
    // Both steps go through SetViewedFloor and its clamp: up from storey 2 of 0 to 2 asks for 3
    // and stays at 2.
    void ViewFloorAbove() override { SetViewedFloor(m_Floor + 1); }
    void ViewFloorBelow() override { SetViewedFloor(m_Floor - 1); }
    void SetViewedFloor(int32_t storey) override { m_Floor = std::clamp(storey, 0, GetViewedTopFloor()); }
    bool ViewedHouseHasRooms() const override { return m_HasRooms; }
    bool IsBuildModeActive() const override { return m_BuildMode; }

    int32_t m_Storeys = 2;
    int32_t m_Floor = 0;
    bool m_HasRooms = true;
    bool m_BuildMode = false;
    FloorGoals m_Goals;
};

// Gives each test a scripted scene and a layout that holds the nodes the selector looks up by
// name. The scene is plain data, so a test changes its fields and then creates or refreshes a
// widget.
class FloorSelect : public testing::Test {
protected:
    void SetUp() override
    {
        // The static initialiser runs the lambda once in the process; later tests use the layouts
        // it registered.
        static const bool s_Registered = [] {
            scene2d_new::layouts::LayoutTestLayouts db;
            serialization::Object button = db.AddLayout("floor_test_button");
            button.Set("widget_class", "UIButton");
            db.AddEntity(button, "FACE", db.MakeFillRect()).Set("visible", true);
            serialization::Object selector = db.AddLayout("floor_test_select");
            // The class name must match a key in m_Application's table, which says how to create
            // the widget.
            selector.Set("widget_class", "FloorSelectWidget");
            // These are the names that Init and Refresh use; with another name the widget would
            // not find its button.
            for (const char* name : {"BTN_UP", "BTN_DOWN", "BTN_TOGGLE"})
                db.AddEntity(selector, name, db.MakeSubLayout("floor_test_button")).Set("visible", true);
            db.AddEntity(selector, "TEXT", db.MakeText("FONT_TEST", "STRING_NUMBER_FORMAT")).Set("visible", true);
            RegisterTestLayouts(scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "floor_select.sb"));
            return true;
        }();
        (void)s_Registered;
        m_Engine.SetSceneGame(&m_Scene);
        // The flag is static and shared by all selectors, so a value left by one test would reach
        // the next. It is cleared before and after each test.
        FloorSelectWidget::s_FloorSelectDisabled = false;
    }
    void TearDown() override { FloorSelectWidget::s_FloorSelectDisabled = false; }

    // The widget already shows the scene's state when it is returned, so the scene has to be
    // scripted before the call.
    std::shared_ptr<FloorSelectWidget> Make()
    {
        auto widget = UILayoutFactory::CreateLayoutOfType<FloorSelectWidget>(CString("floor_test_select"));
        EXPECT_TRUE(widget);
        return widget;
    }
    // A node that is missing counts as not shown.
    static bool Shown(FloorSelectWidget& widget, const char* name)
    {
        const auto node = widget.GetNode(CString(name));
        return node && node->GetVisible();
    }
    static bool ToggleWorks(FloorSelectWidget& widget)
    {
        const auto toggle = widget.GetCastNodeNoCreate<UIButton>(CString("BTN_TOGGLE"));
        return toggle && toggle->IsEnabled();
    }
    // A missing text node gives an empty string, so the comparison with the expected storey fails
    // instead of crashing.
    static String Text(FloorSelectWidget& widget)
    {
        const auto text = widget.GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT"));
        return text ? text->GetText() : String();
    }
    // Builds the expected text with the formatter and format that the widget uses, so the tests do
    // not depend on how a number is written.
    static String StoreyText(int storey)
    {
        return StringHelper::GetInstance().IntToString(storey, SYMBOL_STRING_NUMBER_FORMAT);
    }

    LayoutFactoryTestApplication m_Application{{
        {"FloorSelectWidget", &UILayoutFactory::CreateWidgetOfType<FloorSelectWidget>},
        {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
    }};
    TestAppEngine m_Engine;
    FloorScene m_Scene;
};

TEST_F(FloorSelect, ShowsWithStoreysInBuildModeOrWithRooms)
{
    struct Case {
        const char* m_What;
        int32_t m_Storeys;
        bool m_HasRooms;
        bool m_BuildMode;
        bool m_Visible;
    };
    // The one-storey rows stay hidden with rooms and in build mode alike. With more storeys either
    // rooms or build mode is enough, and the third row has neither.
    const Case cases[] = {
        {"one storey", 1, true, false, false},
        {"one storey in build mode", 1, true, true, false},
        {"storeys without rooms", 2, false, false, false},
        {"storeys without rooms in build mode", 2, false, true, true},
        {"storeys with rooms", 3, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        m_Scene.m_Storeys = c.m_Storeys;
        m_Scene.m_HasRooms = c.m_HasRooms;
        m_Scene.m_BuildMode = c.m_BuildMode;
        // A new widget for each row, so the visibility comes from its creation and needs no
        // refresh event.
        const auto widget = Make();
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->GetVisible(), c.m_Visible);
    }
}

TEST_F(FloorSelect, ButtonsFollowTheStoreyAndTheDisabledFlag)
{
    struct Case {
        const char* m_What;
        int32_t m_Floor;
        bool m_Disabled;
        bool m_Up;
        bool m_Down;
        bool m_Toggle;
    };
    const Case cases[] = {
        {"ground floor", 0, false, true, false, true},
        {"middle storey", 1, false, true, true, true},
        {"top storey", 2, false, false, true, true},
        {"middle storey, disabled", 1, true, false, false, false},
    };
    // Three storeys make 0 the ground, 1 the middle and 2 the top. One widget serves all rows, so
    // a button hidden in one row must come back in the next where it applies.
    m_Scene.m_Storeys = 3;
    const auto widget = Make();
    ASSERT_TRUE(widget);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // The storey is changed behind the widget's back; nothing on screen follows until the
        // refresh event below.
        m_Scene.m_Floor = c.m_Floor;
        FloorSelectWidget::s_FloorSelectDisabled = c.m_Disabled;
        // Build mode tells the selector through a refresh event.
        EXPECT_FALSE(widget->OnEvent(RefreshEvent(0)));
        EXPECT_EQ(Shown(*widget, "BTN_UP"), c.m_Up);
        EXPECT_EQ(Shown(*widget, "BTN_DOWN"), c.m_Down);
        EXPECT_EQ(ToggleWorks(*widget), c.m_Toggle);
        // The storey shows counted from 1, also while disabled.
        EXPECT_EQ(Text(*widget), StoreyText(c.m_Floor + 1));
    }
}

TEST_F(FloorSelect, ChangesOfStoreyCheckTheFloorGoalsAndRefresh)
{
    m_Scene.m_Storeys = 3;
    const auto widget = Make();
    ASSERT_TRUE(widget);
    struct Step {
        const char* m_What;
        void (FloorSelectWidget::*m_Press)();
        int32_t m_Floor;
    };
    // The steps build on each other from storey 0: 1, 2, 2, 0, 0, 1, 0. Two of them press against
    // a limit, where the storey stays.
    const Step steps[] = {
        {"up", &FloorSelectWidget::GoUp, 1},
        {"toggle goes on up", &FloorSelectWidget::ToggleFloor, 2},
        {"up at the top stays", &FloorSelectWidget::GoUp, 2},
        {"toggle at the top wraps to the ground", &FloorSelectWidget::ToggleFloor, 0},
        {"down at the ground stays", &FloorSelectWidget::GoDown, 0},
        {"toggle", &FloorSelectWidget::ToggleFloor, 1},
        {"down", &FloorSelectWidget::GoDown, 0},
    };
    // Each press must add exactly one goal check, including the presses that leave the storey
    // unchanged.
    size_t checks = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_What);
        (widget.get()->*step.m_Press)();
        EXPECT_EQ(m_Scene.m_Floor, step.m_Floor);
        ++checks;
        ASSERT_EQ(m_Scene.m_Goals.m_Checked.size(), checks);
        EXPECT_EQ(m_Scene.m_Goals.m_Checked.back(), GoalType::ChangeFloor);
        EXPECT_EQ(Text(*widget), StoreyText(step.m_Floor + 1));
        // The top storey is 2, so the up button shows on 0 and 1.
        EXPECT_EQ(Shown(*widget, "BTN_UP"), step.m_Floor < 2);
    }
}

TEST_F(FloorSelect, DoesNothingWithoutAWorldOrAScene)
{
    m_Scene.m_Storeys = 2;
    const auto widget = Make();
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->GetVisible());
    // Takes the world away while the scene stays. The widget was visible before, and the check
    // below shows that it keeps that state, because Refresh returns before it touches anything.
    m_Scene.m_Storeys = 0;
    widget->GoUp();
    widget->ToggleFloor();
    widget->OnEvent(RefreshEvent(0));
    EXPECT_TRUE(m_Scene.m_Goals.m_Checked.empty());
    EXPECT_TRUE(widget->GetVisible());
    // Now the scene itself is gone, the other way in which SceneWithWorld gives null.
    m_Engine.SetSceneGame(nullptr);
    widget->GoDown();
    EXPECT_TRUE(m_Scene.m_Goals.m_Checked.empty());
}

} // namespace
} // namespace qf::app
