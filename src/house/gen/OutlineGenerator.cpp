// The outline of a house's rooms or pools: their rectangles united one at a
// time with Clipper, then sorted so that every hole finds the polygon that
// holds it.
#include "house/gen/OutlineGenerator.h"

#include "buildmode/Footprint.h"
#include "house/PoolRecord.h"
#include "savegame/HouseRecord.h"
#include "savegame/RoomRecord.h"

#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"
#include "vectormath/Vector4.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

constexpr float kOutlineDegreesToRadians = 0.017453294f;
// Plan coordinates reach the library as tenths of a tile.
constexpr float kOutlineToLibrary = 10.0f;
constexpr float kOutlineFromLibrary = 0.1f;
// Far inside the library's range, so its integer arithmetic cannot
// overflow; a plan coordinate beyond it is not a house's.
constexpr double kOutlineLibraryLimit = 1.0e15;

// False for a coordinate no house can have (not finite or far out), which
// would otherwise make an undefined conversion.
bool OutlineToLibrary(const Poly2& polygon, ClipperLib::Path& path)
{
    path.clear();
    for (unsigned int i = 0; i < polygon.size(); ++i) {
        // In float, as the plan is: a tenth written as a float (0.7 is
        // 0.69999999) comes to its whole number of tenths.
        const double x = double(polygon[i].getX() * kOutlineToLibrary);
        const double y = double(polygon[i].getY() * kOutlineToLibrary);
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kOutlineLibraryLimit || std::fabs(y) > kOutlineLibraryLimit)
            return false;
        // Cut toward zero, as the conversion does.
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(x), ClipperLib::cInt(y)));
    }
    return true;
}

Poly2 OutlineFromLibrary(const ClipperLib::Path& path)
{
    Poly2 polygon;
    polygon.m_Points.reserve(path.size());
    for (const ClipperLib::IntPoint& point : path)
        polygon.push_back(Vector3(float(point.X) * kOutlineFromLibrary, float(point.Y) * kOutlineFromLibrary, 0.0f));
    return polygon;
}

// The running union of the rectangles, one union a rectangle; false when
// the library refuses them (which leaves the house without an outline rather
// than with a wrong one). One clipper serves every step: cleared, it starts
// from nothing as a new one would, and keeps the room it grew.
bool OutlineUnite(const std::vector<Poly2>& quads, std::vector<Poly2>& united)
{
    ClipperLib::Paths running;
    ClipperLib::Paths solution;
    ClipperLib::Path rectangle;
    ClipperLib::Clipper clipper;
    bool first = true;
    for (const Poly2& quad : quads) {
        if (!OutlineToLibrary(quad, rectangle))
            continue;
        if (first) {
            running.push_back(rectangle);
            first = false;
            continue;
        }
        try {
            clipper.Clear();
            clipper.AddPaths(running, ClipperLib::ptSubject, true);
            clipper.AddPath(rectangle, ClipperLib::ptClip, true);
            if (!clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
                return false;
        } catch (const ClipperLib::clipperException&) {
            return false;
        }
        running.swap(solution);
    }
    for (const ClipperLib::Path& path : running)
        united.push_back(OutlineFromLibrary(path));
    return true;
}

} // namespace

