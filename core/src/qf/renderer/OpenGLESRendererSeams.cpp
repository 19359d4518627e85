// The points where a draw hands over to the texture and vertex-data code of
// the GL renderer. Until that code fills them in, a draw sends its matrix
// and its appearance state and draws no primitives.
#include "qf/renderer/OpenGLESRenderer.h"

#include "qf/renderer/RendererAPI.h"

namespace m3g {

void OpenGLESRenderer::UploadTransformMatrix(VertexBuffer* /*vertexBuffer*/)
{
    m_API->SetModelView(GetModelViewMatrix());
}

void OpenGLESRenderer::ActivateVertexBuffer(VertexBuffer* /*vertexBuffer*/, IndexBuffer* /*indexBuffer*/)
{
}

void OpenGLESRenderer::ActivateTextures(Appearance* /*appearance*/, VertexBuffer* /*vertexBuffer*/)
{
}

void OpenGLESRenderer::RenderIndexBuffer(IndexBuffer* /*indexBuffer*/)
{
}

} // namespace m3g
