// The account screen's menus, their transitions and its button handlers.
#include "network/ui/AccountManagerLayer.h"

#include "game/IGameApplication.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginHelperBase.h"
#include "network/live/LoginManager.h"
#include "network/social/FacebookLoginHelper.h"
#include "network/social/GameCenterLoginHelper.h"
#include "network/ui/AccountPanelButton.h"
#include "network/ui/OnlineUIUtils.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Event.h"
#include "qf/Log.h"
#include "qf/Platform.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"
#include "ui/StringHelper.h"

#include <cstring>
#include <vector>

namespace qf::app {

namespace {

constexpr const char* kMainLayout = "_account_manager_main";
constexpr const char* kPanelLayout = "account_manager_login_logout";
constexpr const char* kGreenButton = "account_manager_btn_green";
constexpr const char* kRedButton = "account_manager_btn_red";

// Null when there is no application or it has no director, so callers must check the result before
// each use.
NotificationDirector* Director()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

void SetMinimumNotificationPriority(NotificationPriority priority)
{
    if (NotificationDirector* director = Director())
        director->SetMinimumPriority(priority);
}

// A null menu counts as not moving. Shown and hidden both give false, so callers that care which
// of the two it is must look at the state themselves.
bool IsTransitioning(const MenuWidget* menu)
{
    return menu && (menu->GetMenuState() == MenuWidget::MenuStateTransitionIn ||
                    menu->GetMenuState() == MenuWidget::MenuStateTransitionOut);
}

LiveOnlineManager* Manager()
{
    return LiveOnlineManager::GetInstalled();
}

// A borrowed pointer, null without a manager or a suspended action. Code that resumes the action
// takes its own Ref instead, since resuming may drop the manager's.
OnlineAction* SuspendedAction()
{
    LiveOnlineManager* manager = Manager();
    return manager ? manager->GetSuspendedAction().get() : nullptr;
}

// Decides which sub-layouts OverrideEntity turns into AccountPanelButton. The widget class must be
// UIButton in every case; after that either the layout name or the node name is enough.
bool IsAccountButtonEntity(const scene2d_new::layouts::SubLayoutEntity& entity)
{
    if (entity.m_WidgetClass != "UIButton")
        return false;
    const std::string_view layout(entity.m_LayoutName.data(), entity.m_LayoutName.size());
    if (layout == "account_manager_account_button" || layout == "account_manager_account_panel")
        return true;
    // Menus whose account buttons are their own sub-layouts name them by
    // node.
    const Symbol id(entity.GetIdentifier());
    return id == Symbol("BTN_FACEBOOK") || id == Symbol("BTN_GAMECENTER") || id == Symbol("ACCOUNT");
}

} // namespace

// Starts with an empty, invisible menu as the current one, so the first real menu comes in through
// the same swap in UpdateTransitions as later ones.
AccountManagerLayer::AccountManagerLayer()
    : LayoutLayer("AccountManagerLayer"), m_CurrentMenu(std::make_shared<MenuWidget>())
{
    m_CurrentMenu->SetVisible(false);
}

AccountManagerLayer::~AccountManagerLayer()
{
    // A function still waiting for the menu to hide is dropped without being run; it captures this
    // layer by plain pointer and must not outlive it.
    m_PendingFunction = nullptr;
    m_NextMenu.reset();
    m_CurrentMenu.reset();
}

// Only adds the layer; its first menu is built when the insert event reaches OnEvent. Returns
// null, with nothing created, if there is no game layer.
std::shared_ptr<AccountManagerLayer> AccountManagerLayer::ShowAccountManager()
{
    GameLayer* game = GameLayer::GetInstance();
    if (!game)
        return nullptr;
    auto layer = std::make_shared<AccountManagerLayer>();
    game->AddMenuLayer(layer);
    return layer;
}

bool AccountManagerLayer::OnEvent(const Event& event)
{
    if (event.m_Type == EventLayerInsert) {
        // While the layer is inserted only top priority notifications meet the minimum. Removal
        // sets the minimum to low and does not bring back whatever value was there before.
        SetMinimumNotificationPriority(NOTIFICATION_PRIORITY_TOP);
        // SetupNewErrorHandler and SetupContinuedErrorHandler set m_SetUp themselves, so an insert
        // event that comes after them does not build a second menu over their work.
        if (!m_SetUp)
            Setup();
    } else if (event.m_Type == EventLayerRemove) {
        SetMinimumNotificationPriority(NOTIFICATION_PRIORITY_LOW);
    } else if (event.m_Type == EventPointerPress || event.m_Type == EventPointerMove) {
        // Presses and moves don't reach the widgets while the menu slides in or out, so a button
        // can't be pressed twice during its own transition. Otherwise they are reported as handled
        // whatever the layout answers, which keeps them from layers below.
        if (IsTransitioning(m_CurrentMenu.get()))
            return false;
        LayoutLayer::OnEvent(event);
        return true;
    }
    return LayoutLayer::OnEvent(event);
}

bool AccountManagerLayer::OnUpdate(const Timestep& timestep)
{
    // The result is kept in a local because UpdateTransitions may end in RemoveFromGameLayer,
    // after which members must not be read.
    const bool handled = LayoutLayer::OnUpdate(timestep);
    // May remove this layer from the game layer: nothing of it is touched
    // after.
    UpdateTransitions();
    return handled;
}

// An empty result means no override. The menu test comes before the button test and only holds
// while BuildMenu has m_BuildingLayout set, so the same layout name met at another time gives no
// MenuWidget.
LayoutLayer::WidgetPtr AccountManagerLayer::OverrideEntity(const EntityPtr& entity)
{
    const auto* subLayout = dynamic_cast<const scene2d_new::layouts::SubLayoutEntity*>(entity.get());
    if (!subLayout)
        return {};
    if (m_BuildingLayout && subLayout->m_LayoutName == m_BuildingLayout)
        return std::make_shared<MenuWidget>(entity);
    if (IsAccountButtonEntity(*subLayout))
        return std::make_shared<AccountPanelButton>(entity);
    return {};
}

// Sets m_BuildingLayout just for the span of CreateLayoutChild, so that OverrideEntity makes the
// root of this layout a MenuWidget. Without that the cast below fails, an error is logged and null
// is returned; callers then leave the present menu in place.
std::shared_ptr<MenuWidget> AccountManagerLayer::BuildMenu(const char* layout)
{
    m_BuildingLayout = layout;
    const WidgetPtr root = CreateLayoutChild(CString(layout));
    m_BuildingLayout = nullptr;
    std::shared_ptr<MenuWidget> menu = std::dynamic_pointer_cast<MenuWidget>(root);
    if (!menu) {
        log::error.GetStream() << "AccountManagerLayer: the layout \"" << layout << "\" gives no menu\n";
        return nullptr;
    }
    menu->Init();
    return menu;
}

// Picks the menu from the manager's state at the time of the call: the error menu while an action
// is suspended, else the accounts menu. It is run again after each account change and by the
// panel's back button, so a player who came from an error returns to that error.
void AccountManagerLayer::Setup()
{
    if (SuspendedAction())
        SetupErrorHandler();
    else
        SetupAccountMenu();
    m_SetUp = true;
}

void AccountManagerLayer::SetupNewErrorHandler()
{
    m_SetUp = true;
    LiveOnlineManager* manager = Manager();
    // Suspending has to come before SetupErrorHandler, which looks only at the suspended action.
    // With no running action to suspend and none suspended earlier, the accounts menu comes up
    // instead.
    if (manager && manager->GetAction())
        manager->SuspendAction(manager->GetAction().get());
    SetupErrorHandler();
}

void AccountManagerLayer::SetupContinuedErrorHandler()
{
    m_SetUp = true;
    LiveOnlineManager* manager = Manager();
    if (manager && manager->GetAction())
        manager->CancelAndInvokeCallback(manager->GetAction().get());
}

void AccountManagerLayer::SetupAccountMenu()
{
    LiveOnlineManager* manager = Manager();
    if (manager)
        manager->GetLoginManager().Enable(true);
    const std::shared_ptr<MenuWidget> menu = BuildMenu(kMainLayout);
    if (!menu)
        return;
    menu->SetStringID("TITLE", Symbol("STRING_ACCOUNTS"));
    menu->SetMethodForButton(
        "BTN_BACK", [this](const UIButton*, uint32_t) { OnBackPressed(); }, Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    // The accounts menu and the error menu share one layout. There is nothing to retry here, so
    // the button is hidden.
    menu->SetNodeVisibility("BTN_RETRY", false);
    if (manager) {
        SetupAccountButton(*menu, "BTN_FACEBOOK", &manager->GetLoginManager().GetFacebookHelper());
        SetupAccountButton(*menu, "BTN_GAMECENTER", &manager->GetLoginManager().GetGameCenterHelper());
    }
    menu->SetStringID("TEXT", Symbol("STRING_ONLINE_MSG_ACCOUNTS"));
    SetNextMenu(menu, "accounts menu");
}

void AccountManagerLayer::SetupErrorHandler()
{
    LiveOnlineManager* manager = Manager();
    OnlineAction* action = SuspendedAction();
    // Falls back to the accounts menu when there is no error to show. SetupAccountMenu never calls
    // back into this method, so the two can't loop.
    if (!manager || !action) {
        SetupAccountMenu();
        return;
    }
    manager->GetLoginManager().Enable(true);
    const std::shared_ptr<MenuWidget> menu = BuildMenu(kMainLayout);
    if (!menu)
        return;
    menu->SetStringID("TITLE", GetActionHeader(action->GetType()));
    // Back means cancel here, unlike in the accounts menu: the suspended action must be ended and
    // its callback run, or it would stay suspended after the screen closed.
    menu->SetMethodForButton(
        "BTN_BACK", [this](const UIButton*, uint32_t) { OnCancelPressed(); }, Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    menu->SetMethodForButton(
        "BTN_RETRY", [this](const UIButton*, uint32_t) { OnRetryPressed(); }, Symbol(SOUND_UI_GENERIC_SELECTITEM));
    SetupAccountButton(*menu, "BTN_FACEBOOK", &manager->GetLoginManager().GetFacebookHelper());
    SetupAccountButton(*menu, "BTN_GAMECENTER", &manager->GetLoginManager().GetGameCenterHelper());
    const std::shared_ptr<UIButton> retry = menu->GetCastNodeNoCreate<UIButton>(CString("BTN_RETRY"));
    // An action stopped because online play is disabled is shown as a choice, not a failure: the
    // general accounts text and a continue label replace the error message and the retry label.
    // The button still runs OnRetryPressed in both cases.
    const bool disabled = action->GetError() == OnlineAction_Error_Disabled;
    menu->SetStringID("TEXT", disabled ? Symbol("STRING_ONLINE_MSG_ACCOUNTS")
                                       : GetErrorMessageId(action->GetError(), action->GetLoginType(), true));
    if (retry)
        retry->SetStringID("TEXT", Symbol(disabled ? "STRING_CONFIRM_CONTINUE" : "STRING_ONLINE_BTN_RETRY"));
    SetNextMenu(menu, "error menu");
}

// A layout without the node is accepted and simply gets no button. The click handler keeps the
// plain helper pointer, so the helper must outlive the menu.
void AccountManagerLayer::SetupAccountButton(MenuWidget& menu, const char* node, LoginHelperBase* helper)
{
    const std::shared_ptr<AccountPanelButton> button = menu.GetCastNodeNoCreate<AccountPanelButton>(CString(node));
    if (!button)
        return;
    button->SetInputEnabled(true);
    button->SetupInitial(helper);
    button->ResetPanel();
    menu.SetMethodForButton(
        button, [this, helper](const UIButton*, uint32_t) { SetupAccountPanel(helper); },
        Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

// Builds the panel for one account from the helper's state at this moment. Nothing here follows
// later changes, so handlers that alter the helper call Setup afterwards to build a fresh menu.
// The helper pointer is captured by every button and must outlive the panel.
void AccountManagerLayer::SetupAccountPanel(LoginHelperBase* helper)
{
    if (!helper)
        return;
    const std::shared_ptr<MenuWidget> menu = BuildMenu(kPanelLayout);
    if (!menu)
        return;
    menu->SetMethodForButton(
        "BTN_BACK", [this](const UIButton*, uint32_t) { Setup(); }, Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    std::shared_ptr<AccountPanelButton> shown;
    if ((shown = menu->GetCastNodeNoCreate<AccountPanelButton>(CString("ACCOUNT")))) {
        shown->SetupInitial(helper);
        shown->ResetPanel();
    }
    const AccountType& account = helper->GetAccount();
    menu->SetStringID("TITLE", account.m_NameStringId);

    const auto list = std::make_shared<UIList>(Symbol("ACCOUNT_BUTTONS"));
    list->SetPackFunction(&AccountManagerLayer::PackButtonsEvenly);
    if (const std::shared_ptr<Scrollable> area = menu->GetCastNodeNoCreate<Scrollable>(CString("BUTTONS"))) {
        // The list takes the scroll area's size with its origin at zero, since it becomes the
        // area's child. PackButtonsEvenly spreads the buttons over this box, so it must be set
        // before packing.
        list->SetBox(0.0f, 0.0f, area->GetRight() - area->GetLeft(), area->GetBottom() - area->GetTop(), false);
        area->SetScrolledNode(list);
    } else {
        menu->AppendChild(list);
    }

    // The tests below are independent, so several buttons can appear, in this order. An enabled
    // auto-login account whose login has not started gets disable and login, plus open where
    // multitasking is supported. An account without auto-login that is enabled and logged out gets
    // login alone; logged in with an alert, it gets both login and logout.
    const bool alert = AccountPanelButton::AlertForHelper(helper);
    const bool enabled = helper->IsEnabled();
    const bool autoLogin = account.m_AutoLogin;
    if (!enabled)
        CreateAccountListButton(*list, Symbol("STRING_BTN_ENABLE"), kGreenButton,
                                [this, helper] { OnAccountSetEnabledPressed(helper, true); });
    if (enabled && autoLogin)
        CreateAccountListButton(*list, Symbol("STRING_DISABLE"), kRedButton,
                                [this, helper] { OnAccountSetEnabledPressed(helper, false); });
    if (!autoLogin && (!helper->IsLoggedIn() || alert))
        CreateAccountListButton(*list, Symbol("STRING_LOGIN"), kGreenButton,
                                [this, helper] { OnAccountActionPressed(helper, true); });
    // For an auto-login account the login button goes through SetEnabled(true) although the helper
    // is already enabled; OnAccountActionPressed serves only the Facebook login type.
    if (autoLogin && enabled && !helper->IsAutoLoginStarted())
        CreateAccountListButton(*list, Symbol("STRING_LOGIN"), kGreenButton,
                                [this, helper] { OnAccountSetEnabledPressed(helper, true); });
    if (!autoLogin && helper->IsLoggedIn())
        CreateAccountListButton(*list, Symbol("STRING_LOGOUT"), kRedButton,
                                [this, helper] { OnAccountActionPressed(helper, false); });
    if (autoLogin && Platform::IsMultitaskingSupported())
        CreateAccountListButton(*list, Symbol("STRING_OPEN"), kGreenButton,
                                [this, helper] { OnAccountOpenUrlPressed(helper); });
    if (helper->GetError() == LoginHelper_Error_UserChanged)
        CreateAccountListButton(*list, Symbol("STRING_CONFIRM"), kGreenButton,
                                [this, helper] { OnAccountConfirmPressed(helper); });

    // TEXT1 takes the first message that applies: the special one for the suspended action's
    // error, then the helper's own error, then the generic failure if the action failed to log in
    // and this account has an alert, and last the plain accounts text. An empty Symbol means there
    // is no special message.
    const OnlineAction* suspended = SuspendedAction();
    const OnlineAction_Error error = suspended ? suspended->GetError() : OnlineAction_Error_None;
    const Symbol special = GetSpecialErrorMessageId(error, account, alert);
    if (special != Symbol())
        menu->SetStringID("TEXT1", special);
    else if (helper->GetError() != LoginHelper_Error_None)
        menu->SetStringValue("TEXT1", String(GetErrorMessage(*helper).c_str()));
    else if (error == OnlineAction_Error_LoginFailed && alert)
        menu->SetStringID("TEXT1", Symbol("STRING_ACCOUNT_MSG_ERROR_FAILED_GENERIC"));
    else
        menu->SetStringID("TEXT1", Symbol("STRING_ONLINE_MSG_ACCOUNTS"));
    if (account.m_LoginMessageId != Symbol())
        menu->SetStringID("TEXT2", account.m_LoginMessageId);
    else
        menu->SetNodeVisibility("TEXT2", false);
    SetNextMenu(menu, account.m_Id == Symbol("facebook") ? "Facebook panel" : "Game Center panel");
}

// Adds nothing if the layout can't be created. The click function is moved into the item's
// handler, which owns it from then on; an empty function makes a button that does nothing.
void AccountManagerLayer::CreateAccountListButton(UIList& list, const Symbol& label, const char* layout, Function click)
{
    const std::shared_ptr<UIListItem> item = UILayoutFactory::CreateLayoutOfType<UIListItem>(CString(layout));
    if (!item)
        return;
    item->SetHandler(
        this, [click = std::move(click)](const UIButton*, uint32_t) {
            if (click)
                click();
        },
        UIButton::ButtonEventClick);
    item->SetStringID("TEXT", label);
    item->SetPressingAnimations(Symbol(IDLE), Symbol(IDLE), Symbol(PRESSING), Symbol(PRESSING));
    list.AddListItem(item);
}

// Places the items with equal gaps before, between and after them. Three items 60 wide in an area
// 300 wide leave 120, shared by four gaps of 30, so they start at 30, 120 and 210 from the left
// edge. Each item is stretched to the area's height.
void AccountManagerLayer::PackButtonsEvenly(UIList& list, float& width, float& height)
{
    const float areaLeft = list.GetLeft();
    const float areaTop = list.GetTop();
    const float areaWidth = list.GetRight() - list.GetLeft();
    const float areaHeight = list.GetBottom() - list.GetTop();
    float sum = 0.0f;
    std::vector<NodePtr> items;
    for (const NodePtr& child : list.GetChildren()) {
        sum += child->GetRight() - child->GetLeft();
        items.push_back(child);
    }
    // Items wider than the area together would give a negative gap and overlap, so they are packed
    // side by side instead.
    if (sum > areaWidth) {
        UIList::PackHorizontally(list, width, height, UIList::PackCentre);
        return;
    }
    width = areaWidth;
    height = areaHeight;
    // The added one counts the gap after the last item and also keeps an empty list from dividing
    // by zero.
    const float gap = (areaWidth - sum) / float(items.size() + 1);
    float x = areaLeft + gap;
    for (const NodePtr& item : items) {
        const float itemWidth = item->GetRight() - item->GetLeft();
        item->SetBox(x, areaTop, itemWidth, areaHeight, true);
        x += itemWidth + gap;
    }
}

// Runs the function once the current menu is hidden: at once if it already is or there is none,
// else from a later UpdateTransitions. There is room for one function, so a second call before
// then replaces the first. The function may remove this layer, so callers should do nothing after
// this call.
void AccountManagerLayer::TransitionOut(Function function)
{
    if (!m_CurrentMenu || m_CurrentMenu->GetMenuState() == MenuWidget::MenuStateHidden) {
        if (function)
            function();
        return;
    }
    m_CurrentMenu->TransitionOut();
    m_PendingFunction = std::move(function);
}

// Called on each update and moves at most one step. A waiting next menu goes first, and every path
// through that branch returns, so a pending function runs only when no next menu is waiting.
void AccountManagerLayer::UpdateTransitions()
{
    if (m_NextMenu) {
        // While a notification is on display the next menu stays in m_NextMenu and is tried again
        // on the next update.
        if (NotificationDirector* director = Director(); director && director->IsDisplayingNotification())
            return;
        if (m_CurrentMenu) {
            const int32_t state = m_CurrentMenu->GetMenuState();
            if (IsTransitioning(m_CurrentMenu.get()))
                return;
            // A shown menu is sent out first. The following updates return while it is in
            // transition, and the swap happens once it is hidden.
            if (state == MenuWidget::MenuStateShown) {
                m_CurrentMenu->TransitionOut();
                return;
            }
        }
        // The new menu is sized to the layer before it is added. ClearScene must come before
        // AddLayoutChild, or it would take out the new menu along with the old one.
        m_NextMenu->SetBox(0.0f, 0.0f, float(GetWidth()), float(GetHeight()), true);
        ClearScene();
        AddLayoutChild(m_NextMenu);
        m_CurrentMenu = std::move(m_NextMenu);
        m_NextMenu.reset();
        if (m_CurrentMenu->GetMenuState() != MenuWidget::MenuStateShown &&
            !m_CurrentMenu->DisplayWithoutTransitionIn())
            m_CurrentMenu->TransitionIn();
        // For scripted runs: which menu came up.
        log::info.GetStream() << "AccountManagerLayer: the " << m_NextMenuName << " comes in\n";
        return;
    }
    if (m_PendingFunction && m_CurrentMenu && m_CurrentMenu->GetMenuState() == MenuWidget::MenuStateHidden) {
        // Moved to a local and cleared before the call. The function may call TransitionOut and
        // store a new one, which clearing afterwards would wipe, or it may remove the layer, and
        // then m_PendingFunction must not be touched.
        const Function pending = std::move(m_PendingFunction);
        m_PendingFunction = nullptr;
        pending();
    }
}

// Removal may drop the last reference to this layer, so this has to be the final step of whatever
// calls it.
void AccountManagerLayer::RemoveFromGameLayer()
{
    log::info.GetStream() << "AccountManagerLayer: closed\n";
    if (GameLayer* game = GameLayer::GetInstance())
        game->RemoveMenuLayer(this);
}

void AccountManagerLayer::OnBackPressed()
{
    // Drops a menu still waiting to come in. Left in place, it would be shown before the closing
    // function got its turn in UpdateTransitions. Retry and cancel do the same.
    m_NextMenu.reset();
    TransitionOut([this] { RemoveFromGameLayer(); });
}

void AccountManagerLayer::OnRetryPressed()
{
    m_NextMenu.reset();
    TransitionOut([this] {
        LiveOnlineManager* manager = Manager();
        // The action is looked up when the menu has gone, not at the press, as it may have ended
        // in between. The Ref keeps it alive through both calls, and it is resumed first so that
        // Retry works on a running action, not a suspended one.
        if (const Ref<OnlineAction> action = manager ? manager->GetSuspendedAction() : nullptr) {
            manager->ResumeAction(action.get());
            manager->Retry(action.get());
        }
        RemoveFromGameLayer();
    });
}

void AccountManagerLayer::OnCancelPressed()
{
    m_NextMenu.reset();
    TransitionOut([this] {
        LiveOnlineManager* manager = Manager();
        // Same order as for a retry: resume, then cancel, which tells the action's owner through
        // its callback. Without a suspended action the screen just closes.
        if (const Ref<OnlineAction> action = manager ? manager->GetSuspendedAction() : nullptr) {
            manager->ResumeAction(action.get());
            manager->CancelAndInvokeCallback(action.get());
        }
        RemoveFromGameLayer();
    });
}

void AccountManagerLayer::OnAccountSetEnabledPressed(LoginHelperBase* helper, bool enable)
{
    // The state changes at the press and the menu is rebuilt only after this one has hidden, so
    // the new menu shows the new state.
    helper->SetEnabled(enable);
    TransitionOut([this] { Setup(); });
}

void AccountManagerLayer::OnAccountActionPressed(LoginHelperBase* helper, bool login)
{
    // Other login types have no login or logout action to run here, so the press leaves the panel
    // as it is.
    if (helper->GetLoginType() != OnlineAction_LoginType_Facebook)
        return;
    TransitionOut([this, login] {
        LiveOnlineManager* manager = Manager();
        if (!manager)
            return;
        // Rebuilt with the accounts' new states once the action has ended,
        // unless the screen has gone by then.
        const OnlineActionCallback rebuild = [this, alive = std::weak_ptr<bool>(m_Alive)](OnlineAction&) {
            if (!alive.expired())
                Setup();
        };
        if (login)
            manager->FacebookLogin(rebuild, OnlineAction_InteractionMode_Interactive);
        else
            manager->FacebookLogout(rebuild, OnlineAction_InteractionMode_Interactive);
    });
}

void AccountManagerLayer::OnAccountOpenUrlPressed(LoginHelperBase* helper)
{
    helper->OpenOutsideURL();
    TransitionOut([this] { Setup(); });
}

void AccountManagerLayer::OnAccountConfirmPressed(LoginHelperBase* helper)
{
    helper->UpdateSession();
    TransitionOut([this] { Setup(); });
}

} // namespace qf::app
