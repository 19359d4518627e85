// The account button's state, texts and alert mark.
#include "network/ui/AccountPanelButton.h"

#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginHelperBase.h"
#include "qf/serialization/Object.h"
#include "toolkit/Thumbnail.h"
#include "ui/StringHelper.h"

namespace qf::app {

AccountPanelButton::AccountPanelButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
    // Input is off from the start, so the button serves as a plain display until its owner turns
    // input on.
    SetInputEnabled(false);
}

AccountPanelButton::~AccountPanelButton() = default;

void AccountPanelButton::SetupInitial(LoginHelperBase* helper)
{
    // The helper is stored before the support check, so a hidden button still returns it from
    // GetHelper. Nothing here shows the button again after it was hidden.
    m_Helper = helper;
    if (!m_Helper || !m_Helper->IsSupported()) {
        SetVisible(false);
        return;
    }
    if (const std::shared_ptr<Thumbnail> icon = GetCastNodeNoCreate<Thumbnail>(CString("ICON"))) {
        const std::string path = "icon_accounts/" + m_Helper->GetAccount().m_IconName + ".tif";
        icon->SetIcon(CString(path.c_str()));
    }
}

void AccountPanelButton::ResetPanel()
{
    if (!m_Helper)
        return;
    // The inactive clip is the default; only an enabled, logged-in account whose session says it
    // is connected gets the idle one. A session without that entry counts as not connected, though
    // the user name is still shown.
    Symbol clip("INACTIVE");
    if (!m_Helper->IsEnabled()) {
        SetStringID("TEXT", Symbol("STRING_ACCOUNT_DISABLED"));
    } else if (!m_Helper->IsLoggedIn()) {
        SetStringID("TEXT", Symbol("STRING_ACCOUNT_NOTSIGNEDIN"));
    } else {
        if (m_Helper->GetSessionData().Get("connected", false))
            clip = Symbol(IDLE);
        const std::wstring name = GetDisplayName();
        SetStringValue("TEXT", String(name.c_str()));
    }
    // Both states get the same clip, so the look tells the account's state and does not change
    // when the pointer leaves the button.
    SetStateAnimation(ButtonStateIdle, clip.GetSymbol());
    SetStateAnimation(ButtonStateNotInside, clip.GetSymbol());
    SetNodeVisibility("ALERT", AlertForHelper());
}

bool AccountPanelButton::AlertForHelper(const LoginHelperBase* helper)
{
    if (!helper)
        return false;
    // The helper's own error is enough and needs no manager. Otherwise the suspended action must
    // use this login type and have one of the errors below; one suspended for LoginFailed, for
    // example, raises no alert by itself.
    if (helper->GetError() != LoginHelper_Error_None)
        return true;
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    const OnlineAction* suspended = manager ? manager->GetSuspendedAction().get() : nullptr;
    if (!suspended || !helper->MatchesLoginType(suspended->GetLoginType()))
        return false;
    switch (suspended->GetError()) {
    case OnlineAction_Error_LoginInvalid:
    case OnlineAction_Error_InsufficientPermission:
        return true;
    case OnlineAction_Error_LoginNotTrusted:
        return helper->IsTrusted();
    default:
        return false;
    }
}

std::wstring AccountPanelButton::GetDisplayName() const
{
    if (!m_Helper)
        return std::wstring();
    std::wstring name = m_Helper->GetDisplayName();
    if (name.empty()) {
        const String stored = m_Helper->GetSessionData().Get<String>("display_name", String());
        name.assign(stored.c_str(), stored.size());
    }
    if (name.empty()) {
        const String unknown = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_UNKNOWN_USER"));
        name.assign(unknown.c_str(), unknown.size());
    }
    return name;
}

// The refresh question comes last in the condition, so it is not asked for a hidden button or an
// account without automatic login.
void AccountPanelButton::OnUpdate(const Timestep& timestep)
{
    UIButton::OnUpdate(timestep);
    if (m_Helper && GetVisible() && m_Helper->GetAccount().m_AutoLogin && m_Helper->AutoLoginRefreshed())
        ResetPanel();
}

} // namespace qf::app
