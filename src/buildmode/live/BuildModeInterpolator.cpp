// The flight of a stored object to the inventory button.
#include "buildmode/live/BuildModeInterpolator.h"

#include "world/live/MapObject.h"

namespace qf::app {

BuildModeInterpolator::BuildModeInterpolator(BuildMode* buildMode, MapObject* object,
                                             const BaseRectangle<int>& inventoryButton)
    : m_BuildMode(buildMode), m_Object(object), m_TargetX(inventoryButton.x + inventoryButton.width / 2),
      m_TargetY(inventoryButton.y + inventoryButton.height / 2)
{
    if (m_Object)
        m_StartPosition = m_Object->GetPos();
}

bool BuildModeInterpolator::Update(int32_t ms)
{
    (void)ms;
    return false;
}

void BuildModeInterpolator::Cancel() {}

float BuildModeInterpolator::Progress(uint32_t elapsed, uint32_t duration)
{
    (void)elapsed;
    (void)duration;
    return 0.0f;
}

} // namespace qf::app
