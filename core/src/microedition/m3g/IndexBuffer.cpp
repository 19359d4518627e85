// Index storage, index ranges and the collapse of strips into triangle lists.
#include "microedition/m3g/IndexBuffer.h"

#include "qf/math/Saturate.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace m3g {

// The other constructors delegate here, so each field has a value before they set their own. The
// first index of -1 selects explicit indices in CalculateIndexRanges.
IndexBuffer::IndexBuffer()
    : m_FirstIndex(-1),
      m_PrimitiveCount(-1),
      m_Committed(false),
      m_PrimitiveType(0),
      m_GLBufferName(0),
      m_UseBufferObject(false),
      m_BufferUploaded(false),
      m_GLBufferCapacity(0)
{
}

IndexBuffer::IndexBuffer(int type, int primitiveCount, const midp::array<unsigned short>& indices,
                         bool computeRanges)
    : IndexBuffer()
{
    m_PrimitiveType = type;
    m_PrimitiveCount = primitiveCount;
    SetIndices(indices, computeRanges);
}

IndexBuffer::IndexBuffer(int type, int primitiveCount, const midp::array<int>& indices, bool computeRanges)
    : IndexBuffer()
{
    m_PrimitiveType = type;
    // The count has to be set before the indices: if the conversion fails, SetIndices resets it to
    // 0, and a later assignment would restore a count with no indices behind it.
    m_PrimitiveCount = primitiveCount;
    SetIndices(indices, computeRanges);
}

// No range is computed here, so the list of ranges stays empty until CalculateIndexRanges is
// called.
IndexBuffer::IndexBuffer(int type, int primitiveCount, int firstIndex) : IndexBuffer()
{
    m_PrimitiveType = type;
    m_PrimitiveCount = primitiveCount;
    m_FirstIndex = firstIndex;
}

IndexBuffer::IndexBuffer(int, const midp::array<int>& stripLengths, const midp::array<int>& indices)
    : IndexBuffer()
{
    m_PrimitiveType = TRIANGLES;
    CollapseStrips(stripLengths, indices);
    // Also runs when the collapse failed, and then records a single range of 0, 0.
    CalculateIndexRanges();
}

IndexBuffer::~IndexBuffer() = default;

Object3D* IndexBuffer::NewInstance() const
{
    // Gives null when memory runs out instead of throwing.
    return new (std::nothrow) IndexBuffer();
}

int IndexBuffer::GetM3GUniqueClassID() const
{
    return 27;
}

int IndexBuffer::GetM3GCastID() const
{
    return s_M3GCastID;
}

int IndexBuffer::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void IndexBuffer::Commit()
{
    m_Committed = true;
}

IndexBuffer* IndexBuffer::CommitDuplicate() const
{
    return const_cast<IndexBuffer*>(this);
}

bool IndexBuffer::ToShortIndices(const midp::array<int>& indices, midp::array<unsigned short>& out)
{
    out = midp::array<unsigned short>(indices.Length());
    // A shorter array means the storage could not be had, so it is treated as a failure before
    // anything is written. An empty input passes and succeeds with empty output.
    if (out.Length() != indices.Length()) {
        out.Discard();
        return false;
    }
    for (int i = 0; i < indices.Length(); ++i) {
        const int index = indices[i];
        // Without this check 65536 would turn into vertex 0 and -1 into vertex 65535.
        if (index < 0 || index > 0xFFFF) {
            out.Discard();
            return false;
        }
        out[i] = static_cast<unsigned short>(index);
    }
    return true;
}

// Leaves the ranges as they were, so a caller that needs them to match must recalculate them.
void IndexBuffer::ClearIndices()
{
    m_Indices.Discard();
    m_PrimitiveCount = 0;
}

void IndexBuffer::SetIndices(const midp::array<unsigned short>& indices, bool computeRanges)
{
    m_Indices = indices;
    if (computeRanges)
        CalculateIndexRanges();
}

