// The HUD layer's record of the parts it was asked to hide.
#include "worldview/ui/HUDLayer.h"

namespace qf::app {

void HUDLayer::Hide(unsigned flags)
{
    m_HiddenFlags |= flags;
    m_HideCalls.push_back(flags);
}

} // namespace qf::app
