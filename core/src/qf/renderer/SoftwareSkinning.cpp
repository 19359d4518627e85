// The generic software skinner and the checks of skinning inputs.
#include "qf/renderer/SoftwareSkinning.h"

#include "microedition/m3g/VertexArray.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace m3g {
namespace {

// Blends vertex positions and normals on the CPU with up to four weighted bone matrices, one
// vertex at a time. CheckSkinRange has to pass first, because the two skinning loops index the
// arrays and the bone palette without checks of their own. Each loop then decodes a vertex, reads
// its bone numbers and weights through ReadSkinInfluences, and hands them to the blend templates
// of the header. The decoders turn each component type into floats, so the blend sees one format.
// No state is kept between calls.
constexpr float kSkinShortWeightScale = 65537.0f / 4294967296.0f;
constexpr float kSkinByteWeightScale = 1.0f / 255.0f;
// Both 16-bit scales map the largest raw value to 1 with one multiply: 32767 × 32769 is 2^30 - 1,
// which rounds to 1.0 as a float, just as 65535 × 65537 = 2^32 - 1 does for weights. A raw -32768
// comes out slightly below -1 and is not clamped.
constexpr float kSkinShortNormalScale = 32769.0f / 1073741824.0f;
constexpr float kSkinByteNormalScale = 1.0f / 127.0f;

// Steps by the array's byte stride, so padding between vertices is skipped. The offset is widened
// before the multiplication to keep a large vertex number from overflowing an int.
const uint8_t* SkinVertexBytes(const VertexArray* array, int vertex)
{
    return static_cast<const uint8_t*>(array->GetData()) + static_cast<ptrdiff_t>(vertex) * array->GetVertexStride();
}

// Bone numbers and decoded weights of one vertex; weights past `count` are 0.
void ReadSkinInfluences(const SkinInfluences& influences, int count, int vertex, uint8_t* bones, float* weights)
{
    const uint8_t* boneBytes = SkinVertexBytes(influences.m_Indices, vertex);
    const uint8_t* weightBytes = SkinVertexBytes(influences.m_Weights, vertex);
    const int type = influences.m_Weights->GetComponentType();
    const int size = VertexArray::GetComponentSize(type);
    for (int k = 0; k < count; ++k) {
        bones[k] = boneBytes[k];
        // Bone numbers are single bytes, but weights advance by their type's size: with 16-bit
        // weights, k = 2 reads at byte 4.
        weights[k] = DecodeSkinWeight(type, weightBytes + k * size);
    }
}

// Returns 0 for an empty run. With SSE2, whole blocks of 16 go through one running maximum per
// lane and the plain loop takes the rest: 20 bytes are one block and a tail of 4.
uint8_t LargestSkinByte(const uint8_t* bytes, size_t length)
{
    uint8_t largest = 0;
    size_t i = 0;
#if defined(__SSE2__)
    __m128i wide = _mm_setzero_si128();
    // The bound is tested before the load, so no byte past the run is read. The load is the
    // unaligned one because a run can start at any vertex.
    for (; i + 16 <= length; i += 16)
        wide = _mm_max_epu8(wide, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), wide);
    for (uint8_t lane : lanes)
        largest = std::max(largest, lane);
#endif
    for (; i < length; ++i)
        largest = std::max(largest, bytes[i]);
    return largest;
}

} // namespace

// A float component as it is, or a 16-bit one (signed or not) times `scale`.
template <class Short>
float DecodeSkinWideComponent(int componentType, const uint8_t* component, float scale)
{
    if (componentType == VertexArray::FLOAT) {
        float value;
        // Copied rather than read through a cast pointer, since the byte address need not be
        // aligned for the type.
        std::memcpy(&value, component, sizeof(value));
        return value;
    }
    Short value;
    std::memcpy(&value, component, sizeof(value));
    return static_cast<float>(value) * scale;
}

