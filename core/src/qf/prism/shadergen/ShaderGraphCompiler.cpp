// Graph walking and program assembly for the shader graph compiler.
#include "qf/prism/shadergen/ShaderGraphCompiler.h"

#include "qf/Format.h"
#include "qf/prism/Renderer.h"
#include "qf/prism/VertexDeclaration.h"
#include "qf/prism/shadergen/InputNodes.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/reflect/Type.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace qf::prism::shadergen {

namespace {

// First pass: counts references and refuses cycles and runaway depth before
// any node writes text, so the writing pass can recurse without checks.
class CountingVisitor : public NodeVisitor {
public:
    struct Visit {
        int m_Count = 0;
        // The node is an input of itself when it is met again while on the path.
        bool m_OnPath = false;
    };

    CountingVisitor(ShaderCompiler& compiler, const std::unordered_set<const Node*>& boundary)
        : m_Compiler(compiler), m_Boundary(boundary)
    {
        m_Visits.reserve(64);
        m_Order.reserve(64);
    }

    Ref<Node> VisitNode(Node* node) override
    {
        if (m_Compiler.HasFailed())
            return Ref<Node>(node);
        Visit& visit = m_Visits[node];
        if (visit.m_OnPath || dynamic_cast<const CycleNode*>(node)) {
            m_Compiler.Fail(CycleNode::kError);
            return Ref<Node>(node);
        }
        if (visit.m_Count++ > 0)
            return Ref<Node>(node);
        m_Order.push_back(node);
        // A node named before the compile (a varying the fragment stage
        // reads) is written by that name: its inputs belong to the other stage.
        if (m_Boundary.count(node))
            return Ref<Node>(node);
        if (m_Depth >= ShaderGraphCompiler::kMaxDepth) {
            m_Compiler.Fail(Format(CString("shader graph: deeper than {0} nodes"), ShaderGraphCompiler::kMaxDepth));
            return Ref<Node>(node);
        }
        // The map's entries stay where they are while it grows.
        visit.m_OnPath = true;
        ++m_Depth;
        node->VisitInputs(*this);
        --m_Depth;
        visit.m_OnPath = false;
        return Ref<Node>(node);
    }
    ShaderCompiler* GetCompiler() override { return &m_Compiler; }

    int GetCount(const Node* node) const
    {
        const auto found = m_Visits.find(node);
        return found != m_Visits.end() ? found->second.m_Count : 0;
    }

    ShaderCompiler& m_Compiler;
    const std::unordered_set<const Node*>& m_Boundary;
    std::unordered_map<const Node*, Visit> m_Visits;
    std::vector<Node*> m_Order;
    int m_Depth = 0;
};

// Second pass: the expression of a node once those of its inputs are known.
// Input expressions are handed on as pointers into the expressions already
// written, gathered on one stack for the whole walk.
class WritingVisitor : public NodeVisitor {
public:
    WritingVisitor(ShaderCompiler& compiler, const CountingVisitor& counts) : m_Compiler(compiler), m_Counts(counts)
    {
        m_Expressions.reserve(counts.m_Visits.size());
        m_Inputs.reserve(64);
    }

    Ref<Node> VisitNode(Node* node) override
    {
        const CString& expression = Write(node);
        m_Inputs.push_back(expression.c_str());
        return Ref<Node>(node);
    }
    ShaderCompiler* GetCompiler() override { return &m_Compiler; }

    const CString& Write(Node* node)
    {
        const auto known = m_Expressions.find(node);
        if (known != m_Expressions.end())
            return known->second;
        CString expression;
        if (m_Compiler.HasTemporaryName(node)) {
            expression = m_Compiler.GetTemporaryName(node);
        } else {
            const size_t first = m_Inputs.size();
            node->VisitInputs(*this);
            expression = node->GetSource(m_Compiler, InputList(m_Inputs.data() + first, m_Inputs.size() - first));
            m_Inputs.resize(first);
            if (expression.empty() && m_Compiler.HasTemporaryName(node))
                expression = m_Compiler.GetTemporaryName(node);
            else if (!expression.empty() && m_Counts.GetCount(node) > 1)
                expression = node->MultipleReference(m_Compiler, expression);
        }
        // Entries of the map never move, so the pointers taken stay valid.
        return m_Expressions.emplace(node, std::move(expression)).first->second;
    }

