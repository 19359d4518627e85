// A stereo: switched on (state 1) it loops its speakers' clip and effect and
// the music manager plays it; switched off (0) the music stops and the
// speakers idle.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class StereoBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Stereo;

    explicit StereoBehaviour(MapObject& stereo) : MapObjectBehaviour(stereo, kKind) {}

    void StateTransition(int state);
};

} // namespace qf::app
