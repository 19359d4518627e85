// A traffic light at a crossing of the town map's roads, as a placed object
// of the scene. A stand-in: it keeps the scene it was made for and shows no
// phase.
#pragma once

#include "world/live/MapObject.h"

namespace qf::app {

class ISceneGame;

class TrafficLightObject : public MapObject {
public:
    TrafficLightObject(ISceneGame* scene, const Symbol& type) : MapObject(type, Symbol()), m_Scene(scene) {}

    ISceneGame* GetScene() const { return m_Scene; }

private:
    ISceneGame* m_Scene;
};

} // namespace qf::app