void IndexBuffer::SetIndices(const midp::array<int>& indices, bool computeRanges)
{
    midp::array<unsigned short> converted;
    // A truncated index would draw some other vertex: the buffer draws
    // nothing instead, and loaders check for that.
    if (ToShortIndices(indices, converted))
        m_Indices = converted;
    else
        ClearIndices();
    if (computeRanges)
        CalculateIndexRanges();
}

void IndexBuffer::SetStripLengths(const midp::array<int>& stripLengths)
{
    midp::array<unsigned short> lengths(stripLengths.Length());
    // Bounded by the new array, not the source, so nothing is written past storage that came back
    // shorter.
    for (int i = 0; i < lengths.Length(); ++i)
        lengths[i] = static_cast<unsigned short>(stripLengths[i]);
    m_StripLengths = lengths;
}

void IndexBuffer::CalculateIndexRanges()
{
    m_IndexRanges.clear();
    IndexRange range{0, 0};
    if (m_FirstIndex < 0) {
        if (!m_Indices.IsEmpty()) {
            const unsigned short* first = m_Indices.Data();
            const unsigned short* last = first + m_Indices.Length();
            // The range spans everything between the extremes, used or not: indices 7, 3, 5 give
            // first vertex 3 and count 5.
            const auto [smallest, largest] = std::minmax_element(first, last);
            range.m_FirstVertex = *smallest;
            range.m_VertexCount = *largest + 1 - *smallest;
        }
    } else {
        range.m_FirstVertex = m_FirstIndex;
        // Counts come from files: saturate rather than overflow.
        range.m_VertexCount = qf::SaturateToInt32(3 * static_cast<int64_t>(m_PrimitiveCount));
    }
    m_IndexRanges.push_back(range);
}

// Works in two passes: the first checks the lengths and counts triangles, the second writes them.
// Lengths 4 and 3 over seven indices give 2 + 1 = 3 triangles, hence 9 entries. The fields are
// replaced only at the end or cleared on failure, so no half-built list remains.
void IndexBuffer::CollapseStrips(const midp::array<int>& stripLengths, const midp::array<int>& indices)
{
    // The lengths come from files: check them before any index is read.
    int64_t consumed = 0;
    int64_t triangles = 0;
    for (int s = 0; s < stripLengths.Length(); ++s) {
        const int length = stripLengths[s];
        consumed += length;
        if (length < 0 || consumed > indices.Length()) {
            ClearIndices();
            return;
        }
        // A strip shorter than three yields no triangle but still uses up its indices.
        triangles += std::max(0, length - 2);
    }
    if (triangles * 3 > INT32_MAX) {
        ClearIndices();
        return;
    }
    midp::array<int> list(static_cast<int32_t>(triangles * 3));
    if (list.Length() != triangles * 3) {
        ClearIndices();
        return;
    }
    int written = 0;
    int start = 0;
    for (int s = 0; s < stripLengths.Length(); ++s) {
        const int length = stripLengths[s];
        // A strip 10, 11, 12, 13 becomes 10, 11, 12 and then 12, 11, 13.
        for (int j = 0; j + 2 < length; ++j) {
            // Odd triangles swap their first two entries to keep the winding.
            const int a = start + j + ((j & 1) ? 1 : 0);
            const int b = start + j + ((j & 1) ? 0 : 1);
            list[written++] = indices[a];
            list[written++] = indices[b];
            list[written++] = indices[start + j + 2];
        }
        start += length;
    }
    midp::array<unsigned short> converted;
    // Only indices that reached the list are checked, so a value out of range in a strip too short
    // for a triangle does not fail the collapse.
    if (!ToShortIndices(list, converted)) {
        ClearIndices();
        return;
    }
    m_Indices = converted;
    m_PrimitiveCount = static_cast<int32_t>(triangles);
}

int IndexBuffer::GetIBORequiredSize() const
{
    return 2 * m_Indices.Length();
}

void IndexBuffer::GetIBOData(char* destination, int size) const
{
    // Never more than the storage holds.
    const int bytes = std::min(size, GetIBORequiredSize());
    if (bytes > 0)
        std::memcpy(destination, m_Indices.Data(), static_cast<size_t>(bytes));
}

} // namespace m3g
