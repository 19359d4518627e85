// One per-vertex attribute (positions, normals, colours, texture
// coordinates, bone indices or weights) in a packed block of bytes, shorts,
// 16.16 fixed point, floats or half floats.
#pragma once

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"

#include <cstdint>

namespace m3g {

class VertexArray : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x12;
    static constexpr int s_M3GCastMask = 0x1F;

    // Component type codes.
    enum ComponentType : int {
        BYTE = 1,
        SHORT = 2,
        FIXED = 3,
        FLOAT = 4,
        HALF = 5,
    };

    VertexArray();
    VertexArray(int vertexCount, int componentCount, int componentType);
    ~VertexArray() override;

    Object3D* NewInstance() const override;
    // The copy gets the same format and a copy of the bytes.
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Replaces the block with one of the new size; the contents are not
    // kept. False, and the array is left empty (all counts 0), for a
    // negative vertex count, a component count outside 1 to 4, an unknown
    // type or a block that cannot be allocated.
    bool SetFormat(int vertexCount, int componentCount, int componentType);

    // Changes the vertex count, keeping the vertices both counts share (new
    // ones are undefined). A block too small is replaced by one at least
    // twice as large, so appending vertex by vertex costs amortised
    // constant time. False, the array unchanged, for a negative count, an
    // array without a format or a block that cannot be allocated.
    bool Resize(int vertexCount);

    int GetVertexCount() const { return m_VertexCount; }
    int GetComponentCount() const { return m_ComponentCount; }
    int GetComponentType() const { return m_ComponentType; }
    // Bytes of one vertex; 0 for an unknown type.
    int GetVertexDataSize() const;
    int GetVertexStride() const { return m_VertexStride; }
    int GetVertexStrideInComponents() const { return m_VertexStrideInComponents; }
    // The first byte of vertex 0; null for an empty array.
    const void* GetData() const { return m_Data; }
    void* GetData() { return m_Data; }

    // Bytes per component of a type code; 0 for an unknown code.
    static int GetComponentSize(int componentType);

    // Reads `vertexCount` vertices from `firstVertex` as packed floats,
    // converting each type to its value.
    void Get(int firstVertex, int vertexCount, float* destination) const;
    void Get(int firstVertex, int vertexCount, midp::array<float>& destination) const;
    // The raw values of a byte array, and of a short or half-float array;
    // nothing for an array of another type.
    void Get(int firstVertex, int vertexCount, signed char* destination) const;
    void Get(int firstVertex, int vertexCount, short* destination) const;

    // Copies `vertexCount` packed vertices into the array from `firstVertex`
    // without conversion: the source holds values of the array's own width
    // (bytes, shorts or raw half floats, raw 16.16 ints, floats). Nothing
    // is copied for a count that is not positive.
    void Set(int firstVertex, int vertexCount, const signed char* source);
    void Set(int firstVertex, int vertexCount, midp::array<signed char> source);
    void Set(int firstVertex, int vertexCount, midp::array<short> source);
    void Set(int firstVertex, int vertexCount, const float* source);
    void Set(int firstVertex, int vertexCount, midp::array<float> source);
    void Set(int firstVertex, int vertexCount, midp::array<int> source);

private:
    // Get and Set are the unchecked fast paths of the renderer and the
    // loaders: ranges are asserted in debug builds only; callers that take
    // counts from files check them first.
    bool InRange(int firstVertex, int vertexCount) const;
    void CopyIn(int firstVertex, int vertexCount, const void* source, int sourceWidth);
    void FreeData();

    int32_t m_VertexCount;
    // Vertices the block has room for: at least the count.
    int32_t m_VertexCapacity;
    int32_t m_ComponentCount;
    int32_t m_ComponentType;
    uint8_t* m_Data;
    int32_t m_VertexStride;
    int32_t m_VertexStrideInComponents;
};

} // namespace m3g
