// Pattern-filled arithmetic nodes and the constants of the shader graph.
#include "qf/prism/shadergen/MathNodes.h"

#include "qf/Format.h"
#include "qf/prism/shadergen/NodeReflection.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/reflect/Type.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <system_error>
#include <vector>

namespace qf::prism::shadergen {

using prism::internal::AddEnumField;
using prism::internal::AddStoredField;
using prism::internal::OffsetOf;
using namespace internal;

namespace {

// The printf text of the constants, at whatever length it needs: a cut text
// would write broken GLSL and make different constants look alike.
CString PrintF(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf uses up the list it is given, so the first pass reads a copy and `arguments` stays
    // fresh for the second.
    va_list measure;
    va_copy(measure, arguments);
    // Most texts fit on the stack: one formatting instead of two.
    char small[128];
    // The result is the length of the whole text without its terminating zero, even when the
    // buffer was too small to hold it; it is negative on failure.
    const int length = std::vsnprintf(small, sizeof small, format, measure);
    va_end(measure);
    CString text;
    // Strictly less, because the terminating zero needs a byte too: a length of 127 fits in the
    // 128 bytes, a length of 128 goes to the heap. A failed or empty formatting takes neither
    // branch and gives an empty string.
    if (length > 0 && size_t(length) < sizeof small) {
        text.assign(small, size_t(length));
    } else if (length > 0) {
        // One more byte than the text, for the terminating zero; without it vsnprintf would drop
        // the last character.
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), size_t(length));
    }
    va_end(arguments);
    return text;
}

// Appends "%f" of `value`. Finite values go through the library's exact
// conversion, which writes what printf writes with six decimals, without
// printf's formatting machinery; the others (inf, nan) through printf.
void AppendFixed(CString& text, double value)
{
    // The longest finite double written with six decimals is 316 characters.
    char digits[400];
    // With six decimals a whole number still has its decimal point: 1 becomes "1.000000", which
    // GLSL reads as a float and not as an int.
    if (std::isfinite(value)) {
        // to_chars ignores the C locale, so the separator is a point even where the locale prints
        // a comma, which GLSL would not read as one number.
        const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
        // The return inside keeps the value from being appended twice; a failed conversion has
        // added nothing to `text` yet and falls through to printf.
        if (written.ec == std::errc()) {
            // to_chars writes no terminating zero, so the end of the text is taken from the
            // pointer it returns.
            text.append(digits, written.ptr);
            return;
        }
    }
    text += PrintF("%f", value);
}

// `opening` ("vec2(" and so on), the components as "%f" does, and ")".
CString VectorText(const char* opening, std::initializer_list<double> components)
{
    // For "vec2(" with 1 and 0.5 the result is "vec2(1.000000, 0.500000)". The opening brings its
    // own parenthesis, and only the closing one is added here.
    CString text(opening);
    bool first = true;
    for (double component : components) {
        if (!first)
            text += ", ";
        first = false;
        AppendFixed(text, component);
    }
    text += ")";
    return text;
}

// The probes for measuring member offsets of the abstract families.
struct UnaryProbe : UnaryMathNode {
    // The text plays no part in the measuring. The override is there because GetPattern is pure in
    // the base, and without it no probe object could be created.
    const char* GetPattern() const override { return ""; }
};
struct BinaryProbe : BinaryMathNode {
    const char* GetPattern() const override { return ""; }
};

} // namespace

QF_SHADERGEN_DEFINE_NODE_TYPE(UnaryMathNode, Node, nullptr)

void UnaryMathNode::RegisterFields(reflect::Type& type)
{
    // The offset is measured on a live object, and UnaryMathNode itself is abstract, so the
    // derived probe takes its place.
    const UnaryProbe probe;
    // The class is named explicitly so that the offset is that of UnaryMathNode, although the
    // object passed is of the derived probe type.
    AddNodeField(type, "m_Input", "input", OffsetOf<UnaryMathNode>(probe, &UnaryMathNode::m_Input));
}

CString UnaryMathNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    // GetPattern supplies the text of the concrete class: for SinNode and an input written as `x`
    // the result is "sin(x)". The class name is looked up at run time because the unary nodes
    // share this body, whereas MultiplyNode can pass a literal.
    return FillPattern(GetPattern(), {compiler.Input(inputs, 0, GetType()->GetName().c_str())});
}

void UnaryMathNode::VisitInputs(NodeVisitor& visitor)
{
    VisitAndReplace(visitor, m_Input);
}

QF_SHADERGEN_DEFINE_NODE_TYPE(BinaryMathNode, Node, nullptr)

void BinaryMathNode::RegisterFields(reflect::Type& type)
{
    const BinaryProbe probe;
    AddNodeField(type, "m_Input0", "input0", OffsetOf<BinaryMathNode>(probe, &BinaryMathNode::m_Input0));
    AddNodeField(type, "m_Input1", "input1", OffsetOf<BinaryMathNode>(probe, &BinaryMathNode::m_Input1));
}

