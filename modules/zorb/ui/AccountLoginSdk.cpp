/*
 * Passes each account request on to the switchboard under the registration owner id, and the
 * book-keeping of pending logins to the shared data manager. GetAccountLoginSdk picks the object
 * that answers at the moment of the call: the installed one, or a plain AccountLoginSdk if none is
 * set.
 */
#include "zorb/ui/AccountLoginSdk.h"

#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/social/KOTAN_DataManager.h"

namespace zorb {

namespace {

std::shared_ptr<AccountLoginSdk>& InstalledAccountLoginSdk()
{
    // Built on first use, so it does not depend on the order in which other files' statics are
    // initialised.
    static std::shared_ptr<AccountLoginSdk> sdk;
    return sdk;
}

} // namespace

int AccountLoginSdk::AuthenticateKotanUser(const std::string& email, const std::string& password)
{
    return SBAuthenticateKotanUser(email, password, kSBOwnerRegistration);
}

int AccountLoginSdk::AuthenticateNodusOnlyUser(const std::string& email, const std::string& password,
                                               const std::string& username)
{
    return SBAuthenticateNodusOnlyUser(email, password, username, kSBOwnerRegistration);
}

int AccountLoginSdk::GetAvailableUsername(const std::string& nodusId)
{
    return SBGetAvailableUsername(nodusId, kSBOwnerRegistration);
}

int AccountLoginSdk::IsUsernameAvailable(const std::string& name)
{
    return SBIsUsernameAvailable(name, kSBOwnerRegistration);
}

int AccountLoginSdk::GetDocument(const std::string& documentType)
{
    return SBGetDocument(documentType, kSBOwnerRegistration);
}

void AccountLoginSdk::RegisterRequestWithErrorCallback(int requestId, int errorEvent)
{
    KOTAN_DataManager::getSharedInstance()->registerRequestWithErrorCallback(requestId, errorEvent);
}

void AccountLoginSdk::RemovePendingRequest(int requestId)
{
    // With no data manager there is no list to remove from, so a null instance ends the call here.
    if (KOTAN_DataManager* data = KOTAN_DataManager::getSharedInstanceIfCreated())
        data->removePendingRequest(requestId);
}

void SetAccountLoginSdk(std::shared_ptr<AccountLoginSdk> sdk)
{
    InstalledAccountLoginSdk() = std::move(sdk);
}

AccountLoginSdk& GetAccountLoginSdk()
{
    static AccountLoginSdk fallback;
    // The caller gets a plain reference, not a share in ownership: a later SetAccountLoginSdk can
    // destroy the object behind it, so ask again for each use.
    const std::shared_ptr<AccountLoginSdk>& sdk = InstalledAccountLoginSdk();
    return sdk ? *sdk : fallback;
}

} // namespace zorb
