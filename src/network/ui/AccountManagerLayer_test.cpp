// The account screen: its hold on the notification queue, the first menu by
// the suspended action, the account panels' buttons by the account's state,
// the spread of those buttons, and the error menu's retry.
#include "network/ui/AccountManagerLayer.h"

#include "network/live/LoginHelperBase.h"
#include "network/live/LoginManager.h"
#include "network/social/FacebookLoginHelper.h"
#include "network/ui/AccountPanelButton.h"
#include "network/ui/OnlineUITestSupport.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationQueueTestSupport.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::OnlineUIWorld;
using test::FakeLoginHelper;
using test::ProbeAction;

// Walks one message box through the raised minimum: it is displayed, goes back to the queue when
// the account screen enters the stack, and is displayed again once the screen has left.
TEST(AccountManagerLayer, OnlyTopNotificationsShowWhileItIsInTheStack)
{
    test::DirectorApplication application;
    NotificationDirector& director = *application.m_Director;
    LayerStack stack;
    auto notices = std::make_shared<NotificationLayer>(application.m_Director, NOTIFICATION_FLAG_APP_LAYER);
    stack.Push(notices);
    // The box has normal priority, which lies below the top minimum the screen sets but not below
    // the low one it restores, so the same box can be held back and later let through.
    const auto box = std::make_shared<NotificationWidget>(nullptr, NOTIFICATION_MESSAGE_BOX,
                                                          NOTIFICATION_PRIORITY_NORMAL, 0x55);
    director.AddNotification(box);
    director.CheckForNotification(notices.get());
    ASSERT_EQ(director.GetDisplayedNotification(), box);

    auto account = std::make_shared<AccountManagerLayer>();
    // Pushing is what raises the minimum, not constructing the layer, so the box is checked as
    // displayed before this step.
    stack.Push(account);
    EXPECT_EQ(director.GetMinimumPriority(), NOTIFICATION_PRIORITY_TOP);
    EXPECT_FALSE(director.IsDisplayingNotification()) << "the pre-empting box goes back";
    // Asking again with the same notification layer shows that the box is held back by its
    // priority, and not merely taken off once.
    director.CheckForNotification(notices.get());
    EXPECT_FALSE(director.IsDisplayingNotification());

    stack.Remove(account);
    EXPECT_EQ(director.GetMinimumPriority(), NOTIFICATION_PRIORITY_LOW);
    director.CheckForNotification(notices.get());
    // Getting the same object back proves that the box waited in the queue while the screen was
    // open and was neither dropped nor replaced.
    EXPECT_EQ(director.GetDisplayedNotification(), box);
}

// Expected texts go through the same string lookup as the screen's own, so the tests name string
// ids and do not depend on the language or the wording.
std::wstring PanelText(const char* id)
{
    const String text = StringHelper::GetInstance().GetLocalizedString(Symbol(id));
    return std::wstring(text.c_str(), text.size());
}

// The labels of the panel's buttons, in order.
std::vector<std::wstring> PanelLabels(const MenuWidget& menu)
{
    // A menu without the list gives an empty result, which cannot match a row of the table below
    // because each row expects at least one button.
    std::vector<std::wstring> labels;
    // The node lookup is not const, hence the cast; nothing in the menu is changed here.
    const auto list = const_cast<MenuWidget&>(menu).GetCastNodeNoCreate<UIList>(CString("ACCOUNT_BUTTONS"));
    if (!list)
        return labels;
    for (const auto& child : list->GetChildren()) {
        const auto text = std::dynamic_pointer_cast<scene2d_new::Text>(
            LayoutWidget::FindNodeInNodeFromSymbol(Symbol("TEXT"), child));
        // A button without a text node still adds an entry, so the number and order of the labels
        // stay those of the buttons and the mismatch shows up at its own position.
        labels.emplace_back(text ? std::wstring(text->GetText().c_str()) : L"?");
    }
    return labels;
}

