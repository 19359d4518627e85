// A pool of the house shown: the rectangle of tiles its water covers and how
// dirty it is. A stand-in with the values that tests give.
#pragma once

#include "buildmode/Footprint.h"
#include "worldgrid/Tile.h"

namespace qf::app {

class Pool {
public:
    explicit Pool(const Footprint& footprint, float dirtiness = 0.0f) : m_Footprint(footprint), m_Dirtiness(dirtiness) {}
    virtual ~Pool() = default;

    const Footprint& GetFootprint() const { return m_Footprint; }
    float GetDirtiness() const { return m_Dirtiness; }
    void SetDirtiness(float dirtiness) { m_Dirtiness = dirtiness; }
    // Whether the tile lies inside the rectangle (storeys included).
    bool Contains(const Tile& tile) const;

private:
    Footprint m_Footprint;
    float m_Dirtiness = 0.0f;
};

} // namespace qf::app
