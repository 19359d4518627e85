// The game scene's frame once a visit has loaded: it waits for the back-end's
// time and then runs the load step that a start leaves pending.
#include "app/SceneGame.h"
#include "game/Time.h"

#include <gtest/gtest.h>

namespace {

using qf::app::SceneGame;
using qf::app::Time;

class SceneGameFrameTest : public testing::Test {
protected:
    void TearDown() override
    {
        Time::m_Time.SetWaitingForServer(false);
        Time::m_Time.SetLoadPending(true);
    }
};

TEST_F(SceneGameFrameTest, TheLoadStepOfAStartRunsOnTheFirstFrameOnceTheTimeIsKnown)
{
    Time::m_Time.SetWaitingForServer(false);
    Time::m_Time.SetLoadPending(false);
    SceneGame scene(nullptr);
    scene.Start(97, 1);
    EXPECT_TRUE(Time::m_Time.IsLoadPending());
    scene.Load();
    scene.OnFinishedLoading();
    scene.Update(16);
    EXPECT_FALSE(Time::m_Time.IsLoadPending());
}

TEST_F(SceneGameFrameTest, WhileTheTimeIsAwaitedTheLoadStepWaits)
{
    Time::m_Time.SetWaitingForServer(true);
    SceneGame scene(nullptr);
    scene.Start(97, 1);
    scene.Load();
    scene.OnFinishedLoading();
    // No request is out, so the connecting step has nothing to finish.
    scene.Update(16);
    EXPECT_TRUE(Time::m_Time.IsLoadPending());
    EXPECT_TRUE(Time::m_Time.IsWaitingForServer());
}

} // namespace
