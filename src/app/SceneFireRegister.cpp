// The lot's register of burning objects and the alarms it switches.
#include "app/SceneFireRegister.h"

#include "world/live/MapObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qf::app {

SceneFireRegister::SceneFireRegister(std::function<void(bool)> toggleAlarms)
    : m_ToggleAlarms(std::move(toggleAlarms))
{
}

void SceneFireRegister::Register(MapObject* object)
{
    if (!object || std::find(m_Burning.begin(), m_Burning.end(), object) != m_Burning.end())
        return;
    // Tested before the object is added, while an empty list still means that this is the first
    // fire. Inside the callback IsAnyBurning is therefore still false.
    if (m_Burning.empty() && m_ToggleAlarms)
        m_ToggleAlarms(true);
    m_Burning.push_back(object);
}

void SceneFireRegister::Unregister(MapObject* object)
{
    const auto it = std::find(m_Burning.begin(), m_Burning.end(), object);
    if (it == m_Burning.end())
        return;
    m_Burning.erase(it);
    // Tested after the removal, so the callback already sees an empty list.
    if (m_Burning.empty() && m_ToggleAlarms)
        m_ToggleAlarms(false);
}

MapObject* SceneFireRegister::GetClosest(const Vectormath::Aos::Point3& point) const
{
    MapObject* closest = nullptr;
    float closestDistance = 0.0f;
    for (MapObject* object : m_Burning) {
        const Vectormath::Aos::Point3& at = object->GetPos();
        const float dx = at.getX() - point.getX();
        const float dy = at.getY() - point.getY();
        const float dz = at.getZ() - point.getZ();
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The first object is taken whatever its distance, so the starting 0 never competes. Only
        // a strictly smaller distance replaces it: distances of 5, 3 and 3 choose the second
        // object.
        if (!closest || distance < closestDistance) {
            closest = object;
            closestDistance = distance;
        }
    }
    return closest;
}

} // namespace qf::app
