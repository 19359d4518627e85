// Vertex and index buffers read from databases, their GL deletions through
// the resource queue, and primitives.
#include "qf/prism/Geometry.h"

#include "qf/prism/ContextRestoreList.h"
#include "qf/prism/PrismFields.h"
#include "qf/prism/RenderCommand.h"
#include "qf/prism/Renderer.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/serialization/Object.h"

#include <algorithm>
#include <cstring>

namespace qf::prism {

// Stored objects become vertex and index buffers through their own deserializers, which read a
// count and a bulk item and pass both to the buffer's constructor. The constructor moves the bytes
// into a shared data object and marks the range still to be uploaded. When the last reference to
// that data goes, its destructor queues the deletion of the GL names with the renderer. Vertex
// bytes are first rearranged if their packed layout differs from that of the declaration they
// resolve to. Primitives are instead filled field by field and then drop references of the wrong
// class.
ContextRestoreList VertexBufferData::s_ContextRestoreList;
ContextRestoreList IndexBufferData::s_ContextRestoreList;
// Each buffer copies the default in its constructor, so a change affects only buffers made later.
// With 2 set, a new buffer of 100 vertices starts with the dirty range 0 to 100; with 0 the range
// stays empty.
int32_t VertexBuffer::m_DefaultStorageFlags = 2;
int32_t IndexBuffer::m_DefaultStorageFlags = 2;

namespace {

// Only the GL name travels with the command, so running it needs nothing from the data object
// whose destructor queued it.
struct BufferDeletion {
    uint32_t m_Name;
};

// The payload must be read as the same type that was given to SubmitResource, since the void
// pointer carries no type.
void RunVertexBufferDeletion(void* payload)
{
    RenderCommand::DeleteVertexBuffer(Renderer::ReadPayload<BufferDeletion>(payload).m_Name);
}

void RunIndexBufferDeletion(void* payload)
{
    RenderCommand::DeleteIndexBuffer(Renderer::ReadPayload<BufferDeletion>(payload).m_Name);
}

// A field of another type gives an empty item, so callers need no separate test for it.
serialization::BulkItem ReadBulk(const serialization::Object& stored, const char* name)
{
    if (stored.GetFieldType(name).m_Type != serialization::TYPE_BULK)
        return serialization::BulkItem();
    return stored.GetBulkItem(name);
}

// Lays the stored vertices, packed in the stored order of their streams,
// out as the interned declaration says: a declaration made first from
// another order has other offsets, and every buffer must read as its
// declaration describes it.
bool ConvertToDeclaration(const VertexDeclaration& declaration, const VertexStream* stored, int storedCount,
                          int32_t count, serialization::BulkItem& data)
{
    // ComputeLayout needs an array it can write to, and the caller's streams are const, so it
    // works on a copy. The copy then holds the packed offsets of the stored order.
    std::unique_ptr<VertexStream[]> own(new VertexStream[size_t(std::max(storedCount, 1))]);
    std::copy(stored, stored + storedCount, own.get());
    const int32_t ownStride = VertexDeclaration::ComputeLayout(own.get(), storedCount);
    // Equal strides do not prove equal layouts. If a three-F32 Normal is stored before a three-F32
    // Position, both orders have a stride of 24, but Normal sits at 0 in one and at 12 in the
    // other, which only the loop notices.
    bool differs = ownStride != declaration.GetStride();
    for (int i = 0; i < storedCount && !differs; ++i) {
        const VertexStream* target =
            declaration.GetStream(VertexStreamUsage::Type(own[i].m_Usage), own[i].m_Index);
        differs = target == nullptr || target->m_Offset != own[i].m_Offset;
    }
    // Matching layouts, or a count of zero or less, leave the data as it is and count as success.
    if (!differs || count <= 0)
        return true;
    // Bad counts never read past the stored bytes.
    if (ownStride <= 0 || uint64_t(count) * uint64_t(ownStride) > data.GetSize())
        return false;
    // The new item is sized by the declaration's stride, which may differ from the stored one: 100
    // vertices going from 24 to 32 bytes need 3200 bytes, not 2400.
    serialization::BulkItem converted(size_t(count) * size_t(declaration.GetStride()));
    // Streams that the declaration has and the stored vertices lack are not written below, so they
    // read as zero.
    std::memset(converted.GetData(), 0, converted.GetSize());
    for (int i = 0; i < storedCount; ++i) {
        const VertexStream* target =
            declaration.GetStream(VertexStreamUsage::Type(own[i].m_Usage), own[i].m_Index);
        // A stored stream that the declaration does not know is left out of the result.
        if (target == nullptr)
            continue;
        const auto type = VertexStreamElementType::Type(own[i].m_ElementType);
        // The scale-bias index doubles as the packing mode: -2 is None, -1 is Normalize, and 0 or
        // more refers to a scale-bias entry. Anything lower is raised to None, so -7 becomes -2
        // while 3 passes unchanged.
        const auto packing = VertexStreamPackingMode::Type(std::max(own[i].m_ScaleBiasIndex, -2));
        // Type, packing and element count are the same on both sides, so only the position
        // changes. In the Normal example, vertex 2 is read at 0 + 2 * 24 = 48 and written at 12 +
        // 2 * 24 = 60.
        ConvertArray(reinterpret_cast<char*>(converted.GetData()) + target->m_Offset,
                     reinterpret_cast<const char*>(data.GetConstData()) + own[i].m_Offset, own[i].m_ElementCount,
                     own[i].m_ElementCount, (unsigned long)declaration.GetStride(), (unsigned long)ownStride, nullptr,
                     nullptr, type, type, packing, packing, count);
    }
    // The caller's item is replaced only after every stream has been read from it, and a failed
    // size check leaves it untouched.
    data = converted;
    return true;
}

// A missing declaration, or an object of another class, gives a buffer with a null declaration and
// its bytes as stored. Null comes back only when the bytes are too few for a needed conversion.
Ref<reflect::Object> DeserializeVertexBuffer(reflect::DeserializationContext& context,
                                             const serialization::Object& stored)
{
    const int32_t count = stored.Get<int>("count", -1);
    const serialization::Object storedDeclaration = stored.GetObject("vertex_declaration");
    const Ref<reflect::Object> object =
        storedDeclaration.IsValid() ? context.GetObject(storedDeclaration) : Ref<reflect::Object>();
    const auto* declaration = dynamic_cast<const VertexDeclaration*>(object.get());
    serialization::BulkItem data = ReadBulk(stored, "data");
    if (declaration != nullptr) {
        // The streams are read again from the stored object because the resolved declaration may
        // list them in another order, and only the stored order tells how the bytes are packed.
        std::unique_ptr<VertexStream[]> streams;
        int streamCount = 0;
        if (ReadVertexStreams(context, storedDeclaration, streams, streamCount) &&
            !ConvertToDeclaration(*declaration, streams.get(), streamCount, count, data))
            return nullptr;
    }
    return Ref<reflect::Object>(new VertexBuffer(declaration, count, data));
}

// Indices have no declaration to match, so the bytes go in unchanged. A missing count becomes -1,
// which MarkAllDirty turns into an empty range.
Ref<reflect::Object> DeserializeIndexBuffer(reflect::DeserializationContext&, const serialization::Object& stored)
{
    serialization::BulkItem data = ReadBulk(stored, "data");
    const int32_t count = stored.Get<int>("count", -1);
    return Ref<reflect::Object>(new IndexBuffer(count, data));
}

// The data goes in through the buffer's constructor, so the type gets a deserializer of its own
// instead of a list of fields as in MakePrimitiveType.
reflect::Type* MakeVertexBufferType()
{
    auto* type = new reflect::Type("VertexBuffer", IAsset::GetStaticType(), &Constructor_VertexBuffer);
    type->AddRef();
    type->SetSerializationName("VertexBuffer");
    type->SetDeserializer(&DeserializeVertexBuffer);
    return type;
}

reflect::Type* MakeIndexBufferType()
{
    auto* type = new reflect::Type("IndexBuffer", IAsset::GetStaticType(), &Constructor_IndexBuffer);
    type->AddRef();
    type->SetSerializationName("IndexBuffer");
    type->SetDeserializer(&DeserializeIndexBuffer);
    return type;
}

reflect::Type* MakePrimitiveType()
{
    using namespace serialization;
    auto* type = new reflect::Type("Primitive", IAsset::GetStaticType(), &Constructor_Primitive);
    type->AddRef();
    // Offsets are measured on a real object through member pointers. They hold for every
    // Primitive, so the probe can go when the function returns.
    const Primitive probe;
    // Both buffers are described as references to plain objects, so the class of what was stored
    // is checked only afterwards, in OnDeserialized.
    internal::AddStoredField<Ref<reflect::Object>>(*type, "m_VertexBuffer", "vertex_buffer", TYPE_OBJECT,
                                                   internal::OffsetOf(probe, &Primitive::m_VertexBuffer));
    internal::AddStoredField<Ref<reflect::Object>>(*type, "m_IndexBuffer", "index_buffer", TYPE_OBJECT,
                                                   internal::OffsetOf(probe, &Primitive::m_IndexBuffer));
    // GetEnum builds the enumeration if needed, so this works whether or not
    // InitEnum_PrimitiveType has run.
    internal::AddEnumField(*type, "m_Type", "type", PrimitiveType::GetEnum(), internal::OffsetOf(probe, &Primitive::m_Type));
    internal::AddStoredField<int>(*type, "m_IndexOffset", "index_offset", TYPE_INT32,
                                  internal::OffsetOf(probe, &Primitive::m_IndexOffset));
    internal::AddStoredField<int>(*type, "m_IndexCount", "index_count", TYPE_INT32,
                                  internal::OffsetOf(probe, &Primitive::m_IndexCount));
    type->AddField(reflect::FieldInfo("m_Bounds", "bounds", reflect::TypeOf<math::AABB>::GetStaticType(),
                                      internal::OffsetOf(probe, &Primitive::m_Bounds),
                                      reflect::TypeOf<math::AABB>::GetStaticType()));
    return type;
}

// Constant initialisation makes the slots ready before any dynamic initialiser runs, including the
// register nodes below and those of other files.
constinit reflect::internal::StaticTypeSlot s_VertexBufferType(&MakeVertexBufferType);
constinit reflect::internal::StaticTypeSlot s_IndexBufferType(&MakeIndexBufferType);
constinit reflect::internal::StaticTypeSlot s_PrimitiveType(&MakePrimitiveType);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_VertexBuffer(&InitType_VertexBuffer,
                                                                            &ShutdownType_VertexBuffer);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_IndexBuffer(&InitType_IndexBuffer,
                                                                           &ShutdownType_IndexBuffer);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_Primitive(&InitType_Primitive, &ShutdownType_Primitive);

} // namespace

// --- buffer data ------------------------------------------------------------------

VertexBufferData::VertexBufferData(const VertexDeclaration* declaration, int32_t count, serialization::BulkItem& data)
    : m_Declaration(declaration), m_Count(count), m_Data(data)
{
    data.Clear();
}

// A name of 0 means that no GL buffer was made, so it is skipped. If the renderer is not
// initialised there is no queue to use, and the names are simply forgotten.
VertexBufferData::~VertexBufferData()
{
    m_ScaleBias.reset();
    if (Renderer::IsInit()) {
        for (uint32_t name : m_BufferNames) {
            if (name != 0)
                Renderer::SubmitResource(&RunVertexBufferDeletion, BufferDeletion{name});
        }
    }
}

IndexBufferData::IndexBufferData(int32_t count, serialization::BulkItem& data) : m_Count(count), m_Data(data)
{
    data.Clear();
}

IndexBufferData::~IndexBufferData()
{
    if (m_BufferName != 0 && Renderer::IsInit())
        Renderer::SubmitResource(&RunIndexBufferDeletion, BufferDeletion{m_BufferName});
}

// --- VertexBuffer -----------------------------------------------------------------

VertexBuffer::VertexBuffer(const VertexDeclaration* declaration, int32_t count, serialization::BulkItem& data)
    : BufferAsset(m_DefaultStorageFlags)
{
    // The data object must exist before MarkAllDirty, which writes through m_Data. It keeps the
    // declaration as a plain pointer, so the declaration must outlive it.
    m_Data = new VertexBufferData(declaration, count, data);
    // The array is indexed by scale-bias index, so it needs one entry more than the highest: a
    // maximum of 2 gives 3 entries. The trailing parentheses value-initialise them.
    if (declaration != nullptr && declaration->GetScaleBiasStreamCount() > 0)
        m_Data->m_ScaleBias.reset(new ScaleBiasEntry[size_t(declaration->GetScaleBiasMaxIndex() + 1)]());
    MarkAllDirty(count);
}

VertexBuffer::~VertexBuffer() = default;

const reflect::Type* VertexBuffer::GetType() const
{
    return GetStaticType();
}

const reflect::Type* VertexBuffer::GetStaticType()
{
    return s_VertexBufferType.Get();
}

// --- IndexBuffer ------------------------------------------------------------------

IndexBuffer::IndexBuffer(int32_t count, serialization::BulkItem& data) : BufferAsset(m_DefaultStorageFlags)
{
    m_Data = new IndexBufferData(count, data);
    MarkAllDirty(count);
}

IndexBuffer::~IndexBuffer() = default;

const reflect::Type* IndexBuffer::GetType() const
{
    return GetStaticType();
}

const reflect::Type* IndexBuffer::GetStaticType()
{
    return s_IndexBufferType.Get();
}

// --- Primitive --------------------------------------------------------------------

Primitive::Primitive() = default;

Primitive::~Primitive() = default;

const reflect::Type* Primitive::GetType() const
{
    return GetStaticType();
}

const reflect::Type* Primitive::GetStaticType()
{
    return s_PrimitiveType.Get();
}

// Afterwards a non-null reference is sure to have the right class, so GetVertexBuffer and
// GetIndexBuffer return null only where nothing is held. Later assignments to the fields are not
// checked again.
void Primitive::OnDeserialized(const reflect::DeserializationContext&, const serialization::Object&)
{
    if (m_VertexBuffer && GetVertexBuffer() == nullptr)
        m_VertexBuffer.reset();
    if (m_IndexBuffer && GetIndexBuffer() == nullptr)
        m_IndexBuffer.reset();
}

// --- factories and types ----------------------------------------------------------

Ref<reflect::Object> Constructor_VertexBuffer(reflect::DeserializationContext*)
{
    // The buffer's constructor takes its item by non-const reference and empties it, so a named
    // local is needed even for no data.
    serialization::BulkItem none;
    return Ref<reflect::Object>(new VertexBuffer(nullptr, 0, none));
}

Ref<reflect::Object> Constructor_IndexBuffer(reflect::DeserializationContext*)
{
    serialization::BulkItem none;
    return Ref<reflect::Object>(new IndexBuffer(0, none));
}

Ref<reflect::Object> Constructor_Primitive(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new Primitive());
}

// The slots are local to this file, so these functions are how code elsewhere makes or drops the
// types. The register nodes above use the same functions.
void InitType_VertexBuffer() { s_VertexBufferType.Init(); }
void ShutdownType_VertexBuffer() { s_VertexBufferType.Shutdown(); }
void InitType_IndexBuffer() { s_IndexBufferType.Init(); }
void ShutdownType_IndexBuffer() { s_IndexBufferType.Shutdown(); }
void InitType_Primitive() { s_PrimitiveType.Init(); }
void ShutdownType_Primitive() { s_PrimitiveType.Shutdown(); }

} // namespace qf::prism
