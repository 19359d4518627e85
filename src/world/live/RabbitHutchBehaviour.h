// A rabbit hutch: the rabbit idles, and feeds after each idle clip while
// lettuce is in the hutch; the lettuce is kept in the save ("rabbit_food")
// and shown on the model.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class RabbitHutchBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::RabbitHutch;

    explicit RabbitHutchBehaviour(MapObject& hutch) : MapObjectBehaviour(hutch, kKind) {}

    // The frame's step: the rabbit's next clip once the last has ended.
    void Update();
    void ToggleLettuce(bool on);
};

} // namespace qf::app
