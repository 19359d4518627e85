// The goal autocomplete dialog: its kind, the flat price and what a press
// does with the player's lifestyle points, the reason's cut goal id, the
// not-enough box's answers (the store detour finding the dialog again, no
// closing back to the goal's check) and the director's entry point.
#include "contextmenus/ui/AutocompleteDialog.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "game/ISceneGame.h"
#include "goals/Goal.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "toolkit/UIButton.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// SetUp writes this over the tweak, so the expected balances don't depend on the game's own price.
constexpr int kPrice = 5;

void RegisterAutocompleteTestLayout()
{
    // The static's initialiser runs once per process, so the layouts are loaded a single time
    // although SetUp calls this for each test.
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        serialization::Object button = db.AddLayout("test_autocomplete_button");
        button.Set("widget_class", "UIButton");
        db.AddEntity(button, "AMOUNT", db.MakeText("", "")).Set("visible", true);
        serialization::Object dialog = db.AddLayout(AutocompleteDialog::kLayout);
        dialog.Set("widget_class", "AutocompleteDialog");
        dialog.Set("default_size", db.MakeSize(200, 100));
        // The names must match those AppendChild looks for, or the dialog would keep no buttons.
        // Both use the same button layout, whose AMOUNT text Setup fills on BTN_USE only.
        for (const char* name : { "BTN_USE", "BTN_CLOSE" })
            db.AddEntity(dialog, name, db.MakeSubLayout("test_autocomplete_button")).Set("visible", true);
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "autocomplete_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// The goals: which are held, and whose check was shown again.
class AutocompleteGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return false; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    // Clearing m_Held makes the goal look gone while its id stays the same, which is how the table
    // below tests a goal that has left the list.
    bool HasGoal(const Symbol& goal) const override { return m_Held && goal == m_Goal; }
    void ShowActiveGoal(const Symbol& goal) override { m_Shown.push_back(goal.c_str()); }
    Symbol m_Goal;
    bool m_Held = true;
    std::vector<std::string> m_Shown;
};

// Records the completed events and supplies the goal keeper that the dialog reaches through the
// engine's scene.
class AutocompleteScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    void CompleteEvent(const Symbol& event, ZebObject* zeb) override
    {
        m_Completed.push_back(event.c_str());
        // Checked inside the fake, so each completion in these tests also confirms that no object
        // is passed with the event.
        EXPECT_EQ(zeb, nullptr);
    }
    AutocompleteGoals m_Goals;
    std::vector<std::string> m_Completed;
};

// The store remembers the callback it runs when the player leaves it.
class AutocompleteApplication final : public MessageBoxTestApplication {
public:
    void CreateMTXBuyLayer(const CString& storeName, std::function<void()> callback, const Symbol&) override
    {
        m_Pages.push_back(storeName.c_str());
        // Kept and not run at once, so a test decides when the player leaves the store and can run
        // the callback a second time.
        m_StoreClosed = std::move(callback);
    }
    std::vector<std::string> m_Pages;
    std::function<void()> m_StoreClosed;
};

class AutocompleteDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAutocompleteTestLayout();
        // GetQueued finds the director through the application, so each test hands over a fresh
        // one with nothing queued from the test before.
        m_Director = m_Application.SetNotificationDirector(std::make_shared<NotificationDirector>());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        // The tweak is a static shared by the whole process; its value is kept here for TearDown
        // to put back.
        m_SavedPrice = Tweaks::TWEAK_GOAL_AUTOCOMPLETE;
        Tweaks::TWEAK_GOAL_AUTOCOMPLETE = kPrice;
        m_Goal.m_ID = Symbol("GOAL_AUTOCOMPLETE_TEST");
        // The keeper compares against this id, so it must equal the id of the goal that Open
        // queues; otherwise a press would find the goal not held.
        m_Scene.m_Goals.m_Goal = m_Goal.m_ID;
        InstallAutocompleteDialogBuilder();
    }
    void TearDown() override
    {
        // The builder is installed on the class, not on this test's director, so an empty one is
        // put in its place to keep it from reaching later tests.
        NotificationDirector::InstallAutocompleteDialogBuilder({});
        Tweaks::TWEAK_GOAL_AUTOCOMPLETE = m_SavedPrice;
        // m_Scene is declared after m_Engine and so is destroyed before it; clearing the pointer
        // stops the engine from holding a destroyed scene.
        m_Engine.SetSceneGame(nullptr);
    }
    // The dialog the director queued for the goal, on the screen.
    std::shared_ptr<AutocompleteDialog> Open()
    {
        // Goes through the installed builder, so each test that opens a dialog also covers
        // BuildAutocompleteDialog and Setup.
        m_Director->AddAutocompleteDialog(&m_Goal);
        const auto dialog = AutocompleteDialog::GetQueued();
        // The test makes the displaying call itself, in place of waiting for the director to bring
        // the dialog up.
        if (dialog)
            dialog->NotificationDisplaying();
        return dialog;
    }
    // Runs the click handlers directly, without any touch input. The ASSERT leaves only this
    // function, so a missing button is reported while the calling test goes on.
    static void Press(AutocompleteDialog& dialog, const char* name)
    {
        const auto button = dialog.GetCastNodeNoCreate<UIButton>(CString(name));
        ASSERT_TRUE(button);
        for (const auto& handler : button->GetHandlers())
            if (handler.m_Event == UIButton::ButtonEventClick)
                handler.m_Handler(button.get(), 0);
    }
    std::vector<std::shared_ptr<MessageBoxDialog>> Boxes() const
    {
        std::vector<std::shared_ptr<MessageBoxDialog>> boxes;
        // The autocomplete dialog sits in the same queue, so the cast picks out just the message
        // boxes. After a press that was short of points the queue holds both, and this returns
        // one.
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (const auto box = std::dynamic_pointer_cast<MessageBoxDialog>(queued))
                boxes.push_back(box);
        return boxes;
    }

    AutocompleteApplication m_Application;
    std::shared_ptr<NotificationDirector> m_Director;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit {});
    AutocompleteScene m_Scene;
    Goal m_Goal;
    int m_SavedPrice = 0;
};

TEST_F(AutocompleteDialogTest, IsALowPriorityUniqueProgressDialogShowingTheFlatPrice)
{
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetNotificationType(), NOTIFICATION_PROGRESS);
    EXPECT_EQ(dialog->GetPriority(), NOTIFICATION_PRIORITY_LOW);
    // The literal pins the combined value of the five flags the constructor passes, so adding,
    // dropping or renumbering one shows up here.
    EXPECT_EQ(dialog->GetFlags(), 0x25A);
    const auto use = dialog->GetCastNodeNoCreate<UIButton>(CString("BTN_USE"));
    ASSERT_TRUE(use);
    const auto amount = use->GetCastNodeNoCreate<scene2d_new::Text>(CString("AMOUNT"));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->GetText(), StringHelper::GetInstance().IntToString(kPrice, Symbol("STRING_NUMBER_FORMAT")));
}

