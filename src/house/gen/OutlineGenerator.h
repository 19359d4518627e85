// The outline of a house seen from above: the union of its rooms' (or its
// pools') footprints as outer polygons with their holes, in tile units.
// Computed with Clipper.
#pragma once

#include <memory>
#include <vector>

namespace qf::app {

class HouseRecord;

class OutlineGenerator {
public:
    struct Point {
        float m_X = 0.0f;
        float m_Y = 0.0f;
        bool operator==(const Point& other) const = default;
    };
    using Polygon = std::vector<Point>;
    // One outer polygon and the holes inside it.
    struct Outline {
        Polygon m_Outer;
        std::vector<Polygon> m_Holes;
    };

    // `expand` grows every rectangle by half a tile (roof eaves) and `turn`
    // applies the town rotation; `rooms` takes the ground-floor rooms (those
    // spanning storey 0), else the pools of every storey. The house passes false, false, true. Growing and
    // turning come with the roof and town-map meshes: until then either
    // option gives no outlines.
    OutlineGenerator(const std::shared_ptr<HouseRecord>& record, bool expand, bool turn, bool rooms);

    // Points are (column, row). An outer polygon turns as the rectangle
    // (x0, y0), (x1, y0), (x1, y1), (x0, y1) does (positive signed area), a
    // hole the other way; every polygon starts at its vertex of the smallest
    // row, then column, and has no collinear vertices. Outlines, and the
    // holes of each, are ordered by their first vertex (row, then column),
    // so the same footprints in any order give the same outlines.
    const std::vector<Outline>& GetOutlines() const { return m_Outlines; }

private:
    std::vector<Outline> m_Outlines;
};

} // namespace qf::app
