// A film camera on its stand: idle with the camera (state 0) or without it
// while a person films with it (state 1).
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class MovieCameraBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::MovieCamera;

    explicit MovieCameraBehaviour(MapObject& camera) : MapObjectBehaviour(camera, kKind) {}

    // The model work of the object's state transition; other states show
    // nothing new.
    void StateTransition(int state);
};

} // namespace qf::app
