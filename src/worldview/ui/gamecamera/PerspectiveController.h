// The projection of the game camera: a perspective from a vertical field of
// view and the near and far distances, at the aspect of the game's canvas;
// it also rebuilds the frame's view frustum.
#pragma once

#include "worldview/ui/gamecamera/CameraController.h"

namespace qf::app::gamecamera {

class PerspectiveController : public CameraController {
public:
    void Load(const serialization::Object& object) override;
    void Unload() override;
    void Reset() override;
    // Writes the projection and the frustum; 64.
    int Update(CameraData& data, float dt) override;

    // Live values. The aspect follows the game layer's width / height each
    // frame and keeps its last value while there is no game layer.
    float m_Near = 0.0f;
    float m_Far = 0.0f;
    float m_Fov = 0.0f;
    float m_Aspect = 1.0f;

private:
    float m_FileNear = 0.0f;
    float m_FileFar = 0.0f;
    float m_FileFov = 0.0f;
};

} // namespace qf::app::gamecamera
