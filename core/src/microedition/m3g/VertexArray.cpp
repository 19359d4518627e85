// Vertex array storage, formats, raw copies and the conversions to float.
#include "microedition/m3g/VertexArray.h"

#include "qf/Memory.h"
#include "qf/math/Saturate.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

namespace m3g {

namespace {

// binary16: sign, 5-bit exponent with bias 15, 10-bit fraction; subnormals
// at exponent 0, infinity and not-a-number at exponent 31.
float HalfToFloat(uint16_t half)
{
    // A normal number gets its hidden leading 1 back as 0x400 and is scaled by 2^(exponent - 25),
    // that is the bias of 15 plus 10 fraction bits. 0x3C00 has exponent 15 and fraction 0, giving
    // 1024 * 2^-10 = 1.
    const int exponent = (half >> 10) & 0x1F;
    const int fraction = half & 0x3FF;
    float value;
    // No hidden 1 here: the fraction counts steps of 2^-24, and fraction 0 gives zero.
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(fraction), -24);
    else if (exponent == 31)
        value = fraction == 0 ? INFINITY : NAN;
    else
        value = std::ldexp(static_cast<float>(fraction | 0x400), exponent - 25);
    // The sign is applied last, so 0x8000 becomes negative zero and 0xFC00 negative infinity.
    return (half & 0x8000) ? -value : value;
}

} // namespace

// The conversion loops: one per source type, unrolled per component count
// so that no component branches. With more than 4 components only the first
// 4 of each vertex are copied. `stride` is the source stride in components.
template <class Destination, class Source>
void __GetVerts(Destination* destination, const Source* data, int firstVertex, int vertexCount,
                int componentCount, int stride)
{
    // Widened before multiplying, so that a large first vertex times the stride does not overflow
    // int. The source then moves by its stride while the destination is packed tightly.
    const Source* source = data + static_cast<ptrdiff_t>(firstVertex) * stride;
    switch (componentCount) {
    case 1:
        for (int i = 0; i < vertexCount; ++i, source += stride, destination += 1)
            destination[0] = static_cast<Destination>(source[0]);
        break;
    case 2:
        for (int i = 0; i < vertexCount; ++i, source += stride, destination += 2) {
            // Values are cast, not normalised: a byte of -128 becomes -128.0.
            destination[0] = static_cast<Destination>(source[0]);
            destination[1] = static_cast<Destination>(source[1]);
        }
        break;
    case 3:
        for (int i = 0; i < vertexCount; ++i, source += stride, destination += 3) {
            destination[0] = static_cast<Destination>(source[0]);
            destination[1] = static_cast<Destination>(source[1]);
            destination[2] = static_cast<Destination>(source[2]);
        }
        break;
    default:
        // A count of 0, as in an array without a format, also lands in the default case and must
        // copy nothing.
        if (componentCount < 1)
            break;
        for (int i = 0; i < vertexCount; ++i, source += stride, destination += 4) {
            destination[0] = static_cast<Destination>(source[0]);
            destination[1] = static_cast<Destination>(source[1]);
            destination[2] = static_cast<Destination>(source[2]);
            destination[3] = static_cast<Destination>(source[3]);
        }
        break;
    }
}

// This is the state without a format, to which SetFormat also returns on failure. The zero stride
// makes Resize refuse, and the zero component count makes CopyIn do nothing.
VertexArray::VertexArray()
    : m_VertexCount(0),
      m_VertexCapacity(0),
      m_ComponentCount(0),
      m_ComponentType(0),
      m_Data(nullptr),
      m_VertexStride(0),
      m_VertexStrideInComponents(0)
{
}

// The delegated constructor runs first because SetFormat frees the old storage and needs m_Data to
// be initialised. If the format is refused or memory runs out, the array is left without vertices.
VertexArray::VertexArray(int vertexCount, int componentCount, int componentType) : VertexArray()
{
    SetFormat(vertexCount, componentCount, componentType);
}

VertexArray::~VertexArray()
{
    FreeData();
}

// Gives null rather than an exception when memory runs out. The new array has no format until
// DuplicateTo or SetFormat provides one.
Object3D* VertexArray::NewInstance() const
{
    return new (std::nothrow) VertexArray();
}

int VertexArray::GetM3GUniqueClassID() const
{
    return 20;
}

int VertexArray::GetM3GCastID() const
{
    return s_M3GCastID;
}

int VertexArray::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

// The result 0 marks an unknown type, which SetFormat relies on to refuse it.
int VertexArray::GetComponentSize(int componentType)
{
    switch (componentType) {
    case BYTE:
        return 1;
    case SHORT:
    case HALF:
        return 2;
    case FIXED:
    case FLOAT:
        return 4;
    default:
        return 0;
    }
}

int VertexArray::GetVertexDataSize() const
{
    return m_ComponentCount * GetComponentSize(m_ComponentType);
}

// Clearing the pointer lets SetFormat, Resize and the destructor each call this without freeing
// the same block twice.
void VertexArray::FreeData()
{
    qf::Dealloc(m_Data);
    m_Data = nullptr;
}

