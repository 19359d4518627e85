// The render framework's context-restore lists, set up empty at start-up.
#include "qf/prism/ContextRestoreList.h"

namespace qf::prism {

ContextRestoreList g_FrameBufferRestoreList;
ContextRestoreList g_RenderQueryRestoreList;

} // namespace qf::prism
