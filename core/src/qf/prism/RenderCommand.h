// The render framework's GL commands, run on its render thread with the
// context current.
#pragma once

#include <cstdint>

namespace qf::prism {

class RenderCommand {
public:
    // Deletes the GL renderbuffer `name`; 0 names nothing.
    static void DeleteRenderBuffer(uint32_t name);
};

} // namespace qf::prism
