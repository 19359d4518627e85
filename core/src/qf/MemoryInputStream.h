// An input stream over bytes that someone else owns: a memory block, a
// memory-mapped file or a chunk of a loaded file.
#pragma once

#include "qf/IInputStream.h"

#include <cstdint>

namespace qf {

class MemoryMap;

class MemoryInputStream : public IInputStream {
public:
    // The bytes must outlive the stream.
    MemoryInputStream(const void* bytes, uint32_t size);
    // Views the map's bytes; the map must outlive the stream.
    explicit MemoryInputStream(const MemoryMap& map);

    using IInputStream::Read;

    int GetSize() const override;
    int Read(void* buffer, int count) override;
    int GetPosition() const override;
    // Absolute and end-relative moves are taken as given; a relative move that
    // ends outside [0, size] lands on the size.
    void SetPosition(int offset, SeekOffset mode) override;
    const uint8_t* Commit(unsigned count) override;

    virtual const uint8_t* GetBuffer() const;
    // The current byte; null while the position lies outside the bytes.
    virtual const uint8_t* GetReadPointer() const;
    // Views new bytes from position 0 (size 0 for null bytes).
    virtual void SetBuffer(const void* bytes, uint32_t size);

private:
    const uint8_t* m_Buffer;
    uint32_t m_Size;
    int m_Position;
};

} // namespace qf
