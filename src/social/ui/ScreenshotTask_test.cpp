// The picture's conversion thread: the screenshot it makes from a read-back
// frame, and tasks whose owners let go of them while they run.
#include "social/ui/ScreenshotTask.h"

#include "qf/IThread.h"
#include "qf/PlatformImage.h"
#include "qf/scene2dnew/TextureImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

ScreenshotFrame Frame(int width, int height, int textureWidth, int textureHeight)
{
    ScreenshotFrame frame;
    frame.pixels.assign(size_t(width) * size_t(height) * 4, 255);
    frame.width = width;
    frame.height = height;
    frame.textureWidth = textureWidth;
    frame.textureHeight = textureHeight;
    return frame;
}

void WaitUntilDone(ScreenshotTask& task)
{
    while (task.GetProgress() != 1.0f)
        IThread::Sleep(0.001f);
}

TEST(ScreenshotTask, ItsThreadMakesTheThumbnailAndTheFullSizePictureAndReportsOnlyThen)
{
    auto task = std::make_shared<ScreenshotTask>(Frame(960, 640, 1024, 1024), 2.0f);
    EXPECT_EQ(task->GetProgress(), 0.0f);
    EXPECT_FALSE(task->GetScreenshot());
    ASSERT_TRUE(ScreenshotTask::StartHeld(task));
    WaitUntilDone(*task);
    const Ref<Screenshot>& shot = task->GetScreenshot();
    ASSERT_TRUE(shot);
    ASSERT_TRUE(shot->GetTextureImage());
    EXPECT_EQ(shot->GetTextureImage()->GetWidth(), 240);
    EXPECT_EQ(shot->GetTextureImage()->GetHeight(), 160);
    ASSERT_TRUE(shot->GetUIImage());
    EXPECT_EQ(shot->GetUIImage()->GetWidth(), 960);
    EXPECT_EQ(shot->GetUIImage()->GetHeight(), 640);
}

// A dialog closed while its picture is still being made drops the last
// owner's reference: the threads keep their tasks to the end and then free
// them.
TEST(ScreenshotTask, TasksLetGoOfByTheirOwnersWhileRunningFinishAndAreFreed)
{
    std::vector<std::weak_ptr<ScreenshotTask>> running;
    for (int i = 0; i < 4; ++i) {
        auto task = std::make_shared<ScreenshotTask>(Frame(480, 320, 512, 512), 1.0f);
        ASSERT_TRUE(ScreenshotTask::StartHeld(task));
        running.push_back(task);
    }
    for (const auto& task : running)
        while (!task.expired())
            IThread::Sleep(0.001f);
}

} // namespace
} // namespace qf::app
