// The pool's stored fields, read with their defaults and written through.
#include "house/PoolRecord.h"

#include <cstdint>

namespace qf::app {

// The stored names differ from the footprint's: "y" holds the plan's z and "height" holds the
// depth, not a vertical size. The leading 0 is the storey, fixed here because none is stored.
Footprint PoolRecord::GetFootprint() const
{
    return Footprint(0, m_Object.Get<int32_t>("x", 0), m_Object.Get<int32_t>("y", 0),
                     m_Object.Get<int32_t>("width", 0), m_Object.Get<int32_t>("height", 0));
}

// Uses the same four keys as GetFootprint, so the two must change together. The storey and the
// storey count are dropped: storey 3 at (-5, 7) reads back as storey 0 at (-5, 7).
void PoolRecord::SetFootprint(const Footprint& footprint)
{
    m_Object.Set<int32_t>("x", footprint.m_X);
    m_Object.Set<int32_t>("y", footprint.m_Z);
    m_Object.Set<int32_t>("width", footprint.m_Width);
    m_Object.Set<int32_t>("height", footprint.m_Depth);
}

Symbol PoolRecord::GetPoolSurface() const
{
    // No default is given here, unlike the numeric fields; a pool without the field reads as the
    // empty Symbol.
    return m_Object.Get<Symbol>("pool_interior");
}

void PoolRecord::SetPoolSurface(const Symbol& surface)
{
    m_Object.Set("pool_interior", surface);
}

Symbol PoolRecord::GetPaverSurface() const
{
    return m_Object.Get<Symbol>("pavers");
}

void PoolRecord::SetPaverSurface(const Symbol& surface)
{
    m_Object.Set("pavers", surface);
}

Symbol PoolRecord::GetPaverWidth() const
{
    return m_Object.Get<Symbol>("paver_width");
}

void PoolRecord::SetPaverWidth(const Symbol& width)
{
    m_Object.Set("paver_width", width);
}

bool PoolRecord::CreateGeometry() const
{
    return m_Object.Get<bool>("create_geometry", false);
}

void PoolRecord::SetCreateGeometry(bool create)
{
    m_Object.Set<bool>("create_geometry", create);
}

float PoolRecord::GetDirtiness() const
{
    return m_Object.Get<float>("dirtiness", 0.0f);
}

void PoolRecord::SetDirtiness(float dirtiness)
{
    // Stored as passed in, with no clamping to a range.
    m_Object.Set<float>("dirtiness", dirtiness);
}

} // namespace qf::app
