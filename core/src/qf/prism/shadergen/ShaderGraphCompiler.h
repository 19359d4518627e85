// The compile driver of shader graphs: walks a stage's outputs, counts how
// often each node is referenced, hands every node the expressions of its
// inputs in visiting order, and assembles the statements with the
// declarations they need into one GLSL ES 1.00 program. Broken graphs
// (cycles, graphs deeper than kMaxDepth, missing inputs or streams) give an
// error and no program.
#pragma once

#include "qf/String.h"
#include "qf/prism/shadergen/Node.h"

#include <vector>

namespace qf::prism::shadergen {

class ShaderCompiler;

class ShaderGraphCompiler {
public:
    static constexpr int kMaxDepth = 256;

    enum class Stage { Vertex, Fragment };

    // One result of a stage: `target` receives the node's value
    // ("gl_Position", "gl_FragColor"); an empty target makes the node's
    // expression a statement of its own (an alpha test).
    struct Output {
        CString m_Target;
        Ref<Node> m_Node;
    };

    // Writes the statements of `outputs` into `compiler`; false (with the
    // compiler's error) when the graph is broken.
    static bool CompileStatements(ShaderCompiler& compiler, const std::vector<Output>& outputs);

    // The whole program of one stage: declarations, then main with the
    // statements. False, with `error` set and `program` empty, for a broken graph.
    static bool CompileProgram(ShaderCompiler& compiler, Stage stage, const std::vector<Output>& outputs,
                               CString& program, CString& error);

    // A vertex and a fragment program: the varyings the fragment graph reads
    // are written by the vertex program, and read by name in the fragment one.
    static bool CompileProgramPair(ShaderCompiler& vertex, const std::vector<Output>& vertexOutputs,
                                   ShaderCompiler& fragment, const std::vector<Output>& fragmentOutputs,
                                   CString& vertexProgram, CString& fragmentProgram, CString& error);
};

} // namespace qf::prism::shadergen
