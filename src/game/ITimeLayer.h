// The screen that covers the game while the clock waits for the back-end's
// time, as the clock drives it: shown, told the outcome, and updated at once
// when the outcome must show without waiting for the next frame.
#pragma once

namespace qf::app {

class ITimeLayer {
public:
    // Shows the screen with its loading message (again, when already shown).
    virtual void ShowWaiting() = 0;
    // The next update hides the screen.
    virtual void OnTimeUpdateSuccess() = 0;
    // The next update puts up the retry message.
    virtual void OnTimeUpdateFailure() = 0;
    // Runs one update with a zero time step now.
    virtual void UpdateNow() = 0;

protected:
    ~ITimeLayer() = default;
};

} // namespace qf::app
