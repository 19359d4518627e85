// A door: it opens for the people passing through it, forward or backward by
// the traffic and the occupancy on its two sides, and closes once they have
// gone; its state number is the open or closed pose or the clip under way.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class DoorBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Door;

    explicit DoorBehaviour(MapObject& door) : MapObjectBehaviour(door, kKind) {}

    // Shows the state (0 closed, 1 open forward, 2 open backward, 3 and 4
    // opening forward and backward, 5 and 6 closing from them) on the model;
    // the object still holds the old state number.
    void StateTransition(int state);
    // Every frame: a closed door opens towards a busy side, an open one
    // closes once its near side is free and quiet, and a clip under way plays
    // at twice the frame time into the pose it ends in.
    void Update(int dtMs);
};

} // namespace qf::app
