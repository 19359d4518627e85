// One social account as the account screen shows it: its icon, its state or
// user name, and an alert mark when the account needs the player.
#pragma once

#include "toolkit/UIButton.h"

#include <memory>
#include <string>

namespace qf::app {

class LoginHelperBase;

class AccountPanelButton : public UIButton {
public:
    explicit AccountPanelButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~AccountPanelButton() override;

    // While shown, an account the platform logs in by itself shows its
    // state again whenever its login was refreshed.
    void OnUpdate(const Timestep& timestep) override;

    // Remembers the helper (not owned); an account the device does not
    // support is hidden.
    void SetupInitial(LoginHelperBase* helper);
    // The state's clips and text, and the alert mark.
    void ResetPanel();
    // The account has a login error, or the suspended action waits for it.
    bool AlertForHelper() const { return AlertForHelper(m_Helper); }
    static bool AlertForHelper(const LoginHelperBase* helper);
    // The account's user name, else the one its session stored, else the
    // unknown user.
    std::wstring GetDisplayName() const;

    LoginHelperBase* GetHelper() const { return m_Helper; }

private:
    LoginHelperBase* m_Helper = nullptr;
};

} // namespace qf::app
