// A growable byte vector shared by all copies of its handle; the last copy
// frees it. Collects output in memory (saves, downloads) and carries blobs.
#pragma once

#include "qf/IInputStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qf {

class MemoryBuffer {
public:
    // A new, empty vector of its own.
    MemoryBuffer();
    // A new vector holding a copy of `size` bytes.
    MemoryBuffer(const void* bytes, size_t size);

    // The shared vector itself; changes are seen by every copy.
    ByteVector& GetVector() const { return *m_Bytes; }
    uint8_t* GetData() const { return m_Bytes->data(); }
    size_t GetSize() const { return m_Bytes->size(); }
    bool IsEmpty() const { return m_Bytes->empty(); }

    // Grows with zero bytes or cuts back.
    void Resize(size_t size);
    void Append(const void* bytes, size_t size);
    void Clear();

private:
    std::shared_ptr<ByteVector> m_Bytes;
};

} // namespace qf
