// The friend list chains as tables: the cache and the module's scripted
// answers → the module calls, the outcome, and what the cache was given.
#include "zorb/core/FriendListChains.h"

#include "zorb/core/FlatRequests.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace friend_list_test {

using zorb::Value;
using Answer = zt::FakeZorbSocial::Answer;
using zt::TextsValue;

// Gives the bare array of id texts that "users" holds in a friend-list answer.
Value Ids(const std::vector<std::string>& ids)
{
    Value list = Value::MakeArray();
    for (const std::string& id : ids)
        list.Append(Value::MakeText(id));
    return list;
}

// A friend-list answer of the identity module: the ids and their names.
Value WithNames(const std::vector<std::pair<std::string, std::string>>& friends)
{
    Value answer = Value::MakeDictionary();
    // The ids and the name records are filled in step, so both lists name the same friends. The
    // light chain needs both and fails if either is missing.
    std::vector<std::string> ids;
    Value infos = Value::MakeArray();
    for (const auto& [id, name] : friends) {
        ids.push_back(id);
        infos.Append(TextsValue({{"nodusId", id.c_str()}, {"username", name.c_str()}}));
    }
    answer.Set("users", Ids(ids));
    answer.Set("userInfos", std::move(infos));
    return answer;
}

// Each id gets the same avatar. The rows that use this check which calls were made and the order
// of the friends, not the avatar itself.
Value UserAvatars(const std::vector<std::string>& ids)
{
    Value list = Value::MakeArray();
    for (const std::string& id : ids) {
        Value avatar = TextsValue({{"imageUrl", "pic"}});
        avatar.SetNumber("avatarId", 4);
        Value entry = TextsValue({{"nodusId", id.c_str()}});
        entry.Set("avatar", std::move(avatar));
        list.Append(std::move(entry));
    }
    Value answer = Value::MakeDictionary();
    answer.Set("userAvatars", std::move(list));
    return answer;
}

// The name counts as fetched, so a cache made of such users needs no name request. A test that
// wants one clears the flag afterwards.
zorb::SocialUser Named(const char* id, const char* displayname)
{
    zorb::SocialUser user;
    user.nodusId = id;
    user.displayname = displayname;
    user.username = displayname;
    user.isUsernameFetched = true;
    return user;
}

// The module stores the friend ids of its friend-list answers, as it does.
void StoresFriendIds(zt::FakeZorbSocial& social)
{
    // The light chain reads the ids back from the module after an answer. Without this step a row
    // that starts with a stale cache would get its answer but report no friends.
    social.stores["GetFriendListWithVeloraInfo"] = [](zt::FakeZorbSocial& module, const Answer& answer) {
        std::vector<std::string> ids;
        if (const Value* users = answer.data.Find("users"))
            for (const Value& id : users->Elements())
                ids.push_back(id.AsText());
        module.SetFriendIds(ids);
    };
    social.stores["GetFriendIdList"] = [](zt::FakeZorbSocial& module, const Answer& answer) {
        std::vector<std::string> ids;
        // The id lookup's answer is the list itself, so the ids are its direct elements and there
        // is no key to look under.
        for (const Value& id : answer.data.Elements())
            ids.push_back(id.AsText());
        module.SetFriendIds(ids);
    };
}

// Keeps the list's order, so the rows can check the sorting too. A missing list and an empty one
// both give no ids.
std::vector<std::string> FriendIdsOf(const Value& data, const char* key)
{
    std::vector<std::string> ids;
    if (const Value* list = data.Find(key))
        for (const Value& user : list->Elements())
            ids.push_back(user.TextOf("nodusId"));
    return ids;
}

// One run of the full chain. freshCache decides whether the module starts with friend ids, answers
// holds the scripted events by module call, and calls the requests expected in order. friends is
// compared only when event is 104 and errorCode only otherwise; inviteClears holds for sent and
// received invites alike.
struct Row {
    const char* name;
    bool freshCache;
    bool forceRefresh;
    zorb::SocialUserInfoRequest info;
    std::map<std::string, std::deque<Answer>> answers;
    std::vector<std::string> calls;
    int event;
    std::vector<std::string> friends;
    std::string errorCode;
    int inviteClears;
};

