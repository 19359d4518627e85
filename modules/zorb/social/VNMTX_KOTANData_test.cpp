/*
 * Checks the social cache: how long stored entries stay readable, how users are merged from
 * several maps, and how the whole state travels through bytes and a file on disk. The fixture
 * gives each test its own temporary folders and a clock that moves only when the test moves it, so
 * lifetimes of weeks are checked at once. One helper fills a cache with a value for the persisted
 * fields, and the saving, damage and clearing tests start from it. Another helper decodes the
 * saved bytes, so tests can count keys, compare whole states or replace a single value before
 * loading again. Preference folders, defensive switches, the signed-in user id and the clock are
 * shared by the process, so they are set before and partly reset after each test.
 */
#include "zorb/social/VNMTX_KOTANData.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"

#include "ConsoleText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using zorb::Value;
using zorb::VNMTX_KOTANData;

// Member functions are protected because each TEST_F body becomes a class derived from this one
// and uses them directly.
class SocialCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder must exist as a name before the preference folders are derived from it, since
        // CachePath() expects the cache file below the same root.
        m_Root = zt::MakeTempDir("kotan-cache");
        zorb::SetPreferenceFolders(m_Root + "/Documents", m_Root + "/Caches");
        zorb::ResetDefensiveSwitches();
        // An empty user id means nobody is signed in. A test that wants the rules for the own
        // account sets the id itself after this point.
        zorb::mtxUserInfo().m_VNUID.clear();
        // The lambda reads m_Now at each call, so changing m_Now in a test moves time for a cache
        // that already exists. It captures this fixture, which is why TearDown has to take it out
        // again.
        VNMTX_KOTANData::SetClock([this] { return m_Now; });
    }
    void TearDown() override
    {
        // The clock is static and would outlive the fixture. Left in place, it would read m_Now
        // from a destroyed object as soon as a later test asked for the time.
        VNMTX_KOTANData::SetClock({});
        zorb::mtxUserInfo().m_VNUID.clear();
        // Done here rather than at the end of the logging test, because a failed ASSERT leaves a
        // test body early while TearDown still runs.
        zorb::SetDebugOutputEnabled(false);
    }

    // The two ids are different keys: the first finds profiles, avatars and visibility, the second
    // finds owned games, the back-end id and the app user flag. The tests use tens and twenties so
    // that a mix-up of the two shows.
    static zorb::SocialUser User(const std::string& nodusId, const std::string& userId, const std::string& name = "")
    {
        zorb::SocialUser user;
        user.nodusId = nodusId;
        user.vnmobileUserId = userId;
        user.username = name;
        return user;
    }

    // Where save() is expected to write under the folders given in SetUp. The tests use it to look
    // at the file without going through the cache.
    std::string CachePath() const { return m_Root + "/Caches/kotanCache"; }

    std::string m_Root;
    // Seconds, as the lifetimes below are added to it directly. A large start value keeps
    // timestamps well away from zero.
    double m_Now = 1'700'000'000;
};

