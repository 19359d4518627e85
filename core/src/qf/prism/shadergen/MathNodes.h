// The arithmetic nodes of the shader graph: built-in functions of one and two
// arguments, operators, the product, the dot product, the rotation of a
// vector by a matrix's 3x3 part, and float and vector constants.
#pragma once

#include "qf/prism/shadergen/Node.h"
#include "vectormath/Vector2.h"
#include "vectormath/Vector3.h"
#include "vectormath/Vector4.h"

namespace qf::prism::shadergen {

// A function of one argument written by a fixed pattern; the input's type.
class UnaryMathNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    // The type passes straight through because the functions built on this class return what they
    // are given: sqrt of a Vec3 is taken per component and is again a Vec3.
    NodeType GetNodeType() const override { return TypeOf(m_Input); }
    void VisitInputs(NodeVisitor& visitor) override;
    // The GLSL text with {0} where the input's text goes. The classes below return string
    // literals, so the caller has nothing to free.
    virtual const char* GetPattern() const = 0;

    NodeRef m_Input;
};

// A function of two arguments written by a fixed pattern; input 0's type and
// the higher of the two precisions.
class BinaryMathNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override;
    void VisitInputs(NodeVisitor& visitor) override;
    // Uses {0} and {1}. A placeholder may occur more than once: BlendNode needs both the colour
    // and the alpha of each input and so names each twice.
    virtual const char* GetPattern() const = 0;

    NodeRef m_Input0;
    NodeRef m_Input1;
};

// Makes a class whose only difference from its siblings is the pattern; fields, type rule and
// source generation come from the parent. The parent must fit the pattern: one that uses {1} needs
// BinaryMathNode.
#define QF_SHADERGEN_PATTERN_NODE(Class, Parent, Pattern)                                                     \
    class Class : public Parent {                                                                              \
        QF_SHADERGEN_NODE_MEMBERS()                                                                            \
        const char* GetPattern() const override { return Pattern; }                                            \
    };

// Operators are wrapped in parentheses so that a sum used as a factor stays a sum; function calls
// need none. Argument order matters: StepNode's {0} is the edge, ReflectNode's {1} the normal,
// PowerNode's {1} the exponent. BlendNode reads .rgb and .a of both inputs, so both need four
// components: 0.8 under 0.25 gives 0.8 * (1 - 0.25) = 0.6, and the alphas multiply. DecalNode
// mixes by the alpha of {1}: 0.2 under 0.6 at alpha 0.5 gives 0.1 + 0.3 = 0.4, and the alpha of
// {0} is kept.
QF_SHADERGEN_PATTERN_NODE(SinNode, UnaryMathNode, "sin({0})")
QF_SHADERGEN_PATTERN_NODE(CosNode, UnaryMathNode, "cos({0})")
QF_SHADERGEN_PATTERN_NODE(TanNode, UnaryMathNode, "tan({0})")
QF_SHADERGEN_PATTERN_NODE(SqrtNode, UnaryMathNode, "sqrt({0})")
QF_SHADERGEN_PATTERN_NODE(AbsNode, UnaryMathNode, "abs({0})")
QF_SHADERGEN_PATTERN_NODE(NormalizeNode, UnaryMathNode, "normalize({0})")
QF_SHADERGEN_PATTERN_NODE(AddNode, BinaryMathNode, "({0} + {1})")
QF_SHADERGEN_PATTERN_NODE(SubtractNode, BinaryMathNode, "({0} - {1})")
QF_SHADERGEN_PATTERN_NODE(StepNode, BinaryMathNode, "step({0} , {1})")
QF_SHADERGEN_PATTERN_NODE(MinNode, BinaryMathNode, "min({0} , {1})")
QF_SHADERGEN_PATTERN_NODE(MaxNode, BinaryMathNode, "max({0} , {1})")
QF_SHADERGEN_PATTERN_NODE(BlendNode, BinaryMathNode,
                          "vec4(({0}.rgb * (vec3(1.0, 1.0, 1.0) - {1}.rgb)), {0}.a * {1}.a)")
QF_SHADERGEN_PATTERN_NODE(DecalNode, BinaryMathNode,
                          "vec4((vec3({0}) * (1.0 - {1}.a) + {1}.a * vec3({1})), {0}.a)")
QF_SHADERGEN_PATTERN_NODE(ReflectNode, BinaryMathNode, "reflect({0}, {1})")
QF_SHADERGEN_PATTERN_NODE(PowerNode, BinaryMathNode, "pow({0}, {1})")

