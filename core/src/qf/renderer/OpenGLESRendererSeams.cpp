// The point where a draw hands over to the texture code of the GL renderer.
// Until that code fills it in, a draw sends no texture state.
#include "qf/renderer/OpenGLESRenderer.h"

namespace m3g {

void OpenGLESRenderer::ActivateTextures(Appearance* /*appearance*/, VertexBuffer* /*vertexBuffer*/)
{
}

} // namespace m3g
