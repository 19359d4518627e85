// Programs written by the shader graph compiler on a real driver (Mesa's
// llvmpipe, OpenGL ES 2 on a headless pbuffer): each stage compiles and the
// pair links, for plain, packed and skinned vertex layouts; the fixture's
// graphs, read from their database, give the golden programs; its material
// and model read whole.
#include "qf/MemoryInputStream.h"
#include "qf/prism/Instance.h"
#include "qf/prism/Material.h"
#include "qf/prism/MaterialInstance.h"
#include "qf/prism/Model.h"
#include "qf/prism/PVS.h"
#include "qf/prism/PrismTypes.h"
#include "qf/prism/Geometry.h"
#include "qf/prism/Shader.h"
#include "qf/prism/VertexDeclaration.h"
#include "qf/prism/shadergen/MathNodes.h"
#include "qf/prism/shadergen/SamplingNodes.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/prism/shadergen/ShaderGraphCompiler.h"
#include "qf/prism/shadergen/ShaderGraphTestNodes.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include "platform/opengles/GLES.h"

#include "OffscreenGL.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::prism::shadergen {
namespace {

using P = ShaderTypePrecision;
using T = ShaderType;
using U = VertexStreamUsage;
using Output = ShaderGraphCompiler::Output;
using test::Uniform;

// The driver's log; empty when the stage compiled.
std::string CompileLog(GLuint shader, const CString& text)
{
    // The null length array makes the driver read the text up to its terminating zero. GL copies
    // the source during the call, so the pointer need not outlive it.
    const char* source = text.c_str();
    qf::gles::ShaderSource(shader, 1, &source, nullptr);
    qf::gles::CompileShader(shader);
    // Starts at zero so that a status query which writes nothing counts as a failed compile.
    GLint compiled = 0;
    qf::gles::GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return std::string();
    char log[2048] = {};
    GLsizei length = 0;
    qf::gles::GetShaderInfoLog(shader, sizeof(log) - 1, &length, log);
    // The program text follows the log, so the line numbers in the driver's messages can be looked
    // up in the test output. A length that is not positive gives an empty log.
    return "does not compile: " + std::string(log, size_t(length > 0 ? length : 0)) + "\n" + text.c_str();
}

// Empty when both stages compile and the program links.
std::string BuildOnDriver(const CString& vertexText, const CString& fragmentText)
{
    const GLuint vertex = qf::gles::CreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = qf::gles::CreateShader(GL_FRAGMENT_SHADER);
    // Both stages are compiled before either is judged, so one failure message can hold the logs
    // of both. Linking is tried only when both logs are empty.
    std::string problem = CompileLog(vertex, vertexText) + CompileLog(fragment, fragmentText);
    if (problem.empty()) {
        const GLuint program = qf::gles::CreateProgram();
        qf::gles::AttachShader(program, vertex);
        qf::gles::AttachShader(program, fragment);
        qf::gles::LinkProgram(program);
        GLint linked = 0;
        qf::gles::GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            GLsizei length = 0;
            qf::gles::GetProgramInfoLog(program, sizeof(log) - 1, &length, log);
            problem = "does not link: " + std::string(log, size_t(length > 0 ? length : 0));
        }
        // Deleting the program detaches its shaders. A shader that is still attached would only be
        // marked for deletion by DeleteShader.
        qf::gles::DeleteProgram(program);
    }
    // Reached on every path, also when a stage did not compile and no program was made.
    qf::gles::DeleteShader(vertex);
    qf::gles::DeleteShader(fragment);
    return problem;
}

// A packed stream uses scale and bias slot 0. That is enough here because no layout below packs
// more than its position.
VertexStream Stream(U::Type usage, int components, bool packed = false)
{
    VertexStream stream;
    stream.m_Usage = usage;
    stream.m_ElementCount = components;
    stream.m_ScaleBiasIndex = packed ? 0 : VertexStreamPackingMode::None;
    return stream;
}

// Callers pass on the raw pointer of the returned temporary, which lives only to the end of that
// statement. The member it is assigned to must therefore take its own reference there.
Ref<AttributeNode> Attribute(U::Type usage, T::Type type)
{
    Ref<AttributeNode> node(new AttributeNode());
    node->m_Usage = usage;
    node->m_NodeType = NodeType{type, P::High};
    return node;
}

