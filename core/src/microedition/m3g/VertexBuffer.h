// The vertex arrays that one mesh draws from, with the position scale and
// bias, three texture units, a default colour, bone influences for skinning
// and the packing of all arrays into one interleaved record per vertex for
// the renderer's GL vertex buffer.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"
#include "microedition/m3g/VertexArray.h"
#include "qf/vnstl.h"

#include <atomic>
#include <cstdint>

namespace m3g {

class VertexArrayTextureUnit;

class VertexBuffer : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x1D;
    static constexpr int s_M3GCastMask = 0x1F;
    static constexpr int s_TextureUnitCount = 3;

    VertexBuffer();
    // Hands a GL buffer back to the renderer, then releases every array.
    ~VertexBuffer() override;

    Object3D* NewInstance() const override;
    // The copy shares the arrays and takes the scales, biases, default
    // colour and buffer-object flag; it builds its own GL buffer.
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // The vertex count of the first array present among positions,
    // colours, normals, tangents, binormals and texture units 0 to 2.
    int GetVertexCount() const { return m_VertexCount; }

    // A null bias means (0, 0, 0).
    void SetPositions(VertexArray* positions, float scale, const float* bias);
    void SetPositions(VertexArray* positions, float scale, midp::array<float> bias);
    // Writes the scale and the three bias values when `scaleBias` is given.
    VertexArray* GetPositions(float* scaleBias) const;
    VertexArray* GetPositions(midp::array<float>& scaleBias) const;

    void SetColors(VertexArray* colors);
    void SetNormals(VertexArray* normals);
    void SetTangents(VertexArray* tangents);
    void SetBinormals(VertexArray* binormals);
    void SetPointSizes(VertexArray* pointSizes);
    VertexArray* GetColors() const { return m_Colors; }
    VertexArray* GetNormals() const { return m_Normals; }
    VertexArray* GetTangents() const { return m_Tangents; }
    VertexArray* GetBinormals() const { return m_Binormals; }
    VertexArray* GetPointSizes() const { return m_PointSizes; }

    // Units outside 0 to 2 are ignored; a null array empties the unit; a
    // null (or empty) bias means (0, 0).
    void SetTexCoords(int unit, VertexArray* texCoords, float scale, const float* bias);
    void SetTexCoords(int unit, VertexArray* texCoords, float scale, const midp::array<float>& bias);
    // Null for a unit outside 0 to 2 or an empty one; otherwise writes the
    // scale, the s and t bias and 0 when `scaleBias` is given.
    VertexArray* GetTexCoords(int unit, float* scaleBias) const;
    VertexArray* GetTexCoords(int unit, midp::array<float>& scaleBias) const;

    // Each array given replaces the current one of its kind; null keeps it.
    void SetBoneInfluences(VertexArray* indices, VertexArray* weights);
    VertexArray* GetSkinIndices() const { return m_BoneIndices; }
    VertexArray* GetSkinWeights() const { return m_BoneWeights; }

    // ARGB; the colour of every vertex when there is no colour array.
    void SetDefaultColor(uint32_t argb) { m_DefaultColor = argb; }
    uint32_t GetDefaultColor() const { return m_DefaultColor; }

    // Releases every array and texture unit.
    void FreeM3GData();

    // The packed layout: bytes per packed vertex, each attribute starting
    // on a multiple of 4; with `recordOffsets` the offset of each array is
    // kept for GetVBOOffset.
    int CalculateVBOStride(bool recordOffsets);
    // The packed stride times the vertex count.
    int GetVBORequiredSize() const;
    // Packs every array's vertices into `destination`, which holds `size`
    // bytes; records that go past `size` are left out.
    void GetVBOData(char* destination, int size);
    // The offset of `array` in the last packing; -1 for an array not packed.
    int GetVBOOffset(VertexArray* array) const;
    int GetPackedStride() const { return m_PackedStride; }

    // The renderer's GL buffer bookkeeping.
    uint32_t GetGLBufferName() const { return m_GLBufferName; }
    void SetGLBufferName(uint32_t name) { m_GLBufferName = name; }
    bool GetUseBufferObject() const { return m_UseBufferObject; }
    void SetUseBufferObject(bool use) { m_UseBufferObject = use; }
    bool IsBufferUploaded() const { return m_BufferUploaded; }
    // Cleared by callers that change array contents, so that the next draw refills the buffer.
    void SetBufferUploaded(bool uploaded) { m_BufferUploaded = uploaded; }
    int GetGLBufferCapacity() const { return m_GLBufferCapacity; }
    void SetGLBufferCapacity(int bytes) { m_GLBufferCapacity = bytes; }
    // Gives a vertex buffer's GL buffer back from any thread (the destructor
    // does when the buffer has a GL name): the name goes to the context
    // binder's deletion list and its capacity is added to
    // s_GLBufferMemoryDeleted. It needs nothing of the renderer, which the
    // scene graph does not link; the renderer hands buffers back through it.
    static void DeleteGLBuffer(VertexBuffer* buffer);
    // Bytes of GL buffer memory given back so far (the renderer's
    // s_HudVBOMemoryDeleted, which it resets as a frame begins).
    static inline std::atomic<int64_t> s_GLBufferMemoryDeleted{0};

private:
    void UpdateVertexCount();
    // The packed stride; with `recordOffsets` the offsets (a cache of the
    // layout) are recorded too.
    int ComputeStride(bool recordOffsets) const;
    // The arrays in packing order (binormals before tangents), nulls included.
    int GetPackedArrays(VertexArray** arrays) const;

    int32_t m_VertexCount;
    uint32_t m_DefaultColor;
    midp::ReferenceCountedPointer<VertexArray> m_Positions;
    float m_PositionScale;
    float m_PositionBias[3];
    midp::ReferenceCountedPointer<VertexArray> m_Colors;
    midp::ReferenceCountedPointer<VertexArray> m_Normals;
    midp::ReferenceCountedPointer<VertexArray> m_Tangents;
    midp::ReferenceCountedPointer<VertexArray> m_Binormals;
    midp::ReferenceCountedPointer<VertexArray> m_PointSizes;
    // Owned outright: a replaced unit is destroyed.
    midp::array<VertexArrayTextureUnit*> m_TextureUnits;
    midp::ReferenceCountedPointer<VertexArray> m_BoneIndices;
    midp::ReferenceCountedPointer<VertexArray> m_BoneWeights;
    uint32_t m_GLBufferName;
    bool m_UseBufferObject;
    bool m_BufferUploaded;
    int32_t m_PackedStride;
    int32_t m_GLBufferCapacity;
    mutable vnstl::hash_map<const VertexArray*, int32_t> m_Offsets;
};

} // namespace m3g
