// What sign-in and account set-up ask of the SDK core: the two logins, the
// user-name suggestions and checks, the licence text, and the data layer's
// book-keeping of a pending login. Each request is started for the account
// flow's owner id so that its events come back to the flow. The default is
// the SDK itself; tests install a scripted one.
#pragma once

#include <memory>
#include <string>

namespace zorb {

class AccountLoginSdk {
public:
    virtual ~AccountLoginSdk() = default;

    // The requests below return their request id.
    virtual int AuthenticateKotanUser(const std::string& email, const std::string& password);
    virtual int AuthenticateNodusOnlyUser(const std::string& email, const std::string& password,
                                          const std::string& username);
    // Empty `nodusId`: asked without an id.
    virtual int GetAvailableUsername(const std::string& nodusId);
    virtual int IsUsernameAvailable(const std::string& name);
    virtual int GetDocument(const std::string& documentType);
    // The data layer's list of pending requests with their error event.
    virtual void RegisterRequestWithErrorCallback(int requestId, int errorEvent);
    virtual void RemovePendingRequest(int requestId);
};

// Sign-in and set-up use `sdk` from now on (null: the SDK itself).
void SetAccountLoginSdk(std::shared_ptr<AccountLoginSdk> sdk);
AccountLoginSdk& GetAccountLoginSdk();

} // namespace zorb
