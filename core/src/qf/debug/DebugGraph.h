// The developer tools' numbered performance graphs: each a window of float
// samples with a value range, an optional histogram, a label, a colour and
// two display switches, listed for the graph layer to draw.
#pragma once

#include "qf/String.h"
#include "qf/math/Color.h"

#include <cstddef>
#include <vector>

namespace qf {
namespace debug {

class DebugGraph {
public:
    // One graph. Handles given out by the listings point at these.
    class Graph {
    public:
        explicit Graph(int id);

        int GetWindowSize() const { return static_cast<int>(m_Values.size()); }
        // Sizes of 0 or less are ignored. The newest samples that fit stay,
        // with sum and histogram recomputed from them.
        void SetWindowSize(int size);
        // `count` buckets split by `count - 1` ascending limits; 0 removes
        // the histogram. The window's samples are counted again.
        void SetHistogramBuckets(int count, const float* bounds);
        // Eight buckets over the graph's own range, one when it has none.
        void CreateDefaultHistogramBuckets();
        // Empties the window, the ranges and the counts; the limits stay.
        void Clear();
        // Appends a sample, dropping the oldest when the window is full.
        void AddSample(float value);
        void AddDebugMenu();

        int SampleCount() const;
        // The bucket a value falls in.
        int Bucket(float value) const;

        int m_Id;
        CString m_Label;
        Color m_Colour;
        std::vector<float> m_Values;
        int m_Head = 0;
        // -1 while the window is empty.
        int m_Tail = -1;
        float m_Minimum;
        float m_Maximum;
        float m_Sum = 0.0f;
        std::vector<float> m_Bounds;
        std::vector<int> m_Counts;
        bool m_ShowTimeSeries = false;
        bool m_ShowHistogram = false;
        int m_Group = 0;

    private:
        void Recount();
    };

    // The ids of the standard graphs the application feeds.
    static constexpr int kFrameTime = 1;
    static constexpr int kUpdateTime = 2;
    static constexpr int kRenderTime = 3;

    // Creates the three standard graphs in range group 1 and switches the
    // module on.
    static void Init();
    // Switches the module off and deletes every graph.
    static void Shutdown();
    static bool IsEnabled();
    static bool IsPaused();

    // Resizes the graph, or every graph of its range group.
    static void SetWindowSize(int id, int size);
    static void SetLabel(int id, const CString& label);
    // Adds a sample to the graph; nothing while the module is off or paused.
    static void AddSample(int id, float value);

    // Handles of the graphs whose switch is on, in the map's order; at most
    // `maximum`; returns how many.
    static int GetTimeSeriesGraphs(int maximum, void** graphs);
    static int GetHistogramGraphs(int maximum, void** graphs);

    static const CString& GetLabel(void* graph);
    static Color GetColor(void* graph);
    // The range group's shared range when the graph has a group, else its own.
    static void GetRange(void* graph, float& minimum, float& maximum);
    static void GetValues(void* graph, const float*& values, int& size, int& head, int& tail);
    static void GetHistogramValues(void* graph, const float*& bounds, const int*& counts, int& bucketCount);

    // The graph of an id, created when missing.
    static Graph* GetGraph(int id);
    static size_t GetGraphCount();
};

} // namespace debug
} // namespace qf
