// The framework's geometry assets: vertex and index data as bulk items with
// the GL buffers they go to, and the primitive that draws a range of them.
#pragma once

#include "qf/RefCounted.h"
#include "qf/math/AABB.h"
#include "qf/prism/Asset.h"
#include "qf/prism/Enumerations.h"
#include "qf/prism/VertexDeclaration.h"
#include "qf/serialization/BulkItem.h"

#include <cstdint>
#include <memory>

namespace qf::prism {

struct ContextRestoreList;

class VertexBufferData : public RefCounted {
public:
    // Takes over the caller's data, leaving the item empty.
    VertexBufferData(const VertexDeclaration* declaration, int32_t count, serialization::BulkItem& data);
    // Deletes its GL buffers through the resource queue.
    ~VertexBufferData() override;

    int32_t m_Reserved[2] = {0, 0};
    const VertexDeclaration* m_Declaration;
    int32_t m_Count;
    serialization::BulkItem m_Data;
    std::unique_ptr<ScaleBiasEntry[]> m_ScaleBias;
    uint32_t m_BufferNames[2] = {0, 0};
    int32_t m_Usage = 1;
    int32_t m_Flags = 0;
    int32_t m_DirtyFirst = 0;
    int32_t m_DirtyEnd = 0;

    static ContextRestoreList s_ContextRestoreList;
};

class IndexBufferData : public RefCounted {
public:
    IndexBufferData(int32_t count, serialization::BulkItem& data);
    ~IndexBufferData() override;

    int32_t m_Count;
    serialization::BulkItem m_Data;
    uint32_t m_BufferName = 0;
    int32_t m_Usage = 0;
    int32_t m_DirtyFirst = 0;
    int32_t m_DirtyEnd = 0;
    int32_t m_Reserved[2] = {0, 0};

    static ContextRestoreList s_ContextRestoreList;
};

// What vertex and index buffers share: their data object, the values their
// GL upload keeps, and the storage flags (bit 1 (2) marks the whole buffer
// dirty at creation).
template <class Data>
class BufferAsset : public IAsset {
public:
    // The number of vertices or indices of its data.
    int32_t GetCount() const { return m_Data ? m_Data->m_Count : 0; }

    Ref<Data> m_Data;
    Ref<RefCounted> m_Extra;
    int32_t m_Value = 0;
    Ref<RefCounted> m_Other;
    int32_t m_Ranges[3] = {-1, -1, -1};
    int32_t m_StorageFlags;
    int32_t m_Reserved = 0;

protected:
    explicit BufferAsset(int32_t storageFlags) : m_StorageFlags(storageFlags) {}
    // Marks every element dirty when the storage flags say so.
    void MarkAllDirty(int32_t count)
    {
        if (m_StorageFlags & 2) {
            m_Data->m_DirtyFirst = 0;
            m_Data->m_DirtyEnd = count > 0 ? count : 0;
        }
    }
};

class VertexBuffer : public BufferAsset<VertexBufferData> {
public:
    static int32_t m_DefaultStorageFlags;

    VertexBuffer(const VertexDeclaration* declaration, int32_t count, serialization::BulkItem& data);
    ~VertexBuffer() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();

    const VertexDeclaration* GetDeclaration() const { return m_Data ? m_Data->m_Declaration : nullptr; }
};

class IndexBuffer : public BufferAsset<IndexBufferData> {
public:
    static int32_t m_DefaultStorageFlags;

    IndexBuffer(int32_t count, serialization::BulkItem& data);
    ~IndexBuffer() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();
};

class Primitive : public IAsset {
public:
    Primitive();
    ~Primitive() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();
    // Drops references that are not of their class.
    void OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored) override;

    VertexBuffer* GetVertexBuffer() const { return dynamic_cast<VertexBuffer*>(m_VertexBuffer.get()); }
    IndexBuffer* GetIndexBuffer() const { return dynamic_cast<IndexBuffer*>(m_IndexBuffer.get()); }

    int32_t m_Type = PrimitiveType::Triangles;
    Ref<reflect::Object> m_VertexBuffer;
    Ref<reflect::Object> m_IndexBuffer;
    int32_t m_IndexOffset = 0;
    int32_t m_IndexCount = 0;
    math::AABB m_Bounds;
};

Ref<reflect::Object> Constructor_VertexBuffer(reflect::DeserializationContext* context);
Ref<reflect::Object> Constructor_IndexBuffer(reflect::DeserializationContext* context);
Ref<reflect::Object> Constructor_Primitive(reflect::DeserializationContext* context);
void InitType_VertexBuffer();
void ShutdownType_VertexBuffer();
void InitType_IndexBuffer();
void ShutdownType_IndexBuffer();
void InitType_Primitive();
void ShutdownType_Primitive();

} // namespace qf::prism
