// How a reward dialog or a goal notice goes away once it is shown.
#pragma once

namespace qf::app {

enum DismissMode : int {
    // Something else closes it (the queue, a caller).
    DISMISS_MODE_NONE = 0,
    // A tap anywhere on it closes it.
    DISMISS_MODE_TAP = 1,
    // It closes itself when its clip "IDLE" ends.
    DISMISS_MODE_AFTER_IDLE = 2,
    // Only its close button closes it.
    DISMISS_MODE_BUTTON = 3,
};

} // namespace qf::app
