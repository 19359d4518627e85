// The identity records: avatars, galleries and profiles through their keyed
// archives, the avatar's link split into its three addresses, and the
// profile read from the user service's answer.
#include "zorb/core/IdentityAvatar.h"
#include "zorb/core/IdentityUserProfile.h"
#include "zorb/core/ValueJson.h"

#include <gtest/gtest.h>

namespace {

using zorb::Value;

// A text that does not parse fails the test and prints itself, but the helper still returns, so
// the caller goes on with whatever value it got.
Value RecordJson(const char* text)
{
    Value value;
    EXPECT_TRUE(zorb::ParseJson(text, value)) << text;
    return value;
}

// The parts are taken by position: a fourth is dropped, a missing one leaves its address empty,
// and in ";b" the empty first part still holds its place, so "b" becomes the medium address.
TEST(IdentityRecords, AvatarLinkFillsTheAddressesInOrder)
{
    struct Case {
        const char* link;
        const char* small;
        const char* medium;
        const char* large;
    };
    const Case cases[] = {
        {"a;b;c", "a", "b", "c"}, {"a;b", "a", "b", ""}, {"a", "a", "", ""},
        {"a;b;c;d", "a", "b", "c"}, {"", "", "", ""}, {";b", "", "b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        zorb::IdentityAvatar avatar;
        // A leftover address shows that a short link clears what it does not name: after "a;b" the
        // large address must be empty and not "old".
        avatar.imageUrlLarge = "old";
        avatar.setImageUrlsFromLink(c.link);
        EXPECT_EQ(avatar.imageUrl, c.small);
        EXPECT_EQ(avatar.imageUrlMedium, c.medium);
        EXPECT_EQ(avatar.imageUrlLarge, c.large);
    }
}

// Each record is encoded, its keys are checked by name, and it is then decoded again. The names
// need their own check, because a key renamed on both the writing and the reading side would still
// survive the round trip.
TEST(IdentityRecords, ArchivesKeepEveryKey)
{
    zorb::IdentityAvatar avatar;
    avatar.avatarId = 7;
    avatar.order = 2;
    avatar.setImageUrlsFromLink("s;m;l");
    avatar.isRecent = true;
    avatar.statusName = "ok";
    avatar.statusId = 1;
    avatar.typeName = "t";
    avatar.typeId = 3;
    avatar.galleryId = 4;
    avatar.galleryName = "g";
    const Value archivedAvatar = avatar.encodeWithCoder();
    for (const char* key : {"avatarId", "order", "imageUrl", "imageUrlMedium", "imageUrlLarge", "isRecent",
                            "statusName", "statusId", "typeName", "typeId", "galleryId", "galleryName"})
        EXPECT_TRUE(archivedAvatar.Find(key)) << key;
    // Encoding the decoded record again and comparing the archives covers all the archived fields
    // in one comparison.
    EXPECT_TRUE(zorb::IdentityAvatar::initWithCoder(archivedAvatar).encodeWithCoder() == archivedAvatar);

    zorb::IdentityAvatarGallery gallery;
    gallery.galleryId = 4;
    gallery.galleryName = "g";
    gallery.galleryText = "text";
    gallery.statusName = "live";
    gallery.statusId = 1;
    gallery.lastUpdateTime = 1700000000;
    // The same avatar twice: the gallery must keep both entries and not merge them by id.
    gallery.avatars = {avatar, avatar};
    const Value archivedGallery = gallery.encodeWithCoder();
    for (const char* key : {"galleryId", "galleryName", "galleryText", "statusName", "statusId", "lastUpdateTime",
                            "avatars"})
        EXPECT_TRUE(archivedGallery.Find(key)) << key;
    zorb::IdentityAvatarGallery galleryBack = zorb::IdentityAvatarGallery::initWithCoder(archivedGallery);
    EXPECT_TRUE(galleryBack.encodeWithCoder() == archivedGallery);
    EXPECT_EQ(galleryBack.avatars.size(), 2u);

    zorb::IdentityUserProfile profile;
    profile.vnmobileUserId = "42";
    profile.nodusId = "N";
    profile.gender = 1;
    profile.firstName = "Ann";
    // Set but empty, which is not the same as unset: the optional overload of PutText still writes
    // the key, so "lastname" is expected in the archive below.
    profile.lastName = "";
    profile.mobileNumber = "555";
    profile.useRealnameAsDisplayname = 2;
    const Value archivedProfile = profile.encodeWithCoder();
    for (const char* key :
         {"vnmobileUserId", "nodusId", "gender", "firstname", "lastname", "mobileNumber", "useRealnameAsDisplayname"})
        EXPECT_TRUE(archivedProfile.Find(key)) << key;
    EXPECT_EQ(zorb::IdentityUserProfile::initWithCoder(archivedProfile), profile);

    // Wrong kinds and a damaged archive read as new records.
    Value odd = archivedAvatar;
    // A value of the wrong kind is not converted. The text "7" does not become the number 7, and
    // the number 1 below does not become true.
    odd.SetText("avatarId", "7");
    odd.SetNumber("imageUrl", 1);
    odd.SetNumber("isRecent", 1);
    zorb::IdentityAvatar oddBack = zorb::IdentityAvatar::initWithCoder(odd);
    EXPECT_EQ(oddBack.avatarId, 0);
    EXPECT_EQ(oddBack.imageUrl, "");
    EXPECT_FALSE(oddBack.isRecent);
    Value oddGallery = archivedGallery;
    oddGallery.Set("avatars", Value::MakeText("x"));
    // 1e12 is a number but does not fit 32 bits, so the id reads as 0 and is not cut down to some
    // other gallery's id.
    oddGallery.SetNumber("galleryId", 1e12);
    EXPECT_TRUE(zorb::IdentityAvatarGallery::initWithCoder(oddGallery).avatars.empty());
    EXPECT_EQ(zorb::IdentityAvatarGallery::initWithCoder(oddGallery).galleryId, 0);
    // An array is no dictionary, so no key is found and the fields keep their initial values.
    EXPECT_EQ(zorb::IdentityUserProfile::initWithCoder(Value::MakeArray()), zorb::IdentityUserProfile());
}

TEST(IdentityRecords, ProfileFromTheServersAnswer)
{
    struct Case {
        const char* answer;
        int gender;
        int switchValue;
    };
    // Gender is matched exactly, so "male" counts as not set (2). The switch is 2 from 1 upwards,
    // even when it comes as the text "5", and 1 for 0, for -3 and when it is missing.
    const Case cases[] = {
        {R"({"gender": "MALE", "displayNameSwitch": 0})", 0, 1},
        {R"({"gender": "FEMALE", "displayNameSwitch": 1})", 1, 2},
        {R"({"gender": "male", "displayNameSwitch": "5"})", 2, 2},
        {R"({"displayNameSwitch": -3})", 2, 1},
        {R"({})", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const Value answer = RecordJson(c.answer);
        zorb::IdentityUserProfile profile = zorb::IdentityUserProfile::initWithServerResponse(&answer);
        EXPECT_EQ(profile.gender, c.gender);
        EXPECT_EQ(profile.useRealnameAsDisplayname, c.switchValue);
    }
    // The uid comes as the number 42 and must be kept as text. A null mobile number counts as
    // missing and leaves the field unset.
    const Value full =
        RecordJson(R"({"nodusId": "N9", "uid": 42, "firstName": "Ann", "lastName": "Lee", "mobileNumber": null})");
    zorb::IdentityUserProfile profile = zorb::IdentityUserProfile::initWithServerResponse(&full);
    EXPECT_EQ(profile.nodusId, "N9");
    EXPECT_EQ(profile.vnmobileUserId, "42");
    EXPECT_EQ(profile.firstName, "Ann");
    EXPECT_EQ(profile.lastName, "Lee");
    EXPECT_FALSE(profile.mobileNumber);
    // No answer at all leaves the switch at 0, unlike the empty answer {} above, which gives 1.
    EXPECT_EQ(zorb::IdentityUserProfile::initWithServerResponse(nullptr), zorb::IdentityUserProfile());

    // The names and the number are set to empty texts, while the user id stays unset.
    zorb::IdentityUserProfile blank = zorb::IdentityUserProfile::initBlankValuesWithNodusId("N3");
    EXPECT_EQ(blank.nodusId, "N3");
    EXPECT_EQ(blank.firstName, "");
    EXPECT_EQ(blank.lastName, "");
    EXPECT_EQ(blank.mobileNumber, "");
    EXPECT_EQ(blank.gender, 2);
    EXPECT_EQ(blank.useRealnameAsDisplayname, 0);
    EXPECT_FALSE(blank.vnmobileUserId);
}

} // namespace