// Discards the old vertices even when the new format is refused. On success the storage has room
// for exactly vertexCount vertices, and no values are written to it here.
bool VertexArray::SetFormat(int vertexCount, int componentCount, int componentType)
{
    // Everything is reset before the checks, so each failing return leaves a consistent empty
    // array rather than old counts without storage.
    FreeData();
    m_VertexCount = 0;
    m_VertexCapacity = 0;
    m_ComponentCount = 0;
    m_ComponentType = 0;
    m_VertexStride = 0;
    m_VertexStrideInComponents = 0;

    const int componentSize = GetComponentSize(componentType);
    // At most 4 components of 4 bytes keep a vertex within 16 bytes, so the int product in the
    // size below cannot overflow.
    if (vertexCount < 0 || componentCount < 1 || componentCount > 4 || componentSize == 0)
        return false;
    const size_t size = static_cast<size_t>(vertexCount) * static_cast<size_t>(componentCount * componentSize);
    // Zero vertices are a valid format without storage: the stride is still set, so Resize can
    // grow the array later.
    if (size > 0) {
        m_Data = static_cast<uint8_t*>(qf::Alloc(size, "VertexArray", "m3g", __FILE__, __LINE__));
        if (!m_Data)
            return false;
    }
    // The fields are filled in after the allocation has succeeded, so a nonzero count implies that
    // storage exists.
    m_VertexCount = vertexCount;
    m_VertexCapacity = vertexCount;
    m_ComponentCount = componentCount;
    m_ComponentType = componentType;
    m_VertexStride = componentCount * componentSize;
    // Vertices are packed without padding, so this equals the component count: 3 shorts take 6
    // bytes, and 6 / 2 = 3. The FIXED and HALF loops of Get depend on it.
    m_VertexStrideInComponents = m_VertexStride / componentSize;
    return true;
}

// Keeps the format and the vertices that fit. Shrinking, or growing within the capacity, changes
// the count alone and leaves the storage where it is; added vertices are not initialised here.
bool VertexArray::Resize(int vertexCount)
{
    if (vertexCount < 0 || m_VertexStride == 0)
        return false;
    if (vertexCount > m_VertexCapacity) {
        // At least doubling spares repeated small growth a copy each time: from capacity 10, a
        // request for 11 gives 20 and one for 50 gives 50. The doubling is done in 64 bits and
        // then capped at the int32 limit, which still covers the request.
        const int64_t grown = std::max<int64_t>(vertexCount, 2 * int64_t(m_VertexCapacity));
        const int32_t capacity = qf::SaturateToInt32(grown);
        auto* data = static_cast<uint8_t*>(qf::Alloc(static_cast<size_t>(capacity) * static_cast<size_t>(m_VertexStride),
                                                     "VertexArray", "m3g", __FILE__, __LINE__));
        // The old storage is not yet released, so a failed allocation leaves the array as it was.
        if (!data)
            return false;
        // Copies the vertices in use, not the spare capacity, and has to come before FreeData. An
        // array of zero vertices may have no storage to copy.
        if (m_Data)
            std::memcpy(data, m_Data, static_cast<size_t>(m_VertexCount) * static_cast<size_t>(m_VertexStride));
        FreeData();
        m_Data = data;
        m_VertexCapacity = capacity;
    }
    m_VertexCount = vertexCount;
    return true;
}

// The copy must itself be a VertexArray, as NewInstance creates. Spare capacity is not carried
// over: the copy's storage fits its vertex count. A source without a format makes SetFormat fail,
// which leaves the copy without one too.
void VertexArray::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Object3D::DuplicateTo(copy, context);
    VertexArray* target = static_cast<VertexArray*>(copy);
    if (target->SetFormat(m_VertexCount, m_ComponentCount, m_ComponentType) && m_Data)
        std::memcpy(target->m_Data, m_Data, static_cast<size_t>(m_VertexCount) * static_cast<size_t>(m_VertexStride));
}

bool VertexArray::InRange(int firstVertex, int vertexCount) const
{
    // Subtracting avoids the overflow that firstVertex + vertexCount could cause. With 10
    // vertices, 3 from vertex 8 fail since 8 > 7, while an empty range at 10 passes.
    return firstVertex >= 0 && vertexCount >= 0 && firstVertex <= m_VertexCount - vertexCount;
}

