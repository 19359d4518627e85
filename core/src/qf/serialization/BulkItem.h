// An opaque block of bytes stored beside a database's objects: either a view
// of its bytes in a loaded image (kept alive by a reference to that image) or
// a shared in-memory buffer.
#pragma once

#include "qf/MemoryBuffer.h"
#include "qf/MemoryMap.h"
#include "qf/RefCounted.h"

#include <cstddef>
#include <cstdint>

namespace qf::serialization {

class BulkItem {
public:
    // No view, an empty buffer.
    BulkItem();
    // An owned buffer of `size` zero bytes.
    explicit BulkItem(size_t size);

    BulkItem(const BulkItem& other) = default;
    // Takes the other item's view and image reference and shares its buffer.
    BulkItem& operator=(const BulkItem& other) = default;

    // True while the item views bytes of an image.
    bool IsView() const { return bool(m_Image); }
    unsigned GetSize() const;
    const uint8_t* GetConstData() const;
    // Null while viewing (viewed bytes are read-only) or for an empty buffer.
    uint8_t* GetData() const;
    // The shared buffer (empty while viewing).
    const MemoryBuffer& GetBuffer() const { return m_Buffer; }

    // Empties the buffer and drops the view and the image reference.
    void Clear();
    // Shares `buffer`; drops the view.
    void SetData(const MemoryBuffer& buffer);
    // Views `size` bytes at `bytes`, which lie inside `image`.
    void SetData(const uint8_t* bytes, unsigned size, MemoryMap* image);

private:
    const uint8_t* m_ViewBytes;
    unsigned m_ViewSize;
    MemoryBuffer m_Buffer;
    Ref<MemoryMap> m_Image;
};

} // namespace qf::serialization
