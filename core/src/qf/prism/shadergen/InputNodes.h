// The leaves and stage boundaries of a shader graph: named and built-in
// uniforms, vertex attributes (packed streams and skinning), attributes that
// may be missing, choices by vertex layout, and values handed to the
// fragment stage.
#pragma once

#include "qf/prism/shadergen/Node.h"

namespace qf::prism::shadergen {

// A leaf of the graph: it adds no inputs, so its type cannot be worked out from another node and
// is stored beside the name instead.
class UniformNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    CString MultipleReference(ShaderCompiler& compiler, const CString& source) override;
    NodeType GetNodeType() const override { return m_NodeType; }
    void HashString(StringBuilder& builder) const override;

    // Returned unchanged by GetNodeType, so it has to be set before a node that uses this one asks
    // for its type.
    NodeType m_NodeType;
    CString m_Name;
    int32_t m_Count = 1;
    bool m_Mutable = false;
};

// Unlike UniformNode it stores no NodeType and no name; the state it adds is which built-in
// uniform is meant and at what precision.
class SystemUniformNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    CString MultipleReference(ShaderCompiler& compiler, const CString& source) override;
    NodeType GetNodeType() const override;
    void HashString(StringBuilder& builder) const override;

    SystemUniform::Type m_SystemUniformType = SystemUniform::Model;
    ShaderTypePrecision::Type m_Precision = ShaderTypePrecision::Default;
};

// A vertex stream is identified by usage and index together, so two nodes with the same m_Usage
// and different m_Index mean different streams.
class AttributeNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    CString MultipleReference(ShaderCompiler& compiler, const CString& source) override;
    NodeType GetNodeType() const override { return m_NodeType; }
    void HashString(StringBuilder& builder) const override;
    // Virtual so that code holding an AttributeNode can tell a mandatory stream from an optional
    // one without knowing the derived class.
    virtual bool IsRequired() const { return true; }

    // Whether the compiler's vertex layout has this node's stream.
    bool IsStreamPresent(const ShaderCompiler& compiler) const;

    NodeType m_NodeType;
    VertexStreamUsage::Type m_Usage = VertexStreamUsage::Position;
    int32_t m_Index = 0;
};

// Usage, index, type and the stream test are inherited. GetNodeType is not overridden, so the node
// reports the attribute's stored type even where m_DefaultValue has another.
class OptionalAttributeNode : public AttributeNode {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    CString MultipleReference(ShaderCompiler& compiler, const CString& source) override;
    // Overridden because the default value is an input of the graph, while a plain AttributeNode
    // adds none.
    void VisitInputs(NodeVisitor& visitor) override;
    void HashString(StringBuilder& builder) const override;
    bool IsRequired() const override { return false; }

    NodeRef m_DefaultValue;
};

// Derives from Node and not from AttributeNode, so it carries a usage and index of its own. Both
// candidate values are held as node references.
class StaticOptionNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override { return m_NodeType; }
    void VisitInputs(NodeVisitor& visitor) override;
    void HashString(StringBuilder& builder) const override;

    NodeRef m_PresentValue;
    NodeRef m_AbsentValue;
    // Stored and not read from either value, so the reported type stays the same whichever one is
    // chosen.
    NodeType m_NodeType;
    VertexStreamUsage::Type m_Usage = VertexStreamUsage::Position;
    int32_t m_Index = 0;
};

class VaryingNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    CString MultipleReference(ShaderCompiler& compiler, const CString& source) override;
    NodeType GetNodeType() const override;
    void VisitInputs(NodeVisitor& visitor) override;

    NodeRef m_Input;
    ShaderTypePrecision::Type m_Precision = ShaderTypePrecision::Default;
};

QF_SHADERGEN_DECLARE_CONCRETE_NODE(UniformNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(SystemUniformNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(AttributeNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(OptionalAttributeNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(StaticOptionNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(VaryingNode)

} // namespace qf::prism::shadergen
