// A basin: steams while running (state 1).
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class BasinBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Basin;

    explicit BasinBehaviour(MapObject& basin) : MapObjectBehaviour(basin, kKind) {}

    // The model work of the object's state transition.
    void StateTransition(int state);
};

} // namespace qf::app
