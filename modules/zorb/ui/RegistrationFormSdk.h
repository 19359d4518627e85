// What the registration form asks of the SDK core and the social data layer:
// the legal documents, the caller's country, the optional fields, the user
// name check, the registration itself and what follows it. The requests go
// out for the account flow's owner id (the privacy defaults for the social
// screens' one), so that their answers come back through the flow. The
// default is the SDK itself; tests install a scripted one.
#pragma once

#include "zorb/core/IdentityUserProfile.h"

#include <memory>
#include <optional>
#include <string>

namespace zorb {

class RegistrationFormSdk {
public:
    virtual ~RegistrationFormSdk() = default;

    // The requests return their request id.
    virtual int GetDocument(const std::string& documentType);
    virtual int GetIPLocation();
    virtual int GetOptionalRegistrationFields(const std::string& screenTypes);
    virtual int IsUsernameAvailable(const std::string& name);
    // `termsVersion` is never empty: the form waits for the terms first.
    virtual int RegisterKotanUser(const std::string& username, const std::string& email, const std::string& password,
                                  const std::string& birthdate, const std::string& termsVersion, bool globalOptIn);
    virtual int ChangeUserProfile(const IdentityUserProfile& profile);
    // Profile and e-mail visible to everyone.
    virtual void SetDefaultPrivacy();
    // The registration country the social data cached less than a day ago.
    virtual std::optional<std::string> RegistrationCountry();
    // The data layer's error callback of a pending request.
    virtual void RegisterPendingRequest(int requestId, int errorEvent);
    virtual void RemovePendingRequest(int requestId);
};

// The form uses `sdk` from now on (null: the SDK itself).
void SetRegistrationFormSdk(std::shared_ptr<RegistrationFormSdk> sdk);
RegistrationFormSdk& GetRegistrationFormSdk();

} // namespace zorb
