// What every generated floor shares: a rectangle of tiles at a height, merged
// into as few quads as cover the tiles where the floor exists, and mesh data
// of those quads with an inner tint and an edge tint. A stand-in until the
// house mesh generator lands.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class MeshData;

class AbstractFloorMesh {
public:
    // A quad of floor tiles: column, row, width and depth in tiles.
    struct FloorQuad {
        int32_t m_X = 0;
        int32_t m_Z = 0;
        int32_t m_Width = 0;
        int32_t m_Depth = 0;
        bool operator==(const FloorQuad& other) const = default;
    };

    // Floors come from saved records: a rectangle wider or deeper than this
    // many tiles (or outside the tile range) has no floor, so a damaged
    // record cannot make the floor allocate without bound.
    static constexpr int32_t kMaxFloorSide = 256;

    // With `vertexColours` the mesh data carries colours; with `edgeTint`
    // vertices on the rectangle's outline take the edge tint.
    AbstractFloorMesh(bool vertexColours, bool edgeTint);
    virtual ~AbstractFloorMesh();

    // Merges the tiles of the rectangle where IsFloorAt holds into
    // rectangles, each floor tile in exactly one: row by row, a run of floor
    // tiles as wide as it goes, then as many rows down as the whole run
    // continues. IsFloorAt is asked once a tile. Empty for a rectangle
    // without area or beyond kMaxFloorSide.
    virtual std::vector<FloorQuad> GenerateFloorQuads() const;
    // Whether the floor has a tile at (column, row); every tile by default.
    virtual bool IsFloorAt(int32_t column, int32_t row) const;
    // New mesh data of the quads, four vertices each at their corners, in
    // world units at the floor height, facing up (see MeshData's quad
    // indices); texture coordinates by tile from the rectangle's corner
    // (u the column offset, v the row offset, so the texture repeats once a
    // tile); colours, when on: `edge` on vertices on the rectangle's outline
    // when the edge tint is on, `tint` elsewhere, both ARGB (written as
    // engine colours). Null when there
    // is no floor tile, or more quads than one mesh can index.
    std::unique_ptr<MeshData> GenerateMeshData(uint32_t tint, uint32_t edge) const;

    void SetFloorRect(int32_t x, int32_t z, int32_t width, int32_t depth);
    void SetFloorHeight(float height) { m_FloorHeight = height; }
    int32_t GetFloorX() const { return m_X; }
    int32_t GetFloorZ() const { return m_Z; }
    int32_t GetFloorWidth() const { return m_Width; }
    int32_t GetFloorDepth() const { return m_Depth; }
    float GetFloorHeight() const { return m_FloorHeight; }

private:
    bool m_VertexColours;
    bool m_EdgeTint;
    int32_t m_X = 0;
    int32_t m_Z = 0;
    int32_t m_Width = 0;
    int32_t m_Depth = 0;
    float m_FloorHeight = 0.0f;
};

} // namespace qf::app
