// A memory input stream that keeps its own copy of the bytes, so it can be
// handed out without a separate owner (an unpacked archive entry, say).
#pragma once

#include "qf/MemoryInputStream.h"

namespace qf {

class ArrayInputStream : public MemoryInputStream {
public:
    explicit ArrayInputStream(const ByteVector& bytes);
    // Takes the bytes over without copying them.
    explicit ArrayInputStream(ByteVector&& bytes);
    ArrayInputStream(const ArrayInputStream&) = delete;
    ArrayInputStream& operator=(const ArrayInputStream&) = delete;

private:
    ByteVector m_Bytes;
};

} // namespace qf
