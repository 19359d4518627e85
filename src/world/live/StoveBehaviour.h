// A stove: the meal ready on it is sold by a tap on its meal-ready icon, or,
// when the fire decision the icon took came out so, the sale sets the stove
// on fire instead.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class StoveBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Stove;

    explicit StoveBehaviour(MapObject& stove) : MapObjectBehaviour(stove, kKind) {}

    // The fire decision: always under PYROMANIAC, else a percent roll below
    // the object's time-event susceptibility. Any object the meal-ready icon
    // asks rolls it; a stove keeps it for the next sale.
    static bool DecideFire(const MapObject& object);
    bool WillStartFire();
    bool IsFireNext() const { return m_FireNext; }
    void ForgetFire() { m_FireNext = false; }
    // Sells the meal made ("meal_made") for its reward and experience (times
    // the platinum bonus once), a birthday cake baking one for the
    // inventory, or sets the stove on fire when the decision said so; the
    // stove's meal is reset either way, and a meal without a definition
    // sells nothing.
    void SellMeal();

private:
    // Taken by WillStartFire, acted on by the sale that follows.
    bool m_FireNext = false;
};

} // namespace qf::app
