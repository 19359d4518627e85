// A shader program of the render framework, built from its productions (the
// roots of shader graphs): the uniforms it reads, laid out in a material's
// parameter block, the renderer's system uniforms and the vertex attributes.
// The shader map holds compiled shaders; shutdown empties it.
#pragma once

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/prism/Asset.h"
#include "qf/prism/Enumerations.h"
#include "qf/vnstl.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qf::reflect {
class DuplicateContext;
}

namespace qf {
namespace prism {

namespace shadergen {
class Node;
}

// One output of a program: a graph root and two values kept with it (the
// first is the output's ProductionUsage).
struct ShaderProduction {
    Ref<shadergen::Node> m_Root;
    int32_t m_Usage = 0;
    int32_t m_Value = 0;
};

struct UniformDeclaration {
    ShaderType::Type m_Type = ShaderType::Unknown;
    CString m_Name;
    int32_t m_Count = 1;
    bool m_Mutable = false;
    // Byte offset in the uniform data block; -1 until laid out.
    int32_t m_DataOffset = -1;

    // Mutable ones first, then by name (bytes over the shorter length, the
    // shorter name first on a tie).
    bool operator<(const UniformDeclaration& other) const;
    static int GetDataAlign() { return 4; }
};

struct SystemUniformDeclaration {
    SystemUniformDeclaration(SystemUniform::Type uniform, ShaderType::Type type, int count)
        : m_Uniform(uniform), m_Type(type), m_Count(count)
    {
    }
    SystemUniform::Type m_Uniform;
    ShaderType::Type m_Type;
    int32_t m_Count;
};

struct AttributeDeclaration {
    VertexStreamUsage::Type m_Usage;
    int32_t m_Index;
    bool operator<(const AttributeDeclaration& other) const
    {
        return m_Usage != other.m_Usage ? m_Usage < other.m_Usage : m_Index < other.m_Index;
    }
};

class Shader : public IAsset {
public:
    // The uniform names of the texture units, in unit order.
    static const char* const s_Textures[4];

    // A shader with no productions and empty lists.
    Shader();
    // Copies the graphs of `productions` (nodes shared between them stay
    // shared) and collects their declarations. Two uniforms of one name with
    // a different type or count refuse the shader: IsValid is false and
    // GetError names the uniform.
    Shader(const ShaderProduction* productions, int count);
    ~Shader() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();

    // Releases every compiled shader of the map; harmless when it is empty.
    static void ClearShaderMap();
    // How many shaders the map holds.
    static int GetShaderCount();
    // Keeps `shader` in the map under `key`, replacing what was there.
    static void AddToShaderMap(uint32_t key, Shader* shader);

    bool IsValid() const { return m_Error.empty(); }
    const CString& GetError() const { return m_Error; }

    int GetProductionCount() const { return m_ProductionCount; }
    const ShaderProduction& GetProduction(int index) const { return m_Productions[index]; }
    const vnstl::vector<UniformDeclaration>& GetUniformDeclarations() const { return m_UniformDeclarations; }
    const vnstl::vector<SystemUniformDeclaration>& GetSystemUniformDeclarations() const
    {
        return m_SystemUniformDeclarations;
    }
    const vnstl::vector<AttributeDeclaration>& GetAttributeDeclarations() const { return m_AttributeDeclarations; }
    int32_t GetUniformDataSize() const { return m_UniformDataSize; }
    int32_t GetMutableDataSize() const { return m_MutableDataSize; }
    int32_t GetMutableCount() const { return m_MutableCount; }

    // The declaration of that name with its position in the sorted list, or
    // null with -1.
    const UniformDeclaration* FindUniform(const char* name, int& index) const;

    // The bytes a uniform's value takes in the data block: the compiler's
    // size of the type, except that a sampler's slot holds a counted texture
    // reference, which a 4-byte slot could not hold on a 64-bit machine.
    static int32_t GetUniformValueSize(ShaderType::Type type);

private:
    friend class CollectUniformsAndAttributes;
    friend Ref<reflect::Object> DuplicateShader(reflect::DuplicateContext& context, const reflect::Object* source);

    int32_t m_ProductionCount = 0;
    std::unique_ptr<ShaderProduction[]> m_Productions;
    int32_t m_UniformDataSize = 0;
    int32_t m_MutableDataSize = 0;
    int32_t m_MutableCount = 0;
    vnstl::vector<UniformDeclaration> m_UniformDeclarations;
    vnstl::vector<SystemUniformDeclaration> m_SystemUniformDeclarations;
    vnstl::vector<AttributeDeclaration> m_AttributeDeclarations;
    CString m_Error;
};

Ref<reflect::Object> Constructor_Shader(reflect::DeserializationContext* context);
Ref<reflect::Object> DuplicateShader(reflect::DuplicateContext& context, const reflect::Object* source);
void InitType_Shader();
void ShutdownType_Shader();

} // namespace prism
} // namespace qf
