// The mini-game played on the lot: the game scene holds the running one and
// hands it every frame's time while a lot is shown.
#pragma once

#include <cstdint>

namespace qf::app {

class Minigame {
public:
    virtual ~Minigame() = default;

    // The mini-game's own frame step.
    virtual void Update(int32_t ms) { (void)ms; } // The hobbies' tap games fill this in.
};

} // namespace qf::app
