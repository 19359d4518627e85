// The lists of GL resources that the render framework makes again after its
// context is lost, one per kind, each with its lock. Nothing joins them in
// this system: the framework's render thread never starts.
#pragma once

#include "qf/ThreadLock.h"

namespace qf::prism {

struct ContextRestoreList {
    void* m_Head = nullptr;
    ThreadLock m_Lock;
};

// The frame buffers' and render queries' lists; the render buffers' is
// RenderBufferGLES::s_ContextRestoreList.
extern ContextRestoreList g_FrameBufferRestoreList;
extern ContextRestoreList g_RenderQueryRestoreList;

} // namespace qf::prism
