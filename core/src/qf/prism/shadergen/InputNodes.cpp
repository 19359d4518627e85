// Uniforms, attributes, layout choices and varyings of the shader graph.
#include "qf/prism/shadergen/InputNodes.h"

#include "qf/Format.h"
#include "qf/prism/Renderer.h"
#include "qf/prism/VertexDeclaration.h"
#include "qf/prism/shadergen/NodeReflection.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/reflect/Type.h"

#include <cstdio>
#include <cstring>

namespace qf::prism::shadergen {

using prism::internal::AddEnumField;
using prism::internal::AddStoredField;
using prism::internal::OffsetOf;
using namespace internal;

namespace {

// Turns the nodes that bring values into a shader graph into GLSL text: uniforms, vertex
// attributes with unpacking and skinning, choices that depend on the vertex layout, and varyings.
// VisitInputs settles which child nodes are walked, GetSource yields an expression or adds an
// assignment to the program and returns an empty string, and MultipleReference settles what
// further references read. HashString builds the text that identifies a node. The shared state
// lives in the ShaderCompiler passed in: the layout, the skinning flags, the names given to nodes
// and the program parts.
const char* UsageName(VertexStreamUsage::Type usage)
{
    const char* name = VertexStreamUsage::GetEnum()->GetValueAsString(usage);
    return name ? name : "";
}

// Formatted identifying texts are built whole: a cut text would make two
// different nodes look alike.
CString UsageAndIndex(VertexStreamUsage::Type usage, int index, const char* suffix)
{
    // Index 1 with the suffix CND ends in 1CND. The usage's name stands in front, or nothing if
    // the enum has no name for it.
    return CString(UsageName(usage)) + Format(CString("{0}"), index) + suffix;
}

// The renderer's bone palette is an array of vec4: bone b takes entries
// 3b, 3b + 1 and 3b + 2, the rows of its 3 x 4 matrix (a vec4 cannot be a
// matrix itself, and mat3(vec4) is not GLSL). In the patterns {0}, {2} and
// {3} are the three rows and {1} the vector; a row vector times a matrix
// whose columns are the rows gives the dot product with each row.
const char* SkinningPattern(VertexStreamUsage::Type usage, ShaderType::Type type)
{
    // A null result makes the caller use the attribute unskinned. That covers the usages not
    // listed and, for those listed, types other than vec3 and vec4.
    switch (usage) {
    // A vec3 position gets w = 1 so that the fourth number of each row, the bone's translation, is
    // added; .xyz then drops w again. A vec4 position brings its own w, which the constant last
    // column hands on unchanged.
    case VertexStreamUsage::Position:
        if (type == ShaderType::Vec3)
            return "(vec4({1}, 1.0) * mat4({0}, {2}, {3}, vec4(0.0, 0.0, 0.0, 1.0))).xyz";
        if (type == ShaderType::Vec4)
            return "({1} * mat4({0}, {2}, {3}, vec4(0.0, 0.0, 0.0, 1.0)))";
        return nullptr;
    // Directions use the first three numbers of each row, which leaves the translation out: a
    // normal is turned by the bone but not moved.
    case VertexStreamUsage::Normal:
    case VertexStreamUsage::Tangent:
    case VertexStreamUsage::Binormal:
        if (type == ShaderType::Vec3)
            return "({1} * mat3({0}.xyz, {2}.xyz, {3}.xyz))";
        if (type == ShaderType::Vec4)
            return "(({1}).xyz * mat3({0}.xyz, {2}.xyz, {3}.xyz))";
        return nullptr;
    default:
        return nullptr;
    }
}

// Appends the pattern filled for the bone whose number `boneIndex` followed
// by `component` reads. The patterns hold only the four placeholders, so
// they are filled here directly into the expression: a skinned position
// writes a dozen of them.
// Where a term names its bone-index component, so that the terms of the
// other three bones are copies of the first with those letters changed.
struct ComponentLetters {
    // The patterns above read the bone index three times each, once per matrix row, so they stay
    // well below this bound.
    static constexpr size_t kMax = 8;
    // Offsets count from the start of the string the term is appended to, so they fit a copy of
    // the term only if that string was empty beforehand.
    size_t m_At[kMax] = {};
    size_t m_Count = 0;
    // Set when a pattern reads the bone index more than kMax times. The offsets are then
    // incomplete, and the caller has to build each term from the pattern.
    bool m_Overflow = false;
};

void AppendSkinTerm(CString& term, const char* pattern, const CString& palette, const CString& boneIndex,
                    const char* component, const CString& vector, ComponentLetters* letters = nullptr)
{
    const char* c = pattern;
    while (*c) {
        // The text up to the next brace goes in as one run.
        const char* brace = std::strchr(c, '{');
        if (!brace) {
            term += c;
            break;
        }
        term.append(c, brace);
        c = brace;
        // The tests stop at the first that holds, so with a brace at the very end c[1] is the
        // terminating zero and c[2] is not read. A brace that opens no placeholder is copied as it
        // is.
        if (c[1] < '0' || c[1] > '3' || c[2] != '}') {
            term += *c++;
            continue;
        }
        const char which = c[1];
        c += 3;
        if (which == '1') {
            term += vector;
            continue;
        }
        term += palette;
        term += "[int(";
        term += boneIndex;
        // This has to come before the component is appended: size() is where its dot will go, and
        // one more is the letter. An empty component has no letter and records nothing.
        if (letters && *component) {
            if (letters->m_Count < ComponentLetters::kMax)
                letters->m_At[letters->m_Count++] = term.size() + 1;
            else
                letters->m_Overflow = true;
        }
        term += component;
        // Picks the row among the bone's three palette entries: bone 2 reads entries 6, 7 and 8.
        term += which == '0' ? ") * 3]" : which == '2' ? ") * 3 + 1]" : ") * 3 + 2]";
    }
}

} // namespace

// Uniforms.

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(UniformNode, Node)

void UniformNode::RegisterFields(reflect::Type& type)
{
    // The probe is there for OffsetOf, which is given an object and a member pointer; the other
    // RegisterFields methods do the same.
    const UniformNode probe;
    AddStructField(type, "m_NodeType", "type", NodeType::GetStaticType(), OffsetOf(probe, &UniformNode::m_NodeType));
    AddStringField(type, "m_Name", "name", OffsetOf(probe, &UniformNode::m_Name));
    AddStoredField<int>(type, "m_Count", "count", serialization::TYPE_INT32, OffsetOf(probe, &UniformNode::m_Count));
    AddStoredField<bool>(type, "m_Mutable", "mutable", serialization::TYPE_BOOL,
                         OffsetOf(probe, &UniformNode::m_Mutable));
}

CString UniformNode::GetSource(ShaderCompiler&, InputList) const
{
    return m_Name;
}

CString UniformNode::MultipleReference(ShaderCompiler& compiler, const CString& source)
{
    // A uniform is already a name: every reference reads it directly.
    compiler.SetTemporaryName(this, m_Name);
    return source;
}

void UniformNode::HashString(StringBuilder& builder) const
{
    // The name alone enters the text, so nodes that share a name but differ in type, count or
    // mutability get equal text.
    builder.Append(m_Name);
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(SystemUniformNode, Node)

void SystemUniformNode::RegisterFields(reflect::Type& type)
{
    const SystemUniformNode probe;
    AddEnumField(type, "m_SystemUniformType", "systemUniformType", SystemUniform::GetEnum(),
                 OffsetOf(probe, &SystemUniformNode::m_SystemUniformType));
    AddEnumField(type, "m_Precision", "precision", ShaderTypePrecision::GetEnum(),
                 OffsetOf(probe, &SystemUniformNode::m_Precision));
}

CString SystemUniformNode::GetSource(ShaderCompiler& compiler, InputList) const
{
    const char* name = Renderer::GetSystemUniformName(m_SystemUniformType);
    if (!name) {
        compiler.Fail(Format(CString("shader graph: no renderer names system uniform {0}"), int(m_SystemUniformType)));
        return CString();
    }
    return name;
}

CString SystemUniformNode::MultipleReference(ShaderCompiler&, const CString& source)
{
    // The source is already the uniform's name, so it can be repeated and needs no temporary.
    return source;
}

NodeType SystemUniformNode::GetNodeType() const
{
    // The call needs somewhere to put a count, but the node type is built from type and precision
    // alone, so the count is dropped.
    int count = 0;
    return NodeType{Renderer::GetSystemUniformType(m_SystemUniformType, count), m_Precision};
}

void SystemUniformNode::HashString(StringBuilder& builder) const
{
    // The value is checked against the range 0 to Time before the enum is asked for its name. Any
    // other value, or one without a name, is written as its number, so 999 becomes the text 999
    // and unknown values stay distinct.
    const char* name = m_SystemUniformType >= 0 && m_SystemUniformType <= SystemUniform::Time
                           ? SystemUniform::GetEnum()->GetValueAsString(m_SystemUniformType)
                           : nullptr;
    builder.Append(name ? CString(name) : Format(CString("{0}"), int(m_SystemUniformType)));
}

// Attributes.

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(AttributeNode, Node)

void AttributeNode::RegisterFields(reflect::Type& type)
{
    const AttributeNode probe;
    AddStructField(type, "m_NodeType", "type", NodeType::GetStaticType(), OffsetOf(probe, &AttributeNode::m_NodeType));
    AddEnumField(type, "m_Usage", "usage", VertexStreamUsage::GetEnum(), OffsetOf(probe, &AttributeNode::m_Usage));
    AddStoredField<int>(type, "m_Index", "index", serialization::TYPE_INT32, OffsetOf(probe, &AttributeNode::m_Index));
}

bool AttributeNode::IsStreamPresent(const ShaderCompiler& compiler) const
{
    // Without a declaration no stream counts as present. Usage and index both have to match.
    return compiler.m_VertexDeclaration && compiler.m_VertexDeclaration->GetStream(m_Usage, m_Index);
}

CString AttributeNode::GetSource(ShaderCompiler& compiler, InputList) const
{
    // A node that already has a name was written out before; handing back the name keeps its
    // assignments from being added twice.
    if (compiler.HasTemporaryName(this))
        return compiler.GetTemporaryName(this);

    const VertexStream* stream =
        compiler.m_VertexDeclaration ? compiler.m_VertexDeclaration->GetStream(m_Usage, m_Index) : nullptr;
    if (!stream) {
        // Reading a stream the layout lacks would make a program that binds
        // nothing; the graph should have used an optional attribute.
        compiler.Fail(Format(CString("shader graph: the vertex layout has no stream {0}"),
                             ShaderCompiler::GetAttributeName(*this)));
        return CString();
    }

    CString expression = ShaderCompiler::GetAttributeName(*this);
    // With a negative index the values are used as read. Scaling comes before skinning, since the
    // bone matrices have to act on the unpacked position.
    if (stream->m_ScaleBiasIndex >= 0) {
        // "(a * aScale + aBias)", the uniforms' names written in place.
        const CString name = std::move(expression);
        // A moved-from string has no promised content, so it is cleared before new text is added.
        expression.clear();
        expression.reserve(3 * name.size() + 20);
        expression += "(";
        expression += name;
        expression += " * ";
        expression += name;
        expression += ShaderCompiler::kScaleSuffix;
        expression += " + ";
        expression += name;
        expression += ShaderCompiler::kBiasSuffix;
        expression += ")";
    }

    // Other bits of the flags play no part here. If both skinning bits are set, the four-bone form
    // wins, as the later test looks at that bit alone.
    const uint32_t skinning = compiler.m_SkinningFlags & (ShaderCompiler::kSkinOneBone | ShaderCompiler::kSkinFourBones);
    const char* pattern = skinning ? SkinningPattern(m_Usage, m_NodeType.Type) : nullptr;
    const char* paletteName = Renderer::GetSystemUniformName(SystemUniform::BonePalette);
    // The palette's name matters just when a pattern was chosen, so an unskinned attribute
    // compiles without it.
    if (pattern && !paletteName) {
        compiler.Fail("shader graph: no renderer names the bone palette");
        return CString();
    }
    if (pattern) {
        const CString palette(paletteName);
        const CString boneIndex = ShaderCompiler::GetAttributeName(VertexStreamUsage::BoneIndex, 0);
        const bool fourBones = (compiler.m_SkinningFlags & ShaderCompiler::kSkinFourBones) != 0;
        // The position occurs in all four terms, so it is first held in a temporary; otherwise the
        // scale and bias expression would be repeated in each term.
        if (fourBones && m_Usage == VertexStreamUsage::Position) {
            // The temporary has the position's own type: a vec4 could not
            // hold a vec3 position.
            const CString held = compiler.GetTemporaryName();
            // The choice is complete: for a position, SkinningPattern returns a pattern for vec3
            // and vec4 and null for the rest.
            CString part(m_NodeType.Type == ShaderType::Vec3 ? "vec3 " : "vec4 ");
            part += held;
            part += " = ";
            part += expression;
            part += ";";
            compiler.AddShaderPart(std::move(part));
            const CString weight = ShaderCompiler::GetAttributeName(VertexStreamUsage::BoneWeight, 0);
            // ((term x) * (W.x) + (term y) * (W.y) + ...), one term per bone.
            const char* const components[4] = {".x", ".y", ".z", ".w"};
            // The old expression is now part of the assignment added above, so its string can be
            // reused for the sum.
            expression.clear();
            expression.reserve(4 * (std::strlen(pattern) + 3 * (palette.size() + boneIndex.size() + 18) +
                                    held.size() + weight.size() + 12) +
                               2);
            // The first term is built in an empty string of its own, so that the recorded letter
            // offsets count from the start of the term.
            CString firstTerm;
            firstTerm.reserve(std::strlen(pattern) + 3 * (palette.size() + boneIndex.size() + 18) + held.size());
            ComponentLetters letters;
            AppendSkinTerm(firstTerm, pattern, palette, boneIndex, components[0], held, &letters);
            expression += "(";
            for (int k = 0; k < 4; ++k) {
                expression += k == 0 ? "(" : " + (";
                if (letters.m_Overflow) {
                    AppendSkinTerm(expression, pattern, palette, boneIndex, components[k], held);
                } else {
                    // The components have equal length, so copying the first term and overwriting
                    // single letters gives the others: for k = 2 each .x of the bone index becomes
                    // .z. Adding start moves the offsets from the term to its copy in the sum.
                    const size_t start = expression.size();
                    expression += firstTerm;
                    for (size_t i = 0; i < letters.m_Count; ++i)
                        expression[start + letters.m_At[i]] = components[k][1];
                }
                // The weights are multiplied in as read, with no division by their sum, so the
                // position keeps its scale only if the four add up to 1.
                expression += ") * (";
                expression += weight;
                expression += components[k];
                expression += ")";
            }
            expression += ")";
        } else {
            // Directions of four-bone vertices follow the first bone.
            CString term;
            term.reserve(std::strlen(pattern) + 3 * (palette.size() + boneIndex.size() + 18) +
                         expression.size());
            // With one bone per vertex the index attribute is read without a component. The term
            // needs a string of its own because expression is read as the vector while the term is
            // written.
            AppendSkinTerm(term, pattern, palette, boneIndex, fourBones ? ".x" : "", expression);
            expression = std::move(term);
        }
    }

    // An attribute in this set is assigned to its varying instead of being returned. Recording the
    // varying as the node's name makes a later GetSource return it at the top, and the empty
    // result keeps the assignment from being taken for an expression.
    if (compiler.m_VaryingAttributes.count(this)) {
        const CString varying = compiler.GetVaryingName(this);
        CString part;
        part.reserve(varying.size() + 3 + expression.size());
        part += varying;
        part += " = ";
        part += expression;
        compiler.AddShaderPart(std::move(part));
        compiler.SetTemporaryName(this, varying);
        return CString();
    }
    return expression;
}

CString AttributeNode::MultipleReference(ShaderCompiler& compiler, const CString& source)
{
    // The varying already serves as the name, so no temporary is made for it.
    if (compiler.m_VaryingAttributes.count(this))
        return compiler.GetVaryingName(this);
    return Node::MultipleReference(compiler, source);
}

void AttributeNode::HashString(StringBuilder& builder) const
{
    // The node type is not part of the text, so attributes of one usage and index get equal text
    // whatever their type.
    builder.Append(UsageAndIndex(m_Usage, m_Index, ""));
}

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(OptionalAttributeNode, AttributeNode)

void OptionalAttributeNode::RegisterFields(reflect::Type& type)
{
    const OptionalAttributeNode probe;
    AddNodeField(type, "m_DefaultValue", "default", OffsetOf(probe, &OptionalAttributeNode::m_DefaultValue));
}

CString OptionalAttributeNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    // GetSource, MultipleReference and VisitInputs make this same test and have to agree: a stream
    // that is present is treated as a plain attribute throughout, an absent one through its
    // default.
    if (IsStreamPresent(compiler))
        return AttributeNode::GetSource(compiler, inputs);
    const Node* fallback = AsNode(m_DefaultValue);
    if (!fallback) {
        compiler.Fail(Format(CString("shader graph: optional attribute {0} is absent and has no default"),
                             ShaderCompiler::GetAttributeName(*this)));
        return CString();
    }
    return fallback->GetSource(compiler, inputs);
}

CString OptionalAttributeNode::MultipleReference(ShaderCompiler& compiler, const CString& source)
{
    if (IsStreamPresent(compiler))
        return AttributeNode::MultipleReference(compiler, source);
    // Without a default the source is returned as it came; reporting the missing default is left
    // to GetSource.
    Node* fallback = AsNode(m_DefaultValue);
    return fallback ? fallback->MultipleReference(compiler, source) : source;
}

void OptionalAttributeNode::VisitInputs(NodeVisitor& visitor)
{
    // The default is walked just when a compiler is at hand and its layout lacks the stream, so
    // its nodes add nothing to a program that reads the real attribute.
    const ShaderCompiler* compiler = visitor.GetCompiler();
    if (compiler && !IsStreamPresent(*compiler))
        VisitAndKeep(visitor, m_DefaultValue);
}

void OptionalAttributeNode::HashString(StringBuilder& builder) const
{
    // The default's text follows the attribute's, so two optional attributes of one stream are
    // told apart by their defaults. Without a default the text equals that of the plain attribute.
    AttributeNode::HashString(builder);
    if (const Node* fallback = AsNode(m_DefaultValue))
        fallback->HashString(builder);
}

// Choices by vertex layout.

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(StaticOptionNode, Node)

void StaticOptionNode::RegisterFields(reflect::Type& type)
{
    const StaticOptionNode probe;
    AddNodeField(type, "m_PresentValue", "present", OffsetOf(probe, &StaticOptionNode::m_PresentValue));
    AddNodeField(type, "m_AbsentValue", "absent", OffsetOf(probe, &StaticOptionNode::m_AbsentValue));
    AddStructField(type, "m_NodeType", "type", NodeType::GetStaticType(), OffsetOf(probe, &StaticOptionNode::m_NodeType));
    AddEnumField(type, "m_Usage", "usage", VertexStreamUsage::GetEnum(), OffsetOf(probe, &StaticOptionNode::m_Usage));
    AddStoredField<int>(type, "m_Index", "index", serialization::TYPE_INT32, OffsetOf(probe, &StaticOptionNode::m_Index));
}

CString StaticOptionNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    // While compiling, VisitInputs passes on one branch, so the chosen value is input 0 whichever
    // branch it came from.
    return compiler.Input(inputs, 0, "a static option");
}

