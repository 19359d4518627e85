// Programs written by the shader graph compiler on a real driver (Mesa's
// llvmpipe, OpenGL ES 2 on a headless pbuffer): each stage compiles and the
// pair links, for plain, packed and skinned vertex layouts.
#include "qf/prism/VertexDeclaration.h"
#include "qf/prism/shadergen/MathNodes.h"
#include "qf/prism/shadergen/SamplingNodes.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/prism/shadergen/ShaderGraphCompiler.h"
#include "qf/prism/shadergen/ShaderGraphTestNodes.h"

#include "platform/opengles/GLES.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    const char* source = text.c_str();
    qf::gles::ShaderSource(shader, 1, &source, nullptr);
    qf::gles::CompileShader(shader);
    GLint compiled = 0;
    qf::gles::GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return std::string();
    char log[2048] = {};
    GLsizei length = 0;
    qf::gles::GetShaderInfoLog(shader, sizeof(log) - 1, &length, log);
    return "does not compile: " + std::string(log, size_t(length > 0 ? length : 0)) + "\n" + text.c_str();
}

// Empty when both stages compile and the program links.
std::string BuildOnDriver(const CString& vertexText, const CString& fragmentText)
{
    const GLuint vertex = qf::gles::CreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = qf::gles::CreateShader(GL_FRAGMENT_SHADER);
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
        qf::gles::DeleteProgram(program);
    }
    qf::gles::DeleteShader(vertex);
    qf::gles::DeleteShader(fragment);
    return problem;
}

VertexStream Stream(U::Type usage, int components, bool packed = false)
{
    VertexStream stream;
    stream.m_Usage = usage;
    stream.m_ElementCount = components;
    stream.m_ScaleBiasIndex = packed ? 0 : VertexStreamPackingMode::None;
    return stream;
}

Ref<AttributeNode> Attribute(U::Type usage, T::Type type)
{
    Ref<AttributeNode> node(new AttributeNode());
    node->m_Usage = usage;
    node->m_NodeType = NodeType{type, P::High};
    return node;
}

TEST(ShaderGraphOnMesa, CompiledGraphsCompileAndLink)
{
    zt::OffscreenGL gl{2, 16, 16};
    ASSERT_TRUE(gl.IsReady());
    const test::SystemUniformNames names;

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

        Ref<VaryingNode> uv(new VaryingNode());
        uv->m_Input = Attribute(U::TexCoord, T::Vec2).get();
        uv->m_Precision = P::Medium;
        Ref<Tex2DNode> sample(new Tex2DNode());
        sample->m_Texture = Uniform("g_Tex0", T::Sampler2D).get();
        sample->m_Coords = uv.get();
        Ref<ConstantNodeFloat> half(new ConstantNodeFloat());
        half->m_Value = 0.5f;
        Ref<AlphaThresholdNode> alphaTest(new AlphaThresholdNode());
        alphaTest->m_Color = sample.get();
        alphaTest->m_Threshold = half.get();
        Ref<Node> tinted = test::Two<MultiplyNode>(sample.get(), Uniform("g_Tint", T::Color).get());
        const bool hasNormal = std::any_of(c.streams.begin(), c.streams.end(),
                                           [](const VertexStream& stream) { return stream.m_Usage == U::Normal; });
        if (hasNormal) {
            // The skinned normal reaches the fragment stage and shades the colour.
            Ref<VaryingNode> normal(new VaryingNode());
            normal->m_Input = Attribute(U::Normal, T::Vec3).get();
            normal->m_Precision = P::Medium;
            Ref<SourceNode> shaded(new SourceNode());
            shaded->m_Type = NodeType{T::Vec4, P::Medium};
            shaded->m_Pattern = "({1} * vec4(normalize({0}), 1.0))";
            shaded->m_Inputs = {Ref<reflect::Object>(normal.get()), Ref<reflect::Object>(tinted.get())};
            tinted = shaded.get();
        }

        ShaderCompiler fragment;
        CString vertexText, fragmentText, error;
        ASSERT_TRUE(ShaderGraphCompiler::CompileProgramPair(
            vertex, {Output{"gl_Position", Ref<Node>(position.get())}}, fragment,
            {Output{"", Ref<Node>(alphaTest.get())}, Output{"gl_FragColor", Ref<Node>(tinted.get())}}, vertexText,
            fragmentText, error))
            << error;
        EXPECT_EQ(BuildOnDriver(vertexText, fragmentText), "");
    }
}

} // namespace
} // namespace qf::prism::shadergen