TEST(ShaderGraphOnMesa, CompiledGraphsCompileAndLink)
{
    // Must be ready before the first qf::gles call and stay alive through the last BuildOnDriver.
    zt::OffscreenGL gl{2, 16, 16};
    ASSERT_TRUE(gl.IsReady());
    // Declared after the context and so destroyed before it: any back end state made for the names
    // is released while the context still exists.
    const test::SystemUniformNames names;

    // The fields must agree with each other. Skinning 1 goes with a one-component bone index
    // stream, 2 with four indices and four weights, 0 with neither. The position type follows the
    // component count of the position stream: 3 gives Vec3, 4 gives Vec4.
    struct Case {
        const char* name;
        std::vector<VertexStream> streams;
        uint32_t skinning;
        T::Type positionType;
    };
    const Case cases[] = {
        {"plain", {Stream(U::Position, 3), Stream(U::TexCoord, 2)}, 0, T::Vec3},
        {"packed", {Stream(U::Position, 3, true), Stream(U::TexCoord, 2)}, 0, T::Vec3},
        {"one bone", {Stream(U::Position, 4), Stream(U::TexCoord, 2), Stream(U::BoneIndex, 1)}, 1, T::Vec4},
        {"four bones",
         {Stream(U::Position, 4, true), Stream(U::TexCoord, 2), Stream(U::BoneIndex, 4), Stream(U::BoneWeight, 4)},
         2,
         T::Vec4},
        // Skinned normals and a three-component position blended by four bones.
        {"four bones, vec3 position and normal",
         {Stream(U::Position, 3, true), Stream(U::Normal, 3), Stream(U::TexCoord, 2), Stream(U::BoneIndex, 4),
          Stream(U::BoneWeight, 4)},
         2,
         T::Vec3},
        {"one bone, normal",
         {Stream(U::Position, 3), Stream(U::Normal, 3), Stream(U::TexCoord, 2), Stream(U::BoneIndex, 1)},
         1,
         T::Vec3},
    };
    // Graph and compilers are built anew for each layout, so nothing carries over from one case to
    // the next. A failed ASSERT ends the whole test, and the trace then names the case that
    // stopped it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderCompiler vertex;
        vertex.m_VertexDeclaration = VertexDeclaration::Get(c.streams.data(), int(c.streams.size()), 0);
        ASSERT_NE(vertex.m_VertexDeclaration, nullptr);
        vertex.m_SkinningFlags = c.skinning;

        Ref<SystemUniformNode> mvp(new SystemUniformNode());
        mvp->m_SystemUniformType = SystemUniform::ModelViewProjection;
        Ref<TransformNode> position(new TransformNode());
        position->m_Matrix = mvp.get();
        position->m_Vector = Attribute(U::Position, c.positionType).get();

        // Attributes can be read only in the vertex stage, so the fragment graph reaches the
        // coordinates through a varying. Medium precision suits it because ES 2 leaves high
        // precision optional in fragment shaders.
        Ref<VaryingNode> uv(new VaryingNode());
        uv->m_Input = Attribute(U::TexCoord, T::Vec2).get();
        uv->m_Precision = P::Medium;
        // This one node feeds both the alpha test and the tinted colour, so the two fragment
        // outputs share part of their graph.
        Ref<Tex2DNode> sample(new Tex2DNode());
        sample->m_Texture = Uniform("g_Tex0", T::Sampler2D).get();
        sample->m_Coords = uv.get();
        Ref<ConstantNodeFloat> half(new ConstantNodeFloat());
        half->m_Value = 0.5f;
        Ref<AlphaThresholdNode> alphaTest(new AlphaThresholdNode());
        alphaTest->m_Color = sample.get();
        alphaTest->m_Threshold = half.get();
        Ref<Node> tinted = test::Two<MultiplyNode>(sample.get(), Uniform("g_Tint", T::Color).get());
        // Taken from the layout itself, so that the graph reads a normal only where a stream
        // supplies one.
        const bool hasNormal = std::any_of(c.streams.begin(), c.streams.end(),
                                           [](const VertexStream& stream) { return stream.m_Usage == U::Normal; });
        if (hasNormal) {
            // The skinned normal reaches the fragment stage and shades the colour.
            Ref<VaryingNode> normal(new VaryingNode());
            normal->m_Input = Attribute(U::Normal, T::Vec3).get();
            normal->m_Precision = P::Medium;
            // {0} and {1} are replaced by the entries of m_Inputs in order: the normal, then the
            // tinted colour. The factor's last component is 1.0, so alpha is kept: a normal of (0,
            // 0, 1) multiplies the colour by (0, 0, 1, 1). Interpolation does not preserve length,
            // hence the normalize.
            Ref<SourceNode> shaded(new SourceNode());
            shaded->m_Type = NodeType{T::Vec4, P::Medium};
            shaded->m_Pattern = "({1} * vec4(normalize({0}), 1.0))";
            // The tinted node is stored as an input before the variable is pointed at the new
            // node, which keeps the old colour graph alive below the shaded one.
            shaded->m_Inputs = {Ref<reflect::Object>(normal.get()), Ref<reflect::Object>(tinted.get())};
            tinted = shaded.get();
        }

        ShaderCompiler fragment;
        CString vertexText, fragmentText, error;
        // Both stages are generated in one call, since the varyings found in the fragment graph
        // have to be written by the vertex program. Only the vertex compiler is given a layout and
        // skinning flags.
        ASSERT_TRUE(ShaderGraphCompiler::CompileProgramPair(
            vertex, {Output{"gl_Position", Ref<Node>(position.get())}}, fragment,
            {Output{"", Ref<Node>(alphaTest.get())}, Output{"gl_FragColor", Ref<Node>(tinted.get())}}, vertexText,
            fragmentText, error))
            << error;
        EXPECT_EQ(BuildOnDriver(vertexText, fragmentText), "");
    }
}

