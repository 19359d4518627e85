// The camera that takes people's portraits: it samples named camera
// positions from frames of the portrait scene's camera animation (its eye,
// aim and field-of-view locators) and jumps or blends between them with a
// smooth step.
#pragma once

#include "worldview/ui/gamecamera/CameraLocators.h"

#include "microedition/ReferenceCountedPointer.h"
#include "symbols/ZebSymbol.h"

#include "vectormath/Point3.h"

#include <functional>
#include <unordered_map>

namespace m3g {
class Camera;
class Node;
} // namespace m3g

namespace qf {
class Timestep;
}

namespace qf::app {
class AnimPlayer3D;
}

namespace qf::app::gamecamera {

class GameCameraLookAt {
public:
    // A camera position: the eye, the point looked at and the vertical
    // field of view in degrees.
    struct CameraPosData {
        Vectormath::Aos::Point3 m_Eye{0.0f, 0.0f, 0.0f};
        Vectormath::Aos::Point3 m_Aim{0.0f, 0.0f, 0.0f};
        float m_Fov = 0.0f;
    };

    // Over the portrait scene's node (its animation player is bound to it),
    // projecting at `aspect` (width / height).
    GameCameraLookAt(::m3g::Node* node, float aspect);
    ~GameCameraLookAt();
    GameCameraLookAt(const GameCameraLookAt&) = delete;
    GameCameraLookAt& operator=(const GameCameraLookAt&) = delete;

    // Finds the eye, aim and field-of-view locators under `node`.
    void LocateNodes(::m3g::Node* node);

    // Keeps, under `id`, the camera of the scene's camera animation at
    // `frame`; the first position kept is also the current one.
    void AddPosition(const Symbol& id, int frame);
    // Blends from the current position to the one kept under `id` over
    // `duration` seconds; an id never kept blends towards a zero position.
    void SetNextCamera(const Symbol& id, float duration);
    // Puts the camera on the position kept under `id` at once.
    void SetNextCamera(const Symbol& id);
    // Advances the blend by the frame time and places the node.
    void Update(const Timestep& step);

    ::m3g::Camera* GetCameraNode() const { return m_Camera.get(); }
    float GetAspect() const { return m_Aspect; }
    const CameraPosData& GetCurrent() const { return m_Current; }
    const std::unordered_map<Symbol, CameraPosData>& GetPositions() const { return m_Positions; }

private:
    std::unordered_map<Symbol, CameraPosData> m_Positions;
    CameraPosData m_Next;
    CameraPosData m_From;
    CameraPosData m_Current;
    std::function<float(float)> m_Ease;
    float m_Duration = 0.0f;
    float m_Elapsed = 0.0f;
    midp::ReferenceCountedPointer<::m3g::Camera> m_Camera;
    midp::ReferenceCountedPointer<AnimPlayer3D> m_Player;
    CameraLocators m_Locators;
    float m_Aspect;
};

} // namespace qf::app::gamecamera
