// The compile driver: shared nodes become temporaries once, stages hand
// values on through varyings, broken graphs give errors, and graphs read
// from a database compile.
#include "qf/prism/PrismTestDatabase.h"
#include "qf/prism/Shader.h"
#include "qf/prism/VertexDeclaration.h"
#include "qf/prism/shadergen/InputNodes.h"
#include "qf/prism/shadergen/MathNodes.h"
#include "qf/prism/shadergen/SamplingNodes.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/prism/shadergen/ShaderGraphTestNodes.h"
#include "qf/prism/shadergen/ShaderGraphCompiler.h"

#include <gtest/gtest.h>

#include <functional>

namespace qf::prism::shadergen {
namespace {

using P = ShaderTypePrecision;
using T = ShaderType;
using Output = ShaderGraphCompiler::Output;

using test::Text;
using test::Two;
using test::Uniform;

// The product is used by both inputs of the sum, so it gets a temporary. The sum is wanted by one
// output, so its text goes straight into that assignment.
TEST(ShaderGraphCompiler, ANodeReferencedTwiceIsDeclaredOnce)
{
    const Ref<UniformNode> tint = Uniform("g_Tint", T::Vec4, P::Low);
    const Ref<MultiplyNode> square = Two<MultiplyNode>(tint.get(), tint.get());
    const Ref<AddNode> sum = Two<AddNode>(square.get(), square.get());
    ShaderCompiler compiler;
    CString program, error;
    ASSERT_TRUE(ShaderGraphCompiler::CompileProgram(compiler, ShaderGraphCompiler::Stage::Fragment,
                                                    {Output{"gl_FragColor", Ref<Node>(sum.get())}}, program, error))
        << error;
    // The temporary takes the product's own type and precision, lowp vec4 from g_Tint. The uniform
    // is also referenced twice, yet it keeps its own name, because a uniform already is a name and
    // gains nothing from a copy.
    EXPECT_EQ(Text(program), "precision mediump float;\n"
                       "uniform lowp vec4 g_Tint;\n"
                       "void main()\n{\n"
                       "    lowp vec4 t_temp0 = (g_Tint * g_Tint);\n"
                       "    gl_FragColor = (t_temp0 + t_temp0);\n"
                       "}\n");
}

// The vertex graph names just gl_Position as its output. The texture coordinate is reached through
// the fragment graph alone, so the pair has to be compiled together for the vertex program to
// learn that it must write v_1.
TEST(ShaderGraphCompiler, VertexAndFragmentStagesMeetInVaryings)
{
    const test::SystemUniformNames names;
    VertexStream position;
    position.m_ElementCount = 3;
    // Giving the position a scale and bias index makes the vertex program decode it with the
    // a_Position0Scale and a_Position0Bias uniforms. The uv stream leaves the index unset and is
    // read as it is.
    position.m_ScaleBiasIndex = 0;
    VertexStream uv;
    uv.m_Usage = VertexStreamUsage::TexCoord;
    uv.m_ElementCount = 2;
    VertexStream streams[] = {position, uv};
    ShaderCompiler vertex;
    // The layout goes to the vertex compiler alone. Attributes look their streams up there, and an
    // attribute compiled without a layout fails.
    vertex.m_VertexDeclaration = VertexDeclaration::Get(streams, 2, 0);
    ASSERT_NE(vertex.m_VertexDeclaration, nullptr);

    Ref<AttributeNode> pos(new AttributeNode());
    pos->m_NodeType = NodeType{T::Vec3, P::High};
    Ref<AttributeNode> coords(new AttributeNode());
    coords->m_Usage = VertexStreamUsage::TexCoord;
    coords->m_NodeType = NodeType{T::Vec2, P::Medium};
    Ref<SystemUniformNode> mvp(new SystemUniformNode());
    mvp->m_SystemUniformType = SystemUniform::ModelViewProjection;
    Ref<TransformNode> transform(new TransformNode());
    transform->m_Matrix = mvp.get();
    transform->m_Vector = pos.get();

    // The varying marks the border between the stages. What lies below it, here the attribute, is
    // evaluated in the vertex program, and what lies above it reads the interpolated value.
    Ref<VaryingNode> varying(new VaryingNode());
    varying->m_Input = coords.get();
    Ref<Tex2DNode> sample(new Tex2DNode());
    // The Ref returned by Uniform dies at the end of this statement, so the reference held by
    // m_Texture is what keeps the uniform alive.
    sample->m_Texture = Uniform("g_Tex0", T::Sampler2D).get();
    sample->m_Coords = varying.get();
    Ref<AlphaThresholdNode> test(new AlphaThresholdNode());
    test->m_Color = sample.get();
    Ref<ConstantNodeFloat> half(new ConstantNodeFloat());
    half->m_Value = 0.5f;
    test->m_Threshold = half.get();

    ShaderCompiler fragment;
    CString vertexProgram, fragmentProgram, error;
    // An output with an empty name is written as a bare statement, which is what the discard
    // needs. Outputs keep their order, so the test comes before the colour is written. Both
    // outputs use the sample, hence the shared t_temp0 and a single texture read.
    ASSERT_TRUE(ShaderGraphCompiler::CompileProgramPair(
        vertex, {Output{"gl_Position", Ref<Node>(transform.get())}}, fragment,
        {Output{"", Ref<Node>(test.get())}, Output{"gl_FragColor", Ref<Node>(sample.get())}}, vertexProgram,
        fragmentProgram, error))
        << error;
    // The three-component position is decoded first and then widened with a w of 1.0 for the
    // matrix. The attribute is declared highp although its node asks for medium precision; the
    // node's precision shows up in the varying, which is mediump.
    EXPECT_EQ(Text(vertexProgram), "uniform highp vec3 a_Position0Bias;\n"
                             "uniform highp vec3 a_Position0Scale;\n"
                             "uniform highp mat4 g_ModelViewProjection;\n"
                             "attribute highp vec3 a_Position0;\n"
                             "attribute highp vec2 a_TexCoord0;\n"
                             "varying mediump vec2 v_1;\n"
                             "void main()\n{\n"
                             "    gl_Position = (g_ModelViewProjection * vec4((a_Position0 * a_Position0Scale + "
                             "a_Position0Bias), 1.0));\n"
                             "    v_1 = a_TexCoord0;\n"
                             "}\n");
    // The varying is declared again with the same name, type and precision as in the vertex
    // program, since the two programs are linked through it. The sample's lowp comes from the
    // sampler's default precision.
    EXPECT_EQ(Text(fragmentProgram), "precision mediump float;\n"
                               "uniform lowp sampler2D g_Tex0;\n"
                               "varying mediump vec2 v_1;\n"
                               "void main()\n{\n"
                               "    lowp vec4 t_temp0 = texture2D(g_Tex0, v_1);\n"
                               "    if (t_temp0.a < 0.500000) discard;\n"
                               "    gl_FragColor = t_temp0;\n"
                               "}\n");
}

// Each case must fail in the same way: a false result, an emptied program and an error holding the
// expected words.
TEST(ShaderGraphCompiler, BrokenGraphsGiveAnErrorAndNoProgram)
{
    struct Case {
        const char* name;
        // A builder rather than a finished node, so a case's graph is made when its turn comes and
        // belongs to that pass of the loop.
        std::function<Ref<Node>()> make;
        const char* error;
    };
    const Case cases[] = {
        {"cycle",
         [] {
             // The node must exist before it can name itself, so the first input starts as null
             // and is set to the node afterwards.
             Ref<AddNode> add = Two<AddNode>(nullptr, Uniform("u", T::F32).get());
             add->m_Input0 = add.get();
             return Ref<Node>(add.get());
         },
         "cycle"},
        {"too deep",
         [] {
             Ref<Node> node(Uniform("u", T::F32).get());
             // With the uniform at the bottom this makes a path of kMaxDepth + 11 nodes, clearly
             // past the bound.
             for (int i = 0; i < ShaderGraphCompiler::kMaxDepth + 10; ++i) {
                 Ref<SinNode> sin(new SinNode());
                 sin->m_Input = node.get();
                 // The new node already holds the old one as its input, so moving this reference
                 // up keeps the whole chain alive from its top.
                 node = sin.get();
             }
             return node;
         },
         "deeper"},
        {"missing input", [] { return Ref<Node>(Two<AddNode>(Uniform("u", T::F32).get(), nullptr).get()); },
         "no input"},
        {"absent stream",
         [] {
             // The compiler used in the loop is given no vertex declaration, so no stream can be
             // found for this attribute.
             Ref<AttributeNode> tangent(new AttributeNode());
             tangent->m_Usage = VertexStreamUsage::Tangent;
             return Ref<Node>(tangent.get());
         },
         "no stream"},
        {"no node", [] { return Ref<Node>(); }, "no node"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<Node> root = c.make();
        ShaderCompiler compiler;
        // The text starts out non-empty so that the check for an empty program proves that the
        // failed compile cleared it.
        CString program = "stale", error;
        EXPECT_FALSE(ShaderGraphCompiler::CompileProgram(compiler, ShaderGraphCompiler::Stage::Vertex,
                                                         {Output{"gl_Position", root}}, program, error));
        EXPECT_TRUE(program.empty());
        // Just a fragment of the message is compared, so its wording may change as long as the
        // kind of fault is still named.
        EXPECT_NE(error.find(c.error), CString::npos) << error;
        // Break the cycle so the nodes are released.
        if (auto* add = dynamic_cast<AddNode*>(root.get()))
            add->m_Input0 = nullptr;
    }
}

// The counterpart of the "too deep" case: a path that exactly reaches the bound has to pass, so
// that an off-by-one in the depth count shows up.
TEST(ShaderGraphCompiler, AGraphAtTheDepthBoundStillCompiles)
{
    Ref<Node> node(Uniform("u", T::F32).get());
    // The uniform counts as a node too, so kMaxDepth - 1 abs nodes on top of it make a path of
    // exactly kMaxDepth nodes.
    for (int i = 0; i < ShaderGraphCompiler::kMaxDepth - 1; ++i) {
        Ref<AbsNode> abs(new AbsNode());
        abs->m_Input = node.get();
        node = abs.get();
    }
    ShaderCompiler compiler;
    CString program, error;
    EXPECT_TRUE(ShaderGraphCompiler::CompileProgram(compiler, ShaderGraphCompiler::Stage::Fragment,
                                                    {Output{"gl_FragColor", node}}, program, error))
        << error;
    // Every node of the chain is written once, in order, however many the
    // compile has to keep track of.
    CString expression = "u";
    // The text is wrapped from the inside out, as the graph was built. A bound of 3 would give
    // abs(abs(u)). No temporary appears because each node has one user.
    for (int i = 0; i < ShaderGraphCompiler::kMaxDepth - 1; ++i)
        expression = "abs(" + expression + ")";
    // The assignment in front and the semicolon behind are part of the search, so a longer or
    // shorter chain of calls cannot match.
    EXPECT_NE(program.find("gl_FragColor = " + expression + ";\n"), CString::npos) << program;
}

// A graph stored the way the content tools write it.
class ShaderGraphDatabase : public prism::test::TestDatabase {
public:
    // Definitions are made in order of dependence: the enums come before NodeType, and NodeType
    // before the structs that embed it, because a field refers to its enum or struct by index.
    ShaderGraphDatabase()
    {
        using namespace serialization;
        const int types = MakeEnum("ShaderType", {"Unknown", "Integer", "F32", "Vec2", "Vec3", "Vec4", "Mat3",
                                                  "Mat4", "Color", "Sampler2D"});
        const int precisions = MakeEnum("ShaderTypePrecision", {"Default", "Low", "Medium", "High"});
        m_NodeType = Db().CreateStruct("NodeType");
        m_NodeType.AddField("type", FieldType(TYPE_ENUM, types));
        m_NodeType.AddField("precision", FieldType(TYPE_ENUM, precisions));
        m_Uniform = Db().CreateStruct("UniformNode");
        m_Uniform.AddField("type", FieldType(TYPE_STRUCT, m_NodeType.GetIndex()));
        m_Uniform.AddField("name", FieldType(TYPE_CSTRING, 0));
        m_Uniform.AddField("count", FieldType(TYPE_INT32, 0));
        m_Add = Db().CreateStruct("AddNode");
        // Inputs are plain object fields. The tests store uniforms, other adds and even an Image
        // in them, so it is up to the reading code to check what an input holds.
        m_Add.AddField("input0", FieldType(TYPE_OBJECT, 0));
        m_Add.AddField("input1", FieldType(TYPE_OBJECT, 0));
        m_Source = Db().CreateStruct("SourceNode");
        m_Source.AddField("type", FieldType(TYPE_STRUCT, m_NodeType.GetIndex()));
        m_Source.AddField("pattern", FieldType(TYPE_CSTRING, 0));
        m_Source.AddField("inputs", FieldType(TYPE_OBJECT, 0));
        // A struct that is not a shader node, used as the foreign object in an input.
        m_Image = Db().CreateStruct("Image");
        m_Image.AddField("width", FieldType(TYPE_INT32, 0));
    }

    serialization::Object MakeUniform(const char* name, int type, int precision)
    {
        serialization::Object uniform = Db().CreateObject(m_Uniform);
        uniform.Set("name", name);
        uniform.Set("count", 1);
        // The type is a struct embedded in the uniform. The values set through this handle have to
        // land in the uniform itself, as the tests later see them in the type of the node they
        // read.
        serialization::Object nodeType = uniform.GetObject("type");
        nodeType.Set("type", type);
        nodeType.Set("precision", precision);
        return uniform;
    }

    serialization::Struct m_NodeType, m_Uniform, m_Add, m_Source, m_Image;
};

// A stored graph is read into nodes and then compiled. An input of the wrong kind does not stop
// the reading; it leaves a gap that the compile refuses.
TEST(ShaderGraphCompiler, GraphsReadFromADatabaseCompileAndForeignInputsAreDropped)
{
    ShaderGraphDatabase db;
    serialization::Object add = db.Db().CreateObject(db.m_Add);
    add.Set("input0", db.MakeUniform("g_A", T::Vec3, P::High));
    add.Set("input1", db.MakeUniform("g_B", T::Vec3, P::Low));
    const Ref<AddNode> node = db.Read<AddNode>(add);
    ASSERT_TRUE(node);
    // An add takes the type of its first input and the higher of the two precisions, so high and
    // low give high.
    EXPECT_EQ(node->GetNodeType(), (NodeType{T::Vec3, P::High}));
    ShaderCompiler compiler;
    ASSERT_TRUE(ShaderGraphCompiler::CompileStatements(compiler, {Output{"gl_FragColor", Ref<Node>(node.get())}}));
    // CompileStatements leaves bare statements in m_ShaderParts, without declarations, a main
    // function or closing semicolons.
    EXPECT_EQ(compiler.m_ShaderParts, std::vector<CString>{"gl_FragColor = (g_A + g_B)"});

    serialization::Object foreign = db.Db().CreateObject(db.m_Add);
    foreign.Set("input0", db.MakeUniform("g_A", T::Vec3, P::High));
    foreign.Set("input1", db.Db().CreateObject(db.m_Image));
    const Ref<AddNode> broken = db.Read<AddNode>(foreign);
    ASSERT_TRUE(broken);
    // The node itself is still returned, with null where the Image was. The compile below then
    // fails for want of an input.
    EXPECT_EQ(broken->m_Input1.get(), nullptr);
    ShaderCompiler refusing;
    EXPECT_FALSE(ShaderGraphCompiler::CompileStatements(refusing, {Output{"gl_FragColor", Ref<Node>(broken.get())}}));
}

// Nodes are reference counted, so a ring of them would keep itself alive for good. Reading
// therefore has to break the ring, and the compile still has to know that there was one.
TEST(ShaderGraphCompiler, AStoredRingIsCutAtReadingSoItIsRefusedAndReleased)
{
    // Two adds naming each other, and one naming itself; each read from
    // either end.
    struct Case {
        const char* name;
        bool selfLoop;
        bool readSecond;
    };
    for (const Case& c : {Case{"pair from the first", false, false}, Case{"pair from the second", false, true},
                          Case{"self loop", true, false}}) {
        SCOPED_TRACE(c.name);
        ShaderGraphDatabase db;
        serialization::Object first = db.Db().CreateObject(db.m_Add);
        // For the self loop both handles name the same object, so the next line stores the add as
        // its own input.
        serialization::Object second = c.selfLoop ? first : db.Db().CreateObject(db.m_Add);
        first.Set("input0", second);
        first.Set("input1", db.MakeUniform("g_A", T::Vec3, P::High));
        if (!c.selfLoop) {
            second.Set("input0", first);
            second.Set("input1", db.MakeUniform("g_B", T::Vec3, P::High));
        }
        const Ref<AddNode> root = db.Read<AddNode>(c.readSecond ? second : first);
        ASSERT_TRUE(root);
        // Nothing but this reference holds the root: no ring keeps it.
        EXPECT_EQ(root->GetRefCount(), 1);

        ShaderCompiler compiler;
        EXPECT_FALSE(ShaderGraphCompiler::CompileStatements(compiler, {Output{"gl_FragColor", Ref<Node>(root.get())}}));
        // A cut input is null, which would normally be reported as "no input". The error must name
        // the cycle instead, so the cut has to leave a trace in the graph.
        EXPECT_NE(compiler.GetError().find("cycle"), CString::npos) << compiler.GetError();

        // A shader's copy of the graph is refused alike.
        const ShaderProduction production{Ref<Node>(root.get()), ProductionUsage::FragmentColor, 0};
        // The trace of the cut has to carry over into the shader's graph as well, or this second
        // compile would give a different error.
        const Ref<Shader> shader(new Shader(&production, 1));
        ShaderCompiler copied;
        EXPECT_FALSE(ShaderGraphCompiler::CompileStatements(
            copied, {Output{"gl_FragColor", Ref<Node>(shader->GetProduction(0).m_Root.get())}}));
        EXPECT_NE(copied.GetError().find("cycle"), CString::npos) << copied.GetError();
    }
}

// The pattern names its inputs in reverse, so the result shows that a placeholder's digit selects
// the place in the stored list: {1} is g_B and {0} is g_A.
TEST(ShaderGraphCompiler, SourceNodesReadTheirInputListFromADatabase)
{
    ShaderGraphDatabase db;
    serialization::Array inputs = db.Db().CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 2);
    inputs.Set(0, db.MakeUniform("g_A", T::Vec3, P::High));
    inputs.Set(1, db.MakeUniform("g_B", T::Vec3, P::Low));
    serialization::Object source = db.Db().CreateObject(db.m_Source);
    source.Set("pattern", "{1} - {0}");
    source.Set("inputs", inputs);
    const Ref<SourceNode> node = db.Read<SourceNode>(source);
    ASSERT_TRUE(node);
    ASSERT_EQ(node->m_Inputs.size(), 2u);
    ShaderCompiler compiler;
    ASSERT_TRUE(ShaderGraphCompiler::CompileStatements(compiler, {Output{"x", Ref<Node>(node.get())}}))
        << compiler.GetError();
    EXPECT_EQ(compiler.m_ShaderParts, std::vector<CString>{"x = (g_B - g_A)"});
}

// Both forms without a bias must give the two-argument texture call, and a given bias must become
// the third argument.
TEST(ShaderGraphCompiler, TextureNodesReadWithoutABias)
{
    // The bias is an optional input: left out, stored as no node, or given.
    enum class Bias { LeftOut, NoNode, Given };
    struct Case {
        Bias bias;
        const char* expected;
    };
    for (const Case& c : {Case{Bias::LeftOut, "gl_FragColor = texture2D(g_Tex0, g_UV)"},
                          Case{Bias::NoNode, "gl_FragColor = texture2D(g_Tex0, g_UV)"},
                          Case{Bias::Given, "gl_FragColor = texture2D(g_Tex0, g_UV, g_Bias)"}}) {
        SCOPED_TRACE(int(c.bias));
        using namespace serialization;
        ShaderGraphDatabase db;
        // The struct is defined inside the loop because the cases differ in the definition itself:
        // for LeftOut the lodbias field does not exist at all, while for NoNode it exists and is
        // left unset.
        Struct definition = db.Db().CreateStruct("Tex2DNode");
        definition.AddField("texture", FieldType(TYPE_OBJECT, 0));
        // The stored field names differ from the members: txtcoord fills m_Coords and lodbias
        // fills m_lodBias.
        definition.AddField("txtcoord", FieldType(TYPE_OBJECT, 0));
        if (c.bias != Bias::LeftOut)
            definition.AddField("lodbias", FieldType(TYPE_OBJECT, 0));
        Object sample = db.Db().CreateObject(definition);
        sample.Set("texture", db.MakeUniform("g_Tex0", T::Sampler2D, P::Default));
        sample.Set("txtcoord", db.MakeUniform("g_UV", T::Vec2, P::Medium));
        if (c.bias == Bias::Given)
            sample.Set("lodbias", db.MakeUniform("g_Bias", T::F32, P::Default));
        const Ref<Tex2DNode> node = db.Read<Tex2DNode>(sample);
        ASSERT_TRUE(node);
        ShaderCompiler compiler;
        ASSERT_TRUE(ShaderGraphCompiler::CompileStatements(compiler, {Output{"gl_FragColor", Ref<Node>(node.get())}}))
            << compiler.GetError();
        EXPECT_EQ(compiler.m_ShaderParts, std::vector<CString>{c.expected});
    }
}

} // namespace
} // namespace qf::prism::shadergen
