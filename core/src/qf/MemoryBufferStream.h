// Reads and writes the bytes of a shared memory buffer at one common position;
// writing past the end grows the buffer.
#pragma once

#include "qf/IInputStream.h"
#include "qf/IOutputStream.h"
#include "qf/MemoryBuffer.h"

namespace qf {

class MemoryBufferStream : public virtual IInputStream, public virtual IOutputStream {
public:
    // Shares the caller's bytes: what the stream writes, the caller sees.
    explicit MemoryBufferStream(const MemoryBuffer& buffer);

    using IInputStream::Read;

    int GetSize() const override;
    int Read(void* buffer, int count) override;
    int Write(const void* bytes, int count) override;
    int GetPosition() const override;
    // Both interfaces move the same position, never clamped.
    void SetPosition(int offset, IInputStream::SeekOffset mode) override;
    void SetPosition(int offset, IOutputStream::SeekOffset mode) override;

    void Flush() override;
    void Close() override;
    bool IsClosed() const override;
    bool HadError() const override;

private:
    void Seek(int offset, int mode);

    MemoryBuffer m_Buffer;
    int m_Position;
    bool m_Closed;
};

} // namespace qf
