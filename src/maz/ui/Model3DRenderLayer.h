// The layer that draws one node of a 3D world (the edit-Zeb shops' animated
// background scene) through that world's active camera, behind the menus
// that lie above it.
#pragma once

#include "qf/layer/Layer.h"

#include "microedition/ReferenceCountedPointer.h"

namespace m3g {
class Node;
class World;
} // namespace m3g

namespace qf::app {

class Model3DRenderLayer : public Layer {
public:
    explicit Model3DRenderLayer(const char* name);
    ~Model3DRenderLayer() override;

    // Nothing until both the world and the node are set.
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    midp::ReferenceCountedPointer<::m3g::World> m_World;
    midp::ReferenceCountedPointer<::m3g::Node> m_Node;
};

} // namespace qf::app
