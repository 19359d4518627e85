// Creation and release of the debug graphs.
#include "qf/debug/DebugGraph.h"

#include "qf/vnstl.h"

namespace qf {
namespace debug {

namespace {

vnstl::vector<DebugGraph*>* s_Graphs = nullptr;

} // namespace

void DebugGraph::Init()
{
    if (s_Graphs)
        return;
    s_Graphs = new vnstl::vector<DebugGraph*>;
    s_Graphs->push_back(new DebugGraph("Frame time (us)"));
}

void DebugGraph::Shutdown()
{
    if (!s_Graphs)
        return;
    for (DebugGraph* graph : *s_Graphs)
        delete graph;
    delete s_Graphs;
    s_Graphs = nullptr;
}

size_t DebugGraph::GetGraphCount()
{
    return s_Graphs ? s_Graphs->size() : 0;
}

DebugGraph* DebugGraph::GetGraph(size_t index)
{
    return s_Graphs && index < s_Graphs->size() ? (*s_Graphs)[index] : nullptr;
}

} // namespace debug
} // namespace qf
