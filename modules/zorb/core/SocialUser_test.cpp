// Users sort by display name as a reader would, whatever its case; they are
// built from the identity service's dictionaries, copied as the social cache
// hands them out and kept through their keyed archive.
#include "zorb/core/SocialUser.h"

#include "zorb/core/FacebookUser.h"
#include "zorb/core/SocialAchievement.h"
#include "zorb/core/SocialUserInfoRequest.h"
#include "zorb/core/ValueJson.h"

#include <gtest/gtest.h>

namespace {

// The result of compareDisplayname is a contract on sign only, so the table lists signs and says
// nothing about how large a result may be.
TEST(SocialUser, DisplayNamesCompareWithoutRegardToCase)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Case is folded before comparing, so "anna" equals "ANNA". A name that is the start of
    // another sorts first: "Ann" folds to "ann" and comes before "anna". An empty name sorts
    // before "a" and equals another empty one. The Anna and bob rows run both ways round to show
    // that swapping the users flips the sign.
    const Case cases[] = {
        {"anna", "ANNA", 0}, {"Anna", "bob", -1}, {"bob", "Anna", 1},
        {"Ann", "anna", -1}, {"", "a", -1},       {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        zorb::SocialUser a;
        a.displayname = c.a;
        zorb::SocialUser b;
        b.displayname = c.b;
        const int result = a.compareDisplayname(b);
        // The subtraction reduces any result to -1, 0 or 1: a result of -32 gives 0 - 1 = -1, and
        // 5 gives 1 - 0 = 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

// Text that does not parse fails the test but does not stop it, because a gtest ASSERT cannot be
// used in a function that returns a value. The caller then goes on with whatever the parser left
// in the value.
zorb::Value UserJson(const char* text)
{
    zorb::Value value;
    EXPECT_TRUE(zorb::ParseJson(text, value)) << text;
    return value;
}

// The mobile number is fixed at "555", which the copy test below expects to find again.
zorb::IdentityUserProfile Profile(const char* first, const char* last, int gender)
{
    zorb::IdentityUserProfile profile;
    profile.firstName = first;
    profile.lastName = last;
    profile.mobileNumber = "555";
    profile.gender = gender;
    return profile;
}

TEST(SocialUser, BuildsFromTheIdentityServicesDictionary)
{
    // The uid is a number, personaId is null and facebookId is empty, so one dictionary covers a
    // conversion to text and two ways of having no value.
    const zorb::Value dictionary = UserJson(R"({"username": "ann", "uid": 42, "nodusId": "N1", "personaId": null,
        "lastLogin": "2026-03-04T05:06Z", "email": "a@b.c", "facebookId": "", "lastHardwareId": "hw"})");
    struct Case {
        bool asFriend;
        // Without a value nothing is filtered. With one, it names the single field that may be
        // taken over, of the email and the Facebook id.
        std::optional<std::string> permitted;
        int isFriend;
        const char* email;
        const char* facebookId;
        const char* hardware;
    };
    const zorb::Value withFacebook = UserJson(R"({"facebookId": "fb7", "email": "a@b.c", "lastHardwareId": "hw"})");
    // A friend is marked 2 and anyone else 1, and the hardware id is kept for the friend alone.
    // Permitting "email" drops the Facebook id and permitting "facebookId" drops the email, while
    // the hardware id stays empty in each row that is not a friend.
    const Case cases[] = {
        {true, std::nullopt, 2, "a@b.c", "fb7", "hw"},
        {false, std::nullopt, 1, "a@b.c", "fb7", ""},
        {false, std::string("email"), 1, "a@b.c", "", ""},
        {false, std::string("facebookId"), 1, "", "fb7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.permitted.value_or("(none)") + (c.asFriend ? " friend" : ""));
        zorb::SocialUser user = zorb::SocialUser::initWithKotanDictionaryContents(withFacebook, c.asFriend, c.permitted);
        EXPECT_EQ(user.is_friend, c.isFriend);
        EXPECT_EQ(user.email, c.email);
        EXPECT_EQ(user.facebookId, c.facebookId);
        EXPECT_EQ(user.lastHardwareId, c.hardware);
        // The dictionary names no gender, and 2 is the value that stands for none throughout these
        // tests.
        EXPECT_EQ(user.gender, 2);
        EXPECT_EQ(user.is_app_user, 0);
    }

    zorb::SocialUser user = zorb::SocialUser::initWithKotanDictionaryContents(dictionary, true, std::nullopt);
    EXPECT_EQ(user.username, "ann");
    // One uid fills two fields, and the number 42 arrives in both as the text "42".
    EXPECT_EQ(user.vnmobileUserId, "42");
    EXPECT_EQ(user.ruckusApplicationUserId, "42");
    EXPECT_EQ(user.nodusId, "N1");
    EXPECT_EQ(user.personaId, "");
    // An empty Facebook id is none.
    EXPECT_EQ(user.facebookId, "");
    // 2026-03-04 05:06 UTC.
    ASSERT_TRUE(user.lastLogin);
    // Seconds since the Unix epoch: midnight of that day is 1772582400, and 5 hours 6 minutes add
    // 18360. The ASSERT above must come first, since reading an empty optional is undefined.
    EXPECT_EQ(*user.lastLogin, 1772600760.0);
    // A date with a blank for the "T" and no "Z" is refused, and leaves the optional empty instead
    // of giving a wrong time.
    EXPECT_FALSE(zorb::SocialUser::initWithKotanDictionaryContents(UserJson(R"({"lastLogin": "2026-03-04 05:06"})"), true,
                                                                   std::nullopt)
                     .lastLogin);
}

TEST(SocialUser, CopiesTakeNamesFromTheProfileAndTheDisplayNameAsTheUserName)
{
    // The names, number and gender are set directly, with no profile behind them, which is the
    // state the copies below are expected to lose.
    zorb::SocialUser restored;
    restored.displayname = "Restored";
    restored.firstName = "Old";
    restored.lastName = "Name";
    restored.mobileNumber = "1";
    restored.gender = 0;
    restored.score = -7;
    restored.nodusId = "N";
    EXPECT_EQ(restored.getDisplayname(), "Restored");

    // The copy the cache hands out has no display name, and without a profile
    // no names, number or gender.
    zorb::SocialUser copy = restored.copyWithZone();
    EXPECT_EQ(copy.getDisplayname(), "");
    EXPECT_EQ(copy.firstName, "");
    EXPECT_EQ(copy.lastName, "");
    EXPECT_EQ(copy.mobileNumber, "");
    EXPECT_EQ(copy.gender, 2);
    // The score and nodusId come through, so the loss is limited to the display name and what a
    // profile would supply.
    EXPECT_EQ(copy.score, -7);
    EXPECT_EQ(copy.nodusId, "N");

    // Built from another, the display name becomes the user name.
    zorb::SocialUser built = zorb::SocialUser::initWithSocialUser(restored);
    // The user name comes from what getDisplayname answers: "Restored" here, and "ann" further
    // down once a user name is set.
    EXPECT_EQ(built.username, "Restored");
    EXPECT_EQ(built.displayname, "");
    EXPECT_EQ(built.firstName, "");

    // The profile's values win over the "Old" and "Name" set before, as the loop below shows for
    // both kinds of copy.
    restored.setProfile(Profile("Ann", "Lee", 1));
    restored.username = "ann";
    EXPECT_EQ(restored.getDisplayname(), "ann");
    // Both ways of copying must agree once there is a profile, so they share one set of checks.
    // The braced list keeps the two temporaries alive for the whole loop.
    for (const zorb::SocialUser& other : {restored.copyWithZone(), zorb::SocialUser::initWithSocialUser(restored)}) {
        EXPECT_EQ(other.username, "ann");
        EXPECT_EQ(other.firstName, "Ann");
        EXPECT_EQ(other.lastName, "Lee");
        EXPECT_EQ(other.mobileNumber, "555");
        EXPECT_EQ(other.gender, 1);
        EXPECT_TRUE(other.isRealname());
    }
}

// The answers are 0 while the list of games is not known, 1 when it is known and lacks the game,
// and 2 when the game is in it.
TEST(SocialUser, OwnedGamesAnswerThreeStates)
{
    zorb::SocialUser user;
    EXPECT_EQ(user.ownsSellId(5), 0);
    EXPECT_EQ(user.ownsProductId(9), 0);
    zorb::GameInfo game;
    game.m_sellId = 5;
    game.m_productId = 9;
    // Giving the optional a list is what moves the answers from 0 to 1 or 2, so an absent list
    // must not be read as owning nothing.
    user.gamesOwned = std::vector<zorb::GameInfo>{game};
    EXPECT_EQ(user.ownsSellId(5), 2);
    EXPECT_EQ(user.ownsSellId(6), 1);
    EXPECT_EQ(user.ownsProductId(9), 2);
    // 5 is the game's sell id and not its product id, so this shows that the two are not mixed up.
    EXPECT_EQ(user.ownsProductId(5), 1);
    user.displayname = "D";
    user.vnmobileUserId = "1";
    // The gamesOwned part shows the sell id 5, not the product id 9, and ids that are not set
    // leave empty brackets.
    EXPECT_EQ(user.description(), "DisplayName(D) Uid(1) NoduId() gamesOwned(5) personaId()");
}

// The fields get values unlike those of a new record wherever that matters, so a key lost on the
// way shows up as a difference.
TEST(SocialUser, ArchiveKeepsEveryKey)
{
    zorb::SocialUser user;
    user.displayname = "shown";
    user.username = "ann";
    user.vnmobileUserId = "42";
    user.nodusId = "N1";
    user.lastHardwareId = "hw";
    user.facebookId = "fb";
    user.ruckusApplicationUserId = "app";
    user.ruckusUserId = "rk";
    user.email = "a@b.c";
    user.setProfile(Profile("Ann", "Lee", 0));
    user.avatar.avatarId = 3;
    user.avatar.imageUrl = "u";
    user.isAvatarFetched = true;
    user.is_app_user = 2;
    user.is_friend = 1;
    user.lastLogin = 1772600760.0;
    user.personaId = "p";
    // Written as a subtraction because 2147483648 does not fit an int literal; the lowest int must
    // survive the archive.
    user.score = -2147483647 - 1;
    user.rank = 9;
    user.metaData = "m";

    const zorb::Value archived = user.encodeWithCoder();
    // These spellings are the stored format, and some differ from the field names: firstName is
    // kept as "first_name" and is_app_user as "isAppUser". Renaming a field must leave its key
    // alone, or archives already written lose that value.
    for (const char* key : {"displayname", "username", "first_name", "last_name", "vnmobileUserId", "nodusId",
                            "lastHardwareId", "facebookId", "ruckusApplicationUserId", "ruckusUserId", "email",
                            "mobileNumber", "gender", "avatar", "profile", "isAppUser", "is_friend", "lastLogin",
                            "personaId", "score", "rank", "metaData"})
        EXPECT_TRUE(archived.Find(key)) << key;
    zorb::SocialUser back = zorb::SocialUser::initWithCoder(archived);
    // Encoding the restored user again compares all the keys at once. The direct checks after it
    // would catch a mistake that reading and writing both make.
    EXPECT_TRUE(back.encodeWithCoder() == archived);
    EXPECT_EQ(back.is_app_user, 2);
    EXPECT_EQ(back.is_friend, 1);
    EXPECT_EQ(back.score, -2147483647 - 1);
    EXPECT_EQ(back.rank, 9);
    ASSERT_TRUE(back.profile);
    EXPECT_EQ(*back.profile, *user.profile);
    EXPECT_EQ(back.avatar.imageUrl, "u");

    // The score is read by truncation; wrong kinds read as a new record's.
    zorb::Value odd = archived;
    // 12.75 must read as 12, where rounding would give 13.
    odd.SetNumber("score", 12.75);
    odd.SetText("gender", "0");
    // Reading the archive does not convert between kinds: the number 5 does not become "5", unlike
    // the uid in the identity service's dictionary.
    odd.SetNumber("username", 5);
    odd.Set("profile", zorb::Value::MakeText("x"));
    back = zorb::SocialUser::initWithCoder(odd);
    EXPECT_EQ(back.score, 12);
    EXPECT_EQ(back.gender, 2);
    EXPECT_EQ(back.username, "");
    EXPECT_FALSE(back.profile);
    // An archive that is not a dictionary at all still gives a new record, not a failure.
    EXPECT_EQ(zorb::SocialUser::initWithCoder(zorb::Value::MakeText("x")).gender, 2);
}

TEST(SocialUser, FacebookUsersAchievementsAndInfoRequests)
{
    // The id 77 becomes text and the null last name an empty one, as with the identity service's
    // dictionary.
    zorb::FacebookUser facebook = zorb::FacebookUser::initWithFacebookDictionaryContents(UserJson(
        R"({"first_name": "Ann", "last_name": null, "name": "Ann Lee", "picture": "p", "id": 77, "gender": "female",
            "is_app_user": 1})"));
    EXPECT_EQ(facebook.first_name, "Ann");
    EXPECT_EQ(facebook.last_name, "");
    EXPECT_EQ(facebook.full_name, "Ann Lee");
    EXPECT_EQ(facebook.pic_square, "p");
    EXPECT_EQ(facebook.facebookId, "77");
    EXPECT_EQ(facebook.gender, 1);
    EXPECT_EQ(facebook.is_app_user, 1);
    // The expected gender is worked out from the JSON text: 0 if it contains male and a closing
    // quote, otherwise 2. The text for "female" contains that too, so its value of 1 is checked
    // apart, above.
    for (const char* gender : {R"({"gender": "male"})", R"({"gender": "other"})", "{}"})
        EXPECT_EQ(zorb::FacebookUser::initWithFacebookDictionaryContents(UserJson(gender)).gender,
                  std::string(gender).find("male\"") != std::string::npos ? 0 : 2)
            << gender;

    struct Case {
        const char* uri;
        const char* id;
    };
    // The id is what follows the first 18 characters. The first entry has exactly 18 and gives
    // nothing, the second has 21 and gives "abc", and one shorter than 18 must give nothing
    // instead of reading past its end.
    for (const Case& c : {Case{"123456789012345678", ""}, Case{"123456789012345678abc", "abc"}, Case{"short", ""}}) {
        zorb::Value entry = zorb::Value::MakeDictionary();
        entry.SetText("achievementTypeURI", c.uri);
        entry.SetText("description", "d");
        zorb::SocialAchievement achievement = zorb::SocialAchievement::initWithDictionaryContents(entry);
        EXPECT_EQ(achievement.achievementId, c.id) << c.uri;
        EXPECT_EQ(achievement.displayDescription, "d");
        EXPECT_EQ(achievement.count, 0);
    }

    // A new request already asks for a basic set of fields; callers that want fewer have to clear
    // it first.
    zorb::SocialUserInfoRequest request = zorb::SocialUserInfoRequest::init();
    EXPECT_TRUE(request.displayname && request.username && request.vnmobileUserId && request.lastLogin
                && request.personaId);
    EXPECT_FALSE(request.ruckusUserId || request.avatar || request.is_app_user);
    request.clear();
    EXPECT_FALSE(request.displayname || request.username || request.vnmobileUserId || request.lastLogin
                 || request.personaId);
}

} // namespace
