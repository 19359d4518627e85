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

// The state keys of an appearance in the order they are compared, the one
// that keeps the most expensive changes rarest: the textures of both units
// and the fog (only full appearances have them), the compositing mode and
// the polygon mode. A missing appearance has none of them: its keys are all
// null, so that the keys stay one order whatever is missing.
struct RenderNodeStateKeys {
    explicit RenderNodeStateKeys(const AppearanceBase* appearance)
    {
        if (!appearance)
            return;
        // One cast for all its keys: the cast asks the object its class.
        if (const Appearance* full = m3g_cast<Appearance>(appearance)) {
            m_Keys[0] = full->GetTexture(0);
            m_Keys[1] = full->GetTexture(1);
            m_Keys[2] = full->GetFog();
        }
        m_Keys[3] = appearance->GetCompositingMode();
        m_Keys[4] = appearance->GetPolygonMode();
    }

    const void* m_Keys[5] = {};
};

int RenderNodeCompareAppearances(const AppearanceBase* a, const AppearanceBase* b)
{
    if (a == b)
        return 0;
    const RenderNodeStateKeys keysA(a);
    const RenderNodeStateKeys keysB(b);
    for (int i = 0; i < 5; ++i) {
        if (int result = RenderNodeCompareAddresses(keysA.m_Keys[i], keysB.m_Keys[i]))
            return result;
    }
    return 0;
}

// The first keys of a record as one number, so that they are decided by one
// comparison: the layer, then REPLACE before the other blendings (which do
// not decide between themselves), then opaque before see-through. A
// blended record is always see-through, so two of them tie on this.
int64_t RenderNodeSide(const SortedRenderNode& node)
{
    const bool blended = node.blending != CompositingMode::REPLACE;
    return int64_t{node.layer} * 4 + (blended ? 2 : 0) + (IsSeeThrough(node) ? 1 : 0);
}

// The keys of a see-through record as one number: its depth's bit pattern,
// read as a signed integer, larger first (above), then its order of
// appending, smaller first (below, read as signed).
uint64_t RenderNodeSeeThroughKey(const SortedRenderNode& node)
{
    const int64_t depth = std::bit_cast<int32_t>(node.depth);
    const auto depthKey = static_cast<uint32_t>(int64_t{INT32_MAX} - depth);
    const uint32_t orderKey = static_cast<uint32_t>(node.order) ^ 0x80000000u;
    return uint64_t{depthKey} << 32 | orderKey;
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

    // What shows through goes over what is already drawn: opaque records
    // first. Every record is on one side, so the depth below is compared
    // only within a side and the keys stay one order; were depth to decide
    // between two see-through records and state between either and an
    // opaque one, three records could compare in a cycle.
    const int64_t sideA = RenderNodeSide(a);
    if (int result = RenderNodeCompareValues(sideA, RenderNodeSide(b)))
        return result;

    // See-through records back to front, then in the order they were
    // appended: they are never grouped by state, whose keys are addresses,
    // so that faces at one depth (the submeshes of one mesh share it) blend
    // in the same order in every run. Read as signed integers, the bit
    // patterns of depths at most 0 put +0 first and then the most negative
    // (farthest) first: the larger pattern goes first.
    if (sideA & 1)
        return RenderNodeCompareValues(RenderNodeSeeThroughKey(a), RenderNodeSeeThroughKey(b));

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
