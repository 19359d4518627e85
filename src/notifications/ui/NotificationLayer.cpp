// The stand-in notification layer.
#include "notifications/ui/NotificationLayer.h"

namespace qf::app {

NotificationLayer::NotificationLayer(NotificationDirector* director, uint32_t flagMask)
    : Layer("NotificationLayer"), m_Director(director), m_FlagMask(flagMask)
{
}

void NotificationLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) {}

} // namespace qf::app
