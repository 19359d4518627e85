// Which vertices of a vertex buffer form the primitives of one submesh:
// explicit 16-bit indices or a run of consecutive vertices, optional strip
// lengths, the range of vertices the indices reach and the bookkeeping of
// the renderer's GL index buffer.
#pragma once

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"
#include "qf/vnstl.h"

#include <cstdint>

namespace m3g {

class IndexBuffer : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x9;
    static constexpr int s_M3GCastMask = 0x1F;

    // Primitive type codes; any other code draws points.
    enum PrimitiveType : int {
        TRIANGLES = 8,
        LINES = 9,
    };

    // The vertices that the indices reach.
    struct IndexRange {
        int32_t m_FirstVertex;
        int32_t m_VertexCount;
    };

    // No indices, primitive count -1, type 0, no ranges.
    IndexBuffer();
    // Explicit indices, sharing the given storage.
    IndexBuffer(int type, int primitiveCount, const midp::array<unsigned short>& indices, bool computeRanges);
    // Explicit indices copied into 16-bit storage. An index outside 0 to
    // 65535 leaves the buffer without indices and with primitive count 0.
    IndexBuffer(int type, int primitiveCount, const midp::array<int>& indices, bool computeRanges);
    // `primitiveCount` primitives of consecutive vertices from `firstIndex`.
    IndexBuffer(int type, int primitiveCount, int firstIndex);
    // A triangle list collapsed from explicit strips (CollapseStrips); the
    // first argument is not consulted.
    IndexBuffer(int unused, const midp::array<int>& stripLengths, const midp::array<int>& indices);
    ~IndexBuffer() override;

    Object3D* NewInstance() const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    virtual void Commit();
    // The buffer to keep in place of this one: this buffer itself here; a
    // new triangle list (count 0) for a strip array.
    virtual IndexBuffer* CommitDuplicate() const;

    // Shares the given storage as the indices.
    void SetIndices(const midp::array<unsigned short>& indices, bool computeRanges);
    // Copies into 16-bit storage; an index outside 0 to 65535 leaves the
    // buffer without indices and with primitive count 0.
    void SetIndices(const midp::array<int>& indices, bool computeRanges);
    // Stored as 16-bit values.
    void SetStripLengths(const midp::array<int>& stripLengths);
    void SetFirstIndex(int firstIndex) { m_FirstIndex = firstIndex; }
    void SetPrimitiveCount(int primitiveCount) { m_PrimitiveCount = primitiveCount; }
    void SetPrimitiveType(int primitiveType) { m_PrimitiveType = primitiveType; }

    // -1 for explicit indices, else the first vertex of the run.
    int GetFirstIndex() const { return m_FirstIndex; }
    int GetPrimitiveCount() const { return m_PrimitiveCount; }
    int GetPrimitiveType() const { return m_PrimitiveType; }
    const midp::array<unsigned short>& GetIndices() const { return m_Indices; }
    const midp::array<unsigned short>& GetStripLengths() const { return m_StripLengths; }
    const vnstl::vector<IndexRange>& GetIndexRanges() const { return m_IndexRanges; }
    // Replaces the ranges, for buffers joined from others whose ranges are known.
    void SetIndexRanges(const vnstl::vector<IndexRange>& ranges) { m_IndexRanges = ranges; }
    bool IsCommitted() const { return m_Committed; }

    // One range: the smallest to the largest explicit index (0, 0 when
    // there are none), or the run of an implicit buffer.
    void CalculateIndexRanges();
    // Makes a triangle list of explicit strips, keeping every triangle's
    // winding. Strip lengths that are negative or run past the indices, or
    // an index outside 0 to 65535, leave no indices and primitive count 0.
    void CollapseStrips(const midp::array<int>& stripLengths, const midp::array<int>& indices);

    // Bytes of the index storage, and a copy of at most that many.
    int GetIBORequiredSize() const;
    void GetIBOData(char* destination, int size) const;

    // The renderer's GL buffer bookkeeping.
    uint32_t GetGLBufferName() const { return m_GLBufferName; }
    void SetGLBufferName(uint32_t name) { m_GLBufferName = name; }
    bool GetUseBufferObject() const { return m_UseBufferObject; }
    void SetUseBufferObject(bool use) { m_UseBufferObject = use; }
    bool IsBufferUploaded() const { return m_BufferUploaded; }
    void SetBufferUploaded(bool uploaded) { m_BufferUploaded = uploaded; }
    int GetGLBufferCapacity() const { return m_GLBufferCapacity; }
    void SetGLBufferCapacity(int bytes) { m_GLBufferCapacity = bytes; }

private:
    // The indices in new 16-bit storage; false (and empty storage) when one
    // is outside 0 to 65535.
    static bool ToShortIndices(const midp::array<int>& indices, midp::array<unsigned short>& out);
    void ClearIndices();

    int32_t m_FirstIndex;
    int32_t m_PrimitiveCount;
    midp::array<unsigned short> m_Indices;
    midp::array<unsigned short> m_StripLengths;
    bool m_Committed;
    int32_t m_PrimitiveType;
    vnstl::vector<IndexRange> m_IndexRanges;
    uint32_t m_GLBufferName;
    bool m_UseBufferObject;
    bool m_BufferUploaded;
    int32_t m_GLBufferCapacity;
};

} // namespace m3g
