// The build-mode camera: zoom between two levels, glides to edited objects,
// pans near the view's edges and makes room for the phone list.
// (Interim bodies that keep the camera still; the camera's own work replaces
// this file.)
#include "buildmode/live/BuildMode.h"

namespace qf::app {

void BuildMode::SetBuildModeCamera(bool on)
{
    (void)on;
}

void BuildMode::UpdateCameraMovement(int32_t ms)
{
    (void)ms;
}

void BuildMode::UpdateCameraZoom(int32_t ms)
{
    (void)ms;
}

void BuildMode::UpdateCameraForIPhoneListGoingOff() {}

void BuildMode::UpdateCameraForIPhoneListComingOn() {}

void BuildMode::SetCameraTarget(const Vectormath::Aos::Point3& target, bool immediate)
{
    (void)target;
    (void)immediate;
}

bool BuildMode::IsZoomedOut() const
{
    return false;
}

} // namespace qf::app
