// The render list's comparator. Every key is compared, never subtracted: a
// difference of two layers or of two depth bit patterns can overflow.
#include "qf/renderer/RenderNodeCompare.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Object3D.h"
#include "qf/renderer/SortedRenderNode.h"

#include <algorithm>
#include <bit>
#include <cstddef>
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
    static constexpr int kCount = 5;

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

    const void* m_Keys[kCount] = {};
};

int RenderNodeCompareAppearances(const AppearanceBase* a, const AppearanceBase* b)
{
    if (a == b)
        return 0;
    const RenderNodeStateKeys keysA(a);
    const RenderNodeStateKeys keysB(b);
    for (int i = 0; i < RenderNodeStateKeys::kCount; ++i) {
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

// --- the sort by keys ------------------------------------------------------

namespace {

// The keys' fields: a record's side (biased to be unsigned) in the top 18
// bits of the high word; below it a see-through record's depth and order key
// (64 bits, running on into the low word), or an opaque record's skinned flag,
// its vertex buffer's rank when skinned, its appearance's rank and its vertex
// buffer's rank, 15 bits each, with its order key in the low word's top half.
// Lists these fields cannot hold (layers beyond 16 bits, more than 32,768
// distinct appearances or vertex buffers) are sorted by the comparator.
constexpr int kSortLayerMin = INT16_MIN;
constexpr int kSortLayerMax = INT16_MAX;
constexpr int64_t kSortSideBias = int64_t{-kSortLayerMin} * 4;
constexpr int kSortSideShift = 46;
constexpr int kSortRankBits = 15;
constexpr uint32_t kSortRankLimit = 1u << kSortRankBits;
constexpr int kSortSkinnedShift = 45;
constexpr int kSortSkinnedBufferShift = 30;
constexpr int kSortAppearanceShift = 15;
constexpr int kSortSeeThroughLowBits = 18;
// The low word's lower half, a key's place in the list.
constexpr int kSortPlaceBytes = 4;
// Shorter lists sort their keys by comparisons.
constexpr size_t kSortRadixMinimum = 256;

uint64_t RenderListSlotHash(const void* key)
{
    return (reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull;
}

void RenderListStableSortByComparator(RenderNodeList& list)
{
    std::stable_sort(list.begin(), list.end(), [](const SortedRenderNode& a, const SortedRenderNode& b) {
        return RenderNodeCompare(&a, &b) < 0;
    });
}

} // namespace

uint32_t RenderListSorter::Intern(const void* key, std::vector<const void*>& distinct, uint32_t& nullIndex)
{
    if (!key) {
        if (nullIndex == UINT32_MAX) {
            nullIndex = static_cast<uint32_t>(distinct.size());
            distinct.push_back(nullptr);
        }
        return nullIndex;
    }
    if (2 * (m_UsedSlots.size() + 1) > m_Slots.size())
        GrowSet();
    const size_t mask = m_Slots.size() - 1;
    for (size_t slot = RenderListSlotHash(key) >> 32 & mask;; slot = (slot + 1) & mask) {
        SetSlot& entry = m_Slots[slot];
        if (entry.m_Key == key)
            return entry.m_Value;
        if (!entry.m_Key) {
            entry.m_Key = key;
            entry.m_Value = static_cast<uint32_t>(distinct.size());
            distinct.push_back(key);
            m_UsedSlots.push_back(static_cast<uint32_t>(slot));
            return entry.m_Value;
        }
    }
}

void RenderListSorter::GrowSet()
{
    m_Slots.assign(std::max<size_t>(64, 2 * m_Slots.size()), SetSlot{nullptr, 0});
    m_UsedSlots.clear();
    const size_t mask = m_Slots.size() - 1;
    for (const std::vector<const void*>* distinct : {&m_Appearances, &m_VertexBuffers}) {
        for (size_t index = 0; index < distinct->size(); ++index) {
            const void* key = (*distinct)[index];
            if (!key)
                continue;
            size_t slot = RenderListSlotHash(key) >> 32 & mask;
            while (m_Slots[slot].m_Key)
                slot = (slot + 1) & mask;
            m_Slots[slot] = SetSlot{key, static_cast<uint32_t>(index)};
            m_UsedSlots.push_back(static_cast<uint32_t>(slot));
        }
    }
}

void RenderListSorter::ForgetInterned()
{
    for (const uint32_t slot : m_UsedSlots)
        m_Slots[slot].m_Key = nullptr;
    m_UsedSlots.clear();
    m_Appearances.clear();
    m_VertexBuffers.clear();
    m_NullAppearance = UINT32_MAX;
    m_NullVertexBuffer = UINT32_MAX;
}

bool RenderListSorter::RankAppearances()
{
    const size_t count = m_Appearances.size();
    if (count > kSortRankLimit)
        return false;
    constexpr int kKeys = RenderNodeStateKeys::kCount;
    m_StateKeys.resize(count * kKeys);
    for (size_t i = 0; i < count; ++i) {
        const RenderNodeStateKeys keys(static_cast<const AppearanceBase*>(m_Appearances[i]));
        std::copy(keys.m_Keys, keys.m_Keys + kKeys, m_StateKeys.begin() + static_cast<ptrdiff_t>(i * kKeys));
    }
    const auto before = [this](uint32_t a, uint32_t b) {
        for (int i = 0; i < kKeys; ++i) {
            if (int result = RenderNodeCompareAddresses(m_StateKeys[a * kKeys + i], m_StateKeys[b * kKeys + i]))
                return result < 0;
        }
        return false;
    };
    m_RankOrder.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_RankOrder[i] = i;
    std::sort(m_RankOrder.begin(), m_RankOrder.end(), before);
    m_AppearanceRanks.resize(count);
    uint32_t rank = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && before(m_RankOrder[i - 1], m_RankOrder[i]))
            ++rank;
        m_AppearanceRanks[m_RankOrder[i]] = rank;
    }
    return true;
}

bool RenderListSorter::RankVertexBuffers()
{
    const size_t count = m_VertexBuffers.size();
    if (count > kSortRankLimit)
        return false;
    const auto before = [this](uint32_t a, uint32_t b) {
        return RenderNodeCompareAddresses(m_VertexBuffers[a], m_VertexBuffers[b]) < 0;
    };
    m_RankOrder.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_RankOrder[i] = i;
    std::sort(m_RankOrder.begin(), m_RankOrder.end(), before);
    // Distinct buffers have distinct addresses: the place is the rank.
    m_VertexBufferRanks.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_VertexBufferRanks[m_RankOrder[i]] = i;
    return true;
}

void RenderListSorter::SortKeys()
{
    const size_t count = m_Keys.size();
    if (count < kSortRadixMinimum) {
        std::sort(m_Keys.begin(), m_Keys.end());
        return;
    }
    // A stable sort by the bytes above the place in the list, least
    // significant first, leaves equal bytes in the order the keys were made:
    // the list's, which the place's bytes would give. Bytes that every key
    // shares decide nothing and take no pass; the comparisons of a sort of
    // 128-bit numbers cost more than these passes over a frame's list.
    static_assert(std::endian::native == std::endian::little && sizeof(SortKey) == 16);
    const auto byteOf = [](const SortKey& key, int byte) {
        return reinterpret_cast<const unsigned char*>(&key)[byte];
    };
    SortKey differing = 0;
    for (const SortKey& key : m_Keys)
        differing |= key ^ m_Keys[0];
    int bytes[sizeof(SortKey) - kSortPlaceBytes];
    int passes = 0;
    for (int byte = kSortPlaceBytes; byte < int(sizeof(SortKey)); ++byte) {
        if (byteOf(differing, byte) != 0)
            bytes[passes++] = byte;
    }
    if (passes == 0)
        return;
    uint32_t counts[sizeof(SortKey) - kSortPlaceBytes][256] = {};
    for (const SortKey& key : m_Keys) {
        for (int pass = 0; pass < passes; ++pass)
            ++counts[pass][byteOf(key, bytes[pass])];
    }
    m_SortingKeys.resize(count);
    SortKey* from = m_Keys.data();
    SortKey* to = m_SortingKeys.data();
    for (int pass = 0; pass < passes; ++pass) {
        uint32_t next = 0;
        for (uint32_t& bucket : counts[pass]) {
            const uint32_t size = bucket;
            bucket = next;
            next += size;
        }
        const int byte = bytes[pass];
        for (size_t i = 0; i < count; ++i)
            to[counts[pass][byteOf(from[i], byte)]++] = from[i];
        std::swap(from, to);
    }
    if (from != m_Keys.data())
        m_Keys.swap(m_SortingKeys);
}

void RenderListSorter::Sort(RenderNodeList& list)
{
    const size_t count = list.size();
    if (count < 2)
        return;
    if (count > UINT32_MAX) {
        RenderListStableSortByComparator(list);
        return;
    }

    m_Keys.resize(count);
    m_RecordAppearances.resize(count);
    m_RecordVertexBuffers.resize(count);
    bool fits = true;
    for (size_t i = 0; i < count; ++i) {
        const SortedRenderNode& node = list[i];
        if (node.layer < kSortLayerMin || node.layer > kSortLayerMax) {
            fits = false;
            break;
        }
        const int64_t side = RenderNodeSide(node) + kSortSideBias;
        uint64_t high = static_cast<uint64_t>(side) << kSortSideShift;
        uint64_t low = i;
        if (side & 1) {
            const uint64_t key = RenderNodeSeeThroughKey(node);
            high |= key >> kSortSeeThroughLowBits;
            low |= key << (64 - kSortSeeThroughLowBits);
        } else {
            if (node.skinned)
                high |= uint64_t{1} << kSortSkinnedShift;
            low |= uint64_t{static_cast<uint32_t>(node.order) ^ 0x80000000u} << 32;
            m_RecordAppearances[i] = Intern(node.appearance, m_Appearances, m_NullAppearance);
            m_RecordVertexBuffers[i] = Intern(node.vertexBuffer, m_VertexBuffers, m_NullVertexBuffer);
        }
        m_Keys[i] = SortKey{high} << 64 | low;
    }
    fits = fits && RankAppearances() && RankVertexBuffers();
    ForgetInterned();
    if (!fits) {
        RenderListStableSortByComparator(list);
        return;
    }

    for (size_t i = 0; i < count; ++i) {
        uint64_t high = static_cast<uint64_t>(m_Keys[i] >> 64);
        if (high >> kSortSideShift & 1)
            continue;
        const uint64_t buffer = m_VertexBufferRanks[m_RecordVertexBuffers[i]];
        const uint64_t appearance = m_AppearanceRanks[m_RecordAppearances[i]];
        const bool skinned = high >> kSortSkinnedShift & 1;
        high |= (skinned ? buffer << kSortSkinnedBufferShift : 0) | appearance << kSortAppearanceShift | buffer;
        m_Keys[i] = SortKey{high} << 64 | static_cast<uint64_t>(m_Keys[i]);
    }
    SortKeys();
    m_Sorted.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_Sorted[i] = list[static_cast<uint32_t>(m_Keys[i])];
    list.swap(m_Sorted);
}

} // namespace m3g
