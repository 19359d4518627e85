/*
 * Builds, copies, compares and archives user records, and fills the Facebook user record from its
 * dictionary. A user comes either from an identity-service dictionary or from the archive that
 * encodeWithCoder writes and initWithCoder reads, so those two must agree on every key and kind.
 * Setting a profile overwrites gender, names and mobile number, which is why the copying methods
 * do it last. The owned games and the fetched flags other than the avatar's are not archived, so a
 * restored record starts without them.
 */
#include "zorb/core/SocialUser.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/FacebookUser.h"
#include "zorb/core/IdentityRecordCoding.h"

#include <cctype>
#include <cstddef>

namespace zorb {

namespace {

// The text of a dictionary value; the null object counts as absent.
std::string TextOf(const Value& dictionary, std::string_view key)
{
    // The kind is checked before Find, so a value that is no dictionary yields a record of empty
    // texts and the callers need no check for their text fields.
    return dictionary.IsDictionary() ? CheckNullString(dictionary.Find(key)) : std::string();
}

int OwnsWith(const std::optional<std::vector<GameInfo>>& games, int GameInfo::*field, int wanted)
{
    // No list and an empty list differ: the first gives unknown, the second no. With sell ids 10
    // and 20 in the list, asking for 20 gives yes and for 30 gives no.
    if (!games)
        return SocialFlagUnknown;
    for (const GameInfo& game : *games)
        if (game.*field == wanted)
            return SocialFlagYes;
    return SocialFlagNo;
}

} // namespace

SocialUser SocialUser::initWithKotanDictionaryContents(const Value& dictionary, bool asFriend,
                                                       const std::optional<std::string>& permittedField)
{
    SocialUser user;
    user.username = TextOf(dictionary, "username");
    user.vnmobileUserId = TextOf(dictionary, "uid");
    user.nodusId = TextOf(dictionary, "nodusId");
    user.personaId = TextOf(dictionary, "personaId");
    // Both fields take the same "uid" text; ruckusUserId is not filled from this dictionary and
    // stays empty.
    user.ruckusApplicationUserId = user.vnmobileUserId;
    // A missing or unreadable date leaves lastLogin without a value; a 0 would read as a log-in in
    // 1970.
    if (std::string lastLogin = TextOf(dictionary, "lastLogin"); !lastLogin.empty())
        if (std::optional<std::time_t> date = GetDateFromConfluoDateTimeStr(lastLogin))
            user.lastLogin = static_cast<double>(*date);
    // This test stands outside the friend branch, so it binds friends too: with "facebookId"
    // permitted, the e-mail stays empty even for a friend.
    if (!permittedField || *permittedField == "email")
        user.email = TextOf(dictionary, "email");
    if (asFriend) {
        user.is_friend = SocialFlagYes;
        // A friend's Facebook id is taken whatever `permittedField` says; only the other branch
        // tests it.
        user.facebookId = TextOf(dictionary, "facebookId");
        user.lastHardwareId = TextOf(dictionary, "lastHardwareId");
    } else {
        user.is_friend = SocialFlagNo;
        if (!permittedField || *permittedField == "facebookId")
            user.facebookId = TextOf(dictionary, "facebookId");
    }
    user.gender = IdentityUserProfile::GenderNotSet;
    user.is_app_user = SocialFlagUnknown;
    return user;
}

SocialUser SocialUser::initWithSocialUser(const SocialUser& other)
{
    SocialUser user = other;
    // The visible name moves into the user name. A source with no user name and the display name
    // "Ana" gives the user name "Ana" and an empty display name.
    user.displayname.clear();
    user.setDisplayname(other.getDisplayname());
    // Must follow the plain copy, since it replaces copied values: a source with a first name but
    // no profile ends up with an empty first name.
    user.setProfile(other.profile);
    return user;
}

SocialUser SocialUser::copyWithZone() const
{
    SocialUser copy = *this;
    // Unlike initWithSocialUser, the restored name is dropped and not moved, so a record that had
    // only a display name copies to one whose getDisplayname is empty.
    copy.displayname.clear();
    copy.username = username;
    copy.setProfile(profile);
    return copy;
}

const std::string& SocialUser::getDisplayname() const
{
    // The reference points into this record, so it must not be kept beyond the record's life or a
    // change of its names.
    return username.empty() ? displayname : username;
}

void SocialUser::setProfile(const std::optional<IdentityUserProfile>& newProfile)
{
    profile = newProfile;
    gender = profile ? profile->gender : IdentityUserProfile::GenderNotSet;
    firstName = profile ? profile->firstName.value_or("") : std::string();
    lastName = profile ? profile->lastName.value_or("") : std::string();
    mobileNumber = profile ? profile->mobileNumber.value_or("") : std::string();
}

int SocialUser::compareDisplayname(const SocialUser& other) const
{
    const std::string& a = getDisplayname();
    const std::string& b = other.getDisplayname();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char above 127 can be;
        // hence the cast. The comparison goes byte by byte.
        int x = std::tolower(static_cast<unsigned char>(a[i]));
        int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // Reached when one name is the start of the other; the shorter sorts first, so "ana" against
    // "Anabel" gives -1.
    return a.size() < b.size() ? -1 : 1;
}

int SocialUser::ownsSellId(int sellId) const
{
    return OwnsWith(gamesOwned, &GameInfo::m_sellId, sellId);
}

int SocialUser::ownsProductId(int productId) const
{
    return OwnsWith(gamesOwned, &GameInfo::m_productId, productId);
}

std::string SocialUser::description() const
{
    // Sell ids are joined with commas, 10 and 20 giving "10,20". Unknown games and an empty list
    // both print as nothing.
    std::string games;
    if (gamesOwned)
        for (const GameInfo& game : *gamesOwned)
            games += (games.empty() ? "" : ",") + IntToNSString(game.m_sellId);
    return "DisplayName(" + displayname + ") Uid(" + vnmobileUserId + ") NoduId(" + nodusId + ") gamesOwned(" + games
           + ") personaId(" + personaId + ")";
}

Value SocialUser::encodeWithCoder() const
{
    Value out = Value::MakeDictionary();
    PutText(out, "displayname", displayname);
    PutText(out, "username", username);
    PutText(out, "first_name", firstName);
    PutText(out, "last_name", lastName);
    PutText(out, "vnmobileUserId", vnmobileUserId);
    PutText(out, "nodusId", nodusId);
    PutText(out, "lastHardwareId", lastHardwareId);
    PutText(out, "facebookId", facebookId);
    PutText(out, "ruckusApplicationUserId", ruckusApplicationUserId);
    PutText(out, "ruckusUserId", ruckusUserId);
    PutText(out, "email", email);
    PutText(out, "mobileNumber", mobileNumber);
    out.SetNumber("gender", gender);
    // The presence of this key is how isAvatarFetched is archived: initWithCoder sets the flag
    // when it finds the dictionary.
    if (isAvatarFetched)
        out.Set("avatar", avatar.encodeWithCoder());
    if (profile)
        out.Set("profile", profile->encodeWithCoder());
    out.SetNumber("isAppUser", is_app_user);
    out.SetNumber("is_friend", is_friend);
    // Written only when known, so that a missing key keeps an unknown log-in apart from a date of
    // 0.
    if (lastLogin)
        out.SetNumber("lastLogin", *lastLogin);
    PutText(out, "personaId", personaId);
    out.SetNumber("score", score);
    out.SetNumber("rank", rank);
    PutText(out, "metaData", metaData);
    return out;
}

SocialUser SocialUser::initWithCoder(const Value& archived)
{
    SocialUser user;
    user.displayname = ReadText(archived, "displayname");
    user.username = ReadText(archived, "username");
    user.firstName = ReadText(archived, "first_name");
    user.lastName = ReadText(archived, "last_name");
    user.vnmobileUserId = ReadText(archived, "vnmobileUserId");
    user.nodusId = ReadText(archived, "nodusId");
    user.lastHardwareId = ReadText(archived, "lastHardwareId");
    user.facebookId = ReadText(archived, "facebookId");
    user.ruckusApplicationUserId = ReadText(archived, "ruckusApplicationUserId");
    user.ruckusUserId = ReadText(archived, "ruckusUserId");
    user.email = ReadText(archived, "email");
    user.mobileNumber = ReadText(archived, "mobileNumber");
    // The default has to be named because 0 already means male.
    user.gender = ReadInt(archived, "gender", IdentityUserProfile::GenderNotSet);
    if (const Value* avatar = FindKind(archived, "avatar", Value::Kind::Dictionary)) {
        user.avatar = IdentityAvatar::initWithCoder(*avatar);
        user.isAvatarFetched = true;
    }
    // Assigned directly and not through setProfile, which would overwrite the gender, names and
    // number just read from their own keys.
    if (const Value* profile = FindKind(archived, "profile", Value::Kind::Dictionary))
        user.profile = IdentityUserProfile::initWithCoder(*profile);
    user.is_app_user = ReadInt(archived, "isAppUser");
    user.is_friend = ReadInt(archived, "is_friend");
    user.lastLogin = ReadDate(archived, "lastLogin");
    user.personaId = ReadText(archived, "personaId");
    // The score is kept as a double and read back by truncation.
    user.score = ReadInt(archived, "score");
    user.rank = ReadInt(archived, "rank");
    user.metaData = ReadText(archived, "metaData");
    return user;
}

FacebookUser FacebookUser::initWithFacebookDictionaryContents(const Value& dictionary)
{
    FacebookUser user;
    user.first_name = TextOf(dictionary, "first_name");
    // IntOf takes the result of Find, so the dictionary check that TextOf makes for texts is
    // repeated here.
    user.is_app_user = dictionary.IsDictionary() ? IntOf(dictionary.Find("is_app_user")) : 0;
    user.last_name = TextOf(dictionary, "last_name");
    user.full_name = TextOf(dictionary, "name");
    user.pic_square = TextOf(dictionary, "picture");
    user.facebookId = TextOf(dictionary, "id");
    std::string gender = TextOf(dictionary, "gender");
    // The match is exact: "Male" or a missing text counts as not set.
    user.gender = gender == "male"     ? IdentityUserProfile::Male
                  : gender == "female" ? IdentityUserProfile::Female
                                       : IdentityUserProfile::GenderNotSet;
    return user;
}

} // namespace zorb
