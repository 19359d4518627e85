// Triangle strips as the scene file stores them; kept only until they are
// converted into a triangle list (CommitDuplicate).
#pragma once

#include "microedition/m3g/IndexBuffer.h"

namespace m3g {

class TriangleStripArray : public IndexBuffer {
public:
    static constexpr int s_M3GCastID = 0x29;
    static constexpr int s_M3GCastMask = 0x3F;

    // Primitive type 8; indices, first index and strip lengths are set afterwards.
    TriangleStripArray();
    ~TriangleStripArray() override;

    Object3D* NewInstance() const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // A new triangle list (count 0) of the strips' triangles, degenerate
    // ones of explicit strips left out and odd ones swapped to keep the
    // winding; this array is unchanged. Strips that run past the stored
    // indices give an empty list.
    IndexBuffer* CommitDuplicate() const override;
};

} // namespace m3g
