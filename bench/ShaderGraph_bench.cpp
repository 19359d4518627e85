// Compiling a four-bone skinned shader graph into its vertex and fragment
// programs, against concatenating the same two texts from their words with
// std::string: what the graph walk, naming and declarations cost over
// writing the text itself.
#include "BenchSupport.h"

#include "qf/prism/RenderBackend.h"
#include "qf/prism/VertexDeclaration.h"
#include "qf/prism/shadergen/InputNodes.h"
#include "qf/prism/shadergen/MathNodes.h"
#include "qf/prism/shadergen/SamplingNodes.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/prism/shadergen/ShaderGraphCompiler.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace qf::prism;
using namespace qf::prism::shadergen;
using Output = ShaderGraphCompiler::Output;

struct SkinnedGraph {
    SkinnedGraph()
    {
        internal::CreateBackend();
        VertexStream streams[4];
        const VertexStreamUsage::Type usages[4] = {VertexStreamUsage::Position, VertexStreamUsage::TexCoord,
                                                   VertexStreamUsage::BoneIndex, VertexStreamUsage::BoneWeight};
        for (int i = 0; i < 4; ++i) {
            streams[i].m_Usage = usages[i];
            streams[i].m_ElementCount = i == 1 ? 2 : 4;
        }
        streams[0].m_ScaleBiasIndex = 0;
        m_Layout = VertexDeclaration::Get(streams, 4, 0);

        qf::Ref<SystemUniformNode> mvp(new SystemUniformNode());
        mvp->m_SystemUniformType = SystemUniform::ModelViewProjection;
        qf::Ref<AttributeNode> position(new AttributeNode());
        position->m_NodeType = NodeType{ShaderType::Vec4, ShaderTypePrecision::High};
        qf::Ref<TransformNode> transform(new TransformNode());
        transform->m_Matrix = mvp.get();
        transform->m_Vector = position.get();
        m_Vertex.push_back(Output{"gl_Position", qf::Ref<Node>(transform.get())});

        qf::Ref<AttributeNode> uv(new AttributeNode());
        uv->m_Usage = VertexStreamUsage::TexCoord;
        uv->m_NodeType = NodeType{ShaderType::Vec2, ShaderTypePrecision::Medium};
        qf::Ref<VaryingNode> varying(new VaryingNode());
        varying->m_Input = uv.get();
        qf::Ref<UniformNode> sampler(new UniformNode());
        sampler->m_Name = "g_Tex0";
        sampler->m_NodeType = NodeType{ShaderType::Sampler2D, ShaderTypePrecision::Default};
        qf::Ref<Tex2DNode> sample(new Tex2DNode());
        sample->m_Texture = sampler.get();
        sample->m_Coords = varying.get();
        qf::Ref<ConstantNodeFloat> half(new ConstantNodeFloat());
        half->m_Value = 0.5f;
        qf::Ref<AlphaThresholdNode> alphaTest(new AlphaThresholdNode());
        alphaTest->m_Color = sample.get();
        alphaTest->m_Threshold = half.get();
        m_Fragment.push_back(Output{"", qf::Ref<Node>(alphaTest.get())});
        m_Fragment.push_back(Output{"gl_FragColor", qf::Ref<Node>(sample.get())});
    }

    bool Compile(qf::CString& vertexText, qf::CString& fragmentText) const
    {
        ShaderCompiler vertex;
        vertex.m_VertexDeclaration = m_Layout;
        vertex.m_SkinningFlags = ShaderCompiler::kSkinFourBones;
        ShaderCompiler fragment;
        qf::CString error;
        return ShaderGraphCompiler::CompileProgramPair(vertex, m_Vertex, fragment, m_Fragment, vertexText,
                                                       fragmentText, error);
    }

    const VertexDeclaration* m_Layout = nullptr;
    std::vector<Output> m_Vertex;
    std::vector<Output> m_Fragment;
};

const SkinnedGraph& Graph()
{
    static const SkinnedGraph s_Graph;
    return s_Graph;
}

void BM_ShaderGraphCompileSkinned(benchmark::State& state)
{
    const SkinnedGraph& graph = Graph();
    for (auto _ : state) {
        qf::CString vertexText, fragmentText;
        benchmark::DoNotOptimize(graph.Compile(vertexText, fragmentText));
        benchmark::DoNotOptimize(vertexText.data());
        benchmark::DoNotOptimize(fragmentText.data());
    }
}
BENCHMARK(BM_ShaderGraphCompileSkinned);

// The golden texts cut after every blank and line end.
std::vector<std::string> Pieces(const qf::CString& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        piece += c;
        if (c == ' ' || c == '\n') {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

void BM_ShaderGraphConcatenateGolden(benchmark::State& state)
{
    qf::CString vertexText, fragmentText;
    if (!Graph().Compile(vertexText, fragmentText)) {
        state.SkipWithError("the skinned graph does not compile");
        return;
    }
    const std::vector<std::string> vertexPieces = Pieces(vertexText);
    const std::vector<std::string> fragmentPieces = Pieces(fragmentText);
    for (auto _ : state) {
        std::string vertex, fragment;
        for (const std::string& piece : vertexPieces)
            vertex += piece;
        for (const std::string& piece : fragmentPieces)
            fragment += piece;
        benchmark::DoNotOptimize(vertex.data());
        benchmark::DoNotOptimize(fragment.data());
    }
}
BENCHMARK(BM_ShaderGraphConcatenateGolden);

const zt::bench::RegisterRatio kShaderGraphCompileRatio("skinned graph: compile / concatenate its golden text",
                                                        "BM_ShaderGraphCompileSkinned",
                                                        "BM_ShaderGraphConcatenateGolden", zt::bench::AtMost(3.0));

} // namespace
