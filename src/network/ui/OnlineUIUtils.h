// The string ids the online screens show for an action and its error: the
// headers, the texts of the prompts and of the account screen. An empty
// symbol means that there is no text.
#pragma once

#include "network/OnlineAction.h"
#include "symbols/ZebSymbol.h"

#include <string>

namespace qf::app {

class LoginHelperBase;
struct AccountType;

Symbol GetActionHeader(OnlineAction_Type type);
Symbol GetDisabledMessageId(OnlineAction_Type type);
// The prompt's text for the error, or the account screen's (`forAccounts`).
Symbol GetErrorMessageId(OnlineAction_Error error, OnlineAction_LoginType loginType, bool forAccounts);
// The account panel's own text for an error of the suspended action.
Symbol GetSpecialErrorMessageId(OnlineAction_Error error, const AccountType& account, bool forAccounts);
// The localised text of the helper's last login error; the changed-user text
// names the previous and the new user.
std::wstring GetErrorMessage(LoginHelperBase& helper);

} // namespace qf::app