OutlineGenerator::OutlineGenerator(const std::shared_ptr<HouseRecord>& record, bool expand, bool turn, bool rooms)
{
    if (!record)
        return;
    const float angle = float(record->GetTownRot()) * kOutlineDegreesToRadians;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Matrix4 rotation(Vector4(c, s, 0.0f, 0.0f), Vector4(-s, c, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f),
                           Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    const auto add = [&](const Footprint& footprint) {
        // A damaged record's room without tiles has no area to unite; taken
        // as it is, a lone one would come out as a flat or inside-out outline.
        if (footprint.m_Width <= 0 || footprint.m_Depth <= 0)
            return;
        Vector3 first(float(footprint.m_X), float(footprint.m_Z), 0.0f);
        Vector3 second(float(int64_t(footprint.m_X) + footprint.m_Width),
                       float(int64_t(footprint.m_Z) + footprint.m_Depth), 0.0f);
        AddQuad(first, second, rotation, expand, turn);
    };
    if (rooms) {
        const int count = record->GetRoomCount();
        for (int i = 0; i < count; ++i)
            if (const HouseRecord::RoomPointer room = record->GetRoom(i)) {
                // The plan is the ground floor's: upper rooms stand on it.
                const Footprint footprint = room->GetFootprint();
                if (footprint.m_Floor <= 0 && int64_t(footprint.m_Floor) + footprint.m_FloorCount > 0)
                    add(footprint);
            }
    } else {
        const int count = record->GetPoolCount();
        for (int i = 0; i < count; ++i)
            if (const HouseRecord::PoolPointer pool = record->GetPool(i))
                add(pool->GetFootprint());
    }
    Generate();
}

void OutlineGenerator::AddQuad(Vector3& first, Vector3& second, const Matrix4& rotation, bool expand, bool turn)
{
    if (turn) {
        const Vector4 a = rotation * Vectormath::Aos::Point3(first);
        const Vector4 b = rotation * Vectormath::Aos::Point3(second);
        first = Vector3(std::min(a.getX(), b.getX()), std::min(a.getY(), b.getY()), std::min(a.getZ(), b.getZ()));
        second = Vector3(std::max(a.getX(), b.getX()), std::max(a.getY(), b.getY()), std::max(a.getZ(), b.getZ()));
    }
    float x0 = first.getX();
    float y0 = first.getY();
    float x1 = second.getX();
    float y1 = second.getY();
    if (expand) {
        x0 -= 0.5f;
        y0 -= 0.5f;
        x1 += 0.5f;
        y1 += 0.5f;
    }
    Poly2 quad;
    quad.push_back(Vector3(x0, y0, 0.0f));
    quad.push_back(Vector3(x1, y0, 0.0f));
    quad.push_back(Vector3(x1, y1, 0.0f));
    quad.push_back(Vector3(x0, y1, 0.0f));
    m_Quads.push_back(std::move(quad));
}

void OutlineGenerator::Generate()
{
    m_Outlines.clear();
    std::vector<Poly2> polygons;
    if (m_Quads.size() == 1)
        polygons.push_back(m_Quads.front());
    else if (m_Quads.size() > 1 && !OutlineUnite(m_Quads, polygons))
        return;

    // Holes are shorter than the polygons that hold them, so each one is met
    // before its holder and is already in place when the holder is taken.
    std::stable_sort(polygons.begin(), polygons.end(),
                     [](const Poly2& a, const Poly2& b) { return a.Perimeter() < b.Perimeter(); });
    for (size_t i = 0; i < polygons.size(); ++i) {
        if (polygons[i].size() == 0)
            continue;
        const Vector3 corner = polygons[i][0];
        size_t holder = i + 1;
        while (holder < polygons.size() && !PointInside(polygons[holder], corner))
            ++holder;
        // Nothing reads an entry again once it is placed.
        if (holder < polygons.size())
            polygons[holder].m_Holes.push_back(std::move(polygons[i]));
        else
            m_Outlines.push_back(std::move(polygons[i]));
    }

    // Islands: polygons inside the holes stand as outlines of their own; the
    // loop reaches the ones it appends too.
    for (size_t i = 0; i < m_Outlines.size(); ++i) {
        std::vector<Poly2> islands;
        for (Poly2& hole : m_Outlines[i].m_Holes) {
            for (Poly2& island : hole.m_Holes)
                islands.push_back(std::move(island));
            hole.m_Holes.clear();
        }
        for (Poly2& island : islands)
            m_Outlines.push_back(std::move(island));
    }
}

} // namespace qf::app