// Each row stores one entry and reads it at three times. With a lifetime of 120 the entry must be
// there at start + 120, be gone at start + 121, and still be gone when the clock returns to start.
// The last reading tells removal from hiding: an entry that was only judged too old would appear
// again.
TEST_F(SocialCache, EachEntryIsFreshUpToItsLifetimeAndRemovedWhenReadOneSecondLater)
{
    // One kind of entry with its lifetime in seconds. The two functions take the cache as an
    // argument, so the same loop can drive every kind without knowing which methods belong to it.
    struct Case {
        const char* name;
        double lifetime;
        std::function<void(VNMTX_KOTANData&)> store;
        std::function<bool(VNMTX_KOTANData&)> present;
    } cases[] = {
        {"basic user info", 7200, [](auto& c) { c.updateBasicUserInfoWithSocialUsers({User("11", "21")}); },
         [](auto& c) { return !c.getBasicUserInfoWithNodusIds({"11"}).empty(); }},
        {"avatar", 1209600,
         [](auto& c) {
             zorb::IdentityAvatar avatar;
             avatar.avatarId = 5;
             c.updateAvatarCache(avatar);
         },
         [](auto& c) { return c.getAvatar(5).has_value(); }},
        {"user avatar id", 7200, [](auto& c) { c.updateUserAvatarMapWithNodusId("11", 5); },
         [](auto& c) { return c.getUserAvatarMapping("11").has_value(); }},
        {"back-end id", 7776000, [](auto& c) { c.updateConfluoIdRuckusIdMap("21", "r21"); },
         [](auto& c) { return c.getConfluoIdRuckusIdMapping("21").has_value(); }},
        {"app user flag", 7200, [](auto& c) { c.updateIsAppUserCacheWithConfluoId("21", true); },
         [](auto& c) { return c.getIsAppUserWithConfluoId("21").has_value(); }},
        {"profile", 7200, [](auto& c) { c.updateUserProfileCache("11", Value::MakeDictionary()); },
         [](auto& c) { return c.getUserProfile("11").has_value(); }},
        {"profile visibility", 1200, [](auto& c) { c.updateProfileVisibilityCacheWithNodusId("11", 1); },
         [](auto& c) { return c.getProfileVisibilityWithNodusId("11").has_value(); }},
        {"owned games", 86400, [](auto& c) { c.updateGamesOwned("21", {3}); },
         [](auto& c) { return c.getGamesOwned("21").has_value(); }},
        {"game info", 604800, [](auto& c) { c.updateGameInfo(3, Value::MakeDictionary()); },
         [](auto& c) { return c.getGameInfo(3).has_value(); }},
        {"gallery", 604800,
         [](auto& c) {
             zorb::IdentityAvatarGallery gallery;
             gallery.galleryId = 8;
             c.setDefaultAvatarGallery(gallery);
         },
         [](auto& c) { return c.getDefaultAvatarGallery().has_value(); }},
        {"country", 1814400, [](auto& c) { c.updateCountryCache("FR"); },
         [](auto& c) { return c.getCountry().has_value(); }},
        {"registration country", 86400, [](auto& c) { c.updateCountryCache("FR"); },
         [](auto& c) { return c.getRegistrationCountry().has_value(); }},
        {"sent invites", 120, [](auto& c) { c.updateSentInvites(Value::MakeArray()); },
         [](auto& c) { return c.getSentInvites().has_value(); }},
        {"received invites", 120, [](auto& c) { c.updateReceivedInvites(Value::MakeArray()); },
         [](auto& c) { return c.getReceivedInvites().has_value(); }},
    };
    // The clock ends each round where it began, so all rows start from the same time, and each
    // round has a new cache so that no earlier entry can answer for it. Country and registration
    // country are both written by updateCountryCache but expire separately, after 1814400 and
    // 86400 seconds.
    for (const Case& c : cases) {
        const double start = m_Now;
        VNMTX_KOTANData cache;
        c.store(cache);
        m_Now = start + c.lifetime;
        EXPECT_TRUE(c.present(cache)) << c.name << " at its lifetime";
        m_Now = start + c.lifetime + 1;
        EXPECT_FALSE(c.present(cache)) << c.name << " a second later";
        // Removed, not hidden: back inside the lifetime it stays gone.
        m_Now = start;
        EXPECT_FALSE(c.present(cache)) << c.name << " after removal";
    }

    // The friend list follows another rule than the entries above: age only marks it stale, and
    // reading it does not drop it.
    VNMTX_KOTANData cache;
    // A list that was never set counts as stale, so a new cache asks for a first fetch.
    EXPECT_TRUE(cache.isFriendListStale());
    cache.setCachedAllFriendsIds({"11"});
    // The limit is inclusive here too: 1200 seconds is still fresh and 1201 is stale.
    m_Now += 1200;
    EXPECT_FALSE(cache.isFriendListStale());
    m_Now += 1;
    EXPECT_TRUE(cache.isFriendListStale());
    EXPECT_TRUE(cache.isIdInFriendsList("11")) << "a stale list is still the list";
}

