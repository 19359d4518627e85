// One person as the SDK knows them: the signed-in user, friends, invitation
// partners, leaderboard rows and search results. An empty text is an id or
// name not known. The social cache keeps them through their keyed archive,
// so its keys are part of the cache file.
#pragma once

#include "zorb/core/ContentRecords.h"
#include "zorb/core/IdentityAvatar.h"
#include "zorb/core/IdentityUserProfile.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace zorb {

// Three-state flags of the records: not determined yet, no, yes.
enum SocialFlag { SocialFlagUnknown = 0, SocialFlagNo = 1, SocialFlagYes = 2 };

struct SocialUser {
    std::string nodusId{};
    std::string vnmobileUserId{};
    std::string username{};
    // The display name as restored from an archive; `getDisplayname` answers
    // the user name once one is set.
    std::string displayname{};
    std::string firstName{};
    std::string lastName{};
    std::string ruckusUserId{};
    std::string ruckusApplicationUserId{};
    std::string personaId{};
    std::string facebookId{};
    std::string email{};
    IdentityAvatar avatar;
    // Whether `avatar` holds the picture the server has for the user.
    bool isAvatarFetched = false;
    // Whether the user is the current user's friend (a SocialFlag).
    int is_friend = SocialFlagUnknown;
    // Whether the server was already asked for these, so an empty one is
    // known to have none rather than not fetched yet.
    bool isUsernameFetched = false;
    bool isVnmobileUserIdFetched = false;
    // Whether the games the user owns were fetched in this run.
    bool isGamesOwnedFetched = false;
    std::string lastHardwareId{};
    std::string mobileNumber{};
    // 0 male, 1 female, 2 other or not given; taken from the profile.
    int gender = IdentityUserProfile::GenderNotSet;
    std::optional<IdentityUserProfile> profile{};
    // The games the user owns; none until the social cache resolves them.
    std::optional<std::vector<GameInfo>> gamesOwned{};
    // Whether the user plays this app (a SocialFlag).
    int is_app_user = SocialFlagUnknown;
    // The last login on the identity service, seconds since 1970 (UTC).
    std::optional<double> lastLogin{};
    // A leaderboard row's score, rank and metadata.
    int score = 0;
    int rank = 0;
    std::string metaData{};

    // A user dictionary of the identity service. As a friend the record also
    // takes the Facebook id and last device; otherwise only the permitted
    // field (none: every field) among the e-mail and the Facebook id.
    static SocialUser initWithKotanDictionaryContents(const Value& dictionary, bool asFriend,
                                                      const std::optional<std::string>& permittedField);
    // A record built from another through its setters: the profile is set
    // last, so names, number and gender are those of the other's profile,
    // and the other's display name becomes the user name.
    static SocialUser initWithSocialUser(const SocialUser& other);
    // A copy as the social cache hands out: the user name is the other's and
    // the restored display name is not carried; the profile again gives
    // names, number and gender.
    SocialUser copyWithZone() const;

    Value encodeWithCoder() const;
    // A missing or mistyped key leaves its field as a new record has it.
    static SocialUser initWithCoder(const Value& archived);

    // The user name when set, else the restored display name.
    const std::string& getDisplayname() const;
    void setDisplayname(const std::string& text) { username = text; }
    // Stores the profile and takes gender, names and number from it (gender
    // 2 and empty names and number without one).
    void setProfile(const std::optional<IdentityUserProfile>& newProfile);

    // Display names without regard to case: below 0 when this one sorts
    // first, 0 when they read the same, above 0 otherwise.
    int compareDisplayname(const SocialUser& other) const;
    // A SocialFlag: not determined while the owned games are not known.
    int ownsSellId(int sellId) const;
    int ownsProductId(int productId) const;
    bool isRealname() const { return !firstName.empty() && !lastName.empty(); }
    std::string description() const;
};

} // namespace zorb
