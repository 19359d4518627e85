// The render framework's GL commands.
#include "qf/prism/RenderCommand.h"

#include "platform/opengles/GLES.h"

namespace qf::prism {

void RenderCommand::DeleteRenderBuffer(uint32_t name)
{
    if (name == 0)
        return;
    GLuint names[] = {name};
    qf::gles::DeleteRenderbuffers(1, names);
}

} // namespace qf::prism