// Two ids bypass the ordinary lookups. The user id "0" has fixed answers although nothing was
// stored for it, and the signed-in account answers for itself even when its entries are missing or
// past their lifetime.
TEST_F(SocialCache, TheNoUserIdAndTheSignedInAccountFollowTheirOwnRules)
{
    VNMTX_KOTANData cache;
    // The answers are present values, not empty optionals: "0" is known to be no app user, maps to
    // itself and owns an empty list of games.
    EXPECT_EQ(cache.getIsAppUserWithConfluoId("0"), false);
    EXPECT_EQ(cache.getConfluoIdRuckusIdMapping("0"), "0");
    EXPECT_EQ(cache.getGamesOwned("0"), std::vector<int>());

    // Must be set before the users are stored, because the cache compares their user ids with this
    // one at that moment. User id "21" matches, so its identity id "11" is taken over into
    // mNodusId.
    zorb::mtxUserInfo().m_VNUID = "21";
    cache.updateBasicUserInfoWithSocialUsers({User("11", "21", "me"), User("12", "22", "friend")});
    EXPECT_EQ(cache.mNodusId, "11") << "storing the signed-in account's user names its identity id";
    EXPECT_EQ(cache.getIsAppUserWithConfluoId("21"), true);
    EXPECT_EQ(cache.getProfileVisibilityWithNodusId("11"), 1) << "nothing cached, own profile visible";
    EXPECT_FALSE(cache.getProfileVisibilityWithNodusId("12").has_value());

    // Thirty days is far beyond the 7200 seconds that basic user info lives, so only the exemption
    // for the own account can explain a result.
    m_Now += 30 * 86400.0;
    const std::vector<zorb::SocialUser> read = cache.getBasicUserInfoWithNodusIds({"11", "12"});
    ASSERT_EQ(read.size(), 1u) << "the friend expired, the signed-in user never does";
    EXPECT_EQ(read[0].nodusId, "11");
}

