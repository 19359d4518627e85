// The 2D scene layer: the root of its tree and the tree's frame.
#include "qf/scene2dnew/Scene2DLayer.h"

#include "qf/LayerEvents.h"
#include "qf/debug/DebugMenu.h"
#include "qf/scene2dnew/Group.h"

#include <atomic>
#include <string>

namespace qf::scene2d_new {

namespace {

// Passes a layer's events, updates, preparation and drawing to the root of a node tree. The root
// is a group from construction on and SetRoot refuses null, so the forwarding methods use it
// unchecked. Each layer also registers a debug menu entry under its name; the entry carries a raw
// pointer to the layer, so it must not outlive it.
std::atomic<bool> s_Scene2DDebugInitialised{false};

std::string Scene2DLayerDebugPath(const char* name)
{
    return std::string("Core/Layers/") + (name != nullptr ? name : "");
}

} // namespace

void Scene2DDebug_Init()
{
    s_Scene2DDebugInitialised.store(true);
}

Scene2DLayer::Scene2DLayer(const char* name)
    : SpriteGraphicsLayer(name), m_Root(std::make_shared<Group>())
{
    DebugInit();
}

Scene2DLayer::~Scene2DLayer()
{
    debug::DebugMenu::Remove(Scene2DLayerDebugPath(GetName()).c_str());
}

void Scene2DLayer::DebugInit()
{
    Scene2DDebug_Init();
    debug::DebugMenu::Add((Scene2DLayerDebugPath(GetName()) + "/Dump Root").c_str(),
                          [](void* layer) { static_cast<Scene2DLayer*>(layer)->DebugPrint(); }, this);
}

void Scene2DLayer::DebugPrint()
{
    m_Root->DebugPrint(GetName() != nullptr ? GetName() : "", "");
}

void Scene2DLayer::SetRoot(const NodePtr& root)
{
    if (!root)
        return;
    m_Root = root;
    // Held while the event is delivered: a handler may set another root.
    NodePtr current = m_Root;
    current->SendEvent(LayerResizeEvent(GetWidth(), GetHeight()));
}

bool Scene2DLayer::OnEvent(const Event& event)
{
    // A handler may call SetRoot and drop the layer's reference; this copy keeps the old root
    // alive until SendEvent returns.
    NodePtr root = m_Root;
    return root->SendEvent(event);
}

bool Scene2DLayer::OnUpdate(const Timestep& timestep)
{
    NodePtr root = m_Root;
    root->OnUpdate(timestep);
    // Fixed, whatever the nodes did: the layer reports nothing from the tree's update.
    return false;
}

void Scene2DLayer::OnPrepare(SpriteGraphics& graphics)
{
    m_Root->OnPrepare(graphics);
}

void Scene2DLayer::OnDraw(SpriteGraphics& graphics)
{
    m_Root->OnDraw(graphics);
}

} // namespace qf::scene2d_new
