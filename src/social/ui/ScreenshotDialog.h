// ScreenshotDialog: the picture the player just took, shown full screen with
// a caption field, to be posted as a photo or tweeted. It takes the picture
// as it is made (at the camera flash's peak), waits for the conversion
// thread before it shows the picture and its buttons, and saves the picture
// to the photo album as soon as it has it.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/RefCounted.h"

#include <memory>
#include <string>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf {
class EmptyFuture;
}

namespace qf::app {

class OnlineAction;
class Screenshot;
class ScreenshotTask;
class TextInputWidget;

class ScreenshotDialog : public NotificationWidget {
public:
    static constexpr const char* kLayout = "screenshot_dialog";
    // The longest caption the field takes.
    static constexpr int32_t kCaptionLength = 100;

    // Starts the picture and completes the photo goals in view.
    explicit ScreenshotDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ScreenshotDialog() override;

    // Takes the finished picture, shows it with its buttons (hidden until
    // then) and sets the caption field up once.
    void Setup();
    void SetupScreenshot();
    void SetupScreenshotThumbnail();

    void UploadToFacebook();
    void UploadToTwitter();
    // The upload or tweet of that button ended: the thumbnail comes back
    // from the disc copy, and a finished one is logged.
    void UploadFinished(const Ref<OnlineAction>& action, const std::string& button);

    // The caption's native field shows only while this dialog is the one
    // fully shown.
    bool ShouldTextInputShow() const;

    void OnUpdate(const Timestep& timestep) override;
    void OnNotificationRemoved() override;

    // A picture taken elsewhere (a test's frame) in place of the one the
    // constructor started.
    void SetScreenshotTask(std::shared_ptr<ScreenshotTask> task) { m_ScreenshotTask = std::move(task); }

    const Ref<Screenshot>& GetScreenshot() const { return m_Screenshot; }
    const std::shared_ptr<ScreenshotTask>& GetScreenshotTask() const { return m_ScreenshotTask; }
    const std::shared_ptr<TextInputWidget>& GetCaptionInput() const { return m_CaptionInput; }
    // The photo album's save of the picture while it has not answered.
    const Ref<EmptyFuture>& GetSaveFuture() const { return m_SaveFuture; }

private:
    // Whether the conversion has finished; the task writes its progress last.
    bool TaskCompleted() const;

    std::shared_ptr<ScreenshotTask> m_ScreenshotTask;
    Ref<Screenshot> m_Screenshot;
    Ref<EmptyFuture> m_SaveFuture;
    // Whether the line that says the picture and its buttons stand was logged.
    bool m_SaidTakesTaps = false;
    std::shared_ptr<TextInputWidget> m_CaptionInput;
    // An action may end after the dialog has gone: its completion asks this
    // first.
    std::shared_ptr<const bool> m_Alive = std::make_shared<const bool>(true);
};

// The camera flash opens the dialog at its peak.
void InstallScreenshotDialogOpener();

} // namespace qf::app
