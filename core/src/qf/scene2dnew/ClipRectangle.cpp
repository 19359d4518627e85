// Cuts quads to an axis-aligned rectangle: trivial accept and reject, the
// clamp of unrotated quads, and Sutherland-Hodgman for the rest.
#include "qf/scene2dnew/ClipRectangle.h"

#include "qf/scene2dnew/ClipPolygon.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <algorithm>

namespace qf {

using Vectormath::Aos::Vector4;

// Passes on the part of a quad that lies within the rectangle and returns whether it handed
// anything to the renderer. Clip sorts the quad by its four corners: wholly inside goes on uncut,
// wholly past one side is dropped, and the rest is cut. ClipAxisAligned moves the corners of an
// upright quad and recomputes their texture coordinates, while ClipPolygonal runs other quads
// through one pass per edge and draws the result as a fan. All paths end in the renderer's
// FillClippedQuad, and the polygon path also borrows the renderer's two clip scratch lists.
bool ClipRectangle::Clip(const Vector4 positions[4], const float texcoords0[8], const float texcoords1[8],
                         SpriteGraphics& renderer)
{
    if (m_Width == 0.0f || m_Height == 0.0f)
        return false;

    // Each corner adds at most one to a count, so a total of 4 or -4 means that all four are past
    // the same side. Corners off to the left or right skip the vertical test, so some quads wholly
    // above or below are not dropped here and go on to the cutting paths.
    int horizontal = 0;
    int vertical = 0;
    int inside = 0;
    for (int i = 0; i < 4; ++i) {
        const float dx = positions[i].getX() - m_X;
        if (dx < 0.0f) {
            --horizontal;
            continue;
        }
        if (dx > m_Width) {
            ++horizontal;
            continue;
        }
        const float dy = positions[i].getY() - m_Y;
        if (dy < 0.0f)
            --vertical;
        else if (dy > m_Height)
            ++vertical;
        else
            ++inside;
    }
    if (inside == 4) {
        renderer.FillClippedQuad(positions, texcoords0, texcoords1);
        return true;
    }
    if (horizontal == -4 || horizontal == 4 || vertical == -4 || vertical == 4)
        return false;

    // Corners 0 and 1 must share x, 1 and 2 y, 2 and 3 x, and 3 and 0 y, which makes 0 and 2
    // opposite corners. The comparison is exact, so the slightest rotation takes the polygon path.
    const bool unrotated = positions[0].getX() == positions[1].getX() && positions[0].getY() == positions[3].getY() &&
                           positions[2].getY() == positions[1].getY() && positions[3].getX() == positions[2].getX();
    if (unrotated)
        return ClipAxisAligned(positions, texcoords0, texcoords1, renderer);
    return ClipPolygonal(positions, texcoords0, texcoords1, renderer);
}

bool ClipRectangle::ClipAxisAligned(const Vector4 positions[4], const float texcoords0[8], const float texcoords1[8],
                                    SpriteGraphics& renderer) const
{
    const float x0 = positions[0].getX();
    const float y0 = positions[0].getY();
    // Negative for a mirrored quad, which still works: the offset from corner 0 has the same sign,
    // so the fractions below stay between 0 and 1 for a corner clamped within the quad.
    const float spanX = positions[2].getX() - x0;
    const float spanY = positions[2].getY() - y0;
    // A quad without area covers nothing, and its texture coordinates could
    // only be interpolated by dividing by zero.
    if (spanX == 0.0f || spanY == 0.0f)
        return false;

    Vector4 clamped[4];
    float clamped0[8];
    float clamped1[8];
    for (int i = 0; i < 4; ++i) {
        const float x = positions[i].getX();
        const float y = positions[i].getY();
        const float cx = x < m_X ? m_X : std::min(x, m_X + m_Width);
        const float cy = y < m_Y ? m_Y : std::min(y, m_Y + m_Height);
        clamped[i] = Vector4(cx, cy, positions[i].getZ(), positions[i].getW());
        // The fraction of the way from corner 0 to corner 2. For a quad from x 0 to 100 and a
        // rectangle from 25 to 75, the left corners get 0.25 and the right ones 0.75.
        const float fx = (cx - x0) / spanX;
        const float fy = (cy - y0) / spanY;
        // Only the texture coordinates of corners 0 and 2 are read, so u has to follow x and v has
        // to follow y across the quad.
        clamped0[2 * i] = texcoords0[0] + fx * (texcoords0[4] - texcoords0[0]);
        clamped0[2 * i + 1] = texcoords0[1] + fy * (texcoords0[5] - texcoords0[1]);
        clamped1[2 * i] = texcoords1[0] + fx * (texcoords1[4] - texcoords1[0]);
        clamped1[2 * i + 1] = texcoords1[1] + fy * (texcoords1[5] - texcoords1[1]);
    }
    renderer.FillClippedQuad(clamped, clamped0, clamped1);
    return true;
}

bool ClipRectangle::ClipPolygonal(const Vector4 positions[4], const float texcoords0[8], const float texcoords1[8],
                                  SpriteGraphics& renderer) const
{
    // The passes alternate between two lists because each clears its output before reading its
    // input. Their number is even, so the result ends up in the first list.
    ClipPolygon& a = renderer.GetClipScratch(0);
    ClipPolygon& b = renderer.GetClipScratch(1);
    MakeClipQuad(positions, texcoords0, texcoords1, a);

    // Edges right, left, top, bottom; a vertex on an edge is inside. The
    // crossing point is found along the axis the edge cuts.
    auto crossX = [](float edge) {
        return [edge](const IClipRegion::Vertex& from, const IClipRegion::Vertex& to) {
            // The pass asks for a crossing only when the ends lie on different sides, so their x
            // values differ and the divisor is not 0. From x 90 to 130 with the edge at 100, t is
            // 0.25.
            return InterpolateClipVertex(from, to, (edge - from.m_X) / (to.m_X - from.m_X));
        };
    };
    auto crossY = [](float edge) {
        return [edge](const IClipRegion::Vertex& from, const IClipRegion::Vertex& to) {
            return InterpolateClipVertex(from, to, (edge - from.m_Y) / (to.m_Y - from.m_Y));
        };
    };
    const float right = m_X + m_Width;
    const float bottom = m_Y + m_Height;
    ClipPolygonPass(a, b, [right](const IClipRegion::Vertex& v) { return v.m_X <= right; }, crossX(right));
    ClipPolygonPass(b, a, [this](const IClipRegion::Vertex& v) { return v.m_X >= m_X; }, crossX(m_X));
    ClipPolygonPass(a, b, [this](const IClipRegion::Vertex& v) { return v.m_Y >= m_Y; }, crossY(m_Y));
    ClipPolygonPass(b, a, [bottom](const IClipRegion::Vertex& v) { return v.m_Y <= bottom; }, crossY(bottom));
    // An emptied list stays empty through the later passes, so one check after the last is enough.
    if (a.size() < 3)
        return false;
    // The gradient split that FillClippedQuad may run works in lists of its
    // own, so this polygon stays intact while it is fanned.
    ForEachClipFanQuad(a, [&renderer](const Vector4* p, const float* t0, const float* t1) {
        renderer.FillClippedQuad(p, t0, t1);
    });
    return true;
}

} // namespace qf
