// Feeds arbitrary bytes to the shader graph compiler as a graph database, as
// they are and with their section checksums made to match: the graphs named
// "vertex" and "fragment" are read, compiled as a program pair for a fixed
// vertex layout in each skinning mode, and built into a shader.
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

void CompileGraphs(const uint8_t* data, size_t size)
{
    qf::MemoryInputStream stream(data, uint32_t(size));
    auto database = std::make_shared<qf::serialization::Database>();
    if (!database->Load(stream) || !database->IsValid())
        return;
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
