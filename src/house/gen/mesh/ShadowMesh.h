// The soft shadow a house casts on the town map: a flat grid of points
// around its outline whose colours are translucent black under the walls and
// on the tiles the walls shade from the light.
#pragma once

#include "house/gen/Poly2.h"

#include "vectormath/Vector3.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Vectormath::Aos {
class Matrix4;
}

namespace qf::app {

class MeshData;
class OutlineGenerator;

class ShadowMesh {
public:
    // Black with alpha 102, as an engine colour.
    static constexpr uint32_t kShadowColour = 0x66000000u;
    // A grid of more points than one mesh can draw comes only from a
    // damaged record: such a house casts no shadow.
    static constexpr int64_t kMaxPoints = 65536;

    // Builds the grid around every outline polygon of the generator, with a
    // wider margin on the side the light for `angle` (degrees) throws the
    // shadow to. An outline without polygons gives an empty grid.
    ShadowMesh(const OutlineGenerator& outline, int angle);

    // Writes the grid into empty data of positions and colours sized with
    // the counts: the indices as they are, then every point (x, 0, z) under
    // `transform` with its colour. Data without that room is left as it is.
    void Generate(MeshData& data, const Vectormath::Aos::Matrix4& transform, int unused) const;

    // The shadow keeps its colours by day and night.
    void ApplyDayNightTint(uint32_t* colours, int count) const;

    int32_t m_NumVertices = 0;
    int32_t m_NumIndices = 0;
    // x and z in world units in the first two components.
    std::vector<Vectormath::Aos::Vector3> m_GridPoints;
    std::vector<uint32_t> m_GridIndices;
    std::vector<uint32_t> m_GridColours;
};

// Appends for each vertex i in order the wall (vertex i - 1, vertex i), the
// first running from the last vertex; then the walls of every hole, and of
// their holes.
void CollectWalls(const Poly2& polygon,
                  std::vector<std::pair<Vectormath::Aos::Vector3, Vectormath::Aos::Vector3>>& walls);

} // namespace qf::app
