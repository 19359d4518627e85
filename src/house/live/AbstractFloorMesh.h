// What every generated floor shares: a rectangle of tiles at a height, scanned
// row by row into runs of floor tiles, rows with identical runs merged into
// taller rectangles, and one textured quad per rectangle. The room's floor,
// the lot's grass and the attic floors derive from it.
#pragma once

#include "qf/BaseRectangle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class MeshData;

class AbstractFloorMesh {
public:
    // Tiles: x the column, y the row along world z, width along x, height
    // along z.
    using Rect = BaseRectangle<int>;

    // Floors come from saved records: an area wider or deeper than this many
    // tiles (or reaching past the tile range) has no floor, so a damaged
    // record cannot make the scan allocate without bound.
    static constexpr int32_t kMaxFloorSide = 256;

    // With `vertexColours` the mesh data carries a colour a vertex; with
    // `edgeShading` the area's border columns and rows stay rectangles of
    // their own and their vertices take the edge colour.
    AbstractFloorMesh(bool vertexColours, bool edgeShading);
    virtual ~AbstractFloorMesh();

    // Appends the merged floor rectangles of the area: each row's runs of
    // floor tiles, then rows with the same runs merged (MergeScanlines).
    // Nothing for an area without tiles or past kMaxFloorSide.
    virtual void GenerateFloorQuads(std::vector<Rect>& out) const;
    // Whether the tile carries floor; every tile by default.
    virtual bool IsFloorAt(int32_t x, int32_t z) const;
    // The rectangle's world x and z range: 32 units a tile.
    virtual void GetPositions(const Rect& rect, float& x0, float& x1, float& z0, float& z1) const;
    // One texture repeat a tile, mirrored along x: s runs from the
    // rectangle's right column back to its left one.
    virtual void GetTexCoords(const Rect& rect, float& s0, float& s1, float& t0, float& t1) const;

    // New mesh data of one quad a rectangle, or null when there is no
    // rectangle (or more than one mesh can index). The colours (ARGB) are
    // only written with vertex colours.
    std::unique_ptr<MeshData> GenerateMeshData(uint32_t colour, uint32_t edgeColour) const;
    // Appends the rectangles of the rows (in row order, each rectangle one
    // row high): consecutive rows with the same runs become one taller
    // rectangle a run. With edge shading the first and the last row stay
    // single rows.
    void MergeScanlines(const std::vector<std::vector<Rect>>& rows, std::vector<Rect>& out) const;
    // Appends the rectangle's quad: indices n, n+2, n+1, n+2, n+3, n+1 over
    // the corners (x0, z0), (x1, z0), (x0, z1), (x1, z1), all at the height.
    void FillQuad(MeshData& data, const Rect& rect, uint32_t colour, uint32_t edgeColour) const;

    void SetFloorRect(int32_t x, int32_t z, int32_t width, int32_t depth);
    void SetFloorHeight(float height) { m_Height = height; }
    const Rect& GetArea() const { return m_Area; }
    int32_t GetFloorX() const { return m_Area.x; }
    int32_t GetFloorZ() const { return m_Area.y; }
    int32_t GetFloorWidth() const { return m_Area.width; }
    int32_t GetFloorDepth() const { return m_Area.height; }
    float GetFloorHeight() const { return m_Height; }
    bool HasEdgeShading() const { return m_EdgeShading; }

protected:
    // Whether the area has tiles, fits kMaxFloorSide and stays in the tile
    // range.
    bool IsAreaUsable() const;

private:
    bool m_VertexColours;
    bool m_EdgeShading;
    float m_Height = 0.0f;
    Rect m_Area;
};

} // namespace qf::app
