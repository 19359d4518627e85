// A rectangle of tiles on one or more storeys, as build mode places rooms,
// pools and objects, and the walk over its tiles.
#pragma once

#include "worldgrid/Tile.h"

#include "qf/BaseRectangle.h"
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
    // The rectangle's x and y become the first column and row; one storey.
    constexpr Footprint(int32_t floor, const BaseRectangle<int>& rect)
        : Footprint(floor, rect.x, rect.y, rect.width, rect.height)
    {
    }

    constexpr bool operator==(const Footprint& other) const
    {
        return m_X == other.m_X && m_Z == other.m_Z && m_Floor == other.m_Floor && m_Width == other.m_Width &&
               m_Depth == other.m_Depth && m_FloorCount == other.m_FloorCount;
    }

    // The footprint that lies on no storey and covers no tile: the cleared
    // build-edit marking and the initial edit regions.
    static const Footprint Empty;

    // The same rectangle, one storey only, `deltaLevel` storeys above the
    // first.
    Footprint GetLevelFootprint(int32_t deltaLevel) const;
    // Shrunk by `margin` tiles on every side, on the first storey only
    // (negative sizes stay as they come: such a footprint holds no tile).
    Footprint GetInset(int32_t margin) const;
    // Grown by `n` tiles on every side, on the first storey only.
    Footprint GetExpanded(int32_t n) const;
    // The centre of the tile rectangle in world units, at the height of the
    // storey being viewed when the footprint covers it (clamped to its top
    // storey when the view is above); else at its first storey.
    Vectormath::Aos::Point3 GetCenterInWorldSpace() const;
    // Whether the footprint holds no tile.
    constexpr bool IsEmpty() const { return m_Width <= 0 || m_Depth <= 0 || m_FloorCount <= 0; }

    // Walks the tiles of a footprint (below).
    class TileIterator;
    // A walk that starts at a random tile of the first storey and goes on
    // from there to the footprint's last tile.
    TileIterator GetRandomStart() const;

    // ---- random walk targets: squares around a person and rectangles
    // from bounds ----
    // The size x size square on the tile's storey whose corner is
    // (x - size / 2, z - size / 2), the halves truncated toward zero.
    static Footprint CreateCentered(const Tile& tile, int32_t size)
    {
        const int32_t half = size / 2;
        return Footprint(tile.m_Floor, int32_t(int64_t(tile.m_X) - half), int32_t(int64_t(tile.m_Z) - half), size,
                         size);
    }
    // Covers the rectangle (x as the column, y as the row); the storeys stay.
    void ResetRect(const BaseRectangle<int>& rect)
    {
        m_X = rect.x;
        m_Z = rect.y;
        m_Width = rect.width;
        m_Depth = rect.height;
    }
};

inline constexpr Footprint Footprint::Empty{2147483647, 2147483647, 2147483647, 0, 0};

// Walks the tiles of a footprint row by row fastest, then column by column,
// then storey by storey, from the start offset to the last tile; it never
// wraps back to the tiles before the start. The footprint is copied, so a
// walk of a temporary footprint stays valid.
class Footprint::TileIterator {
public:
    // `start` is the offset from the first tile (column, row, storey); a
    // start outside the footprint, or a footprint without tiles, gives a
    // walk that is done at once.
    TileIterator(const Footprint& footprint, const Tile& start);
    TileIterator& operator++();
    // The current tile in world tiles; Tile::NotSet once done.
    Tile operator*() const { return GetTile(); }
    Tile GetTile() const { return IsDone() ? Tile::NotSet : m_Tile; }
    bool IsDone() const { return m_ILevel >= m_Levels; }
    // The current offset from the first tile (column, row, storey).
    Tile GetOffset() const { return Tile(m_IX, m_IZ, m_ILevel); }

private:
    void UpdateTile();

    Footprint m_Footprint;
    int32_t m_Levels = 0;
    int32_t m_IX = 0;
    int32_t m_IZ = 0;
    int32_t m_ILevel = 0;
    Tile m_Tile;
};

} // namespace qf::app
