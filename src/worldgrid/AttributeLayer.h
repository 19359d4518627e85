// One storey's attribute words: a grid of 32-bit words centred on tile
// (0, 0), read and written by the rule word := (word AND keep) OR set, with
// every tile outside the grid reading as walled on all four sides.
#pragma once

#include "qf/RefCounted.h"

#include <cstdint>
#include <memory>

namespace qf::app {

// The bits of an attribute word. Several mean something else on the town map
// (named after their lot meaning, with the town's name beside).
inline constexpr uint32_t ATTRIB_ROOM = 0x1;            // town map: ROAD_CENTRE
inline constexpr uint32_t ATTRIB_DOOR = 0x2;            // town map: SIDEWALK
inline constexpr uint32_t ATTRIB_WINDOW = 0x4;          // town map: ROAD_LEFT
inline constexpr uint32_t ATTRIB_WALL_POS_X = 0x8;
inline constexpr uint32_t ATTRIB_WALL_NEG_X = 0x10;
inline constexpr uint32_t ATTRIB_WALL_POS_Z = 0x20;
inline constexpr uint32_t ATTRIB_WALL_NEG_Z = 0x40;
inline constexpr uint32_t ATTRIB_NONWALKABLE = 0x78;    // all four walls
inline constexpr uint32_t ATTRIB_OBJECT = 0x80;
inline constexpr uint32_t ATTRIB_NOBUILD = 0x100;
inline constexpr uint32_t ATTRIB_FOOTPATH = 0x200;
inline constexpr uint32_t ATTRIB_ROAD = 0x400;
inline constexpr uint32_t ATTRIB_NOGROUND = 0x800;
inline constexpr uint32_t ATTRIB_OCCUPANCY_COUNT = 0x7000;     // bits 12-14
inline constexpr uint32_t ATTRIB_OCCUPANCY_SHIFT = 12;
inline constexpr uint32_t ATTRIB_TRAFFIC_COUNT = 0xF8000;      // bits 15-19
inline constexpr uint32_t ATTRIB_DESTINATION_RESERVED = 0x100000;
inline constexpr uint32_t ATTRIB_OBJECT_INTEREST_POINT = 0x200000;
inline constexpr uint32_t ATTRIB_DEBUG_WALL_OCCLUSION = 0x400000;
inline constexpr uint32_t ATTRIB_BUILD_EDIT = 0x800000;
inline constexpr uint32_t ATTRIB_POOL = 0x1000000;
inline constexpr uint32_t ATTRIB_POOLSIDE = 0x2000000;
inline constexpr uint32_t ATTRIB_POOL_SURROUND = 0x4000000;
inline constexpr uint32_t ATTRIB_STAIRS = 0x8000000;
inline constexpr uint32_t ATTRIB_DOLL = 0x10000000;
// The bits a repaint of a house may keep: the occupancy and traffic counts
// and the destination reservation.
inline constexpr uint32_t ATTRIB_DYNAMIC = 0x1FF000;
// The keep argument that keeps every bit (a write that only sets).
inline constexpr uint32_t ATTRIB_KEEP_ALL = 0xFFFFFFFFu;
inline constexpr uint32_t ROAD_CENTRE = ATTRIB_ROOM;
inline constexpr uint32_t SIDEWALK = ATTRIB_DOOR;
inline constexpr uint32_t ROAD_LEFT = ATTRIB_WINDOW;

class AttributeLayer : public RefCounted {
public:
    // What a read outside the layer (or of a storey without one) gives: all
    // four wall bits, so nothing can stand there.
    static constexpr uint32_t kOutside = ATTRIB_NONWALKABLE;

    // A layer of width columns and height rows, every word `initial`. A
    // size below 1 gives an empty layer, outside which every tile lies.
    AttributeLayer(int32_t width, int32_t height, uint32_t initial);
    ~AttributeLayer() override;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetHalfWidth() const { return m_HalfWidth; }
    int32_t GetHalfHeight() const { return m_HalfHeight; }
    // The words, column fastest: tile (x, z) is cell
    // (x + halfWidth) + width * (z + halfHeight). The town's roads read and
    // write them directly.
    uint32_t* GetCells() { return m_Cells.get(); }
    const uint32_t* GetCells() const { return m_Cells.get(); }

    // Every word becomes `value`.
    void Clear(uint32_t value);
    // Whether tile (x, z) lies inside the layer.
    bool Contains(int32_t x, int32_t z) const { return CellIndex(x, z) >= 0; }
    // The word of tile (x, z); kOutside outside the layer.
    uint32_t GetAttributes(int32_t x, int32_t z) const
    {
        const int64_t index = CellIndex(x, z);
        return index < 0 ? kOutside : m_Cells[index];
    }
    // word := (word AND keep) OR set; a tile outside the layer is ignored.
    void SetAttributes(int32_t x, int32_t z, uint32_t keep, uint32_t set)
    {
        const int64_t index = CellIndex(x, z);
        if (index >= 0)
            m_Cells[index] = (m_Cells[index] & keep) | set;
    }
    // The rule on every tile of the rectangle of `width` columns and
    // `depth` rows from (x, z), skipping the tiles outside the layer;
    // nothing unless width and depth are at least 1.
    void PaintAttributes(int32_t x, int32_t z, int32_t width, int32_t depth, uint32_t keep, uint32_t set);
    // The rule on every word.
    void PaintAll(uint32_t keep, uint32_t set);
    // A debugging hook; it does nothing.
    void DumpAttributes(uint32_t) const {}

private:
    // The cell of tile (x, z), or -1 outside the layer.
    int64_t CellIndex(int32_t x, int32_t z) const
    {
        const int64_t column = int64_t(x) + m_HalfWidth;
        const int64_t row = int64_t(z) + m_HalfHeight;
        if (column < 0 || column >= m_Width || row < 0 || row >= m_Height)
            return -1;
        return column + int64_t(m_Width) * row;
    }

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_HalfWidth;
    int32_t m_HalfHeight;
    std::unique_ptr<uint32_t[]> m_Cells;
};

} // namespace qf::app
