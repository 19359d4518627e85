// Feeds arbitrary bytes to the chunked object reader, as they are and with
// the master header's checksums made to match (so that mutations reach the
// tables behind them), and reads every loaded object through every getter
// with the file's own strings as field and type names.
#include "qf/IFFChunk.h"
#include "qf/IFFCodec.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Checksum.h"
#include "qf/serialization/DeserializationEngine.h"
#include "qf/serialization/Deserializer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The replay program compiles every fuzz source into one unit: the helpers
// and the namespace they use stay in a namespace of this target's own.
namespace deserialization_fuzz {
namespace {

using namespace qf::serialization_old;

volatile uint32_t g_Sink;

// A number's share of the sink; converting a value outside uint32_t's range
// (or not a number) to it directly is undefined.
uint32_t SinkOf(float value)
{
    return value > -1.0f && value < 4294967296.0f ? uint32_t(value) : 0u;
}

uint32_t BigEndian(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The same bytes with the "MSTR" checksums of the top FORM's data chunks
// recomputed; unchanged when the layout cannot be followed.
std::vector<uint8_t> WithMatchingChecksums(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (size < 8 || std::memcmp(data, "FORM", 4) != 0)
        return bytes;
    const size_t end = size - 8 < BigEndian(data + 4) ? size : 8 + size_t(BigEndian(data + 4));
    const char* order[] = {"STRT", "HEDR", "ROOT", "RLC0", "DATA"};
    uint32_t sums[5] = {};
    size_t master = 0;
    for (size_t at = 8; at + 8 <= end;) {
        const uint32_t length = BigEndian(&bytes[at + 4]);
        if (length > end - at - 8)
            break;
        for (int i = 0; i < 5; ++i)
            if (std::memcmp(&bytes[at], order[i], 4) == 0 && !sums[i])
                sums[i] = qf::serialization::binary::Checksum::Of(&bytes[at + 8], ptrdiff_t(length));
        if (std::memcmp(&bytes[at], "MSTR", 4) == 0 && length >= 28 && !master)
            master = at + 8;
        at += 8 + size_t(length) + (length & 1);
    }
    if (master)
        for (int i = 0; i < 5; ++i)
            std::memcpy(&bytes[master + 8 + 4 * i], &sums[i], 4);
    return bytes;
}

void ReadObject(const Deserializer& object, DeserializationEngine& engine)
{
    const uint32_t names = engine.GetStringCount() < 48 ? engine.GetStringCount() : 48;
    g_Sink = g_Sink + uint32_t(object.GetTypeName().size());
    for (uint32_t n = 0; n < names; ++n) {
        const qf::String& name = *engine.GetString(n);
        g_Sink = g_Sink + uint32_t(object.GetInt(name, 1)) + object.GetUnsignedInt(name) +
                 object.GetUnsignedShort(name) + object.GetBoolean(name) + SinkOf(object.GetFloat(name, 2.0f)) +
                 uint32_t(object.GetString(name).size());
        for (uint32_t kind : {0u, 3u, 4u, 102u}) {
            const DeserializedArrayData array = object.GetArrayData(true, name, kind, 0);
            if (array.m_Elements.size() != size_t(array.m_Count) * array.m_ElementSize)
                std::abort();
            std::vector<uint8_t> copy(64);
            if (array.m_ElementSize > 0 && array.m_ElementSize <= 64)
                object.ReadArrayData(array, copy.data(), 64 / array.m_ElementSize);
        }
        for (const Deserializer& element : object.GetStructArray(name))
            g_Sink = g_Sink + element.GetUnsignedInt(name);
        object.GetStructArrayWithType(name, object.GetTypeName());
    }
}

void Exercise(const uint8_t* data, size_t size)
{
    const std::shared_ptr<qf::IFFChunk> tree =
        qf::IFFCodec::Load(std::make_unique<qf::MemoryInputStream>(data, uint32_t(size)));
    const std::shared_ptr<DeserializationEngine> engine = DeserializationEngine::Create(tree);
    if (!engine)
        return;
    ReadObject(engine->GetRoot(), *engine);
    const uint32_t objects = engine->GetObjectCount() < 32 ? engine->GetObjectCount() : 32;
    for (uint32_t id = 0; id <= objects + 1; ++id)
        ReadObject(engine->GetDeserializerWithID(id), *engine);
}

} // namespace
} // namespace deserialization_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace deserialization_fuzz;
    static const uint8_t s_Empty = 0;
    if (!data)
        data = &s_Empty;
    Exercise(data, size);
    const std::vector<uint8_t> repaired = WithMatchingChecksums(data, size);
    if (size > 0 && std::memcmp(repaired.data(), data, size) != 0)
        Exercise(repaired.data(), repaired.size());
    return 0;
}
