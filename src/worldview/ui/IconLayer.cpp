// The icon layer's object-icon state.
#include "worldview/ui/IconLayer.h"

namespace qf::app {

IconLayer::~IconLayer() = default;

void IconLayer::ToggleMapObjectIcons(int state)
{
    if (state == m_MapObjectIconState)
        return;
    m_MapObjectIconState = state;
    m_IconStateChanges.push_back(state);
}

} // namespace qf::app
