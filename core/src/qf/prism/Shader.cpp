// Building a shader from its productions: copying the graphs, collecting and
// laying out their uniforms, and the map of compiled shaders.
#include "qf/prism/Shader.h"

#include "qf/Format.h"
#include "qf/prism/Renderer.h"
#include "qf/prism/shadergen/InputNodes.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/reflect/DuplicateContext.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/reflect/Type.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace qf {
namespace prism {

namespace {

// Builds a shader from productions by copying their node graphs, gathering what the copies use,
// and laying the uniforms out in one data block. The constructor drives this: a collector walks
// each copied root and appends to the shader's declaration lists, then a sort fixes the uniform
// order, and only then are offsets assigned. Problems met while collecting are kept as text in
// m_Error, and construction carries on. Separately, a process-wide map holds references to shaders
// under 32-bit keys, and a reflected type lets shaders be created and duplicated.
reflect::Type* MakeShaderType()
{
    auto* type = new reflect::Type("Shader", IAsset::GetStaticType(), &Constructor_Shader);
    type->AddRef();
    type->SetDuplicator(&DuplicateShader);
    return type;
}

// Constant initialisation makes the slot ready before any dynamic initialiser runs, so the
// registration below cannot meet it unbuilt.
constinit reflect::internal::StaticTypeSlot s_ShaderType(&MakeShaderType);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_Shader(&InitType_Shader, &ShutdownType_Shader);

// Built on first use, so it does not depend on the order of static initialisation across files.
// Its entries keep their shaders alive until they are replaced or cleared.
std::unordered_map<uint32_t, Ref<Shader>>& ShaderMap()
{
    static std::unordered_map<uint32_t, Ref<Shader>> s_Map;
    return s_Map;
}

} // namespace

// Walks the graphs once, declaring each uniform, system uniform and
// attribute the first time it is met.
class CollectUniformsAndAttributes : public shadergen::NodeVisitor {
public:
    explicit CollectUniformsAndAttributes(Shader& shader) : m_Shader(shader) {}

    Ref<shadergen::Node> VisitNode(shadergen::Node* node) override
    {
        using namespace shadergen;
        // The visited set is shared by all productions, so a node reached by several paths is
        // handled once. Null roots and inputs end here too.
        if (!node || !m_Visited.insert(node).second)
            return Ref<Node>(node);
        if (auto* uniform = dynamic_cast<UniformNode*>(node)) {
            AddUniform(*uniform);
        } else if (auto* system = dynamic_cast<SystemUniformNode*>(node)) {
            auto& list = m_Shader.m_SystemUniformDeclarations;
            const bool known = std::any_of(list.begin(), list.end(), [&](const SystemUniformDeclaration& d) {
                return d.m_Uniform == system->m_SystemUniformType;
            });
            if (!known) {
                int count = 0;
                const ShaderType::Type type = Renderer::GetSystemUniformType(system->m_SystemUniformType, count);
                list.emplace_back(system->m_SystemUniformType, type, count);
            }
        } else if (auto* attribute = dynamic_cast<AttributeNode*>(node)) {
            // Usage and index together identify an attribute: the same usage with indices 0 and 1
            // makes two declarations.
            const AttributeDeclaration declaration{attribute->m_Usage, attribute->m_Index};
            auto& list = m_Shader.m_AttributeDeclarations;
            const bool known = std::any_of(list.begin(), list.end(), [&](const AttributeDeclaration& d) {
                return d.m_Usage == declaration.m_Usage && d.m_Index == declaration.m_Index;
            });
            if (!known)
                list.push_back(declaration);
        }
        // The graphs were checked for depth by nobody yet: stop at the
        // compile driver's bound rather than overflow the stack on a cycle.
        if (m_Depth < kMaxDepth) {
            // The root is at depth 0. A node at depth 256 is still declared, but its inputs are
            // not visited.
            ++m_Depth;
            node->VisitInputs(*this);
            --m_Depth;
        }
        return Ref<Node>(node);
    }

private:
    static constexpr int kMaxDepth = 256;
    // More elements than any renderer offers uniform vectors.
    static constexpr int kMaxUniformCount = 4096;

    // A uniform is added once per name, and a rejected one is not added at all. Only the first
    // error is kept, so later ones do not overwrite it.
    void AddUniform(const shadergen::UniformNode& uniform)
    {
        // A graph's array count is stored data: one beyond any uniform
        // space would overflow the block's size and ask the materials for
        // that much memory.
        if (uniform.m_Count < 0 || uniform.m_Count > kMaxUniformCount) {
            // At 64 bytes an element, for example, a count of 40,000,000 would exceed what the
            // int32_t size can hold, while the limit of 4096 gives 262,144 bytes.
            if (m_Shader.m_Error.empty())
                m_Shader.m_Error = Format(CString("shader: uniform {0} has a count of {1}, outside 0 to {2}"),
                                          uniform.m_Name, uniform.m_Count, kMaxUniformCount);
            return;
        }
        // Mutability is not compared: the first node met under a name decides it.
        for (const UniformDeclaration& known : m_Shader.m_UniformDeclarations) {
            if (known.m_Name != uniform.m_Name)
                continue;
            // One name with two shapes would give one block slot the wrong size.
            if ((known.m_Type != uniform.m_NodeType.Type || known.m_Count != uniform.m_Count) &&
                m_Shader.m_Error.empty())
                m_Shader.m_Error = Format(CString("shader: uniform {0} is declared with two types or counts"),
                                          uniform.m_Name);
            return;
        }
        UniformDeclaration declaration;
        declaration.m_Type = uniform.m_NodeType.Type;
        declaration.m_Name = uniform.m_Name;
        declaration.m_Count = uniform.m_Count;
        declaration.m_Mutable = uniform.m_Mutable;
        m_Shader.m_UniformDeclarations.push_back(declaration);
    }