void VertexArray::Get(int firstVertex, int vertexCount, float* destination) const
{
    // An empty request returns before the assertion, so it may come with a null destination.
    if (vertexCount <= 0)
        return;
    assert(InRange(firstVertex, vertexCount) && destination);
    const int stride = m_VertexStrideInComponents;
    switch (m_ComponentType) {
    case BYTE:
        __GetVerts(destination, reinterpret_cast<const signed char*>(m_Data), firstVertex, vertexCount,
                   m_ComponentCount, stride);
        break;
    case SHORT:
        __GetVerts(destination, reinterpret_cast<const short*>(m_Data), firstVertex, vertexCount, m_ComponentCount,
                   stride);
        break;
    case FLOAT:
        __GetVerts(destination, reinterpret_cast<const float*>(m_Data), firstVertex, vertexCount, m_ComponentCount,
                   stride);
        break;
    case FIXED: {
        const int32_t* source = reinterpret_cast<const int32_t*>(m_Data) + static_cast<ptrdiff_t>(firstVertex) * stride;
        const int count = vertexCount * m_ComponentCount;
        // 16.16 fixed point: 98304 / 65536 = 1.5. The vertices are read as one unbroken run, which
        // is right because the stride equals the component count.
        for (int i = 0; i < count; ++i)
            destination[i] = static_cast<float>(source[i]) * (1.0f / 65536.0f);
        break;
    }
    case HALF: {
        const uint16_t* source =
            reinterpret_cast<const uint16_t*>(m_Data) + static_cast<ptrdiff_t>(firstVertex) * stride;
        const int count = vertexCount * m_ComponentCount;
        for (int i = 0; i < count; ++i)
            destination[i] = HalfToFloat(source[i]);
        break;
    }
    default:
        break;
    }
}

void VertexArray::Get(int firstVertex, int vertexCount, midp::array<float>& destination) const
{
    // The destination needs room for all components: 4 vertices of 3 take 12 floats.
    assert(vertexCount <= 0 || destination.Length() >= vertexCount * m_ComponentCount);
    Get(firstVertex, vertexCount, destination.Data());
}

void VertexArray::Get(int firstVertex, int vertexCount, signed char* destination) const
{
    // Other types are not narrowed to bytes; the destination is left untouched.
    if (m_ComponentType != BYTE || vertexCount <= 0)
        return;
    assert(InRange(firstVertex, vertexCount) && destination);
    __GetVerts(destination, reinterpret_cast<const signed char*>(m_Data), firstVertex, vertexCount, m_ComponentCount,
               m_VertexStrideInComponents);
}

void VertexArray::Get(int firstVertex, int vertexCount, short* destination) const
{
    // HALF values come out as their raw bits, without conversion: 1.0 is read as 0x3C00, or 15360.
    if ((m_ComponentType != SHORT && m_ComponentType != HALF) || vertexCount <= 0)
        return;
    assert(InRange(firstVertex, vertexCount) && destination);
    __GetVerts(destination, reinterpret_cast<const short*>(m_Data), firstVertex, vertexCount, m_ComponentCount,
               m_VertexStrideInComponents);
}

// The path shared by the Set overloads: bytes are stored as they come, without conversion, into a
// range that must already exist, since nothing grows here.
void VertexArray::CopyIn(int firstVertex, int vertexCount, const void* source, int sourceWidth)
{
    if (vertexCount <= 0 || m_ComponentCount <= 0)
        return;
    assert(InRange(firstVertex, vertexCount) && source);
    // The width tells sizes apart, not types: 2 fits SHORT and HALF, 4 fits FIXED and FLOAT.
    assert(sourceWidth == GetComponentSize(m_ComponentType) && "the source must have the array's own width");
    (void)sourceWidth;
    std::memcpy(m_Data + static_cast<size_t>(firstVertex) * static_cast<size_t>(m_VertexStride), source,
                static_cast<size_t>(vertexCount) * static_cast<size_t>(m_VertexStride));
}

void VertexArray::Set(int firstVertex, int vertexCount, const signed char* source)
{
    CopyIn(firstVertex, vertexCount, source, 1);
}

void VertexArray::Set(int firstVertex, int vertexCount, midp::array<signed char> source)
{
    assert(vertexCount <= 0 || source.Length() >= vertexCount * m_ComponentCount);
    CopyIn(firstVertex, vertexCount, source.Data(), 1);
}

// For a HALF array the shorts must already hold binary16 bits.
void VertexArray::Set(int firstVertex, int vertexCount, midp::array<short> source)
{
    assert(vertexCount <= 0 || source.Length() >= vertexCount * m_ComponentCount);
    CopyIn(firstVertex, vertexCount, source.Data(), 2);
}

// The bits are stored unchanged, so the values suit an array of type FLOAT.
void VertexArray::Set(int firstVertex, int vertexCount, const float* source)
{
    CopyIn(firstVertex, vertexCount, source, 4);
}

void VertexArray::Set(int firstVertex, int vertexCount, midp::array<float> source)
{
    assert(vertexCount <= 0 || source.Length() >= vertexCount * m_ComponentCount);
    CopyIn(firstVertex, vertexCount, source.Data(), 4);
}

// For a FIXED array the ints are 16.16 values: 65536 is read back by the float Get as 1.0.
void VertexArray::Set(int firstVertex, int vertexCount, midp::array<int> source)
{
    assert(vertexCount <= 0 || source.Length() >= vertexCount * m_ComponentCount);
    CopyIn(firstVertex, vertexCount, source.Data(), 4);
}

} // namespace m3g
