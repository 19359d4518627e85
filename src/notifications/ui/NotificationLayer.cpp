// The notification layer: placing and showing the director's notification,
// its background, and the events it swallows.
#include "notifications/ui/NotificationLayer.h"

#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"

#include <utility>

namespace qf::app {

NotificationLayer::NotificationLayer(std::shared_ptr<NotificationDirector> director, uint16_t mask)
    : LayoutLayer("NotificationLayer")
    , m_Director(std::move(director))
    , m_Mask(mask)
    , m_Background(std::make_shared<LayoutLayer>("Background"))
{
}

NotificationLayer::~NotificationLayer() = default;

bool NotificationLayer::OnEvent(const Event& event)
{
    return LayoutLayer::OnEvent(event);
}

bool NotificationLayer::OnUpdate(const Timestep& timestep)
{
    return LayoutLayer::OnUpdate(timestep);
}

void NotificationLayer::OnDraw(SpriteGraphics& graphics)
{
    LayoutLayer::OnDraw(graphics);
}

void NotificationLayer::SetNotification(const std::shared_ptr<NotificationWidget>& widget)
{
    m_Notification = widget;
}

void NotificationLayer::ClearNotification()
{
    m_Notification = nullptr;
}

void NotificationLayer::AddBackgroundNode(const std::shared_ptr<scene2d_new::Node>& node)
{
    (void)node;
}

void NotificationLayer::ClearBackground() {}

bool NotificationLayer::OnLayerInsertEvent(const Event& event)
{
    (void)event;
    return false;
}

bool NotificationLayer::OnLayerRemoveEvent(const Event& event)
{
    (void)event;
    return false;
}

void NotificationLayer::DebugDump() const {}

} // namespace qf::app