float DecodeSkinWeight(int componentType, const uint8_t* component)
{
    switch (componentType) {
    case VertexArray::FLOAT:
    // Weights use the unsigned type, so a raw 0x8000 is about 0.5 here, while the normal decoder
    // reads the same bits as about -1.
    case VertexArray::SHORT: return DecodeSkinWideComponent<uint16_t>(componentType, component, kSkinShortWeightScale);
    case VertexArray::BYTE: return static_cast<float>(*component) * kSkinByteWeightScale;
    default: return 0.0f;
    }
}

float DecodeSkinNormalComponent(int componentType, const uint8_t* component)
{
    switch (componentType) {
    case VertexArray::FLOAT:
    case VertexArray::SHORT: return DecodeSkinWideComponent<int16_t>(componentType, component, kSkinShortNormalScale);
    // The cast to a signed byte has to come before the conversion to float: 0xFF is then -1 and
    // decodes to -1/127, not to 255/127. A raw -128 gives slightly less than -1.
    case VertexArray::BYTE: return static_cast<float>(static_cast<int8_t>(*component)) * kSkinByteNormalScale;
    default: return 0.0f;
    }
}

bool IsSkinnablePointType(int componentType)
{
    return componentType == VertexArray::FLOAT || componentType == VertexArray::SHORT;
}

bool IsSkinnableDirectionType(int componentType)
{
    return componentType == VertexArray::FLOAT || componentType == VertexArray::SHORT ||
           componentType == VertexArray::BYTE;
}

bool IsSkinWeightType(int componentType)
{
    return IsSkinnableDirectionType(componentType);
}

int GetSkinInfluenceCount(const SkinInfluences& influences)
{
    // Both arrays must be non-null. Four bone numbers with two weights give 2, so the blend never
    // uses a bone without a weight. The cap keeps the count within the fixed-size buffers of the
    // skinning loops.
    return std::min({influences.m_Indices->GetComponentCount(), influences.m_Weights->GetComponentCount(),
                     kMaxSkinInfluences});
}

bool CheckSkinRange(const SkinInfluences& influences, const VertexArray* const* arrays, int arrayCount,
                    int firstVertex, int vertexCount)
{
    if (!influences.m_Indices || !influences.m_Weights || !influences.m_Bones)
        return false;
    if (influences.m_Indices->GetComponentType() != VertexArray::BYTE ||
        !IsSkinWeightType(influences.m_Weights->GetComponentType()))
        return false;
    // An empty range passes before any range or bone number is looked at, but only after the null
    // and type checks above.
    if (vertexCount < 1)
        return true;
    if (firstVertex < 0)
        return false;
    // Summed in 64 bits, since firstVertex + vertexCount can exceed an int and a wrapped sum would
    // pass the comparison with the vertex count.
    const int64_t end = static_cast<int64_t>(firstVertex) + vertexCount;
    const auto covers = [end](const VertexArray* array) { return array && end <= array->GetVertexCount(); };
    if (!covers(influences.m_Indices) || !covers(influences.m_Weights))
        return false;
    for (int a = 0; a < arrayCount; ++a) {
        // A null entry means the draw lacks that array and is skipped, unlike the bone and weight
        // arrays, which are required.
        if (arrays[a] && !covers(arrays[a]))
            return false;
    }
    // The kernels read all four bone numbers of a vertex; the generic
    // skinner those both arrays have. Check what may be read.
    // One pass for the largest bone number: over the bytes as they lie
    // when every byte of a vertex is a bone number read.
    const int read = std::min(influences.m_Indices->GetComponentCount(), kMaxSkinInfluences);
    const int stride = influences.m_Indices->GetVertexStride();
    uint8_t largest = 0;
    // With a stride equal to the components read, vertices have no gaps and the run can be scanned
    // as one block. Otherwise padding or a component past the fourth could be mistaken for a bone
    // number, so vertices are walked singly.
    if (stride == read) {
        const uint8_t* bytes = SkinVertexBytes(influences.m_Indices, firstVertex);
        const size_t length = static_cast<size_t>(vertexCount) * static_cast<size_t>(read);
        largest = LargestSkinByte(bytes, length);
    } else {
        for (int vertex = firstVertex; vertex < end; ++vertex) {
            const uint8_t* bones = SkinVertexBytes(influences.m_Indices, vertex);
            for (int k = 0; k < read; ++k)
                largest = std::max(largest, bones[k]);
        }
    }
    // Testing the largest number covers them all: a largest of 19 needs at least 20 bones. Numbers
    // with a weight of 0 count too, and an empty palette fails even when every number is 0.
    return largest < influences.m_Bones->size();
}

