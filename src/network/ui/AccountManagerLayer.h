// The account screen: the social accounts the online actions log in with,
// switched on and off, logged in and out, and the place where a login error
// that stopped an action is fixed. It shows one menu at a time (the accounts
// menu, the error menu or one account's panel) and swaps them with their
// transitions; while it is in the layer stack only the most urgent
// notifications show above it.
#pragma once

#include "toolkit/LayoutLayer.h"

#include <functional>
#include <memory>

namespace qf::app {

class AccountPanelButton;
class LoginHelperBase;
class MenuWidget;
class UIList;

class AccountManagerLayer : public LayoutLayer {
public:
    using Function = std::function<void()>;

    AccountManagerLayer();
    ~AccountManagerLayer() override;

    // Entering the stack raises the notification queue's minimum priority to
    // the top one and chooses the first menu; leaving lowers it again.
    // Presses and moves wait while a menu comes in or goes out.
    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    // The menu layouts' roots become menus, their account buttons account
    // panel buttons.
    WidgetPtr OverrideEntity(const EntityPtr& entity) override;

    // A new screen as a menu of the live game layer; empty without one.
    static std::shared_ptr<AccountManagerLayer> ShowAccountManager();

    // The error menu for a suspended action, else the accounts menu.
    void Setup();
    void SetupAccountMenu();
    void SetupErrorHandler();
    void SetupAccountPanel(LoginHelperBase* helper);
    // For an action that halted with a login error: suspended while the
    // screen is open.
    void SetupNewErrorHandler();
    // Another action halted while the screen is open: it is cancelled, the
    // screen keeps the first.
    void SetupContinuedErrorHandler();

    void OnBackPressed();
    void OnRetryPressed();
    void OnCancelPressed();
    void OnAccountSetEnabledPressed(LoginHelperBase* helper, bool enable);
    void OnAccountActionPressed(LoginHelperBase* helper, bool login);
    void OnAccountOpenUrlPressed(LoginHelperBase* helper);
    void OnAccountConfirmPressed(LoginHelperBase* helper);

    // Runs the function once the current menu has gone.
    void TransitionOut(Function function);
    void UpdateTransitions();
    void CreateAccountListButton(UIList& list, const Symbol& label, const char* layout, Function click);
    void SetupAccountButton(MenuWidget& menu, const char* node, LoginHelperBase* helper);
    // The panel list's packing: buttons spread with equal gaps at both ends
    // when they fit, else packed in a row.
    static void PackButtonsEvenly(UIList& list, float& width, float& height);

    const std::shared_ptr<MenuWidget>& GetCurrentMenu() const { return m_CurrentMenu; }
    const std::shared_ptr<MenuWidget>& GetNextMenu() const { return m_NextMenu; }
    bool IsSetUp() const { return m_SetUp; }

private:
    // Builds the menu layout with its root as a menu; empty when it cannot.
    std::shared_ptr<MenuWidget> BuildMenu(const char* layout);
    void SetNextMenu(const std::shared_ptr<MenuWidget>& menu, const char* name)
    {
        m_NextMenu = menu;
        m_NextMenuName = name;
    }
    void RemoveFromGameLayer();

    bool m_SetUp = false;
    std::shared_ptr<MenuWidget> m_CurrentMenu;
    std::shared_ptr<MenuWidget> m_NextMenu;
    Function m_PendingFunction;
    // The menu layout being built, whose root becomes the menu.
    const char* m_BuildingLayout = nullptr;
    // What the log calls the next menu.
    const char* m_NextMenuName = "";
    // Expires with the layer, for callbacks that may come after it.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace qf::app