    Shader& m_Shader;
    std::unordered_set<const shadergen::Node*> m_Visited;
    int m_Depth = 0;
};

// Mutable uniforms sort first, then names by byte value, with a prefix before the longer name. A
// mutable "z" thus precedes an immutable "a", and "g_Tex" precedes "g_Tex0".
bool UniformDeclaration::operator<(const UniformDeclaration& other) const
{
    if (m_Mutable != other.m_Mutable)
        return m_Mutable;
    const size_t shorter = std::min(m_Name.size(), other.m_Name.size());
    const int order = std::memcmp(m_Name.data(), other.m_Name.data(), shorter);
    if (order != 0)
        return order < 0;
    return m_Name.size() < other.m_Name.size();
}

const char* const Shader::s_Textures[4] = {"g_Tex0", "g_Tex1", "g_Tex2", "g_Tex3"};

Shader::Shader() = default;

Shader::Shader(const ShaderProduction* productions, int count)
{
    // A negative count is treated as an empty shader.
    count = std::max(count, 0);
    m_ProductionCount = count;
    m_Productions.reset(new ShaderProduction[size_t(count)]);
    reflect::DuplicateContext context;
    CollectUniformsAndAttributes collect(*this);
    for (int i = 0; i < count; ++i) {
        const shadergen::Node* root = productions[i].m_Root.get();
        // A production without a root keeps its usage and value and contributes no declarations.
        const Ref<reflect::Object> copy = root ? context.Duplicate(root) : Ref<reflect::Object>();
        m_Productions[i].m_Root = dynamic_cast<shadergen::Node*>(copy.get());
        m_Productions[i].m_Usage = productions[i].m_Usage;
        m_Productions[i].m_Value = productions[i].m_Value;
        collect.VisitNode(m_Productions[i].m_Root.get());
    }

    // Sorting must come before the layout, since offsets follow the sorted order. It also makes
    // that order independent of how the graphs were walked.
    std::sort(m_UniformDeclarations.begin(), m_UniformDeclarations.end());
    const int align = UniformDeclaration::GetDataAlign();
    for (UniformDeclaration& declaration : m_UniformDeclarations) {
        // Rounds the running size up to the alignment by integer division. With an alignment of
        // 16, uniforms of 4 and 64 bytes land at offsets 0 and 16 and the block ends at 80.
        m_UniformDataSize = (m_UniformDataSize + align - 1) / align * align;
        declaration.m_DataOffset = m_UniformDataSize;
        const int32_t size = GetUniformValueSize(declaration.m_Type) * declaration.m_Count;
        m_UniformDataSize += size;
        if (declaration.m_Mutable) {
            // Mutable uniforms come first, so this size follows the block's own size up to the
            // last mutable one. The mutable data is therefore the front part of the block, without
            // padding after it.
            m_MutableDataSize = (m_MutableDataSize + align - 1) / align * align + size;
            ++m_MutableCount;
        }
    }
    std::sort(m_AttributeDeclarations.begin(), m_AttributeDeclarations.end());
}

Shader::~Shader()
{
    // Last production first.
    for (int i = m_ProductionCount - 1; i >= 0; --i)
        m_Productions[i].m_Root = nullptr;
}

const reflect::Type* Shader::GetType() const
{
    return GetStaticType();
}

const reflect::Type* Shader::GetStaticType()
{
    return s_ShaderType.Get();
}

void Shader::ClearShaderMap()
{
    ShaderMap().clear();
}

int Shader::GetShaderCount()
{
    return int(ShaderMap().size());
}

void Shader::AddToShaderMap(uint32_t key, Shader* shader)
{
    // An entry already under the key is replaced, which drops the map's reference to the old
    // shader.
    ShaderMap()[key] = shader;
}

// The index is the position in the sorted declarations, or -1 when nothing matches or the name is
// null. Lengths are compared first, so "g_Tex" does not match "g_Tex0".
const UniformDeclaration* Shader::FindUniform(const char* name, int& index) const
{
    const size_t length = name ? std::strlen(name) : 0;
    for (size_t i = 0; name && i < m_UniformDeclarations.size(); ++i) {
        const CString& candidate = m_UniformDeclarations[i].m_Name;
        if (candidate.size() == length && std::memcmp(candidate.data(), name, length) == 0) {
            index = int(i);
            return &m_UniformDeclarations[i];
        }
    }
    index = -1;
    return nullptr;
}

int32_t Shader::GetUniformValueSize(ShaderType::Type type)
{
    // A sampler's slot holds a pointer instead of a value, so its size is 4 or 8 bytes depending
    // on the platform.
    if (type == ShaderType::Sampler2D || type == ShaderType::SamplerCube)
        return int32_t(sizeof(RefCounted*));
    return shadergen::ShaderCompiler::ShaderTypeToSize(type);
}

Ref<reflect::Object> Constructor_Shader(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new Shader());
}

Ref<reflect::Object> DuplicateShader(reflect::DuplicateContext&, const reflect::Object* source)
{
    // A fresh build copies the graphs again: the copy shares no node.
    const auto* shader = dynamic_cast<const Shader*>(source);
    // A null source, or an object that is not a shader, gives an empty shader instead of a null
    // result.
    if (!shader)
        return Ref<reflect::Object>(new Shader());
    // Declarations and offsets are worked out anew from the copied graphs, and the copy is not
    // entered in the shader map.
    return Ref<reflect::Object>(new Shader(shader->m_Productions.get(), shader->m_ProductionCount));
}

void InitType_Shader()
{
    s_ShaderType.Init();
}

void ShutdownType_Shader()
{
    s_ShaderType.Shutdown();
}

} // namespace prism
} // namespace qf
