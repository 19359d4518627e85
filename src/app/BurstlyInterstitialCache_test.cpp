// Tests of the interstitial cache: one prepared view per placement, and the
// views hidden and destroyed when it is emptied.
#include "app/BurstlyInterstitialCache.h"

#include "burstly/BurstlyViews.h"
#include "qf/Platform.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

burstly::BurstlyInterstitialView* Native(const std::shared_ptr<burstly::IBurstlyView>& view)
{
    return dynamic_cast<burstly::BurstlyInterstitialView*>(
        static_cast<burstly::BurstlyBaseView*>(view->GetViewHandle().m_View));
}

// The test thread is the main thread, so the queued view work runs at once.
class BurstlyInterstitialCacheTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::GetPlatform(); }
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
    for (const auto& view : { resume, fallback }) {
        ASSERT_NE(Native(view), nullptr);
        ASSERT_NE(Native(view)->GetAdManager(), nullptr);
        EXPECT_EQ(Native(view)->GetAdManager()->GetPrecacheCount(), 1);
    }
}

TEST_F(BurstlyInterstitialCacheTest, EmptyingDestroysEveryViewAndALaterRequestMakesANewOne)
{
    BurstlyInterstitialCache cache;
    auto resume = cache.Get(Symbol("resume"));
    auto fallback = cache.Get(Symbol("default"));
    cache.HideAndDestroyAll();
    EXPECT_EQ(cache.GetSize(), 0u);
    EXPECT_EQ(Native(resume)->GetAdManager(), nullptr);
    EXPECT_EQ(Native(fallback)->GetAdManager(), nullptr);
    EXPECT_NE(cache.Get(Symbol("resume")), resume);
}

} // namespace
} // namespace qf::app
