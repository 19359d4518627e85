// A pet bowl: full unless a pet emptied it ("bowl_full" in its save);
// filling it plays its full clip.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class PetBowlBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::PetBowl;

    explicit PetBowlBehaviour(MapObject& bowl) : MapObjectBehaviour(bowl, kKind) {}

    bool IsFull() const;
    // Fills an empty bowl; a full one is left as it is.
    void Fill();
};

} // namespace qf::app
