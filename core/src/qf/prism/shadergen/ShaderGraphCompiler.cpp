// Graph walking and program assembly for the shader graph compiler.
#include "qf/prism/shadergen/ShaderGraphCompiler.h"

#include "qf/Format.h"
#include "qf/prism/Renderer.h"
#include "qf/prism/VertexDeclaration.h"
#include "qf/prism/shadergen/InputNodes.h"
#include "qf/prism/shadergen/ShaderCompiler.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <typeinfo>

namespace qf::prism::shadergen {

namespace {

// Node addresses to dense numbers, in one open-addressed table: the walks
// look every node up several times, and a hash map node per entry was a
// good part of the compile's allocations.
class NodeNumbers {
public:
    static constexpr int kAbsent = -1;

    NodeNumbers() = default;
    NodeNumbers(const NodeNumbers&) = delete;
    NodeNumbers& operator=(const NodeNumbers&) = delete;

    int Find(const Node* node) const
    {
        for (size_t i = Home(node);; i = (i + 1) & (m_Capacity - 1)) {
            if (m_Table[i].m_Node == node)
                return m_Table[i].m_Number;
            if (!m_Table[i].m_Node)
                return kAbsent;
        }
    }

    // The node's number, giving it the next one when it has none; `added`
    // says which.
    int Add(const Node* node, bool& added)
    {
        if (2 * (m_Count + 1) > m_Capacity)
            Grow();
        size_t i = Home(node);
        for (; m_Table[i].m_Node; i = (i + 1) & (m_Capacity - 1)) {
            if (m_Table[i].m_Node == node) {
                added = false;
                return m_Table[i].m_Number;
            }
        }
        m_Table[i] = Slot{node, int(m_Count)};
        added = true;
        return int(m_Count++);
    }

private:
    struct Slot {
        const Node* m_Node = nullptr;
        int m_Number = kAbsent;
    };
    // A program's graph has a few dozen nodes: their slots live here, and
    // only larger graphs allocate.
    static constexpr size_t kInlineSlots = 64;