// Follows one user through the separate maps. Identity id "12" leads to the name, avatar 7, the
// profile and the visibility, while user id "22" leads to "r22", the app user flag and the games.
// The result must join both sides in one user.
TEST_F(SocialCache, AFullUserIsMergedFromEveryCache)
{
    VNMTX_KOTANData cache;
    zorb::SocialUser friendUser = User("12", "22", "bea");
    zorb::SocialUser other = User("13", "23", "al");
    cache.updateBasicUserInfoWithSocialUsers({friendUser, other});
    cache.setCachedAllFriendsIds({"12"});
    zorb::IdentityAvatar avatar;
    avatar.avatarId = 7;
    avatar.imageUrl = "a.png";
    cache.updateAvatarCache(avatar);
    cache.updateUserAvatarMapWithNodusId("12", 7);
    cache.updateConfluoIdRuckusIdMap("22", "r22");
    // The first list holds the ids known to use the app and the second those known not to. Both
    // are stored, which keeps "no" apart from "unknown" in the merged users.
    cache.updateIsAppUserCacheWithAppUserConfluoIds({"22"}, {"23"});
    Value profile = Value::MakeDictionary();
    profile.SetText("firstName", "Bea");
    profile.SetText("lastName", "Stone");
    profile.SetText("gender", "FEMALE");
    cache.updateUserProfileCache("12", profile);
    cache.updateProfileVisibilityCacheWithNodusId("12", 1);
    cache.updateProfileVisibilityCacheWithNodusId("13", 0);
    Value game = Value::MakeDictionary();
    game.SetNumber("quobSellId", 3);
    game.SetText("title", "Zebtown");
    cache.updateGameInfo(3, game);
    // Id 4 has no game info stored, so the merged user must come back with game 3 alone.
    cache.updateGamesOwned("22", {3, 4});

    // The four ids asked for give three users: "12" and "22" are the same person, "23" finds
    // identity "13", and "99" finds nobody but still gets a blank entry.
    const std::vector<std::string> nodusIds = {"12", "99"};
    const std::vector<std::string> userIds = {"23", "22"};
    const std::vector<zorb::SocialUser> full = cache.getFullSocialUserWithNodusIds(&nodusIds, &userIds);
    ASSERT_EQ(full.size(), 3u) << "one blank for the unknown id, a user found both ways once";
    // The order follows from the names: an empty name, then "al", then "bea". The indexes used
    // below depend on it.
    EXPECT_EQ(full[0].nodusId, "99") << "sorted by display name, the blank first";
    EXPECT_EQ(full[0].is_app_user, zorb::SocialFlagUnknown);
    EXPECT_EQ(full[1].nodusId, "13");
    EXPECT_EQ(full[1].is_friend, zorb::SocialFlagNo);
    EXPECT_EQ(full[1].is_app_user, zorb::SocialFlagNo);
    EXPECT_TRUE(full[1].firstName.empty()) << "a hidden profile is blank";
    // A reference into the result vector, valid as long as that vector is not changed.
    const zorb::SocialUser& bea = full[2];
    EXPECT_EQ(bea.is_friend, zorb::SocialFlagYes);
    EXPECT_EQ(bea.avatar.imageUrl, "a.png");
    EXPECT_EQ(bea.ruckusUserId, "r22");
    EXPECT_EQ(bea.is_app_user, zorb::SocialFlagYes);
    EXPECT_EQ(bea.firstName, "Bea");
    EXPECT_EQ(bea.gender, 1);
    // ASSERT is needed for both checks, since the lines after them dereference the optional and
    // its first element.
    ASSERT_TRUE(bea.gamesOwned.has_value());
    ASSERT_EQ(bea.gamesOwned->size(), 1u) << "a sell id without its game info is left out";
    EXPECT_EQ((*bea.gamesOwned)[0].m_title, "Zebtown");
}

// Every field the file keeps, set to something other than its initial value.
void FillEveryPersistedField(VNMTX_KOTANData& cache)
{
    cache.mVNMobileID = "21";
    cache.mEncryptedToken = "enc-token";
    cache.mNodusId = "11";
    // Friends and invites are kept as plain id lists, so no user has to be stored for "13" to
    // appear in them.
    cache.setCachedAllFriendsIds({"12", "13"});
    zorb::IdentityAvatarGallery gallery;
    gallery.galleryId = 8;
    gallery.galleryName = "Pets";
    cache.setDefaultAvatarGallery(gallery);
    zorb::SocialUser user;
    user.nodusId = "12";
    user.vnmobileUserId = "22";
    user.username = "bea";
    cache.updateBasicUserInfoWithSocialUsers({user});
    zorb::IdentityAvatar avatar;
    avatar.avatarId = 7;
    avatar.imageUrl = "a.png";
    cache.updateAvatarCache(avatar);
    cache.updateUserAvatarMapWithNodusId("12", 7);
    cache.updateConfluoIdRuckusIdMap("22", "r22");
    cache.updateIsAppUserCacheWithConfluoId("22", true);
    // The same item goes into the news feed and the challenges feed. They are kept apart, and the
    // saving test expects the challenges badge to count this one item.
    zorb::NewsFeed feed;
    zorb::NewsFeed_Content item;
    item.m_newsFeedId = "500";
    item.m_owner = "22";
    item.m_createdDate = 1'600'000'000;
    item.m_message = "hello";
    feed.m_newsFeed.push_back(item);
    cache.updateNewsFeeds(feed);
    zorb::NewsFeed challenges;
    challenges.m_newsFeed.push_back(item);
    cache.updateChallengesFeedsDisplayed(challenges);
    cache.setFeedsLanguage("fr");
    cache.updateInvites({"13"});
    Value profile = Value::MakeDictionary();
    profile.SetText("firstName", "Bea");
    cache.updateUserProfileCache("12", profile);
    cache.updateProfileVisibilityCacheWithNodusId("12", 1);
    // The messages form a dictionary from a name to a message dictionary. The "messageId" inside
    // is what ends up as the last seen id.
    Value messages = Value::MakeDictionary();
    Value message = Value::MakeDictionary();
    message.SetNumber("messageId", 4);
    messages.Set("velora_logo_dynamic", message);
    cache.updateGlobalLogoMessages(messages, "en");
    cache.updateGameLogoMessages(messages, "en");
    // Takes the id from the global messages stored above, so it has to come after them. With this
    // message the id becomes 4, and the saving test looks for that number.
    cache.updateLastGlobalLogoMessageId();
    Value game = Value::MakeDictionary();
    game.SetNumber("quobSellId", 3);
    cache.updateGameInfo(3, game);
    cache.updateGamesOwned("22", {3});
    cache.updateLastUIDBySetOwnedGame("22");
    cache.updateCountryCache("FR");
    zorb::RegistrationMessage disabled;
    disabled.m_messageId = 9;
    disabled.m_title = "Closed";
    cache.updateVeloraDisabledMessage(disabled);
    cache.updateVeloraLoginDisabled(true);
    cache.updateVeloraAutoLoginDisabled(true);
    cache.updateVeloraUIDisabled(false);
    cache.updateVeloraLogoDisabled(true);
}

