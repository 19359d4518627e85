// Reads the data of one gzip member (RFC 1952) from another stream, inflating
// it with zlib as it is read.
#pragma once

#include "qf/IInputStream.h"

#include <cstdint>

struct z_stream_s;

namespace qf {

class GZipInputStream : public IInputStream {
public:
    // Reads `source` (which must outlive this stream) in reads of `bufferSize`
    // bytes; the engine uses 4,096. Only the gzip wrapper is accepted.
    GZipInputStream(IInputStream& source, int bufferSize);
    // Leaves the source where decompression stopped.
    ~GZipInputStream() override;
    GZipInputStream(const GZipInputStream&) = delete;
    GZipInputStream& operator=(const GZipInputStream&) = delete;

    using IInputStream::Read;

    // Inflated bytes. At the end of the first member, and after damaged or cut
    // input, reads return 0; data after the first member is never read.
    int Read(void* buffer, int count) override;
    // The stream cannot tell: -1.
    int GetSize() const override;
    int GetPosition() const override;
    // Seeking is not supported and does nothing.
    void SetPosition(int offset, SeekOffset mode) override;

    // True once the data proved damaged (a zlib error, a checksum or length in
    // the trailer that does not match) or the source ended before the member's
    // trailer. What was read before still stands, so readers that need the
    // whole member ask this after reading to the end.
    bool HadError() const;

private:
    IInputStream& m_Source;
    // Null when the stream could not be set up (then HadError() is true).
    z_stream_s* m_Stream;
    uint8_t* m_Buffer;
    uint32_t m_BufferSize;
    bool m_SourceEnded;
    bool m_Finished;
    bool m_HadError;
};

} // namespace qf
