// The offset controller's values and displacement.
#include "worldview/ui/gamecamera/OffsetController.h"

#include "worldview/ui/gamecamera/CameraData.h"

namespace qf::app::gamecamera {

// Keeps an offset and its weight as file values, which Reset copies to the live ones, and moves
// the camera position by them each frame.
void OffsetController::Load(const serialization::Object& object)
{
    CameraController::Load(object);
    m_FileOffset = ReadVector(object, "target");
    m_FileMinWeight = ReadFloat(object, "minWeight");
    m_FileMaxWeight = ReadFloat(object, "maxWeight");
    m_FileWeight = 1.0f;
    Reset();
}

void OffsetController::Reset()
{
    m_Offset = m_FileOffset;
    m_Weight = m_FileWeight;
    m_MinWeight = m_FileMinWeight;
    m_MaxWeight = m_FileMaxWeight;
}

int OffsetController::Update(CameraData& data, float)
{
    // The offset follows the orientation as built so far, and the weight is not clamped here.
    data.m_Position += rotate(data.m_Orientation, m_Offset * m_Weight);
    return 17;
}

} // namespace qf::app::gamecamera
