// Component selection, transformation by a 4x4 matrix, texture sampling, the
// fragment alpha test, and free GLSL patterns with numbered inputs.
#pragma once

#include "qf/prism/shadergen/Node.h"
#include "qf/reflect/TypeOf.h"
#include "qf/vnstl.h"

namespace qf::prism::shadergen {

class SwizzleNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override;
    void VisitInputs(NodeVisitor& visitor) override;
    void HashString(StringBuilder& builder) const override;

    NodeRef m_Input;
    CString m_SwizzlePattern;
};

class TransformNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override { return NodeType{ShaderType::Vec4, TypeOf(m_Vector).Precision}; }
    void VisitInputs(NodeVisitor& visitor) override;

    NodeRef m_Matrix;
    NodeRef m_Vector;
};

// The texture nodes share everything but the GLSL function.
class TextureNode : public Node {
public:
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override { return NodeType{ShaderType::Color, TypeOf(m_Texture).Precision}; }
    void VisitInputs(NodeVisitor& visitor) override;

    NodeRef m_Texture;
    NodeRef m_Coords;
    // The level-of-detail bias; null for none.
    NodeRef m_lodBias;

protected:
    virtual const char* GetFunction() const = 0;
    template <class T>
    static void RegisterTextureFields(reflect::Type& type);
};

class Tex2DNode : public TextureNode {
    QF_SHADERGEN_NODE_MEMBERS()
protected:
    const char* GetFunction() const override { return "texture2D"; }
};

class TexCubeNode : public TextureNode {
    QF_SHADERGEN_NODE_MEMBERS()
protected:
    const char* GetFunction() const override { return "textureCube"; }
};

// A statement, not a value: the fragment is discarded below the threshold.
class AlphaThresholdNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override { return NodeType{ShaderType::F32, ShaderTypePrecision::Default}; }
    void VisitInputs(NodeVisitor& visitor) override;

    NodeRef m_Color;
    NodeRef m_Threshold;
};

// A pattern whose placeholders "{0}".."{9}" name elements of m_Inputs.
class SourceNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override { return m_Type; }
    void VisitInputs(NodeVisitor& visitor) override;
    void HashString(StringBuilder& builder) const override;

    NodeType m_Type;
    CString m_Pattern;
    reflect::ObjectRefVector m_Inputs;
};

QF_SHADERGEN_DECLARE_CONCRETE_NODE(Tex2DNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(TexCubeNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(TransformNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(SwizzleNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(AlphaThresholdNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(SourceNode)

} // namespace qf::prism::shadergen
