// Drawing the background scene through the stage's camera.
#include "maz/ui/Model3DRenderLayer.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qf/renderer/Renderer.h"

namespace qf::app {

// Draws a single node as seen by its world's active camera, fetching the camera and its transform
// afresh on each draw.
Model3DRenderLayer::Model3DRenderLayer(const char* name) : Layer(name) {}

Model3DRenderLayer::~Model3DRenderLayer() = default;

void Model3DRenderLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (!renderer || !m_World || !m_Node)
        return;
    ::m3g::Camera* camera = m_World->GetActiveCamera();
    // A world without an active camera draws nothing.
    if (!camera)
        return;
    ::m3g::Transform cameraToWorld;
    // Camera space to world space, so the view follows a camera that has moved since the last
    // draw.
    camera->GetTransformTo(m_World.get(), &cameraToWorld);
    renderer->SetCamera(camera, &cameraToWorld);
    renderer->Render(m_Node.get(), nullptr);
}

} // namespace qf::app
