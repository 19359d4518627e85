// The social chains over a fresh social cache: a friend list of 500 friends
// assembled without a request against building the same records from plain
// vectors, and the user infos of 200 ids of which 150 are cached: the
// chain's choice of the 50 to request against a plain set difference of
// the ids, and the whole run (one request, 200 records back) reported.
#include "BenchSupport.h"

#include "zorb/core/FlatRequests.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/UserInfoChains.h"

#include "ZorbChainHarness.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using zorb::Value;

constexpr int kFriends = 500;
constexpr int kUserIds = 200;
constexpr int kCachedUserIds = 150;

// Empty until main's preparation step stores the run folder here. The benchmarks hand it to their
// chain harness, so it has to be set before the first of them runs.
std::string s_Root;

// Builds the same user for the same index, so the cached side and the plain side work on equal
// records. 7919 shares no factor with 500, so the 500 friends get 500 different names in scrambled
// order: index 1 gives friend419 and index 2 gives friend338. The sort by display name therefore
// has real work to do. The ids are unique too, from 1000 upwards.
zorb::SocialUser Friend(int i)
{
    zorb::SocialUser user;
    user.nodusId = std::to_string(1000 + i);
    user.vnmobileUserId = std::to_string(5000 + i);
    user.username = "friend" + std::to_string((i * 7919) % kFriends);
    user.displayname = user.username;
    user.personaId = std::to_string(i + 1);
    user.isUsernameFetched = true;
    return user;
}

void BM_FriendListFromFreshCache(benchmark::State& state)
{
    // The harness outlives the loop, so the cache is filled once, outside the measured time, and
    // every iteration reads the same 500 users.
    zt::ZorbChainHarness chains(s_Root);
    std::vector<std::string> ids;
    for (int i = 0; i < kFriends; ++i) {
        zorb::SocialUser user = Friend(i);
        ids.push_back(user.nodusId);
        chains.social.users[user.nodusId] = user;
    }
    chains.social.SetFriendIds(ids);
    for (auto _ : state) {
        int requestId = zorb::GetFriendList(false);
        // Starting the request and driving the chains to their end are both timed, because the
        // list is complete only when the chains have ended.
        if (!chains.RunUntilChainsEnd()) {
            state.SkipWithError("the friend list did not end");
            break;
        }
        benchmark::DoNotOptimize(requestId);
        // The recorded events and calls are dropped off the clock, so they don't pile up from one
        // iteration to the next.
        state.PauseTiming();
        chains.core.sink.events.clear();
        chains.social.calls.clear();
        state.ResumeTiming();
    }
    if (!chains.social.calls.empty())
        state.SkipWithError("the fresh cache was not enough");
    state.SetItemsProcessed(state.iterations() * kFriends);
}
BENCHMARK(BM_FriendListFromFreshCache);

// The same records from plain vectors: the users of the ids, as values,
// sorted by display name.
[[gnu::noinline]] Value PlainFriendRecords(const std::vector<zorb::SocialUser>& users,
                                           const std::vector<std::string>& ids)
{
    // Each id is looked up by a linear scan that stops at its first match, and an id without a
    // user is left out. With users and ids in the same order, id number i costs i comparisons,
    // 125,250 for all 500.
    std::vector<zorb::SocialUser> found;
    found.reserve(ids.size());
    for (const std::string& id : ids)
        for (const zorb::SocialUser& user : users)
            if (user.nodusId == id) {
                found.push_back(user);
                break;
            }
    // Users whose display names compare equal keep the order of their ids.
    std::stable_sort(found.begin(), found.end(), [](const zorb::SocialUser& a, const zorb::SocialUser& b) {
        return a.compareDisplayname(b) < 0;
    });
    // The sorted users are wrapped in a dictionary with a result code, so building the values
    // counts in the plain time as well.
    Value results = Value::MakeDictionary();
    results.Set("friendsList", zorb::SocialUsersValue(found));
    results.SetText("resultCode", "0");
    return results;
}

void BM_PlainFriendRecords(benchmark::State& state)
{
    // Users and ids are made before the loop; the lookup, the sort and the building of the values
    // are what is timed.
    std::vector<zorb::SocialUser> users;
    std::vector<std::string> ids;
    for (int i = 0; i < kFriends; ++i) {
        users.push_back(Friend(i));
        ids.push_back(users.back().nodusId);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainFriendRecords(users, ids));
    state.SetItemsProcessed(state.iterations() * kFriends);
}
BENCHMARK(BM_PlainFriendRecords);