// Joined by literal concatenation, so ZT_FIXTURES_DIR must expand to a string literal.
const std::string kFixture = ZT_FIXTURES_DIR "/shader-graphs";

// Gives null both for a file that reads as empty and for one the database rejects; Load is not
// tried on empty bytes. The result is shared because a DeserializationContext holds the database
// too and refuses stored objects of any other.
std::shared_ptr<serialization::Database> LoadFixture(const char* name)
{
    const std::string bytes = zt::ReadFile(kFixture + "/data/" + name);
    MemoryInputStream input(bytes.data(), uint32_t(bytes.size()));
    auto database = std::make_shared<serialization::Database>();
    if (bytes.empty() || !database->Load(input))
        return nullptr;
    return database;
}

// One program of the fixture: its layout, skinning mode and output graphs,
// read through one context so that nodes reached from several outputs stay
// one node.
struct FixtureProgram {
    FixtureProgram(const std::shared_ptr<serialization::Database>& database, const char* name)
    {
        reflect::DeserializationContext context(database, nullptr);
        const serialization::Object stored = database->GetRoot().GetObject(name);
        // A field that holds no valid stored object gives null here. The casts below turn that, or
        // an object of another type, into an empty member, which the tests check before use.
        const auto read = [&](const char* field) { return context.GetObject(stored.GetObject(field)); };
        m_Layout = read("layout");
        m_Skinning = uint32_t(stored.Get<int>("skinning", 0));
        m_Position = dynamic_cast<Node*>(read("position").get());
        m_Color = dynamic_cast<Node*>(read("color").get());
        m_AlphaTest = dynamic_cast<Node*>(read("alpha_test").get());
        // Has to follow the last read, because it visits the objects recorded so far.
        // reflect::Deserialize does this itself for a single root; with several roots in one
        // context it is called by hand.
        context.InvokeOnDeserialized();
    }

    // Borrowed from m_Layout, so the pointer is valid only as long as this program holds that
    // reference. Null when the layout was not read or is of another type.
    const VertexDeclaration* GetLayout() const { return dynamic_cast<const VertexDeclaration*>(m_Layout.get()); }

