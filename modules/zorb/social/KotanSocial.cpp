#include "zorb/social/KotanSocial.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/KotanUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/social/KotanEvents.h"

namespace zorb {

bool g_Initialized = false;
VNMTX_KOTANModule* g_KOTANModule = nullptr;

KotanSocial& KotanSocial::Get()
{
    static KotanSocial s_Social;
    return s_Social;
}

int KotanSocial::MTXKOTAN_Start()
{
    if (g_Initialized)
        return 0;
    g_UserInfo = KotanUserInfo();
    // The module lives as long as the process: the core's registry keeps it.
    static VNMTX_KOTANModule s_Module;
    g_KOTANModule = &s_Module;
    g_KOTANModule->m_EventCallback = &MTXKOTAN_HandleEvent;
    MTX_AddModule(g_KOTANModule);
    if (!LoadSocialCache())
        SaveSocialCache();
    FriendListDependentRequestMgr::getInstance().setEventHandler(&MTXKOTAN_HandleEvent);
    g_Initialized = true;
    ResetIsLoggingIn();
    PRINT_LOG("The social identity module started");
    return 0;
}

int KotanSocial::SearchUsersByEmail(const std::vector<std::string>& emails)
{
    return g_KOTANModule ? g_KOTANModule->SearchUsersByEmail(emails) : -1;
}

int KotanSocial::ForgotPassword(const std::string& email)
{
    return g_KOTANModule ? g_KOTANModule->ForgotPassword(email) : -1;
}

int KotanSocial::SearchUser(const std::string& text, int page)
{
    return g_KOTANModule ? g_KOTANModule->SearchUser(text, page) : -1;
}

int KotanSocial::IsUsernameAvailable(const std::string& name, const std::string& nameSpace)
{
    return g_KOTANModule ? g_KOTANModule->IsUsernameAvailable(name, nameSpace) : -1;
}

int KotanSocial::GetDocument(const std::string& documentType, const std::string& languageCode)
{
    return g_KOTANModule ? g_KOTANModule->GetDocument(documentType, languageCode) : -1;
}

int KotanSocial::GetRegisteredUsersByFacebookId(const std::vector<std::string>& facebookIds)
{
    return g_KOTANModule ? g_KOTANModule->GetRegisteredUsersByFacebookId(facebookIds) : -1;
}

int KotanSocial::GetRegisteredUsersByEmail(const std::vector<std::string>& emails)
{
    return g_KOTANModule ? g_KOTANModule->GetRegisteredUsersByEmail(emails) : -1;
}

int KotanSocial::GetUserInfo(const std::vector<std::string>& nodusIds, const std::vector<std::string>& confluoIds)
{
    return g_KOTANModule ? g_KOTANModule->GetUserInfo(nodusIds, confluoIds) : -1;
}

} // namespace zorb
