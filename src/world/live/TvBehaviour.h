// A TV: switched on (state 1) it shows the saved channel's screen, loops its
// clip and plays the saved sound; switched off (0) it shows the blank screen
// and forgets both.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class TvBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Tv;

    explicit TvBehaviour(MapObject& tv) : MapObjectBehaviour(tv, kKind) {}

    // The channel and sound come from the object's save ("tv_channel",
    // "tv_sound"), the action channel without one.
    void StateTransition(int state);
};

} // namespace qf::app
