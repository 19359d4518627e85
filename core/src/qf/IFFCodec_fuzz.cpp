// Feeds arbitrary bytes to the chunk reader, both from memory and from a
// stream that cannot tell its size, and walks whatever tree loads: sizes,
// children by index and name, properties and data streams.
#include "qf/IFFChunk.h"
#include "qf/IFFCodec.h"
#include "qf/MemoryInputStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Hides the size and position, as a pipe or a decoder would.
class UnsizedStream : public qf::IInputStream {
public:
    UnsizedStream(const uint8_t* data, size_t size) : m_Inner(data, uint32_t(size)) {}
    using qf::IInputStream::Read;
    int GetSize() const override { return -1; }
    int Read(void* buffer, int count) override { return m_Inner.Read(buffer, count); }
    int GetPosition() const override { return -1; }
    void SetPosition(int, SeekOffset) override {}

private:
    qf::MemoryInputStream m_Inner;
};

volatile uint64_t g_Sink;

void Walk(const qf::IFFChunk& chunk, int depth)
{
    if (depth > qf::IFFChunk::kMaxDepth + 1)
        std::abort();
    g_Sink = g_Sink + chunk.GetChunkSize() + chunk.GetSize();
    if (const uint8_t* data = chunk.GetChunkData())
        g_Sink = g_Sink + data[0] + data[chunk.GetSize() - 1];
    if (std::unique_ptr<qf::IInputStream> stream = chunk.GetDataStream())
        g_Sink = g_Sink + stream->Read().size();
    chunk.GetNamedChild(L"DATA");
    chunk.GetNamedProperty(chunk.GetName(), L"FORM", true);
    if (chunk.GetChild(chunk.GetChildCount()))
        std::abort();
    for (int i = 0; i < chunk.GetChildCount(); ++i) {
        const std::shared_ptr<qf::IFFChunk> child = chunk.GetChild(i);
        if (!child || child->GetParent() != &chunk || child->GetKind() == qf::IFFChunk::KIND_FILLER)
            std::abort();
        Walk(*child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t s_Empty = 0;
    if (!data)
        data = &s_Empty;
    const std::shared_ptr<qf::IFFChunk> sized =
        qf::IFFCodec::Load(std::make_unique<qf::MemoryInputStream>(data, uint32_t(size)));
    const std::shared_ptr<qf::IFFChunk> unsized = qf::IFFCodec::Load(std::make_unique<UnsizedStream>(data, size));
    // Knowing the size only refuses earlier; it never changes the verdict.
    if (bool(sized) != bool(unsized))
        std::abort();
    if (sized)
        Walk(*sized, 0);
    return 0;
}
