// The user info and app-user chains as tables: the cache and the scripted
// answers → requests made, the outcome and the cache after.
#include "zorb/core/UserInfoChains.h"

#include "zorb/core/FlatRequests.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace user_info_test {

using zorb::Value;
using Answer = zt::FakeZorbSocial::Answer;
using zt::TextsValue;

zorb::SocialUser Cached(const char* nodusId, const char* confluoId, const char* personaId)
{
    zorb::SocialUser user;
    user.nodusId = nodusId;
    user.vnmobileUserId = confluoId;
    user.personaId = personaId;
    user.displayname = std::string("user ") + nodusId;
    return user;
}

Value UserInfo(std::vector<Value> users)
{
    Value list = Value::MakeArray();
    for (Value& user : users)
        list.Append(std::move(user));
    Value answer = Value::MakeDictionary();
    answer.Set("userInfo", std::move(list));
    return answer;
}

std::vector<std::string> IdsOf(const Value& data, const char* key)
{
    std::vector<std::string> ids;
    if (const Value* users = data.Find("userInfo"))
        for (const Value& user : users->Elements())
            ids.push_back(user.TextOf(key));
    return ids;
}

struct Row {
    const char* name;
    std::vector<std::string> nodusIds;
    std::vector<std::string> confluoIds;
    std::deque<Answer> answers;
    int refusal;
    std::vector<std::string> calls;
    int event;
    std::vector<std::string> users;
    std::string errorCode;
};

TEST(CRUserInfo, AsksOnlyForUsersWithoutACachedPersona)
{
    const Value kFresh = UserInfo({TextsValue({{"nodusId", "2"}, {"vnmobileUserId", "20"}, {"personaId", "9"}}),
                                   TextsValue({{"nodusId", "bad"}})});
    const std::vector<Row> rows = {
        {"all cached with a persona: no request", {"1"}, {"10"}, {}, 0, {}, 171, {"1", "1"}, ""},
        {"only device-user ids: only they are sent", {}, {"20"}, {{171, kFresh}}, 0, {"GetUserInfo(;20)"}, 171,
         {"2"}, ""},
        {"cached and fresh users come back together", {"1", "2", "3"}, {}, {{171, kFresh}}, 0,
         {"GetUserInfo(2,3;)"}, 171, {"1", "2", "3"}, ""},
        {"refused by the server, though some were cached", {"1", "2"}, {}, {{170, TextsValue({{"error", "7"}})}},
         0, {"GetUserInfo(2;)"}, 170, {}, "7"},
        {"refused by the module", {"2"}, {}, {}, -2, {"GetUserInfo(2;)"}, 170, {}, "-21003"},
        {"a server-level failure ends it too", {"2"}, {}, {{37, Value()}}, 0, {"GetUserInfo(2;)"}, 37, {}, ""},
        {"an answer without its list", {"2"}, {}, {{171, TextsValue({{"userInfo", "2"}})}}, 0,
         {"GetUserInfo(2;)"}, 170, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.social.users["1"] = Cached("1", "10", "5");
        // Cached, but without a persona: asked again.
        chains.social.users["3"] = Cached("3", "30", "");
        chains.social.answers["GetUserInfo"] = row.answers;
        if (row.refusal)
            chains.social.refused["GetUserInfo"] = row.refusal;
        int requestId = -1;
        std::vector<std::string> nodusIds = row.nodusIds;
        std::vector<std::string> confluoIds = row.confluoIds;
        EXPECT_EQ(zt::RunChain(chains, [&] { return zorb::GetUserInfo(nodusIds, confluoIds); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.social.calls, row.calls);
        Value data = zt::DataUnder(chains, requestId);
        if (row.event == 171) {
            EXPECT_EQ(IdsOf(data, "nodusId"), row.users);
        } else {
            EXPECT_EQ(data.TextOf("errorCode"), row.errorCode);
        }
    }
}

struct AppUserRow {
    const char* name;
    std::vector<std::string> ids;
    std::vector<zt::ScriptedZorbWire::Answer> answers;
    size_t sent;
    int event;
    std::map<std::string, bool> flagsAfter;
};

TEST(CRIsAppUser, StoresWhoPlaysAndWhoDoesNot)
{
    Value noneOfThem = Value::MakeDictionary();
    noneOfThem.Set("uids", Value::MakeArray());
    Value one = Value::MakeDictionary();
    one.Set("uids", Value::MakeArray());
    one.Find("uids")->Append(Value::MakeText("31"));
    const std::vector<AppUserRow> rows = {
        {"an empty list succeeds at once", {}, {}, 0, 107, {{"10", true}}},
        {"every flag cached: no request", {"10"}, {}, 0, 107, {{"10", true}}},
        {"the server names none: the others are not app users", {"10", "30", "31"}, {{107, noneOfThem}}, 1, 107,
         {{"10", true}, {"30", false}, {"31", false}}},
        {"the server names one", {"30", "31"}, {{107, one}}, 1, 107, {{"10", true}, {"30", false}, {"31", true}}},
        {"refused by the server", {"30"}, {{108, TextsValue({{"resultCode", "3"}})}}, 1, 108, {{"10", true}}},
        {"a server-level failure ends it with 37", {"30"}, {{37, Value()}}, 1, 37, {{"10", true}}},
    };
    for (const AppUserRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.social.appUsers["10"] = true;
        for (const auto& answer : row.answers)
            chains.core.wire.answersInOrder[39].push_back(answer);
        std::vector<std::string> ids = row.ids;
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains, [&] { return zorb::IsAppUser(ids); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.core.wire.sent.size(), row.sent);
        EXPECT_EQ(chains.social.appUsers, row.flagsAfter);
        if (row.event == 107) {
            EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("resultCode"), "0");
        }
    }
}

} // namespace user_info_test
