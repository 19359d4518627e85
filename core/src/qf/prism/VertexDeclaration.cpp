// Vertex streams, interned declarations and the conversion of vertex
// attributes between element types and packings.
#include "qf/prism/VertexDeclaration.h"

#include "qf/prism/PrismLog.h"
#include "qf/prism/PrismFields.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/reflect/Value.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace qf::prism {

namespace {

// Each field is tied to its stored name and to its byte offset in VertexStream, so a renamed or
// added member has to be changed here too. The offsets are measured on a real instance, the probe.
reflect::Type* MakeVertexStreamType()
{
    using namespace serialization;
    auto* type = new reflect::Type("VertexStream", reflect::Value::GetStaticType(), nullptr);
    type->AddRef();
    const VertexStream probe;
    internal::AddEnumField(*type, "m_Usage", "usage", VertexStreamUsage::GetEnum(),
                           internal::OffsetOf(probe, &VertexStream::m_Usage));
    internal::AddStoredField<int>(*type, "m_Index", "index", TYPE_INT32, internal::OffsetOf(probe, &VertexStream::m_Index));
    internal::AddEnumField(*type, "m_ElementType", "element_type", VertexStreamElementType::GetEnum(),
                           internal::OffsetOf(probe, &VertexStream::m_ElementType));
    internal::AddStoredField<int>(*type, "m_ElementCount", "element_count", TYPE_INT32,
                                  internal::OffsetOf(probe, &VertexStream::m_ElementCount));
    internal::AddStoredField<int>(*type, "m_ScaleBiasIndex", "scale_bias_index", TYPE_INT32,
                                  internal::OffsetOf(probe, &VertexStream::m_ScaleBiasIndex));
    // A stored offset is read into the stream, but VertexDeclaration::Get replaces it with one
    // computed by ComputeLayout.
    internal::AddStoredField<int>(*type, "m_Offset", "offset", TYPE_INT32,
                                  internal::OffsetOf(probe, &VertexStream::m_Offset));
    return type;
}

// Reading gives the interned declaration and not a new object, so two stored objects with equal
// layouts share one pointer. The temporary streams may be freed on return because Get works on its
// own copy. The variant is 0 for everything read this way.
Ref<reflect::Object> DeserializeVertexDeclaration(reflect::DeserializationContext& context,
                                                  const serialization::Object& stored)
{
    std::unique_ptr<VertexStream[]> streams;
    int count = 0;
    if (!ReadVertexStreams(context, stored, streams, count))
        return nullptr;
    return Ref<reflect::Object>(VertexDeclaration::Get(streams.get(), count, 0));
}

reflect::Type* MakeVertexDeclarationType()
{
    auto* type = new reflect::Type("VertexDeclaration", reflect::Object::GetStaticType(), &Constructor_VertexDeclaration);
    type->AddRef();
    type->SetDeserializer(&DeserializeVertexDeclaration);
    return type;
}

// constinit sets the slots up at compile time, so they are ready before the register nodes below,
// or any other dynamic initialiser, run.
constinit reflect::internal::StaticTypeSlot s_VertexStreamType(&MakeVertexStreamType);
constinit reflect::internal::StaticTypeSlot s_VertexDeclarationType(&MakeVertexDeclarationType);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_VertexStream(&InitType_VertexStream,
                                                                            &ShutdownType_VertexStream);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_VertexDeclaration(&InitType_VertexDeclaration,
                                                                                 &ShutdownType_VertexDeclaration);

// 32-bit FNV-1 over every byte of the key: keys hold zero bytes.
struct KeyHash {
    size_t operator()(const std::string& key) const
    {
        // The multiplication comes before the xor. Bytes are sign extended, so 0x80 is mixed in as
        // 0xFFFFFF80 and also flips the upper 24 bits.
        uint32_t hash = 2166136261u;
        for (char byte : key)
            hash = (hash * 16777619u) ^ uint32_t(int32_t(static_cast<signed char>(byte)));
        return hash;
    }
};

using DeclarationMap = std::unordered_map<std::string, Ref<VertexDeclaration>, KeyHash>;

// Declarations live for the whole run; never destroyed, so that a
// declaration outlives every buffer that points at it, even at exit.
DeclarationMap& GetLayoutMap()
{
    static DeclarationMap* const s_Map = new DeclarationMap;
    return *s_Map;
}

// Keys here come from GetExactCode and include offsets and stride, which the keys of the layout
// map leave out.
DeclarationMap& GetExactMap()
{
    static DeclarationMap* const s_Map = new DeclarationMap;
    return *s_Map;
}

// Size 0 marks an unknown type. IsValidStream and ConvertArray use it as their test for one, so a
// new element type must be added here first.
int32_t ElementSize(int32_t type)
{
    switch (type) {
    case VertexStreamElementType::S8:
    case VertexStreamElementType::U8:
        return 1;
    case VertexStreamElementType::S16:
    case VertexStreamElementType::U16:
        return 2;
    case VertexStreamElementType::S32:
    case VertexStreamElementType::F32:
        return 4;
    default:
        return 0;
    }
}

// A stream whose fields fit its key and a GL attribute: a usage and an
// index of four bits each, a known element type, one to four components and
// a packing of none, normalised or a scale/bias entry.
bool IsValidStream(const VertexStream& stream)
{
    // The limits keep each field inside its four bits of StreamCode; a larger value would spill
    // into its neighbour and two layouts could share a key. The offset is not checked, since Get
    // computes it afresh.
    return stream.m_Usage >= VertexStreamUsage::Position && stream.m_Usage <= VertexStreamUsage::Color &&
           stream.m_Index >= 0 && stream.m_Index <= 15 && ElementSize(stream.m_ElementType) > 0 &&
           stream.m_ElementCount >= 1 && stream.m_ElementCount <= 4 &&
           stream.m_ScaleBiasIndex >= VertexStreamPackingMode::None;
}

// Lowest byte first, whatever the byte order of the machine: 0x12345678 is appended as 78 56 34
// 12.
void AppendWord(std::string& key, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        key.push_back(static_cast<char>((word >> shift) & 0xFF));
}

// Four bits each for usage, index, element type and component count, from the lowest up. Index 1
// with three components adds 0x10 and 0x3000. Bits 16 and above stay free for the packing and
// offset that callers add, so the fields must have passed IsValidStream.
uint32_t StreamCode(const VertexStream& stream)
{
    return uint32_t(stream.m_Usage) | uint32_t(stream.m_Index) << 4 | uint32_t(stream.m_ElementType) << 8 |
           uint32_t(stream.m_ElementCount) << 12;
}

// Wider types are copied out with memcpy because an attribute may start at any byte address, where
// a direct read through a cast pointer could be misaligned.
float ReadComponent(const char* at, VertexStreamElementType::Type type)
{
    switch (type) {
    case VertexStreamElementType::S8:
        return float(*reinterpret_cast<const int8_t*>(at));
    case VertexStreamElementType::U8:
        return float(*reinterpret_cast<const uint8_t*>(at));
    case VertexStreamElementType::S16: {
        int16_t value;
        std::memcpy(&value, at, sizeof(value));
        return float(value);
    }
    case VertexStreamElementType::U16: {
        uint16_t value;
        std::memcpy(&value, at, sizeof(value));
        return float(value);
    }
    case VertexStreamElementType::S32: {
        // A float holds 24 significant bits, so large integers are rounded: 16777217 comes back as
        // 16777216.
        int32_t value;
        std::memcpy(&value, at, sizeof(value));
        return float(value);
    }
    case VertexStreamElementType::F32: {
        float value;
        std::memcpy(&value, at, sizeof(value));
        return value;
    }
    }
    return 0.0f;
}

// Gives the integer that stands for 1.0 when normalised. F32 gets 1, so normalising a float stream
// changes nothing.
float NormaliseScale(VertexStreamElementType::Type type)
{
    switch (type) {
    case VertexStreamElementType::S8:
        return 127.0f;
    case VertexStreamElementType::U8:
        return 255.0f;
    case VertexStreamElementType::S16:
        return 32767.0f;
    case VertexStreamElementType::U16:
        return 65535.0f;
    case VertexStreamElementType::S32:
        return 2147483647.0f;
    default:
        return 1.0f;
    }
}

template <class T>
void WriteClamped(char* at, float value)
{
    const float low = float(std::numeric_limits<T>::lowest());
    const float high = float(std::numeric_limits<T>::max());
    // NaN becomes 0 because converting it to an integer is undefined. Rounding comes before the
    // clamp: 300 is stored as 255 in a U8 and -200 as -128 in an S8. In the default rounding mode
    // halves go to the even neighbour, so 2.5 becomes 2.
    const T stored = std::isnan(value) ? T(0) : T(std::clamp(std::nearbyint(value), low, high));
    std::memcpy(at, &stored, sizeof(stored));
}

void WriteComponent(char* at, VertexStreamElementType::Type type, float value)
{
    switch (type) {
    case VertexStreamElementType::S8:
        WriteClamped<int8_t>(at, value);
        break;
    case VertexStreamElementType::U8:
        WriteClamped<uint8_t>(at, value);
        break;
    case VertexStreamElementType::S16:
        WriteClamped<int16_t>(at, value);
        break;
    case VertexStreamElementType::U16:
        WriteClamped<uint16_t>(at, value);
        break;
    case VertexStreamElementType::S32: {
        // Float cannot hold the 32-bit limits exactly; clamp in double.
        const double clamped = std::isnan(value) ? 0.0 : std::clamp(double(std::nearbyint(value)), -2147483648.0, 2147483647.0);
        // The upper limit as a float would be 2147483648, one more than an int32_t holds, and this
        // cast would then overflow.
        const int32_t stored = int32_t(clamped);
        std::memcpy(at, &stored, sizeof(stored));
        break;
    }
    // Floats are stored bit for bit, without rounding or clamping, so NaN and infinity pass
    // through.
    case VertexStreamElementType::F32:
        std::memcpy(at, &value, sizeof(value));
        break;
    }
}

} // namespace

