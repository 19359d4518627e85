// Vertex buffers: array slots, the derived vertex count, texture units,
// duplication and the interleaved packing for GL vertex buffers; also the
// hand-back of a vertex buffer's GL buffer.
#include "microedition/m3g/VertexBuffer.h"

#include "microedition/m3g/VertexArrayTextureUnit.h"
#include "platform/opengles/ContextBinder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace m3g {

namespace {

// Keeps a mesh's vertex arrays in slots and packs them into one interleaved block for GL. The
// setters store an array and, except for bone influences, derive the vertex count again. Packing
// runs through one fixed slot order: the stride pass walks it and records each array's offset,
// then the copy pass walks it again and writes to those offsets, so both must see the same slots.
// The offsets stay in a map for later lookup by array. The constant is the number of slots, 8
// single arrays plus 3 texture units, and sizes the local tables.
constexpr int kPackedArrayCount = 11;

} // namespace

void VertexBuffer::DeleteGLBuffer(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    // Only the name and the capacity are read here, so the arrays play no part and the destructor
    // can call this before it releases them.
    qf::gles::ContextBinder::DeleteBuffer(buffer->GetGLBufferName());
    s_GLBufferMemoryDeleted += buffer->GetGLBufferCapacity();
}

VertexBuffer::VertexBuffer()
    : m_VertexCount(0),
      m_DefaultColor(0xFFFFFFFFu),
      m_PositionScale(1.0f),
      m_PositionBias{0.0f, 0.0f, 0.0f},
      m_TextureUnits(s_TextureUnitCount),
      m_GLBufferName(0),
      m_UseBufferObject(false),
      m_BufferUploaded(false),
      m_PackedStride(0),
      m_GLBufferCapacity(0)
{
}

VertexBuffer::~VertexBuffer()
{
    // Name 0 means no GL buffer was ever assigned, so there is nothing to give back or to count as
    // deleted.
    if (m_GLBufferName != 0)
        DeleteGLBuffer(this);
    FreeM3GData();
}

Object3D* VertexBuffer::NewInstance() const
{
    return new (std::nothrow) VertexBuffer();
}

int VertexBuffer::GetM3GUniqueClassID() const
{
    return 21;
}

int VertexBuffer::GetM3GCastID() const
{
    return s_M3GCastID;
}

int VertexBuffer::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void VertexBuffer::UpdateVertexCount()
{
    // The order is the priority: the first array present decides, even if a later one has a
    // different count. Positions with 4 vertices and normals with 6 give 4. Point sizes and bone
    // arrays are not consulted.
    const VertexArray* decisive[] = {m_Positions, m_Colors, m_Normals, m_Tangents, m_Binormals};
    for (const VertexArray* array : decisive) {
        if (array) {
            m_VertexCount = array->GetVertexCount();
            return;
        }
    }
    // Reached only when none of the five arrays above is set; the lowest filled unit then decides.
    for (int unit = 0; unit < m_TextureUnits.Length(); ++unit) {
        const VertexArrayTextureUnit* entry = m_TextureUnits[unit];
        if (entry && entry->m_Array) {
            m_VertexCount = entry->m_Array->GetVertexCount();
            return;
        }
    }
    m_VertexCount = 0;
}

void VertexBuffer::SetPositions(VertexArray* positions, float scale, const float* bias)
{
    m_Positions = positions;
    m_PositionScale = scale;
    for (int i = 0; i < 3; ++i)
        m_PositionBias[i] = bias ? bias[i] : 0.0f;
    UpdateVertexCount();
}

void VertexBuffer::SetPositions(VertexArray* positions, float scale, midp::array<float> bias)
{
    // An array with fewer than three values counts as no bias, which keeps the pointer overload
    // from reading past its end.
    SetPositions(positions, scale, bias.Length() >= 3 ? bias.Data() : nullptr);
}

VertexArray* VertexBuffer::GetPositions(float* scaleBias) const
{
    if (scaleBias) {
        scaleBias[0] = m_PositionScale;
        for (int i = 0; i < 3; ++i)
            scaleBias[1 + i] = m_PositionBias[i];
    }
    return m_Positions;
}

VertexArray* VertexBuffer::GetPositions(midp::array<float>& scaleBias) const
{
    float values[4];
    // The pointer overload fills all four values even when no positions are set, so the copy below
    // never reads uninitialised ones. A shorter destination receives only the leading values.
    GetPositions(values);
    for (int i = 0; i < 4 && i < scaleBias.Length(); ++i)
        scaleBias[i] = values[i];
    return m_Positions;
}

