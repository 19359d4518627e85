// The shader graph's nodes and compiler: each node's text and type from the
// expressions of its inputs, names, skinning, visiting and identifying texts.
#include "qf/prism/VertexDeclaration.h"
#include "qf/prism/shadergen/InputNodes.h"
#include "qf/prism/shadergen/MathNodes.h"
#include "qf/prism/shadergen/SamplingNodes.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/prism/shadergen/ShaderGraphTestNodes.h"
#include "qf/reflect/Type.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace qf::prism::shadergen {
namespace {

using P = ShaderTypePrecision;
using T = ShaderType;

using test::Two;
using test::Uniform;

// Takes the streams by value so that it can complete them before asking for the declaration.
const VertexDeclaration* Layout(std::vector<VertexStream> streams)
{
    for (VertexStream& stream : streams) {
        // A count left at zero becomes 3, so a test can pass VertexStream{} and get a usable
        // three-component stream. Streams of another size, such as colours with 4, set the count
        // themselves.
        if (stream.m_ElementCount == 0)
            stream.m_ElementCount = 3;
    }
    return VertexDeclaration::Get(streams.data(), int(streams.size()), 0);
}

// Asks one node for its text with made-up input expressions, going around the graph compiler. The
// strings need not match the nodes connected as inputs, so a node's pattern can be tested apart
// from its graph.
CString Source(Node& node, ShaderCompiler& compiler, std::vector<const char*> inputs)
{
    return node.GetSource(compiler, InputList(inputs.data(), inputs.size()));
}

// Records the order in which a node offers its inputs; optionally replaces them.
class RecordingVisitor : public NodeVisitor {
public:
    // Without a compiler the visitor stands for a walk where no vertex layout is known, which
    // changes what some nodes offer.
    explicit RecordingVisitor(ShaderCompiler* compiler = nullptr) : m_Compiler(compiler) {}
    // The returned node is what the visited input becomes. Returning the same node keeps the
    // input, another node replaces it, and null clears it.
    Ref<Node> VisitNode(Node* node) override
    {
        // Recorded before any replacement, so the list shows the original inputs. The pointers
        // hold no reference; the tests keep the nodes alive themselves.
        m_Offered.push_back(node);
        return m_Replace ? m_Replacement : Ref<Node>(node);
    }
    ShaderCompiler* GetCompiler() override { return m_Compiler; }

