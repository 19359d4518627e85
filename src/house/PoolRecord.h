// The record of one pool of a house: a handle on one element of the house's
// "pools" array that reads and writes the pool's stored fields at each call.
// A field read that is missing gives its default; a write keeps a field's
// stored type when that type can take the value, and otherwise stores the
// setter's own type.
#pragma once

#include "buildmode/Footprint.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class PoolRecord {
public:
    explicit PoolRecord(const serialization::Object& pool) : m_Object(pool) {}

    // Points the record at another element (after the array shifted).
    void Refresh(const serialization::Object& pool) { m_Object = pool; }
    const serialization::Object& GetRecordObject() const { return m_Object; }

    // Pools lie on the ground: storey 0, one storey high, whatever was written.
    Footprint GetFootprint() const;
    // Writes "x", "y", "width" and "height"; the storey is not stored.
    void SetFootprint(const Footprint& footprint);

    Symbol GetPoolSurface() const;
    void SetPoolSurface(const Symbol& surface);
    Symbol GetPaverSurface() const;
    void SetPaverSurface(const Symbol& surface);
    Symbol GetPaverWidth() const;
    void SetPaverWidth(const Symbol& width);
    bool CreateGeometry() const;
    void SetCreateGeometry(bool create);
    // Whether the pool's edges become walls on the grid: always, for every
    // pool, whether or not the house builds its geometry.
    bool ShouldPaintWalls() const { return true; }
    float GetDirtiness() const;
    void SetDirtiness(float dirtiness);

private:
    serialization::Object m_Object;
};

} // namespace qf::app
