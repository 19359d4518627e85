// A shower: running (state 1) it steams and plays its sound, and once the
// closing clip of a running shower has played out, its one user's censor
// goes.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class ShowerBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Shower;

    explicit ShowerBehaviour(MapObject& shower) : MapObjectBehaviour(shower, kKind) {}

    // Steam and the running sound in state 1; both stop in any other.
    void StateTransition(int state);
    // Every frame: the censor of the one user of a running shower goes
    // once the closing clip has played out.
    void Update();
};

} // namespace qf::app
