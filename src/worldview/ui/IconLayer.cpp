// The icon layer's object-icon state.
#include "worldview/ui/IconLayer.h"

namespace qf::app {

IconLayer::~IconLayer() = default;

void IconLayer::ToggleMapObjectIcons(int state)
{
    if (state == m_MapObjectIconState)
        return;
    m_MapObjectIconState = state;
}

} // namespace qf::app
