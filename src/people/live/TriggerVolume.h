// A placed trigger volume: an invisible object of a type that reacts when
// people enter it; made by the scene with the type.
#pragma once

#include "world/live/MapObject.h"

namespace qf::app {

class ISceneGame;

class TriggerVolume : public MapObject {
public:
    TriggerVolume(ISceneGame* scene, const Symbol& type) : MapObject(type, Symbol()), m_Scene(scene) {}

    ISceneGame* GetScene() const { return m_Scene; }

private:
    ISceneGame* m_Scene;
};

} // namespace qf::app
