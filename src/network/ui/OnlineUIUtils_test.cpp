// The online screens' texts: the error table's rows, every id the functions
// can give exists in the published strings, and the changed-user text names
// both users.
#include "network/ui/OnlineUIUtils.h"

#include "network/live/LoginHelperBase.h"
#include "network/ui/OnlineUITestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qf::app {
namespace {

// Checks the id functions by comparing strings, then by looking up what they return, and last
// through a fake login helper. The first test only compares ids, so it creates no world; the other
// two create an OnlineUIWorld before they use StringHelper. The second gathers ids over whole enum
// ranges, so a new case in a switch is covered without a new row here.
TEST(OnlineUIUtils, ErrorTextsByErrorLoginAndScreen)
{
    struct Case {
        OnlineAction_Error m_Error;
        OnlineAction_LoginType m_Login;
        const char* m_Prompt;
        const char* m_Accounts;
    };
    // The rows cover the ways an id is chosen: no text, a text that depends on the login type, one
    // that depends on the screen, and one shared by both screens. The cast value 15 has to reach
    // the default case.
    const Case cases[] = {
        { OnlineAction_Error_None, OnlineAction_LoginType_Any, "", "" },
        { OnlineAction_Error_Disabled, OnlineAction_LoginType_Facebook, "", "" },
        { OnlineAction_Error_LoginInvalid, OnlineAction_LoginType_Facebook, "STRING_ONLINE_MSG_ERROR_UNTRUSTED",
          "STRING_ONLINE_ACCOUNTS_ERROR_UNTRUSTED" },
        { OnlineAction_Error_LoginFailed, OnlineAction_LoginType_Any, "STRING_ONLINE_MSG_ERROR_GENERIC_LOGIN",
          "STRING_ONLINE_ACCOUNTS_ERROR_GENERIC_LOGIN" },
        { OnlineAction_Error_InsufficientPermission, OnlineAction_LoginType_Any, "STRING_ONLINE_MSG_ERROR_PERMISSIONS",
          "STRING_ONLINE_ACCOUNTS_ERROR_PERMISSIONS" },
        { OnlineAction_Error_DatabaseInvalid, OnlineAction_LoginType_Any, "STRING_ONLINE_MSG_ERROR_UNKNOWN",
          "STRING_ONLINE_MSG_ERROR_UNKNOWN" },
        { OnlineAction_Error(15), OnlineAction_LoginType_Any, "STRING_ONLINE_MSG_ERROR_UNKNOWN",
          "STRING_ONLINE_MSG_ERROR_UNKNOWN" },
        { OnlineAction_Error_AmazonForbidden, OnlineAction_LoginType_Any, "STRING_ONLINE_MSG_ERROR_UNKNOWN_CLOUD",
          "STRING_ONLINE_MSG_ERROR_UNKNOWN_CLOUD" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Error);
        EXPECT_STREQ(GetErrorMessageId(c.m_Error, c.m_Login, false).c_str(), c.m_Prompt);
        EXPECT_STREQ(GetErrorMessageId(c.m_Error, c.m_Login, true).c_str(), c.m_Accounts);
    }
    // The expected id is picked by the account's own m_Trusted, so the check holds for either
    // value. Passing false for the screen shows that this error skips the screen check.
    EXPECT_STREQ(GetSpecialErrorMessageId(OnlineAction_Error_LoginNotTrusted, AccountType::GameCenter(), false).c_str(),
                 AccountType::GameCenter().m_Trusted ? "STRING_ACCOUNT_MSG_ERROR_TRUSTED"
                                                     : "STRING_ACCOUNT_MSG_ERROR_NOTTRUSTED");
    // Only the screen flag differs between these two calls. The second also needs a Facebook
    // account without m_AutoLogin, or it would give an empty id too.
    EXPECT_STREQ(GetSpecialErrorMessageId(OnlineAction_Error_LoginInvalid, AccountType::Facebook(), false).c_str(), "");
    EXPECT_STREQ(GetSpecialErrorMessageId(OnlineAction_Error_LoginInvalid, AccountType::Facebook(), true).c_str(),
                 "STRING_ACCOUNT_MSG_ERROR_INVALID");
}

TEST(OnlineUIUtils, EveryIdTheScreensAskForIsPublished)
{
    test::OnlineUIWorld world;
    // Many inputs share an id, and the set keeps each one once.
    std::set<std::string> ids;
    // The loop assumes consecutive enum values with SyncAchievements last; a type added after it
    // is covered only if this bound moves.
    for (int type = OnlineAction_Type_None; type <= OnlineAction_Type_SyncAchievements; ++type) {
        ids.insert(GetActionHeader(OnlineAction_Type(type)).c_str());
        ids.insert(GetDisabledMessageId(OnlineAction_Type(type)).c_str());
    }
    // The bound is one past Unknown, so the default case is also reached by a value that has no
    // name.
    for (int error = OnlineAction_Error_None; error <= OnlineAction_Error_Unknown + 1; ++error) {
        for (int login = OnlineAction_LoginType_None; login <= OnlineAction_LoginType_GameCenter; ++login)
            for (bool accounts : { false, true })
                ids.insert(GetErrorMessageId(OnlineAction_Error(error), OnlineAction_LoginType(login), accounts).c_str());
        for (const AccountType& account : { AccountType::Facebook(), AccountType::GameCenter() })
            for (bool accounts : { false, true })
                ids.insert(GetSpecialErrorMessageId(OnlineAction_Error(error), account, accounts).c_str());
    }
    // The empty string stands for no text, not for an id that must be published.
    ids.erase("");
    for (const std::string& id : ids) {
        String text;
        EXPECT_TRUE(StringHelper::GetInstance().GetStringIfExists(Symbol(id.c_str()), text)) << id;
    }
}

TEST(OnlineUIUtils, TheLoginErrorTextOfAHelperNamesTheChangedUsers)
{
    test::OnlineUIWorld world;
    Ref<test::FakeLoginHelper> helper = new test::FakeLoginHelper(AccountType::Facebook());
    // A new helper has no error yet, which falls to the default case and gives empty text.
    EXPECT_EQ(GetErrorMessage(*helper), L"");
    // The two names come from different places, the session data and the helper itself, so finding
    // both shows that each source was read.
    helper->GetSessionData().Set("display_name", String(L"Sam"));
    helper->m_Name = L"Robin";
    helper->SetLastError(LoginHelper_Error_UserChanged);
    const std::wstring text = GetErrorMessage(*helper);
    EXPECT_NE(text.find(L"Sam"), std::wstring::npos) << "the previous user";
    EXPECT_NE(text.find(L"Robin"), std::wstring::npos) << "the new user";
    // A brace left in the text would mean that a placeholder of the pattern was not filled.
    EXPECT_EQ(text.find(L"{"), std::wstring::npos);
    helper->SetLastError(LoginHelper_Error_Failed);
    const String failed = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_ACCOUNT_MSG_ERROR_FAILED"));
    EXPECT_EQ(GetErrorMessage(*helper), std::wstring(failed.c_str()));
}

} // namespace
} // namespace qf::app
