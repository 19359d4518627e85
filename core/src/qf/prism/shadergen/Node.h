// The base of every shader graph node: one GLSL expression of a type and a
// precision, built from the expressions of the node's inputs. Nodes are
// reflected objects read from object databases; their inputs are counted
// references, so one node can feed several others.
#pragma once

#include "qf/String.h"
#include "qf/prism/Enumerations.h"
#include "qf/reflect/Object.h"
#include "qf/reflect/Value.h"
#include "qf/prism/shadergen/NodeMacros.h"

#include <initializer_list>
#include <span>

namespace qf::reflect {
class DeserializationContext;
class Type;
} // namespace qf::reflect

namespace qf::prism::shadergen {

class Node;
class ShaderCompiler;

// The expressions of a node's inputs, in the order VisitInputs offers them.
using InputList = std::span<const char* const>;

// A node's inputs are held as references to reflected objects, because the
// database may name any object there; OnDeserialized drops those that are
// not nodes, so what remains is null or a node.
using NodeRef = Ref<reflect::Object>;

// The GLSL type and precision of a node's value; a reflected value type.
struct NodeType {
    ShaderType::Type Type = ShaderType::Unknown;
    ShaderTypePrecision::Type Precision = ShaderTypePrecision::Default;

    bool operator==(const NodeType&) const = default;

    static const reflect::Type* GetStaticType();
};

void InitType_NodeType();
void ShutdownType_NodeType();

// A traversal of a graph. A visitor that wants the whole graph calls
// VisitInputs of each node it is offered, from inside VisitNode.
class NodeVisitor {
public:
    virtual ~NodeVisitor() = default;
    // The node that takes the place of `node`; `node` itself to keep it.
    virtual Ref<Node> VisitNode(Node* node) = 0;
    // The compiler the traversal works for; null when it works for none.
    virtual ShaderCompiler* GetCompiler() { return nullptr; }
};

// A node's pattern with its placeholders "{0}".."{9}" replaced by the
// expressions given for them, the rest of the pattern copied. Placeholders
// without an expression are copied too. What Format does for the nodes'
// patterns, without its general machinery: a compile fills hundreds.
CString FillPattern(const char* pattern, std::initializer_list<const char*> expressions);

// Collects a long identifying text without copying it on every append:
// pieces gather in m_Pending until it passes 512 characters.
class StringBuilder {
public:
    static constexpr size_t kPendingLimit = 512;

    void Append(const CString& piece);
    void Append(const char* piece);
    // m_Result followed by m_Pending.
    CString GetText() const { return m_Result + m_Pending; }

    CString m_Result;
    CString m_Pending;
};

class Node : public reflect::Object {
public:
    ~Node() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();
    static void RegisterFields(reflect::Type& type);
    // Drops input references that name objects other than nodes.
    void OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored) override;

    // The node's GLSL expression from its inputs' expressions; some nodes add
    // statements to the compiler and return an empty text.
    virtual CString GetSource(ShaderCompiler& compiler, InputList inputs) const = 0;
    // The text that stands for the node at each of several references.
    virtual CString MultipleReference(ShaderCompiler& compiler, const CString& source);
    virtual NodeType GetNodeType() const = 0;
    // Offers each input to the visitor, in the class's fixed order.
    virtual void VisitInputs(NodeVisitor& visitor);
    // Appends the node's own parameters; the base appends nothing.
    virtual void HashString(StringBuilder& builder) const;

    // The node an input reference holds, or null.
    static Node* AsNode(const NodeRef& input);

protected:
    Node() = default;

    // Offers `input` (when not null) and stores what the visitor returns.
    static void VisitAndReplace(NodeVisitor& visitor, NodeRef& input);
    // Offers `input` (when not null) and keeps it.
    static void VisitAndKeep(NodeVisitor& visitor, const NodeRef& input);
    // The type of an input, the default type when it is absent.
    static NodeType TypeOf(const NodeRef& input);
};

void InitType_Node();
void ShutdownType_Node();

// Stands where a stored graph named a node among its own inputs: counted
// references would keep such a ring alive for good once the graph is
// dropped, so reading cuts the ring at one input and puts this node there.
// Every compile that meets it is refused, as a ring would be; it is
// reflected so that a copy of the graph keeps it.
class CycleNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override { return NodeType{}; }

    static constexpr const char* kError = "shader graph: the graph has a cycle";
};

QF_SHADERGEN_DECLARE_CONCRETE_NODE(CycleNode)

// The higher of two precisions by enumeration value.
ShaderTypePrecision::Type HigherPrecision(ShaderTypePrecision::Type a, ShaderTypePrecision::Type b);

} // namespace qf::prism::shadergen
