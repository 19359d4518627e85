// The online screens' choice of texts by action type and error.
#include "network/ui/OnlineUIUtils.h"

#include "network/live/LoginHelperBase.h"
#include "qf/Format.h"
#include "qf/serialization/Object.h"
#include "ui/StringHelper.h"

namespace qf::app {

// Chooses string ids from switches over an action type or an error, and turns ids into localised
// text only for a login helper's error. The id functions keep no state and look nothing up, so
// they can be called in any order, and the caller resolves the Symbol they return.
// GetErrorMessageId covers the general texts, while GetSpecialErrorMessageId adds a text that
// depends on the account. GetErrorMessage goes further and returns finished wide text, through
// LocalisedText or by filling a pattern with two user names.
Symbol GetActionHeader(OnlineAction_Type type)
{
    switch (type) {
    case OnlineAction_Type_FacebookLogin:
        return Symbol("STRING_ONLINE_HEADER_LOGIN");
    case OnlineAction_Type_CheckSave:
        return Symbol("STRING_ONLINE_CLOUDSAVE_HEADER");
    case OnlineAction_Type_UploadSave:
        return Symbol("STRING_ONLINE_HEADER_UPLOAD_SAVE");
    case OnlineAction_Type_DownloadSave:
        return Symbol("STRING_ONLINE_DOWNLOAD_HEADER");
    case OnlineAction_Type_UpdateLeaderboard:
        return Symbol("STRING_ONLINE_HEADER_PARTYBOAT");
    case OnlineAction_Type_UploadScreenshot:
        return Symbol("STRING_ONLINE_HEADER_SCREENSHOT");
    case OnlineAction_Type_Tweet:
        return Symbol("STRING_ONLINE_HEADER_TWEET");
    case OnlineAction_Type_FacebookPost:
        return Symbol("STRING_ONLINE_HEADER_FACEBOOKPOST");
    case OnlineAction_Type_SendFacebookInvite:
        return Symbol("STRING_ONLINE_HEADER_INVITE");
    default:
        return Symbol();
    }
}

// Unlike the header, this has no empty result: a type without a case of its own, even one that has
// no header, gets the generic text.
Symbol GetDisabledMessageId(OnlineAction_Type type)
{
    switch (type) {
    case OnlineAction_Type_UpdateLeaderboard:
        return Symbol("STRING_ONLINE_MSG_DISABLED_PARTYBOAT");
    case OnlineAction_Type_CheckSave:
        return Symbol("STRING_ONLINE_MSG_DISABLED_CLOUDSAVE");
    default:
        return Symbol("STRING_ONLINE_MSG_DISABLED_GENERIC");
    }
}

// The screen flag changes the id only for login and permission errors; the other errors give one
// id for both screens. The login type matters only for LoginFailed and LoginInvalid.
Symbol GetErrorMessageId(OnlineAction_Error error, OnlineAction_LoginType loginType, bool forAccounts)
{
    switch (error) {
    case OnlineAction_Error_None:
    case OnlineAction_Error_Disabled:
        return Symbol();
    case OnlineAction_Error_LoginFailed:
    case OnlineAction_Error_LoginInvalid:
        // A failed or invalid Facebook login shares its text with LoginNotTrusted. For the prompt,
        // LoginInvalid gives STRING_ONLINE_MSG_ERROR_UNTRUSTED with Facebook, but
        // STRING_ONLINE_MSG_ERROR_GENERIC_LOGIN with another login type.
        if (loginType == OnlineAction_LoginType_Facebook)
            return Symbol(forAccounts ? "STRING_ONLINE_ACCOUNTS_ERROR_UNTRUSTED" : "STRING_ONLINE_MSG_ERROR_UNTRUSTED");
        return Symbol(forAccounts ? "STRING_ONLINE_ACCOUNTS_ERROR_GENERIC_LOGIN"
                                  : "STRING_ONLINE_MSG_ERROR_GENERIC_LOGIN");
    case OnlineAction_Error_LoginNotTrusted:
        return Symbol(forAccounts ? "STRING_ONLINE_ACCOUNTS_ERROR_UNTRUSTED" : "STRING_ONLINE_MSG_ERROR_UNTRUSTED");
    case OnlineAction_Error_InsufficientPermission:
        return Symbol(forAccounts ? "STRING_ONLINE_ACCOUNTS_ERROR_PERMISSIONS"
                                  : "STRING_ONLINE_MSG_ERROR_PERMISSIONS");
    case OnlineAction_Error_FileTransferCorrupt:
        return Symbol("STRING_ONLINE_MSG_ERROR_FILE_TRANSER_CORRUPT");
    case OnlineAction_Error_NimboxConnectionFailed:
    case OnlineAction_Error_AmazonConnectionFailed:
        return Symbol("STRING_ONLINE_MSG_ERROR_CONNECTION");
    case OnlineAction_Error_AmazonForbidden:
    case OnlineAction_Error_Unknown_Cloud:
        return Symbol("STRING_ONLINE_MSG_ERROR_UNKNOWN_CLOUD");
    case OnlineAction_Error_FacebookFailed:
        return Symbol("STRING_ONLINE_MSG_ERROR_FACEBOOK");
    case OnlineAction_Error_TwitterFailed:
        return Symbol("STRING_ONLINE_MSG_ERROR_TWITTER");
    default:
        // DatabaseInvalid, Unknown and any value past the last error.
        return Symbol("STRING_ONLINE_MSG_ERROR_UNKNOWN");
    }
}

// The order of the tests matters: LoginNotTrusted is answered before the check of the account and
// the screen, so it gives a text on the prompt as well.
Symbol GetSpecialErrorMessageId(OnlineAction_Error error, const AccountType& account, bool forAccounts)
{
    if (error == OnlineAction_Error_LoginNotTrusted)
        return Symbol(account.m_Trusted ? "STRING_ACCOUNT_MSG_ERROR_TRUSTED" : "STRING_ACCOUNT_MSG_ERROR_NOTTRUSTED");
    // From here on only the account screen gets a text, and only for an account without
    // m_AutoLogin. There LoginInvalid and InsufficientPermission have one, while LoginFailed ends
    // in the empty symbol.
    if (account.m_AutoLogin || !forAccounts)
        return Symbol();
    if (error == OnlineAction_Error_LoginInvalid)
        return Symbol("STRING_ACCOUNT_MSG_ERROR_INVALID");
    if (error == OnlineAction_Error_InsufficientPermission)
        return Symbol("STRING_ACCOUNT_MSG_ERROR_PERMISSIONS");
    return Symbol();
}

namespace {

// Copies by pointer and length, so the result owns its characters and outlives the local String.
std::wstring LocalisedText(const char* id)
{
    const String text = StringHelper::GetInstance().GetLocalizedString(Symbol(id));
    return std::wstring(text.c_str(), text.size());
}

} // namespace

std::wstring GetErrorMessage(LoginHelperBase& helper)
{
    switch (helper.GetError()) {
    case LoginHelper_Error_Cancelled:
        return LocalisedText("STRING_ACCOUNT_MSG_ERROR_CANCELLED");
    case LoginHelper_Error_Incomplete:
        return LocalisedText("STRING_ACCOUNT_MSG_ERROR_INCOMPLETE");
    case LoginHelper_Error_Failed:
        return LocalisedText("STRING_ACCOUNT_MSG_ERROR_FAILED");
    case LoginHelper_Error_Invalid:
        return LocalisedText("STRING_ACCOUNT_MSG_ERROR_INVALID");
    case LoginHelper_Error_UserChanged: {
        // The previous user, as the session stored him, and the new one.
        const String pattern = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_ACCOUNT_MSG_ERROR_USERCHANGED"));
        // The empty String is the fallback for a session without a stored name.
        const String previous = helper.GetSessionData().Get<String>("display_name", String());
        const std::wstring current = helper.GetDisplayName();
        // The previous user is the first argument and the new one the second; the localised
        // patterns depend on this order, and swapping them would name the users the wrong way
        // round.
        const String text = Format(pattern, previous, String(current.c_str()));
        return std::wstring(text.c_str(), text.size());
    }
    default:
        return std::wstring();
    }
}

} // namespace qf::app