    bool Compile(CString& vertexText, CString& fragmentText, CString& error) const
    {
        ShaderCompiler vertex;
        vertex.m_VertexDeclaration = GetLayout();
        vertex.m_SkinningFlags = m_Skinning;
        std::vector<Output> fragmentOutputs;
        // The alpha test is optional. When present it comes ahead of the colour, the same order as
        // in the hand-built graphs.
        if (m_AlphaTest)
            fragmentOutputs.push_back(Output{"", m_AlphaTest});
        fragmentOutputs.push_back(Output{"gl_FragColor", m_Color});
        ShaderCompiler fragment;
        return ShaderGraphCompiler::CompileProgramPair(vertex, {Output{"gl_Position", m_Position}}, fragment,
                                                       fragmentOutputs, vertexText, fragmentText, error);
    }

    Ref<reflect::Object> m_Layout;
    uint32_t m_Skinning = 0;
    Ref<Node> m_Position;
    Ref<Node> m_Color;
    Ref<Node> m_AlphaTest;
};

TEST(ShaderGraphOnMesa, FixtureGraphsGiveTheGoldenProgramsWhichCompileAndLink)
{
    // The context gives null for a stored structure whose type the registry does not know, so the
    // types are set up before any graph is read.
    InitPrismTypes();
    zt::OffscreenGL gl{2, 16, 16};
    ASSERT_TRUE(gl.IsReady());
    const test::SystemUniformNames names;
    const std::shared_ptr<serialization::Database> database = LoadFixture("graphs.sb");
    ASSERT_TRUE(database) << "the shader-graphs fixture is not built";
    for (const char* name : {"skinned", "one_bone", "packed"}) {
        SCOPED_TRACE(name);
        const FixtureProgram program(database, name);
        ASSERT_NE(program.GetLayout(), nullptr);
        ASSERT_TRUE(program.m_Position && program.m_Color);
        CString vertexText, fragmentText, error;
        ASSERT_TRUE(program.Compile(vertexText, fragmentText, error)) << error;
        // Compared character by character: a change in spacing, naming or statement order of the
        // generated text fails here even if the program still links.
        EXPECT_EQ(std::string(vertexText.c_str()), zt::ReadFile(kFixture + "/golden/" + name + ".vert"));
        EXPECT_EQ(std::string(fragmentText.c_str()), zt::ReadFile(kFixture + "/golden/" + name + ".frag"));
        EXPECT_EQ(BuildOnDriver(vertexText, fragmentText), "");
    }
}

// The fixture's material instances are those of a material of the skinned
// program's shader.
Ref<Material> s_FixtureMaterial;

// A plain function without access to the test's locals, so the material comes from the static,
// which must be set before the model is read. Every call makes a new instance of that same
// material.
Ref<reflect::Object> BuildFixtureInstance(reflect::DeserializationContext&, const serialization::Object&)
{
    return Ref<reflect::Object>(new MaterialInstance(s_FixtureMaterial.get()));
}

