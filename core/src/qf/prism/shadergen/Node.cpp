// What every shader graph node shares: traversal, the default multiple
// reference, and the identifying-text builder.
#include "qf/prism/shadergen/Node.h"

#include "qf/prism/shadergen/NodeReflection.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/reflect/Type.h"
#include "qf/reflect/Value.h"

#include <cstring>
#include <iterator>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace qf::prism::shadergen {

namespace {

reflect::Type* MakeNodeTypeType()
{
    auto* type = new reflect::Type("NodeType", reflect::Value::GetStaticType(), nullptr);
    type->AddRef();
    const NodeType probe;
    prism::internal::AddEnumField(*type, "Type", "type", ShaderType::GetEnum(),
                                  prism::internal::OffsetOf(probe, &NodeType::Type));
    prism::internal::AddEnumField(*type, "Precision", "precision", ShaderTypePrecision::GetEnum(),
                                  prism::internal::OffsetOf(probe, &NodeType::Precision));
    return type;
}

constinit reflect::internal::StaticTypeSlot s_NodeTypeType(&MakeNodeTypeType);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_NodeType(&InitType_NodeType, &ShutdownType_NodeType);

// A reference that the database pointed at something other than a node is
// dropped, so that every input is null or a node.
void DropForeign(NodeRef& input)
{
    if (input && !dynamic_cast<Node*>(input.get()))
        input = nullptr;
}

// Calls `each` with every input reference of a node, its base types' first.
template <typename Each>
void ForEachInput(const reflect::Type* type, void* object, Each&& each)
{
    for (; type; type = type->GetBase()) {
        for (const reflect::FieldInfo& field : type->GetFields()) {
            char* member = static_cast<char*>(object) + field.m_Offset;
            if (field.m_ValueType == reflect::TypeOf<NodeRef>::GetStaticType()) {
                each(*reinterpret_cast<NodeRef*>(member));
            } else if (field.m_ValueType == reflect::TypeOf<reflect::ObjectRefVector>::GetStaticType()) {
                for (NodeRef& input : *reinterpret_cast<reflect::ObjectRefVector*>(member))
                    each(input);
            }
        }
    }
}

void DropForeignInputs(const reflect::Type* type, void* object)
{
    ForEachInput(type, object, [](NodeRef& input) { DropForeign(input); });
}

// Whether `target` is `from` or one of its inputs, however deep. Other
// nodes' foreign inputs may not be dropped yet: anything not a node ends a
// path.
bool Reaches(Node* from, const Node* target)
{
    std::vector<Node*> pending{from};
    std::unordered_set<const Node*> seen;
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node == target)
            return true;
        if (!seen.insert(node).second)
            continue;
        ForEachInput(node->GetType(), node, [&](NodeRef& input) {
            if (Node* next = Node::AsNode(input))
                pending.push_back(next);
        });
    }
    return false;
}

} // namespace

const reflect::Type* NodeType::GetStaticType()
{
    return s_NodeTypeType.Get();
}

void InitType_NodeType()
{
    s_NodeTypeType.Init();
}

void ShutdownType_NodeType()
{
    s_NodeTypeType.Shutdown();
}

QF_SHADERGEN_DEFINE_NODE_TYPE(Node, reflect::Object, nullptr)
QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(CycleNode, Node)

void CycleNode::RegisterFields(reflect::Type&) {}

CString CycleNode::GetSource(ShaderCompiler& compiler, InputList) const
{
    compiler.Fail(kError);
    return CString();
}

void Node::RegisterFields(reflect::Type&) {}

Node::~Node() = default;

void Node::OnDeserialized(const reflect::DeserializationContext&, const serialization::Object&)
{
    DropForeignInputs(GetType(), this);
    // Every node of a ring is called here; the first one called cuts it, so
    // the others find no way back to themselves.
    ForEachInput(GetType(), this, [this](NodeRef& input) {
        Node* next = AsNode(input);
        if (next && Reaches(next, this))
            input = NodeRef(new CycleNode());
    });
}

CString Node::MultipleReference(ShaderCompiler& compiler, const CString& source)
{
    const NodeType type = GetNodeType();
    CString line;
    line.reserve(32 + source.size());
    if (ShaderCompiler::ShaderTypeNumeric(type.Type))
        line += ShaderCompiler::ShaderPrecisionToString(type.Precision, type.Type);
    line += ShaderCompiler::ShaderTypeToString(type.Type);
    const CString name = compiler.GetTemporaryName(this);
    line += name;
    line += " = ";
    line += source;
    compiler.AddShaderPart(std::move(line));
    return name;
}

void Node::VisitInputs(NodeVisitor&) {}

void Node::HashString(StringBuilder&) const {}

Node* Node::AsNode(const NodeRef& input)
{
    reflect::Object* object = input.get();
    if (!object)
        return nullptr;
    // Every walk asks this of every input, and a dynamic cast was a tenth of
    // a compile: the classes already found to be nodes are remembered by
    // their type information, which one class alone has, and checked first.
    struct KnownNodeClasses {
        const std::type_info* m_Classes[16] = {};
        size_t m_Count = 0;
    };
    thread_local KnownNodeClasses t_Known;
    const std::type_info* dynamicType = &typeid(*object);
    for (size_t i = 0; i < t_Known.m_Count; ++i) {
        if (t_Known.m_Classes[i] == dynamicType)
            return static_cast<Node*>(object);
    }
    Node* node = dynamic_cast<Node*>(object);
    if (node && t_Known.m_Count < std::size(t_Known.m_Classes))
        t_Known.m_Classes[t_Known.m_Count++] = dynamicType;
    return node;
}

void Node::VisitAndReplace(NodeVisitor& visitor, NodeRef& input)
{
    Node* node = AsNode(input);
    if (!node)
        return;
    Ref<Node> replacement = visitor.VisitNode(node);
    // Most visitors keep the node: the reference need not change hands.
    if (replacement.get() != node)
        input = NodeRef(replacement.get());
}

void Node::VisitAndKeep(NodeVisitor& visitor, const NodeRef& input)
{
    if (Node* node = AsNode(input))
        visitor.VisitNode(node);
}

NodeType Node::TypeOf(const NodeRef& input)
{
    const Node* node = AsNode(input);
    return node ? node->GetNodeType() : NodeType{};
}

CString FillPattern(const char* pattern, std::initializer_list<const char*> expressions)
{
    size_t length = std::strlen(pattern);
    for (const char* expression : expressions)
        length += expression ? std::strlen(expression) : 0;
    CString text;
    text.reserve(length);
    const char* const* given = expressions.begin();
    const char* c = pattern;
    while (*c) {
        // The text up to the next brace goes in as one run.
        const char* brace = std::strchr(c, '{');
        if (!brace) {
            text += c;
            break;
        }
        text.append(c, brace);
        c = brace;
        if (c[1] >= '0' && c[1] <= '9' && c[2] == '}' && size_t(c[1] - '0') < expressions.size()) {
            if (const char* expression = given[c[1] - '0'])
                text += expression;
            c += 3;
        } else {
            text += *c++;
        }
    }
    return text;
}

void StringBuilder::Append(const CString& piece)
{
    m_Pending += piece;
    if (m_Pending.size() > kPendingLimit) {
        m_Result += m_Pending;
        m_Pending.clear();
    }
}

void StringBuilder::Append(const char* piece)
{
    Append(CString(piece ? piece : ""));
}

ShaderTypePrecision::Type HigherPrecision(ShaderTypePrecision::Type a, ShaderTypePrecision::Type b)
{
    return a > b ? a : b;
}

} // namespace qf::prism::shadergen
