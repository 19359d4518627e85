// The game booted in a child process as the program boots it, headless over
// the published content with its own dev services, and the HUD's photo
// button tapped with a finger pushed through the host's event queue: the
// flash rises to white, stays white one frame, fades and goes, telling the
// layers below before and after, and never a second one beside it; the
// screenshot dialog then stands with the picture of the town (not of the
// flash), which the photo album holds as a JPEG in the root's documents.
#include <gtest/gtest.h>

#include "ProgramGame.h"
#include "ProgramHUDSupport.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "app/HeldGoalsTestSupport.h"
#include "notifications/NotificationType.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Event.h"
#include "qf/Future.h"
#include "qf/PlatformImage.h"
#include "qf/layer/Layer.h"
#include "qf/layer/LayerStack.h"
#include "social/CameraFlashLayer.h"
#include "social/Screenshot.h"
#include "social/ui/ScreenshotDialog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Bounds against a hang only; every wait ends on the state it waits for.
constexpr std::chrono::seconds kFlashBootLimit { 120 };
constexpr std::chrono::seconds kFlashStepLimit { 60 };

// What the probe saw of the flash, frame by frame.
struct FlashSeen {
    std::mutex m_Lock;
    // The flash's states as they changed, and the updates spent in each.
    std::vector<int32_t> m_States;
    int m_WhiteUpdates = 0;
    float m_PeakAlpha = 0.0f;
    int m_MostFlashes = 0;
    bool m_AskedForAnother = false;
    std::vector<int32_t> m_Events;
    bool m_Gone = false;
};

// An overlay above every layer that hears the stack's events and, at each
// update, before the flash's own, looks at the flashes on the stack: the
// states it passes, its peak, how many there are. Once the flash is up it
// asks for another, as a second press would.
class FlashProbeLayer final : public qf::Layer {
public:
    explicit FlashProbeLayer(std::shared_ptr<FlashSeen> seen) : qf::Layer("FlashProbeLayer"), m_Seen(std::move(seen)) {}

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    bool OnEvent(const qf::Event& event) override
    {
        if (event.m_Type == qf::app::CameraFlashLayer::kEventForceHideNativeViews ||
            event.m_Type == qf::app::CameraFlashLayer::kEventAllowUnhideNativeViews) {
            std::lock_guard<std::mutex> hold(m_Seen->m_Lock);
            m_Seen->m_Events.push_back(event.m_Type);
        }
        return false;
    }
    bool OnUpdate(const qf::Timestep&) override
    {
        const qf::LayerStack* stack = GetStack();
        if (!stack)
            return false;
        int flashes = 0;
        const qf::app::CameraFlashLayer* flash = nullptr;
        for (const auto& layer : stack->GetLayers()) {
            if (const auto* found = dynamic_cast<const qf::app::CameraFlashLayer*>(layer.get())) {
                ++flashes;
                flash = found;
            }
        }
        std::lock_guard<std::mutex> hold(m_Seen->m_Lock);
        m_Seen->m_MostFlashes = std::max(m_Seen->m_MostFlashes, flashes);
        if (!flash) {
            m_Seen->m_Gone = !m_Seen->m_States.empty();
            return false;
        }
        const int32_t state = flash->GetState();
        if (m_Seen->m_States.empty() || m_Seen->m_States.back() != state)
            m_Seen->m_States.push_back(state);
        if (state == 2)
            ++m_Seen->m_WhiteUpdates;
        m_Seen->m_PeakAlpha = std::max(m_Seen->m_PeakAlpha, flash->GetAlpha());
        if (state == 1 && !m_Seen->m_AskedForAnother) {
            m_Seen->m_AskedForAnother = true;
            qf::app::CameraFlashLayer::CreateCameraFlash();
        }
        return false;
    }

private:
    std::shared_ptr<FlashSeen> m_Seen;
};

// The screenshot dialog once it stands with its picture and the album has
// answered.
struct DialogSeen {
    bool m_Standing = false;
    bool m_Picture = false;
    int m_Width = 0;
    int m_Height = 0;
    // The picture's share of pixels that are not the flash's white.
    float m_NotWhite = 0.0f;
};

// The game thread's to call.
void LookAtTheDialog(DialogSeen& seen)
{
    qf::app::Application* application = qf::app::Application::Get();
    const auto& director = application ? application->GetNotificationDirector() : nullptr;
    const auto shown = director ? director->GetDisplayedNotification() : nullptr;
    const auto* dialog = dynamic_cast<const qf::app::ScreenshotDialog*>(shown.get());
    seen.m_Standing = dialog && shown->GetNotificationType() == qf::app::NOTIFICATION_SCREENSHOT &&
                      shown->GetTransitionState() == qf::app::NotificationWidget::TRANSITION_STATE_SHOWN;
    if (!seen.m_Standing || !dialog->GetScreenshot() || dialog->GetSaveFuture())
        return;
    const std::shared_ptr<const qf::PlatformImage>& image = dialog->GetScreenshot()->GetUIImage();
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    seen.m_Picture = dialog->GetScreenshot()->GetTextureImage() != nullptr;
    seen.m_Width = image->GetWidth();
    seen.m_Height = image->GetHeight();
    const std::vector<uint8_t>& rgba = image->GetPixels();
    size_t notWhite = 0;
    for (size_t at = 0; at + 3 < rgba.size(); at += 4)
        notWhite += (rgba[at] < 240 || rgba[at + 1] < 240 || rgba[at + 2] < 240) ? 1 : 0;
    seen.m_NotWhite = float(notWhite) / float(rgba.size() / 4);
}

} // namespace

