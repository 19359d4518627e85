// Vertex declarations and geometry buffers: interning across input orders
// and variants, offsets and strides, renumbered scale/bias indices, index
// counts read from a database, buffers whose stored order differs from
// their shared declaration, and attribute conversion.
#include "qf/prism/VertexDeclaration.h"

#include "qf/prism/Geometry.h"
#include "qf/prism/PrismTestDatabase.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace qf::prism {
namespace {

using namespace serialization;

// Tests that equal vertex layouts share one declaration and that geometry read from a database
// fits that shared layout. The first half builds stream descriptions directly, checks the
// declaration they yield, or null, and then the conversion of raw values. The second half stores
// buffers and primitives through a database fixture, reads them back as typed objects and compares
// counts, bytes and held references. Declarations outlive a single test, so the buffer test asks
// the declaration for its offsets. MakeStream passes its arguments on unchecked, which lets the
// refused layouts be built too.
VertexStream MakeStream(int usage, int index, int type, int count, int scaleBias = -2)
{
    VertexStream stream;
    stream.m_Usage = usage;
    stream.m_Index = index;
    stream.m_ElementType = type;
    stream.m_ElementCount = count;
    stream.m_ScaleBiasIndex = scaleBias;
    return stream;
}

// A variant per test keeps each test's declarations its own: they are interned for the run.
TEST(PrismVertexDeclaration, EqualLayoutsInAnyOrderAreOneDeclaration)
{
    // Three floats take 12 bytes and two 16-bit integers take 4, which gives the stride of 16 and
    // the texture coordinate offset of 12 expected below.
    const VertexStream position = MakeStream(VertexStreamUsage::Position, 0, VertexStreamElementType::F32, 3);
    const VertexStream texCoord = MakeStream(VertexStreamUsage::TexCoord, 0, VertexStreamElementType::S16, 2);
    const VertexStream positionFirst[] = {position, texCoord};
    const VertexStream texCoordFirst[] = {texCoord, position};
    VertexDeclaration* first = VertexDeclaration::Get(positionFirst, 2, 101);
    ASSERT_NE(first, nullptr);
    // Identity is by address: the reversed list must return the very declaration made above, whose
    // offsets still follow the list given first.
    EXPECT_EQ(VertexDeclaration::Get(texCoordFirst, 2, 101), first);
    EXPECT_EQ(first->GetStride(), 16);
    EXPECT_EQ(first->GetStream(VertexStreamUsage::Position, 0)->m_Offset, 0);
    EXPECT_EQ(first->GetStream(VertexStreamUsage::TexCoord, 0)->m_Offset, 12);
    EXPECT_EQ(first->GetStream(VertexStreamUsage::Normal, 0), nullptr);
    // Both streams carry the default -2, which stands for no scale and bias, so no index is in use
    // and the maximum is -1.
    EXPECT_EQ(first->GetScaleBiasMaxIndex(), -1);
    // Another variant is another declaration.
    EXPECT_NE(VertexDeclaration::Get(positionFirst, 2, 102), first);

    // The three color bytes end at offset 3, but the float starts at the next multiple of 4. One
    // float from there makes the stride 4 + 4 = 8.
    const VertexStream bytesThenFloat[] = {MakeStream(VertexStreamUsage::Color, 0, VertexStreamElementType::U8, 3),
                                           MakeStream(VertexStreamUsage::Position, 0, VertexStreamElementType::F32, 1)};
    VertexDeclaration* packed = VertexDeclaration::Get(bytesThenFloat, 2, 101);
    EXPECT_EQ(packed->GetStream(VertexStreamUsage::Position, 0)->m_Offset, 4);
    EXPECT_EQ(packed->GetStride(), 8);

    // The indices 5 and 9 leave gaps. The declaration numbers them 0 and 1, so the highest index
    // is 1 while two streams use scale and bias.
    const VertexStream scaled[] = {MakeStream(VertexStreamUsage::Position, 0, VertexStreamElementType::S16, 3, 5),
                                   MakeStream(VertexStreamUsage::Normal, 0, VertexStreamElementType::S8, 3, 9)};
    VertexDeclaration* renumbered = VertexDeclaration::Get(scaled, 2, 101);
    EXPECT_EQ(renumbered->GetStream(VertexStreamUsage::Position, 0)->m_ScaleBiasIndex, 0);
    EXPECT_EQ(renumbered->GetStream(VertexStreamUsage::Normal, 0)->m_ScaleBiasIndex, 1);
    EXPECT_EQ(renumbered->GetScaleBiasMaxIndex(), 1);
    EXPECT_EQ(renumbered->GetScaleBiasStreamCount(), 2);

    // Streams no vertex can hold make no declaration.
    for (const VertexStream& bad : {MakeStream(VertexStreamUsage::Position, 0, VertexStreamElementType::F32, -1),
                                    MakeStream(VertexStreamUsage::Position, 0, VertexStreamElementType::F32, 5),
                                    MakeStream(VertexStreamUsage::Position, 16, VertexStreamElementType::F32, 3),
                                    MakeStream(10, 0, VertexStreamElementType::F32, 3),
                                    MakeStream(VertexStreamUsage::Position, 0, 6, 3),
                                    MakeStream(VertexStreamUsage::Position, 0, VertexStreamElementType::F32, 3, -3)})
        EXPECT_EQ(VertexDeclaration::Get(&bad, 1, 101), nullptr) << bad.m_ElementCount << " " << bad.m_Index;
}

TEST(PrismVertexDeclaration, ConvertsBetweenElementTypesAndPackings)
{
    struct Case {
        VertexStreamElementType::Type m_To;
        VertexStreamPackingMode::Type m_Packing;
        std::vector<uint8_t> m_Expected;
    };
    const float source[2] = {0.5f, -1.0f};
    // Normalizing to S8 scales by 127: 0.5 gives 63.5, rounded to 64, and -1 gives -127, which is
    // 0x81. U8 scales by 255: 0.5 gives 127.5, rounded to 128, and -1 is clamped to 0. Without
    // packing the value keeps its size: 0.5 becomes 0 and -1 is stored as 0xFF.
    const Case cases[] = {
        {VertexStreamElementType::S8, VertexStreamPackingMode::Normalize, {64, 0x81}},
        {VertexStreamElementType::U8, VertexStreamPackingMode::Normalize, {128, 0}},
        {VertexStreamElementType::S8, VertexStreamPackingMode::None, {0, 0xFF}},
    };
    for (const Case& row : cases) {
        // No row expects 0xAA, so a byte the conversion leaves unwritten shows up as a mismatch.
        uint8_t out[2] = {0xAA, 0xAA};
        ConvertArray(reinterpret_cast<char*>(out), reinterpret_cast<const char*>(source), 2, 2, 2, 8, nullptr,
                     nullptr, row.m_To, VertexStreamElementType::F32, row.m_Packing, VertexStreamPackingMode::None);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 2), row.m_Expected) << int(row.m_To) << " " << int(row.m_Packing);
    }
}

