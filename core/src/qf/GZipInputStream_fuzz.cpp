// Feeds arbitrary bytes to the gzip reader as a member held in memory and
// reads everything it gives, in the engine's buffer size and in tiny reads.
#include "qf/GZipInputStream.h"
#include "qf/MemoryInputStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        qf::MemoryInputStream source(data, uint32_t(size));
        qf::GZipInputStream stream(source, 4096);
        stream.Read();
        stream.HadError();
    }
    {
        // A one-byte buffer makes zlib stop at every byte of its input.
        qf::MemoryInputStream source(data, uint32_t(size));
        qf::GZipInputStream stream(source, 1);
        uint8_t piece[3];
        while (stream.Read(piece, int(sizeof(piece))) > 0) {
        }
    }
    return 0;
}