    ShaderCompiler* m_Compiler;
    std::vector<Node*> m_Offered;
    // A flag of its own is needed because an empty m_Replacement is a valid answer, meaning that
    // the input is to be cleared.
    bool m_Replace = false;
    Ref<Node> m_Replacement;
};

// The words end in a space so that they can be put straight in front of a name. Where there is no
// word the text is wholly empty and leaves no stray space.
TEST(ShaderCompiler, TypeWordsSizesAndPrecisions)
{
    struct Case {
        int type;
        int size;
        bool numeric;
        const char* word;
        const char* defaultPrecision;
    };
    // A Vec3 takes 16 bytes like a Vec4, and a Mat3 takes 48, three columns of 16. Color is the
    // odd one: 4 bytes in size, yet a vec4 in the shader. The value 99 shows the fallbacks: size 0
    // and no word, but it counts as numeric, unlike Unknown.
    const Case cases[] = {
        {T::Unknown, 0, false, "", "highp "},        {T::Integer, 4, true, "int ", "highp "},
        {T::F32, 4, true, "float ", "highp "},        {T::Vec2, 8, true, "vec2 ", "highp "},
        {T::Vec3, 16, true, "vec3 ", "highp "},       {T::Vec4, 16, true, "vec4 ", "highp "},
        {T::Mat3, 48, true, "mat3 ", "highp "},       {T::Mat4, 64, true, "mat4 ", "highp "},
        {T::Color, 4, true, "vec4 ", "lowp "},        {T::Sampler2D, 4, true, "sampler2D ", "lowp "},
        {T::SamplerCube, 4, false, "samplerCube ", "lowp "}, {T::Bool, 0, false, "bool ", "highp "},
        {T::Bool4, 0, false, "bvec4 ", "highp "},    {99, 0, true, "", "highp "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ShaderCompiler::ShaderTypeToSize(c.type), c.size);
        EXPECT_EQ(ShaderCompiler::ShaderTypeNumeric(c.type), c.numeric);
        EXPECT_STREQ(ShaderCompiler::ShaderTypeToString(c.type), c.word);
        EXPECT_STREQ(ShaderCompiler::ShaderPrecisionToString(P::Default, c.type), c.defaultPrecision);
    }
    // A precision that is asked for wins over the type's default: Color is lowp by default and
    // still becomes mediump or highp here.
    EXPECT_STREQ(ShaderCompiler::ShaderPrecisionToString(P::Low, T::Mat4), "lowp ");
    EXPECT_STREQ(ShaderCompiler::ShaderPrecisionToString(P::Medium, T::Color), "mediump ");
    EXPECT_STREQ(ShaderCompiler::ShaderPrecisionToString(P::High, T::Color), "highp ");
    // A precision outside the known values gives an empty text rather than a default.
    EXPECT_STREQ(ShaderCompiler::ShaderPrecisionToString(7, T::Vec3), "");
}

// Temporaries count from 0 and varyings from 1, and the two kinds of name are kept apart: b is
// "given" as a temporary and v_1 as a varying.
TEST(ShaderCompiler, NamesTemporariesVaryingsAndAttributes)
{
    ShaderCompiler compiler;
    const Ref<UniformNode> a = Uniform("a", T::Vec3);
    const Ref<UniformNode> b = Uniform("b", T::Vec3);
    // Without a node the call hands out a fresh number that is tied to nothing. With a node the
    // name is remembered, so the second request for a returns t_temp1 again.
    EXPECT_EQ(compiler.GetTemporaryName(), "t_temp0");
    EXPECT_EQ(compiler.GetTemporaryName(a.get()), "t_temp1");
    EXPECT_EQ(compiler.GetTemporaryName(a.get()), "t_temp1");
    compiler.SetTemporaryName(b.get(), "given");
    EXPECT_EQ(compiler.GetTemporaryName(b.get()), "given");
    // Two numbers were used, one for the nameless request and one for a. The name set for b took
    // none.
    EXPECT_EQ(compiler.m_TemporaryCount, 2);

    // Varyings are numbered by first request, not by the order in which the nodes were made, so b
    // comes before a.
    EXPECT_EQ(compiler.GetVaryingName(b.get()), "v_1");
    EXPECT_EQ(compiler.GetVaryingName(a.get()), "v_2");
    EXPECT_EQ(compiler.GetVaryingName(b.get()), "v_1");
    EXPECT_EQ(compiler.m_VaryingNames.size(), 2u);

    EXPECT_EQ(ShaderCompiler::GetAttributeName(VertexStreamUsage::TexCoord, 1), "a_TexCoord1");
    CString scale, bias;
    ShaderCompiler::GetScaleBiasUniformsName(VertexStreamUsage::Position, 0, scale, bias);
    EXPECT_EQ(scale, "a_Position0Scale");
    EXPECT_EQ(bias, "a_Position0Bias");

    // An empty part is dropped, so a node with nothing to add leaves no blank statement in the
    // program.
    compiler.AddShaderPart("");
    compiler.AddShaderPart("x = 1");
    ASSERT_EQ(compiler.m_ShaderParts.size(), 1u);
}

// The classes already found to be nodes are remembered; asking again and
// again must never turn another reflected object into a node.
TEST(ShaderGraphNodes, InputsAreNodesOnlyWhenTheirObjectsAre)
{
    // An input can hold a reflected object of a class that is not a node, so AsNode has to check
    // the class before it hands out a Node pointer.
    const NodeRef plain(new reflect::Object());
    const Ref<UniformNode> uniform = Uniform("g_A", T::Vec3);
    const Ref<OptionalAttributeNode> derived(new OptionalAttributeNode());
    // The first round meets each class for the first time and the later rounds ask about classes
    // already seen. The answers must agree, including null for an empty reference.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Node::AsNode(plain), nullptr);
        EXPECT_EQ(Node::AsNode(NodeRef(uniform.get())), uniform.get());
        EXPECT_EQ(Node::AsNode(NodeRef(derived.get())), derived.get());
        EXPECT_EQ(Node::AsNode(NodeRef()), nullptr);
    }
}

// The default MultipleReference adds one declaration that holds the expression and returns the
// name for use in its place.
TEST(ShaderGraphNodes, DefaultMultipleReferenceDeclaresATemporaryOnce)
{
    struct Case {
        NodeType type;
        const char* part;
    };
    // The declaration is made of precision, type, name and expression. The precision word is left
    // out for Unknown and SamplerCube, the two types here that do not count as numeric, while
    // Sampler2D does count and gets its lowp.
    const Case cases[] = {
        {{T::Vec4, P::High}, "highp vec4 t_temp0 = e"},
        {{T::Unknown, P::Default}, "t_temp0 = e"},
        {{T::SamplerCube, P::Default}, "samplerCube t_temp0 = e"},
        {{T::Sampler2D, P::Default}, "lowp sampler2D t_temp0 = e"},
    };
    for (const Case& c : cases) {
        ShaderCompiler compiler;
        // A SourceNode serves as the example because its type can be set directly, without
        // building inputs first.
        Ref<SourceNode> node(new SourceNode());
        node->m_Type = c.type;
        EXPECT_EQ(node->MultipleReference(compiler, "e"), "t_temp0");
        ASSERT_EQ(compiler.m_ShaderParts.size(), 1u);
        EXPECT_EQ(compiler.m_ShaderParts[0], c.part);
    }
    // A node already known by a name declares that name again.
    ShaderCompiler compiler;
    Ref<SourceNode> node(new SourceNode());
    node->m_Type = NodeType{T::F32, P::Low};
    compiler.SetTemporaryName(node.get(), "kept");
    EXPECT_EQ(node->MultipleReference(compiler, "e"), "kept");
    EXPECT_EQ(compiler.m_ShaderParts.back(), "lowp float kept = e");
    // The name was already there, so no number was drawn from the count.
    EXPECT_EQ(compiler.m_TemporaryCount, 0);
}

