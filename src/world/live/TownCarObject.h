// A car that drives the town map's roads, as a placed object of the scene.
// A stand-in: it keeps the scene it was made for and drives nowhere.
#pragma once

#include "world/live/MapObject.h"

namespace qf::app {

class ISceneGame;
class ZebObject;

class TownCarObject : public MapObject {
public:
    TownCarObject(ISceneGame* scene, const Symbol& type) : MapObject(type, Symbol()), m_Scene(scene) {}

    ISceneGame* GetScene() const { return m_Scene; }
    // The person riding in the car; null for an empty car. Not owned: the
    // person leaves the car before it goes.
    ZebObject* GetZeb() const { return m_Zeb; }
    void SetZeb(ZebObject* zeb) { m_Zeb = zeb; }

private:
    ISceneGame* m_Scene;
    ZebObject* m_Zeb = nullptr;
};

} // namespace qf::app
