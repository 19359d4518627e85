// The camera's tilt about its horizontal axis, in degrees, with the limits
// that whoever changes it clamps it to. The lot's and the town map's pitch
// take their limits from the tuning values instead of the file.
#pragma once

#include "worldview/ui/gamecamera/CameraController.h"

namespace qf::app::gamecamera {

class PitchController : public CameraController {
public:
    void Load(const serialization::Object& object) override;
    void Reset() override;
    // Off the town map the limits become the tuning's pitch limits; then
    // tilts the frame by the pitch (not clamped here); 32.
    int Update(CameraData& data, float dt) override;

    // Live values, degrees.
    float m_Pitch = 0.0f;
    float m_Min = 0.0f;
    float m_Max = 0.0f;

private:
    float m_FilePitch = 0.0f;
    float m_FileMin = 0.0f;
    float m_FileMax = 0.0f;
};

} // namespace qf::app::gamecamera
