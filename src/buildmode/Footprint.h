// A rectangle of tiles on one or more storeys, as build mode places rooms,
// pools and objects.
#pragma once

#include "worldgrid/Tile.h"

#include "vectormath/Point3.h"

#include <cstdint>

namespace qf::app {

struct Footprint {
    int32_t m_X = 0;
    int32_t m_Z = 0;
    int32_t m_Floor = 0;
    int32_t m_Width = 0;
    int32_t m_Depth = 0;
    int32_t m_FloorCount = 1;

    constexpr Footprint() = default;
    // A rectangle on one storey.
    constexpr Footprint(int32_t floor, int32_t x, int32_t z, int32_t width, int32_t depth)
        : m_X(x), m_Z(z), m_Floor(floor), m_Width(width), m_Depth(depth), m_FloorCount(1)
    {
    }

    constexpr bool operator==(const Footprint& other) const
    {
        return m_X == other.m_X && m_Z == other.m_Z && m_Floor == other.m_Floor && m_Width == other.m_Width &&
               m_Depth == other.m_Depth && m_FloorCount == other.m_FloorCount;
    }

    // The same rectangle, one storey only, `deltaLevel` storeys above the
    // first.
    Footprint GetLevelFootprint(int32_t deltaLevel) const;
    // Shrunk by `margin` tiles on every side (negative sizes stay as they
    // come: such a footprint holds no tile).
    Footprint GetInset(int32_t margin) const;
    // Grown by `n` tiles on every side.
    Footprint GetExpanded(int32_t n) const;
    // The centre of the tile rectangle in world units, at the height of the
    // first storey.
    Vectormath::Aos::Point3 GetCenterInWorldSpace() const;
    // A random column and row offset within the first storey (0 to width - 1,
    // 0 to depth - 1); (0, 0, 0) for a footprint without tiles.
    Tile GetRandomStart() const;
    // Whether the footprint holds no tile.
    bool IsEmpty() const { return m_Width <= 0 || m_Depth <= 0 || m_FloorCount <= 0; }

    // Walks every tile of a footprint once (below).
    class TileIterator;

    // ---- random walk targets: squares around a person and rectangles
    // from bounds ----
    // The size x size square on the tile's storey whose corner is
    // (x - size / 2, z - size / 2).
    static Footprint CreateCentered(const Tile& tile, int32_t size)
    {
        const int32_t half = size / 2;
        return Footprint(tile.m_Floor, int32_t(int64_t(tile.m_X) - half), int32_t(int64_t(tile.m_Z) - half), size,
                         size);
    }
    // Covers the rectangle (column, row, width, depth); the storeys stay.
    void ResetRect(int32_t x, int32_t z, int32_t width, int32_t depth)
    {
        m_X = x;
        m_Z = z;
        m_Width = width;
        m_Depth = depth;
    }
};

// Walks every tile of a footprint once, row by row (columns first), then
// storey by storey, beginning at the offset `start` from the first tile
// and wrapping past the last tile to the first. A start outside the
// footprint is brought into it part by part.
class Footprint::TileIterator {
public:
    TileIterator(const Footprint& footprint, const Tile& start);
    TileIterator& operator++();
    // The current tile in world tiles; valid until IsDone.
    Tile operator*() const { return GetTile(); }
    Tile GetTile() const;
    bool IsDone() const { return m_Visited >= m_Total; }

private:
    Footprint m_Footprint;
    int64_t m_Total = 0;
    int64_t m_Index = 0;
    int64_t m_Visited = 0;
};

} // namespace qf::app
