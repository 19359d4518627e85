// Free functions the walls, corners, the house generator, build mode and the
// scene share: tile corners in world space, texture coordinates of wall
// panels and tops, clip rectangles, the ground floor's area and mesh alpha.
// (The ray tests are Intersection.h's; the front-door search FindFrontDoor.h's.)
#pragma once

#include "qf/BaseRectangle.h"
#include "vectormath/Point3.h"

#include <memory>

namespace m3g {
class Mesh;
}

namespace qf::app {

class HouseRecord;
struct Footprint;
struct Tile;

// x, y, width, height in texture space, y measured from the top.
using ClipRect = qf::BaseRectangle<float>;

// The tile's corner (its smallest x and z) in world space, unlike the
// world's tile centre: (column x 32, storey x 96, row x 32).
Vectormath::Aos::Point3 HG_TileToWorld(const Tile& tile);
Vectormath::Aos::Point3 HG_TileToWorld_OffsetY(const Tile& tile, float dy);

// The four (u, v) pairs of a quad, in the order (left, top), (right, top),
// (left, bottom), (right, bottom): for panels one third of the texture by
// variant, mirrored for side 1, narrowed by the rectangle; for tops the
// strips at the texture's right edge.
void FillTexCoordsClipped(bool top, int variant, int side, const ClipRect& rect, float out[8]);
void FillTexCoords(bool top, int variant, float out[8]);

// The intersection of two rectangles (no clamping at zero), or a copy of the
// one given; at least one must be given.
ClipRect MergeClipRects(const ClipRect* a, const ClipRect* b);

// The fixed clip rectangles of walls and corners, computed once.
struct WallClipRects {
    ClipRect m_Band;     // the bottom eighth, which cut-down walls show
    ClipRect m_Whole;
    ClipRect m_Start;    // leaves out the first sixteenth
    ClipRect m_End;      // leaves out the last sixteenth
    ClipRect m_BothEnds; // both
};
const WallClipRects& GetWallClipRects();

// The rectangle (column, row, width, depth) covering the rooms that reach
// storey 0; all zero without one.
Footprint CalculateHouseArea(const std::shared_ptr<HouseRecord>& record);

// Sets the alpha (0-1) of the mesh's default vertex colour; nothing for null.
void SetMeshAlpha(::m3g::Mesh* mesh, float alpha);

} // namespace qf::app
