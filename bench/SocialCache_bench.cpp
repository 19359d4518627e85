// The social cache: fresh-entry reads of 500 users' basic infos against
// look-ups of the same records in a plain hash map, and saving and loading
// a cache of 100 news items and 500 users against writing and reading the
// same bytes through the same preference file.
#include "BenchSupport.h"

#include "zorb/core/Preferences.h"
#include "zorb/social/VNMTX_KOTANData.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Times the social cache through its public calls and pairs each timing with the same work done on
// plain containers or raw bytes. User ids feed the user records, and these fill one cache that the
// cache benchmarks share and the byte benchmark serialises. The data is made before each timed
// loop starts, so the loops hold only the reads, saves and loads. The two ratios at the end find
// their benchmarks by registered name, so renaming a benchmark function means changing the string
// as well.
constexpr int kUsers = 500;
constexpr int kNews = 100;

std::vector<std::string> UserIds()
{
    // The ids run from "100000" to "100499", so each one is unique and has the same length.
    std::vector<std::string> ids;
    for (int i = 0; i < kUsers; ++i)
        ids.push_back(std::to_string(100000 + i));
    return ids;
}

std::vector<zorb::SocialUser> Users()
{
    std::vector<zorb::SocialUser> users;
    for (const std::string& id : UserIds()) {
        zorb::SocialUser user;
        user.nodusId = id;
        // The second id is the first with a 9 in front: user "100000" becomes "9100000".
        // FilledCache builds the news owners by the same rule.
        user.vnmobileUserId = "9" + id;
        user.username = "user" + id;
        user.email = "user" + id + "@example.com";
        users.push_back(user);
    }
    return users;
}

zorb::VNMTX_KOTANData& FilledCache()
{
    // The lambda runs once, on the first call, and the object is never deleted, so the reference
    // stays valid for each benchmark that asks for it, in whatever order they run.
    static zorb::VNMTX_KOTANData* cache = [] {
        auto* filled = new zorb::VNMTX_KOTANData();
        filled->updateBasicUserInfoWithSocialUsers(Users());
        zorb::NewsFeed feed;
        for (int i = 0; i < kNews; ++i) {
            zorb::NewsFeed_Content item;
            item.m_newsFeedId = std::to_string(5000 + i);
            // Owners run from "9100000" to "9100099", which are the second ids of the first 100
            // users, so each news item belongs to a cached user.
            item.m_owner = "9" + std::to_string(100000 + i);
            item.m_message = "Built a new house on the hill";
            item.m_createdDate = 1'700'000'000 + i;
            feed.m_newsFeed.push_back(item);
        }
        filled->updateNewsFeeds(feed);
        return filled;
    }();
    return *cache;
}

void BM_CacheBasicUserInfoReads(benchmark::State& state)
{
    zorb::VNMTX_KOTANData& cache = FilledCache();
    const std::vector<std::string> ids = UserIds();
    for (auto _ : state) {
        std::vector<zorb::SocialUser> found = cache.getBasicUserInfoWithNodusIds(ids);
        benchmark::DoNotOptimize(found.data());
    }
    // One iteration reads all 500 users, so the reported rate is per user and not per call.
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_CacheBasicUserInfoReads);

void BM_PlainMapUserReads(benchmark::State& state)
{
    std::unordered_map<std::string, zorb::SocialUser> users;
    for (const zorb::SocialUser& user : Users())
        users.emplace(user.nodusId, user);
    const std::vector<std::string> ids = UserIds();
    for (auto _ : state) {
        std::vector<zorb::SocialUser> found;
        // Reserving up front keeps vector growth out of the baseline, which leaves the hash
        // look-ups and the record copies.
        found.reserve(ids.size());
        for (const std::string& id : ids)
            if (auto user = users.find(id); user != users.end())
                found.push_back(user->second);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_PlainMapUserReads);

void BM_CacheSaveAndLoad(benchmark::State& state)
{
    zorb::VNMTX_KOTANData& cache = FilledCache();
    for (auto _ : state) {
        if (!cache.save()) {
            state.SkipWithError("the cache was not saved");
            return;
        }
        // A new object in each round makes the load start from an empty cache. Its construction
        // and destruction are part of the measured time.
        zorb::VNMTX_KOTANData loaded;
        if (!loaded.load()) {
            state.SkipWithError("the cache did not load");
            return;
        }
        benchmark::DoNotOptimize(loaded.mBasicUserInfos.size());
    }
}
BENCHMARK(BM_CacheSaveAndLoad)->Unit(benchmark::kMicrosecond);

void BM_SameBytesWrittenAndRead(benchmark::State& state)
{
    // The bytes are taken once, before timing, so the baseline pays for the preference file alone
    // and not for turning the cache into bytes.
    const std::vector<uint8_t> bytes = FilledCache().getData();
    for (auto _ : state) {
        if (!zorb::SavePreferences(bytes, "kotanCacheBytes", true, false)) {
            state.SkipWithError("the bytes were not written");
            return;
        }
        std::optional<std::vector<uint8_t>> read = zorb::LoadPreferences("kotanCacheBytes", true);
        benchmark::DoNotOptimize(read ? read->size() : 0);
    }
}
BENCHMARK(BM_SameBytesWrittenAndRead)->Unit(benchmark::kMicrosecond);

const zt::bench::RegisterRatio s_ReadRatio("500 fresh basic user infos / plain hash map look-ups",
                                           "BM_CacheBasicUserInfoReads", "BM_PlainMapUserReads",
                                           zt::bench::AtMost(3.0));
const zt::bench::RegisterRatio s_SaveRatio("save and load of 100 news items and 500 users / the same bytes",
                                           "BM_CacheSaveAndLoad", "BM_SameBytesWrittenAndRead",
                                           zt::bench::AtMost(2.0));

} // namespace
