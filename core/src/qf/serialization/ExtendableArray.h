// One table of a database: the records that came from the loaded image,
// used in place, followed by the records appended since. Blocks of records
// (a struct's fields, an object's bytes) grow in place at the end of the
// table or move to the end, leaving their old place abandoned.
#pragma once

#include "qf/vnstl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <type_traits>
#include <utility>

namespace qf::serialization {

// Appended records of the record tables never move while the table grows, so
// that pointers to them (an ad-hoc object's header) stay valid.
template <class T>
using StableRecords = std::deque<T, vnstl::allocator<T, VNSTLAllocator>>;

// The engine's allocator, except that a vector's growth leaves new records
// unwritten: a table that lends runs of records writes each new record
// itself, once (the fill byte, or the bytes it is given).
template <class T>
class UnwrittenGrowthAllocator : public vnstl::allocator<T, VNSTLAllocator> {
public:
    template <class U>
    struct rebind {
        using other = UnwrittenGrowthAllocator<U>;
    };
    UnwrittenGrowthAllocator() noexcept = default;
    template <class U>
    UnwrittenGrowthAllocator(const UnwrittenGrowthAllocator<U>&) noexcept
    {
    }

    template <class U>
    void construct(U* record) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(record)) U;
    }
    template <class U, class... Arguments>
    void construct(U* record, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(record)) U(std::forward<Arguments>(arguments)...);
    }
};

// Appended records of a table that lends runs of them: one block, which
// moves as it grows.
template <class T>
using ContiguousRecords = std::vector<T, UnwrittenGrowthAllocator<T>>;

template <class T, class Appended = StableRecords<T>>
class ExtendableArray {
public:
    static_assert(std::is_trivially_copyable_v<T>);

    // Every record a table gains is first filled with this byte.
    static constexpr uint8_t kFillByte = 0xCD;
    // Returned by Realloc when the block does not lie inside the table.
    static constexpr uint32_t kNoOffset = UINT32_MAX;
    static constexpr bool kContiguous = std::is_same_v<Appended, ContiguousRecords<T>>;

    ExtendableArray() : m_Loaded(nullptr), m_LoadedCount(0) {}

