#include "store/BurstlyAdData.h"

#include "RecordingAdViews.h"

#include "store/BurstlyView.h"
#include "store/Fiksu.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace qf::app {
namespace {

using burstly::BurstlyView;

class BurstlyAdDataTest : public ::testing::Test {
protected:
    RecordingAdViews m_Views;
};

TEST_F(BurstlyAdDataTest, EachCallMakesANewViewOfItsKindAndPlacement)
{
    BurstlyAdData& data = BurstlyAdData::GetInstance();
    auto first = data.CreateInterstitial(Symbol("resume"));
    auto second = data.CreateInterstitial(Symbol("resume"));
    auto banner = data.CreateBanner(Symbol("hud"));
    EXPECT_NE(first, second);

    const auto created = m_Views.GetCreatedViews();
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[0], first);
    EXPECT_EQ(created[0]->GetKind(), BurstlyView::Kind::Interstitial);
    EXPECT_EQ(created[0]->GetPlacement(), Symbol("resume"));
    EXPECT_EQ(created[2], banner);
    EXPECT_EQ(created[2]->GetKind(), BurstlyView::Kind::Banner);
    EXPECT_EQ(created[2]->GetPlacement(), Symbol("hud"));
}

TEST_F(BurstlyAdDataTest, ViewFlagsFollowInitializeAndHideAndDestroy)
{
    BurstlyView view(BurstlyView::Kind::Interstitial, Symbol("default"));
    EXPECT_FALSE(view.IsPrecached());
    view.Initialize();
    view.SetVisible(true);
    EXPECT_TRUE(view.IsPrecached());
    EXPECT_TRUE(view.IsVisible());

    view.HideAndDestroy();
    EXPECT_FALSE(view.IsPrecached());
    EXPECT_FALSE(view.IsVisible());
    EXPECT_TRUE(view.IsDestroyed());
    // A destroyed view loads nothing again.
    view.Initialize();
    EXPECT_FALSE(view.IsPrecached());
    EXPECT_EQ(view.GetInitializeCount(), 2);
}

TEST_F(BurstlyAdDataTest, ViewsMadeOnSeveralThreadsAreAllRecorded)
{
    std::vector<std::thread> makers;
    for (int t = 0; t < 4; ++t)
        makers.emplace_back([this] {
            for (int i = 0; i < 50; ++i) {
                BurstlyAdData::GetInstance().CreateBanner(Symbol("hud"))->Initialize();
                (void)m_Views.GetCreatedViews();
            }
        });
    for (std::thread& maker : makers)
        maker.join();
    EXPECT_EQ(m_Views.GetCreatedViews().size(), 200u);
}

TEST(Fiksu, InitIsCounted)
{
    const int before = fiksu::GetInitCount();
    fiksu::Init();
    EXPECT_EQ(fiksu::GetInitCount(), before + 1);
}

} // namespace
} // namespace qf::app
