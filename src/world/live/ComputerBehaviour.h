// A computer: its screen shows off (state 0), on (1) or the play screen
// (2), and it counts as switched on in states 1 and 2.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class ComputerBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Computer;

    explicit ComputerBehaviour(MapObject& computer) : MapObjectBehaviour(computer, kKind) {}

    // The model work of the object's state transition.
    void StateTransition(int state);
};

} // namespace qf::app
