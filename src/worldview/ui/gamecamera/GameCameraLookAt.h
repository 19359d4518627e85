// The camera that takes people's portraits: it samples named camera
// positions from frames of the portrait scene's camera animation and jumps
// or blends between them. Until the world view's camera work fills it, it
// is a fixed perspective camera that records no positions.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "symbols/ZebSymbol.h"

namespace m3g {
class Camera;
class Node;
} // namespace m3g

namespace qf::app::gamecamera {

class GameCameraLookAt {
public:
    // Over the portrait scene's node, with its field of view (which the
    // world view's camera work applies; the stand-in's projection is fixed).
    GameCameraLookAt(::m3g::Node* node, float fieldOfView);
    ~GameCameraLookAt();
    GameCameraLookAt(const GameCameraLookAt&) = delete;
    GameCameraLookAt& operator=(const GameCameraLookAt&) = delete;

    // Keeps the camera of the animation's frame under the id; built with the
    // world view's camera work.
    void AddPosition(const Symbol& id, int frame);
    // Moves the camera to the kept position at once; built with the world
    // view's camera work.
    void SetNextCamera(const Symbol& id);

    ::m3g::Camera* GetCameraNode() const { return m_Camera.get(); }
    float GetFieldOfView() const { return m_FieldOfView; }

private:
    midp::ReferenceCountedPointer<::m3g::Camera> m_Camera;
    midp::ReferenceCountedPointer<::m3g::Node> m_Node;
    float m_FieldOfView;
};

} // namespace qf::app::gamecamera
