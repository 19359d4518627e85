// The server messages on screen: the user info store shows its first queued
// message as a platform alert, one at a time, and takes the player's answer.
// Pausing the SDK closes the alert without an answer and resuming shows the
// message again. Main thread only.
#pragma once

#include "zorb/core/SdkStartUp.h"
#include "zorb/wire/CoreUserInfoStore.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

// Telemetry of the alert (key type 18: the message id).
inline constexpr int kMessageShownEvent = 30019;
inline constexpr int kMessageDismissedEvent = 30020;
inline constexpr int kMessageLinkOpenedEvent = 30021;
inline constexpr int kMessageKeptEvent = 30022;
inline constexpr int kMessageIdKeyType = 18;

class ServerMessageAlert : public IZorbMessageAlert {
public:
    // Shows the text with its buttons and returns the pressed one's index,
    // -1 for none. The default is the platform's alert layer (a message box
    // when windowed; headless, the answer the platform settings give).
    using Presenter = std::function<int(const std::string& text, const std::vector<std::string>& buttons)>;

    // The one alert, installed as the core's message alert on first use.
    static ServerMessageAlert& Get();
    // Null restores the platform's alert layer.
    void SetPresenter(Presenter presenter);

    bool IsAlertVisible() override;
    void DismissAlert() override;
    // `showMessages`: the first queued message, nothing when none is queued.
    void showMessages() override;

    // `show`: telemetry and the game's event 140, then the alert; the answer
    // comes on a later turn of the main thread.
    void show(const IAMessage& message);
    // `alertView:didDismissWithButtonIndex:` for the alert on screen.
    void alertViewDidDismissWithButtonIndex(int buttonIndex);

private:
    ServerMessageAlert() = default;
    void Present(unsigned generation);

    Presenter m_Presenter;
    // The message on screen (`mIAMView`'s message), with its buttons.
    std::optional<IAMessage> m_Shown;
    std::vector<std::string> m_Buttons;
    // Counts alerts, so that the answer of a closed one is never taken.
    unsigned m_Generation = 0;
};

} // namespace zorb