// Decodes saved bytes into a tree that can be compared, counted or edited. The check is EXPECT
// because ASSERT cannot be used in a function that returns a value; after a failure the caller
// goes on with the value as it was left.
Value RootOf(const std::vector<uint8_t>& bytes)
{
    Value root;
    EXPECT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), root));
    return root;
}

// A new cache writes 20 keys and a filled one 39, so 19 keys appear only once their field is set.
// A newly persisted field changes these counts and needs a line in FillEveryPersistedField, or a
// loss of it in loading would go unnoticed.
TEST_F(SocialCache, SavingAndLoadingKeepsEveryPersistedField)
{
    VNMTX_KOTANData fresh;
    const Value initial = RootOf(fresh.getData());
    EXPECT_EQ(initial.Size(), 20u) << "the six always-written keys and the fourteen dictionaries";

    VNMTX_KOTANData cache;
    FillEveryPersistedField(cache);
    const std::vector<uint8_t> bytes = cache.getData();
    EXPECT_EQ(RootOf(bytes).Size(), 39u);

    VNMTX_KOTANData back;
    ASSERT_TRUE(back.loadFromData(bytes));
    // Saving the loaded cache again and comparing the trees covers each key at once. The single
    // checks after it show that the values are also reachable through the getters. The clock has
    // not moved, so no entry can have expired in between.
    EXPECT_EQ(RootOf(back.getData()), RootOf(bytes)) << "what reads back writes the same file";
    EXPECT_EQ(back.getChallengesFeedsBadgeCounter(), 1);
    EXPECT_EQ(back.getInvitesBadgeCounter(), 1);
    EXPECT_EQ(back.getUserAvatarMapping("12"), 7);
    EXPECT_EQ(back.getBasicUserInfoWithNodusIds({"12"}).at(0).username, "bea");
    EXPECT_EQ(back.getAvatar(7)->imageUrl, "a.png");
    EXPECT_EQ(back.getDefaultAvatarGallery()->galleryName, "Pets");
    EXPECT_EQ(back.getNewsFeeds().at(0).m_message, "hello");
    EXPECT_EQ(back.mLastGlobalLogoMessageId, 4);
    EXPECT_TRUE(back.mMustUpdateNewsFeedsLanguage);
    EXPECT_EQ(back.getVeloraDisabledMessage()->m_title, "Closed");
    EXPECT_TRUE(back.isVeloraLogoDisabled());

    // Through the file: the switches go to the core, newer wins.
    ASSERT_TRUE(cache.save());
    zorb::ResetDefensiveSwitches();
    VNMTX_KOTANData loaded;
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(loaded.encryptedToken(), "enc-token");
    EXPECT_EQ(loaded.getFriendIdList(), std::vector<std::string>({"12", "13"}));
}

