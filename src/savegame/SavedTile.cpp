// Tiles in and out of a save's raw bytes, byte by byte so that the layout
// never depends on the host.
#include "savegame/SavedTile.h"

#include "qf/serialization/FieldType.h"

#include <cstdint>

namespace qf::app {

namespace {

// Packs a tile's three coordinates into one raw field and unpacks them again. Writer and reader
// share the offsets 0, 4 and 8, so they must change together or existing saves load wrong tiles.
// The helpers check no bounds and rely on their callers for the block.
void SavedTileStore(uint8_t* bytes, int32_t value)
{
    // Unsigned bits keep negatives intact: -2 becomes 0xFFFFFFFE, stored as FE FF FF FF.
    const uint32_t bits = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(bits >> (8 * i));
}

int32_t SavedTileLoad(const uint8_t* bytes)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(bytes[i]) << (8 * i);
    return int32_t(bits);
}

} // namespace

bool WriteSavedTile(serialization::Object& object, const char* key, const Tile& tile)
{
    if (!object.IsValid())
        return false;
    uint8_t* bytes = object.GetDataForWrite(key, serialization::FieldType(serialization::TYPE_BYTES, kSavedTileBytes));
    if (!bytes)
        return false;
    SavedTileStore(bytes, tile.m_X);
    SavedTileStore(bytes + 4, tile.m_Z);
    SavedTileStore(bytes + 8, tile.m_Floor);
    return true;
}

bool ReadSavedTile(const serialization::Object& object, const char* key, Tile& out)
{
    if (!object.IsValid())
        return false;
    serialization::FieldType type;
    const uint8_t* bytes = object.GetTypedData(key, type);
    // The size is tested before loading because the third load reads up to byte 11.
    if (!bytes || type.m_Type != serialization::TYPE_BYTES || type.m_Parameter != kSavedTileBytes)
        return false;
    out = Tile(SavedTileLoad(bytes), SavedTileLoad(bytes + 4), SavedTileLoad(bytes + 8));
    return true;
}

} // namespace qf::app
