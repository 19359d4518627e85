// The News screen's refresh: a page of 20 stories (two of them already
// shown) merged on top of the 400 shown, duplicates by id dropped, against
// appending the same 20 records to a plain vector of 400.
#include "BenchSupport.h"

#include "zorb/ui/KOTAN_NewsStoryList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kShown = 400;
constexpr int kPage = 20;
constexpr int kAlreadyShown = 2;

// A story as the news server sends them: an object id, a picture link, a
// sentence and the ids of its game and owner.
zorb::KOTAN_NewsFeed Story(int number)
{
    zorb::KOTAN_NewsFeed feed;
    char id[32];
    std::snprintf(id, sizeof id, "5f1c0e2a9b3d4c7e%08d", number);
    feed.mNewsFeedId = id;
    feed.mUserName = "player" + std::to_string(number % 37);
    feed.mPictureLink = "https://pictures.example.net/avatars/" + std::to_string(number % 37) + "/medium.jpg";
    feed.mMessage = "scored " + std::to_string(1000 + number) + " points in the lagoon race and beat two friends";
    feed.mCreatedTime = "Jun 15, 2026";
    feed.mFeedType = zorb::KOTAN_NewsFeed::kFeedTypeScore;
    feed.mConfluoId = "confluo-" + std::to_string(number % 37);
    feed.mSellId = "31";
    feed.mProductId = "41";
    return feed;
}

std::vector<zorb::KOTAN_NewsFeed> Stories(int from, int count)
{
    std::vector<zorb::KOTAN_NewsFeed> stories;
    for (int i = 0; i < count; ++i)
        stories.push_back(Story(from + i));
    return stories;
}

// The newest 18 stories and two of the shown ones.
std::vector<zorb::KOTAN_NewsFeed> RefreshPage()
{
    std::vector<zorb::KOTAN_NewsFeed> page = Stories(kShown, kPage - kAlreadyShown);
    for (int i = 0; i < kAlreadyShown; ++i)
        page.push_back(Story(i));
    return page;
}

void BM_NewsRefreshMergedIntoFourHundred(benchmark::State& state)
{
    zorb::KOTAN_NewsStoryList shown(Stories(0, kShown));
    const std::vector<zorb::KOTAN_NewsFeed> page = RefreshPage();
    for (auto _ : state) {
        shown.mergeRefresh(page);
        benchmark::DoNotOptimize(shown.front());
        // Back to the 400 for the next round.
        shown.popFront(kPage - kAlreadyShown);
    }
    if (shown.size() != static_cast<size_t>(kShown))
        state.SkipWithError("the merge did not keep the shown stories");
}
BENCHMARK(BM_NewsRefreshMergedIntoFourHundred);

void BM_TwentyAppendedToAVector(benchmark::State& state)
{
    std::vector<zorb::KOTAN_NewsFeed> shown = Stories(0, kShown);
    shown.reserve(kShown + kPage);
    const std::vector<zorb::KOTAN_NewsFeed> page = RefreshPage();
    for (auto _ : state) {
        shown.insert(shown.end(), page.begin(), page.end());
        benchmark::DoNotOptimize(shown.back());
        shown.erase(shown.end() - kPage, shown.end());
    }
}
BENCHMARK(BM_TwentyAppendedToAVector);

const zt::bench::RegisterRatio s_MergeRatio("a page of 20 merged into 400 stories / 20 appended to a vector",
                                            "BM_NewsRefreshMergedIntoFourHundred", "BM_TwentyAppendedToAVector",
                                            zt::bench::AtMost(4.0));

} // namespace