void VertexBuffer::SetColors(VertexArray* colors)
{
    m_Colors = colors;
    UpdateVertexCount();
}

void VertexBuffer::SetNormals(VertexArray* normals)
{
    m_Normals = normals;
    UpdateVertexCount();
}

void VertexBuffer::SetTangents(VertexArray* tangents)
{
    m_Tangents = tangents;
    UpdateVertexCount();
}

void VertexBuffer::SetBinormals(VertexArray* binormals)
{
    m_Binormals = binormals;
    UpdateVertexCount();
}

void VertexBuffer::SetPointSizes(VertexArray* pointSizes)
{
    m_PointSizes = pointSizes;
    UpdateVertexCount();
}

void VertexBuffer::SetTexCoords(int unit, VertexArray* texCoords, float scale, const float* bias)
{
    if (unit < 0 || unit >= m_TextureUnits.Length())
        return;
    VertexArrayTextureUnit* replacement = nullptr;
    if (texCoords) {
        // Built before the old unit is deleted. If allocation fails, the old unit stays in place,
        // and if `texCoords` is the array already in this unit, the new reference keeps it alive
        // through the delete.
        replacement = new (std::nothrow)
            VertexArrayTextureUnit(texCoords, scale, bias ? bias[0] : 0.0f, bias ? bias[1] : 0.0f);
        if (!replacement)
            return;
    }
    // The slots are raw owning pointers, so the old unit must be destroyed by hand; that drops its
    // reference to the array. Deleting null is harmless.
    delete m_TextureUnits[unit];
    m_TextureUnits[unit] = replacement;
    UpdateVertexCount();
}

void VertexBuffer::SetTexCoords(int unit, VertexArray* texCoords, float scale, const midp::array<float>& bias)
{
    SetTexCoords(unit, texCoords, scale, bias.Length() >= 2 ? bias.Data() : nullptr);
}

VertexArray* VertexBuffer::GetTexCoords(int unit, float* scaleBias) const
{
    if (unit < 0 || unit >= m_TextureUnits.Length())
        return nullptr;
    const VertexArrayTextureUnit* entry = m_TextureUnits[unit];
    if (!entry)
        return nullptr;
    if (scaleBias) {
        scaleBias[0] = entry->m_Scale;
        scaleBias[1] = entry->m_Bias[0];
        scaleBias[2] = entry->m_Bias[1];
        scaleBias[3] = 0.0f;
    }
    return entry->m_Array;
}

VertexArray* VertexBuffer::GetTexCoords(int unit, midp::array<float>& scaleBias) const
{
    float values[4];
    VertexArray* array = GetTexCoords(unit, values);
    // For a null result `values` was never written, so the caller's array is left as it was.
    if (array) {
        for (int i = 0; i < 4 && i < scaleBias.Length(); ++i)
            scaleBias[i] = values[i];
    }
    return array;
}

void VertexBuffer::SetBoneInfluences(VertexArray* indices, VertexArray* weights)
{
    // Null means keep, so this method cannot remove an influence; FreeM3GData does that.
    if (indices)
        m_BoneIndices = indices;
    if (weights)
        m_BoneWeights = weights;
}

void VertexBuffer::FreeM3GData()
{
    m_Positions = nullptr;
    m_Normals = nullptr;
    m_Tangents = nullptr;
    m_Binormals = nullptr;
    m_Colors = nullptr;
    m_PointSizes = nullptr;
    m_BoneIndices = nullptr;
    m_BoneWeights = nullptr;
    // Unlike the reference-counted members above, the units need an explicit delete. Nulling each
    // slot makes a second call, such as the destructor's after an explicit one, find nothing to
    // delete.
    for (int unit = 0; unit < m_TextureUnits.Length(); ++unit) {
        delete m_TextureUnits[unit];
        m_TextureUnits[unit] = nullptr;
    }
}

