// Feeds arbitrary bytes to the shader graph compiler as a graph database, as
// they are and with their section checksums made to match. Two forms are
// read: graphs named "vertex" and "fragment" at the root, compiled as a
// program pair for a fixed vertex layout in each skinning mode; and programs
// as the content tools write them, root objects holding a "layout", a
// "skinning" mode and the "position", "color" and "alpha_test" graphs. Each
// pair is also built into a shader.
#include "qf/MemoryInputStream.h"
#include "qf/prism/PrismTypes.h"
#include "qf/prism/RenderBackend.h"
#include "qf/prism/Shader.h"
#include "qf/prism/VertexDeclaration.h"
#include "qf/prism/shadergen/ShaderCompiler.h"
#include "qf/prism/shadergen/ShaderGraphCompiler.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The replay program compiles every fuzz source into one unit.
namespace shader_graph_db_fuzz {
namespace {

using namespace qf::prism;
using namespace qf::prism::shadergen;

const VertexDeclaration* FuzzLayout()
{
    VertexStream streams[5];
    const VertexStreamUsage::Type usages[5] = {VertexStreamUsage::Position, VertexStreamUsage::Normal,
                                               VertexStreamUsage::TexCoord, VertexStreamUsage::BoneIndex,
                                               VertexStreamUsage::BoneWeight};
    for (int i = 0; i < 5; ++i) {
        streams[i].m_Usage = usages[i];
        streams[i].m_ElementCount = i == 2 ? 2 : 3;
    }
    streams[0].m_ScaleBiasIndex = 0;
    return VertexDeclaration::Get(streams, 5, 0);
}

qf::Ref<Node> ReadGraph(const std::shared_ptr<qf::serialization::Database>& database, const char* path)
{
    const qf::serialization::Object stored = database->GetRoot().FindObject(path);
    if (!stored.IsValid())
        return qf::Ref<Node>();
    const qf::Ref<qf::reflect::Object> object = qf::reflect::Deserialize(database, stored);
    return qf::Ref<Node>(dynamic_cast<Node*>(object.get()));
}

// The content tools' programs at the root: each read through one context, so
// that a node reached from several outputs stays one node, as the game reads
// them. A root of many fields is read no further than a few programs, which
// reach every path a longer list would.
constexpr int kMaxPrograms = 8;

void CompilePrograms(const std::shared_ptr<qf::serialization::Database>& database)
{
    const qf::serialization::Object root = database->GetRoot();
    int programs = 0;
    for (int i = 0; i < root.GetFieldCount() && programs < kMaxPrograms; ++i) {
        const char* name = root.GetField(i).GetName();
        const qf::serialization::Object stored = name ? root.GetObject(name) : qf::serialization::Object();
        if (!stored.IsValid() || (!stored.HasField("position") && !stored.HasField("color")))
            continue;
        ++programs;
        qf::reflect::DeserializationContext context(database, nullptr);
        const auto read = [&](const char* field) { return context.GetObject(stored.GetObject(field)); };
        const qf::Ref<qf::reflect::Object> layout = read("layout");
        const qf::Ref<Node> position(dynamic_cast<Node*>(read("position").get()));
        const qf::Ref<Node> color(dynamic_cast<Node*>(read("color").get()));
        const qf::Ref<Node> alphaTest(dynamic_cast<Node*>(read("alpha_test").get()));
        context.InvokeOnDeserialized();

        ShaderCompiler vertex;
        const auto* declaration = dynamic_cast<const VertexDeclaration*>(layout.get());
        vertex.m_VertexDeclaration = declaration ? declaration : FuzzLayout();
        vertex.m_SkinningFlags = uint32_t(stored.Get<int>("skinning", 0));
        ShaderCompiler fragment;
        std::vector<ShaderGraphCompiler::Output> vertexOutputs, fragmentOutputs;
        if (position)
            vertexOutputs.push_back({"gl_Position", position});
        if (alphaTest)
            fragmentOutputs.push_back({"", alphaTest});
        if (color)
            fragmentOutputs.push_back({"gl_FragColor", color});
        qf::CString vertexProgram, fragmentProgram, error;
        (void)ShaderGraphCompiler::CompileProgramPair(vertex, vertexOutputs, fragment, fragmentOutputs, vertexProgram,
                                                      fragmentProgram, error);
        const ShaderProduction productions[] = {{position, ProductionUsage::VertexTransformedPosition, 0},
                                                {color, ProductionUsage::FragmentColor, 0},
                                                {alphaTest, ProductionUsage::FragmentDiscard, 0}};
        const qf::Ref<Shader> shader(new Shader(productions, 3));
        (void)shader->IsValid();
    }
}

void CompileGraphs(const uint8_t* data, size_t size)
{
    qf::MemoryInputStream stream(data, uint32_t(size));
    auto database = std::make_shared<qf::serialization::Database>();
    if (!database->Load(stream) || !database->IsValid())
        return;
    CompilePrograms(database);
    const qf::Ref<Node> vertexRoot = ReadGraph(database, "vertex");
    const qf::Ref<Node> fragmentRoot = ReadGraph(database, "fragment");
    if (!vertexRoot && !fragmentRoot)
        return;
    for (uint32_t skinning = 0; skinning < 4; ++skinning) {
        ShaderCompiler vertex;
        vertex.m_VertexDeclaration = FuzzLayout();
        vertex.m_SkinningFlags = skinning;
        ShaderCompiler fragment;
        qf::CString vertexProgram, fragmentProgram, error;
        std::vector<ShaderGraphCompiler::Output> vertexOutputs, fragmentOutputs;
        if (vertexRoot)
            vertexOutputs.push_back({"gl_Position", vertexRoot});
        if (fragmentRoot)
            fragmentOutputs.push_back({"gl_FragColor", fragmentRoot});
        (void)ShaderGraphCompiler::CompileProgramPair(vertex, vertexOutputs, fragment, fragmentOutputs, vertexProgram,
                                                      fragmentProgram, error);
    }
    ShaderProduction productions[2];
    productions[0].m_Root = vertexRoot;
    productions[1].m_Root = fragmentRoot;
    const qf::Ref<Shader> shader(new Shader(productions, 2));
    (void)shader->IsValid();
}

} // namespace
} // namespace shader_graph_db_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Types = [] {
        qf::prism::InitPrismTypes();
        // The system uniforms' names come from the renderer's back end state.
        qf::prism::internal::CreateBackend();
        return true;
    }();
    (void)s_Types;
    shader_graph_db_fuzz::CompileGraphs(data, size);
    const std::vector<uint8_t> repaired = qf::serialization::WithMatchingChecksums(data, size);
    shader_graph_db_fuzz::CompileGraphs(repaired.data(), repaired.size());
    return 0;
}