    size_t Home(const Node* node) const
    {
        return size_t((reinterpret_cast<uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (m_Capacity - 1);
    }

    void Grow()
    {
        std::vector<Slot> grown(m_Capacity * 2);
        const Slot* old = m_Table;
        const size_t oldCapacity = m_Capacity;
        m_Table = grown.data();
        m_Capacity = grown.size();
        for (size_t k = 0; k < oldCapacity; ++k) {
            if (!old[k].m_Node)
                continue;
            size_t i = Home(old[k].m_Node);
            while (m_Table[i].m_Node)
                i = (i + 1) & (m_Capacity - 1);
            m_Table[i] = old[k];
        }
        m_Heap.swap(grown);
    }

    Slot m_Inline[kInlineSlots];
    std::vector<Slot> m_Heap;
    Slot* m_Table = m_Inline;
    size_t m_Capacity = kInlineSlots;
    size_t m_Count = 0;
};

// What the declaring walks need to know of a node's class.
enum class NodeKind { Other, Uniform, SystemUniform, Attribute, Varying };

// The kind of a node, by its class. Casting every node to each class was a
// tenth of a compile, and comparing type information compares names: the
// classes met are remembered by the address of their type information,
// which one class alone has, and told by casts only when first met.
NodeKind KindOf(Node* node)
{
    struct KnownClass {
        const std::type_info* m_Class;
        NodeKind m_Kind;
    };
    struct KnownClasses {
        KnownClass m_Classes[24] = {};
        size_t m_Count = 0;
    };
    thread_local KnownClasses t_Known;
    const std::type_info* dynamicType = &typeid(*node);
    for (size_t i = 0; i < t_Known.m_Count; ++i) {
        if (t_Known.m_Classes[i].m_Class == dynamicType)
            return t_Known.m_Classes[i].m_Kind;
    }
    NodeKind kind = NodeKind::Other;
    if (dynamic_cast<UniformNode*>(node))
        kind = NodeKind::Uniform;
    else if (dynamic_cast<SystemUniformNode*>(node))
        kind = NodeKind::SystemUniform;
    else if (dynamic_cast<AttributeNode*>(node))
        kind = NodeKind::Attribute;
    else if (dynamic_cast<VaryingNode*>(node))
        kind = NodeKind::Varying;
    if (t_Known.m_Count < std::size(t_Known.m_Classes))
        t_Known.m_Classes[t_Known.m_Count++] = KnownClass{dynamicType, kind};
    return kind;
}

// First pass: counts references and refuses cycles and runaway depth before
// any node writes text, so the writing pass can recurse without checks.
class CountingVisitor : public NodeVisitor {
public:
    struct Visit {
        int m_Count = 0;
        // The node is an input of itself when it is met again while on the path.
        bool m_OnPath = false;
    };

    // Counting names no node, so the nodes named when it starts are those
    // named before the compile.
    explicit CountingVisitor(ShaderCompiler& compiler)
        : m_Compiler(compiler), m_Named(!compiler.m_TemporaryNames.empty())
    {
        m_Visits.reserve(32);
        m_Order.reserve(32);
    }

    Ref<Node> VisitNode(Node* node) override
    {
        if (m_Compiler.HasFailed())
            return Ref<Node>(node);
        bool added = false;
        const int number = m_Numbers.Add(node, added);
        if (added)
            m_Visits.emplace_back();
        // By number: the vector grows while the inputs are visited.
        if (m_Visits[number].m_OnPath || typeid(*node) == typeid(CycleNode)) {
            m_Compiler.Fail(CycleNode::kError);
            return Ref<Node>(node);
        }
        if (m_Visits[number].m_Count++ > 0)
            return Ref<Node>(node);
        m_Order.push_back(node);
        // A node named before the compile (a varying the fragment stage
        // reads) is written by that name: its inputs belong to the other stage.
        if (m_Named && m_Compiler.HasTemporaryName(node))
            return Ref<Node>(node);
        if (m_Depth >= ShaderGraphCompiler::kMaxDepth) {
            m_Compiler.Fail(Format(CString("shader graph: deeper than {0} nodes"), ShaderGraphCompiler::kMaxDepth));
            return Ref<Node>(node);
        }
        m_Visits[number].m_OnPath = true;
        ++m_Depth;
        node->VisitInputs(*this);
        --m_Depth;
        m_Visits[number].m_OnPath = false;
        return Ref<Node>(node);
    }
    ShaderCompiler* GetCompiler() override { return &m_Compiler; }

    int GetCount(int number) const { return number >= 0 ? m_Visits[size_t(number)].m_Count : 0; }

    ShaderCompiler& m_Compiler;
    const bool m_Named;
    NodeNumbers m_Numbers;
    std::vector<Visit> m_Visits;
    std::vector<Node*> m_Order;
    int m_Depth = 0;
};

// Second pass: the expression of a node once those of its inputs are known.
// Input expressions are handed on as pointers into the expressions already
// written, gathered on one stack for the whole walk.
class WritingVisitor : public NodeVisitor {
public:
    WritingVisitor(ShaderCompiler& compiler, const CountingVisitor& counts)
        : m_Compiler(compiler), m_Counts(counts), m_Expressions(counts.m_Visits.size()),
          m_Written(counts.m_Visits.size(), false)
    {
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
        // The counting pass numbered every node this walk can reach.
        const int number = m_Counts.m_Numbers.Find(node);
        if (number == NodeNumbers::kAbsent) {
            m_Compiler.Fail("shader graph: a node changed its inputs during the compile");
            return m_Unknown;
        }
        CString& expression = m_Expressions[size_t(number)];
        if (m_Written[size_t(number)])
            return expression;
        if (m_Compiler.HasTemporaryName(node)) {
            expression = m_Compiler.GetTemporaryName(node);
        } else {
            const size_t first = m_Inputs.size();
            node->VisitInputs(*this);
            expression = node->GetSource(m_Compiler, InputList(m_Inputs.data() + first, m_Inputs.size() - first));
            m_Inputs.resize(first);
            if (expression.empty() && m_Compiler.HasTemporaryName(node))
                expression = m_Compiler.GetTemporaryName(node);
            else if (!expression.empty() && m_Counts.GetCount(number) > 1)
                expression = node->MultipleReference(m_Compiler, expression);
        }
        // The vector never grows, so the pointers taken into it stay valid.
        m_Written[size_t(number)] = true;
        return expression;
    }

    ShaderCompiler& m_Compiler;
    const CountingVisitor& m_Counts;
    std::vector<CString> m_Expressions;
    std::vector<bool> m_Written;
    std::vector<const char*> m_Inputs;
    const CString m_Unknown;
};

// One declaration line of a program, written straight into it.
struct Declaration {
    CString m_Name;
    NodeType m_Type;
    int m_Count = 1;
};

// The declarations of one storage class: sorted by name, and one per name,
// the last one made winning, so that equal graphs give equal texts.
class Declarations {
public:
    explicit Declarations(const char* storage) : m_Storage(storage) { m_Lines.reserve(16); }

    void Add(CString name, NodeType type, int count) { m_Lines.push_back(Declaration{std::move(name), type, count}); }
    bool Empty() const { return m_Lines.empty(); }

    void Sort()
    {
        const auto byName = [](const Declaration& a, const Declaration& b) { return a.m_Name < b.m_Name; };
        // A program declares a handful: a stable insertion sort needs no
        // buffer, where the library's stable sort allocates one.
        if (m_Lines.size() <= 32) {
            for (size_t i = 1; i < m_Lines.size(); ++i) {
                for (size_t j = i; j > 0 && byName(m_Lines[j], m_Lines[j - 1]); --j)
                    std::swap(m_Lines[j], m_Lines[j - 1]);
            }
        } else {
            std::stable_sort(m_Lines.begin(), m_Lines.end(), byName);
        }
        // Of equal names the last one made is the last of its run.
        size_t kept = 0;
        for (size_t i = 0; i < m_Lines.size(); ++i) {
            if (i + 1 < m_Lines.size() && m_Lines[i + 1].m_Name == m_Lines[i].m_Name)
                continue;
            if (kept != i)
                m_Lines[kept] = std::move(m_Lines[i]);
            ++kept;
        }
        m_Lines.resize(kept);
    }

    size_t Length() const
    {
        size_t length = 0;
        for (const Declaration& line : m_Lines)
            length += 40 + line.m_Name.size();
        return length;
    }

    void WriteTo(CString& program) const
    {
        for (const Declaration& line : m_Lines) {
            program += m_Storage;
            if (ShaderCompiler::ShaderTypeNumeric(line.m_Type.Type))
                program += ShaderCompiler::ShaderPrecisionToString(line.m_Type.Precision, line.m_Type.Type);
            program += ShaderCompiler::ShaderTypeToString(line.m_Type.Type);
            program += line.m_Name;
            if (line.m_Count > 1) {
                char digits[16];
                const auto written = std::to_chars(digits, digits + sizeof digits, line.m_Count);
                program += '[';
                program.append(digits, written.ptr);
                program += ']';
            }
            program += ";\n";
        }
    }

private:
    const char* m_Storage;
    std::vector<Declaration> m_Lines;
};

// Attribute declarations take the type of the stream's components.
NodeType StreamType(const VertexStream& stream)
{
    static const ShaderType::Type kByCount[] = {ShaderType::F32, ShaderType::F32, ShaderType::Vec2, ShaderType::Vec3,
                                                ShaderType::Vec4};
    const int count = stream.m_ElementCount >= 1 && stream.m_ElementCount <= 4 ? stream.m_ElementCount : 4;
    return NodeType{kByCount[count], ShaderTypePrecision::High};
}

} // namespace

namespace {

// The statements of `outputs`, with every node reached in `order` (first
// reach first).
bool WriteStatements(ShaderCompiler& compiler, const std::vector<ShaderGraphCompiler::Output>& outputs,
                     std::vector<Node*>* order)
{
    CountingVisitor counting(compiler);
    compiler.m_ShaderParts.reserve(compiler.m_ShaderParts.size() + 8);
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
        else if (!output.m_Target.empty()) {
            CString statement;
            statement.reserve(output.m_Target.size() + 3 + expression.size());
            statement += output.m_Target;
            statement += " = ";
            statement += expression;
            compiler.AddShaderPart(std::move(statement));
        }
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
    Declarations uniforms("uniform "), attributes("attribute "), varyings("varying ");
    const bool skinned = (compiler.m_SkinningFlags & (ShaderCompiler::kSkinOneBone | ShaderCompiler::kSkinFourBones));
    auto declareAttribute = [&](VertexStreamUsage::Type usage, int index) {
        const VertexStream* stream =
            compiler.m_VertexDeclaration ? compiler.m_VertexDeclaration->GetStream(usage, index) : nullptr;
        CString name = ShaderCompiler::GetAttributeName(usage, index);
        const NodeType type = stream ? StreamType(*stream) : NodeType{ShaderType::Vec4, ShaderTypePrecision::High};
        if (stream && stream->m_ScaleBiasIndex >= 0) {
            uniforms.Add(name + ShaderCompiler::kScaleSuffix, type, 1);
            uniforms.Add(name + ShaderCompiler::kBiasSuffix, type, 1);
        }
        attributes.Add(std::move(name), type, 1);
    };
    bool usesSkinning = false;
    for (Node* node : order) {
        const NodeKind kind = KindOf(node);
        if (kind == NodeKind::Uniform) {
            auto* uniform = static_cast<UniformNode*>(node);
            uniforms.Add(uniform->m_Name, uniform->m_NodeType, uniform->m_Count);
        } else if (kind == NodeKind::SystemUniform) {
            auto* system = static_cast<SystemUniformNode*>(node);
            int count = 1;
            const ShaderType::Type type = Renderer::GetSystemUniformType(system->m_SystemUniformType, count);
            const char* known = Renderer::GetSystemUniformName(system->m_SystemUniformType);
            uniforms.Add(known ? known : "", NodeType{type, system->m_Precision}, count);
        } else if (kind == NodeKind::Attribute) {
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
        uniforms.Add(known ? known : "", NodeType{type, ShaderTypePrecision::High}, count);
        declareAttribute(VertexStreamUsage::BoneIndex, 0);
        if (compiler.m_SkinningFlags & ShaderCompiler::kSkinFourBones)
            declareAttribute(VertexStreamUsage::BoneWeight, 0);
    }
    for (const auto& [node, name] : compiler.m_VaryingNames)
        varyings.Add(name, node->GetNodeType(), 1);
    for (Declarations* table : {&uniforms, &attributes, &varyings})
        table->Sort();

    size_t length = 64 + uniforms.Length() + attributes.Length() + varyings.Length();
    for (const CString& part : compiler.m_ShaderParts)
        length += part.size() + 6;
    program.reserve(length);
    if (stage == Stage::Fragment) {
        if (!attributes.Empty()) {
            error = "shader graph: a fragment program cannot read vertex attributes";
            return false;
        }
        program += "precision mediump float;\n";
    }
    for (const Declarations* table : {&uniforms, &attributes, &varyings})
        table->WriteTo(program);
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
            bool added = false;
            m_Seen.Add(node, added);
            if (added && m_Depth < kMaxDepth) {
                if (KindOf(node) == NodeKind::Varying) {
                    m_Found->push_back(static_cast<VaryingNode*>(node));
                } else {
                    ++m_Depth;
                    node->VisitInputs(*this);
                    --m_Depth;
                }
            }
            return Ref<Node>(node);
        }
        NodeNumbers m_Seen;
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