// Users 0 to 149 go into the cache and users 150 to 199 into the prepared answer, so cache and
// answer together cover the 200 ids without overlap.
void BM_UserInfoWith150Of200Cached(benchmark::State& state)
{
    zt::ZorbChainHarness chains(s_Root);
    std::vector<std::string> ids;
    Value answer = Value::MakeDictionary();
    Value infos = Value::MakeArray();
    for (int i = 0; i < kUserIds; ++i) {
        zorb::SocialUser user = Friend(i);
        ids.push_back(user.nodusId);
        if (i < kCachedUserIds)
            chains.social.users[user.nodusId] = user;
        else
            infos.Append(zorb::SocialUserValue(user));
    }
    answer.Set("userInfo", std::move(infos));
    for (auto _ : state) {
        // Everything up to the resume puts the harness back to its starting state off the clock:
        // 150 users cached, the answer in place, no calls or events recorded. Without it a second
        // run would find the fetched users in the cache and have nothing to request.
        state.PauseTiming();
        // The fetched 50 are cached by each run: they are forgotten again.
        for (int i = kCachedUserIds; i < kUserIds; ++i)
            chains.social.users.erase(ids[i]);
        chains.social.answers["GetUserInfo"] = {{zorb::Event_GetUserInfoDone, answer}};
        chains.social.calls.clear();
        chains.core.sink.events.clear();
        state.ResumeTiming();
        int requestId = zorb::GetUserInfo(ids, {});
        if (!chains.RunUntilChainsEnd()) {
            state.SkipWithError("the user infos did not end");
            break;
        }
        benchmark::DoNotOptimize(requestId);
    }
    // The calls are cleared at the start of an iteration, so this counts those of the last run:
    // the 50 missing users must have gone out in one request, not one request per user.
    if (chains.social.calls.size() != 1)
        state.SkipWithError("not one request for the uncached users");
    state.SetItemsProcessed(state.iterations() * kUserIds);
}
BENCHMARK(BM_UserInfoWith150Of200Cached);

// Times the choice of ids alone: no request is started and no chain is run. The harness is there
// for the cache the choice is checked against.
void BM_UserInfoCrossCheck(benchmark::State& state)
{
    zt::ZorbChainHarness chains(s_Root);
    std::vector<std::string> ids;
    for (int i = 0; i < kUserIds; ++i) {
        zorb::SocialUser user = Friend(i);
        ids.push_back(user.nodusId);
        if (i < kCachedUserIds)
            chains.social.users[user.nodusId] = user;
    }
    // One chain object serves all iterations, so its construction is not part of the measured
    // time.
    zorb::CRGetUserInfos chain;
    for (auto _ : state) {
        std::vector<std::string> rest = chain.crossCheckCachedFriendUserInfoWithNodusIdList(ids);
        benchmark::DoNotOptimize(rest.data());
        // With 200 ids and 150 of them cached, 50 must remain. Any other count stops the benchmark
        // with an error, since the time would then belong to different work.
        if (rest.size() != kUserIds - kCachedUserIds) {
            state.SkipWithError("not the uncached users");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kUserIds);
}
BENCHMARK(BM_UserInfoCrossCheck);

// Keeps the ids that are not in the set, in their given order; an id given twice would be kept
// twice. A lookup among 150 sorted strings takes about eight string comparisons.
[[gnu::noinline]] std::vector<std::string> PlainSetDifference(const std::vector<std::string>& ids,
                                                              const std::set<std::string>& cached)
{
    std::vector<std::string> rest;
    for (const std::string& id : ids)
        if (!cached.count(id))
            rest.push_back(id);
    return rest;
}

// The set is filled before the loop, so the measured time holds the lookups and the copies of the
// 50 remaining ids, not the building of the set.
void BM_PlainSetDifference(benchmark::State& state)
{
    std::vector<std::string> ids;
    std::set<std::string> cached;
    for (int i = 0; i < kUserIds; ++i) {
        ids.push_back(Friend(i).nodusId);
        if (i < kCachedUserIds)
            cached.insert(ids.back());
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainSetDifference(ids, cached));
    state.SetItemsProcessed(state.iterations() * kUserIds);
}
BENCHMARK(BM_PlainSetDifference);

} // namespace

// The preparation step stores the folder before any benchmark builds its harness. The ratios find
// their benchmarks by name, so these strings must match the registered function names. The plain
// set difference is the base of two ratios: the choice of ids is held to a bound of 2, while the
// whole run is reported without one.
int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            s_Root = folder;
            return true;
        },
        "no run folder",
        {{"friend list of 500 from a fresh cache / the same records from plain vectors",
          "BM_FriendListFromFreshCache", "BM_PlainFriendRecords", zt::bench::AtMost(2)},
         {"user infos of 200 ids, 150 cached: the ids to request / a plain set difference of the ids",
          "BM_UserInfoCrossCheck", "BM_PlainSetDifference", zt::bench::AtMost(2)},
         {"user infos of 200 ids, 150 cached, the whole run / a plain set difference of the ids",
          "BM_UserInfoWith150Of200Cached", "BM_PlainSetDifference",
          zt::bench::ReportedOnly("the run builds and returns all 200 records and goes through the manager's walks")}},
        [] {});
}
