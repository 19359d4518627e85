// The model shops' 3D layer: its depth-clearing world, its animated camera
// and the drawing of both over the layers below.
#include "store/ui/StaticZebSceneLayer.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/World.h"
#include "qf/Event.h"
#include "qf/renderer/Renderer.h"
#include "worldview/ui/gamecamera/GameCameraAnimating.h"

namespace qf::app {

StaticZebSceneLayer::StaticZebSceneLayer(const char* name) : Layer(name) {}

StaticZebSceneLayer::~StaticZebSceneLayer() = default;

// Has to run before SetupCamera and AddNodeToWorld: without a world both leave their node
// unattached, and nothing attaches it later. A second call starts over with an empty world.
void StaticZebSceneLayer::Setup()
{
    midp::ReferenceCountedPointer<::m3g::Background> background(new ::m3g::Background());
    background->SetColorClearEnable(false);
    background->SetDepthClearEnable(true);
    m_World = new ::m3g::World();
    m_World->SetBackground(background.get());
}

void StaticZebSceneLayer::SetupCamera(const char* cameraScenePath)
{
    m_Camera = std::make_shared<gamecamera::GameCameraAnimating>(cameraScenePath ? cameraScenePath : "");
    ::m3g::Camera* camera = m_Camera->GetM3GCamera().get();
    if (m_World && camera) {
        // M3G wants the active camera to be part of the world it renders, so the camera is added
        // as a child as well as made active.
        m_World->AddChild(camera);
        m_World->SetActiveCamera(camera);
    }
}

void StaticZebSceneLayer::AddNodeToWorld(::m3g::Node* node)
{
    if (m_World && node)
        m_World->AddChild(node);
}

void StaticZebSceneLayer::SetLoopingAnimation(const Symbol& animation)
{
    // Nothing is remembered without a camera, so SetupCamera comes first.
    if (m_Camera)
        m_Camera->StartAnim(animation, kLoopingAnimationFlags);
}

bool StaticZebSceneLayer::OnEvent(const Event& event)
{
    // The casts come before the division: 480 by 320 gives 1.5, where whole numbers would give 1.
    // Height 0 is skipped because it can't divide. A later resize alone doesn't change the aspect.
    if (event.m_Type == EventLayerInsert && m_Camera && GetHeight() != 0)
        m_Camera->SetAspectRatio(float(GetWidth()) / float(GetHeight()));
    return false;
}

void StaticZebSceneLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (renderer && m_World)
        renderer->Render(m_World.get());
}

bool StaticZebSceneLayer::OnUpdate(const Timestep& timestep)
{
    if (m_Camera)
        m_Camera->Update(timestep);
    return false;
}

} // namespace qf::app
