// The lot's register of burning objects: the fire alarms ring exactly while
// something burns, switching on with the first burning object and off with
// the last.
#pragma once

#include "vectormath/Point3.h"

#include <functional>
#include <vector>

namespace qf::app {

class MapObject;

class SceneFireRegister {
public:
    // `toggleAlarms` rings (true) or silences (false) every fire alarm of
    // the lot.
    explicit SceneFireRegister(std::function<void(bool)> toggleAlarms);

    // An object is listed once (null is ignored); the first one switches
    // the alarms on.
    void Register(MapObject* object);
    // The last one leaving switches the alarms off; an object not listed
    // changes nothing.
    void Unregister(MapObject* object);
    // Forgets every object without touching the alarms: the objects of a
    // visit that ended no longer reach the register.
    void Clear() { m_Burning.clear(); }

    bool IsAnyBurning() const { return !m_Burning.empty(); }
    // In the order they caught fire.
    const std::vector<MapObject*>& GetObjects() const { return m_Burning; }
    // The burning object nearest in a straight line, the one that caught
    // fire first on a tie; null when nothing burns.
    MapObject* GetClosest(const Vectormath::Aos::Point3& point) const;

private:
    std::function<void(bool)> m_ToggleAlarms;
    // Not owned: a burning object leaves the list when its fire goes out or
    // it is destroyed.
    std::vector<MapObject*> m_Burning;
};

} // namespace qf::app
