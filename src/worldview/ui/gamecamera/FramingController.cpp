// The framing controller's values.
#include "worldview/ui/gamecamera/FramingController.h"

namespace qf::app::gamecamera {

void FramingController::Load(const serialization::Object& object)
{
    // The base class loads its part first. The three values are only stored, as this class adds no
    // Update.
    CameraController::Load(object);
    m_Yaw = ReadFloat(object, "yaw");
    m_Pitch = ReadFloat(object, "pitch");
    m_Distance = ReadFloat(object, "distance");
}

} // namespace qf::app::gamecamera
