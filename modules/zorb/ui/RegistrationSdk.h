// What the account screens ask of the SDK core: the login's state, the
// server's login switch, the network, telemetry and the account requests,
// each started for the account flow's owner id so that its events come back
// to the flow. The default is the SDK itself; tests install a scripted one.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zorb {

class RegistrationSdk {
public:
    virtual ~RegistrationSdk() = default;

    virtual bool IsLoggedIn();
    virtual bool IsConnectedToNetwork();
    // The server switched logging in off.
    virtual bool IsLoginDisabled();
    virtual void CancelNetworkRequest(int requestId);
    // Telemetry with two typed values, dated now.
    virtual void LogEvent(int event, int keyType1, const std::string& value1, int keyType2,
                          const std::string& value2);
    // The requests below return their request id.
    virtual int GetRegistrationMessages(const std::string& messageTypes);
    virtual int GetRegisteredUsersByEmail(const std::vector<std::string>& emails);
    virtual int ForgotPassword(const std::string& email);
};

// The account screens use `sdk` from now on (null: the SDK itself).
void SetRegistrationSdk(std::shared_ptr<RegistrationSdk> sdk);
RegistrationSdk& GetRegistrationSdk();

} // namespace zorb