// The text comes from the strings in a case, the type from the nodes actually connected. That is
// why a case can pass "x" while its input is the uniform p.
TEST(ShaderGraphNodes, EachNodeWritesItsPatternAndReportsItsType)
{
    const Ref<UniformNode> v3Low = Uniform("p", T::Vec3, P::Low);
    const Ref<UniformNode> f32High = Uniform("q", T::F32, P::High);
    const Ref<UniformNode> v4 = Uniform("c", T::Vec4);
    const Ref<UniformNode> m4 = Uniform("m", T::Mat4);
    const Ref<UniformNode> m3 = Uniform("n", T::Mat3);
    const Ref<UniformNode> tex = Uniform("s", T::Sampler2D, P::Medium);

    struct Case {
        const char* name;
        std::function<Ref<Node>()> make;
        std::vector<const char*> inputs;
        const char* source;
        NodeType type;
    };
    // The node arrives fresh from new without an owner, and the returned Ref is its first one. The
    // cast requires a class derived from UnaryMathNode.
    auto unary = [](Node* node, const NodeRef& input) {
        static_cast<UnaryMathNode*>(node)->m_Input = input;
        return Ref<Node>(node);
    };
    // A mat4 is cut down to mat3 and a vec4 to vec3, so a translation has no effect. Arguments
    // that already fit are used as they are. The result is a Vec3 of default precision, even for a
    // lowp vector.
    auto rotate = [](const NodeRef& matrix, const NodeRef& vec) {
        Ref<RotateVector3Node> node(new RotateVector3Node());
        node->m_Matrix = matrix;
        node->m_Vec = vec;
        return Ref<Node>(node.get());
    };
    // The result type follows the length of the pattern: one letter gives F32, four give Vec4, and
    // none or five give Unknown. The precision is the input's. The pattern is not checked against
    // the input, so "rgba" on a vec3 still reports Vec4.
    auto swizzle = [](const NodeRef& input, const char* pattern) {
        Ref<SwizzleNode> node(new SwizzleNode());
        node->m_Input = input;
        node->m_SwizzlePattern = pattern;
        return Ref<Node>(node.get());
    };
    // A vec3 gets a w of 1.0 so that the matrix's translation applies, and a vec4 is passed
    // through. A vec2 gives an empty text without marking the compile as failed. The type is Vec4
    // with the vector's precision.
    auto transform = [](const NodeRef& matrix, const NodeRef& vector) {
        Ref<TransformNode> node(new TransformNode());
        node->m_Matrix = matrix;
        node->m_Vector = vector;
        return Ref<Node>(node.get());
    };
    // The texture doubles as the coordinates, because the reported type depends on the texture
    // alone: type Color with the sampler's precision. The coordinate text comes from the case's
    // strings.
    auto sample = [](TextureNode* node, const NodeRef& texture, const NodeRef& bias) {
        node->m_Texture = texture;
        node->m_Coords = texture;
        node->m_lodBias = bias;
        return Ref<Node>(node);
    };
    auto constant2 = [](float x, float y) {
        Ref<ConstantNodeVec2> node(new ConstantNodeVec2());
        node->m_Value = Vectormath::Aos::Vector2(x, y);
        return Ref<Node>(node.get());
    };
    // Values are written with six decimals. -0.0078125 is exactly representable and lies midway
    // between -0.007812 and -0.007813; the even last digit, 2, wins.
    auto constant1 = [](float value, P::Type precision) {
        Ref<ConstantNodeFloat> node(new ConstantNodeFloat());
        node->m_Value = value;
        node->m_Precision = precision;
        return Ref<Node>(node.get());
    };
    // The two adds show that operand order matters: vec3 plus float reports Vec3, float plus vec3
    // reports F32, and both take the higher precision. Multiply differs, since a scalar on the
    // left yields to the type on the right, so float times vec3 is Vec3. A matrix on the left is
    // reported as the result type even when a vector is on the right. Dot reports F32 at default
    // precision whatever its inputs are.
    const Case cases[] = {
        {"sin", [&] { return unary(new SinNode(), v3Low); }, {"x"}, "sin(x)", {T::Vec3, P::Low}},
        {"normalize", [&] { return unary(new NormalizeNode(), v4); }, {"x"}, "normalize(x)", {T::Vec4, P::Default}},
        {"add", [&] { return Two<AddNode>(v3Low, f32High); }, {"x", "y"}, "(x + y)", {T::Vec3, P::High}},
        {"add swapped", [&] { return Two<AddNode>(f32High, v3Low); }, {"y", "x"}, "(y + x)", {T::F32, P::High}},
        {"step", [&] { return Two<StepNode>(v4, v3Low); }, {"x", "y"}, "step(x , y)", {T::Vec4, P::Low}},
        {"blend", [&] { return Two<BlendNode>(v4, v4); }, {"A", "B"},
         "vec4((A.rgb * (vec3(1.0, 1.0, 1.0) - B.rgb)), A.a * B.a)", {T::Vec4, P::Default}},
        {"decal", [&] { return Two<DecalNode>(v4, v4); }, {"A", "B"},
         "vec4((vec3(A) * (1.0 - B.a) + B.a * vec3(B)), A.a)", {T::Vec4, P::Default}},
        {"pow", [&] { return Two<PowerNode>(f32High, f32High); }, {"x", "y"}, "pow(x, y)", {T::F32, P::High}},
        {"multiply matrix", [&] { return Two<MultiplyNode>(m4, v4); }, {"M", "v"}, "(M * v)", {T::Mat4, P::Default}},
        {"multiply scalar", [&] { return Two<MultiplyNode>(f32High, v3Low); }, {"s", "v"}, "(s * v)",
         {T::Vec3, P::High}},
        {"dot", [&] { return Two<DotNode>(v3Low, f32High); }, {"a", "b"}, "dot(a , b)", {T::F32, P::Default}},
        {"rotate mat4 vec4", [&] { return rotate(m4, v4); }, {"M", "v"}, "(mat3(M) * vec3(v))", {T::Vec3, P::Default}},
        {"rotate mat3 vec3", [&] { return rotate(m3, v3Low); }, {"M", "v"}, "(M * v)", {T::Vec3, P::Default}},
        {"float", [&] { return constant1(1.0f, P::Medium); }, {}, "1.000000", {T::F32, P::Medium}},
        // As printf's "%f" writes them: a tie rounded to even, the largest
        // float whole, infinity by name.
        {"float tie", [&] { return constant1(-0.0078125f, P::Low); }, {}, "-0.007812", {T::F32, P::Low}},
        {"float largest", [&] { return constant1(3.4028235e38f, P::Low); }, {},
         "340282346638528859811704183484516925440.000000", {T::F32, P::Low}},
        {"float infinite", [&] { return constant1(std::numeric_limits<float>::infinity(), P::Low); }, {}, "inf",
         {T::F32, P::Low}},
        {"vec2", [&] { return constant2(0.5f, 2.0f); }, {}, "vec2(0.500000, 2.000000)", {T::Vec2, P::Default}},
        {"swizzle x", [&] { return swizzle(v3Low, "x"); }, {"p"}, "(p).x", {T::F32, P::Low}},
        {"swizzle rgba", [&] { return swizzle(v3Low, "rgba"); }, {"p"}, "(p).rgba", {T::Vec4, P::Low}},
        {"swizzle five", [&] { return swizzle(v3Low, "xyzwx"); }, {"p"}, "(p).xyzwx", {T::Unknown, P::Low}},
        {"swizzle empty", [&] { return swizzle(v3Low, ""); }, {"p"}, "(p).", {T::Unknown, P::Low}},
        {"transform vec3", [&] { return transform(m4, v3Low); }, {"M", "p"}, "(M * vec4(p, 1.0))", {T::Vec4, P::Low}},
        {"transform vec4", [&] { return transform(m4, v4); }, {"M", "p"}, "(M * p)", {T::Vec4, P::Default}},
        {"transform vec2", [&] { return transform(m4, constant2(0, 0)); }, {"M", "p"}, "", {T::Vec4, P::Default}},
        {"texture2D", [&] { return sample(new Tex2DNode(), tex, nullptr); }, {"s", "uv"}, "texture2D(s, uv)",
         {T::Color, P::Medium}},
        {"textureCube bias", [&] { return sample(new TexCubeNode(), tex, f32High); }, {"s", "uv", "b"},
         "textureCube(s, uv, b)", {T::Color, P::Medium}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderCompiler compiler;
        const Ref<Node> node = c.make();
        EXPECT_EQ(Source(*node, compiler, c.inputs), c.source);
        EXPECT_EQ(node->GetNodeType(), c.type);
        // Holds for the vec2 transform as well: its empty text is not counted as a failure at this
        // level.
        EXPECT_FALSE(compiler.HasFailed());
    }
}

// The text is a whole statement without its semicolon and yields no value, so in a graph it goes
// to an output with an empty name.
TEST(ShaderGraphNodes, AlphaThresholdIsAStatement)
{
    ShaderCompiler compiler;
    Ref<AlphaThresholdNode> node(new AlphaThresholdNode());
    EXPECT_EQ(Source(*node, compiler, {"c", "0.5"}), "if (c.a < 0.5) discard");
    EXPECT_EQ(node->GetNodeType(), (NodeType{T::F32, P::Default}));
}

// The index ends up in the attribute's name: usage TexCoord with index 1 is a_TexCoord1. The
// precision stays at default.
Ref<AttributeNode> Attribute(VertexStreamUsage::Type usage, T::Type type, int index = 0)
{
    Ref<AttributeNode> node(new AttributeNode());
    node->m_Usage = usage;
    node->m_Index = index;
    node->m_NodeType = NodeType{type, P::Default};
    return node;
}

// An attribute's text depends on three things: whether its stream is packed, its usage and type,
// and the skinning flags. The helpers below spell out the long skinning expressions so that the
// table can show the differences.
TEST(ShaderGraphNodes, AttributesDecodePackedStreamsAndSkin)
{
    const test::SystemUniformNames names;
    using U = VertexStreamUsage;
    VertexStream packed;
    packed.m_Usage = U::Position;
    // The position is the one packed stream in this layout; the normal and the colour are read
    // without scale and bias.
    packed.m_ScaleBiasIndex = 0;
    VertexStream normal;
    normal.m_Usage = U::Normal;
    VertexStream color;
    color.m_Usage = U::Color;
    color.m_ElementCount = 4;
    const VertexDeclaration* layout = Layout({packed, normal, color});
    ASSERT_NE(layout, nullptr);

    // Bone b's matrix is palette rows 3b to 3b + 2.
    const auto rows = [](const char* bone) {
        // The piece stops before the closing bracket so that each row can add its own offset. For
        // a bone index of 2 the rows are 6, 7 and 8.
        const std::string first = std::string("g_BonePalette[int(a_BoneIndex0") + bone + ") * 3";
        return first + "], " + first + " + 1], " + first + " + 2]";
    };
    const auto rotation = [](const char* bone) {
        // Taking .xyz of each row drops the translation, which must not move a normal. The rows
        // become the columns of the mat3, so the vector is written on the left of the product:
        // that gives its dot product with each row.
        const std::string first = std::string("g_BonePalette[int(a_BoneIndex0") + bone + ") * 3";
        return "mat3(" + first + "].xyz, " + first + " + 1].xyz, " + first + " + 2].xyz)";
    };
    // Four-bone skinning is a weighted sum: the term is written once for each of x, y, z and w,
    // with that component choosing both the bone index and the weight.
    const auto fourBones = [&](const char* term) {
        std::string text = "(";
        const char* const bones[] = {".x", ".y", ".z", ".w"};
        for (int k = 0; k < 4; ++k) {
            std::string filled = term;
            // Works on a fresh copy for each bone, so the marker is still in the term next time.
            // The term has to contain ROWS, whose 4 characters are replaced.
            filled.replace(filled.find("ROWS"), 4, rows(bones[k]));
            text += std::string(k ? " + " : "") + "(" + filled + ") * (a_BoneWeight0" + bones[k] + ")";
        }
        return text + ")";
    };
    const std::string packedPosition = "(a_Position0 * a_Position0Scale + a_Position0Bias)";
    struct Case {
        const char* name;
        U::Type usage;
        T::Type type;
        // In these cases 0 means no skinning, 1 one bone without a weight, and 2 four weighted
        // bones.
        uint32_t skinning;
        std::string source;
        std::vector<CString> parts;
    };
    // Position and normal are skinned, colour is not, and a position that is neither vec3 nor vec4
    // is just decoded. A vec3 position is widened to a w of 1.0 for the matrix and cut back with
    // .xyz. A normal follows a single bone even with four-bone skinning: with flag 2 it uses .x
    // and no weights.
    const Case cases[] = {
        {"packed", U::Position, T::Vec3, 0, packedPosition, {}},
        {"plain", U::Normal, T::Vec3, 0, "a_Normal0", {}},
        {"one bone vec4", U::Position, T::Vec4, 1,
         "(" + packedPosition + " * mat4(" + rows("") + ", vec4(0.0, 0.0, 0.0, 1.0)))", {}},
        {"one bone vec3", U::Position, T::Vec3, 1,
         "(vec4(" + packedPosition + ", 1.0) * mat4(" + rows("") + ", vec4(0.0, 0.0, 0.0, 1.0))).xyz", {}},
        {"normal of four bones", U::Normal, T::Vec3, 2, "(a_Normal0 * " + rotation(".x") + ")", {}},
        {"normal vec4", U::Normal, T::Vec4, 1, "((a_Normal0).xyz * " + rotation("") + ")", {}},
        {"colour never skinned", U::Color, T::Vec4, 3, "a_Color0", {}},
        {"position of other type", U::Position, T::F32, 2, packedPosition, {}},
        {"four bones", U::Position, T::Vec4, 2, fourBones("(t_temp0 * mat4(ROWS, vec4(0.0, 0.0, 0.0, 1.0)))"),
         {CString(("vec4 t_temp0 = " + packedPosition + ";").c_str())}},
        // The temporary takes the position's type: a vec4 cannot hold a vec3.
        {"four bones vec3", U::Position, T::Vec3, 2,
         fourBones("(vec4(t_temp0, 1.0) * mat4(ROWS, vec4(0.0, 0.0, 0.0, 1.0))).xyz"),
         {CString(("vec3 t_temp0 = " + packedPosition + ";").c_str())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderCompiler compiler;
        compiler.m_VertexDeclaration = layout;
        compiler.m_SkinningFlags = c.skinning;
        const Ref<AttributeNode> node = Attribute(c.usage, c.type);
        EXPECT_EQ(Source(*node, compiler, {}), CString(c.source.c_str()));
        // The four-bone position cases add a part: the decoded position is stored once, since the
        // sum reads it four times.
        EXPECT_EQ(compiler.m_ShaderParts, c.parts);
    }
}

// An attribute listed in m_VaryingAttributes writes its value to a varying as a statement of its
// own. After that the node goes by the varying's name.
TEST(ShaderGraphNodes, AttributesHandedToTheNextStageBecomeVaryings)
{
    VertexStream uv;
    uv.m_Usage = VertexStreamUsage::TexCoord;
    uv.m_ElementCount = 2;
    ShaderCompiler compiler;
    compiler.m_VertexDeclaration = Layout({uv});
    const Ref<AttributeNode> node = Attribute(VertexStreamUsage::TexCoord, T::Vec2);
    compiler.m_VaryingAttributes.insert(node.get());
    // The first request returns no expression, because the work is done by the added part.
    EXPECT_EQ(Source(*node, compiler, {}), "");
    EXPECT_EQ(compiler.m_ShaderParts, std::vector<CString>{"v_1 = a_TexCoord0"});
    // The expression passed in is ignored and no temporary is declared: the varying already holds
    // the value and can be read as often as needed.
    EXPECT_EQ(node->MultipleReference(compiler, "x"), "v_1");
    // Known by its name now: nothing more is added.
    EXPECT_EQ(Source(*node, compiler, {}), "v_1");
    EXPECT_EQ(compiler.m_ShaderParts.size(), 1u);
}

// A missing stream gives an empty text and marks the compiler as failed, so the caller must check
// HasFailed and not rely on the text alone.
TEST(ShaderGraphNodes, AnAttributeWhoseStreamIsAbsentFailsTheCompile)
{
    ShaderCompiler compiler;
    compiler.m_VertexDeclaration = Layout({VertexStream{}});
    const Ref<AttributeNode> node = Attribute(VertexStreamUsage::Tangent, T::Vec3);
    EXPECT_EQ(Source(*node, compiler, {}), "");
    EXPECT_TRUE(compiler.HasFailed());
    // The message names the attribute, which tells the reader which stream the layout lacks.
    EXPECT_NE(compiler.GetError().find("a_Tangent0"), CString::npos);

    // A compiler with no layout at all is handled like a layout without the stream, not by reading
    // through a null pointer.
    ShaderCompiler noLayout;
    EXPECT_EQ(Source(*node, noLayout, {}), "");
    EXPECT_TRUE(noLayout.HasFailed());
}

// Both nodes choose by whether the layout has a given stream. They must choose alike when visited
// and when written, or the expressions passed in would not match the inputs that were offered.
TEST(ShaderGraphNodes, OptionalAndStaticOptionsFollowTheLayout)
{
    ShaderCompiler without;
    without.m_VertexDeclaration = Layout({VertexStream{}});
    VertexStream colour;
    colour.m_Usage = VertexStreamUsage::Color;
    colour.m_ElementCount = 4;
    ShaderCompiler with;
    with.m_VertexDeclaration = Layout({VertexStream{}, colour});

    const Ref<UniformNode> fallback = Uniform("g_White", T::Vec4, P::High);
    Ref<OptionalAttributeNode> optional(new OptionalAttributeNode());
    optional->m_Usage = VertexStreamUsage::Color;
    optional->m_NodeType = NodeType{T::Color, P::Low};
    optional->m_DefaultValue = fallback.get();
    EXPECT_FALSE(optional->IsRequired());
    // No input expression is passed here, so g_White comes from the fallback node itself. With the
    // stream present the fallback is ignored.
    EXPECT_EQ(Source(*optional, without, {}), "g_White");
    EXPECT_EQ(Source(*optional, with, {}), "a_Color0");
    // The type is the attribute's own, not the Vec4 at high precision of its fallback.
    EXPECT_EQ(optional->GetNodeType(), (NodeType{T::Color, P::Low}));

    // The fallback is offered just when a known layout lacks the stream. Without a compiler
    // nothing can be decided, and this node then offers nothing.
    RecordingVisitor visitAbsent(&without), visitPresent(&with), noCompiler;
    optional->VisitInputs(visitAbsent);
    optional->VisitInputs(visitPresent);
    optional->VisitInputs(noCompiler);
    EXPECT_EQ(visitAbsent.m_Offered, std::vector<Node*>{fallback.get()});
    EXPECT_TRUE(visitPresent.m_Offered.empty());
    EXPECT_TRUE(noCompiler.m_Offered.empty());

    const Ref<UniformNode> present = Uniform("yes", T::Vec4);
    const Ref<UniformNode> absent = Uniform("no", T::Vec4);
    Ref<StaticOptionNode> option(new StaticOptionNode());
    option->m_Usage = VertexStreamUsage::Color;
    option->m_PresentValue = present.get();
    option->m_AbsentValue = absent.get();
    RecordingVisitor optionAbsent(&without), optionPresent(&with), optionBoth;
    option->VisitInputs(optionAbsent);
    option->VisitInputs(optionPresent);
    // With no layout to decide by, this node offers both branches, the present one first. The
    // optional attribute above offers none in that case.
    option->VisitInputs(optionBoth);
    EXPECT_EQ(optionAbsent.m_Offered, std::vector<Node*>{absent.get()});
    EXPECT_EQ(optionPresent.m_Offered, std::vector<Node*>{present.get()});
    EXPECT_EQ(optionBoth.m_Offered, (std::vector<Node*>{present.get(), absent.get()}));
    // One branch was offered, so there is one expression, and the node passes it on unchanged.
    EXPECT_EQ(Source(*option, with, {"first"}), "first");
}

// A varying takes its type from its input. Its precision comes from the input too, until
// m_Precision is set to something other than the default.
TEST(ShaderGraphNodes, VaryingsAddTheirPartAndTakeTheirPrecision)
{
    const Ref<UniformNode> input = Uniform("u", T::Vec3, P::Low);
    Ref<VaryingNode> varying(new VaryingNode());
    varying->m_Input = input.get();
    EXPECT_EQ(varying->GetNodeType(), (NodeType{T::Vec3, P::Low}));
    varying->m_Precision = P::High;
    EXPECT_EQ(varying->GetNodeType(), (NodeType{T::Vec3, P::High}));

    ShaderCompiler compiler;
    EXPECT_EQ(Source(*varying, compiler, {"u"}), "");
    EXPECT_EQ(compiler.m_ShaderParts, std::vector<CString>{"v_1 = u"});
    // The varying's name is also filed as the node's temporary name, so later references read v_1
    // without a second assignment.
    EXPECT_EQ(compiler.GetTemporaryName(varying.get()), "v_1");

    // Offered but never replaced.
    RecordingVisitor visitor;
    // The replacement is left empty, which would clear an ordinary input. The varying shows its
    // input to the visitor but ignores the answer.
    visitor.m_Replace = true;
    varying->VisitInputs(visitor);
    EXPECT_EQ(varying->m_Input.get(), input.get());
}

// Both kinds of uniform return their own name when referenced again and add no statement. They
// differ in bookkeeping: the plain uniform files its name as a temporary name, the system uniform
// does not.
TEST(ShaderGraphNodes, UniformsAreNeverCopiedIntoTemporaries)
{
    const test::SystemUniformNames names;
    ShaderCompiler compiler;
    const Ref<UniformNode> uniform = Uniform("g_Tint", T::Vec4);
    EXPECT_EQ(uniform->MultipleReference(compiler, "g_Tint"), "g_Tint");
    EXPECT_TRUE(compiler.HasTemporaryName(uniform.get()));
    EXPECT_TRUE(compiler.m_ShaderParts.empty());

    Ref<SystemUniformNode> system(new SystemUniformNode());
    system->m_SystemUniformType = SystemUniform::Time;
    EXPECT_EQ(Source(*system, compiler, {}), "g_Time");
    EXPECT_EQ(system->MultipleReference(compiler, "g_Time"), "g_Time");
    EXPECT_FALSE(compiler.HasTemporaryName(system.get()));
}

// VisitInputs stores the visitor's answer back into the input, so a visitor can rewrite a graph in
// place. The cases cover clearing, replacing and an input that is left out.
TEST(ShaderGraphNodes, VisitorsReplaceInputsAndNullStaysNull)
{
    const Ref<UniformNode> a = Uniform("a", T::Vec4);
    const Ref<UniformNode> b = Uniform("b", T::Vec4);
    const Ref<AddNode> add = Two<AddNode>(a.get(), b.get());
    RecordingVisitor nulling;
    nulling.m_Replace = true;
    add->VisitInputs(nulling);
    // Inputs are offered in order, first before second. The nodes are still valid after being
    // cleared from the add, because a and b hold them.
    EXPECT_EQ(nulling.m_Offered, (std::vector<Node*>{a.get(), b.get()}));
    EXPECT_EQ(add->m_Input0.get(), nullptr);
    EXPECT_EQ(add->m_Input1.get(), nullptr);

    Ref<Tex2DNode> texture(new Tex2DNode());
    texture->m_Texture = a.get();
    texture->m_Coords = b.get();
    RecordingVisitor replacing;
    replacing.m_Replace = true;
    replacing.m_Replacement = Uniform("c", T::Vec2);
    texture->VisitInputs(replacing);
    // The unset bias is not offered, so there are two offers and not three.
    EXPECT_EQ(replacing.m_Offered.size(), 2u);
    // The texture is offered but keeps its node whatever the visitor answers, while the
    // coordinates take the replacement.
    EXPECT_EQ(texture->m_Texture.get(), a.get());
    EXPECT_EQ(texture->m_Coords.get(), replacing.m_Replacement.get());
    texture->m_lodBias = b.get();
    RecordingVisitor three;
    texture->VisitInputs(three);
    EXPECT_EQ(three.m_Offered.size(), 3u);
}

// Inputs are offered per placeholder, in the order in which the pattern uses them. GetSource
// consumes its expressions in that same order, so "{1} - {0}" receives the text for input 1 first.
TEST(ShaderGraphNodes, SourcePatternsFillPlaceholdersInPatternOrder)
{
    const Ref<UniformNode> zero = Uniform("zero", T::F32);
    const Ref<UniformNode> one = Uniform("one", T::F32);
    struct Case {
        const char* pattern;
        std::vector<Node*> offered;
        std::vector<const char*> inputs;
        const char* source;
    };
    // A repeated digit is offered again for each use, and an input the pattern does not mention is
    // not offered. A placeholder is exactly one digit in braces: {x} and {12} stay as plain text,
    // and in {{0}} the inner {0} is filled, which leaves {A}.
    const Case cases[] = {
        {"{1} - {0}", {one.get(), zero.get()}, {"B", "A"}, "(B - A)"},
        {"{0} * {0}", {zero.get(), zero.get()}, {"A", "A"}, "(A * A)"},
        {"no inputs", {}, {}, "(no inputs)"},
        {"{x} {12} {{0}}", {zero.get()}, {"A"}, "({x} {12} {A})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        Ref<SourceNode> node(new SourceNode());
        node->m_Pattern = c.pattern;
        node->m_Inputs.push_back(NodeRef(zero.get()));
        node->m_Inputs.push_back(NodeRef(one.get()));
        RecordingVisitor visitor;
        node->VisitInputs(visitor);
        EXPECT_EQ(visitor.m_Offered, c.offered);
        ShaderCompiler compiler;
        EXPECT_EQ(Source(*node, compiler, c.inputs), c.source);
        EXPECT_FALSE(compiler.HasFailed());
    }
}

// Digit 3 has no input behind it. Visiting skips it and offers just input 0, while asking for the
// source fails the compile and gives no text, not even for the part that could be filled.
TEST(ShaderGraphNodes, ASourceDigitBeyondItsInputsFailsTheCompile)
{
    Ref<SourceNode> node(new SourceNode());
    node->m_Pattern = "{0} + {3}";
    node->m_Inputs.push_back(NodeRef(Uniform("a", T::F32).get()));
    RecordingVisitor visitor;
    node->VisitInputs(visitor);
    EXPECT_EQ(visitor.m_Offered.size(), 1u);
    ShaderCompiler compiler;
    EXPECT_EQ(Source(*node, compiler, {"a"}), "");
    EXPECT_TRUE(compiler.HasFailed());
}

// The node reads two expressions and is given one. The missing one counts as empty text and marks
// the compile as failed.
TEST(ShaderGraphNodes, MissingInputExpressionsFailInsteadOfReadingPastTheEnd)
{
    ShaderCompiler compiler;
    const Ref<AddNode> add = Two<AddNode>(nullptr, nullptr);
    EXPECT_EQ(Source(*add, compiler, {"only"}), "(only + )");
    EXPECT_TRUE(compiler.HasFailed());
}

// Both long patterns and long constants must come out complete, in the source as well as in the
// identifying text.
TEST(ShaderGraphNodes, LongTextsAreWrittenWhole)
{
    // The pattern is 203 characters long. Its source has the same length, since x replaces the
    // three characters of {0} and the node adds two parentheses.
    CString pattern(200, 'a');
    pattern += "{0}";
    Ref<SourceNode> source(new SourceNode());
    source->m_Pattern = pattern;
    source->m_Inputs.push_back(NodeRef(Uniform("x", T::F32).get()));
    ShaderCompiler compiler;
    EXPECT_EQ(Source(*source, compiler, {"x"}), "(" + CString(200, 'a') + "x)");
    StringBuilder hash;
    source->HashString(hash);
    // The identifying text is the raw pattern with its placeholder unfilled.
    EXPECT_EQ(hash.GetText(), pattern);

    Ref<ConstantNodeVec4> constant(new ConstantNodeVec4());
    // 1e30 has 31 digits before the point, so each component takes 38 characters with its
    // decimals. Four of them go well past 127.
    constant->m_Value = Vectormath::Aos::Vector4(1e30f, 1e30f, 1e30f, -1e30f);
    const CString text = Source(*constant, compiler, {});
    EXPECT_GT(text.size(), 127u);
    // The closing parenthesis is the last thing written, so its presence shows that the end was
    // not cut off.
    EXPECT_EQ(text.back(), ')');
    StringBuilder constantHash;
    constant->HashString(constantHash);
    EXPECT_EQ(constantHash.GetText(), text);
}

// HashString describes what a node is by itself. An add has nothing of its own to say, so its text
// is empty, although its inputs have texts.
TEST(ShaderGraphNodes, IdentifyingTexts)
{
    Ref<SystemUniformNode> time(new SystemUniformNode());
    time->m_SystemUniformType = SystemUniform::Time;
    Ref<SystemUniformNode> user(new SystemUniformNode());
    user->m_SystemUniformType = SystemUniform::User;
    const Ref<AttributeNode> uv = Attribute(VertexStreamUsage::TexCoord, T::Vec2, 1);
    Ref<StaticOptionNode> option(new StaticOptionNode());
    option->m_Usage = VertexStreamUsage::Color;
    option->m_PresentValue = uv.get();
    option->m_AbsentValue = Uniform("g_White", T::Vec4).get();
    Ref<ConstantNodeFloat> half(new ConstantNodeFloat());
    half->m_Value = 0.5f;
    const Ref<AddNode> add = Two<AddNode>(uv.get(), uv.get());

    struct Case {
        Node* node;
        const char* text;
    };
    // A system uniform normally gives its name, but the user one gives a number. The static option
    // joins its stream's name, CND and the texts of both branches, so two options that differ in
    // either branch are told apart. Constants give the same text as in the source.
    const Case cases[] = {
        {time.get(), "Time"},   {user.get(), "10"},
        {uv.get(), "TexCoord1"}, {option.get(), "Color0CNDTexCoord1g_White"},
        {half.get(), "0.500000"}, {add.get(), ""},
    };
    for (const Case& c : cases) {
        StringBuilder builder;
        c.node->HashString(builder);
        EXPECT_EQ(builder.GetText(), c.text);
    }
}

// Text gathers in m_Pending and moves to m_Result once it grows past 512 characters. Exactly 512,
// reached here as 511 + 1, still stays pending.
TEST(ShaderGraphNodes, StringBuilderMovesPendingTextPast512Characters)
{
    StringBuilder builder;
    builder.Append(CString(511, 'a'));
    builder.Append("b");
    EXPECT_TRUE(builder.m_Result.empty());
    EXPECT_EQ(builder.m_Pending.size(), 512u);
    builder.Append("c");
    // The 513th character moves the whole pending text at once, not just the part over the limit.
    EXPECT_EQ(builder.m_Result.size(), 513u);
    EXPECT_TRUE(builder.m_Pending.empty());
    EXPECT_EQ(builder.GetText(), CString(511, 'a') + "bc");
}

} // namespace
} // namespace qf::prism::shadergen
