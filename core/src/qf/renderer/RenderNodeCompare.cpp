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

// The state keys of two different appearances, in the order that keeps the
// most expensive changes rarest.
int RenderNodeCompareAppearances(const AppearanceBase* a, const AppearanceBase* b)
{
    for (int unit = 0; unit < 2; ++unit) {
        if (int result = RenderNodeCompareAddresses(RenderNodeTexture(a, unit), RenderNodeTexture(b, unit)))
            return result;
    }
    if (int result = RenderNodeCompareAddresses(RenderNodeFog(a), RenderNodeFog(b)))
        return result;
    if (int result = RenderNodeCompareAddresses(a->GetCompositingMode(), b->GetCompositingMode()))
        return result;
    return RenderNodeCompareAddresses(a->GetPolygonMode(), b->GetPolygonMode());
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

    // Back to front between see-through records. Read as signed integers,
    // the bit patterns of depths at most 0 put +0 first and then the most
    // negative (farthest) first: the larger pattern goes first.
    if (IsSeeThrough(a) && IsSeeThrough(b)) {
        const int32_t depthA = std::bit_cast<int32_t>(a.depth);
        const int32_t depthB = std::bit_cast<int32_t>(b.depth);
        if (int result = RenderNodeCompareValues(depthB, depthA))
            return result;
    }

    if (a.skinned && b.skinned && a.vertexBuffer != b.vertexBuffer)
        return RenderNodeCompareAddresses(a.vertexBuffer, b.vertexBuffer);

    if (a.appearance != b.appearance && a.appearance != nullptr && b.appearance != nullptr) {
        if (int result = RenderNodeCompareAppearances(a.appearance, b.appearance))
            return result;
    }

    if (int result = RenderNodeCompareAddresses(a.vertexBuffer, b.vertexBuffer))
        return result;
    return RenderNodeCompareValues(a.order, b.order);
}

} // namespace m3g
