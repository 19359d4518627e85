// The developer tools' on-screen graphs. Only their set exists here, created
// at launch (the first graph is the frame time) and freed at system shutdown.
#pragma once

#include "qf/String.h"

#include <cstddef>

namespace qf {
namespace debug {

class DebugGraph {
public:
    // Creates the graphs unless they exist; the first is labelled "Frame time (us)".
    static void Init();
    // Frees every graph; nothing when none exist.
    static void Shutdown();
    static size_t GetGraphCount();
    // The graph at `index`, or null when there is none.
    static DebugGraph* GetGraph(size_t index);

    const CString& GetLabel() const { return m_Label; }

private:
    explicit DebugGraph(const char* label) : m_Label(label) {}
    CString m_Label;
};

} // namespace debug
} // namespace qf
