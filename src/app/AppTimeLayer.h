// The screen that covers the game while the clock waits for the back-end's
// time: a background and a loading message, turned into a retry message when
// the time cannot be fetched. While shown it swallows every touch and asks
// the other layers to hide their native views.
#pragma once

#include "toolkit/LayoutLayer.h"
#include "game/ITimeLayer.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class MessageBoxDialog;

class AppTimeLayer : public LayoutLayer, public ITimeLayer {
public:
    // What the next update does.
    enum PendingResult : int32_t { kPendingSuccess = 0, kPendingFailure = 1, kPendingNothing = 2 };

    // Hidden, with nothing pending.
    AppTimeLayer();
    ~AppTimeLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    // Shown: rebuilt with the background and the loading message. Either
    // way the owning stack hears that native views must hide or may show.
    void SetVisible(bool visible) override;

    // The next update hides and empties the screen.
    void OnTimeUpdateSuccess() override;
    // The next update replaces the loading message by the retry message;
    // every failure is logged to the platform SDK's telemetry.
    void OnTimeUpdateFailure() override;

    void ShowWaiting() override { SetVisible(true); }
    void UpdateNow() override;

    void AddBackground();
    void AddLoadingDialog();
    void AddRetryDialog();
    // Retries the networking, asks for the time again and shows the loading
    // message again.
    void OnRetryClicked();

    int32_t GetPendingResult() const { return m_PendingResult; }
    const std::shared_ptr<MessageBoxDialog>& GetRetryDialog() const { return m_RetryDialog; }
    const std::shared_ptr<MessageBoxDialog>& GetLoadingDialog() const { return m_LoadingDialog; }

private:
    void Rebuild();
    void Centre(MessageBoxDialog& dialog);
    void SendNativeViewsEvent(bool shown);

    WidgetPtr m_Background;
    std::shared_ptr<MessageBoxDialog> m_RetryDialog;
    std::shared_ptr<MessageBoxDialog> m_LoadingDialog;
    int32_t m_PendingResult = kPendingNothing;
};

} // namespace qf::app
