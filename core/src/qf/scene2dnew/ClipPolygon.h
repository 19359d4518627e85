// The polygon work shared by the clip regions: the half-plane pass of
// Sutherland-Hodgman, and the fan of quads a clipped polygon is drawn as.
#pragma once

#include "qf/scene2dnew/IClipRegion.h"
#include "vectormath/Vector2.h"
#include "vectormath/Vector4.h"

#include <cstddef>
#include <vector>

namespace qf {

using ClipPolygon = std::vector<IClipRegion::Vertex>;

// a + t (b - a) for all eight values of the vertices.
IClipRegion::Vertex InterpolateClipVertex(const IClipRegion::Vertex& a, const IClipRegion::Vertex& b, float t);

// The polygon of a quad: its transformed positions and texture coordinates.
void MakeClipQuad(const Vectormath::Aos::Vector4 positions[4], const float texcoords0[8], const float texcoords1[8],
                  ClipPolygon& out);

// One pass of Sutherland-Hodgman: `output` gets what of `input` lies inside.
// `inside(vertex)` classifies a vertex; `cross(from, to)` gives the crossing
// point of the edge from an inside to an outside vertex or back. The output
// stays empty when the input has fewer than 3 vertices.
template <class Inside, class Cross>
void ClipPolygonPass(const ClipPolygon& input, ClipPolygon& output, Inside&& inside, Cross&& cross)
{
    output.clear();
    if (input.size() < 3)
        return;
    const IClipRegion::Vertex* previous = &input.back();
    bool previousInside = inside(*previous);
    for (const IClipRegion::Vertex& vertex : input) {
        const bool vertexInside = inside(vertex);
        if (vertexInside != previousInside)
            output.push_back(cross(*previous, vertex));
        if (vertexInside)
            output.push_back(vertex);
        previous = &vertex;
        previousInside = vertexInside;
    }
}

// Clips against the half-plane whose inside is where
// dot(v - point, normal) < 0; the line runs along `direction`. A vertex on
// the line counts as outside.
void ClipEdge(const ClipPolygon& input, ClipPolygon& output, const Vectormath::Aos::Vector2& point,
              const Vectormath::Aos::Vector2& normal, const Vectormath::Aos::Vector2& direction);

// Calls emit(positions, texcoords0, texcoords1) for each quad of the fan
// around the polygon's first vertex: (0, 1, 2, 3), (0, 3, 4, 5), ...; a quad
// short of a vertex repeats its third (a triangle). Nothing for fewer than 3.
template <class Emit>
void ForEachClipFanQuad(const ClipPolygon& polygon, Emit&& emit)
{
    const size_t count = polygon.size();
    if (count < 3)
        return;
    for (size_t first = 1; first + 1 < count; first += 2) {
        const size_t fourth = first + 2 < count ? first + 2 : first + 1;
        const IClipRegion::Vertex* corners[4] = {&polygon[0], &polygon[first], &polygon[first + 1],
                                                 &polygon[fourth]};
        Vectormath::Aos::Vector4 positions[4];
        float texcoords0[8];
        float texcoords1[8];
        for (int i = 0; i < 4; ++i) {
            const IClipRegion::Vertex& v = *corners[i];
            positions[i] = Vectormath::Aos::Vector4(v.m_X, v.m_Y, v.m_Z, v.m_W);
            texcoords0[2 * i] = v.m_U0;
            texcoords0[2 * i + 1] = v.m_V0;
            texcoords1[2 * i] = v.m_U1;
            texcoords1[2 * i + 1] = v.m_V1;
        }
        emit(positions, texcoords0, texcoords1);
    }
}

} // namespace qf
