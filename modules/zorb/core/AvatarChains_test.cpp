// The avatar chains as tables: the cache and the scripted module answers →
// the module calls made, the outcome and what the cache was given.
#include "zorb/core/AvatarChains.h"

#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace avatar_chains_test {

using zorb::Value;
using Answer = zt::FakeZorbSocial::Answer;
using zt::TextsValue;

// Table tests run the avatar chains against a scripted social module. Small builders make the
// answer dictionaries, and each row pairs scripted answers or refusals with the calls, final event
// and error code expected. Every run checks the event list, then reads the data sent under the
// returned request id and looks at what the fake cache now holds. Separate tests cover a stale
// gallery and a list of users who are only partly cached.
Value List(std::vector<Value> elements)
{
    Value list = Value::MakeArray();
    for (Value& element : elements)
        list.Append(std::move(element));
    return list;
}

// Wraps one element in a dictionary, the shape in which the chains look for "galleryList",
// "avatarList" and "userAvatars".
Value Keyed(const char* key, Value element)
{
    Value dictionary = Value::MakeDictionary();
    dictionary.Set(key, std::move(element));
    return dictionary;
}

Value Gallery(const char* name, int id)
{
    Value gallery = TextsValue({{"galleryName", name}});
    // The id is a number while the name is text, and the chain reads the two in different ways.
    gallery.SetNumber("galleryId", id);
    return gallery;
}

Value Avatar(int id, const char* url)
{
    Value avatar = TextsValue({{"imageUrl", url}});
    avatar.SetNumber("avatarId", id);
    return avatar;
}

// One entry of a "userAvatars" list: the user's id as text beside a nested avatar record.
Value UserAvatar(const char* nodusId, Value avatar)
{
    Value entry = TextsValue({{"nodusId", nodusId}});
    entry.Set("avatar", std::move(avatar));
    return entry;
}

constexpr const char* kDefault = "gallery.name.kotanmobile";

// The wanted gallery comes second, so the chain has to pass over another one first. Its id 8 is
// what must show up in the GetAvatarsByGalleryId(8) call.
const Value kGalleries = Keyed("galleryList", List({Gallery("gallery.other", 3), Gallery(kDefault, 8)}));
const Value kGalleryAvatars = Keyed("avatarList", List({Avatar(1, "a1"), Avatar(2, "a2")}));
// The server's resultCode "500" is expected back under errorCode, which shows the error data was
// reshaped and not just passed on.
const Value kRefused = TextsValue({{"resultCode", "500"}, {"message", "no"}});

struct GalleryRow {
    const char* name;
    std::optional<std::string> country;
    // Keyed by call name; each queue holds the event number and data to answer with, in order.
    std::map<std::string, std::deque<Answer>> answers;
    // The negative id a call returns in place of a real one, which makes the module refuse it.
    std::map<std::string, int> refused;
    // The calls expected in order with their arguments, so a row also proves that a failed first
    // step is not followed by a second.
    std::vector<std::string> calls;
    int event;
    // Empty where the final data should carry no error code, as on success or a server-level
    // failure.
    std::string errorCode;
};

