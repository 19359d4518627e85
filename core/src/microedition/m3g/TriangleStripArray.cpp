// The conversion of strip arrays into triangle lists.
#include "microedition/m3g/TriangleStripArray.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace m3g {

TriangleStripArray::TriangleStripArray()
{
    SetPrimitiveType(TRIANGLES);
}

TriangleStripArray::~TriangleStripArray() = default;

Object3D* TriangleStripArray::NewInstance() const
{
    return new (std::nothrow) TriangleStripArray();
}

int TriangleStripArray::GetM3GUniqueClassID() const
{
    return 11;
}

int TriangleStripArray::GetM3GCastID() const
{
    return s_M3GCastID;
}

int TriangleStripArray::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

IndexBuffer* TriangleStripArray::CommitDuplicate() const
{
    const midp::array<unsigned short>& lengths = GetStripLengths();
    const midp::array<unsigned short>& indices = GetIndices();
    const bool implicit = GetFirstIndex() != -1;
    // First the strips are checked and their triangles counted, so that the
    // list can be written straight into 16-bit storage of the right size.
    // Strips that run past the stored indices, or implicit vertex numbers
    // past 16 bits, make the whole list empty.
    bool bad = false;
    int64_t triangleBound = 0;
    int64_t position = implicit ? GetFirstIndex() : 0;
    for (int s = 0; s < lengths.Length(); ++s) {
        const int length = lengths[s];
        const bool outside = implicit ? position < 0 || (length >= 3 && position + length > 0x10000)
                                      : position + length > indices.Length();
        if (outside) {
            bad = true;
            break;
        }
        if (length >= 3)
            triangleBound += length - 2;
        position += length;
    }
    // More entries than an array can hold is as bad as a strip out of range.
    if (triangleBound * 3 > INT32_MAX)
        bad = true;

    midp::array<unsigned short> list;
    int written = 0;
    // The smallest and largest index written, for the list's index range.
    unsigned smallest = 0xFFFF;
    unsigned largest = 0;
    if (!bad && triangleBound > 0)
        list = midp::array<unsigned short>(static_cast<int32_t>(triangleBound * 3));
    if (unsigned short* out = list.Data()) {
        const unsigned short* source = indices.Data();
        int64_t start = implicit ? GetFirstIndex() : 0;
        for (int s = 0; s < lengths.Length(); ++s) {
            const int length = lengths[s];
            for (int i = 0; i + 2 < length; ++i) {
                unsigned short e, f, g;
                if (implicit) {
                    // Checked above: a strip of triangles ends at vertex 65535 at most.
                    e = static_cast<unsigned short>(start + i);
                    f = static_cast<unsigned short>(start + i + 1);
                    g = static_cast<unsigned short>(start + i + 2);
                } else {
                    e = source[start + i];
                    f = source[start + i + 1];
                    g = source[start + i + 2];
                    if (e == f || f == g || e == g)
                        continue;
                }
                // Odd triangles swap the last two entries to keep the winding.
                out[written] = e;
                out[written + 1] = (i & 1) ? g : f;
                out[written + 2] = (i & 1) ? f : g;
                written += 3;
                smallest = std::min<unsigned>({smallest, e, f, g});
                largest = std::max<unsigned>({largest, e, f, g});
            }
            start += length;
        }
        // Degenerate triangles were left out: keep only what was written.
        if (written < list.Length()) {
            midp::array<unsigned short> exact(written);
            if (exact.Length() == written && written > 0)
                std::memcpy(exact.Data(), out, sizeof(unsigned short) * static_cast<size_t>(written));
            list = exact;
        }
    }
    // Storage that could not be had gives no triangles rather than a count
    // that the indices do not hold.
    if (list.Length() != written) {
        list.Discard();
        written = 0;
    }
    IndexBuffer* result = new (std::nothrow) IndexBuffer(TRIANGLES, written / 3, list, false);
    if (result) {
        // The range CalculateIndexRanges would find, known from the writing.
        IndexRange range{0, 0};
        if (written > 0)
            range = IndexRange{static_cast<int32_t>(smallest), static_cast<int32_t>(largest + 1 - smallest)};
        result->SetIndexRanges({range});
        result->SetUseBufferObject(GetUseBufferObject());
    }
    return result;
}

} // namespace m3g
