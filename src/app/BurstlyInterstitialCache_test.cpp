// Tests of the interstitial cache: one prepared view per placement, and the
// views hidden and destroyed when it is emptied.
#include "app/BurstlyInterstitialCache.h"

#include "RecordingAdViews.h"
#include "store/BurstlyView.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

class BurstlyInterstitialCacheTest : public ::testing::Test {
protected:
    RecordingAdViews m_Views;
};

TEST_F(BurstlyInterstitialCacheTest, EachPlacementIsMadeAndPreparedOnce)
{
    BurstlyInterstitialCache cache;
    auto resume = cache.Get(Symbol("resume"));
    auto again = cache.Get(Symbol("resume"));
    auto fallback = cache.Get(Symbol("default"));
    EXPECT_EQ(resume, again);
    EXPECT_NE(resume, fallback);
    EXPECT_EQ(cache.GetSize(), 2u);

    const auto created = m_Views.GetCreatedViews();
    ASSERT_EQ(created.size(), 2u);
    for (const auto& view : created) {
        EXPECT_EQ(view->GetKind(), burstly::BurstlyView::Kind::Interstitial);
        EXPECT_EQ(view->GetInitializeCount(), 1);
        EXPECT_TRUE(view->IsPrecached());
    }
    EXPECT_EQ(created[0]->GetPlacement(), Symbol("resume"));
    EXPECT_EQ(created[1]->GetPlacement(), Symbol("default"));
}

TEST_F(BurstlyInterstitialCacheTest, EmptyingDestroysEveryViewAndALaterRequestMakesANewOne)
{
    BurstlyInterstitialCache cache;
    cache.Get(Symbol("resume"))->Initialize();
    cache.Get(Symbol("default"));
    cache.HideAndDestroyAll();
    EXPECT_EQ(cache.GetSize(), 0u);
    for (const auto& view : m_Views.GetCreatedViews())
        EXPECT_TRUE(view->IsDestroyed());

    cache.Get(Symbol("resume"));
    EXPECT_EQ(m_Views.GetCreatedViews().size(), 3u);
}

} // namespace
} // namespace qf::app
