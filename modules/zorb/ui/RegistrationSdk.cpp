/*
 * Forwards the account screens' questions and requests to the SDK's own functions, one call each,
 * and holds the object through which the screens reach them. Requests that take an owner pass
 * kSBOwnerRegistration, and their ids go back to the caller unchanged. An installed object
 * replaces this route; without one, a plain RegistrationSdk answers.
 */
#include "zorb/ui/RegistrationSdk.h"

#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/core/TelemetryRecording.h"

#include <ctime>

namespace zorb {

namespace {

std::shared_ptr<RegistrationSdk>& InstalledRegistrationSdk()
{
    // Made at first use, so installing works even while other files' statics are still being
    // initialised.
    static std::shared_ptr<RegistrationSdk> sdk;
    return sdk;
}

} // namespace

bool RegistrationSdk::IsLoggedIn()
{
    return SBIsLoggedIn();
}

bool RegistrationSdk::IsConnectedToNetwork()
{
    return SBIsConnectedToNetwork();
}

bool RegistrationSdk::IsLoginDisabled()
{
    return IsVeloraLoginDisabled();
}

void RegistrationSdk::CancelNetworkRequest(int requestId)
{
    SBCancelNetworkRequest(requestId);
}

void RegistrationSdk::LogEvent(int event, int keyType1, const std::string& value1, int keyType2,
                               const std::string& value2)
{
    LogVNServer(event, keyType1, value1, keyType2, value2, static_cast<double>(std::time(nullptr)));
}

int RegistrationSdk::GetRegistrationMessages(const std::string& messageTypes)
{
    return SBGetRegistrationMessages(messageTypes, kSBOwnerRegistration);
}

int RegistrationSdk::GetRegisteredUsersByEmail(const std::vector<std::string>& emails)
{
    return SBGetRegisteredUsersByEmail(emails, kSBOwnerRegistration);
}

int RegistrationSdk::ForgotPassword(const std::string& email)
{
    return SBForgotPassword(email, kSBOwnerRegistration);
}

void SetRegistrationSdk(std::shared_ptr<RegistrationSdk> sdk)
{
    InstalledRegistrationSdk() = std::move(sdk);
}

// The reference does not keep an installed object alive: a later SetRegistrationSdk drops the
// holder's share of it. Fetch it anew for each use.
RegistrationSdk& GetRegistrationSdk()
{
    static RegistrationSdk fallback;
    const std::shared_ptr<RegistrationSdk>& sdk = InstalledRegistrationSdk();
    return sdk ? *sdk : fallback;
}

} // namespace zorb
