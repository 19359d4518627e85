// A trash can: kicked over (state 2, the kick under way) it lies on its side
// (1) one step along its facing, and set up again (0) it stands where it
// stood.
#pragma once

#include "vectormath/Vector3.h"
#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class TrashCanBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::TrashCan;

    explicit TrashCanBehaviour(MapObject& can) : MapObjectBehaviour(can, kKind) {}

    // Shows the state on the model and moves the can between its standing
    // and lying places; the object still holds the old state number.
    void StateTransition(int state);

private:
    // Lifts the footprint, moves the can by the offset and puts it back.
    void Move(const Vectormath::Aos::Vector3& offset);
};

} // namespace qf::app
