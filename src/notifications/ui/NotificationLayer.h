// The layer that shows the notification director's dialogs until its screen
// is written: it keeps the director, the flag mask, the shown widget and its
// background nodes, asks the director for the next widget while it shows
// none, and tells the director when it enters or leaves a stack. It draws
// nothing yet.
#pragma once

#include "qf/layer/Layer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

class NotificationDirector;
class NotificationWidget;

class NotificationLayer : public Layer {
public:
    NotificationLayer(NotificationDirector* director, uint32_t flagMask);
    ~NotificationLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    NotificationDirector* GetDirector() const { return m_Director; }
    uint32_t GetFlagMask() const { return m_FlagMask; }

    // Shows the widget (it starts its showing) and holds it while shown.
    void SetNotification(const std::shared_ptr<NotificationWidget>& notification);
    void ClearNotification();
    const std::shared_ptr<NotificationWidget>& GetNotification() const { return m_Notification; }
    // Nodes drawn beneath the widget; an empty one adds nothing.
    void AddBackgroundNode(const std::shared_ptr<scene2d_new::Node>& node);
    void ClearBackground();
    const std::vector<std::shared_ptr<scene2d_new::Node>>& GetBackgroundNodes() const { return m_Background; }

private:
    NotificationDirector* m_Director;
    uint32_t m_FlagMask;
    std::shared_ptr<NotificationWidget> m_Notification;
    std::vector<std::shared_ptr<scene2d_new::Node>> m_Background;
};

} // namespace qf::app