CString BinaryMathNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    const char* name = GetType()->GetName().c_str();
    // Input 0 is asked for in a statement of its own, before input 1. The compiler is passed as
    // mutable, so the order of these calls should be kept. The pointer has to stay valid across
    // the second call.
    const char* first = compiler.Input(inputs, 0, name);
    return FillPattern(GetPattern(), {first, compiler.Input(inputs, 1, name)});
}

NodeType BinaryMathNode::GetNodeType() const
{
    const NodeType first = TypeOf(m_Input0);
    // Only the precision looks at both inputs. A Vec3 in input 0 and an F32 in input 1 give a
    // Vec3, at the higher of their two precisions.
    return NodeType{first.Type, HigherPrecision(first.Precision, TypeOf(m_Input1).Precision)};
}

void BinaryMathNode::VisitInputs(NodeVisitor& visitor)
{
    // Input 0 before input 1, the same numbering that GetSource uses when it asks the compiler for
    // their texts.
    VisitAndReplace(visitor, m_Input0);
    VisitAndReplace(visitor, m_Input1);
}

// The pattern classes add no fields, so their RegisterFields is empty: the inputs belong to the
// parent class, which registers them once for the whole family.
#define QF_SHADERGEN_DEFINE_PATTERN_NODE(Class, Parent)                                                       \
    QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(Class, Parent)                                                     \
    void Class::RegisterFields(reflect::Type&) {}

