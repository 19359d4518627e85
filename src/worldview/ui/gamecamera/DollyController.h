// Where the camera looks on the ground: a position that eases towards a
// target inside a limit box, coasts on after a drag, and is kept within the
// sphere around the box's centre.
#pragma once

#include "worldview/ui/gamecamera/CameraController.h"

namespace qf::app::gamecamera {

class DollyController : public CameraController {
public:
    void Load(const serialization::Object& object) override;
    void Unload() override;
    void Reset() override;
    // Eases the position towards the target (not on the frame after a jump),
    // keeps it within the limit sphere and moves the frame by it; 17.
    int Update(CameraData& data, float dt) override;

    // target := `point` clamped into the limit box. With `jump` the position
    // becomes the target at once and the next update does not ease; the
    // previous position then becomes the new position when `clearVelocity`,
    // else keeps the old position, so that the step remains as velocity.
    void ResetTargetPosition(const Vectormath::Aos::Point3& point, bool jump, bool clearVelocity);
    // A new target from the last step's velocity, so that the camera glides
    // on to a stop; nothing before the first update.
    void CalculateTargetFromVelocity();

    // The limit box (the scene sets it every frame from the world).
    void SetBounds(const Vectormath::Aos::Point3& minimum, const Vectormath::Aos::Point3& maximum);
    Vectormath::Aos::Point3 ClampToBounds(const Vectormath::Aos::Point3& point) const;

    // Live values.
    Vectormath::Aos::Point3 m_Target{0.0f, 0.0f, 0.0f};
    Vectormath::Aos::Point3 m_Position{0.0f, 0.0f, 0.0f};
    Vectormath::Aos::Point3 m_PreviousPosition{0.0f, 0.0f, 0.0f};
    Vectormath::Aos::Point3 m_BoundsMin{0.0f, 0.0f, 0.0f};
    Vectormath::Aos::Point3 m_BoundsMax{0.0f, 0.0f, 0.0f};
    // Kept from the file; no operation uses it.
    Vectormath::Aos::Vector3 m_MaxVelocity{0.0f, 0.0f, 0.0f};
    float m_Deceleration = 0.0f;
    float m_LastFrameTime = 0.0f;
    bool m_Snap = false;

private:
    Vectormath::Aos::Point3 m_FileBoundsMin{0.0f, 0.0f, 0.0f};
    Vectormath::Aos::Point3 m_FileBoundsMax{0.0f, 0.0f, 0.0f};
    Vectormath::Aos::Vector3 m_FileMaxVelocity{0.0f, 0.0f, 0.0f};
    float m_FileDeceleration = 0.0f;
};

} // namespace qf::app::gamecamera