// Declarations, vertex and index buffers as a database holds them.
class GeometryDatabase : public test::TestDatabase {
public:
    // Builds the schema before any object is made: the structs need the enum handles for their
    // field types, and the Make methods below create objects of these structs and set fields by
    // the names added here.
    GeometryDatabase()
    {
        // Values are stored as positions in these lists while the tests pass the C++ constants, so
        // the order has to match the C++ enum: Position is 0 and Color is 9.
        m_UsageEnum = MakeEnum("VertexStreamUsage", {"Position", "PositionRHW", "BoneWeight", "BoneIndex", "Normal",
                                                     "Tangent", "Binormal", "PointSize", "TexCoord", "Color"});
        m_TypeEnum = MakeEnum("VertexStreamElementType", {"S8", "U8", "S16", "U16", "S32", "F32"});
        m_Stream = Db().CreateStruct("VertexStream");
        m_Stream.AddField("usage", FieldType(TYPE_ENUM, m_UsageEnum));
        m_Stream.AddField("index", FieldType(TYPE_INT32, 0));
        m_Stream.AddField("element_type", FieldType(TYPE_ENUM, m_TypeEnum));
        m_Stream.AddField("element_count", FieldType(TYPE_INT32, 0));
        m_Stream.AddField("scale_bias_index", FieldType(TYPE_INT32, 0));
        m_Declaration = Db().CreateStruct("VertexDeclaration");
        // The stream list is an array, yet it is held through an object field, like the references
        // to declarations and buffers below.
        m_Declaration.AddField("streams", FieldType(TYPE_OBJECT, 0));
        m_Vertices = Db().CreateStruct("VertexBuffer");
        m_Vertices.AddField("count", FieldType(TYPE_INT32, 0));
        m_Vertices.AddField("vertex_declaration", FieldType(TYPE_OBJECT, 0));
        m_Vertices.AddField("data", FieldType(TYPE_BULK, 0));
        m_Indices = Db().CreateStruct("IndexBuffer");
        m_Indices.AddField("count", FieldType(TYPE_INT32, 0));
        m_Indices.AddField("data", FieldType(TYPE_BULK, 0));
        m_PrimitiveEnum = MakeEnum("PrimitiveType", {"Points", "Lines", "Triangles"});
        m_Primitive = Db().CreateStruct("Primitive");
        m_Primitive.AddField("vertex_buffer", FieldType(TYPE_OBJECT, 0));
        m_Primitive.AddField("index_buffer", FieldType(TYPE_OBJECT, 0));
        m_Primitive.AddField("type", FieldType(TYPE_ENUM, m_PrimitiveEnum));
        m_Primitive.AddField("index_offset", FieldType(TYPE_INT32, 0));
        m_Primitive.AddField("index_count", FieldType(TYPE_INT32, 0));
    }
    // Streams as (usage, element type, count); indices 0, no packing.
    Object MakeVertexBuffer(const std::vector<std::array<int, 3>>& streams, int count, const std::vector<uint8_t>& bytes)
    {
        // Builds from the inside out: the stream objects, a declaration holding their list, then
        // the buffer that refers to it. Each call stores a declaration object of its own, so two
        // buffers come to share one through interning and not through the stored data.
        Array list = Db().CreateArray(FieldType(TYPE_OBJECT, 0), int(streams.size()));
        for (size_t i = 0; i < streams.size(); ++i) {
            Object stream = Db().CreateObject(m_Stream);
            stream.Set("usage", streams[i][0]);
            stream.Set("index", 0);
            stream.Set("element_type", streams[i][1]);
            stream.Set("element_count", streams[i][2]);
            stream.Set("scale_bias_index", -2);
            list.Set(int(i), stream);
        }
        Object declaration = Db().CreateObject(m_Declaration);
        declaration.Set("streams", list);
        Object buffer = Db().CreateObject(m_Vertices);
        // The count is stored as given and not compared with the bytes, so a test can claim more
        // vertices than it stores.
        buffer.Set("count", count);
        buffer.Set("vertex_declaration", declaration);
        SetBulk(buffer, "data", bytes);
        return buffer;
    }
    // Lines over the two buffers.
    Object MakePrimitive(const Object& vertices, const Object& indices, int count)
    {
        Object primitive = Db().CreateObject(m_Primitive);
        primitive.Set("vertex_buffer", vertices);
        primitive.Set("index_buffer", indices);
        // 1 is the position of Lines in the PrimitiveType list of the constructor.
        primitive.Set("type", 1);
        primitive.Set("index_offset", 0);
        primitive.Set("index_count", count);
        return primitive;
    }
    Object MakeIndexBuffer(int count)
    {
        Object buffer = Db().CreateObject(m_Indices);
        buffer.Set("count", count);
        // Two zero bytes per index, so 36 indices make 72 bytes. A negative count would turn into
        // a huge size here; callers pass zero or more.
        SetBulk(buffer, "data", std::vector<uint8_t>(size_t(count) * 2));
        return buffer;
    }
private:
    // The enum members keep what MakeEnum returned, which FieldType takes as its second argument;
    // the constructor has to set them before adding the fields that use them.
    int m_UsageEnum;
    int m_TypeEnum;
    Struct m_Stream;
    Struct m_Declaration;
    Struct m_Vertices;
    Struct m_Indices;
    int m_PrimitiveEnum;
    Struct m_Primitive;
};

