// The social screens' data layer. A batch completed and posted: the own
// profile's batch and the news-and-invites batch (ten calls) completed by
// ten events through the SDK's dispatch, against filling a plain map with
// the same ten results. And a friend search's two result lists: 2000
// contacts split and sorted by name, against std::sort of the same names
// with the same case-insensitive comparison.
#include "BenchSupport.h"
#include "DataManagerHarness.h"

#include "zorb/core/EventSwitchboard.h"
#include "zorb/social/KOTAN_DataManager.h"

#include "qf/NotificationCenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Answer {
    const char* function;
    int event;
    zorb::Value payload;
};

const std::vector<Answer>& Answers()
{
    // The JSON is parsed once, on the first call, and later calls return the same table. The
    // function name is what ties an answer to its request, since the ids differ in each round.
    static const std::vector<Answer> s_Answers = {
        {"SBGetDefaultAvatarGallery", 228, zt::Json(R"({"gallery": {"galleryId": 3, "avatars": []}})")},
        {"SBGetProfilePrivacy", 184, zt::Json(R"({"privacySetting": 4})")},
        {"SBGetDiscoverableByEmail", 178, zt::Json(R"({"status": {"discoverableByEmail": true}})")},
        {"SBGetDiscoverableByFacebookStatus", 224, zt::Json(R"({"facebookOptin": "EVERYONE"})")},
        {"SBGetPostStoryPrivacySettings", 292, zt::Json(R"({"velora_score": true})")},
        {"SBGetUserProfile", 251, zorb::Value()},
        {"SBGetGamesOwned", 181, zorb::Value()},
        {"SBGetPendingReceivedInvites", 177, zorb::Value()},
        {"SBGetFriendList", 103, zorb::Value()},
        {"SBGetChallenges", 161, zorb::Value()},
    };
    return s_Answers;
}

// The SDK as the manager sees it, keeping only the request ids it gave.
class BenchSdk : public zorb::KOTAN_DataSdk {
public:
    std::vector<std::pair<std::string, int>> sent;
    // Raised before use, so the first call gets 101. Clearing the sent list does not reset it, so
    // ids from an earlier round are not handed out again.
    int nextId = 100;
    std::optional<zorb::SocialUser> user;
    int Call(const std::string& function, const zorb::Value&) override
    {
        sent.emplace_back(function, ++nextId);
        // The id is recorded under the social owner before the manager receives it, so the
        // registration is in place by the time an answer is dispatched.
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerSocial, nextId);
        return nextId;
    }
    std::optional<zorb::SocialUser> CurrentUser() override { return user; }
    std::string HardwareVersion() override { return "Linux"; }
    // A constant clock makes each round see the same time, however long the benchmark runs.
    double Now() override { return 1781524800; }
    int IdOf(const char* function) const
    {
        // The search goes backwards, so the latest request wins if a function was called more than
        // once. A function that was not called gives -1.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == function)
                return it->second;
        return -1;
    }
};

void BM_DataBatchCompletedAndPosted(benchmark::State& state)
{
    zorb::SocialUser own;
    own.nodusId = "1";
    own.vnmobileUserId = "10";
    own.isAvatarFetched = true;
    auto owned = std::make_unique<BenchSdk>();
    // The reference is taken before ownership moves to the manager. Moving the unique_ptr does not
    // move the object, so sdk stays usable until the shared instance is reset at the end.
    BenchSdk& sdk = *owned;
    sdk.user = own;
    zorb::SBResetSwitchboard();
    zorb::KOTAN_DataManager::resetSharedInstance(std::move(owned));
    zorb::KOTAN_DataManager& manager = *zorb::KOTAN_DataManager::getSharedInstance();
    size_t posts = 0;
    std::vector<qf::NotificationCenter::Token> tokens;
    for (const char* name : {"DM_PROFILE_DATA_RETRIEVED", "DM_NEWS_INVITES_DATA_RETRIEVED"})
        tokens.push_back(qf::NotificationCenter::defaultCenter().addObserver(
            name, [&posts](const qf::Notification&) { ++posts; }));
    for (auto _ : state) {
        // Drops the last round's requests, which keeps the list from growing with the iterations
        // and lets IdOf find only this round's ids.
        sdk.sent.clear();
        manager.fetchProfileBatch(own);
        // Both batches are started before the first answer goes out, so the ids of both are on
        // record when the dispatch loop looks them up.
        manager.fetchNewsInvitesBatch(false);
        for (const Answer& answer : Answers())
            zorb::SBDispatchEvents(answer.event, sdk.IdOf(answer.function), answer.payload);
        benchmark::DoNotOptimize(posts);
    }
    // Each batch has to post once per round: 1000 iterations must give 2000 posts.
    if (posts != 2 * static_cast<size_t>(state.iterations()))
        state.SkipWithError("the two batches did not post");
    // The observers hold a reference to the local counter, so they must be removed before this
    // function returns.
    for (qf::NotificationCenter::Token token : tokens)
        qf::NotificationCenter::defaultCenter().removeObserver(token);
    zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
}
BENCHMARK(BM_DataBatchCompletedAndPosted);

