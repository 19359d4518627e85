// The online action screens: each frame they compare a snapshot of the
// current action with the last one and, on a change, show the connecting
// notice or the prompt for its error, retry a refused cloud transfer once
// with fresh storage addresses, cancel a halted background action, and hand
// an ended action its completion callback.
#pragma once

#include "network/IOnlineUIHelper.h"
#include "network/ui/OnlineUISnapshot.h"

#include <memory>

namespace qf::app {

class SocialNotification;

class OnlineUIHelper final : public IOnlineUIHelper {
public:
    // What the error telemetry sends.
    static constexpr int32_t kErrorTelemetryEvent = 90000;
    static constexpr int32_t kErrorTelemetryKey = 15;
    static constexpr size_t kErrorTelemetryLength = 20;
    // The connecting notice's least time on screen.
    static constexpr float kMinimumConnectingSeconds = 1.5f;

    OnlineUIHelper();
    ~OnlineUIHelper() override;

    void OnUpdate(const Timestep& timestep) override;
    void OnUpdate();
    void SetupNotification();
    void SetupDialogRunning();
    void SetupErrorPrompt();
    void SetupErrorPromptRetryOrCancel(const Symbol& messageId);
    void SetupErrorPromptAccounts();
    void SetupErrorPromptDisabled();
    // The layout as a notice for the current snapshot, headed by the action
    // type; empty when the layout's root cannot be one.
    std::shared_ptr<SocialNotification> CreateNotification(const char* layout);
    void DeployNotification(const std::shared_ptr<SocialNotification>& notice);

    // The account screen continues with the halted action: a screen already
    // open cancels it (it keeps its own), a new one suspends it.
    static void OpenAccountScreen();
    // The error's name as sent: its last 20 characters.
    static std::wstring ErrorTelemetryText(OnlineAction_Error error);

    const OnlineUISnapshot& GetLastSnapshot() const { return m_LastSnapshot; }
    const std::shared_ptr<SocialNotification>& GetDisplayedNotification() const { return m_DisplayedNotification; }

private:
    OnlineUISnapshot m_LastSnapshot;
    Ref<OnlineAction> m_DisplayedAction;
    std::shared_ptr<SocialNotification> m_DisplayedNotification;
};

} // namespace qf::app
