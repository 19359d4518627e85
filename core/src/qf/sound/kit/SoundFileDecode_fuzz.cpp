// Feeds arbitrary bytes to the sample decoder, whole and as a stream read in
// small pieces to its end.
#include "qf/sound/kit/SampleDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::sound::kit::DecodedSample sample;
    qf::sound::kit::DecodeSample(data, size, sample);
    std::unique_ptr<qf::sound::kit::SampleStream> stream =
        qf::sound::kit::SampleStream::Open(std::vector<uint8_t>(data, data + size));
    if (stream) {
        int16_t piece[257 * qf::sound::kit::kMaxSampleChannels];
        int reads = 0;
        while (stream->Read(piece, 257) > 0 && ++reads < 4096) {
        }
    }
    return 0;
}
