// The layout of a vertex: its streams (one per attribute) with their element
// types, packing and offsets. Declarations are interned, so that equal
// layouts are one object and can be compared by pointer.
#pragma once

#include "qf/prism/Enumerations.h"
#include "qf/reflect/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qf::serialization {
class Object;
}

namespace qf::prism {

// One attribute of a vertex; a reflected value type copied by value.
struct VertexStream {
    int32_t m_Usage = VertexStreamUsage::Position;
    int32_t m_Index = 0;
    int32_t m_ElementType = VertexStreamElementType::F32;
    int32_t m_ElementCount = 0;
    // -2 none, -1 normalised integers, 0 or more the scale/bias entry.
    int32_t m_ScaleBiasIndex = VertexStreamPackingMode::None;
    int32_t m_Offset = 0;

    // By usage, then index.
    bool operator<(const VertexStream& other) const
    {
        return m_Usage != other.m_Usage ? m_Usage < other.m_Usage : m_Index < other.m_Index;
    }

    static const reflect::Type* GetStaticType();
};

void InitType_VertexStream();
void ShutdownType_VertexStream();

// Maps stored values to real ones: real = stored * scale + bias, per component.
struct ScaleBiasEntry {
    float m_Scale[4];
    float m_Bias[4];
};

class VertexDeclaration : public reflect::Object {
public:
    ~VertexDeclaration() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();

    // The interned declaration of `streams` in any order; offsets follow
    // the order of the first list that made it, scale/bias indices are
    // renumbered from 0 in the given order. Null for more than 255 streams
    // or a stream no vertex can hold (an unknown usage or element type, an
    // index above 15, other than one to four components).
    static VertexDeclaration* Get(const VertexStream* streams, int count, int variant);
    // Offsets (written into `streams`) and the stride of streams packed in
    // the given order.
    static int32_t ComputeLayout(VertexStream* streams, int count);
    // Writes the exact key (layout, offsets, stride, variant) into `key`.
    static void GetExactCode(std::string& key, const VertexStream* streams, int count, int stride, int streamCount,
                             int variant);

    const VertexStream* GetStream(VertexStreamUsage::Type usage, int index) const;
    // The highest scale/bias index of the streams; -1 when none uses one.
    int GetScaleBiasMaxIndex() const;

    const VertexStream* GetStreams() const { return m_Streams.get(); }
    int GetStreamCount() const { return m_StreamCount; }
    int32_t GetStride() const { return m_Stride; }
    int GetScaleBiasStreamCount() const { return m_ScaleBiasCount; }
    int GetVariant() const { return m_Variant; }

    // Declarations made so far (for tests and benchmarks).
    static size_t GetInternedCount();

private:
    VertexDeclaration() = default;
    friend Ref<reflect::Object> Constructor_VertexDeclaration(reflect::DeserializationContext* context);

    std::unique_ptr<VertexStream[]> m_Streams;
    int m_StreamCount = 0;
    int32_t m_Stride = 0;
    int m_ScaleBiasCount = 0;
    int m_Variant = 0;
};

Ref<reflect::Object> Constructor_VertexDeclaration(reflect::DeserializationContext* context);
void InitType_VertexDeclaration();
void ShutdownType_VertexDeclaration();

// Reads the stored streams of a declaration object in their stored order;
// false when "streams" holds an element that is not a valid stream.
bool ReadVertexStreams(reflect::DeserializationContext& context, const serialization::Object& stored,
                       std::unique_ptr<VertexStream[]>& streams, int& count);

// Converts `vertexCount` vertices of one attribute between element types
// and packings; each pair is destination first, then source: component
// counts, strides in bytes, scale/bias entries (used with packing 0 or
// more), element types and packings. Missing source components read 0.
void ConvertArray(char* destination, const char* source, int destinationComponents, int sourceComponents,
                  unsigned long destinationStride, unsigned long sourceStride,
                  const ScaleBiasEntry* destinationScaleBias, const ScaleBiasEntry* sourceScaleBias,
                  VertexStreamElementType::Type destinationType, VertexStreamElementType::Type sourceType,
                  VertexStreamPackingMode::Type destinationPacking, VertexStreamPackingMode::Type sourcePacking,
                  int vertexCount = 1);

} // namespace qf::prism
