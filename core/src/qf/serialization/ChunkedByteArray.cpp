// Chunks start small and grow with the appended total, so that a few large
// allocations carry a big string table while a small one wastes little.
#include "qf/serialization/ChunkedByteArray.h"

#include "qf/Memory.h"

#include <algorithm>
#include <cstring>

namespace qf::serialization {

namespace {

constexpr uint32_t kSmallestChunk = 4096;
constexpr uint32_t kLargestChunk = 1u << 20;

uint8_t* AllocateChunk(uint32_t capacity)
{
    return static_cast<uint8_t*>(Alloc(capacity, "ChunkedByteArray", "serialization", __FILE__, __LINE__));
}

} // namespace

ChunkedByteArray::ChunkedByteArray()
    : m_Loaded(nullptr), m_LoadedCount(0), m_AppendedCount(0)
{
}

ChunkedByteArray::ChunkedByteArray(const ChunkedByteArray& other)
    : m_Loaded(other.m_Loaded), m_LoadedCount(other.m_LoadedCount), m_AppendedCount(0)
{
    // One chunk holds the whole appended part of the copy; runs that lay in
    // one chunk of the source still lie in one piece.
    if (other.m_AppendedCount == 0)
        return;
    uint8_t* bytes = AllocateChunk(other.m_AppendedCount);
    if (!bytes)
        throw std::bad_alloc();
    uint32_t used = 0;
    for (const Chunk& chunk : other.m_Chunks) {
        std::memcpy(bytes + used, chunk.m_Bytes, chunk.m_Used);
        used += chunk.m_Used;
    }
    m_Chunks.push_back(Chunk{m_LoadedCount, used, used, bytes});
    m_AppendedCount = used;
}

ChunkedByteArray::~ChunkedByteArray()
{
    FreeChunks();
}

void ChunkedByteArray::FreeChunks()
{
    for (Chunk& chunk : m_Chunks)
        Dealloc(chunk.m_Bytes);
    m_Chunks.clear();
    m_AppendedCount = 0;
}

void ChunkedByteArray::SetLoaded(const uint8_t* bytes, uint32_t count)
{
    FreeChunks();
    m_Loaded = count ? bytes : nullptr;
    m_LoadedCount = count;
}

void ChunkedByteArray::Relocate(ptrdiff_t delta)
{
    if (m_Loaded)
        m_Loaded += delta;
}

uint32_t ChunkedByteArray::Append(const void* bytes, uint32_t count, uint32_t zeros)
{
    const uint32_t offset = GetCount();
    if (uint64_t(offset) + count + zeros > UINT32_MAX - 1)
        return UINT32_MAX;
    const uint32_t total = count + zeros;
    Chunk* last = m_Chunks.empty() ? nullptr : &m_Chunks.back();
    if (!last || last->m_Capacity - last->m_Used < total) {
        const uint32_t preferred = std::clamp(m_AppendedCount, kSmallestChunk, kLargestChunk);
        const uint32_t capacity = std::max(preferred, total);
        uint8_t* block = AllocateChunk(capacity);
        if (!block)
            return UINT32_MAX;
        // The full chunk keeps its used size; the new one starts where it ends.
        m_Chunks.push_back(Chunk{offset, 0, capacity, block});
        last = &m_Chunks.back();
    }
    if (count)
        std::memcpy(last->m_Bytes + last->m_Used, bytes, count);
    if (zeros)
        std::memset(last->m_Bytes + last->m_Used + count, 0, zeros);
    last->m_Used += total;
    m_AppendedCount += total;
    return offset;
}

const uint8_t* ChunkedByteArray::GetRange(uint64_t offset, uint64_t count) const
{
    if (offset < m_LoadedCount)
        return offset + count <= m_LoadedCount ? m_Loaded + offset : nullptr;
    if (offset + count > GetCount() || m_Chunks.empty())
        return nullptr;
    // The last chunk whose start is at or before the offset.
    auto next = std::upper_bound(m_Chunks.begin(), m_Chunks.end(), offset,
                                 [](uint64_t value, const Chunk& chunk) { return value < chunk.m_Start; });
    const Chunk& chunk = *(next - 1);
    const uint64_t inside = offset - chunk.m_Start;
    if (inside + count > chunk.m_Used)
        return nullptr;
    return chunk.m_Bytes + inside;
}

void ChunkedByteArray::ForEachAppended(const std::function<void(const uint8_t*, uint32_t)>& visit) const
{
    for (const Chunk& chunk : m_Chunks)
        if (chunk.m_Used)
            visit(chunk.m_Bytes, chunk.m_Used);
}

} // namespace qf::serialization
