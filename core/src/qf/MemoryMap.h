// A counted view of a file's bytes in memory. Readers (the object database)
// use the bytes in place and may patch them; the file never sees the patches.
#pragma once

#include "qf/RefCounted.h"

#include <cstdint>

namespace qf {

class MemoryMap : public RefCounted {
public:
    MemoryMap();
    MemoryMap(const uint8_t* address, int32_t length);

    // True: the bytes are a mapping of a file, not memory the owner allocated.
    virtual bool IsMapped() const;

    const uint8_t* GetAddress() const { return m_Address; }
    int32_t GetLength() const { return m_Length; }
    void Set(const uint8_t* address, int32_t length);

private:
    const uint8_t* m_Address;
    int32_t m_Length;
};

} // namespace qf
