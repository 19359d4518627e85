/*
 * Copies a profile, and turns it into a Value and back. Each route lets SocialUser fill the base
 * part first and then sets this class's own fields one by one, so a new field has to be added to
 * the copy, toValue and fromValue alike. Home and age are copied but not written by toValue, so
 * they come back empty from fromValue.
 */
#include "zorb/overlay/KOTAN_MyProfile.h"

namespace zorb {

KOTAN_MyProfile KOTAN_MyProfile::initWithSocialUser(const SocialUser& user)
{
    KOTAN_MyProfile profile;
    // Assigning through the base reference replaces the SocialUser part alone; the choices keep
    // their declared defaults.
    static_cast<SocialUser&>(profile) = SocialUser::initWithSocialUser(user);
    return profile;
}

KOTAN_MyProfile KOTAN_MyProfile::initFromOtherProfile(const KOTAN_MyProfile& other)
{
    KOTAN_MyProfile profile = initWithSocialUser(other);
    profile.mMyPrivacy = other.mMyPrivacy;
    profile.home = other.home;
    profile.age = other.age;
    profile.emailDiscoverable = other.emailDiscoverable;
    profile.facebookDiscoverable = other.facebookDiscoverable;
    profile.scoresNewsEnabled = other.scoresNewsEnabled;
    profile.achievementsNewsEnabled = other.achievementsNewsEnabled;
    profile.gamesPlayedNewsEnabled = other.gamesPlayedNewsEnabled;
    return profile;
}

Value KOTAN_MyProfile::toValue() const
{
    // The keys set below must match those fromValue reads, letter for letter.
    Value value = encodeWithCoder();
    value.SetNumber("mMyPrivacy", mMyPrivacy);
    value.Set("emailDiscoverable", Value::MakeBool(emailDiscoverable));
    value.SetNumber("facebookDiscoverable", facebookDiscoverable);
    value.Set("scoresNewsEnabled", Value::MakeBool(scoresNewsEnabled));
    value.Set("achievementsNewsEnabled", Value::MakeBool(achievementsNewsEnabled));
    value.Set("gamesPlayedNewsEnabled", Value::MakeBool(gamesPlayedNewsEnabled));
    return value;
}

KOTAN_MyProfile KOTAN_MyProfile::fromValue(const Value& value)
{
    KOTAN_MyProfile profile;
    static_cast<SocialUser&>(profile) = SocialUser::initWithCoder(value);
    auto flag = [&value](const char* key) {
        const Value* found = value.Find(key);
        return found && found->AsBool();
    };
    // A missing key gives 0, which for facebookDiscoverable means not known rather than no.
    auto number = [&value](const char* key) {
        const Value* found = value.Find(key);
        return found ? found->AsInt() : 0;
    };
    profile.mMyPrivacy = number("mMyPrivacy");
    profile.emailDiscoverable = flag("emailDiscoverable");
    profile.facebookDiscoverable = number("facebookDiscoverable");
    profile.scoresNewsEnabled = flag("scoresNewsEnabled");
    profile.achievementsNewsEnabled = flag("achievementsNewsEnabled");
    profile.gamesPlayedNewsEnabled = flag("gamesPlayedNewsEnabled");
    return profile;
}

} // namespace zorb