void SkinPointsGeneric(const VertexArray* points, const float* scaleBias, bool morphed,
                       const SkinInfluences& influences, int firstVertex, int vertexCount, float* out)
{
    const int components = points->GetComponentCount();
    // A fourth component is never written, though it still takes up its slot in the output. With
    // two components z stays 0 on input and its result is dropped.
    const int written = std::min(components, 3);
    const int type = points->GetComponentType();
    const int count = GetSkinInfluenceCount(influences);
    // The output is indexed by absolute vertex number: vertex 10 with three components starts at
    // float 30, so `out` must point to vertex 0.
    float* target = out + static_cast<ptrdiff_t>(firstVertex) * components;
    for (int vertex = firstVertex; vertex < firstVertex + vertexCount; ++vertex, target += components) {
        float position[3] = {};
        if (morphed) {
            // Morphed values are already scaled and biased, so scaleBias is not applied again.
            std::copy(target, target + written, position);
        } else {
            const uint8_t* bytes = SkinVertexBytes(points, vertex);
            for (int axis = 0; axis < written; ++axis) {
                float value = 0.0f;
                if (type == VertexArray::FLOAT) {
                    std::memcpy(&value, bytes + 4 * axis, sizeof(value));
                } else {
                    // Every type but float is read as signed 16-bit, so callers have to admit only
                    // the types of IsSkinnablePointType.
                    int16_t raw;
                    std::memcpy(&raw, bytes + 2 * axis, sizeof(raw));
                    value = static_cast<float>(raw);
                }
                position[axis] = value * scaleBias[0] + scaleBias[1 + axis];
            }
        }
        uint8_t bones[kMaxSkinInfluences];
        float weights[kMaxSkinInfluences];
        ReadSkinInfluences(influences, count, vertex, bones, weights);
        float result[3];
        ApplySkinWeights<3>(result, position, bones, weights, count, *influences.m_Bones);
        // The result goes through a local array because the input may come from these same floats
        // and each output axis needs all three input axes.
        std::copy(result, result + written, target);
    }
}

void SkinDirectionsGeneric(const VertexArray* directions, const SkinInfluences& influences, int firstVertex,
                           int vertexCount, float* out)
{
    const int components = directions->GetComponentCount();
    const int written = std::min(components, 3);
    const int type = directions->GetComponentType();
    const int size = VertexArray::GetComponentSize(type);
    const int count = GetSkinInfluenceCount(influences);
    float* target = out + static_cast<ptrdiff_t>(firstVertex) * components;
    for (int vertex = firstVertex; vertex < firstVertex + vertexCount; ++vertex, target += components) {
        float direction[3] = {};
        const uint8_t* bytes = SkinVertexBytes(directions, vertex);
        for (int axis = 0; axis < written; ++axis)
            direction[axis] = DecodeSkinNormalComponent(type, bytes + axis * size);
        uint8_t bones[kMaxSkinInfluences];
        float weights[kMaxSkinInfluences];
        ReadSkinInfluences(influences, count, vertex, bones, weights);
        float result[3];
        // The blended direction is not renormalised, so its length can differ from 1 where bones
        // disagree.
        ApplySkinWeightsNormal<3>(result, direction, bones, weights, count, *influences.m_Bones);
        std::copy(result, result + written, target);
    }
}

} // namespace m3g