void VertexBuffer::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Object3D::DuplicateTo(copy, context);
    VertexBuffer* target = static_cast<VertexBuffer*>(copy);
    // Going through the setters gives the copy its own texture units and derives its vertex count.
    // The GL name, capacity and uploaded flag are not passed on, so two objects never hand back
    // the same GL buffer.
    target->SetPositions(m_Positions, m_PositionScale, m_PositionBias);
    target->SetColors(m_Colors);
    target->SetNormals(m_Normals);
    target->SetTangents(m_Tangents);
    target->SetBinormals(m_Binormals);
    target->SetPointSizes(m_PointSizes);
    for (int unit = 0; unit < m_TextureUnits.Length(); ++unit) {
        if (const VertexArrayTextureUnit* entry = m_TextureUnits[unit])
            target->SetTexCoords(unit, entry->m_Array, entry->m_Scale, entry->m_Bias);
    }
    target->SetBoneInfluences(m_BoneIndices, m_BoneWeights);
    target->SetDefaultColor(m_DefaultColor);
    target->SetUseBufferObject(m_UseBufferObject);
}

int VertexBuffer::GetPackedArrays(VertexArray** arrays) const
{
    // This order is the packed layout. `arrays` must have room for kPackedArrayCount entries;
    // empty slots are written as null, so the returned count is the same whichever arrays are set.
    int count = 0;
    arrays[count++] = m_Positions;
    arrays[count++] = m_Colors;
    arrays[count++] = m_Normals;
    arrays[count++] = m_Binormals;
    arrays[count++] = m_Tangents;
    arrays[count++] = m_PointSizes;
    arrays[count++] = m_BoneIndices;
    arrays[count++] = m_BoneWeights;
    for (int unit = 0; unit < s_TextureUnitCount; ++unit) {
        const VertexArrayTextureUnit* entry = unit < m_TextureUnits.Length() ? m_TextureUnits[unit] : nullptr;
        arrays[count++] = entry ? entry->m_Array.get() : nullptr;
    }
    return count;
}

int VertexBuffer::CalculateVBOStride(bool recordOffsets)
{
    return ComputeStride(recordOffsets);
}

int VertexBuffer::ComputeStride(bool recordOffsets) const
{
    VertexArray* arrays[kPackedArrayCount];
    const int count = GetPackedArrays(arrays);
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        if (!arrays[i])
            continue;
        // An array used in two slots takes space twice, but the map keeps only its later offset.
        // The copy pass and GetVBOOffset both use that one, so they agree.
        if (recordOffsets)
            m_Offsets[arrays[i]] = offset;
        // Rounds the end of each attribute up to a multiple of 4. Positions of three shorts end at
        // 6, so colours start at 8; four colour bytes end at 12, where three normal bytes start
        // and bring the stride to 16.
        offset = (offset + arrays[i]->GetVertexDataSize() + 3) & ~3;
    }
    return offset;
}

int VertexBuffer::GetVBORequiredSize() const
{
    // Multiplied in 64 bits because the product can exceed an int: a stride of 32 with 100 million
    // vertices is 3.2 billion bytes, which is reported as INT_MAX.
    const int64_t size = static_cast<int64_t>(ComputeStride(false)) * m_VertexCount;
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

void VertexBuffer::GetVBOData(char* destination, int size)
{
    // Must come first: it records the offsets that the loop below looks up.
    const int stride = CalculateVBOStride(true);
    VertexArray* arrays[kPackedArrayCount];
    const int count = GetPackedArrays(arrays);
    for (int a = 0; a < count; ++a) {
        const VertexArray* array = arrays[a];
        // An array without data still has its place in the stride; its bytes in the destination
        // are simply not written.
        if (!array || !array->GetData())
            continue;
        const int64_t offset = m_Offsets[array];
        const int dataSize = array->GetVertexDataSize();
        const uint8_t* source = static_cast<const uint8_t*>(array->GetData());
        // Arrays may hold more vertices than the buffer counts: a record
        // that would run past the destination is left out.
        for (int i = 0; i < array->GetVertexCount(); ++i) {
            const int64_t at = offset + static_cast<int64_t>(i) * stride;
            // Offsets grow with the index, so once one record does not fit, no later one of this
            // array can. The next array starts again from its own offset.
            if (at + dataSize > size)
                break;
            std::memcpy(destination + at, source + static_cast<size_t>(i) * array->GetVertexStride(),
                        static_cast<size_t>(dataSize));
        }
    }
    m_PackedStride = stride;
}

int VertexBuffer::GetVBOOffset(VertexArray* array) const
{
    // A lookup with find, since operator[] would insert the unknown array with offset 0, which is
    // a valid offset.
    auto found = m_Offsets.find(array);
    return found == m_Offsets.end() ? -1 : found->second;
}

} // namespace m3g
