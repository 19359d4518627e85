// Inflates one gzip member through zlib, with zlib's memory taken from the
// engine's allocation hooks. Every way the data can prove damaged or cut short
// stops reading and is remembered for HadError().
#include "qf/GZipInputStream.h"

#include "qf/Memory.h"
#include "qf/ZlibAllocator.h"

#include <zlib.h>

#include <cstring>

namespace qf {

namespace {

// zlib's window bits with 16 added: the gzip wrapper only.
constexpr int kGZipWindowBits = 15 + 16;

} // namespace

GZipInputStream::GZipInputStream(IInputStream& source, int bufferSize)
    : m_Source(source),
      m_Stream(nullptr),
      m_Buffer(nullptr),
      m_BufferSize(bufferSize > 0 ? uint32_t(bufferSize) : 0),
      m_SourceEnded(false),
      m_Finished(false),
      m_HadError(true)
{
    if (m_BufferSize == 0)
        return;
    m_Buffer = static_cast<uint8_t*>(Alloc(m_BufferSize, "GZipInputStream", nullptr, __FILE__, __LINE__));
    z_stream* stream = static_cast<z_stream*>(Alloc(sizeof(z_stream), "zlib", nullptr, __FILE__, __LINE__));
    if (!m_Buffer || !stream) {
        Dealloc(stream);
        return;
    }
    std::memset(stream, 0, sizeof(z_stream));
    stream->zalloc = &ZlibAllocator::Allocate;
    stream->zfree = &ZlibAllocator::Free;
    // A failed initialisation leaves nothing to end.
    if (inflateInit2(stream, kGZipWindowBits) != Z_OK) {
        Dealloc(stream);
        return;
    }
    m_Stream = stream;
    m_HadError = false;
}

GZipInputStream::~GZipInputStream()
{
    if (m_Stream)
        inflateEnd(m_Stream);
    Dealloc(m_Stream);
    Dealloc(m_Buffer);
}

int GZipInputStream::Read(void* buffer, int count)
{
    if (m_Finished || m_HadError || count <= 0 || !buffer)
        return 0;
    m_Stream->next_out = static_cast<Bytef*>(buffer);
    m_Stream->avail_out = uInt(count);
    while (m_Stream->avail_out > 0) {
        if (m_Stream->avail_in == 0 && !m_SourceEnded) {
            const int received = m_Source.Read(m_Buffer, int(m_BufferSize));
            if (received > 0) {
                m_Stream->next_in = m_Buffer;
                m_Stream->avail_in = uInt(received);
            } else {
                m_SourceEnded = true;
            }
        }
        const int result = inflate(m_Stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            m_Finished = true;
            break;
        }
        if (result != Z_OK) {
            // Z_BUF_ERROR with output space left means no input is left
            // either: the source ended inside the member. Every other code is
            // damaged data or exhausted memory.
            m_HadError = true;
            break;
        }
    }
    return count - int(m_Stream->avail_out);
}

int GZipInputStream::GetSize() const
{
    return -1;
}

int GZipInputStream::GetPosition() const
{
    return -1;
}

void GZipInputStream::SetPosition(int, SeekOffset)
{
}

bool GZipInputStream::HadError() const
{
    return m_HadError;
}

} // namespace qf