// Separates two kinds of bad input. Bytes that do not decode, or whose root is no dictionary, are
// refused and leave the cache as it was. A readable root with one value of the wrong type is
// accepted, and only that value falls back.
TEST_F(SocialCache, ADamagedFileChangesNothingAndAWronglyTypedValueReadsAsItsInitialValue)
{
    VNMTX_KOTANData cache;
    cache.mEncryptedToken = "kept";
    const std::vector<uint8_t> good = [] {
        VNMTX_KOTANData filled;
        FillEveryPersistedField(filled);
        return filled.getData();
    }();
    // Two bytes that are no archive, then a real archive cut in half. The second would reveal a
    // loader that applies values while still reading.
    for (std::vector<uint8_t> damaged : {std::vector<uint8_t>{'x', 'y'}, std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)}) {
        EXPECT_FALSE(cache.loadFromData(damaged));
        EXPECT_EQ(cache.mEncryptedToken, "kept");
    }
    EXPECT_FALSE(cache.loadFromData(zorb::ArchiveValue(Value::MakeArray()))) << "a root of another kind";
    // An empty dictionary is a valid root, so loading succeeds, yet absent keys do not reset
    // fields that already hold something.
    EXPECT_TRUE(cache.loadFromData(zorb::ArchiveValue(Value::MakeDictionary())));
    EXPECT_EQ(cache.mEncryptedToken, "kept") << "an empty root restores nothing";

    // Pairs a saved key with a value of the wrong type and with the test that the field then has
    // its initial value. The rows cover wrong types at the top, as well as a number too large for
    // a counter (1e12), an entry that is no dictionary, and a proper entry whose data has the
    // wrong type.
    struct Case {
        const char* key;
        Value wrong;
        std::function<bool(VNMTX_KOTANData&)> initial;
    } cases[] = {
        {"encryptedToken", Value::MakeNumber(5), [](auto& c) { return !c.mEncryptedToken; }},
        {"newsFeedBadgeData", Value::MakeText("9"), [](auto& c) { return c.getNewsFeedsBadgeCounter() == 0; }},
        {"newsFeedBadgeData", Value::MakeNumber(1e12), [](auto& c) { return c.getNewsFeedsBadgeCounter() == 0; }},
        {"basicUserInfos", Value::MakeArray(), [](auto& c) { return c.mBasicUserInfos.empty(); }},
        {"avatars", [] {
             Value bad = Value::MakeDictionary();
             bad.Set("7", Value::MakeText("not an entry"));
             return bad;
         }(),
         [](auto& c) { return c.mAvatars.empty(); }},
        {"userAvatarMap", [] {
             Value entry = Value::MakeDictionary();
             entry.SetNumber("updateTimeStamp", 1);
             entry.SetText("data", "7");
             Value bad = Value::MakeDictionary();
             bad.Set("12", entry);
             return bad;
         }(),
         [](auto& c) { return c.mUserAvatarMap.empty(); }},
        {"cachedAllFriendsIds", Value::MakeText("12"), [](auto& c) { return !c.getFriendIdList(); }},
        {"cachedAllFriendsIdsTimeStamp", Value::MakeText("now"), [](auto& c) { return c.isFriendListStale(); }},
        {"mustUpdateNewsFeedsLanguage", Value::MakeText("yes"), [](auto& c) { return !c.mMustUpdateNewsFeedsLanguage; }},
        {"defaultAvatarGalleryId", Value::MakeText("8"), [](auto& c) { return c.mDefaultAvatarGalleryId == -1; }},
        {"veloraLoginDisabled", Value::MakeBool(true), [](auto& c) { return !c.mVeloraLoginDisabled; }},
        {"newsFeedData", Value::MakeText("x"), [](auto& c) { return !c.hasNewsFeedsCache(); }},
        {"gamesOwned", [] {
             Value entry = Value::MakeDictionary();
             entry.SetNumber("updateTimeStamp", 1);
             Value list = Value::MakeArray();
             list.Append(Value::MakeDictionary());
             entry.Set("data", list);
             Value bad = Value::MakeDictionary();
             bad.Set("22", entry);
             return bad;
         }(),
         [](auto& c) { return c.mGamesOwned.empty(); }},
    };
    // The good bytes are decoded anew for each row, so only one key is wrong at a time. Loading
    // into a new cache makes the initial value the only other value the field could have.
    for (const Case& c : cases) {
        Value root = RootOf(good);
        root.Set(c.key, c.wrong);
        VNMTX_KOTANData read;
        ASSERT_TRUE(read.loadFromData(zorb::ArchiveValue(root))) << c.key;
        EXPECT_TRUE(c.initial(read)) << c.key;
    }
}