    ShaderCompiler& m_Compiler;
    const CountingVisitor& m_Counts;
    std::unordered_map<const Node*, CString> m_Expressions;
    std::vector<const char*> m_Inputs;
};

CString Declaration(const char* storage, NodeType type, const CString& name, int count)
{
    CString line;
    line.reserve(32 + name.size());
    line += storage;
    if (ShaderCompiler::ShaderTypeNumeric(type.Type))
        line += ShaderCompiler::ShaderPrecisionToString(type.Precision, type.Type);
    line += ShaderCompiler::ShaderTypeToString(type.Type);
    line += name;
    if (count > 1)
        line += Format(CString("[{0}]"), count);
    line += ";\n";
    return line;
}

// Whether `type` is `wanted` or derives from it: a walk up a few base
// pointers, where a failed dynamic cast per node and class cost a tenth of
// the whole compile.
bool IsOfType(const reflect::Type* type, const reflect::Type* wanted)
{
    for (; type; type = type->GetBase()) {
        if (type == wanted)
            return true;
    }
    return false;
}

// Attribute declarations take the type of the stream's components.
NodeType StreamType(const VertexStream& stream)
{
    static const ShaderType::Type kByCount[] = {ShaderType::F32, ShaderType::F32, ShaderType::Vec2, ShaderType::Vec3,
                                                ShaderType::Vec4};
    const int count = stream.m_ElementCount >= 1 && stream.m_ElementCount <= 4 ? stream.m_ElementCount : 4;
    return NodeType{kByCount[count], ShaderTypePrecision::High};
}

std::unordered_set<const Node*> NamedNodes(const ShaderCompiler& compiler)
{
    std::unordered_set<const Node*> named;
    for (const auto& [node, name] : compiler.m_TemporaryNames)
        named.insert(node);
    return named;
}

} // namespace

namespace {

// The statements of `outputs`, with every node reached in `order` (first
// reach first).
bool WriteStatements(ShaderCompiler& compiler, const std::vector<ShaderGraphCompiler::Output>& outputs,
                     std::vector<Node*>* order)
{
    const std::unordered_set<const Node*> boundary = NamedNodes(compiler);
    CountingVisitor counting(compiler, boundary);
    for (const ShaderGraphCompiler::Output& output : outputs) {
        if (!output.m_Node) {
            compiler.Fail("shader graph: an output has no node");
            return false;
        }
        counting.VisitNode(output.m_Node.get());
    }
    if (compiler.HasFailed())
        return false;

    WritingVisitor writing(compiler, counting);
    for (const ShaderGraphCompiler::Output& output : outputs) {
        const CString& expression = writing.Write(output.m_Node.get());
        if (compiler.HasFailed())
            return false;
        // A statement output that wrote itself (a varying) left only its name.
        if (output.m_Target.empty() && !compiler.HasTemporaryName(output.m_Node.get()))
            compiler.AddShaderPart(expression);
        else if (!output.m_Target.empty())
            compiler.AddShaderPart(output.m_Target + " = " + expression);
    }
    if (order)
        *order = std::move(counting.m_Order);
    return !compiler.HasFailed();
}

} // namespace

bool ShaderGraphCompiler::CompileStatements(ShaderCompiler& compiler, const std::vector<Output>& outputs)
{
    return WriteStatements(compiler, outputs, nullptr);
}

