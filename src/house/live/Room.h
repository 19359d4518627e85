// A room of the house shown: its rectangle of tiles (searched for walkable
// spots) and how many people are in it; a room that empties updates its
// lights. A stand-in over the rectangle that tests give.
#pragma once

#include "buildmode/Footprint.h"

#include <cstdint>

namespace qf::app {

class ZebObject;

class Room {
public:
    explicit Room(const Footprint& footprint) : m_Footprint(footprint) {}
    virtual ~Room() = default;

    const Footprint& GetFootprint() const { return m_Footprint; }
    int GetZebCount() const { return m_ZebCount; }
    // Counts a person into the room.
    virtual void AddZeb(ZebObject* zeb);
    // Counts a person out of the room; the room's lights follow when it
    // becomes empty. An empty room stays at 0 and updates nothing.
    virtual void RemoveZeb(ZebObject* zeb);
    virtual void UpdateLights() { ++m_LightUpdates; }
    int GetLightUpdateCount() const { return m_LightUpdates; }
    // The count of switched-on lamps in the room; it never drops below 0.
    virtual void AddLight() { ++m_Lights; }
    virtual void RemoveLight()
    {
        if (m_Lights > 0)
            --m_Lights;
    }
    int GetLightCount() const { return m_Lights; }

    // ---- What the object model's tint reads ----
    // The colour inside the room, red in the low byte; white until the house
    // model work lights rooms (tests set it).
    virtual uint32_t GetTintInside() const { return m_TintInside; }
    void SetTintInside(uint32_t tint) { m_TintInside = tint; }

private:
    Footprint m_Footprint;
    int m_ZebCount = 0;
    int m_LightUpdates = 0;
    int m_Lights = 0;
    uint32_t m_TintInside = 0xFFFFFFFF;
};

} // namespace qf::app
