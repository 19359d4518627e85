// The screenshot dialog waits for its picture with the buttons, the picture
// and the message hidden, shows them together in the update that finds the
// picture made, keeps its caption to 100 characters, and after a photo
// upload brings the picture back from its disc copy.
#include "social/ui/ScreenshotDialog.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/IThread.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "social/Screenshot.h"
#include "social/ui/ScreenshotTask.h"
#include "toolkit/TextInputWidget.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace qf::app {
namespace {

const char* const kShownWithPicture[] = { "BTN_BACK", "BTN_FACEBOOK", "BTN_TWITTER", "THUMBNAIL", "TEXT_MESSAGE" };

std::shared_ptr<ScreenshotDialog> DialogWithNodes()
{
    auto dialog = std::make_shared<ScreenshotDialog>(nullptr);
    for (const char* name : { "BTN_BACK", "BTN_FACEBOOK", "BTN_TWITTER" }) {
        auto button = std::make_shared<UIButton>(nullptr);
        button->SetIdentifier(qf::Symbol(name));
        dialog->AppendChild(button);
    }
    auto thumbnail = std::make_shared<Thumbnail>(nullptr);
    thumbnail->SetIdentifier(qf::Symbol("THUMBNAIL"));
    auto icon = std::make_shared<scene2d_new::Sprite>();
    icon->SetIdentifier(qf::Symbol("IMAGE"));
    thumbnail->AppendChild(icon);
    dialog->AppendChild(thumbnail);
    auto message = std::make_shared<scene2d_new::Text>(nullptr);
    message->SetIdentifier(qf::Symbol("TEXT_MESSAGE"));
    dialog->AppendChild(message);
    return dialog;
}

std::shared_ptr<ScreenshotTask> FinishedTask()
{
    ScreenshotFrame frame;
    frame.pixels.assign(size_t(480) * 320 * 4, 200);
    frame.width = 480;
    frame.height = 320;
    frame.textureWidth = 512;
    frame.textureHeight = 512;
    auto task = std::make_shared<ScreenshotTask>(std::move(frame), 1.0f);
    EXPECT_TRUE(ScreenshotTask::StartHeld(task));
    while (task->GetProgress() != 1.0f)
        IThread::Sleep(0.001f);
    return task;
}

void ExpectShown(ScreenshotDialog& dialog, bool shown)
{
    for (const char* name : kShownWithPicture)
        EXPECT_EQ(dialog.GetNode(CString(name))->GetVisible(), shown) << name;
}

TEST(ScreenshotDialog, ItsPictureAndButtonsShowTogetherOnceThePictureIsMade)
{
    const std::shared_ptr<ScreenshotDialog> dialog = DialogWithNodes();
    dialog->Setup();
    ExpectShown(*dialog, false);
    ASSERT_TRUE(dialog->GetCaptionInput());
    EXPECT_EQ(dialog->GetCaptionInput()->GetMaximumLength(), 100);

    dialog->SetScreenshotTask(FinishedTask());
    dialog->OnUpdate(Timestep(16));
    ExpectShown(*dialog, true);
    EXPECT_FALSE(dialog->GetScreenshotTask());
    ASSERT_TRUE(dialog->GetScreenshot());
    const auto thumbnail = dialog->GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"));
    ASSERT_TRUE(thumbnail && thumbnail->GetIcon());
    EXPECT_TRUE(thumbnail->GetIcon()->GetVisible());
}

// The picture's texture goes while a photo upload runs and comes back from
// the disc copy when the upload ends, however it ended.
TEST(ScreenshotDialog, AfterAnUploadThePictureComesBackFromItsDiscCopy)
{
    const char* root = std::getenv("ZEBTOWN_ROOT");
    ASSERT_TRUE(root);
    // The disc copy's folder alone, whatever the program's earlier tests
    // mounted.
    VFS::GetVFS()->Clear();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString((std::string(root) + "/tmp").c_str()), "/tmp");
    const std::shared_ptr<ScreenshotDialog> dialog = DialogWithNodes();
    dialog->SetScreenshotTask(FinishedTask());
    dialog->Setup();
    ASSERT_TRUE(dialog->GetScreenshot() && dialog->GetScreenshot()->IsSavedOnDisc());

    dialog->GetScreenshot()->RemoveFromMemory();
    dialog->SetupScreenshotThumbnail();
    EXPECT_FALSE(dialog->GetScreenshot()->GetTextureImage());
    dialog->UploadFinished(Ref<OnlineAction>(), "BTN_FACEBOOK");
    EXPECT_TRUE(dialog->GetScreenshot()->GetTextureImage());
    const auto thumbnail = dialog->GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"));
    ASSERT_TRUE(thumbnail && thumbnail->GetIcon());
    EXPECT_TRUE(thumbnail->GetIcon()->GetVisible());
}

} // namespace
} // namespace qf::app