// Builds the panel directly for each combination of account type, switch, login and error, then
// compares the labels in order, so an extra, missing or misplaced button fails the row.
TEST(AccountManagerLayer, AnAccountsPanelOffersTheButtonsOfItsState)
{
    struct Case {
        const char* m_Name;
        bool m_GameCenter;
        bool m_Enabled;
        bool m_LoggedIn;
        bool m_AutoLoginStarted;
        LoginHelper_Error m_Error;
        std::vector<const char*> m_Labels;
    };
    // The rows differ by account type. Facebook offers enabling only while switched off and then
    // still offers login, whereas Game Center can also be disabled, keeps its open button in each
    // row and offers login only when it is on and not signing in by itself. An error on a
    // signed-in Facebook account puts login before logout, and a changed user also adds confirm at
    // the end.
    const Case cases[] = {
        { "Facebook signed in, no alert", false, true, true, false, LoginHelper_Error_None, { "STRING_LOGOUT" } },
        { "Facebook signed in with an alert", false, true, true, false, LoginHelper_Error_Invalid,
          { "STRING_LOGIN", "STRING_LOGOUT" } },
        { "Facebook signed out", false, true, false, false, LoginHelper_Error_None, { "STRING_LOGIN" } },
        { "Facebook switched off", false, false, false, false, LoginHelper_Error_None,
          { "STRING_BTN_ENABLE", "STRING_LOGIN" } },
        { "Facebook's user changed", false, true, true, false, LoginHelper_Error_UserChanged,
          { "STRING_LOGIN", "STRING_LOGOUT", "STRING_CONFIRM" } },
        { "Game Center on and signing in by itself", true, true, true, true, LoginHelper_Error_None,
          { "STRING_DISABLE", "STRING_OPEN" } },
        { "Game Center on, not started", true, true, false, false, LoginHelper_Error_None,
          { "STRING_DISABLE", "STRING_LOGIN", "STRING_OPEN" } },
        { "Game Center switched off", true, false, false, false, LoginHelper_Error_None,
          { "STRING_BTN_ENABLE", "STRING_OPEN" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A new world and helper for each row keep the switch, login and error of one case from
        // reaching the next.
        OnlineUIWorld world;
        Ref<FakeLoginHelper> helper = new FakeLoginHelper(c.m_GameCenter ? AccountType::GameCenter() : AccountType::Facebook());
        helper->SetEnabled(c.m_Enabled);
        // Checked before going on, because the labels would say nothing about the row if the
        // helper had not taken the switch.
        ASSERT_EQ(helper->IsEnabled(), c.m_Enabled);
        helper->m_LoggedIn = c.m_LoggedIn;
        helper->m_AutoLoginStarted = c.m_AutoLoginStarted;
        helper->SetLastError(c.m_Error);
        auto layer = std::make_shared<AccountManagerLayer>();
        // This layer is never pushed on a stack, so the test gives it a size itself before the
        // panel is built.
        layer->SetSize(480, 320);
        layer->SetupAccountPanel(helper.get());
        // No frame runs here, so the panel is still waiting as the next menu and is read from
        // there instead of from the current one.
        ASSERT_NE(layer->GetNextMenu(), nullptr);
        std::vector<std::wstring> expected;
        for (const char* id : c.m_Labels)
            expected.push_back(PanelText(id));
        EXPECT_EQ(PanelLabels(*layer->GetNextMenu()), expected);
        const auto account = layer->GetNextMenu()->GetCastNodeNoCreate<AccountPanelButton>(CString("ACCOUNT"));
        ASSERT_NE(account, nullptr);
        const auto alert = account->GetNode(CString("ALERT"));
        ASSERT_NE(alert, nullptr);
        // No action is suspended by this test, so the alert can come only from the helper's own
        // error: the two rows with an error show it and the others do not.
        EXPECT_EQ(alert->GetVisible(), c.m_Error != LoginHelper_Error_None);
    }
}

// Checks the gap rule on bare lists with a box of 500, without a layer or a menu, which works
// because the packing function is static and takes all it needs as arguments.
TEST(AccountManagerLayer, PanelButtonsAreSpreadWithEqualGapsWhenTheyFit)
{
    struct Case {
        const char* m_Name;
        std::vector<float> m_Widths;
        std::vector<float> m_Lefts;
    };
    // The free width is divided by the number of buttons plus one. Three of 100 leave 200, so the
    // gap is 200 / 4 = 50 and the lefts are 50, 200 and 350. Widths of 100 and 200 also leave 200,
    // giving a gap of 66.67 and a second left of 66.67 + 100 + 66.67 = 233.33. Three of 200 need
    // 600, so they are packed from 0 without gaps and the last one ends beyond the list's right
    // edge.
    const Case cases[] = {
        { "three of 100 in 500", { 100, 100, 100 }, { 50, 200, 350 } },
        { "one of 100", { 100 }, { 200 } },
        { "two of different widths", { 100, 200 }, { 200.0f / 3, 200.0f / 3 * 2 + 100 } },
        { "too wide: packed in a row", { 200, 200, 200 }, { 0, 200, 400 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        UIList list(Symbol("ROW"));
        list.SetBox(0.0f, 0.0f, 500.0f, 60.0f, false);
        std::vector<std::shared_ptr<UIListItem>> items;
        for (float width : c.m_Widths) {
            auto item = std::make_shared<UIListItem>(nullptr);
            item->SetBox(0.0f, 0.0f, width, 40.0f, false);
            list.AppendChild(item);
            items.push_back(item);
        }
        float width = 0.0f;
        float height = 0.0f;
        AccountManagerLayer::PackButtonsEvenly(list, width, height);
        for (size_t i = 0; i < items.size(); ++i) {
            // The tolerance is for gaps such as 200 / 3, which a float cannot hold exactly.
            EXPECT_NEAR(items[i]->GetLeft(), c.m_Lefts[i], 0.01f) << i;
            // Packing may move a button but must not stretch or shrink it to fill the row.
            EXPECT_NEAR(items[i]->GetRight() - items[i]->GetLeft(), c.m_Widths[i], 0.01f) << i;
        }
    }
}

class AccountScreenTest : public testing::Test {
public:
    // The screen as the stack inserts it.
    std::shared_ptr<AccountManagerLayer> Open(OnlineUIWorld& world)
    {
        // Callers that want the error menu cannot use this helper as it stands, since the action
        // has to be suspended before the layer is pushed.
        auto layer = std::make_shared<AccountManagerLayer>();
        world.m_Stack.Push(layer);
        // Entering the stack only starts the first menu's transition; the frames let it become the
        // current menu that the tests read.
        world.Frames(2, 100);
        return layer;
    }
    static bool Visible(MenuWidget& menu, const char* node)
    {
        // A missing node counts as not visible, so a false result does not tell a hidden button
        // from an absent one.
        const auto found = menu.GetNode(CString(node));
        return found && found->GetVisible();
    }
};

TEST_F(AccountScreenTest, WithoutASuspendedActionItShowsTheAccountsMenuWithoutRetry)
{
    OnlineUIWorld world;
    const auto layer = Open(world);
    ASSERT_NE(layer->GetCurrentMenu(), nullptr);
    // The reference does not keep the menu alive; it is good only while the layer holds this menu,
    // so it must not be used after a swap.
    MenuWidget& menu = *layer->GetCurrentMenu();
    EXPECT_EQ(menu.GetMenuState(), MenuWidget::MenuStateShown);
    EXPECT_FALSE(Visible(menu, "BTN_RETRY"));
    EXPECT_TRUE(Visible(menu, "BTN_BACK"));
    const auto facebook = menu.GetCastNodeNoCreate<AccountPanelButton>(CString("BTN_FACEBOOK"));
    ASSERT_NE(facebook, nullptr);
    // Compared by address: the button must point at the login manager's own helper, so that what
    // the player does on the screen reaches the account the actions use.
    EXPECT_EQ(facebook->GetHelper(), static_cast<LoginHelperBase*>(&world.m_Manager.GetLoginManager().GetFacebookHelper()));
    world.m_Stack.Remove(layer);
}

// Follows one action from its halt through suspension to a retry, with a second one failing in
// between. The first must neither finish nor lose its place, while the second must end at once.
TEST_F(AccountScreenTest, AnActionHaltedByALoginErrorIsSuspendedRetriedFromTheErrorMenuAndASecondIsCancelled)
{
    OnlineUIWorld world;
    int callbacks = 0;
    Ref<ProbeAction> action = new ProbeAction(OnlineAction_Type_CheckSave);
    world.m_Manager.RunAction(action.get(), [&callbacks](OnlineAction&) { ++callbacks; }, OnlineAction_Interactive);
    world.m_Manager.HaltWithError(action.get(), OnlineAction_Error_LoginInvalid, "test");

    auto layer = std::make_shared<AccountManagerLayer>();
    // Called before the push, because the layer picks its first menu by the suspended action when
    // it enters the stack.
    layer->SetupNewErrorHandler();
    EXPECT_EQ(world.m_Manager.GetSuspendedAction().get(), action.get());
    // Suspending empties the current slot, which is what lets the second action run further down
    // while the first one waits.
    EXPECT_EQ(world.m_Manager.GetAction(), nullptr);
    world.m_Stack.Push(layer);
    world.Frames(2, 100);
    ASSERT_NE(layer->GetCurrentMenu(), nullptr);
    MenuWidget& menu = *layer->GetCurrentMenu();
    EXPECT_TRUE(Visible(menu, "BTN_RETRY"));
    const auto title = menu.GetCastNodeNoCreate<scene2d_new::Text>(CString("TITLE"));
    ASSERT_NE(title, nullptr);
    // The error menu's title follows the suspended action: checking a save gives the cloud-save
    // header.
    EXPECT_EQ(std::wstring(title->GetText().c_str()), PanelText("STRING_ONLINE_CLOUDSAVE_HEADER"));
    const auto facebook = menu.GetCastNodeNoCreate<AccountPanelButton>(CString("BTN_FACEBOOK"));
    ASSERT_NE(facebook, nullptr);
    EXPECT_TRUE(facebook->AlertForHelper()) << "the suspended action waits for Facebook";

    // Another action halts with a login error meanwhile: cancelled at once.
    int secondCallbacks = 0;
    Ref<ProbeAction> second = new ProbeAction(OnlineAction_Type_UploadSave);
    world.m_Manager.RunAction(second.get(), [&secondCallbacks](OnlineAction&) { ++secondCallbacks; },
                              OnlineAction_Interactive);
    world.m_Manager.HaltWithError(second.get(), OnlineAction_Error_LoginFailed, "test");
    layer->SetupContinuedErrorHandler();
    // Being cancelled still counts as an end, so the second action's owner hears of it exactly
    // once.
    EXPECT_EQ(secondCallbacks, 1);
    EXPECT_EQ(second->GetResult(), OnlineAction_Result_Cancelled);
    EXPECT_EQ(world.m_Manager.GetSuspendedAction().get(), action.get()) << "the screen keeps the first";

    const auto retry = menu.GetCastNodeNoCreate<UIButton>(CString("BTN_RETRY"));
    ASSERT_NE(retry, nullptr);
    retry->OnClick();
    // The click only asks the menu to go; the retry runs when the menu has gone, so frames must
    // pass before the results are read.
    world.Frames(2, 100);
    EXPECT_EQ(action->m_Retries, 1);
    EXPECT_EQ(world.m_Manager.GetSuspendedAction(), nullptr);
    EXPECT_EQ(world.m_Manager.GetAction().get(), action.get());
    EXPECT_EQ(action->GetState(), OnlineAction_State_Running);
    // The first action is running again and has not finished, so its callback must not have been
    // called by the halt, the suspension or the retry.
    EXPECT_EQ(callbacks, 0);
    world.m_Stack.Remove(layer);
}

TEST_F(AccountScreenTest, ConfirmingAChangedUserAcceptsItAndRebuildsTheMenu)
{
    OnlineUIWorld world;
    const auto layer = Open(world);
    Ref<FakeLoginHelper> helper = new FakeLoginHelper(AccountType::Facebook());
    helper->m_LoggedIn = true;
    helper->SetLastError(LoginHelper_Error_UserChanged);
    layer->SetupAccountPanel(helper.get());
    // One frame more than for opening, since the accounts menu has to leave before the panel can
    // come in.
    world.Frames(3, 100);
    ASSERT_NE(layer->GetCurrentMenu(), nullptr);
    // Copies the shared pointer, so the old panel outlives its swap and the comparison below
    // cannot be fooled by a new menu at the same address.
    const auto panel = layer->GetCurrentMenu();
    const auto list = panel->GetCastNodeNoCreate<UIList>(CString("ACCOUNT_BUTTONS"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetChildren().size(), 3u);
    // With a changed user the buttons are login, logout and confirm, so the last of the three is
    // the one to press; the count is asserted first to keep that true.
    const auto confirm = std::dynamic_pointer_cast<UIButton>(list->GetChildren().back());
    ASSERT_NE(confirm, nullptr);
    confirm->OnClick();
    world.Frames(3, 100);
    // Accepting the new user shows as a single session update on the helper.
    EXPECT_EQ(helper->m_SessionUpdates, 1);
    EXPECT_NE(layer->GetCurrentMenu(), panel) << "rebuilt";
    EXPECT_FALSE(Visible(*layer->GetCurrentMenu(), "BTN_RETRY")) << "the accounts menu again";
    world.m_Stack.Remove(layer);
}

} // namespace
} // namespace qf::app
