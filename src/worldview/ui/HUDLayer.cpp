// The HUD layer's record of the parts it was asked to hide and show.
#include "worldview/ui/HUDLayer.h"

namespace qf::app {

void HUDLayer::Hide(unsigned flags)
{
    m_HiddenFlags |= flags;
    m_HideCalls.push_back(flags);
}

void HUDLayer::Show(unsigned flags)
{
    m_HiddenFlags &= ~flags;
    m_ShowCalls.push_back(flags);
}

} // namespace qf::app
