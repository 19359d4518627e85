// Swizzles, transforms, texture samples, the alpha test and source patterns.
#include "qf/prism/shadergen/SamplingNodes.h"

#include "qf/Format.h"
#include "qf/prism/shadergen/NodeReflection.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/reflect/Type.h"

#include <cctype>

namespace qf::prism::shadergen {

using prism::internal::OffsetOf;
using namespace internal;

namespace {

// Calls `found(position, digit)` for each placeholder of `pattern`: "{", one
// decimal digit, "}".
template <class F>
void ForEachPlaceholder(const CString& pattern, F found)
{
    // Adding to i instead of subtracting from the size keeps patterns shorter than three
    // characters out of the loop, where the unsigned subtraction would wrap. For "{0}" only i = 0
    // is tried.
    for (size_t i = 0; i + 2 < pattern.size(); ++i) {
        // isdigit is undefined for negative values, which a plain char can hold, hence the cast.
        // "{10}" is no placeholder, as just one digit may stand between the braces.
        if (pattern[i] == '{' && std::isdigit(static_cast<unsigned char>(pattern[i + 1])) && pattern[i + 2] == '}')
            found(i, pattern[i + 1] - '0');
    }
}

} // namespace

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(SwizzleNode, Node)

void SwizzleNode::RegisterFields(reflect::Type& type)
{
    // The probe exists only to measure member offsets on a real object.
    const SwizzleNode probe;
    AddNodeField(type, "m_Input", "input", OffsetOf(probe, &SwizzleNode::m_Input));
    AddStringField(type, "m_SwizzlePattern", "swizzlepattern", OffsetOf(probe, &SwizzleNode::m_SwizzlePattern));
}

CString SwizzleNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    // The parentheses make the selection apply to the whole input: "a + b" with "xy" gives "(a +
    // b).xy". The swizzle is joined on after filling, so it is never searched for placeholders.
    return FillPattern("({0}).", {compiler.Input(inputs, 0, "SwizzleNode")}) + m_SwizzlePattern;
}

NodeType SwizzleNode::GetNodeType() const
{
    static const ShaderType::Type kByLength[] = {ShaderType::Unknown, ShaderType::F32, ShaderType::Vec2,
                                                 ShaderType::Vec3, ShaderType::Vec4};
    // The number of selected components is the index: "xyz" has length 3 and gives Vec3. An empty
    // pattern or one longer than four gives Unknown.
    const size_t length = m_SwizzlePattern.size();
    return NodeType{length < 5 ? kByLength[length] : ShaderType::Unknown, TypeOf(m_Input).Precision};
}

void SwizzleNode::VisitInputs(NodeVisitor& visitor)
{
    VisitAndReplace(visitor, m_Input);
}

void SwizzleNode::HashString(StringBuilder& builder) const
{
    builder.Append(m_SwizzlePattern);
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(TransformNode, Node)

void TransformNode::RegisterFields(reflect::Type& type)
{
    const TransformNode probe;
    AddNodeField(type, "m_Matrix", "matrix", OffsetOf(probe, &TransformNode::m_Matrix));
    AddNodeField(type, "m_Vector", "vector", OffsetOf(probe, &TransformNode::m_Vector));
}

CString TransformNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    const ShaderType::Type vector = TypeOf(m_Vector).Type;
    // A Vec3 is taken as a point and gets w = 1.0, so the matrix's translation applies to it; a
    // Vec4 keeps its own w.
    const char* pattern = vector == ShaderType::Vec3   ? "({0} * vec4({1}, 1.0))"
                          : vector == ShaderType::Vec4 ? "({0} * {1})"
                                                       : nullptr;
    // Any other type, including the Unknown of an absent vector, ends here before an input is
    // requested.
    if (!pattern)
        return CString();
    const char* matrix = compiler.Input(inputs, 0, "TransformNode");
    return FillPattern(pattern, {matrix, compiler.Input(inputs, 1, "TransformNode")});
}

void TransformNode::VisitInputs(NodeVisitor& visitor)
{
    // Matrix before vector: GetSource reads them as inputs 0 and 1.
    VisitAndReplace(visitor, m_Matrix);
    VisitAndReplace(visitor, m_Vector);
}

template <class T>
void TextureNode::RegisterTextureFields(reflect::Type& type)
{
    // TextureNode is abstract, so the probe has to be of the concrete class T, while the member
    // pointers belong to TextureNode.
    const T probe;
    AddNodeField(type, "m_Texture", "texture", OffsetOf<TextureNode>(probe, &TextureNode::m_Texture));
    AddNodeField(type, "m_Coords", "txtcoord", OffsetOf<TextureNode>(probe, &TextureNode::m_Coords));
    // Sampling without a bias is the common case.
    AddOptionalNodeField(type, "m_lodBias", "lodbias", OffsetOf<TextureNode>(probe, &TextureNode::m_lodBias));
}