// --- VertexStream -----------------------------------------------------------------

const reflect::Type* VertexStream::GetStaticType()
{
    return s_VertexStreamType.Get();
}

void InitType_VertexStream()
{
    s_VertexStreamType.Init();
}

void ShutdownType_VertexStream()
{
    s_VertexStreamType.Shutdown();
}

// --- VertexDeclaration ------------------------------------------------------------

VertexDeclaration::~VertexDeclaration() = default;

const reflect::Type* VertexDeclaration::GetType() const
{
    return GetStaticType();
}

const reflect::Type* VertexDeclaration::GetStaticType()
{
    return s_VertexDeclarationType.Get();
}

// Each stream starts on a multiple of four and the stride is rounded up the same way. Three U8
// components at offset 0 end at 3, two F32 then start at 4 and end at 12, and the stride is 12. A
// negative component count or an unknown type takes no room.
int32_t VertexDeclaration::ComputeLayout(VertexStream* streams, int count)
{
    int32_t offset = 0;
    for (int i = 0; i < count; ++i) {
        offset = (offset + 3) & ~3;
        streams[i].m_Offset = offset;
        offset += std::max(streams[i].m_ElementCount, 0) * ElementSize(streams[i].m_ElementType);
    }
    return (offset + 3) & ~3;
}

