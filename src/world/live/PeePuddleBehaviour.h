// A pee puddle: appears with its clip (state other than 1) and then lies
// (state 1); a transient puddle, once lying, goes with the next update.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class PeePuddleBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::PeePuddle;

    explicit PeePuddleBehaviour(MapObject& puddle) : MapObjectBehaviour(puddle, kKind) {}

    // The model work of the object's state transition, while its state
    // number still holds the old state.
    void StateTransition(int state);
};

} // namespace qf::app