TEST(CRAvatarGallery, FindsTheDefaultGalleryAndItsAvatars)
{
    // Answers 230 and 231 end the list step, 232 and 233 the avatar step, and 228 or 229 is what
    // the caller sees. In the last row event 111 comes in for the avatars and 37, the general
    // server error, goes out. A refused call is still recorded among the calls.
    const std::vector<GalleryRow> rows = {
        {"with a country the locale names it", "FR",
         {{"GetFrontEndGalleries", {{230, kGalleries}}}, {"GetAvatarsByGalleryId", {{232, kGalleryAvatars}}}}, {},
         {"GetFrontEndGalleries(en_FR)", "GetAvatarsByGalleryId(8)"}, 228, ""},
        {"an empty country leaves the language alone", "",
         {{"GetFrontEndGalleries", {{230, kGalleries}}}, {"GetAvatarsByGalleryId", {{232, kGalleryAvatars}}}}, {},
         {"GetFrontEndGalleries(en)", "GetAvatarsByGalleryId(8)"}, 228, ""},
        {"no country at all", std::nullopt,
         {{"GetFrontEndGalleries", {{230, kGalleries}}}, {"GetAvatarsByGalleryId", {{232, kGalleryAvatars}}}}, {},
         {"GetFrontEndGalleries(en)", "GetAvatarsByGalleryId(8)"}, 228, ""},
        {"no gallery of that name", "FR",
         {{"GetFrontEndGalleries", {{230, Keyed("galleryList", List({Gallery("gallery.other", 3)}))}}}}, {},
         {"GetFrontEndGalleries(en_FR)"}, 229, "-1007"},
        {"a gallery list that is no list", "FR",
         {{"GetFrontEndGalleries", {{230, Keyed("galleryList", Value::MakeNumber(4))}}}}, {},
         {"GetFrontEndGalleries(en_FR)"}, 229, "-1007"},
        {"the gallery list refused by the server", "FR", {{"GetFrontEndGalleries", {{231, kRefused}}}}, {},
         {"GetFrontEndGalleries(en_FR)"}, 229, "500"},
        {"the gallery list refused by the module", "FR", {}, {{"GetFrontEndGalleries", -1}},
         {"GetFrontEndGalleries(en_FR)"}, 229, "-21003"},
        {"the avatars refused by the server", "FR",
         {{"GetFrontEndGalleries", {{230, kGalleries}}}, {"GetAvatarsByGalleryId", {{233, kRefused}}}}, {},
         {"GetFrontEndGalleries(en_FR)", "GetAvatarsByGalleryId(8)"}, 229, "500"},
        {"the avatars refused by the module end the chain", "FR", {{"GetFrontEndGalleries", {{230, kGalleries}}}},
         {{"GetAvatarsByGalleryId", -1}}, {"GetFrontEndGalleries(en_FR)", "GetAvatarsByGalleryId(8)"}, 229,
         "-21003"},
        {"a server-level failure", "FR",
         {{"GetFrontEndGalleries", {{230, kGalleries}}}, {"GetAvatarsByGalleryId", {{111, Value()}}}}, {},
         {"GetFrontEndGalleries(en_FR)", "GetAvatarsByGalleryId(8)"}, 37, ""},
    };
    for (const GalleryRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new harness for every row keeps one row's cached gallery from answering the next.
        zt::ZorbChainHarness chains;
        // Fixes the language half of the locale, which the expected calls spell as "en" or
        // "en_FR".
        zorb::mtxUserInfo().m_LangCode = "en";
        chains.social.country = row.country;
        chains.social.answers = row.answers;
        chains.social.refused = row.refused;
        int requestId = -1;
        // The whole event list is compared, so a second completion event would fail the row as
        // well as a wrong one.
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetDefaultAvatarGallery(); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.social.calls, row.calls);
        Value data = zt::DataUnder(chains, requestId);
        EXPECT_EQ(data.TextOf("errorCode"), row.errorCode);
        if (row.event == 228) {
            const Value* gallery = data.Find("gallery");
            ASSERT_NE(gallery, nullptr);
            EXPECT_EQ(gallery->TextOf("galleryName"), kDefault);
            // Both avatars of kGalleryAvatars must have been readable.
            EXPECT_EQ(gallery->Find("avatars")->Size(), 2u);
            // Success must fill both caches: the gallery as a whole, and its avatars by id.
            ASSERT_TRUE(chains.social.getDefaultAvatarGallery());
            EXPECT_TRUE(chains.social.getAvatar(2));
        } else {
            // A failed chain must leave no gallery behind, not even one whose name and id were
            // already found.
            EXPECT_FALSE(chains.social.getDefaultAvatarGallery());
        }
    }
}

