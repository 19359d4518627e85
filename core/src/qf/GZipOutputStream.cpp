// Deflates into one gzip member through zlib, with zlib's memory taken from
// the engine's allocation hooks. Each deflate step's output goes to the
// target at once; nothing is kept back between calls but deflate's own state.
#include "qf/GZipOutputStream.h"

#include "qf/Memory.h"
#include "qf/ZlibAllocator.h"

#include <zlib.h>

#include <cstring>

namespace qf {

namespace {

// zlib's window bits with 16 added: the gzip wrapper.
constexpr int kGZipDeflateWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;

} // namespace

GZipOutputStream::GZipOutputStream(IOutputStream& target, int bufferSize)
    : m_Target(target),
      m_Stream(nullptr),
      m_Buffer(nullptr),
      m_BufferSize(bufferSize > 0 ? uint32_t(bufferSize) : 0),
      m_Finished(false),
      m_HadError(true)
{
    if (m_BufferSize == 0)
        return;
    m_Buffer = static_cast<uint8_t*>(Alloc(m_BufferSize, "GZipOutputStream", nullptr, __FILE__, __LINE__));
    z_stream* stream = static_cast<z_stream*>(Alloc(sizeof(z_stream), "zlib", nullptr, __FILE__, __LINE__));
    if (!m_Buffer || !stream) {
        Dealloc(stream);
        return;
    }
    std::memset(stream, 0, sizeof(z_stream));
    stream->zalloc = &ZlibAllocator::Allocate;
    stream->zfree = &ZlibAllocator::Free;
    // A failed initialisation leaves nothing to end.
    if (deflateInit2(stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGZipDeflateWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        Dealloc(stream);
        return;
    }
    m_Stream = stream;
    m_HadError = false;
}

GZipOutputStream::~GZipOutputStream()
{
    Flush();
    if (m_Stream)
        deflateEnd(m_Stream);
    Dealloc(m_Stream);
    Dealloc(m_Buffer);
}

int GZipOutputStream::Write(const void* bytes, int count)
{
    if (!m_Stream || m_Finished || count <= 0 || !bytes)
        return 0;
    // zlib does not write through next_in; the cast only meets its old
    // interface.
    m_Stream->next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    m_Stream->avail_in = uInt(count);
    const int written = Deflate(Z_NO_FLUSH);
    // Input that deflate did not take (after an error) must not be read later.
    m_Stream->next_in = Z_NULL;
    m_Stream->avail_in = 0;
    return written;
}

void GZipOutputStream::Flush()
{
    if (!m_Stream || m_Finished)
        return;
    m_Stream->next_in = Z_NULL;
    m_Stream->avail_in = 0;
    Deflate(Z_FINISH);
    // Finished either way: after an error no complete member can follow.
    m_Finished = true;
}

int GZipOutputStream::Deflate(int flush)
{
    int written = 0;
    for (;;) {
        m_Stream->next_out = m_Buffer;
        m_Stream->avail_out = m_BufferSize;
        const int result = deflate(m_Stream, flush);
        // Z_BUF_ERROR only says that this step could make no progress.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            m_HadError = true;
            return written;
        }
        const int produced = int(m_BufferSize - m_Stream->avail_out);
        if (produced > 0) {
            const int accepted = m_Target.Write(m_Buffer, produced);
            if (accepted > 0)
                written += accepted;
            if (accepted != produced) {
                // The member on the target now has a hole; nothing written
                // after it could be read back.
                m_HadError = true;
                return written;
            }
        }
        if (result == Z_STREAM_END)
            return written;
        // A step that left output space has taken all the input it was
        // given (and, when finishing, would have ended the member).
        if (m_Stream->avail_out != 0 && flush != Z_FINISH)
            return written;
        if (m_Stream->avail_out != 0 && result == Z_BUF_ERROR) {
            m_HadError = true;
            return written;
        }
    }
}

void GZipOutputStream::Close()
{
    Flush();
    m_Target.Close();
}

bool GZipOutputStream::IsClosed() const
{
    return m_Target.IsClosed();
}

int GZipOutputStream::GetPosition() const
{
    return -1;
}

void GZipOutputStream::SetPosition(int, SeekOffset)
{
}

bool GZipOutputStream::HadError() const
{
    return m_HadError || m_Target.HadError();
}

} // namespace qf