void BM_PlainMapOfTheSameResults(benchmark::State& state)
{
    // The results are built outside the loop, so the baseline times the filling of a map and not
    // the parsing of JSON.
    const std::vector<std::pair<std::string, zorb::Value>> results = {
        {"fetchAvatarGallery", zt::Json(R"({"galleryId": 3, "avatars": []})")},
        {"fetchProfilePrivacy", zorb::Value::MakeArray()},
        {"fetchEmailDiscoverable", zorb::Value::MakeArray()},
        {"fetchFBDiscoverable", zorb::Value::MakeArray()},
        {"fetchPostStoryPrivacySettings", zorb::Value::MakeArray()},
        {"fetchUserProfile", zt::Json(R"({"nodusId": "1", "vnmobileUserId": "10", "gender": 2})")},
        {"fetchOwnedGames", zorb::Value::MakeArray()},
        {"fetchReceivedInvites", zorb::Value::MakeArray()},
        {"fetchMyFriends", zorb::Value::MakeDictionary()},
        {"fetchNewsChallenges", zorb::Value::MakeArray()},
    };
    for (auto _ : state) {
        // The map is new in each round, so the allocation and release of its nodes are timed along
        // with the copies of names and values.
        std::map<std::string, zorb::Value> filled;
        for (const auto& [name, result] : results)
            filled[name] = result;
        benchmark::DoNotOptimize(filled.size());
    }
}
BENCHMARK(BM_PlainMapOfTheSameResults);

std::vector<zorb::KOTAN_SocialUserSearchResult> Contacts()
{
    std::vector<zorb::KOTAN_SocialUserSearchResult> contacts;
    // The fixed seed makes each call return the same contacts, so both search benchmarks work on
    // identical names.
    unsigned seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        zorb::KOTAN_SocialUserSearchResult entry;
        std::string name;
        for (int c = 0; c < 10; ++c) {
            // Unsigned arithmetic wraps without undefined behaviour. The first step turns 12345
            // into 3554416254, where the wrap is at 32 bits; shifted right by 16 that is 54236,
            // which leaves 0 modulo 26, so the first name starts with A.
            seed = seed * 1103515245 + 12345;
            const char letter = static_cast<char>('a' + (seed >> 16) % 26);
            // The first letter is upper case and about a third of the others are too. The mixed
            // case makes the case-insensitive comparison matter to the order.
            name += (c == 0 || (seed >> 8) % 3 == 0) ? static_cast<char>(std::toupper(letter)) : letter;
        }
        entry.mDisplayName = name;
        entry.mEmail = name + "@example.com";
        // Indices 0, 3, 6 and so on get status 0, which makes 667 entries of one kind and 1333 of
        // the other for the split to work on.
        entry.mFriendStatus = i % 3 == 0 ? 0 : 1;
        contacts.push_back(std::move(entry));
    }
    return contacts;
}

void BM_SplitAndSortSearchResults(benchmark::State& state)
{
    const std::vector<zorb::KOTAN_SocialUserSearchResult> contacts = Contacts();
    for (auto _ : state) {
        zorb::KOTAN_SearchResultLists lists = zorb::KOTAN_DataManager::splitSearchResults(contacts);
        benchmark::DoNotOptimize(lists.inKotan.data());
    }
}
BENCHMARK(BM_SplitAndSortSearchResults);

void BM_StdSortOfTheNames(benchmark::State& state)
{
    std::vector<std::string> names;
    for (const zorb::KOTAN_SocialUserSearchResult& entry : Contacts())
        names.push_back(entry.mDisplayName);
    for (auto _ : state) {
        // Sorting a fresh copy makes each round start from the same unsorted order. Sorting in
        // place would time already sorted input from the second round on. The copy counts towards
        // the baseline.
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                // tolower is undefined for negative values other than EOF, and a plain char may be
                // negative, hence the casts.
                return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
            });
        });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_StdSortOfTheNames);

const zt::bench::RegisterRatio s_BatchRatio("ten data calls completed and posted / a plain map of the same results",
                                            "BM_DataBatchCompletedAndPosted", "BM_PlainMapOfTheSameResults",
                                            zt::bench::AtMost(2.0));
const zt::bench::RegisterRatio s_SearchRatio("2000 search results split and sorted / std::sort of the names",
                                             "BM_SplitAndSortSearchResults", "BM_StdSortOfTheNames",
                                             zt::bench::AtMost(1.5));

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
