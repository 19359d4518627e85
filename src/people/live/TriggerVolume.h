// A placed trigger volume: an invisible object watching a box on the ground
// of a lot; at night it has every person standing inside the box refresh its
// tint at once, so that the lighting of people follows the place.
#pragma once

#include "world/live/MapObject.h"

namespace qf::app {

class ISceneGame;

class TriggerVolume : public MapObject {
public:
    TriggerVolume(ISceneGame* scene, const Symbol& type) : MapObject(type, Symbol()), m_Scene(scene) {}
    ~TriggerVolume() override;

    ISceneGame* GetScene() const { return m_Scene; }
    // The box is the two corners, current from now on.
    void Init(const Point3& minimum, const Point3& maximum);
    using MapObject::Init;
    // Nothing by day; at night marks every active person inside the box in
    // x and z (edges included, any height) whose tint is not yet to be
    // refreshed, and refreshes it.
    void Update(int ms) override;

private:
    ISceneGame* m_Scene;
};

} // namespace qf::app