// A new pattern node needs three entries that agree: its class with the GLSL pattern in the
// header, its declaration at the end of the header, and its line here with the same parent.
QF_SHADERGEN_DEFINE_PATTERN_NODE(SinNode, UnaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(CosNode, UnaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(TanNode, UnaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(SqrtNode, UnaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(AbsNode, UnaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(NormalizeNode, UnaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(AddNode, BinaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(SubtractNode, BinaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(StepNode, BinaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(MinNode, BinaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(MaxNode, BinaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(BlendNode, BinaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(DecalNode, BinaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(ReflectNode, BinaryMathNode)
QF_SHADERGEN_DEFINE_PATTERN_NODE(PowerNode, BinaryMathNode)

#undef QF_SHADERGEN_DEFINE_PATTERN_NODE

// Two-input nodes of their own.

template <class T>
void RegisterTwoInputs(reflect::Type& type)
{
    // T is concrete here, so it can be its own probe. It must be default constructible and have
    // members called m_Input0 and m_Input1.
    const T probe;
    AddNodeField(type, "m_Input0", "input0", OffsetOf(probe, &T::m_Input0));
    AddNodeField(type, "m_Input1", "input1", OffsetOf(probe, &T::m_Input1));
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(MultiplyNode, Node)

void MultiplyNode::RegisterFields(reflect::Type& type)
{
    RegisterTwoInputs<MultiplyNode>(type);
}

CString MultiplyNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    const char* first = compiler.Input(inputs, 0, "MultiplyNode");
    // The order of the factors is kept, since in GLSL a matrix times a vector differs from the
    // vector times the matrix. The parentheses keep the product whole when it is placed inside a
    // larger expression.
    return FillPattern("({0} * {1})", {first, compiler.Input(inputs, 1, "MultiplyNode")});
}

NodeType MultiplyNode::GetNodeType() const
{
    const NodeType first = TypeOf(m_Input0);
    const NodeType second = TypeOf(m_Input1);
    // Swapping the inputs does not change the reported type, unlike in BinaryMathNode, where input
    // 0 decides. The comparison rests on the order of the ShaderType enumeration, so reordering
    // that changes what products report.
    return NodeType{first.Type > second.Type ? first.Type : second.Type,
                    HigherPrecision(first.Precision, second.Precision)};
}

void MultiplyNode::VisitInputs(NodeVisitor& visitor)
{
    VisitAndReplace(visitor, m_Input0);
    VisitAndReplace(visitor, m_Input1);
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(DotNode, Node)

void DotNode::RegisterFields(reflect::Type& type)
{
    RegisterTwoInputs<DotNode>(type);
}

CString DotNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    const char* first = compiler.Input(inputs, 0, "DotNode");
    // No outer parentheses are needed: a function call already holds together inside any
    // expression.
    return FillPattern("dot({0} , {1})", {first, compiler.Input(inputs, 1, "DotNode")});
}

void DotNode::VisitInputs(NodeVisitor& visitor)
{
    VisitAndReplace(visitor, m_Input0);
    VisitAndReplace(visitor, m_Input1);
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(RotateVector3Node, Node)

void RotateVector3Node::RegisterFields(reflect::Type& type)
{
    const RotateVector3Node probe;
    AddNodeField(type, "m_Matrix", "matrix", OffsetOf(probe, &RotateVector3Node::m_Matrix));
    AddNodeField(type, "m_Vec", "vec", OffsetOf(probe, &RotateVector3Node::m_Vec));
}

CString RotateVector3Node::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    // The pattern is joined from two halves, one for each input's type. Mat4 with Vec4 gives
    // "(mat3({0}) * vec3({1}))" and Mat3 with Vec3 gives "({0} * {1})". The first half opens the
    // outer parenthesis and the second closes it, so a change to one must match the other.
    CString pattern;
    const ShaderType::Type matrix = TypeOf(m_Matrix).Type;
    // mat3() of a Mat4 keeps the upper left 3x3 part, which leaves the translation out: a
    // direction is turned but not moved.
    if (matrix == ShaderType::Mat4)
        pattern += "(mat3({0}) * ";
    else if (matrix == ShaderType::Mat3)
        pattern += "({0} * ";
    const ShaderType::Type vector = TypeOf(m_Vec).Type;
    if (vector == ShaderType::Vec3)
        pattern += "{1})";
    else if (vector == ShaderType::Vec4)
        pattern += "vec3({1}))";
    // C++ does not fix the order in which function arguments are evaluated, so the matrix is
    // fetched first to keep the order of calls on the compiler the same everywhere.
    const char* first = compiler.Input(inputs, 0, "RotateVector3Node");
    return Format(pattern, first, compiler.Input(inputs, 1, "RotateVector3Node"));
}

void RotateVector3Node::VisitInputs(NodeVisitor& visitor)
{
    // The matrix is input 0 and the vector input 1, as the placeholders in GetSource expect.
    VisitAndReplace(visitor, m_Matrix);
    VisitAndReplace(visitor, m_Vec);
}

// Constants.

template <class T>
void RegisterConstant(reflect::Type& type, const reflect::Type* valueType)
{
    // Serves the vector constants, whose value is a struct with a reflected type of its own,
    // passed in by the caller. The float constant registers a plain stored value instead.
    const T probe;
    AddStructField(type, "m_Value", "value", valueType, OffsetOf(probe, &T::m_Value));
    AddEnumField(type, "m_Precision", "precision", ShaderTypePrecision::GetEnum(), OffsetOf(probe, &T::m_Precision));
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(ConstantNodeFloat, Node)

void ConstantNodeFloat::RegisterFields(reflect::Type& type)
{
    const ConstantNodeFloat probe;
    AddStoredField<float>(type, "m_Value", "value", serialization::TYPE_FLOAT,
                          OffsetOf(probe, &ConstantNodeFloat::m_Value));
    AddEnumField(type, "m_Precision", "precision", ShaderTypePrecision::GetEnum(),
                 OffsetOf(probe, &ConstantNodeFloat::m_Precision));
}

CString ConstantNodeFloat::GetSource(ShaderCompiler&, InputList) const
{
    // A constant has no inputs, so neither parameter is used and the text depends on m_Value
    // alone.
    return Text();
}

CString ConstantNodeFloat::Text() const
{
    CString text;
    // Widening a float to double is exact, so the digits are those of the stored value.
    AppendFixed(text, double(m_Value));
    return text;
}

void ConstantNodeFloat::HashString(StringBuilder& builder) const
{
    // The hash is fed the very text that GetSource returns, so the two cannot drift apart when the
    // number format changes.
    builder.Append(Text());
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(ConstantNodeVec2, Node)

void ConstantNodeVec2::RegisterFields(reflect::Type& type)
{
    RegisterConstant<ConstantNodeVec2>(type, reflect::TypeOf<Vectormath::Aos::Vector2>::GetStaticType());
}

CString ConstantNodeVec2::GetSource(ShaderCompiler&, InputList) const
{
    return Text();
}

CString ConstantNodeVec2::Text() const
{
    return VectorText("vec2(", {double(m_Value.getX()), double(m_Value.getY())});
}

void ConstantNodeVec2::HashString(StringBuilder& builder) const
{
    // The "vec2(" is part of the hashed text, which keeps a zero Vec2 apart from a zero Vec3 or a
    // plain 0.
    builder.Append(Text());
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(ConstantNodeVec3, Node)

void ConstantNodeVec3::RegisterFields(reflect::Type& type)
{
    RegisterConstant<ConstantNodeVec3>(type, reflect::TypeOf<Vectormath::Aos::Vector3>::GetStaticType());
}

CString ConstantNodeVec3::GetSource(ShaderCompiler&, InputList) const
{
    return Text();
}

CString ConstantNodeVec3::Text() const
{
    return VectorText("vec3(", {double(m_Value.getX()), double(m_Value.getY()), double(m_Value.getZ())});
}

void ConstantNodeVec3::HashString(StringBuilder& builder) const
{
    builder.Append(Text());
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(ConstantNodeVec4, Node)

void ConstantNodeVec4::RegisterFields(reflect::Type& type)
{
    RegisterConstant<ConstantNodeVec4>(type, reflect::TypeOf<Vectormath::Aos::Vector4>::GetStaticType());
}

CString ConstantNodeVec4::GetSource(ShaderCompiler&, InputList) const
{
    return Text();
}

CString ConstantNodeVec4::Text() const
{
    // Components go in the order x, y, z, w, as the GLSL constructor takes them: (0, 0, 0, 1)
    // gives "vec4(0.000000, 0.000000, 0.000000, 1.000000)".
    return VectorText("vec4(", {double(m_Value.getX()), double(m_Value.getY()), double(m_Value.getZ()),
                                double(m_Value.getW())});
}

void ConstantNodeVec4::HashString(StringBuilder& builder) const
{
    builder.Append(Text());
}

} // namespace qf::prism::shadergen
