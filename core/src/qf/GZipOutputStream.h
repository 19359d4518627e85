// Writes data to another stream as one gzip member (RFC 1952), deflating it
// with zlib as it is written.
#pragma once

#include "qf/IOutputStream.h"

#include <cstdint>

struct z_stream_s;

namespace qf {

class GZipOutputStream : public IOutputStream {
public:
    // Writes to `target` (which must outlive this stream) in pieces of at most
    // `bufferSize` bytes; the engine uses 4,096. The member has the default
    // gzip header: no name, no comment, no time stamp.
    GZipOutputStream(IOutputStream& target, int bufferSize);
    // Finishes the member as Flush() does; the target is neither closed nor
    // deleted.
    ~GZipOutputStream() override;
    GZipOutputStream(const GZipOutputStream&) = delete;
    GZipOutputStream& operator=(const GZipOutputStream&) = delete;

    // Compresses `count` bytes. Returns the number of compressed bytes the
    // target accepted during this call (often 0, since deflate holds data
    // back), not `count`. Once the member is finished, writes add nothing.
    int Write(const void* bytes, int count) override;
    // Finishes the member: writes what deflate holds and the trailer (CRC-32
    // and length). Later calls write nothing. The target is not flushed.
    void Flush() override;
    // Flush(), then Close() of the target.
    void Close() override;
    bool IsClosed() const override;
    // The stream cannot tell: -1.
    int GetPosition() const override;
    // Seeking is not supported and does nothing.
    void SetPosition(int offset, SeekOffset mode) override;
    // A compression error, a short write to the target, or the target's own
    // error: true when the member on the target is not whole.
    bool HadError() const override;

private:
    // Runs deflate steps with `flush` until it needs more input (or, when
    // finishing, until the member ends), writing each step's output.
    int Deflate(int flush);

    IOutputStream& m_Target;
    z_stream_s* m_Stream;
    uint8_t* m_Buffer;
    uint32_t m_BufferSize;
    bool m_Finished;
    bool m_HadError;
};

} // namespace qf
