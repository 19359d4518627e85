// The performance graphs' windows, ranges and histograms, and their entries
// in the developer menu.
#include "qf/debug/DebugGraph.h"

#include "qf/Format.h"
#include "qf/debug/DebugMenu.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>

namespace qf {
namespace debug {

namespace {

// An empty range: any first sample becomes both ends.
constexpr float kEmptyMinimum = std::numeric_limits<float>::max();
constexpr float kEmptyMaximum = std::numeric_limits<float>::min();
constexpr int kDefaultWindow = 64;
// Counts index 0 as well, so group 1 is the only one in use; another group needs a larger count
// here, which also sizes the range arrays.
constexpr int kGroupCount = 2;

bool s_Enabled = false;
bool s_Paused = false;
// Index 0 is "no group"; graphs of group 1 share one range.
float s_GroupMinimum[kGroupCount] = {0.0f, 0.0f};
float s_GroupMaximum[kGroupCount] = {0.0f, 0.0f};

// The unsigned cast keeps the index in range for negative ids: -1 gives index 3, where a signed
// remainder would give -1 and read outside the array.
const Color& PaletteColour(int id)
{
    static const Color palette[6] = {Color::RED, Color::GREEN, Color::BLUE, Color::MAGENTA, Color::CYAN,
                                     Color::YELLOW};
    return palette[static_cast<unsigned>(id) % 6u];
}

// The map owns its graphs, so that a program ending without the system's
// shut-down still frees them.
std::unordered_map<int, std::unique_ptr<DebugGraph::Graph>>& Graphs()
{
    static std::unordered_map<int, std::unique_ptr<DebugGraph::Graph>> s_Graphs;
    return s_Graphs;
}

// The group ranges start out as 0 to 0, so without this a zero that no graph ever recorded would
// count as part of the range.
void ResetGroups()
{
    for (int i = 0; i < kGroupCount; ++i) {
        s_GroupMinimum[i] = kEmptyMinimum;
        s_GroupMaximum[i] = kEmptyMaximum;
    }
}

// Guards every use of the group range arrays; group 0 and numbers outside the arrays make a graph
// use its own range.
bool HasGroup(int group)
{
    return group > 0 && group < kGroupCount;
}

CString MenuFolder(const CString& label)
{
    return CString("Core/Graphs/") + label;
}

// Collects the graphs whose given flag is set, up to the maximum. The map has no fixed order, so
// neither the order of the result nor which graphs are left out is defined.
int ListGraphs(int maximum, void** graphs, bool DebugGraph::Graph::*shown)
{
    int count = 0;
    for (const auto& entry : Graphs()) {
        if (count >= maximum)
            break;
        if (entry.second.get()->*shown)
            graphs[count++] = entry.second.get();
    }
    return count;
}

// The handles are plain Graph pointers from ListGraphs, so they become invalid once Shutdown
// clears the map.
DebugGraph::Graph& FromHandle(void* graph)
{
    return *static_cast<DebugGraph::Graph*>(graph);
}

} // namespace

DebugGraph::Graph::Graph(int id)
    : m_Id(id), m_Label(Format(CString("Graph #{0}"), id)), m_Colour(PaletteColour(id)),
      m_Values(kDefaultWindow, 0.0f), m_Minimum(kEmptyMinimum), m_Maximum(kEmptyMaximum)
{
}

// The samples form a ring from m_Head, the oldest, to m_Tail, the newest; a negative m_Tail means
// empty. With a window of 4, head 2 and tail 1, the count is 4 - 2 + 1 + 1 = 4.
int DebugGraph::Graph::SampleCount() const
{
    if (m_Tail < 0)
        return 0;
    if (m_Tail >= m_Head)
        return m_Tail - m_Head + 1;
    return GetWindowSize() - m_Head + m_Tail + 1;
}

// Each bound is the exclusive upper end of its bucket, and the last bucket takes the rest. With
// bounds 10 and 20, the value 5 goes to bucket 0, 10 to bucket 1 and 25 to bucket 2. Without
// buckets the result is -1, so callers test m_Counts first.
int DebugGraph::Graph::Bucket(float value) const
{
    for (size_t j = 0; j < m_Bounds.size(); ++j) {
        if (m_Bounds[j] > value)
            return static_cast<int>(j);
    }
    return static_cast<int>(m_Counts.size()) - 1;
}

// Rebuilds the sum and the counts from the samples in the window. It is needed whenever the window
// or the bounds change, because AddSample only adjusts both by the sample that enters and the one
// that leaves.
void DebugGraph::Graph::Recount()
{
    m_Sum = 0.0f;
    for (int& count : m_Counts)
        count = 0;
    const int size = GetWindowSize();
    for (int k = 0, samples = SampleCount(); k < samples; ++k) {
        const float value = m_Values[(m_Head + k) % size];
        m_Sum += value;
        if (!m_Counts.empty())
            ++m_Counts[Bucket(value)];
    }
}

void DebugGraph::Graph::SetWindowSize(int size)
{
    // A window needs a slot for its newest sample.
    if (size <= 0)
        return;
    // The window is laid out again from index 0, oldest first, so that a
    // shrink keeps exactly the newest samples and nothing stale is counted.
    const int oldSize = GetWindowSize();
    const int samples = SampleCount();
    const int kept = samples < size ? samples : size;
    std::vector<float> values(size, 0.0f);
    // Skips the oldest samples that no longer fit. Shrinking a full window of 4 with head 1 to 2
    // reads the old slots 3 and 0, the two newest.
    for (int k = 0; k < kept; ++k)
        values[k] = m_Values[(m_Head + samples - kept + k) % oldSize];
    m_Values.swap(values);
    m_Head = 0;
    // With no samples this gives -1, the mark of an empty window.
    m_Tail = kept - 1;
    Recount();
}

// Needs count - 1 bounds in ascending order, which are copied; a count of zero or less removes the
// histogram. For a count of 1 no bound is read, so a null pointer will do.
void DebugGraph::Graph::SetHistogramBuckets(int count, const float* bounds)
{
    if (count <= 0) {
        m_Bounds.clear();
        m_Counts.clear();
        return;
    }
    m_Bounds.assign(bounds, bounds + (count - 1));
    m_Counts.assign(count, 0);
    Recount();
}

void DebugGraph::Graph::CreateDefaultHistogramBuckets()
{
    const float step = (m_Maximum - m_Minimum) * 0.14285715f;
    // An empty range has its minimum above its maximum, which makes the step negative. Written
    // this way, the test also catches a NaN step; both cases get a single bucket.
    if (!(step >= 0.0f)) {
        SetHistogramBuckets(1, nullptr);
        return;
    }
    float bounds[7];
    // For a range of 0 to 70 the step is about 10 and the bounds run from 0 to about 60: the first
    // bucket takes values below the minimum, the last those from about 60 up.
    bounds[0] = m_Minimum;
    for (int i = 1; i < 7; ++i)
        bounds[i] = bounds[i - 1] + step;
    SetHistogramBuckets(8, bounds);
}

void DebugGraph::Graph::Clear()
{
    m_Head = 0;
    m_Tail = -1;
    m_Minimum = kEmptyMinimum;
    m_Maximum = kEmptyMaximum;
    m_Sum = 0.0f;
    // The range is shared, so it starts over for the whole group, while the other graphs keep
    // their samples.
    if (HasGroup(m_Group)) {
        s_GroupMinimum[m_Group] = kEmptyMinimum;
        s_GroupMaximum[m_Group] = kEmptyMaximum;
    }
    for (int& count : m_Counts)
        count = 0;
}

// Updates the ring, the sum, the counts and the range without walking the window. The range only
// widens: a sample that leaves the window does not narrow it.
void DebugGraph::Graph::AddSample(float value)
{
    const int size = GetWindowSize();
    if (m_Tail < 0) {
        m_Head = 0;
        m_Tail = 0;
    } else {
        // The oldest sample has to leave the sum and its bucket before its slot is overwritten. In
        // a full window of 4 with head 0 and tail 3, head moves to 1 and the new value goes into
        // slot 0.
        if (SampleCount() == size) {
            const float oldest = m_Values[m_Head];
            m_Sum -= oldest;
            if (!m_Counts.empty())
                --m_Counts[Bucket(oldest)];
            m_Head = (m_Head + 1) % size;
        }
        m_Tail = (m_Tail + 1) % size;
    }
    m_Values[m_Tail] = value;
    m_Sum += value;
    if (!m_Counts.empty())
        ++m_Counts[Bucket(value)];
    m_Minimum = std::fmin(m_Minimum, value);
    m_Maximum = std::fmax(m_Maximum, value);
    if (HasGroup(m_Group)) {
        s_GroupMinimum[m_Group] = std::fmin(s_GroupMinimum[m_Group], value);
        s_GroupMaximum[m_Group] = std::fmax(s_GroupMaximum[m_Group], value);
    }
}

void DebugGraph::Graph::AddDebugMenu()
{
    const CString folder = MenuFolder(m_Label);
    DebugMenu::Add((folder + "/Show Time Series").c_str(), &m_ShowTimeSeries);
    DebugMenu::Add((folder + "/Show Histogram").c_str(), &m_ShowHistogram);
    // The setter below goes by id through DebugGraph::SetWindowSize, not straight to this graph,
    // so that a change from the menu reaches the whole group.
    const int id = m_Id;
    DebugMenu::Add((folder + "/Window Size").c_str(),
                   std::function<float()>([this] { return static_cast<float>(GetWindowSize()); }),
                   std::function<void(float)>([id](float size) { DebugGraph::SetWindowSize(id, static_cast<int>(size)); }),
                   1.0f, 1024.0f);
    DebugMenu::Add((folder + "/Create Default Histogram").c_str(),
                   std::function<void()>([this] { CreateDefaultHistogramBuckets(); }));
    DebugMenu::Add((folder + "/Clear").c_str(), std::function<void()>([this] { Clear(); }));
}

// Creates the graph, with its menu entries, at the first use of an id, so this never returns null.
// The reference into the map is to the empty slot just inserted, which is then filled.
DebugGraph::Graph* DebugGraph::GetGraph(int id)
{
    std::unique_ptr<Graph>& graph = Graphs()[id];
    if (!graph) {
        graph = std::make_unique<Graph>(id);
        graph->AddDebugMenu();
    }
    return graph.get();
}

size_t DebugGraph::GetGraphCount()
{
    return Graphs().size();
}

void DebugGraph::Init()
{
    struct Standard {
        int id;
        const char* label;
        Color colour;
    };
    const Standard standard[] = {{kFrameTime, "Frame time (us)", Color::GREEN},
                                 {kRenderTime, "Render time (us)", Color::RED},
                                 {kUpdateTime, "Update time (us)", Color::BLUE}};
    for (const Standard& s : standard) {
        // Creates the graph if needed and files its menu entries under the label, so the graph
        // exists before its colour and group are set.
        SetLabel(s.id, CString(s.label));
        Graph* graph = GetGraph(s.id);
        graph->m_Colour = s.colour;
        graph->m_Group = 1;
    }
    s_Enabled = true;
    DebugMenu::Add("Core/Graphs/Enabled", &s_Enabled);
    DebugMenu::Add("Core/Graphs/Paused", &s_Paused);
    ResetGroups();
}

void DebugGraph::Shutdown()
{
    s_Enabled = false;
    // The menu's entries point into the graphs.
    DebugMenu::Remove("Core/Graphs");
    Graphs().clear();
    Graphs().rehash(0);
}

bool DebugGraph::IsEnabled()
{
    return s_Enabled;
}

bool DebugGraph::IsPaused()
{
    return s_Paused;
}

// Graphs of one group are kept at the same window size; a graph without a group changes alone. A
// size of zero or less leaves each window as it was.
void DebugGraph::SetWindowSize(int id, int size)
{
    Graph* graph = GetGraph(id);
    if (!HasGroup(graph->m_Group)) {
        graph->SetWindowSize(size);
        return;
    }
    for (auto& entry : Graphs()) {
        if (entry.second->m_Group == graph->m_Group)
            entry.second->SetWindowSize(size);
    }
}

void DebugGraph::SetLabel(int id, const CString& label)
{
    Graph* graph = GetGraph(id);
    // The folder's path is built from the label, so the old entries must go while the old label is
    // still known.
    DebugMenu::Remove(MenuFolder(graph->m_Label).c_str());
    graph->m_Label = label;
    graph->AddDebugMenu();
}

void DebugGraph::AddSample(int id, float value)
{
    // Tested before GetGraph, so a sample dropped while disabled or paused does not create a graph
    // either.
    if (!s_Enabled || s_Paused)
        return;
    GetGraph(id)->AddSample(value);
}

int DebugGraph::GetTimeSeriesGraphs(int maximum, void** graphs)
{
    return ListGraphs(maximum, graphs, &Graph::m_ShowTimeSeries);
}

int DebugGraph::GetHistogramGraphs(int maximum, void** graphs)
{
    return ListGraphs(maximum, graphs, &Graph::m_ShowHistogram);
}

const CString& DebugGraph::GetLabel(void* graph)
{
    return FromHandle(graph).m_Label;
}

Color DebugGraph::GetColor(void* graph)
{
    return FromHandle(graph).m_Colour;
}

// Until a first sample follows a clear, the minimum is above the maximum, and callers must be
// ready for such a range.
void DebugGraph::GetRange(void* graph, float& minimum, float& maximum)
{
    const Graph& g = FromHandle(graph);
    if (HasGroup(g.m_Group)) {
        minimum = s_GroupMinimum[g.m_Group];
        maximum = s_GroupMaximum[g.m_Group];
    } else {
        minimum = g.m_Minimum;
        maximum = g.m_Maximum;
    }
}

// Lends the ring itself, not a copy: read from head to tail, wrapping at size, and treat a
// negative tail as no samples. The pointer goes stale when the window size is set.
void DebugGraph::GetValues(void* graph, const float*& values, int& size, int& head, int& tail)
{
    const Graph& g = FromHandle(graph);
    values = g.m_Values.data();
    size = g.GetWindowSize();
    head = g.m_Head;
    tail = g.m_Tail;
}

// There is one bound fewer than there are buckets, and a bucket count of 0 means no histogram.
// Setting new buckets can invalidate both pointers.
void DebugGraph::GetHistogramValues(void* graph, const float*& bounds, const int*& counts, int& bucketCount)
{
    const Graph& g = FromHandle(graph);
    bounds = g.m_Bounds.data();
    counts = g.m_Counts.data();
    bucketCount = static_cast<int>(g.m_Counts.size());
}

} // namespace debug
} // namespace qf
