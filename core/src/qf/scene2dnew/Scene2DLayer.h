// A layer that shows a 2D node tree: it holds the tree's root and passes it
// updates, events, preparation and drawing. Layout layers and the developer
// menu derive from it.
#pragma once

#include "qf/scene2dnew/Node.h"
#include "qf/scene2dnew/SpriteGraphicsLayer.h"

#include <memory>

namespace qf::scene2d_new {

class Scene2DLayer : public SpriteGraphicsLayer {
public:
    // The root starts as an empty group.
    explicit Scene2DLayer(const char* name);
    ~Scene2DLayer() override;

    using SpriteGraphicsLayer::OnDraw;
    using SpriteGraphicsLayer::OnPrepare;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    void OnPrepare(SpriteGraphics& graphics) override;
    void OnDraw(SpriteGraphics& graphics) override;

    const NodePtr& GetRoot() const { return m_Root; }
    // Makes `root` the root and sends it a resize event with the layer's
    // current size; it does not size the node. A null root is refused.
    void SetRoot(const NodePtr& root);

    void DebugPrint();

private:
    void DebugInit();

    NodePtr m_Root;
};

// The 2D scene's one-time debug start-up; nothing but a once flag here.
void Scene2DDebug_Init();

} // namespace qf::scene2d_new