// Avatars need the friend ids but no user infos, so with a fresh cache the chain goes straight to
// the avatar lookup.
zorb::SocialUserInfoRequest WithAvatars()
{
    zorb::SocialUserInfoRequest info;
    info.avatar = true;
    return info;
}

// Asking for the persona switches the chain to the route through FriendIdList and UserInfos.
zorb::SocialUserInfoRequest WithPersonas()
{
    zorb::SocialUserInfoRequest info;
    info.personaId = true;
    return info;
}

// The display names match the cached users, so sorting still puts "Al" (2) before "bob" (1).
Value PersonaInfos()
{
    Value list = Value::MakeArray();
    list.Append(TextsValue({{"nodusId", "1"}, {"displayname", "bob"}, {"personaId", "7"}}));
    list.Append(TextsValue({{"nodusId", "2"}, {"displayname", "Al"}, {"personaId", "8"}}));
    Value answer = Value::MakeDictionary();
    answer.Set("userInfo", std::move(list));
    return answer;
}

// Persona and last login stay out, so the device-user ids have to come from ConfluoIds. That makes
// five lookups needed: names, device-user ids, back-end ids, avatars and app-user flags.
zorb::SocialUserInfoRequest Everything()
{
    zorb::SocialUserInfoRequest info;
    info.avatar = true;
    info.ruckusUserId = true;
    info.is_app_user = true;
    return info;
}

