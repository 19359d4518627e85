// The outline of a house seen from above: the union of its ground-floor
// rooms' (or its pools') rectangles as outer polygons with their holes, in
// tiles, computed with Clipper. A short-lived local: built, read, dropped.
#pragma once

#include "house/gen/Poly2.h"

#include <memory>
#include <vector>

namespace Vectormath::Aos {
class Matrix4;
class Vector3;
} // namespace Vectormath::Aos

namespace qf::app {

class HouseRecord;

class OutlineGenerator {
public:
    // `expand` grows every rectangle by half a tile on every side (roof
    // eaves), `turn` applies the house's town rotation, `rooms` takes the
    // rooms spanning storey 0, else the pools of every storey. The result
    // is ready when the constructor returns; a null record gives none.
    OutlineGenerator(const std::shared_ptr<HouseRecord>& record, bool expand, bool turn, bool rooms);

    // Appends the rectangle between two corners, (x0, y0), (x1, y0),
    // (x1, y1), (x0, y1). Turning rewrites both corners: rotated, then the
    // component-wise minimum and maximum.
    void AddQuad(Vectormath::Aos::Vector3& first, Vectormath::Aos::Vector3& second,
                 const Vectormath::Aos::Matrix4& rotation, bool expand, bool turn);

    // Unites `m_Quads` into `m_Outlines`: outlines counter-clockwise with
    // their holes clockwise, shortest perimeter first; islands inside holes
    // are outlines of their own. A lone rectangle comes out as it went in.
    void Generate();

    std::vector<Poly2> m_Quads;
    std::vector<Poly2> m_Outlines;
};

} // namespace qf::app