// A press pays the flat price when the balance covers it and completes the
// goal; short, it charges nothing, hides the dialog and asks about the store;
// a goal gone from the list does nothing.
TEST_F(AutocompleteDialogTest, UsePaysThePriceOnlyWhenCoveredAndOnlyForAHeldGoal)
{
    struct Case {
        const char* m_Name;
        int m_Balance;
        bool m_Held;
        int m_BalanceAfter;
        bool m_Completed;
        size_t m_Boxes;
        bool m_Visible;
    };
    // With the price at 5, a balance of 5 ends at 0 and 12 ends at 7; 4 is short and stays 4; the
    // goal that has gone leaves 12 untouched. Only the short case hides the dialog, because only
    // that path calls SetVisible(false).
    const Case cases[] = {
        { "exactly the price", kPrice, true, 0, true, 0, true },
        { "more than the price", 12, true, 12 - kPrice, true, 0, true },
        { "one short", kPrice - 1, true, kPrice - 1, false, 1, false },
        { "the goal has gone", 12, false, 12, false, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The short case leaves its hidden dialog and its box queued. Without this, the next case
        // could find that old dialog and count that old box.
        m_Director->RemoveAllNotifications();
        m_Scene.m_Completed.clear();
        m_Scene.m_Goals.m_Held = c.m_Held;
        // The save is shared by all the cases, so the balance is moved by the difference: the
        // second case starts from 0 and adds 12, the third starts from 7 and takes 3 to reach 4.
        m_Save->AdjustLifestylePointsNoTelemetry(c.m_Balance - m_Save->GetLifestylePoints());
        // This pointer keeps the dialog alive after a paid press closes it, so its visibility can
        // still be read below.
        const auto dialog = Open();
        ASSERT_TRUE(dialog);
        Press(*dialog, "BTN_USE");
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_BalanceAfter);
        EXPECT_EQ(m_Scene.m_Completed,
                  c.m_Completed ? std::vector<std::string> { "GOAL_AUTOCOMPLETE_TEST" } : std::vector<std::string> {});
        EXPECT_EQ(Boxes().size(), c.m_Boxes);
        EXPECT_EQ(dialog->GetVisible(), c.m_Visible);
    }
}

TEST_F(AutocompleteDialogTest, TheReasonKeepsTheLastSixteenCharactersOfTheGoalId)
{
    struct Case {
        const char* m_Goal;
        std::wstring m_Reason;
    };
    const Case cases[] = {
        { "GOAL_SHORT", L"GQC:GOAL_SHORT" },
        // Sixteen characters: kept whole.
        { "GOAL_SIXTEEN_CHR", L"GQC:GOAL_SIXTEEN_CHR" },
        // Twenty: the first four go.
        { "GOAL_TWENTY_CHARS_XY", L"GQC:_TWENTY_CHARS_XY" },
    };
    // Sixteen is the boundary: the cut needs a size above 16, so 17 characters is the shortest id
    // that loses one.
    for (const Case& c : cases)
        EXPECT_EQ(AutocompleteDialog::QuickCompleteReason(Symbol(c.m_Goal)), c.m_Reason) << c.m_Goal;
}

// Short of points: yes opens the store, and leaving it shows the dialog
// again (nothing once the dialog has left the queue); no closes it and
// shows the goal's check again.
TEST_F(AutocompleteDialogTest, TheStoreComesBackToTheDialogAndNoShowsTheGoalAgain)
{
    // Brings the balance to exactly 0, below the price, so both presses in this test take the
    // short path.
    m_Save->AdjustLifestylePointsNoTelemetry(-m_Save->GetLifestylePoints());
    auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "BTN_USE");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_YES"));
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Baby Build Progress" }));
    // The dialog stays hidden while the store is open; only the store's callback shows it again.
    EXPECT_FALSE(dialog->GetVisible());
    ASSERT_TRUE(m_Application.m_StoreClosed);
    m_Application.m_StoreClosed();
    EXPECT_TRUE(dialog->GetVisible());
    // Once the dialog has left the queue the callback reaches nothing.
    dialog->SetVisible(false);
    // The local pointer still holds the dialog, hidden just above, so a callback that wrongly
    // reached it would make it visible and fail the check below.
    m_Director->RemoveAllNotifications();
    m_Application.m_StoreClosed();
    EXPECT_FALSE(dialog->GetVisible());

    // The first dialog has left the queue, so a new one is opened for the other answer. Nothing
    // was charged, so the balance is still 0.
    dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "BTN_USE");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_NO"));
    // Exactly one entry also shows that the yes answer and the store detour did not bring up the
    // goal's check.
    EXPECT_EQ(m_Scene.m_Goals.m_Shown, (std::vector<std::string> { "GOAL_AUTOCOMPLETE_TEST" }));
}

} // namespace
} // namespace qf::app
