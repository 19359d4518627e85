// A neighbour chosen in character creation moves into the house waiting for
// a new resident: the neighbour becomes the player's Zeb there, the house's
// building opens when it was not yet, and the waiting house is cleared.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class SaveGame;

// Moves `zebId` into `save`'s pending move-in house and asks the layer host
// for a save when safe. Without a pending house, its record or the Zeb's
// record nothing changes; that is logged and false returned.
bool MoveInNPCToPendingHouse(SaveGame& save, const Symbol& zebId);

} // namespace qf::app
