/*
 * Fills a profile from one of three sources: blank values, the user service's answer, or a keyed
 * archive. Each starts from a new profile and overwrites what its source provides, so optional
 * texts that are missing stay unset. The answer and the archive use different keys for the same
 * fields, "firstName" against "firstname" and "uid" against "vnmobileUserId", so one cannot be
 * read by the other's function. encodeWithCoder and initWithCoder must keep the same keys.
 */
#include "zorb/core/IdentityUserProfile.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/IdentityRecordCoding.h"

namespace zorb {

namespace {

// Missing and null both give an unset field. The check comes before the conversion to text so that
// neither ends up as a text that is set.
std::optional<std::string> TextIn(const Value& answer, std::string_view key)
{
    const Value* found = answer.Find(key);
    if (!found || found->IsNull())
        return std::nullopt;
    return CheckNullString(found);
}

} // namespace

IdentityUserProfile IdentityUserProfile::initBlankValuesWithNodusId(const std::string& nodusId)
{
    IdentityUserProfile profile;
    profile.nodusId = nodusId;
    profile.firstName = "";
    profile.lastName = "";
    profile.mobileNumber = "";
    return profile;
}

IdentityUserProfile IdentityUserProfile::initWithServerResponse(const Value* answer)
{
    IdentityUserProfile profile;
    // Returns before the switch is read, so an unusable answer keeps it at 0 and does not turn it
    // into 1.
    if (!answer || !answer->IsDictionary())
        return profile;
    profile.nodusId = TextIn(*answer, "nodusId");
    profile.vnmobileUserId = TextIn(*answer, "uid");
    profile.firstName = TextIn(*answer, "firstName");
    profile.lastName = TextIn(*answer, "lastName");
    profile.mobileNumber = TextIn(*answer, "mobileNumber");
    // Unset becomes "", which matches neither word and so ends as GenderNotSet.
    std::string gender = TextIn(*answer, "gender").value_or("");
    profile.gender = gender == "MALE" ? Male : gender == "FEMALE" ? Female : GenderNotSet;
    // A missing switch reads as 0, like any other value below 1.
    profile.useRealnameAsDisplayname =
        IntOf(answer->Find("displayNameSwitch")) < 1 ? DisplayNameIsUsername : DisplayNameIsFullName;
    return profile;
}

Value IdentityUserProfile::encodeWithCoder() const
{
    Value out = Value::MakeDictionary();
    PutText(out, "vnmobileUserId", vnmobileUserId);
    PutText(out, "nodusId", nodusId);
    // The two numbers are written even at their initial values; the texts only when set.
    out.SetNumber("gender", gender);
    PutText(out, "firstname", firstName);
    PutText(out, "lastname", lastName);
    PutText(out, "mobileNumber", mobileNumber);
    out.SetNumber("useRealnameAsDisplayname", useRealnameAsDisplayname);
    return out;
}

IdentityUserProfile IdentityUserProfile::initWithCoder(const Value& archived)
{
    IdentityUserProfile profile;
    profile.vnmobileUserId = ReadOptionalText(archived, "vnmobileUserId");
    profile.nodusId = ReadOptionalText(archived, "nodusId");
    // The fallback is needed because ReadInt would otherwise give 0, which is Male.
    profile.gender = ReadInt(archived, "gender", GenderNotSet);
    profile.firstName = ReadOptionalText(archived, "firstname");
    profile.lastName = ReadOptionalText(archived, "lastname");
    profile.mobileNumber = ReadOptionalText(archived, "mobileNumber");
    profile.useRealnameAsDisplayname = ReadInt(archived, "useRealnameAsDisplayname");
    return profile;
}

} // namespace zorb
