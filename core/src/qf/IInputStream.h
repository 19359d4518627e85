// The engine's byte input interface: every file, archive entry, memory block
// and decoder is read through it.
#pragma once

#include "qf/String.h"
#include "qf/vnstl.h"

#include <cstdint>

namespace qf {

using ByteVector = vnstl::vector<uint8_t>;

class IInputStream {
public:
    // The values are the C library's fseek modes and are passed on unchanged.
    enum SeekOffset { SeekStart = 0, SeekCurrent = 1, SeekEnd = 2 };

    virtual ~IInputStream() = default;

    // Total size in bytes, -1 when the stream cannot tell.
    virtual int GetSize() const = 0;
    // Copies up to `count` bytes and returns how many arrived; 0 at the end.
    virtual int Read(void* buffer, int count) = 0;
    // Everything from the current position to the end.
    virtual ByteVector Read();
    virtual void Read(ByteVector& bytes);
    // The position, -1 when the stream cannot tell.
    virtual int GetPosition() const = 0;
    virtual void SetPosition(int offset, SeekOffset mode) = 0;
    // Zero-copy read: the next `count` bytes inside the stream's own memory,
    // after which the position has moved past them; null when the stream
    // cannot lend its memory.
    virtual const uint8_t* Commit(unsigned count);
    // Base64 text of the MD5 digest of the whole stream; leaves the stream at
    // its start.
    virtual CString GetMD5();

protected:
    IInputStream() = default;
    IInputStream(const IInputStream&) = default;
    IInputStream& operator=(const IInputStream&) = default;
};

} // namespace qf
