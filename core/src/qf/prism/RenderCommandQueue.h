// One growable byte queue of render commands: each record is an 8-byte
// header (payload size, command function) followed by its payload, so that
// recording a command costs a pointer bump and no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qf::prism {

class RenderCommandQueue {
public:
    // A recorded command; it receives the address of its payload, which is
    // aligned to 4 bytes only.
    using CommandFunction = void (*)(void* payload);

    static constexpr uint32_t kHeaderSize = 8;

    explicit RenderCommandQueue(int32_t capacity);
    ~RenderCommandQueue();
    RenderCommandQueue(const RenderCommandQueue&) = delete;
    RenderCommandQueue& operator=(const RenderCommandQueue&) = delete;

    // Reserves a record of `payloadSize` bytes (rounded up to a multiple of
    // 4) for `function` and returns the payload's address, valid until the
    // next record is reserved. Null, recording nothing, for a null function,
    // a function that the header cannot name, or an oversized payload.
    // Inline: a frame records thousands of small commands, and the record
    // itself is a few stores.
    void* Reserve(size_t payloadSize, CommandFunction function)
    {
        int32_t code = 0;
        if (function == nullptr || !EncodeFunction(function, code))
            return nullptr;
        // Sizes near the 32-bit limit cannot be a command's payload; refuse
        // them rather than wrap the record's size.
        if (payloadSize > kMaxPayloadSize)
            return nullptr;
        const uint32_t size = static_cast<uint32_t>((payloadSize + 3) & ~size_t(3));
        if (static_cast<size_t>(m_Start + m_Capacity - m_Write) < size + kHeaderSize)
            GrowBuffer(static_cast<int32_t>(size + kHeaderSize));
        std::memcpy(m_Write, &size, sizeof(size));
        std::memcpy(m_Write + 4, &code, sizeof(code));
        void* payload = m_Write + kHeaderSize;
        m_Write += kHeaderSize + size;
        ++m_Count;
        return payload;
    }
    // Calls every record's function in order, then empties the queue,
    // keeping its block; the number of commands run.
    int32_t Execute();
    // Forgets the records without running them.
    void Clear();

    // Enlarges the block so that at least `needed` more bytes fit: the larger
    // of 1.3 times the capacity and the capacity plus ten times the need.
    void GrowBuffer(int32_t needed);

    int32_t GetCount() const { return m_Count; }
    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetUsedBytes() const { return static_cast<int32_t>(m_Write - m_Start); }
    const uint8_t* GetStart() const { return m_Start; }

    // Swaps the contents (blocks, positions, counts) of two queues.
    void Swap(RenderCommandQueue& other);

    // The header holds a function as a 32-bit distance from a function of
    // this module: every command function lies in the same program image.
    static bool EncodeFunction(CommandFunction function, int32_t& code)
    {
        const intptr_t distance =
            reinterpret_cast<intptr_t>(function) - reinterpret_cast<intptr_t>(&FunctionAnchor);
        if (distance < std::numeric_limits<int32_t>::min() || distance > std::numeric_limits<int32_t>::max())
            return false;
        code = static_cast<int32_t>(distance);
        return true;
    }
    static CommandFunction DecodeFunction(int32_t code)
    {
        return reinterpret_cast<CommandFunction>(reinterpret_cast<intptr_t>(&FunctionAnchor) + code);
    }

private:
    static constexpr size_t kMaxPayloadSize = static_cast<size_t>(std::numeric_limits<int32_t>::max() / 16);

    // The point every recorded function is measured from; it does nothing.
    static void FunctionAnchor(void* payload);

    int32_t m_Count;
    uint8_t* m_Start;
    uint8_t* m_Write;
    int32_t m_Capacity;
};

} // namespace qf::prism