void StaticOptionNode::VisitInputs(NodeVisitor& visitor)
{
    const ShaderCompiler* compiler = visitor.GetCompiler();
    // With no compiler there is no layout to choose by, so both branches are walked.
    if (!compiler) {
        VisitAndKeep(visitor, m_PresentValue);
        VisitAndKeep(visitor, m_AbsentValue);
        return;
    }
    // A missing declaration counts as an absent stream. The branch not chosen is not visited and
    // so leaves no code in the program.
    const bool present = compiler->m_VertexDeclaration && compiler->m_VertexDeclaration->GetStream(m_Usage, m_Index);
    VisitAndKeep(visitor, present ? m_PresentValue : m_AbsentValue);
}

void StaticOptionNode::HashString(StringBuilder& builder) const
{
    // CND sets the text apart from that of an attribute with the same usage and index. Both
    // branches go in, so the text does not depend on the layout being compiled.
    builder.Append(UsageAndIndex(m_Usage, m_Index, "CND"));
    if (const Node* present = AsNode(m_PresentValue))
        present->HashString(builder);
    if (const Node* absent = AsNode(m_AbsentValue))
        absent->HashString(builder);
}

// Varyings.

QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(VaryingNode, Node)

void VaryingNode::RegisterFields(reflect::Type& type)
{
    const VaryingNode probe;
    AddNodeField(type, "m_Input", "input", OffsetOf(probe, &VaryingNode::m_Input));
    AddEnumField(type, "m_Precision", "precision", ShaderTypePrecision::GetEnum(),
                 OffsetOf(probe, &VaryingNode::m_Precision));
}

CString VaryingNode::GetSource(ShaderCompiler& compiler, InputList inputs) const
{
    const char* input = compiler.Input(inputs, 0, "a varying");
    const CString varying = compiler.GetVaryingName(this);
    CString part;
    part.reserve(varying.size() + 3 + std::strlen(input));
    part += varying;
    part += " = ";
    part += input;
    compiler.AddShaderPart(std::move(part));
    // The assignment is the node's whole output. Later references read the varying through the
    // name recorded here, so the source returned is empty.
    compiler.SetTemporaryName(this, varying);
    return CString();
}

CString VaryingNode::MultipleReference(ShaderCompiler&, const CString& source)
{
    // GetSource has already recorded the varying's name, so no temporary has to be made.
    return source;
}

NodeType VaryingNode::GetNodeType() const
{
    // The type follows the input. Default keeps the input's precision, and another setting
    // replaces the precision alone.
    NodeType type = TypeOf(m_Input);
    if (m_Precision != ShaderTypePrecision::Default)
        type.Precision = m_Precision;
    return type;
}

void VaryingNode::VisitInputs(NodeVisitor& visitor)
{
    VisitAndKeep(visitor, m_Input);
}

} // namespace qf::prism::shadergen
