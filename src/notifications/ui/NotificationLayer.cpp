// The stand-in notification layer.
#include "notifications/ui/NotificationLayer.h"

#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/Event.h"

namespace qf::app {

NotificationLayer::NotificationLayer(NotificationDirector* director, uint32_t flagMask)
    : Layer("NotificationLayer"), m_Director(director), m_FlagMask(flagMask)
{
}

NotificationLayer::~NotificationLayer() = default;

bool NotificationLayer::OnEvent(const Event& event)
{
    if (m_Director != nullptr && event.m_Type == EventLayerInsert)
        m_Director->OnLayerActive(uint16_t(m_FlagMask));
    else if (m_Director != nullptr && event.m_Type == EventLayerRemove)
        m_Director->OnLayerInactive(uint16_t(m_FlagMask));
    return false;
}

bool NotificationLayer::OnUpdate(const Timestep& timestep)
{
    (void)timestep;
    if (m_Director != nullptr && !m_Notification)
        m_Director->CheckForNotification(this);
    return false;
}

void NotificationLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) {}

void NotificationLayer::SetNotification(const std::shared_ptr<NotificationWidget>& notification)
{
    m_Notification = notification;
    if (m_Notification)
        m_Notification->NotificationDisplaying();
}

void NotificationLayer::ClearNotification()
{
    m_Notification.reset();
}

void NotificationLayer::AddBackgroundNode(const std::shared_ptr<scene2d_new::Node>& node)
{
    if (node)
        m_Background.push_back(node);
}

void NotificationLayer::ClearBackground()
{
    m_Background.clear();
}

} // namespace qf::app
