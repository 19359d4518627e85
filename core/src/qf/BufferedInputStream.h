// Serves small reads from a buffer refilled in large reads of its source, for
// readers that take a stream apart a few bytes at a time.
#pragma once

#include "qf/IInputStream.h"

#include <memory>

namespace qf {

class BufferedInputStream : public IInputStream {
public:
    // Takes the source over; the engine uses a 4,096-byte buffer.
    BufferedInputStream(std::unique_ptr<IInputStream> source, int bufferSize);
    BufferedInputStream(const BufferedInputStream&) = delete;
    BufferedInputStream& operator=(const BufferedInputStream&) = delete;

    using IInputStream::Read;

    int GetSize() const override;
    int Read(void* buffer, int count) override;
    int GetPosition() const override;
    void SetPosition(int offset, SeekOffset mode) override;
    const uint8_t* Commit(unsigned count) override;

private:
    void DropBuffer();

    std::unique_ptr<IInputStream> m_Source;
    ByteVector m_Buffer;
    int m_ReadIndex;
    int m_FillCount;
    // The source position of the buffer's first byte.
    int m_BufferPosition;
};

} // namespace qf
