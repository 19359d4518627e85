/*
 * Turns the registration form's requests into switchboard calls and hands the country and the
 * tracking of pending requests to the social data layer. Callers fetch the object through
 * GetRegistrationFormSdk(), which looks at the installed pointer each time and uses a plain
 * default object when it is null. SetRegistrationFormSdk() replaces that pointer, so the change
 * applies from the next fetch.
 */
#include "zorb/ui/RegistrationFormSdk.h"

#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/social/VNMTX_KOTANData.h"

namespace zorb {

namespace {

// Profile and e-mail seen by everyone.
constexpr int kRegistrationFormEveryone = 4;

// Being local to the function, the pointer is created on first use, so it can be set at any point
// of start-up.
std::shared_ptr<RegistrationFormSdk>& InstalledRegistrationFormSdk()
{
    static std::shared_ptr<RegistrationFormSdk> sdk;
    return sdk;
}

} // namespace

int RegistrationFormSdk::GetDocument(const std::string& documentType)
{
    return SBGetDocument(documentType, kSBOwnerRegistration);
}

int RegistrationFormSdk::GetIPLocation()
{
    return SBGetIPLocation(kSBOwnerRegistration);
}

int RegistrationFormSdk::GetOptionalRegistrationFields(const std::string& screenTypes)
{
    return SBGetOptionalRegistrationFields(screenTypes, kSBOwnerRegistration);
}

int RegistrationFormSdk::IsUsernameAvailable(const std::string& name)
{
    return SBIsUsernameAvailable(name, kSBOwnerRegistration);
}

int RegistrationFormSdk::RegisterKotanUser(const std::string& username, const std::string& email,
                                           const std::string& password, const std::string& birthdate,
                                           const std::string& termsVersion, bool globalOptIn)
{
    return SBRegisterKotanUser(username, email, password, birthdate, termsVersion, "ACTIVE", globalOptIn, false,
                               kSBOwnerRegistration);
}

int RegistrationFormSdk::ChangeUserProfile(const IdentityUserProfile& profile)
{
    return SBChangeUserProfile(profile, kSBOwnerRegistration);
}

void RegistrationFormSdk::SetDefaultPrivacy()
{
    // Their answers belong to the social data layer, not to the form.
    SBSetProfilePrivacy(kRegistrationFormEveryone, kSBOwnerSocial);
    SBChangeEmailVisibility(kRegistrationFormEveryone, kSBOwnerSocial);
}

std::optional<std::string> RegistrationFormSdk::RegistrationCountry()
{
    // No value when the social data does not exist yet, just as when it knows no country.
    return g_KOTANData ? g_KOTANData->getRegistrationCountry() : std::nullopt;
}

void RegistrationFormSdk::RegisterPendingRequest(int requestId, int errorEvent)
{
    KOTAN_DataManager::getSharedInstance()->registerRequestWithErrorCallback(requestId, errorEvent);
}

void RegistrationFormSdk::RemovePendingRequest(int requestId)
{
    // Does not create the manager just to remove something: without one, no request was
    // registered.
    if (KOTAN_DataManager* manager = KOTAN_DataManager::getSharedInstanceIfCreated())
        manager->removePendingRequest(requestId);
}

void SetRegistrationFormSdk(std::shared_ptr<RegistrationFormSdk> sdk)
{
    InstalledRegistrationFormSdk() = std::move(sdk);
}

RegistrationFormSdk& GetRegistrationFormSdk()
{
    static RegistrationFormSdk fallback;
    const std::shared_ptr<RegistrationFormSdk>& sdk = InstalledRegistrationFormSdk();
    // The installed pointer owns the object, so the reference may be used only until the next
    // SetRegistrationFormSdk(); fetch it again rather than keep it.
    return sdk ? *sdk : fallback;
}

} // namespace zorb
