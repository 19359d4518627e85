// The atmosphere layer's draw: the flagged objects' free-standing models in a
// group of their own, seen through the world's camera.
#include "ui/world/AtmosphereLayer.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/Model.h"
#include "world/live/ZebWorld.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qf/renderer/Renderer.h"

namespace qf::app {

AtmosphereLayer::AtmosphereLayer() : Layer("AtmosphereLayer") {}

AtmosphereLayer::~AtmosphereLayer() = default;

void AtmosphereLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (!IsVisible() || !renderer)
        return;
    IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* game = engine != nullptr ? engine->GetSceneGame() : nullptr;
    auto* scene = dynamic_cast<IPlacedObjectScene*>(game);
    ZebWorld* zebWorld = scene != nullptr ? scene->GetZebWorld() : nullptr;
    ::m3g::World* world = zebWorld != nullptr ? zebWorld->GetWorld() : nullptr;
    ::m3g::Camera* active = world != nullptr ? world->GetActiveCamera() : nullptr;
    if (active == nullptr)
        return;

    midp::ReferenceCountedPointer<::m3g::Group> group(new ::m3g::Group());
    // The world is already drawn: this pass only adds to it.
    midp::ReferenceCountedPointer<::m3g::Background> background(new ::m3g::Background());
    background->SetColorClearEnable(false);
    background->SetDepthClearEnable(false);
    // A copy, so that the world's own camera keeps its place in its graph.
    midp::ReferenceCountedPointer<::m3g::Camera> camera(static_cast<::m3g::Camera*>(active->Duplicate()));
    if (!camera)
        return;
    group->AddChild(camera.get());

    scene->VisitMapObjects([&group](MapObject& object) {
        if (!object.HasObjectFlag(MapObject::AtmosphereLayer))
            return;
        object.SetInView(true);
        object.UpdateModel();
        const Model* model = object.GetModel();
        ::m3g::Node* node = model != nullptr ? model->GetNode() : nullptr;
        // A node that hangs in another graph is drawn there, never twice.
        if (node != nullptr && node->GetParent() == nullptr)
            group->AddChild(node);
    });

    ::m3g::Transform cameraToGroup;
    if (!camera->GetTransformTo(group.get(), &cameraToGroup))
        cameraToGroup.SetIdentity();
    renderer->SetCamera(camera.get(), &cameraToGroup);
    renderer->Clear(background.get());
    renderer->Render(group.get(), nullptr);
    // The group goes with this call; releasing it hands the models' nodes
    // back without a parent, to their objects.
}

} // namespace qf::app
