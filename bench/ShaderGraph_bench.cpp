// Compiling the fixture's four-bone skinned shader graph into its vertex and
// fragment programs, against concatenating the same two texts from their
// words with std::string: what the graph walk, naming and declarations cost
// over writing the text itself.
#include "BenchSupport.h"

#include "qf/MemoryInputStream.h"
#include "qf/prism/PrismTypes.h"
#include "qf/prism/RenderBackend.h"
#include "qf/prism/VertexDeclaration.h"
#include "qf/prism/shadergen/InputNodes.h"
#include "qf/prism/shadergen/MathNodes.h"
#include "qf/prism/shadergen/SamplingNodes.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/prism/shadergen/ShaderGraphCompiler.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qf::prism;
using namespace qf::prism::shadergen;
using Output = ShaderGraphCompiler::Output;

// The fixture's skinned program: a packed vec3 position blended by four
// bones, a skinned normal and a texture sample with an alpha test, read
// through one context so that shared nodes stay shared.
struct SkinnedGraph {
    // Leaves early when the file is missing, empty or does not load. m_Layout then stays null,
    // which is the sign Compile and the benchmarks go by; nothing is thrown or printed here.
    SkinnedGraph()
    {
        internal::CreateBackend();
        InitPrismTypes();
        std::ifstream file(ZT_FIXTURES_DIR "/shader-graphs/data/graphs.sb", std::ios::binary);
        // A file that could not be opened reads as no bytes at all, so the empty test below covers
        // a missing file as well.
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        qf::MemoryInputStream input(bytes.data(), uint32_t(bytes.size()));
        auto database = std::make_shared<qf::serialization::Database>();
        if (bytes.empty() || !database->Load(input))
            return;
        qf::reflect::DeserializationContext context(database, nullptr);
        const qf::serialization::Object stored = database->GetRoot().GetObject("skinned");
        const auto read = [&](const char* field) { return context.GetObject(stored.GetObject(field)); };
        m_LayoutObject = read("layout");
        // A stored object of another type also gives null here, and so counts as a graph that is
        // not available.
        m_Layout = dynamic_cast<const VertexDeclaration*>(m_LayoutObject.get());
        m_Skinning = uint32_t(stored.Get<int>("skinning", 0));
        // The reference returned by read lives until the end of this statement, so the object is
        // still held while the node's own Ref is made from the bare pointer. An object that is not
        // a Node gives an empty Ref.
        const qf::Ref<Node> position(dynamic_cast<Node*>(read("position").get()));
        const qf::Ref<Node> alphaTest(dynamic_cast<Node*>(read("alpha_test").get()));
        const qf::Ref<Node> color(dynamic_cast<Node*>(read("color").get()));
        // Comes after the four reads, so the callbacks run when the layout and the three graph
        // roots have been read, and before the outputs are put to use.
        context.InvokeOnDeserialized();
        m_Vertex.push_back(Output{"gl_Position", position});
        m_Fragment.push_back(Output{"", alphaTest});
        m_Fragment.push_back(Output{"gl_FragColor", color});
    }

    // Makes both compilers afresh on each call, so nothing carries over from one iteration to the
    // next and the graph itself stays const. Without a layout it returns false before compiling,
    // leaving both texts as they were. The error text is dropped; callers learn success or failure
    // alone.
    bool Compile(qf::CString& vertexText, qf::CString& fragmentText) const
    {
        ShaderCompiler vertex;
        vertex.m_VertexDeclaration = m_Layout;
        // The layout and the skinning flags go to the vertex compiler; the fragment compiler keeps
        // its defaults.
        vertex.m_SkinningFlags = m_Skinning;
        ShaderCompiler fragment;
        qf::CString error;
        return m_Layout && ShaderGraphCompiler::CompileProgramPair(vertex, m_Vertex, fragment, m_Fragment, vertexText,
                                                                   fragmentText, error);
    }

    // Keeps the layout alive: m_Layout is a bare pointer into this same object and must not
    // outlive it.
    qf::Ref<qf::reflect::Object> m_LayoutObject;
    const VertexDeclaration* m_Layout = nullptr;
    uint32_t m_Skinning = 0;
    std::vector<Output> m_Vertex;
    std::vector<Output> m_Fragment;
};

// Loaded on the first call and shared by both benchmarks. They call it before their timed loops,
// so reading the file is not measured.
const SkinnedGraph& Graph()
{
    static const SkinnedGraph s_Graph;
    return s_Graph;
}

void BM_ShaderGraphCompileSkinned(benchmark::State& state)
{
    const SkinnedGraph& graph = Graph();
    // SkipWithError does not leave the function by itself, so the return is needed to keep the
    // loop from running.
    if (!graph.m_Layout) {
        state.SkipWithError("the shader-graphs fixture is not built");
        return;
    }
    for (auto _ : state) {
        // New strings on each pass, so that the compile pays for growing its texts just as the
        // concatenation below does.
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
    // Each blank or line end stays with the piece it closes: "vec4 a;\n" becomes "vec4 " and
    // "a;\n". Two blanks in a row give a piece holding one blank. Joining the pieces in order
    // gives back the exact text.
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        piece += c;
        if (c == ' ' || c == '\n') {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    // A text that does not end in a blank or line end leaves its last word here; dropping it would
    // make the joined text shorter than the compiled one.
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

void BM_ShaderGraphConcatenateGolden(benchmark::State& state)
{
    qf::CString vertexText, fragmentText;
    // The text to rebuild comes from compiling the graph once here, untimed, rather than from a
    // stored file, so both sides produce the same characters even after the generator changes.
    if (!Graph().Compile(vertexText, fragmentText)) {
        state.SkipWithError("the skinned graph does not compile");
        return;
    }
    const std::vector<std::string> vertexPieces = Pieces(vertexText);
    const std::vector<std::string> fragmentPieces = Pieces(fragmentText);
    for (auto _ : state) {
        // No space is reserved, so the cost of the strings growing belongs to the baseline.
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

// Compile time divided by concatenation time, with a limit of three: 25 microseconds against 10
// gives 2.5 and passes, 35 against 10 does not.
const zt::bench::RegisterRatio kShaderGraphCompileRatio("skinned graph: compile / concatenate its golden text",
                                                        "BM_ShaderGraphCompileSkinned",
                                                        "BM_ShaderGraphConcatenateGolden", zt::bench::AtMost(3.0));

} // namespace