#undef QF_SHADERGEN_PATTERN_NODE

// The product; the larger type by enumeration value (a matrix times a vector
// reports the matrix).
class MultiplyNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    // Looks at both inputs for the type as well as the precision, which is why this class does not
    // derive from BinaryMathNode.
    NodeType GetNodeType() const override;
    void VisitInputs(NodeVisitor& visitor) override;

    NodeRef m_Input0;
    NodeRef m_Input1;
};

// Kept apart from BinaryMathNode because the result is a single float whatever vectors go in,
// where that class would report the vector type of input 0.
class DotNode : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    // The precision is fixed as well: those of the inputs are not carried over.
    NodeType GetNodeType() const override { return NodeType{ShaderType::F32, ShaderTypePrecision::Default}; }
    void VisitInputs(NodeVisitor& visitor) override;

    NodeRef m_Input0;
    NodeRef m_Input1;
};

// A vector turned by the 3x3 part of a matrix; always a Vec3.
class RotateVector3Node : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    // Holds for a Vec4 input too, since GetSource cuts it down to three components before the
    // product.
    NodeType GetNodeType() const override { return NodeType{ShaderType::Vec3, ShaderTypePrecision::Default}; }
    void VisitInputs(NodeVisitor& visitor) override;

    // Has to be a Mat4 or a Mat3; GetSource chooses the opening half of its pattern by this type.
    NodeRef m_Matrix;
    // Has to be a Vec3 or a Vec4; the w of a Vec4 does not take part.
    NodeRef m_Vec;
};

// A leaf without inputs. GetSource and HashString both go through Text, so a change to the number
// format belongs there and reaches both.
class ConstantNodeFloat : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    // The class fixes the type and only the precision varies from node to node, so there is no
    // stored NodeType that could disagree with the value.
    NodeType GetNodeType() const override { return NodeType{ShaderType::F32, m_Precision}; }
    void HashString(StringBuilder& builder) const override;
    // The constant as GLSL, "%f" for each component.
    CString Text() const;

    float m_Value = 0.0f;
    ShaderTypePrecision::Type m_Precision = ShaderTypePrecision::Default;
};

// Follows the scheme of ConstantNodeFloat, with the components written inside a GLSL constructor.
class ConstantNodeVec2 : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override { return NodeType{ShaderType::Vec2, m_Precision}; }
    void HashString(StringBuilder& builder) const override;
    // (1, 0.5) gives "vec2(1.000000, 0.500000)".
    CString Text() const;

    Vectormath::Aos::Vector2 m_Value{0.0f, 0.0f};
    ShaderTypePrecision::Type m_Precision = ShaderTypePrecision::Default;
};

class ConstantNodeVec3 : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override { return NodeType{ShaderType::Vec3, m_Precision}; }
    void HashString(StringBuilder& builder) const override;
    CString Text() const;

    // Set explicitly, so that a new node, including the probe used to measure offsets, starts with
    // defined components.
    Vectormath::Aos::Vector3 m_Value{0.0f, 0.0f, 0.0f};
    ShaderTypePrecision::Type m_Precision = ShaderTypePrecision::Default;
};

class ConstantNodeVec4 : public Node {
    QF_SHADERGEN_NODE_MEMBERS()
    CString GetSource(ShaderCompiler& compiler, InputList inputs) const override;
    NodeType GetNodeType() const override { return NodeType{ShaderType::Vec4, m_Precision}; }
    void HashString(StringBuilder& builder) const override;
    CString Text() const;

    Vectormath::Aos::Vector4 m_Value{0.0f, 0.0f, 0.0f, 0.0f};
    ShaderTypePrecision::Type m_Precision = ShaderTypePrecision::Default;
};

// The two families with a pure GetPattern are declared as abstract, the classes that can be
// created as concrete. A class added to this header needs its line here and the matching
// definition in the source file.
QF_SHADERGEN_DECLARE_ABSTRACT_NODE(UnaryMathNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(SinNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(CosNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(TanNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(SqrtNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(AbsNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(NormalizeNode)
QF_SHADERGEN_DECLARE_ABSTRACT_NODE(BinaryMathNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(AddNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(SubtractNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(StepNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(MinNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(MaxNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(BlendNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(DecalNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(ReflectNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(PowerNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(RotateVector3Node)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(DotNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(MultiplyNode)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(ConstantNodeFloat)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(ConstantNodeVec2)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(ConstantNodeVec3)
QF_SHADERGEN_DECLARE_CONCRETE_NODE(ConstantNodeVec4)

} // namespace qf::prism::shadergen
