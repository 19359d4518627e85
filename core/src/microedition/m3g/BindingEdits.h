// A process-wide count of the edits that change which appearances a tree of
// meshes draws with: children added to or taken from a group, a skinned
// mesh's skeleton, a mesh's submeshes and vertex buffer, a submesh's
// appearance, a vertex buffer's default colour. A list made by walking a
// tree stays true while the count stands where it stood before the walk.
#pragma once

#include <atomic>
#include <cstdint>

namespace m3g {

// 64 bits: the count never comes round to a value a list was made at.
inline std::atomic<uint64_t> g_BindingEdits{0};

inline void NoteBindingEdit()
{
    g_BindingEdits.fetch_add(1, std::memory_order_relaxed);
}

inline uint64_t GetBindingEditCount()
{
    return g_BindingEdits.load(std::memory_order_relaxed);
}

// A process-wide count of the edits that can change whether the game's tint
// and highlight leave an appearance alone: an appearance given another
// compositing mode or its exclusion flag flipped, a compositing mode's
// blending changed. Only real changes count, so a mode set to the blending
// it has leaves lists made from it true.
inline std::atomic<uint64_t> g_CompositingEdits{0};

inline void NoteCompositingEdit()
{
    g_CompositingEdits.fetch_add(1, std::memory_order_relaxed);
}

inline uint64_t GetCompositingEditCount()
{
    return g_CompositingEdits.load(std::memory_order_relaxed);
}

} // namespace m3g
