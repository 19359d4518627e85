// The outer wall of one storey along one outline polygon of a house, as the
// town map shows it: cells one tile wide of plain wall, door, window or
// double window, gathered into runs that each become a strip of quads. Unit
// 0 carries the wall surface, unit 1 the door-and-window overlay.
#pragma once

#include "house/gen/Poly2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vectormath::Aos {
class Matrix4;
}

namespace qf::app {

class HouseRecord;
class MeshData;

class WallMesh {
public:
    // Wall cell kinds.
    static constexpr int32_t kPlain = 0;
    static constexpr int32_t kDoor = 1;
    static constexpr int32_t kWindow = 2;
    static constexpr int32_t kDoubleWindow = 3;

    // Cells of one kind side by side along an edge: `m_First` counts from
    // the edge's start vertex.
    struct SubSection {
        int32_t m_Kind = kPlain;
        int32_t m_First = 0;
        int32_t m_Length = 0;
    };

    // The tiles a door or window marks: x from `m_X` to `m_X + m_Width - 1`,
    // z from `m_Z` to `m_Z + m_Depth - 1`.
    struct FootPrint {
        int32_t m_Kind = kPlain;
        int32_t m_X = 0;
        int32_t m_Z = 0;
        int32_t m_Width = 0;
        int32_t m_Depth = 0;
    };

    // Finds the doors and windows of `floor` and cuts every edge of the
    // polygon into runs, counting what they write. A polygon whose edges
    // hold no cell, or more cells than any lot could, gives an invalid wall.
    WallMesh(const std::shared_ptr<HouseRecord>& record, int floor, const Poly2& outline);

    // Writes the wall (positions, two coordinate sets, colours) into data of
    // all four attributes with room for the counts, under `transform`;
    // `angle` (degrees) turns the facing shades. Data without that room is
    // left as it is.
    void Generate(MeshData& data, const Vectormath::Aos::Matrix4& transform, int angle) const;

    // Appends the positions (transformed as points), both coordinate sets
    // and the indices, offset by the vertices the data held before. Writes
    // no colours; writes nothing when the data lacks the room.
    void Fill(MeshData& data, const Vectormath::Aos::Matrix4& transform, const float* positions,
              unsigned int positionCount, const float* texCoords0, const float* texCoords1, unsigned int texCoordCount,
              const unsigned int* indices, unsigned int indexCount) const;

    Poly2 m_Outline;
    int32_t m_NumVertices = 0;
    int32_t m_NumIndices = 0;
    bool m_Valid = false;
    int32_t m_Floor = 0;
    bool m_IsTopFloor = false;
    // One list per polygon vertex: the runs of the edge that ends there.
    std::vector<std::vector<SubSection>> m_EdgeSections;
};

} // namespace qf::app