TEST(ShaderGraphOnMesa, FixtureMaterialAndModelRead)
{
    InitPrismTypes();
    const test::SystemUniformNames names;
    const std::shared_ptr<serialization::Database> graphs = LoadFixture("graphs.sb");
    const std::shared_ptr<serialization::Database> database = LoadFixture("materials.sb");
    ASSERT_TRUE(graphs && database) << "the shader-graphs fixture is not built";

    // A shader of the skinned program: its uniforms sorted, the mutable tint first.
    const FixtureProgram skinned(graphs, "skinned");
    // The count passed to Shader below must match the number of entries here.
    const ShaderProduction productions[] = {{skinned.m_Position, ProductionUsage::VertexTransformedPosition, 0},
                                            {skinned.m_Color, ProductionUsage::FragmentColor, 0},
                                            {skinned.m_AlphaTest, ProductionUsage::FragmentDiscard, 0}};
    const Ref<Shader> shader(new Shader(productions, 3));
    ASSERT_TRUE(shader->IsValid()) << shader->GetError().c_str();
    s_FixtureMaterial = new Material(shader.get());
    // Sorting by name alone would put g_Tex0 before g_Tint, so these indices show that the mutable
    // uniform goes first.
    EXPECT_EQ(s_FixtureMaterial->GetUniform("g_Tint").second, 0);
    EXPECT_EQ(s_FixtureMaterial->GetUniform("g_Tex0").second, 1);
    EXPECT_EQ(shader->GetMutableDataSize(), 4);
    // Registered, with the material already in place, before the reads that may call it.
    RegisterMaterialInstanceDeserializer("fixture_tinted", &BuildFixtureInstance);

    const serialization::Object root = database->GetRoot();
    // Each reflect::Deserialize call has its own context, so this material and the model read
    // below share no objects through it.
    const Ref<reflect::Object> material = reflect::Deserialize(database, root.GetObject("material"));
    ASSERT_TRUE(dynamic_cast<Material*>(material.get()));
    EXPECT_EQ(static_cast<Material*>(material.get())->m_Layer, 2);

    const Ref<reflect::Object> read = reflect::Deserialize(database, root.GetObject("model"));
    const auto* model = dynamic_cast<const Model*>(read.get());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->m_Instances.size(), 3u);
    const char* const instanceNames[] = {"floor", "table", "lamp"};
    for (int i = 0; i < 3; ++i) {
        const Instance* instance = model->GetInstance(i);
        ASSERT_NE(instance, nullptr) << i;
        EXPECT_EQ(std::string(instance->m_Name.c_str()), instanceNames[i]);
        EXPECT_EQ(std::string(instance->m_GeometryName.c_str()), std::string(instanceNames[i]) + "_geometry");
        // The fourth column holds the translation: floor, table and lamp stand at x = 0, 2 and 4,
        // values a float holds exactly.
        EXPECT_EQ(instance->m_Transform.getCol3().getX(), 2.0f * float(i));
        ASSERT_NE(instance->GetPrimitive(), nullptr);
        EXPECT_EQ(instance->GetPrimitive()->m_IndexCount, 3);
        ASSERT_NE(instance->GetMaterialInstance(), nullptr);
        EXPECT_EQ(instance->GetMaterialInstance()->GetMaterial(), s_FixtureMaterial.get());
        EXPECT_TRUE(instance->GetMaterialInstance()->OwnsData());
    }

    const PVSArea* area = model->GetPVSArea(0);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->m_SectorYawSlices, 8);
    EXPECT_EQ(area->m_SectorPitchSlices, 2);
    // The loop and the bounds check after it index both cells, so the count is asserted first.
    ASSERT_EQ(area->m_Cells.size(), 2u);
    struct Pair {
        int instance;
        uint32_t code;
    };
    // Expected entries in stored order. The second cell lists the instances as 2, 1, 0, so a
    // reader that sorted them would fail.
    const std::vector<Pair> cells[] = {{{0, 1}, {1, 3}, {2, 255}}, {{2, 16}, {1, 32}, {0, 64}}};
    for (size_t c = 0; c < 2; ++c) {
        const auto* cell = dynamic_cast<const PVSCell*>(area->m_Cells[c].get());
        ASSERT_NE(cell, nullptr) << c;
        ASSERT_EQ(cell->m_Instances.size(), cells[c].size()) << c;
        for (size_t i = 0; i < cells[c].size(); ++i) {
            // Compares addresses: the context records each stored object once, so a cell's
            // reference and the model's own list must lead to the same Instance.
            EXPECT_EQ(cell->m_Instances[i].first.get(), model->GetInstance(cells[c][i].instance)) << c << i;
            EXPECT_EQ(cell->m_Instances[i].second, cells[c][i].code) << c << i;
        }
    }
    // The cast is not checked again, since the loop has already asserted that both cells are of
    // this type.
    EXPECT_EQ(dynamic_cast<const PVSCell*>(area->m_Cells[1].get())->m_Bounds[1].getY(), 2.0f);

    EXPECT_EQ(model->m_ProbeCount, 4);
    EXPECT_EQ(model->m_ProbeCellSizeReciprocal, 0.5f);
    EXPECT_EQ(model->m_ProbeGridWidth, 2);
    EXPECT_EQ(model->m_ProbeGridMinZ, -2.0f);
    EXPECT_EQ(model->m_Probes.GetSize(), 48u);
    EXPECT_EQ(model->m_ProbeIndices.GetSize(), 8u);
    EXPECT_EQ(model->m_ProbeCells.GetSize(), 8u);
    EXPECT_EQ(model->m_ProbeDatabase, database);
    // Drops the static's reference while the names, and any back end state made for them, still
    // exist. Otherwise it would last beyond the test.
    s_FixtureMaterial = nullptr;
}

} // namespace
} // namespace qf::prism::shadergen