TEST(CRFriendList, RunsTheSubRequestsTheFlagsAndTheCacheLeave)
{
    // The refusal carries a resultCode, yet its row expects the same "500" as errorCode, so it
    // also covers the formatting of error results.
    const Value kRefused = TextsValue({{"resultCode", "500"}});
    // Event 104 is the list's success, 103 its own error and 37 a server-level failure. In the
    // last row "users" is a text and "userInfos" is absent, so the light chain fails. It reports
    // 37, and the full chain takes that as a server-level failure and drops the data, which leaves
    // errorCode empty.
    const std::vector<Row> rows = {
        {"fresh cache with every name: no request", true, false, {}, {}, {}, 104, {"2", "1"}, "", 0},
        {"stale cache: names fetched, sorted by display name", false, false, {},
         {{"GetFriendListWithVeloraInfo", {{304, WithNames({{"1", "bob"}, {"2", "al"}})}}}},
         {"GetFriendListWithVeloraInfo()"}, 104, {"2", "1"}, "", 1},
        // The names' own chain answers from its fresh cache.
        {"force refresh takes the ids again and clears the invites", true, true, {}, {}, {}, 104, {"2", "1"}, "",
         1},
        {"fresh cache, avatars asked for: only the avatars fetched", true, false, WithAvatars(),
         {{"GetAvatarsByUserIds", {{109, UserAvatars({"1", "2"})}}}}, {"GetAvatarsByUserIds(1,2)"}, 104,
         {"2", "1"}, "", 0},
        {"fresh cache, user infos asked for: the ids are not fetched again", true, false, WithPersonas(),
         {{"GetUserInfo", {{171, PersonaInfos()}}}}, {"GetUserInfo(1,2;)"}, 104, {"2", "1"}, "", 0},
        {"no friends: every later lookup done without a request", false, false, Everything(),
         {{"GetFriendListWithVeloraInfo", {{304, WithNames({})}}}}, {"GetFriendListWithVeloraInfo()"}, 104, {}, "",
         1},
        {"the avatars fail: the chain fails with their error", true, false, WithAvatars(),
         {{"GetAvatarsByUserIds", {{110, kRefused}}}}, {"GetAvatarsByUserIds(1,2)"}, 103, {}, "500", 0},
        {"the names fail at server level", false, false, {},
         {{"GetFriendListWithVeloraInfo", {{37, Value()}}}}, {"GetFriendListWithVeloraInfo()"}, 37, {}, "", 0},
        {"the friend ids are no list", false, false, {},
         {{"GetFriendListWithVeloraInfo", {{304, TextsValue({{"users", "1"}})}}}},
         {"GetFriendListWithVeloraInfo()"}, 37, {}, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own harness, so the cache, recorded calls and invite counters start
        // afresh.
        zt::ZorbChainHarness chains;
        StoresFriendIds(chains.social);
        // The users are known in every row; what a stale row lacks is the list of friend ids set
        // below.
        chains.social.users["1"] = Named("1", "bob");
        chains.social.users["2"] = Named("2", "Al");
        if (row.freshCache)
            chains.social.SetFriendIds({"1", "2"});
        chains.social.answers = row.answers;
        int requestId = -1;
        zorb::SocialUserInfoRequest info = row.info;
        bool force = row.forceRefresh;
        // Comparing the whole vector also proves that the request ends with one event and no
        // second outcome.
        EXPECT_EQ(zt::RunChain(chains, [&] { return zorb::GetFriendListWithInfo(info, force); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.social.calls, row.calls);
        Value data = zt::DataUnder(chains, requestId);
        if (row.event == 104) {
            EXPECT_EQ(FriendIdsOf(data, "friendsList"), row.friends);
            EXPECT_EQ(data.TextOf("resultCode"), "0");
        } else {
            EXPECT_EQ(data.TextOf("errorCode"), row.errorCode);
        }
        // The chain clears both kinds of invite together, so one number serves both. It is 1 where
        // a friend-id lookup succeeded, even from the light chain's own cache, and 0 where the ids
        // were taken from the cache at the start or the lookup failed.
        EXPECT_EQ(chains.social.sentInviteClears, row.inviteClears);
        EXPECT_EQ(chains.social.receivedInviteClears, row.inviteClears);
    }
}

TEST(CRFriendList, TheFirstFailureEndsItAndLaterAnswersAreIgnored)
{
    zt::ZorbChainHarness chains;
    // With the ids cached, the avatar and device-user id lookups become ready in the same step, so
    // two answers are outstanding when the first one fails.
    chains.social.SetFriendIds({"1"});
    chains.social.users["1"] = Named("1", "bob");
    zorb::SocialUserInfoRequest info = Everything();
    // The avatars fail first; the device-user id lookup's failure after
    // it gives the friend list no second outcome.
    chains.social.answers["GetAvatarsByUserIds"] = {{110, TextsValue({{"errorCode", "9"}})}};
    // Event 307 is this lookup's ordinary error and not a server-level failure, so it would not
    // lead to the user infos even if it came first.
    chains.core.wire.answers[51] = {307, Value()};
    int requestId = -1;
    EXPECT_EQ(zt::RunChain(chains, [&] { return zorb::GetFriendListWithInfo(info, false); }, &requestId),
              std::vector<int>{103});
    // The error code is still that of the avatars, so the later answer did not overwrite the
    // results.
    EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("errorCode"), "9");
}

TEST(CRFriendList, AServerFailureOfTheDeviceUserIdsFallsBackToTheUserInfos)
{
    zt::ZorbChainHarness chains;
    // The cached id matters: without it the chain would start with the id lookup and ConfluoIds
    // would still be idle.
    chains.social.SetFriendIds({"1"});
    chains.social.users["1"] = Named("1", "bob");
    zorb::CRGetFriendList chain;
    zorb::SocialUserInfoRequest info;
    info.ruckusUserId = true;
    chain.initWithForceRefresh(false, info);
    ASSERT_EQ(chain.m_SubRequestInstance[zorb::CRGetFriendList::ConfluoIds].m_State, 1);
    // Puts the lookup in the state sendNextRequest would leave it in, awaited (2) under request id
    // 12, so that the failure can be handed in directly.
    chain.m_SubRequestInstance[zorb::CRGetFriendList::ConfluoIds] = {12, 2};
    ASSERT_TRUE(chain.isWaitingForResponseFromRequestId(12, 37));

    chain.handleResponseFromRequestId(12, 37, Value());

    EXPECT_FALSE(chain.isComplete());
    // The failed lookup is no longer needed, so its state 6 cannot hold up completion. The
    // back-end ids remain needed and wait for the device-user ids that the user infos will bring.
    EXPECT_FALSE(chain.m_NeedToCallSubRequest[zorb::CRGetFriendList::ConfluoIds]);
    EXPECT_TRUE(chain.m_NeedToCallSubRequest[zorb::CRGetFriendList::UserInfos]);
    EXPECT_EQ(chain.m_SubRequestInstance[zorb::CRGetFriendList::UserInfos].m_State, 1);
    EXPECT_TRUE(chain.isWaitingToSendNextRequest());
}

TEST(CRFriendList, TheUsualRequestAsksForTheUserInfosAndKeepsTheirLastLogins)
{
    zt::ZorbChainHarness chains;
    chains.social.SetFriendIds({"1", "2"});
    chains.social.users["1"] = Named("1", "bob");
    chains.social.users["2"] = Named("2", "Al");
    // As the answer handling hands the user infos on: the date in seconds,
    // and a friend who never logged in without one.
    Value seen = TextsValue({{"nodusId", "1"}, {"username", "bob"}, {"personaId", "7"}});
    // The second record gets no such field, so the test can tell a missing date from one that was
    // lost on the way.
    seen.SetNumber("lastLogin", 1781000000);
    Value infos = Value::MakeArray();
    infos.Append(std::move(seen));
    infos.Append(TextsValue({{"nodusId", "2"}, {"username", "Al"}, {"personaId", "8"}}));
    Value answer = Value::MakeDictionary();
    answer.Set("userInfo", std::move(infos));
    chains.social.answers["GetUserInfo"] = {{171, answer}};
    int requestId = -1;
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetFriendListWithInfo(zorb::SocialUserInfoRequest::init(), false); },
                           &requestId),
              std::vector<int>{104});
    // Cached ids finish the id lookup without a request, which leaves the user infos as the single
    // call.
    EXPECT_EQ(chains.social.calls, std::vector<std::string>{"GetUserInfo(1,2;)"});
    const Value data = zt::DataUnder(chains, requestId);
    // Each friend becomes "id=date", with "-" where the field is absent, so order and dates are
    // checked together. Friend 2 comes first because "Al" sorts before "bob".
    std::vector<std::string> logins;
    if (const Value* friends = data.Find("friendsList"))
        for (const Value& user : friends->Elements())
            logins.push_back(user.TextOf("nodusId") + "=" +
                             (user.Find("lastLogin") ? std::to_string(long(user.Find("lastLogin")->AsNumber())) : "-"));
    EXPECT_EQ(logins, (std::vector<std::string>{"2=-", "1=1781000000"}));
}