void VertexDeclaration::GetExactCode(std::string& key, const VertexStream* streams, int count, int stride,
                                     int streamCount, int variant)
{
    key.clear();
    key.push_back(static_cast<char>(count));
    key.push_back(static_cast<char>(streamCount & 0xFF));
    for (int i = 0; i < count; ++i) {
        const VertexStream& stream = streams[i];
        // Bits 16 to 23 hold the packing: 0 for none, 0x11 for normalised, and for a scale/bias
        // entry its index plus 2 in the high half with 2 in the low half. Entry 0 gives 0x22 and
        // entry 1 gives 0x32.
        uint32_t packing = 0;
        if (stream.m_ScaleBiasIndex == VertexStreamPackingMode::Normalize)
            packing = 0x11;
        else if (stream.m_ScaleBiasIndex >= 0)
            packing = uint32_t(stream.m_ScaleBiasIndex + 2) << 4 | 2;
        AppendWord(key, StreamCode(stream) | packing << 16 | uint32_t(stream.m_Offset) << 24);
    }
    AppendWord(key, uint32_t(stride));
    AppendWord(key, uint32_t(variant));
}

VertexDeclaration* VertexDeclaration::Get(const VertexStream* streams, int count, int variant)
{
    // The count is stored as one byte in both keys, hence the limit of 255. A null list is
    // accepted with a count of 0 and leads to an empty declaration.
    if (count < 0 || count > 255 || (count > 0 && streams == nullptr))
        return nullptr;
    for (int i = 0; i < count; ++i) {
        if (!IsValidStream(streams[i]))
            return nullptr;
    }
    // The caller's array stays untouched, since offsets, renumbering and sorting all happen in
    // this copy. At least one element is allocated, even for an empty list.
    std::unique_ptr<VertexStream[]> copies(new VertexStream[size_t(std::max(count, 1))]);
    std::copy(streams, streams + count, copies.get());
    // Offsets must be computed before the sort, because they describe the order in which the
    // caller packs the data. With Color given before Position, Color keeps offset 0 although
    // Position ends up first in the list.
    const int32_t stride = ComputeLayout(copies.get(), count);
    int scaleBiasCount = 0;
    // Scale/bias indices are also renumbered before the sort: 5, none, 2 becomes 0, none, 1. The
    // caller's entries must be supplied in that same order.
    for (int i = 0; i < count; ++i) {
        if (copies[i].m_ScaleBiasIndex >= 0)
            copies[i].m_ScaleBiasIndex = scaleBiasCount++;
    }
    // Sorting makes the key independent of the order given. A stable sort keeps streams of equal
    // usage and index in their given order, so the result is well defined.
    std::stable_sort(copies.get(), copies.get() + count);

    std::string layoutKey;
    layoutKey.reserve(size_t(1 + 4 * count + 4));
    layoutKey.push_back(static_cast<char>(count));
    for (int i = 0; i < count; ++i) {
        const int32_t packing = copies[i].m_ScaleBiasIndex;
        // Just the kind of packing enters this key, not the entry's index. Offsets are left out as
        // well, so the same streams in another order find the declaration made first.
        const uint32_t code = packing == VertexStreamPackingMode::None ? 0 : packing == VertexStreamPackingMode::Normalize ? 1 : 2;
        AppendWord(layoutKey, StreamCode(copies[i]) | code << 16);
    }
    AppendWord(layoutKey, uint32_t(variant));

    DeclarationMap& layouts = GetLayoutMap();
    auto found = layouts.find(layoutKey);
    // On a hit the new copies are dropped, and the caller gets the offsets of the first list. Code
    // that fills vertices should therefore take offsets from the returned declaration and not from
    // its own order.
    if (found != layouts.end())
        return found->second.get();

    Ref<VertexDeclaration> declaration(new VertexDeclaration());
    declaration->m_Streams = std::move(copies);
    declaration->m_StreamCount = count;
    declaration->m_Stride = stride;
    declaration->m_ScaleBiasCount = scaleBiasCount;
    declaration->m_Variant = variant;
    std::string exactKey;
    GetExactCode(exactKey, declaration->m_Streams.get(), count, stride, count, variant);
    // The maps hold counted references and are not destroyed, which keeps the raw pointer returned
    // below valid after the local reference ends.
    layouts[layoutKey] = declaration;
    GetExactMap()[exactKey] = declaration;
    return declaration.get();
}

