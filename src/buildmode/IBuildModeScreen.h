// Build mode's screen as the game layer drives it on a mode change: it shows
// or hides the whole screen and tells whether that transition still plays.
// The build-mode layer implements it; the game layer sits below build mode's
// screens and reaches the layer it was given through this.
#pragma once

namespace qf::app {

class IBuildModeScreen {
public:
    virtual void ShowEverything() = 0;
    virtual void HideEverything() = 0;
    virtual bool IsTransitioning() const = 0;

protected:
    ~IBuildModeScreen() = default;
};

} // namespace qf::app
