// Filling and emptying the layout data cache.
#include "toolkit/LayoutDataCache.h"

namespace qf::app {

LayoutDataCache::LayoutDataCache() = default;

LayoutDataCache::~LayoutDataCache() = default;

void LayoutDataCache::Load()
{
    m_Loaded = true;
}

void LayoutDataCache::Clear()
{
    m_Loaded = false;
}

} // namespace qf::app
