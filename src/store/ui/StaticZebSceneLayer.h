// A small 3D layer of its own: a world that only clears depth, so it draws
// over the layers below it, a camera from a camera scene file moving along a
// named loop, and the nodes its owner adds (the model shops' turning model).
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "qf/layer/Layer.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace m3g {
class Node;
class World;
} // namespace m3g

namespace qf::app {

namespace gamecamera {
class GameCameraAnimating;
}

class StaticZebSceneLayer : public Layer {
public:
    // The camera's animation options of a loop that starts over.
    static constexpr int kLoopingAnimationFlags = 20;

    explicit StaticZebSceneLayer(const char* name);
    ~StaticZebSceneLayer() override;

    // Makes the world, whose background clears depth but not colour.
    void Setup();
    // The camera of the scene file becomes the world's active camera.
    void SetupCamera(const char* cameraScenePath);
    void AddNodeToWorld(::m3g::Node* node);
    // The camera plays the named clip over and over.
    void SetLoopingAnimation(const Symbol& animation);

    // Taking its place in the stack gives the camera the layer's aspect;
    // every event, presses included, is left to the layers below.
    bool OnEvent(const Event& event) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    bool OnUpdate(const Timestep& timestep) override;

    ::m3g::World* GetWorld() const { return m_World.get(); }
    const std::shared_ptr<gamecamera::GameCameraAnimating>& GetCamera() const { return m_Camera; }

private:
    midp::ReferenceCountedPointer<::m3g::World> m_World;
    std::shared_ptr<gamecamera::GameCameraAnimating> m_Camera;
};

} // namespace qf::app
