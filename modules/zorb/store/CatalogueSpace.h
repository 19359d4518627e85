// The free-space test that guards rewrites of the catalogue cache
// ("mtxprods") and restores of item packs.
#pragma once

#include <cstdint>
#include <vector>

namespace zorb {

// Free bytes of the SDK's Documents volume; 0 under 5 MiB.
uint64_t getFreeSpace();
// Whether the stored cache may be replaced by `prepared`: its growth over
// the stored file (0 when it shrinks) stays strictly below getFreeSpace().
bool CanSaveProductsData(const std::vector<uint8_t>& prepared);

} // namespace zorb
