// The idle selection state of the phone layout's move screen: as the base
// state, but a tap picks at once, whatever the screen or the camera shows,
// and the screens ask before leaving it. It hides the phone catalogue list.
#pragma once

#include "buildmode/live/states/StateBase.h"

namespace qf::app {

class StateMove : public StateBase {
public:
    explicit StateMove(BuildMode* buildMode);

    bool DisplayMainUiIphone() const override { return false; }

protected:
    bool PicksWithoutChecks() const override { return true; }
};

} // namespace qf::app