    // Makes `count` records at `records` the loaded part and empties the appended part.
    void SetLoaded(T* records, uint32_t count)
    {
        m_Loaded = count ? records : nullptr;
        m_LoadedCount = count;
        m_Appended.clear();
        m_Count = count;
    }
    void Clear() { SetLoaded(nullptr, 0); }
    // Makes `records` the whole table, all of it appended: the loaded part
    // is left behind in the image, unused.
    void Replace(Appended&& records)
    {
        m_Loaded = nullptr;
        m_LoadedCount = 0;
        m_Appended = std::move(records);
        m_Count = uint32_t(m_Appended.size());
    }
    // Moves the loaded part by `delta` bytes (the image was copied elsewhere).
    void Relocate(ptrdiff_t delta)
    {
        if (m_Loaded)
            m_Loaded = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(m_Loaded) + delta);
    }

    T* GetLoaded() const { return m_Loaded; }
    uint32_t GetLoadedCount() const { return m_LoadedCount; }
    uint32_t GetAppendedCount() const { return m_Count - m_LoadedCount; }
    uint32_t GetCount() const { return m_Count; }
    const Appended& GetAppended() const { return m_Appended; }

    T& operator[](uint32_t index) { return index < m_LoadedCount ? m_Loaded[index] : m_Appended[index - m_LoadedCount]; }
    const T& operator[](uint32_t index) const
    {
        return index < m_LoadedCount ? m_Loaded[index] : m_Appended[index - m_LoadedCount];
    }

    // True when records [index, index + count) exist and lie in one part.
    bool IsInOnePart(uint64_t index, uint64_t count) const
    {
        if (index < m_LoadedCount)
            return index + count <= m_LoadedCount;
        return index + count <= uint64_t(GetCount());
    }

    // The first of `count` records at `index`, when they lie in one part
    // (contiguous tables only); null otherwise.
    T* GetRange(uint64_t index, uint64_t count)
    {
        static_assert(kContiguous, "only a vector-backed table lends runs of records");
        if (!IsInOnePart(index, count))
            return nullptr;
        if (index < m_LoadedCount)
            return m_Loaded + index;
        return m_Appended.data() + (index - m_LoadedCount);
    }

    // Makes room for `count` more appended records without moving them.
    void Reserve(uint32_t count) { m_Appended.reserve(m_Appended.size() + count); }

    // Appends `count` records of the fill byte; returns the index of the first.
    uint32_t Grow(uint32_t count)
    {
        const uint32_t first = GetCount();
        if constexpr (kContiguous) {
            const size_t end = m_Appended.size();
            m_Appended.resize(end + count);
            if (count)
                std::memset(static_cast<void*>(m_Appended.data() + end), kFillByte, count * sizeof(T));
        } else {
            m_Appended.resize(m_Appended.size() + count, Filled());
        }
        m_Count = first + count;
        return first;
    }

    uint32_t Append(const T& record)
    {
        const uint32_t index = GetCount();
        m_Appended.push_back(record);
        m_Count = index + 1;
        return index;
    }

    // Appends `padding` records of the fill byte, then `count` records
    // copied from `records` (which must not lie in this table); returns the
    // index of the first copied record. Each record is written once, where
    // Grow and a copy over it would write the copied ones twice.
    uint32_t Append(const T* records, uint32_t count, uint32_t padding)
    {
        static_assert(kContiguous, "only a vector-backed table appends runs of records");
        const uint32_t first = GetCount() + padding;
        const size_t end = m_Appended.size();
        m_Appended.resize(end + padding + count);
        T* written = m_Appended.data() + end;
        if constexpr (sizeof(T) == 1) {
            // An object's few bytes of alignment padding: one 8-byte store of
            // the fill byte rather than a call, when the run written after
            // it covers what the store passes.
            if (padding != 0 && padding <= 8 && padding + count >= 8) {
                constexpr uint64_t kFilled = 0x0101010101010101ull * kFillByte;
                std::memcpy(static_cast<void*>(written), &kFilled, 8);
            } else if (padding) {
                std::memset(static_cast<void*>(written), kFillByte, padding);
            }
        } else if (padding) {
            std::memset(static_cast<void*>(written), kFillByte, padding * sizeof(T));
        }
        if (count)
            std::memcpy(static_cast<void*>(written + padding), records, count * sizeof(T));
        m_Count = first + count;
        return first;
    }

    // Makes room for `newCount` records for the block of `oldCount` records at
    // `offset`: in place when it is the last block of the appended part and
    // aligned, else by copying it to the end at the least padding that makes
    // (alignmentOffset + new offset) a multiple of `alignment`. Returns the
    // block's offset, or kNoOffset when the block does not lie in one part.
    uint32_t Realloc(uint32_t offset, uint32_t oldCount, uint32_t newCount, uint32_t alignment,
                     uint32_t alignmentOffset)
    {
        if (newCount <= oldCount)
            return offset;
        if (!IsInOnePart(offset, oldCount))
            return kNoOffset;
        if (alignment == 0)
            alignment = 1;
        const uint32_t count = GetCount();
        if (uint64_t(offset) + oldCount == count && offset > m_LoadedCount &&
            (uint64_t(alignmentOffset) + offset) % alignment == 0) {
            Grow(newCount - oldCount);
            return offset;
        }
        const uint32_t padding = uint32_t((alignment - (uint64_t(alignmentOffset) + count) % alignment) % alignment);
        const uint32_t newOffset = count + padding;
        Grow(padding + newCount);
        if constexpr (kContiguous) {
            if (oldCount)
                std::memmove(GetRange(newOffset, oldCount), GetRange(offset, oldCount), oldCount * sizeof(T));
        } else {
            for (uint32_t i = 0; i < oldCount; ++i)
                (*this)[newOffset + i] = (*this)[offset + i];
        }
        return newOffset;
    }

private:
    static T Filled()
    {
        T record;
        std::memset(static_cast<void*>(&record), kFillByte, sizeof(T));
        return record;
    }

    T* m_Loaded;
    uint32_t m_LoadedCount;
    Appended m_Appended;
    // Loaded and appended records together: a deque's size is worked out
    // from its blocks at every call, and every access checks the count.
    uint32_t m_Count = 0;
};

} // namespace qf::serialization
