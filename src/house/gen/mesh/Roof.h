// One face of a hip roof as a stepped, tiled surface: strips half a tile
// deep rising from the eave, each a start triangle, runs of quads and an end
// triangle, textured from a 6 x 6 roof atlas by the neighbourhood of each
// cell (eave, ridge, hip, valley).
#pragma once

#include "house/gen/Poly2.h"

#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class MeshData;

class RoofMesh {
public:
    struct Row {
        // A run of cells of one tile type.
        struct SubSection {
            uint32_t m_TileType = 0;
            // The run's first cell among the row's cells.
            int32_t m_First = 0;
            int32_t m_Length = 0;
        };

        // Writes the row's triangles and runs: P(p, L) = anchor + p step + L up.
        void Generate(MeshData& data, const Vectormath::Aos::Matrix4& transform, const Vectormath::Aos::Vector3& anchor,
                      const Vectormath::Aos::Vector3& step, const Vectormath::Aos::Vector3& up) const;
        // One triangle of triangle tile `type`; an end triangle is wound the
        // other way round so that both face up.
        static void AddTri(MeshData& data, const Vectormath::Aos::Matrix4& transform,
                           const Vectormath::Aos::Vector3& p1, const Vectormath::Aos::Vector3& p2,
                           const Vectormath::Aos::Vector3& p3, unsigned int type, bool end);
        // One quad of `length` cells from its lower start corner, of quad
        // tile `type`; the shingle strips (types 0 to 2) repeat along it.
        static void AddQuad(MeshData& data, const Vectormath::Aos::Matrix4& transform,
                            const Vectormath::Aos::Vector3& lowerStart, const Vectormath::Aos::Vector3& step,
                            const Vectormath::Aos::Vector3& up, unsigned int type, unsigned int length);

        // Grid positions where the row's lower edge starts and ends.
        int32_t m_Start = 0;
        int32_t m_End = 0;
        // 0 is the eave row.
        uint32_t m_Level = 0;
        // Whole cells between the two end triangles.
        int32_t m_QuadCount = 0;
        bool m_HasStart = false;
        bool m_HasEnd = false;
        // The upper edge starts one cell before the lower edge (else after).
        bool m_StartWidens = false;
        // The upper edge ends one cell after the lower edge (else before).
        bool m_EndWidens = false;
        // No row above covers the cell above the start (end) triangle.
        bool m_StartOpen = false;
        bool m_EndOpen = false;
        std::vector<SubSection> m_Sections;
    };

    // Builds the rows and counts of `face` (tile units, counter-clockwise,
    // its first edge on the eave).
    explicit RoofMesh(const Poly2& face);

    // Writes the face into `data` (positions, unit 0 texture coordinates,
    // colours) at the eave height `storeys`, every point through `transform`.
    // An invalid face, or data without those arrays or room for the counts
    // after its cursors, is left out: nothing is written.
    void Generate(MeshData& data, const Vectormath::Aos::Matrix4& transform, float storeys);
    // Gives every colour of the face, in the `colours` its last Generate
    // wrote, the grey of its facing for a house seen at `angle` degrees;
    // null colours (a piece the batcher refused) are left alone.
    void ApplyDayNightTint(int angle, int unused, uint32_t* colours) const;

    // The first row, in order, of `level` that still lacks an end at or
    // after `position` (want end) or a start at or before it (want start).
    Row* FindIncompleteRow(std::vector<Row>& rows, int position, unsigned int level, bool wantStart,
                           bool wantEnd) const;

    Poly2 m_Outline;
    std::vector<Row> m_Rows;
    bool m_Valid = true;
    // The outline vertex the grid is anchored at.
    int32_t m_StartVertex = 0;
    int32_t m_NumVertices = 0;
    int32_t m_NumIndices = 0;
    // Where the face's colours start in the data of its last Generate.
    int32_t m_FirstColour = 0;
};

} // namespace qf::app
