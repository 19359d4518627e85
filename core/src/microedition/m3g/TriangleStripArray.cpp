// The conversion of strip arrays into triangle lists.
#include "microedition/m3g/TriangleStripArray.h"

#include "qf/vnstl.h"

#include <cstdint>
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
    vnstl::vector<int> triangles;
    // Strips that run past the stored indices, or implicit vertex numbers
    // past 16 bits, make the whole list empty.
    bool bad = false;
    int64_t position = implicit ? GetFirstIndex() : 0;
    for (int s = 0; s < lengths.Length() && !bad; ++s) {
        const int length = lengths[s];
        const bool outside = implicit ? position < 0 || (length >= 3 && position + length > 0x10000)
                                      : position + length > indices.Length();
        if (outside) {
            bad = true;
            break;
        }
        const int start = static_cast<int>(position);
        for (int i = 0; i + 2 < length; ++i) {
            int e, f, g;
            if (implicit) {
                e = start + i;
                f = start + i + 1;
                g = start + i + 2;
            } else {
                e = indices[start + i];
                f = indices[start + i + 1];
                g = indices[start + i + 2];
                if (e == f || f == g || e == g)
                    continue;
            }
            // Odd triangles swap the last two entries to keep the winding.
            if (i & 1)
                triangles.insert(triangles.end(), {e, g, f});
            else
                triangles.insert(triangles.end(), {e, f, g});
        }
        position += length;
    }
    if (bad)
        triangles.clear();

    midp::array<int> list(static_cast<int32_t>(triangles.size()));
    for (int i = 0; i < list.Length(); ++i)
        list[i] = triangles[static_cast<size_t>(i)];
    IndexBuffer* result =
        new (std::nothrow) IndexBuffer(TRIANGLES, static_cast<int>(triangles.size() / 3), list, true);
    if (result)
        result->SetUseBufferObject(GetUseBufferObject());
    return result;
}

} // namespace m3g
