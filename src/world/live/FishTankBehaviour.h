// A fish tank: its fish, a model each under the tank's spawn nodes, drawn
// from the type's "fish_meshes" list with a seed the tank keeps in its save
// ("fishtank_rand_seed"), so that every load shows the same fish.
#pragma once

#include "world/live/MapObjectBehaviour.h"

#include "microedition/ReferenceCountedPointer.h"

#include <vector>

namespace qf::app {

class Model;

class FishTankBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::FishTank;

    explicit FishTankBehaviour(MapObject& tank) : MapObjectBehaviour(tank, kKind) {}

    // Makes the fish again in place of the old ones (a new tank first keeps
    // the clock's seed) and refreshes the tank's model.
    void Init();
    const std::vector<midp::ReferenceCountedPointer<Model>>& GetFish() const { return m_Fish; }

private:
    std::vector<midp::ReferenceCountedPointer<Model>> m_Fish;
};

} // namespace qf::app
