// The outline of a house's rooms or pools: their footprints united with
// Clipper, then put in one orientation, start vertex and order.
#include "house/gen/OutlineGenerator.h"

#include "buildmode/Footprint.h"
#include "house/PoolRecord.h"
#include "savegame/HouseRecord.h"
#include "savegame/RoomRecord.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <utility>

namespace qf::app {
namespace {

using OutlinePath = ClipperLib::Path;

// The footprint's rectangle in tiles, turning as outer polygons do; false
// for a footprint without tiles. In 64 bits, so that a rectangle at the edge
// of the 32-bit range cannot wrap.
bool OutlineRectangle(const Footprint& footprint, OutlinePath& path)
{
    if (footprint.m_Width < 1 || footprint.m_Depth < 1)
        return false;
    const ClipperLib::cInt x0 = footprint.m_X;
    const ClipperLib::cInt y0 = footprint.m_Z;
    const ClipperLib::cInt x1 = x0 + footprint.m_Width;
    const ClipperLib::cInt y1 = y0 + footprint.m_Depth;
    path = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return true;
}

bool OutlineComesFirst(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b)
{
    return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
}

// The union of rectangles is rectilinear: a vertex whose neighbours share
// its column or its row (a straight run, a repeated point or a spike) adds
// nothing. Exact in integers, whatever the coordinates.
void OutlineDropCollinear(OutlinePath& path)
{
    bool dropped = true;
    while (dropped && path.size() >= 3) {
        dropped = false;
        for (size_t i = 0; i < path.size() && path.size() >= 3; ++i) {
            const ClipperLib::IntPoint& prev = path[(i + path.size() - 1) % path.size()];
            const ClipperLib::IntPoint& next = path[(i + 1) % path.size()];
            const ClipperLib::IntPoint& here = path[i];
            if ((prev.X == here.X && here.X == next.X) || (prev.Y == here.Y && here.Y == next.Y)) {
                path.erase(path.begin() + std::ptrdiff_t(i));
                dropped = true;
                --i;
            }
        }
    }
}

// Starts the polygon at its smallest (row, column) and turns it as asked.
// That vertex is a convex corner whose neighbours lie along +x and +y: an
// outer polygon leaves it along the row, a hole along the column.
OutlineGenerator::Polygon OutlineNormalised(OutlinePath path, bool outer)
{
    OutlineDropCollinear(path);
    if (path.size() < 3)
        return {};
    const auto first = std::min_element(path.begin(), path.end(), OutlineComesFirst);
    std::rotate(path.begin(), first, path.end());
    const bool leavesAlongRow = path[1].Y == path[0].Y;
    if (leavesAlongRow != outer)
        std::reverse(path.begin() + 1, path.end());
    OutlineGenerator::Polygon polygon;
    polygon.reserve(path.size());
    for (const ClipperLib::IntPoint& point : path)
        polygon.push_back({float(point.X), float(point.Y)});
    return polygon;
}

bool OutlinePolygonComesFirst(const OutlineGenerator::Polygon& a, const OutlineGenerator::Polygon& b)
{
    if (a.empty() || b.empty())
        return a.empty() && !b.empty();
    return a[0].m_Y != b[0].m_Y ? a[0].m_Y < b[0].m_Y : a[0].m_X < b[0].m_X;
}

// An outer polygon with its holes; islands inside the holes become outlines
// of their own.
void OutlineCollect(const ClipperLib::PolyNode& outer, std::vector<OutlineGenerator::Outline>& outlines)
{
    OutlineGenerator::Outline outline;
    outline.m_Outer = OutlineNormalised(outer.Contour, true);
    for (const ClipperLib::PolyNode* hole : outer.Childs) {
        OutlineGenerator::Polygon polygon = OutlineNormalised(hole->Contour, false);
        if (!polygon.empty())
            outline.m_Holes.push_back(std::move(polygon));
        for (const ClipperLib::PolyNode* island : hole->Childs)
            OutlineCollect(*island, outlines);
    }
    std::sort(outline.m_Holes.begin(), outline.m_Holes.end(), OutlinePolygonComesFirst);
    if (!outline.m_Outer.empty())
        outlines.push_back(std::move(outline));
}

} // namespace

OutlineGenerator::OutlineGenerator(const std::shared_ptr<HouseRecord>& record, bool expand, bool turn, bool rooms)
{
    if (!record || expand || turn)
        return;
    ClipperLib::Paths rectangles;
    OutlinePath rectangle;
    if (rooms) {
        const int count = record->GetRoomCount();
        for (int i = 0; i < count; ++i)
            if (const HouseRecord::RoomPointer room = record->GetRoom(i)) {
                // The plan is the ground floor's: upper rooms stand on it.
                const Footprint footprint = room->GetFootprint();
                const bool ground = footprint.m_Floor <= 0 && int64_t(footprint.m_Floor) + footprint.m_FloorCount > 0;
                if (ground && OutlineRectangle(footprint, rectangle))
                    rectangles.push_back(rectangle);
            }
    } else {
        const int count = record->GetPoolCount();
        for (int i = 0; i < count; ++i)
            if (const HouseRecord::PoolPointer pool = record->GetPool(i))
                if (OutlineRectangle(pool->GetFootprint(), rectangle))
                    rectangles.push_back(rectangle);
    }
    if (rectangles.empty())
        return;

    ClipperLib::PolyTree tree;
    try {
        ClipperLib::Clipper clipper;
        // Rooms touching at one corner come out as two polygons rather than
        // one that meets itself.
        clipper.StrictlySimple(true);
        clipper.AddPaths(rectangles, ClipperLib::ptSubject, true);
        if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
            return;
    } catch (const ClipperLib::clipperException&) {
        // Coordinates beyond the library's range: no outline rather than a
        // wrong one.
        return;
    }
    for (const ClipperLib::PolyNode* outer : tree.Childs)
        OutlineCollect(*outer, m_Outlines);
    std::sort(m_Outlines.begin(), m_Outlines.end(),
              [](const Outline& a, const Outline& b) { return OutlinePolygonComesFirst(a.m_Outer, b.m_Outer); });
}

} // namespace qf::app