// A linear search; of two streams with equal usage and index the first is returned, and null means
// the layout has no such attribute. The pointer leads into the declaration's own array.
const VertexStream* VertexDeclaration::GetStream(VertexStreamUsage::Type usage, int index) const
{
    for (int i = 0; i < m_StreamCount; ++i) {
        if (m_Streams[i].m_Usage == usage && m_Streams[i].m_Index == index)
            return &m_Streams[i];
    }
    return nullptr;
}

int VertexDeclaration::GetScaleBiasMaxIndex() const
{
    // None is -2 and normalised is -1, so neither can raise the start value, and -1 comes back
    // when no stream uses an entry.
    int highest = -1;
    for (int i = 0; i < m_StreamCount; ++i)
        highest = std::max(highest, m_Streams[i].m_ScaleBiasIndex);
    return highest;
}

size_t VertexDeclaration::GetInternedCount()
{
    return GetLayoutMap().size();
}

// An object made here is empty and is not entered in the maps, so comparing it by pointer says
// nothing about its layout.
Ref<reflect::Object> Constructor_VertexDeclaration(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new VertexDeclaration());
}

void InitType_VertexDeclaration()
{
    s_VertexDeclarationType.Init();
}

void ShutdownType_VertexDeclaration()
{
    s_VertexDeclarationType.Shutdown();
}