CString TextureNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    const char* function = GetFunction();
    const char* texture = compiler.Input(inputs, 0, function);
    const char* coords = compiler.Input(inputs, 1, function);
    // An absent bias is not offered by VisitInputs either. Being last, it leaves the indices of
    // texture and coordinates unchanged.
    const char* bias = m_lodBias ? compiler.Input(inputs, 2, function) : nullptr;
    CString call(function);
    call += "(";
    call += texture;
    call += ", ";
    call += coords;
    if (bias) {
        call += ", ";
        call += bias;
    }
    call += ")";
    return call;
}

void TextureNode::VisitInputs(NodeVisitor& visitor)
{
    // The visitor sees the texture node, but whatever it returns is ignored, so m_Texture keeps
    // its node.
    VisitAndKeep(visitor, m_Texture);
    VisitAndReplace(visitor, m_Coords);
    VisitAndReplace(visitor, m_lodBias);
}

// The reflected parent is Node, so the fields inherited from TextureNode must be registered for
// each texture class separately.
QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(Tex2DNode, Node)

void Tex2DNode::RegisterFields(reflect::Type& type)
{
    RegisterTextureFields<Tex2DNode>(type);
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(TexCubeNode, Node)

void TexCubeNode::RegisterFields(reflect::Type& type)
{
    RegisterTextureFields<TexCubeNode>(type);
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(AlphaThresholdNode, Node)

void AlphaThresholdNode::RegisterFields(reflect::Type& type)
{
    const AlphaThresholdNode probe;
    AddNodeField(type, "m_Color", "color", OffsetOf(probe, &AlphaThresholdNode::m_Color));
    AddNodeField(type, "m_Threshold", "threshold", OffsetOf(probe, &AlphaThresholdNode::m_Threshold));
}

CString AlphaThresholdNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    const char* color = compiler.Input(inputs, 0, "AlphaThresholdNode");
    // The comparison is strict: with a threshold of 0.5, an alpha of exactly 0.5 is kept.
    return FillPattern("if ({0}.a < {1}) discard", {color, compiler.Input(inputs, 1, "AlphaThresholdNode")});
}

void AlphaThresholdNode::VisitInputs(NodeVisitor& visitor)
{
    VisitAndReplace(visitor, m_Color);
    VisitAndReplace(visitor, m_Threshold);
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(SourceNode, Node)

void SourceNode::RegisterFields(reflect::Type& type)
{
    const SourceNode probe;
    AddStructField(type, "m_Type", "type", NodeType::GetStaticType(), OffsetOf(probe, &SourceNode::m_Type));
    AddStringField(type, "m_Pattern", "pattern", OffsetOf(probe, &SourceNode::m_Pattern));
    AddNodeListField(type, "m_Inputs", "inputs", OffsetOf(probe, &SourceNode::m_Inputs));
}

CString SourceNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    CString result = "(";
    size_t copied = 0;
    // Counts usable placeholders in order of appearance, not elements: "{1} * {0} + {1}" reads
    // inputs 0, 1 and 2, matching the order in which VisitInputs offers elements 1, 0 and 1.
    size_t count = 0;
    bool complete = true;
    ForEachPlaceholder(m_Pattern, [&](size_t position, int digit) {
        // A digit beyond the elements names nothing: the graph is broken.
        if (size_t(digit) >= m_Inputs.size() || !AsNode(m_Inputs[size_t(digit)])) {
            // Only the first bad placeholder is reported. Skipping it leaves count in step, since
            // VisitInputs offers nothing for it.
            if (complete)
                compiler.Fail(Format(CString("shader graph: source pattern names input {0} of {1}"), digit,
                                     int(m_Inputs.size())));
            complete = false;
            return;
        }
        // Copies the text since the previous placeholder, then steps over the three characters of
        // this one. In "{1} * {0}" the second is at 6 with copied at 3, so " * " goes in.
        result.append(m_Pattern, copied, position - copied);
        result += compiler.Input(inputs, count++, "SourceNode");
        copied = position + 3;
    });
    // When the pattern ends in a placeholder, copied equals its size, which append accepts as an
    // empty tail.
    result.append(m_Pattern, copied, CString::npos);
    result += ")";
    return complete ? result : CString();
}

void SourceNode::VisitInputs(NodeVisitor& visitor)
{
    ForEachPlaceholder(m_Pattern, [&](size_t, int digit) {
        // An element named twice is offered twice, the second time as the replacement already
        // stored. Elements that no placeholder names are not offered.
        if (size_t(digit) < m_Inputs.size())
            VisitAndReplace(visitor, m_Inputs[size_t(digit)]);
    });
}

void SourceNode::HashString(StringBuilder& builder) const
{
    builder.Append(m_Pattern);
}

} // namespace qf::prism::shadergen
