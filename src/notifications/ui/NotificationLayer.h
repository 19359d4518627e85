// The screen layer the notification director shows its current notification
// on, above a background layer of its own. While it shows a notification no
// tap or drag reaches the layers below; while it shows none it asks the
// director for the next one each frame. Inserting it into a layer stack (or
// removing it) tells the director its mask is present (or gone).
#pragma once

#include "qf/scene2dnew/Node.h"
#include "toolkit/LayoutLayer.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class NotificationDirector;
class NotificationWidget;

class NotificationLayer : public LayoutLayer {
public:
    NotificationLayer(std::shared_ptr<NotificationDirector> director, uint16_t mask);
    ~NotificationLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    // The background first, so that it lies beneath the notification.
    void OnDraw(SpriteGraphics& graphics) override;
    using LayoutLayer::OnDraw;

    // Shows the widget: placed (centred or full screen as its flags ask),
    // added to the scene, then told it is displaying. The director's.
    void SetNotification(const std::shared_ptr<NotificationWidget>& widget);
    // Takes everything off the layer's scene safely and forgets the current
    // notification. The director's.
    void ClearNotification();
    // Adds the node to the background; an empty one adds nothing. Nodes
    // stay until the background is cleared.
    void AddBackgroundNode(const std::shared_ptr<scene2d_new::Node>& node);
    void ClearBackground();
    // Neither consumes the event.
    bool OnLayerInsertEvent(const Event& event);
    bool OnLayerRemoveEvent(const Event& event);
    // The current notification's layout on the debug channel ("<None>"
    // without one).
    void DebugDump() const;

    const std::shared_ptr<NotificationDirector>& GetDirector() const { return m_Director; }
    uint16_t GetFlagMask() const { return m_Mask; }
    const std::shared_ptr<NotificationWidget>& GetNotification() const { return m_Notification; }
    const std::shared_ptr<LayoutLayer>& GetBackgroundLayer() const { return m_Background; }

private:
    std::shared_ptr<NotificationDirector> m_Director;
    uint16_t m_Mask;
    std::shared_ptr<NotificationWidget> m_Notification;
    std::shared_ptr<LayoutLayer> m_Background;
};

} // namespace qf::app
