// The render list's comparator. Every key is compared, never subtracted: a
// difference of two layers or of two depth bit patterns can overflow.
#include "qf/renderer/RenderNodeCompare.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Object3D.h"
#include "qf/renderer/SortedRenderNode.h"

#include <bit>
#include <cstdint>

namespace m3g {

namespace {

// -1, 0 or 1 as `a` is below, equal to or above `b`.
template <class T>
int RenderNodeCompareValues(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Addresses compare as integers: unrelated objects have no pointer order.
int RenderNodeCompareAddresses(const void* a, const void* b)
{
    return RenderNodeCompareValues(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));
}

// The texture of a unit, the fog: only full appearances have them.
const void* RenderNodeTexture(const AppearanceBase* appearance, int unit)
{
    const Appearance* full = m3g_cast<Appearance>(appearance);
    return full ? full->GetTexture(unit) : nullptr;
}

const void* RenderNodeFog(const AppearanceBase* appearance)
{
    const Appearance* full = m3g_cast<Appearance>(appearance);
    return full ? full->GetFog() : nullptr;
}

const void* RenderNodeCompositingMode(const AppearanceBase* appearance)
{
    return appearance ? appearance->GetCompositingMode() : nullptr;
}

const void* RenderNodePolygonMode(const AppearanceBase* appearance)
{
    return appearance ? appearance->GetPolygonMode() : nullptr;
}

// The state keys of two appearances, in the order that keeps the most
// expensive changes rarest. A missing appearance has none of them: its keys
// are all null, so that the keys stay one order whatever is missing.
int RenderNodeCompareAppearances(const AppearanceBase* a, const AppearanceBase* b)
{
    if (a == b)
        return 0;
    for (int unit = 0; unit < 2; ++unit) {
        if (int result = RenderNodeCompareAddresses(RenderNodeTexture(a, unit), RenderNodeTexture(b, unit)))
            return result;
    }
    if (int result = RenderNodeCompareAddresses(RenderNodeFog(a), RenderNodeFog(b)))
        return result;
    if (int result = RenderNodeCompareAddresses(RenderNodeCompositingMode(a), RenderNodeCompositingMode(b)))
        return result;
    return RenderNodeCompareAddresses(RenderNodePolygonMode(a), RenderNodePolygonMode(b));
}

} // namespace

bool IsSeeThrough(const SortedRenderNode& node)
{
    if (node.blending != CompositingMode::REPLACE)
        return true;
    const CompositingMode* mode = node.appearance ? node.appearance->GetCompositingMode() : nullptr;
    return mode != nullptr && !mode->IsDepthWriteEnabled();
}

int RenderNodeCompare(const void* left, const void* right)
{
    const SortedRenderNode& a = *static_cast<const SortedRenderNode*>(left);
    const SortedRenderNode& b = *static_cast<const SortedRenderNode*>(right);

    if (int result = RenderNodeCompareValues(a.layer, b.layer))
        return result;

    // REPLACE first; two other modes do not decide.
    if (a.blending != b.blending) {
        if (a.blending == CompositingMode::REPLACE)
            return -1;
        if (b.blending == CompositingMode::REPLACE)
            return 1;
    }

    // What shows through goes over what is already drawn: opaque records
    // first. Every record is on one side, so the depth below is compared
    // only within a side and the keys stay one order; were depth to decide
    // between two see-through records and state between either and an
    // opaque one, three records could compare in a cycle.
    const bool seeThroughA = IsSeeThrough(a);
    if (seeThroughA != IsSeeThrough(b))
        return seeThroughA ? 1 : -1;

    // See-through records back to front, then in the order they were
    // appended: they are never grouped by state, whose keys are addresses,
    // so that faces at one depth (the submeshes of one mesh share it) blend
    // in the same order in every run. Read as signed integers, the bit
    // patterns of depths at most 0 put +0 first and then the most negative
    // (farthest) first: the larger pattern goes first.
    if (seeThroughA) {
        const int32_t depthA = std::bit_cast<int32_t>(a.depth);
        const int32_t depthB = std::bit_cast<int32_t>(b.depth);
        if (int result = RenderNodeCompareValues(depthB, depthA))
            return result;
        return RenderNodeCompareValues(a.order, b.order);
    }

    // Skinned records after the others, grouped by vertex buffer. The
    // vertex buffer decides only between two skinned records, so a plain
    // record must not fall between them either: it goes first.
    if (a.skinned != b.skinned)
        return a.skinned ? 1 : -1;
    if (a.skinned && a.vertexBuffer != b.vertexBuffer)
        return RenderNodeCompareAddresses(a.vertexBuffer, b.vertexBuffer);

    if (int result = RenderNodeCompareAppearances(a.appearance, b.appearance))
        return result;

    if (int result = RenderNodeCompareAddresses(a.vertexBuffer, b.vertexBuffer))
        return result;
    return RenderNodeCompareValues(a.order, b.order);
}

} // namespace m3g
