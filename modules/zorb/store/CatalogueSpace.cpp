/*
 * Compares the growth of the stored catalogue cache with the free space of the volume that holds
 * it.
 */
#include "zorb/store/CatalogueSpace.h"

#include "zorb/core/Preferences.h"
#include "zorb/core/ZorbWire.h"
#include "zorb/store/MTXRecords.h"
#include "zorb/store/MTXCatalogue.h"

#include <optional>

namespace zorb {

uint64_t getFreeSpace()
{
    return CountedFreeSpace(FreeSpaceOf(GetPreferenceFolder(false)));
}

bool CanSaveProductsData(const std::vector<uint8_t>& prepared)
{
    const std::optional<std::vector<uint8_t>> stored = LoadPreferences(kProductsCacheKey, false);
    // With no stored cache the whole prepared size counts as growth.
    const uint64_t oldSize = stored ? stored->size() : 0;
    return CanGrowCache(oldSize, prepared.size(), getFreeSpace());
}

} // namespace zorb
