// The sea-sickness on its own: how long it lasts, and what the people are
// told of a shake while the timer still holds the previous shake's time.
#include "app/SceneNeeds.h"

#include "app/SceneGame.h"
#include "people/live/ZebObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qf::app::test {
namespace {

class SceneNeedsTest : public ::testing::Test {
public:
    SceneNeeds::ZebRegistry m_Zebs;
    // The timer as each shake's start of sea-sickness finds it.
    std::vector<int32_t> m_TimerAtStart;
    SceneNeeds m_Needs { m_Zebs, [] { return nullptr; },
                         [this] { m_TimerAtStart.push_back(m_Needs.GetSeaSicknessTimer()); } };
};

TEST_F(SceneNeedsTest, EachShakeIsToldThePreviousShakesTimeThenRestartsTheTimer)
{
    m_Needs.UpdateSeaSickness(100, false);
    EXPECT_FALSE(m_Needs.IsSeaSick());
    EXPECT_TRUE(m_TimerAtStart.empty());

    m_Needs.UpdateSeaSickness(16, true);
    m_Needs.UpdateSeaSickness(400, true);
    m_Needs.UpdateSeaSickness(600, true);
    // 5600 is within 500 ms of the previous shake (no vomiting), 5400 not.
    EXPECT_EQ(m_TimerAtStart, (std::vector<int32_t> { 0, SceneGame::kSeaSicknessMs - 400,
                                                      SceneGame::kSeaSicknessMs - 600 }));
    EXPECT_GT(SceneGame::kSeaSicknessMs - 400, SceneGame::kSeaSickVomitTimerMs);
    EXPECT_LE(SceneGame::kSeaSicknessMs - 600, SceneGame::kSeaSickVomitTimerMs);
    EXPECT_EQ(m_Needs.GetSeaSicknessTimer(), SceneGame::kSeaSicknessMs);

    m_Needs.UpdateSeaSickness(SceneGame::kSeaSicknessMs - 1, false);
    EXPECT_TRUE(m_Needs.IsSeaSick());
    m_Needs.UpdateSeaSickness(1, false);
    EXPECT_FALSE(m_Needs.IsSeaSick());
    // Once worn off, the timer rests where it ran out.
    m_Needs.UpdateSeaSickness(1000, false);
    EXPECT_EQ(m_Needs.GetSeaSicknessTimer(), 0);
    EXPECT_EQ(m_TimerAtStart.size(), 3u);
}

} // namespace
} // namespace qf::app::test
