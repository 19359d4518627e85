// A tile kept in a save as 12 raw bytes: its column, row and storey as three
// little-endian signed 32-bit values, whatever the host's byte order.
#pragma once

#include "qf/serialization/Object.h"
#include "worldgrid/Tile.h"

namespace qf::app {

// The byte count of a saved tile.
inline constexpr int kSavedTileBytes = 12;

// Stores the tile under `key`; false when the object cannot take it.
bool WriteSavedTile(serialization::Object& object, const char* key, const Tile& tile);
// The tile under `key`; false, with `out` untouched, unless the key holds a
// raw block of exactly 12 bytes.
bool ReadSavedTile(const serialization::Object& object, const char* key, Tile& out);

} // namespace qf::app
