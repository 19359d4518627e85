// The string bytes of a database: the loaded bytes used in place, followed by
// bytes appended in chunks that never move, so that text handed out by the
// database stays valid while it lives. Offsets run on without gaps across the
// chunks, and every appended run lies wholly in one chunk.
#pragma once

#include "qf/vnstl.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qf::serialization {

class ChunkedByteArray {
public:
    ChunkedByteArray();
    ChunkedByteArray(const ChunkedByteArray& other);
    ChunkedByteArray& operator=(const ChunkedByteArray& other) = delete;
    ~ChunkedByteArray();

    // Makes `count` bytes at `bytes` the loaded part and drops the appended chunks.
    void SetLoaded(const uint8_t* bytes, uint32_t count);
    void Clear() { SetLoaded(nullptr, 0); }
    void Relocate(ptrdiff_t delta);

    uint32_t GetLoadedCount() const { return m_LoadedCount; }
    const uint8_t* GetLoaded() const { return m_Loaded; }
    uint32_t GetAppendedCount() const { return m_AppendedCount; }
    uint32_t GetCount() const { return m_LoadedCount + m_AppendedCount; }

    // Appends `count` bytes followed by `zeros` zero bytes as one run; returns
    // its offset, or UINT32_MAX when memory is short or the offsets would overflow.
    uint32_t Append(const void* bytes, uint32_t count, uint32_t zeros = 0);
    // The run [offset, offset + count) when it lies in one piece; null otherwise.
    const uint8_t* GetRange(uint64_t offset, uint64_t count) const;

    // Calls `visit` with each appended chunk's bytes in offset order.
    void ForEachAppended(const std::function<void(const uint8_t* bytes, uint32_t count)>& visit) const;

private:
    struct Chunk {
        uint32_t m_Start;
        uint32_t m_Used;
        uint32_t m_Capacity;
        uint8_t* m_Bytes;
    };

    void FreeChunks();

    const uint8_t* m_Loaded;
    uint32_t m_LoadedCount;
    uint32_t m_AppendedCount;
    vnstl::vector<Chunk> m_Chunks;
};

} // namespace qf::serialization