bool ShaderGraphCompiler::CompileProgram(ShaderCompiler& compiler, Stage stage, const std::vector<Output>& outputs,
                                         CString& program, CString& error)
{
    program.clear();
    error.clear();
    // The nodes the statements were written from are those the program declares.
    std::vector<Node*> order;
    if (!WriteStatements(compiler, outputs, &order)) {
        error = compiler.GetError();
        return false;
    }

    // Declarations in a fixed order (by name) so that equal graphs give equal texts.
    std::map<CString, CString> uniforms, attributes, varyings;
    const bool skinned = (compiler.m_SkinningFlags & (ShaderCompiler::kSkinOneBone | ShaderCompiler::kSkinFourBones));
    auto declareAttribute = [&](VertexStreamUsage::Type usage, int index) {
        const VertexStream* stream =
            compiler.m_VertexDeclaration ? compiler.m_VertexDeclaration->GetStream(usage, index) : nullptr;
        const CString name = ShaderCompiler::GetAttributeName(usage, index);
        const NodeType type = stream ? StreamType(*stream) : NodeType{ShaderType::Vec4, ShaderTypePrecision::High};
        attributes[name] = Declaration("attribute ", type, name, 1);
        if (stream && stream->m_ScaleBiasIndex >= 0) {
            CString scale, bias;
            ShaderCompiler::GetScaleBiasUniformsName(usage, index, scale, bias);
            uniforms[scale] = Declaration("uniform ", type, scale, 1);
            uniforms[bias] = Declaration("uniform ", type, bias, 1);
        }
    };
    bool usesSkinning = false;
    const reflect::Type* uniformType = UniformNode::GetStaticType();
    const reflect::Type* systemType = SystemUniformNode::GetStaticType();
    const reflect::Type* attributeType = AttributeNode::GetStaticType();
    for (Node* node : order) {
        const reflect::Type* type = node->GetType();
        if (IsOfType(type, uniformType)) {
            auto* uniform = static_cast<UniformNode*>(node);
            uniforms[uniform->m_Name] = Declaration("uniform ", uniform->m_NodeType, uniform->m_Name, uniform->m_Count);
        } else if (IsOfType(type, systemType)) {
            auto* system = static_cast<SystemUniformNode*>(node);
            int count = 1;
            const ShaderType::Type type = Renderer::GetSystemUniformType(system->m_SystemUniformType, count);
            const char* known = Renderer::GetSystemUniformName(system->m_SystemUniformType);
            const CString name = known ? known : "";
            uniforms[name] = Declaration("uniform ", NodeType{type, system->m_Precision}, name, count);
        } else if (IsOfType(type, attributeType)) {
            auto* attribute = static_cast<AttributeNode*>(node);
            if (attribute->IsStreamPresent(compiler)) {
                declareAttribute(attribute->m_Usage, attribute->m_Index);
                const VertexStreamUsage::Type usage = attribute->m_Usage;
                usesSkinning |= skinned && (usage == VertexStreamUsage::Position || usage == VertexStreamUsage::Normal ||
                                            usage == VertexStreamUsage::Tangent || usage == VertexStreamUsage::Binormal);
            }
        }
    }
    if (usesSkinning) {
        int count = 1;
        const ShaderType::Type type = Renderer::GetSystemUniformType(SystemUniform::BonePalette, count);
        const char* known = Renderer::GetSystemUniformName(SystemUniform::BonePalette);
        const CString palette = known ? known : "";
        uniforms[palette] = Declaration("uniform ", NodeType{type, ShaderTypePrecision::High}, palette, count);
        declareAttribute(VertexStreamUsage::BoneIndex, 0);
        if (compiler.m_SkinningFlags & ShaderCompiler::kSkinFourBones)
            declareAttribute(VertexStreamUsage::BoneWeight, 0);
    }
    for (const auto& [node, name] : compiler.m_VaryingNames) {
        NodeType type = node->GetNodeType();
        varyings[name] = Declaration("varying ", type, name, 1);
    }

    size_t length = 64;
    for (const auto* table : {&uniforms, &attributes, &varyings}) {
        for (const auto& [name, line] : *table)
            length += line.size();
    }
    for (const CString& part : compiler.m_ShaderParts)
        length += part.size() + 6;
    program.reserve(length);
    if (stage == Stage::Fragment) {
        if (!attributes.empty()) {
            error = "shader graph: a fragment program cannot read vertex attributes";
            return false;
        }
        program += "precision mediump float;\n";
    }
    for (const auto* table : {&uniforms, &attributes, &varyings}) {
        for (const auto& [name, line] : *table)
            program += line;
    }
    program += "void main()\n{\n";
    for (const CString& part : compiler.m_ShaderParts) {
        program += "    ";
        program += part;
        if (part.back() != ';')
            program += ";";
        program += "\n";
    }
    program += "}\n";
    return true;
}

bool ShaderGraphCompiler::CompileProgramPair(ShaderCompiler& vertex, const std::vector<Output>& vertexOutputs,
                                             ShaderCompiler& fragment, const std::vector<Output>& fragmentOutputs,
                                             CString& vertexProgram, CString& fragmentProgram, CString& error)
{
    vertexProgram.clear();
    fragmentProgram.clear();
    // The varyings the fragment stage reads, found without entering them.
    std::vector<Output> outputs = vertexOutputs;
    std::vector<VaryingNode*> varyings;
    struct Finder : NodeVisitor {
        Ref<Node> VisitNode(Node* node) override
        {
            // Deeper graphs are refused by the counting pass.
            if (m_Seen.insert(node).second && m_Depth < kMaxDepth) {
                if (auto* varying = dynamic_cast<VaryingNode*>(node)) {
                    m_Found->push_back(varying);
                } else {
                    ++m_Depth;
                    node->VisitInputs(*this);
                    --m_Depth;
                }
            }
            return Ref<Node>(node);
        }
        std::unordered_set<Node*> m_Seen;
        std::vector<VaryingNode*>* m_Found = nullptr;
        int m_Depth = 0;
    } finder;
    finder.m_Found = &varyings;
    for (const Output& output : fragmentOutputs) {
        if (output.m_Node)
            finder.VisitNode(output.m_Node.get());
    }
    for (VaryingNode* varying : varyings)
        outputs.push_back(Output{CString(), Ref<Node>(varying)});
    if (!CompileProgram(vertex, Stage::Vertex, outputs, vertexProgram, error))
        return false;
    for (VaryingNode* varying : varyings) {
        const CString& name = vertex.GetVaryingName(varying);
        fragment.m_VaryingNames[varying] = name;
        fragment.SetTemporaryName(varying, name);
    }
    if (!CompileProgram(fragment, Stage::Fragment, fragmentOutputs, fragmentProgram, error)) {
        vertexProgram.clear();
        return false;
    }
    return true;
}

} // namespace qf::prism::shadergen