TEST(ProgramCameraFlash, ThePhotoButtonFlashesOnceThenTheDialogShowsTheTownsPictureThatTheAlbumKeeps)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-camera-flash");
        zt::ProgramGame game(dir);
        ASSERT_TRUE(game.IsReady()) << game.Log();
        ASSERT_TRUE(game.WaitFor(kFlashBootLimit, zt::ProgramHUDPlaying)) << "the lot never played\n" << game.Log();
        ASSERT_TRUE(game.ReadScreenSize());

        auto seen = std::make_shared<FlashSeen>();
        auto photo = std::make_shared<zt::ProgramHUDWidget>();
        ASSERT_TRUE(game.OnGameThread([seen, photo] {
            zt::ProgramHUDHoldGoals();
            if (qf::app::Application* application = qf::app::Application::Get())
                application->GetLayerStack()->PushOverlay(std::make_shared<FlashProbeLayer>(seen));
            *photo = zt::ProgramHUDFind({ "PHOTO_NODE", "BUTTON_PHOTO" });
        }));
        ASSERT_TRUE(photo->m_Found && photo->m_Enabled) << "the photo button is not there to tap";

        // A box that came just before the tap takes it, as it would a
        // player's: closed, and the button tapped again.
        const auto flashed = [seen] {
            std::lock_guard<std::mutex> hold(seen->m_Lock);
            return !seen->m_States.empty();
        };
        bool started = false;
        for (int tries = 0; tries < 3 && !started; ++tries) {
            ASSERT_TRUE(game.OnGameThread([] {
                if (qf::app::Application* application = qf::app::Application::Get())
                    zt::CloseTheMessageBoxShown(*application);
            }));
            ASSERT_TRUE(game.WaitFor(kFlashStepLimit, zt::ProgramHUDPlaying)) << game.Log();
            game.Tap(photo->m_X, photo->m_Y);
            started = game.RunUntil(kFlashStepLimit / 3, flashed);
        }
        ASSERT_TRUE(started) << "the photo button flashed nothing\n" << game.Log();

        auto dialog = std::make_shared<DialogSeen>();
        ASSERT_TRUE(game.WaitFor(kFlashStepLimit, [seen, dialog] {
            LookAtTheDialog(*dialog);
            std::lock_guard<std::mutex> hold(seen->m_Lock);
            return seen->m_Gone && dialog->m_Picture;
        })) << "the flash never went or the dialog never showed its picture\n"
            << game.Log();

        {
            std::lock_guard<std::mutex> hold(seen->m_Lock);
            std::vector<int32_t> states = seen->m_States;
            // The probe may see the new flash before its first update.
            states.erase(std::remove(states.begin(), states.end(), 0), states.end());
            // State 4 ends the flash's last update: it is gone by the next.
            EXPECT_EQ(states, (std::vector<int32_t> { 1, 2, 3 }));
            EXPECT_EQ(seen->m_WhiteUpdates, 1) << "one fully white frame";
            EXPECT_EQ(seen->m_PeakAlpha, 255.0f);
            EXPECT_TRUE(seen->m_AskedForAnother);
            EXPECT_EQ(seen->m_MostFlashes, 1) << "one flash at a time";
            EXPECT_EQ(seen->m_Events, (std::vector<int32_t> { qf::app::CameraFlashLayer::kEventForceHideNativeViews,
                                                              qf::app::CameraFlashLayer::kEventAllowUnhideNativeViews }));
        }
        EXPECT_GT(dialog->m_NotWhite, 0.5f) << "the picture shows the town, not the flash";

        // The album's picture, whole, of the picture's size.
        std::vector<std::filesystem::path> pictures;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir + "/root/documents/Zebtown", error))
            pictures.push_back(entry.path());
        ASSERT_FALSE(error) << "no album folder: " << error.message();
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].extension(), ".jpg");
        const std::string bytes = zt::ReadFile(pictures[0].string());
        const auto saved =
            qf::PlatformImage::FromJPEG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(saved) << "the album's picture does not decode";
        EXPECT_EQ(saved->GetWidth(), dialog->m_Width);
        EXPECT_EQ(saved->GetHeight(), dialog->m_Height);
    });
}
