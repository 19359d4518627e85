// A consumable container: shows, of the consumables its type lists (each
// with the model part that shows it), those the player holds.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class ConsumableContainerBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::ConsumableContainer;

    explicit ConsumableContainerBehaviour(MapObject& container) : MapObjectBehaviour(container, kKind) {}

    // Shows the parts of the consumables in the player's inventory and hides
    // the others; an entry whose part the model lacks is skipped. Nothing
    // without a model or the type's extra data.
    void Refresh();
};

} // namespace qf::app