TEST(CRFriendListVelora, StoresOnlyNamesThatChanged)
{
    zt::ZorbChainHarness chains;
    StoresFriendIds(chains.social);
    chains.social.users["1"] = Named("1", "bob");
    zorb::SocialUser unnamed = Named("2", "x");
    // The ids are fresh, so this one missing name is what makes the light chain send its request
    // instead of answering from the cache.
    unnamed.isUsernameFetched = false;
    chains.social.users["2"] = unnamed;
    chains.social.SetFriendIds({"1", "2"});
    // Three cases in one answer: friend 1 keeps "bob" and is not stored, friend 2 changes from "x"
    // to "cy", and friend 3 is new to the cache. The record added below has no valid id and must
    // be skipped.
    Value answer = WithNames({{"1", "bob"}, {"2", "cy"}, {"3", "di"}});
    answer.Find("userInfos")->Append(TextsValue({{"nodusId", "not an id"}, {"username", "ev"}}));
    chains.social.answers["GetFriendListWithVeloraInfo"] = {{304, answer}};
    int requestId = -1;
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetFriendListWithVeloraInfo(); }, &requestId),
              std::vector<int>{304});
    // The changes must arrive in one update, not one per friend.
    ASSERT_EQ(chains.social.userBatches.size(), 1u);
    std::vector<std::string> stored;
    for (const zorb::SocialUser& user : chains.social.userBatches[0])
        stored.push_back(user.nodusId + "=" + user.username);
    EXPECT_EQ(stored, (std::vector<std::string>{"2=cy", "3=di"}));
    Value data = zt::DataUnder(chains, requestId);
    // Friend 3 was in neither the cached users nor the ids at the start, so finding it here shows
    // that the results are built after the update.
    EXPECT_EQ(FriendIdsOf(data, "friendList"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(data.Find("nodusIds")->Size(), 3u);
}

TEST(CRFriendListVelora, AFailedAnswerEndsWithServerErrorAndTheAnswer)
{
    zt::ZorbChainHarness chains;
    // The harness holds no friend ids, so the cache is stale and the request goes out. The
    // scripted 305 then ends the chain with 37, while the error code passes through unchanged.
    chains.social.answers["GetFriendListWithVeloraInfo"] = {{305, TextsValue({{"errorCode", "-21003"}})}};
    int requestId = -1;
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetFriendListWithVeloraInfo(); }, &requestId),
              std::vector<int>{37});
    EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("errorCode"), "-21003");
}

} // namespace friend_list_test