TEST(CRAvatarGallery, ACachedGalleryAnswersWithoutARequestUntilItGoesStale)
{
    zt::ZorbChainHarness chains;
    // Two answers for each call: one for the first fetch, one for the fetch after the cache has
    // gone stale.
    chains.social.answers = {{"GetFrontEndGalleries", {{230, kGalleries}, {230, kGalleries}}},
                             {"GetAvatarsByGalleryId", {{232, kGalleryAvatars}, {232, kGalleryAvatars}}}};
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetDefaultAvatarGallery(); }), std::vector<int>{228});
    // Cleared so that an empty list after the next run means the cache alone answered.
    chains.social.calls.clear();
    int requestId = -1;
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetDefaultAvatarGallery(); }, &requestId),
              std::vector<int>{228});
    EXPECT_TRUE(chains.social.calls.empty());
    // The cached answer must carry the avatars too, not just the gallery's name and id.
    EXPECT_EQ(zt::DataUnder(chains, requestId).Find("gallery")->Find("avatars")->Size(), 2u);
    EXPECT_TRUE(chains.core.wire.sent.empty());

    // One step past the lifetime, so the cached gallery no longer counts.
    chains.core.now += zt::FakeZorbSocial::kAvatarLifetime + 1;
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetDefaultAvatarGallery(); }), std::vector<int>{228});
    // Going stale repeats both steps, the gallery list and then its avatars.
    EXPECT_EQ(chains.social.calls.size(), 2u);
}

TEST(CRAvatarUsers, AsksOnlyForTheUsersWithoutACachedAvatar)
{
    zt::ZorbChainHarness chains;
    chains.social.users["11"].displayname = "Ann";
    // User 11 is fully cached: a mapping to avatar 5, and avatar 5 itself.
    chains.social.updateAvatarCacheWithAvatarArray({{5, "five"}});
    chains.social.updateUserAvatarMapWithNodusId("11", 5);
    // A mapping whose avatar is not cached needs the request too.
    chains.social.updateUserAvatarMapWithNodusId("12", 6);
    // The set-up above also goes through the cache methods, so the records are emptied to leave
    // only what the chain stores.
    chains.social.avatarBatches.clear();
    chains.social.userAvatarBatches.clear();
    // Users 12 and 13 share avatar 7. The last two entries must be dropped: "x1" is no decimal id,
    // and the other has neither a user id nor a readable avatar.
    chains.social.answers["GetAvatarsByUserIds"] = {
        {109, Keyed("userAvatars", List({UserAvatar("12", Avatar(7, "seven")), UserAvatar("13", Avatar(7, "seven")),
                                          UserAvatar("x1", Avatar(8, "bad id")), Keyed("avatar", Value())}))}};
    int requestId = -1;
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetAvatarsByUserIds({"11", "", "12", "13"}); }, &requestId),
              std::vector<int>{109});
    // User 11 is cached and the empty id is skipped, which leaves 12 and 13 to ask for.
    EXPECT_EQ(chains.social.calls, std::vector<std::string>{"GetAvatarsByUserIds(12,13)"});
    // The shared avatar is stored once, both users are mapped to it.
    ASSERT_EQ(chains.social.avatarBatches.size(), 1u);
    ASSERT_EQ(chains.social.avatarBatches[0].size(), 1u);
    EXPECT_EQ(chains.social.avatarBatches[0][0].avatarId, 7);
    // One batch with both pairs; the dropped entries leave no mapping.
    EXPECT_EQ(chains.social.userAvatarBatches,
              (std::vector<std::vector<std::pair<std::string, int>>>{{{"12", 7}, {"13", 7}}}));
    Value data = zt::DataUnder(chains, requestId);
    EXPECT_EQ(data.TextOf("resultCode"), "0");
    const Value* users = data.Find("userInfo");
    ASSERT_NE(users, nullptr);
    // Four ids were asked for, so four users come back, the empty id included.
    ASSERT_EQ(users->Size(), 4u);
    EXPECT_EQ(users->At(0)->TextOf("displayname"), "Ann");
    // The first user's avatar comes from the earlier cache, the fourth's from the answer just
    // stored.
    EXPECT_EQ(users->At(0)->Find("avatar")->TextOf("imageUrl"), "five");
    EXPECT_EQ(users->At(3)->Find("avatar")->TextOf("imageUrl"), "seven");
}