// On false the outputs may be partly filled, so a caller must check the result before using them.
// An empty list succeeds with a count of 0, and a size below zero is treated as empty.
bool ReadVertexStreams(reflect::DeserializationContext& context, const serialization::Object& stored,
                       std::unique_ptr<VertexStream[]>& streams, int& count)
{
    const serialization::Array array = stored.GetArray("streams");
    count = std::max(array.Size(), 0);
    // The same limit as in Get, tested before anything is allocated.
    if (count > 255)
        return false;
    streams.reset(new VertexStream[size_t(std::max(count, 1))]);
    for (int i = 0; i < count; ++i) {
        // The value wraps a pointer to the array element, so Deserialize fills the stream in
        // place.
        reflect::Value value{&streams[i]};
        if (!context.Deserialize(VertexStream::GetStaticType(), array.GetObject(i), &value))
            return false;
        // Get would refuse such a stream too, but with a plain null; checking here allows the log
        // to name its index.
        if (!IsValidStream(streams[i])) {
            info.GetStream() << "Vertex stream " << i << " of a declaration has fields no vertex can hold\n";
            return false;
        }
    }
    return true;
}

void ConvertArray(char* destination, const char* source, int destinationComponents, int sourceComponents,
                  unsigned long destinationStride, unsigned long sourceStride,
                  const ScaleBiasEntry* destinationScaleBias, const ScaleBiasEntry* sourceScaleBias,
                  VertexStreamElementType::Type destinationType, VertexStreamElementType::Type sourceType,
                  VertexStreamPackingMode::Type destinationPacking, VertexStreamPackingMode::Type sourcePacking,
                  int vertexCount)
{
    const int destinationSize = ElementSize(destinationType);
    const int sourceSize = ElementSize(sourceType);
    // Nothing is written for a null pointer, an unknown destination type or a count that leaves no
    // work. An unknown source type is let through and reads as 0 for each component.
    if (destination == nullptr || source == nullptr || destinationSize == 0 || vertexCount <= 0 ||
        destinationComponents <= 0 || sourceComponents < 0)
        return;
    // Scale/bias entries are compared by address. Two entries with equal contents at different
    // addresses still go through the full conversion, which costs time and may round.
    const bool same = destinationType == sourceType && destinationComponents == sourceComponents &&
                      destinationPacking == sourcePacking &&
                      (sourcePacking < 0 || (destinationScaleBias == sourceScaleBias));
    for (int vertex = 0; vertex < vertexCount; ++vertex) {
        char* out = destination + destinationStride * size_t(vertex);
        const char* in = source + sourceStride * size_t(vertex);
        if (same) {
            // The bytes are copied without passing through float, so S32 values keep all their
            // bits; memmove also allows the source and destination of a vertex to overlap.
            std::memmove(out, in, size_t(destinationComponents) * size_t(destinationSize));
            continue;
        }
        // Each component is turned into its real value and then packed for the destination. A
        // normalised U8 of 51 reads as 51 / 255 = 0.2 and is written to a normalised S16 as 0.2 *
        // 32767 = 6553.4, stored as 6553. Source components beyond the destination's count are
        // dropped.
        for (int c = 0; c < destinationComponents; ++c) {
            float value = 0.0f;
            if (c < sourceComponents && sourceSize > 0) {
                value = ReadComponent(in + c * sourceSize, sourceType);
                if (sourcePacking == VertexStreamPackingMode::Normalize)
                    value /= NormaliseScale(sourceType);
                else if (sourcePacking >= 0 && sourceScaleBias != nullptr && c < 4)
                    value = value * sourceScaleBias->m_Scale[c] + sourceScaleBias->m_Bias[c];
            }
            // A missing component also goes through this step as a real 0: with a bias of 1 and a
            // scale of 0.5 it is stored as (0 - 1) / 0.5 = -2, which reads back as 0. Where the
            // scale is 0 the division is skipped and the real value is written as it is.
            if (destinationPacking == VertexStreamPackingMode::Normalize)
                value *= NormaliseScale(destinationType);
            else if (destinationPacking >= 0 && destinationScaleBias != nullptr && c < 4 &&
                     destinationScaleBias->m_Scale[c] != 0.0f)
                value = (value - destinationScaleBias->m_Bias[c]) / destinationScaleBias->m_Scale[c];
            WriteComponent(out + c * destinationSize, destinationType, value);
        }
    }
}

} // namespace qf::prism