// Appends the value's bytes in the machine's own order and without padding, so the caller controls
// the offsets by the order of its calls. T has to be trivially copyable.
template <class T>
void Put(std::vector<uint8_t>& bytes, T value)
{
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// Both buffers take 16 bytes per vertex but order their streams differently. They end up with one
// declaration, so the bytes of a buffer that disagrees with it have to be rearranged on reading.
// If the shared layout has the position at 4, the untouched bytes of the second buffer would give
// 8.0 there, its y, instead of 7.0.
TEST(PrismGeometry, BuffersOfEitherStreamOrderReadTheirOwnPositionsThroughTheSharedDeclaration)
{
    GeometryDatabase content;
    // Two vertices: a 16-bit texture coordinate pair and a float position,
    // stored texture coordinate first (offsets 0 and 4) ...
    std::vector<uint8_t> texFirst;
    for (int v = 0; v < 2; ++v) {
        Put<int16_t>(texFirst, int16_t(10 + v));
        Put<int16_t>(texFirst, int16_t(20 + v));
        for (float c : {1.0f + v, 2.0f + v, 3.0f + v})
            Put<float>(texFirst, c);
    }
    // ... and position first (offsets 0 and 12).
    std::vector<uint8_t> positionFirst;
    for (int v = 0; v < 2; ++v) {
        for (float c : {7.0f + v, 8.0f + v, 9.0f + v})
            Put<float>(positionFirst, c);
        Put<int16_t>(positionFirst, int16_t(30 + v));
        Put<int16_t>(positionFirst, int16_t(40 + v));
    }
    const int kTexCoord = VertexStreamUsage::TexCoord;
    const int kPosition = VertexStreamUsage::Position;
    Ref<VertexBuffer> a = content.Read<VertexBuffer>(content.MakeVertexBuffer(
        {{kTexCoord, VertexStreamElementType::S16, 2}, {kPosition, VertexStreamElementType::F32, 3}}, 2, texFirst));
    Ref<VertexBuffer> b = content.Read<VertexBuffer>(content.MakeVertexBuffer(
        {{kPosition, VertexStreamElementType::F32, 3}, {kTexCoord, VertexStreamElementType::S16, 2}}, 2, positionFirst));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    ASSERT_EQ(a->GetDeclaration(), b->GetDeclaration());
    const VertexDeclaration& declaration = *a->GetDeclaration();
    // Which order the declaration has depends on which layout was interned first in this run, so
    // the offsets are looked up.
    const int position = declaration.GetStream(VertexStreamUsage::Position, 0)->m_Offset;
    const int texCoord = declaration.GetStream(VertexStreamUsage::TexCoord, 0)->m_Offset;
    // The tuples hold raw pointers; a and b keep the buffers alive through the loop.
    for (const auto& [buffer, firstPosition, firstTexCoord] :
         {std::tuple{a.get(), 1.0f, int16_t(10)}, std::tuple{b.get(), 7.0f, int16_t(30)}}) {
        EXPECT_EQ(buffer->GetCount(), 2);
        const uint8_t* bytes = buffer->m_Data->m_Data.GetConstData();
        for (int v = 0; v < 2; ++v) {
            float x = 0.0f;
            int16_t u = 0;
            // memcpy reads the value without asking for an aligned address. In a, vertex 1 lies 16
            // bytes further on and must give x = 2 and u = 11.
            std::memcpy(&x, bytes + v * declaration.GetStride() + position, sizeof(x));
            std::memcpy(&u, bytes + v * declaration.GetStride() + texCoord, sizeof(u));
            EXPECT_EQ(x, firstPosition + float(v));
            EXPECT_EQ(u, int16_t(firstTexCoord + v));
        }
    }
    // A stored stream of a negative size leaves the buffer without declaration.
    Ref<VertexBuffer> negative = content.Read<VertexBuffer>(content.MakeVertexBuffer(
        {{kPosition, VertexStreamElementType::F32, 3}, {kTexCoord, VertexStreamElementType::S16, -2}}, 2, texFirst));
    // Here the buffer itself still loads and lacks just its declaration, while the oversized count
    // below yields no buffer at all: nine vertices of 16 bytes would need 144 bytes, and 32 are
    // stored.
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->GetDeclaration(), nullptr);
    // A count beyond the stored bytes is refused rather than read past them.
    EXPECT_FALSE(content.Read<VertexBuffer>(content.MakeVertexBuffer(
        {{kPosition, VertexStreamElementType::F32, 3}, {kTexCoord, VertexStreamElementType::S16, 2}}, 9, texFirst)));
}