struct UsersRow {
    const char* name;
    std::vector<std::string> ids;
    std::deque<Answer> answers;
    // Zero means the call is not refused; another value is the id it returns.
    int refusal;
    // Only the number of calls is compared here: 0 when the cache suffices, 1 otherwise.
    size_t calls;
    int event;
    std::string errorCode;
};

TEST(CRAvatarUsers, EndsFromTheCacheOrWithItsError)
{
    // In the last row event 109 reports success but "userAvatars" is text, so the caller must
    // still get error 110. The first three rows must end without a call.
    const std::vector<UsersRow> rows = {
        {"every avatar cached", {"11"}, {}, 0, 0, 109, ""},
        {"no ids at all", {}, {}, 0, 0, 109, ""},
        {"only empty ids", {"", ""}, {}, 0, 0, 109, ""},
        {"refused by the server", {"21"}, {{110, kRefused}}, 0, 1, 110, "500"},
        {"refused by the module", {"21"}, {}, -2, 1, 110, "-21003"},
        {"an answer without its list", {"21"}, {{109, TextsValue({{"userAvatars", "none"}})}}, 0, 1, 110, ""},
    };
    for (const UsersRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.social.updateAvatarCacheWithAvatarArray({{5, "five"}});
        chains.social.updateUserAvatarMapWithNodusId("11", 5);
        chains.social.answers["GetAvatarsByUserIds"] = row.answers;
        if (row.refusal)
            chains.social.refused["GetAvatarsByUserIds"] = row.refusal;
        int requestId = -1;
        std::vector<std::string> ids = row.ids;
        EXPECT_EQ(zt::RunChain(chains, [&] { return zorb::GetAvatarsByUserIds(ids); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.social.calls.size(), row.calls);
        Value data = zt::DataUnder(chains, requestId);
        // One user per id asked for, so two empty ids still give two entries and an empty list
        // gives none.
        if (row.event == 109)
            EXPECT_EQ(data.Find("userInfo")->Size(), row.ids.size());
        else
            EXPECT_EQ(data.TextOf("errorCode"), row.errorCode);
    }
}

struct SetRow {
    const char* name;
    bool loggedIn;
    std::deque<Answer> answers;
    int event;
    std::string errorCode;
    // The avatar id user 42 should be mapped to afterwards; no value means the mapping must not
    // exist.
    std::optional<int> mapped;
};

TEST(CRAvatarSet, SetsTheUsersAvatarAndRemembersIt)
{
    // The logged-out row scripts no answer because the call itself is refused and ends as -21003.
    // Only the first row may leave a mapping, to avatar 9.
    const std::vector<SetRow> rows = {
        {"logged in", true, {{246, Value()}}, 246, "", 9},
        {"logged out: no request", false, {}, 247, "-21003", std::nullopt},
        {"refused by the server", true, {{247, kRefused}}, 247, "500", std::nullopt},
        {"a server-level failure", true, {{37, Value()}}, 37, "", std::nullopt},
    };
    for (const SetRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.social.loggedIn = row.loggedIn;
        // The success path needs a current user with an id, or it would have nobody to map the
        // avatar to.
        if (row.loggedIn) {
            zorb::SocialUser me;
            me.nodusId = "42";
            chains.social.currentUser = me;
        }
        chains.social.answers["SetUserAvatar"] = row.answers;
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::SetUserAvatar(9); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("errorCode"), row.errorCode);
        EXPECT_EQ(chains.social.getUserAvatarMapping("42"), row.mapped);
        // Nothing may reach the core's own wire; the request belongs to the social module.
        EXPECT_TRUE(chains.core.wire.sent.empty());
    }
}

} // namespace avatar_chains_test
