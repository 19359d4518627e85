// The order of the render list: layer, REPLACE before blended records,
// opaque before see-through records; see-through records back to front and
// then in the order of appending; opaque records plain before skinned, then
// by the state that changes least between neighbours, then in the order of
// appending. The renderer sorts by keys made once a record, which give
// exactly the comparator's order.
#pragma once

#include "qf/renderer/SortedRenderNode.h"

#include <cstdint>
#include <vector>

namespace m3g {

// Negative when the record `a` points at is drawn before `b`, positive when
// after, 0 only for a record and itself (or two with every key equal); the
// shape of a qsort comparator. A strict weak ordering, so any sort may use
// it; records with distinct orders of appending never compare equal.
int RenderNodeCompare(const void* a, const void* b);

// Whether a record lets what lies behind it show: blended, or drawn without
// writing depth.
bool IsSeeThrough(const SortedRenderNode& node);

// Sorts a render list into the order a stable sort with RenderNodeCompare
// gives (records that compare equal keep their order), but compares each
// record's keys, made once, where the comparator reads the records'
// appearances and compositing modes at every comparison. Its working lists
// are kept from one sort to the next.
class RenderListSorter {
public:
    void Sort(RenderNodeList& list);

private:
    // A record's keys as one 128-bit number whose lowest 32 bits are its
    // place in the list, so that one comparison decides and ties keep the
    // list's order.
    __extension__ using SortKey = unsigned __int128;
    struct SetSlot {
        const void* m_Key;
        uint32_t m_Value;
    };

    // The index of `key` among the distinct keys seen in this sort.
    uint32_t Intern(const void* key, std::vector<const void*>& distinct, uint32_t& nullIndex);
    // Doubles the set and puts the keys interned so far back in.
    void GrowSet();
    // Puts each distinct appearance's rank in the order of their state
    // keys (equal keys, equal rank) into m_AppearanceRanks; false when there
    // are too many for the key's bits.
    bool RankAppearances();
    bool RankVertexBuffers();
    void ForgetInterned();
    // Sorts m_Keys, which are distinct and made in the list's order.
    void SortKeys();

    std::vector<SortKey> m_Keys;
    std::vector<SortKey> m_SortingKeys;
    // Per record: the interned appearance and vertex buffer (opaque records).
    std::vector<uint32_t> m_RecordAppearances;
    std::vector<uint32_t> m_RecordVertexBuffers;
    std::vector<const void*> m_Appearances;
    std::vector<const void*> m_VertexBuffers;
    // The distinct appearances' state keys, five an appearance.
    std::vector<const void*> m_StateKeys;
    std::vector<uint32_t> m_AppearanceRanks;
    std::vector<uint32_t> m_VertexBufferRanks;
    std::vector<uint32_t> m_RankOrder;
    // An open-addressed set of pointers, at most half full (a null key marks
    // a free slot; a null pointer is interned apart), emptied slot by slot
    // after a sort.
    std::vector<SetSlot> m_Slots;
    std::vector<uint32_t> m_UsedSlots;
    uint32_t m_NullAppearance = UINT32_MAX;
    uint32_t m_NullVertexBuffer = UINT32_MAX;
    RenderNodeList m_Sorted;
};

} // namespace m3g