// A failed save must return false and leave the earlier file byte for byte as it was. It is tried
// with a path that cannot exist and then with a folder that may not be written.
TEST_F(SocialCache, AnUnwritableFileIsReportedAndTheOldFileStaysWhole)
{
    VNMTX_KOTANData cache;
    FillEveryPersistedField(cache);
    ASSERT_TRUE(cache.save());
    const std::string before = zt::ReadFile(CachePath());
    ASSERT_FALSE(before.empty());

    // A folder in the way of the new file makes the write fail.
    cache.mEncryptedToken = "changed";
    const std::string blocked = m_Root + "/blocked";
    // A plain file takes the name that the new path uses as a folder, so "blocked/Caches" cannot
    // be created, whatever rights the test runs with.
    ASSERT_TRUE(zt::WriteFile(blocked, "a file, not a folder"));
    zorb::SetPreferenceFolders(m_Root + "/Documents", blocked + "/Caches");
    EXPECT_FALSE(cache.save());
    // The folders go back first, because the next checks and saves are about the original file
    // again.
    zorb::SetPreferenceFolders(m_Root + "/Documents", m_Root + "/Caches");
    EXPECT_EQ(zt::ReadFile(CachePath()), before);

    // Without the write right no file can be created in the folder, while read and execute still
    // let the old file be opened for the comparison.
    std::filesystem::permissions(m_Root + "/Caches", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Some accounts, such as root, write regardless of the permission bits. The probe finds out
    // whether the folder really refuses, and the check is skipped where it does not.
    const bool readOnlyHolds = !zt::WriteFile(m_Root + "/Caches/probe", "x");
    if (readOnlyHolds) {
        EXPECT_FALSE(cache.save()) << "a folder without write rights";
        EXPECT_EQ(zt::ReadFile(CachePath()), before);
    }
    // Gives the rights back so that the temporary folder can be written and emptied again.
    std::filesystem::permissions(m_Root + "/Caches", std::filesystem::perms::owner_all);
}

// Compares the two ways of emptying a cache. clearSessionCache drops friends, users, avatar
// mapping, profiles and owned games but leaves avatars, back-end ids, feeds and the country. clear
// also drops those avatars, the feeds, the token and the badges, and deletes the file; the
// account's ids, the country and the last owner of a game list stay.
TEST_F(SocialCache, ARunKeepsWhatOutlivesItAndALogOutKeepsOnlyTheAccountsIds)
{
    VNMTX_KOTANData cache;
    FillEveryPersistedField(cache);
    cache.clearSessionCache();
    EXPECT_FALSE(cache.getFriendIdList());
    EXPECT_TRUE(cache.mBasicUserInfos.empty());
    EXPECT_FALSE(cache.getUserAvatarMapping("12"));
    EXPECT_FALSE(cache.getUserProfile("12"));
    EXPECT_FALSE(cache.getGamesOwned("22"));
    EXPECT_TRUE(cache.getAvatar(7).has_value());
    EXPECT_TRUE(cache.getConfluoIdRuckusIdMapping("22").has_value());
    EXPECT_TRUE(cache.hasNewsFeedsCache());
    EXPECT_TRUE(cache.getCountry().has_value());

    // Saved first so that a file exists, otherwise its absence after clear() would prove nothing.
    ASSERT_TRUE(cache.save());
    ASSERT_TRUE(cache.clear());
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
    EXPECT_EQ(cache.encryptedToken(), "");
    EXPECT_EQ(cache.vnMobileID(), "21");
    EXPECT_EQ(cache.mNodusId, "11");
    EXPECT_FALSE(cache.getAvatar(7));
    EXPECT_FALSE(cache.hasNewsFeedsCache());
    EXPECT_EQ(cache.getAllBadgesCounter(), 0);
    // The initial value of both ids is -1, so zero is not what to test for when asking whether one
    // is set.
    EXPECT_EQ(cache.mLastGlobalLogoMessageId, -1);
    EXPECT_EQ(cache.mDefaultAvatarGalleryId, -1);
    EXPECT_TRUE(cache.getCountry().has_value());
    EXPECT_EQ(cache.mLastUIDBySetOwnedGame, "22");
}

TEST_F(SocialCache, LogoMessagesGoOnlyWhenTheLanguageChangesAndOwnedGamesKeepEachSellIdOnce)
{
    VNMTX_KOTANData cache;
    Value messages = Value::MakeDictionary();
    messages.Set("a", Value::MakeDictionary());
    cache.updateGlobalLogoMessages(messages, "en");
    cache.updateGameLogoMessages(messages, "en");
    // The messages were stored for "en", so naming the same language again must keep them.
    cache.setLogoMessageLanguage("en");
    EXPECT_TRUE(cache.isGlobalLogoMessageUpdated());
    EXPECT_EQ(cache.getGameLogoMessages().Size(), 1u);
    // Exactly 3600 seconds is already too old for the global messages, unlike the inclusive
    // lifetimes of the cache entries. The game messages do not follow this limit.
    m_Now += 3600;
    EXPECT_FALSE(cache.isGlobalLogoMessageUpdated()) << "less than an hour old only";
    EXPECT_TRUE(cache.isGameLogoMessageUpdated());
    // A different language makes the stored texts useless. They are dropped together with the
    // language they were stored for, so the next update decides it afresh.
    cache.setLogoMessageLanguage("fr");
    EXPECT_FALSE(cache.isGameLogoMessageUpdated());
    EXPECT_EQ(cache.getGameLogoMessages().Size(), 0u);
    EXPECT_FALSE(cache.mCachedLogoMessageLanguage);

    // Five ids with 3 and 4 repeated come back as three, so a merged user cannot list a game
    // twice.
    cache.updateGamesOwned("22", {3, 4, 3, 5, 4});
    EXPECT_EQ(cache.getGamesOwned("22"), std::vector<int>({3, 4, 5}));
}

// Saves and loads a token with debug output on, captures the console and searches it for the
// token.
TEST_F(SocialCache, NoLogLineCarriesTheEncryptedToken)
{
    zorb::SetDebugOutputEnabled(true);
    // Created after the output is enabled and before the cache is used, so the lines of both save
    // and load land in it.
    zt::ConsoleText console;
    VNMTX_KOTANData cache;
    cache.mEncryptedToken = "sekrit-7f3a";
    ASSERT_TRUE(cache.save());
    VNMTX_KOTANData back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.encryptedToken(), "sekrit-7f3a");
    // These two lines must be present. Without them, silent logging would let the search for the
    // token pass for the wrong reason.
    EXPECT_NE(console.m_Text.find("[getData] bytes("), std::string::npos);
    EXPECT_NE(console.m_Text.find("[loadFromData] bytes("), std::string::npos);
    // Only the first part of the token is searched, so a shortened token in a log line is caught
    // as well.
    EXPECT_EQ(console.m_Text.find("sekrit"), std::string::npos) << console.m_Text;
}

} // namespace