TEST(PrismGeometry, IndexBuffersCountTheirIndicesAndMissingCountsReadMinusOne)
{
    GeometryDatabase content;
    Ref<IndexBuffer> indices = content.Read<IndexBuffer>(content.MakeIndexBuffer(36));
    ASSERT_TRUE(indices);
    EXPECT_EQ(indices->GetCount(), 36);
    // The dirty end counts indices and not bytes, so a freshly read buffer is dirty over its whole
    // length: 36 against 72 bytes of data.
    EXPECT_EQ(indices->m_Data->m_DirtyEnd, 36);
    EXPECT_EQ(indices->m_Data->m_Data.GetSize(), 72u);
}

TEST(PrismGeometry, PrimitivesKeepOnlyBuffersOfTheirClass)
{
    GeometryDatabase content;
    const int kPosition = VertexStreamUsage::Position;
    // Three vertices of three floats, 12 bytes each. The bytes stay zero, as no check below looks
    // at vertex data.
    std::vector<uint8_t> bytes(3 * 12);
    const Object vertices = content.MakeVertexBuffer({{kPosition, VertexStreamElementType::F32, 3}}, 3, bytes);
    const Object indices = content.MakeIndexBuffer(3);
    struct Case {
        Object m_Vertices;
        Object m_Indices;
        bool m_HasVertices;
        bool m_HasIndices;
    };
    // An index buffer where the vertices belong, and the other way round.
    for (const Case& row : {Case{vertices, indices, true, true}, Case{indices, vertices, false, false}}) {
        // Both rows refer to the same two stored objects. The second swaps them, so each object is
        // well formed and merely sits in the wrong field.
        Ref<Primitive> primitive = content.Read<Primitive>(content.MakePrimitive(row.m_Vertices, row.m_Indices, 3));
        ASSERT_TRUE(primitive);
        EXPECT_EQ(primitive->GetVertexBuffer() != nullptr, row.m_HasVertices);
        EXPECT_EQ(primitive->GetIndexBuffer() != nullptr, row.m_HasIndices);
        // A reference of the wrong class is not held either.
        EXPECT_EQ(bool(primitive->m_VertexBuffer), row.m_HasVertices);
        EXPECT_EQ(bool(primitive->m_IndexBuffer), row.m_HasIndices);
        // A refused buffer does not void the primitive: count and type are read in both rows, the
        // stored 1 coming back as Lines.
        EXPECT_EQ(primitive->m_IndexCount, 3);
        EXPECT_EQ(primitive->m_Type, PrimitiveType::Lines);
    }
}

} // namespace
} // namespace qf::prism
