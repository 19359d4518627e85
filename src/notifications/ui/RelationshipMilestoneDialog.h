// RelationshipMilestoneDialog: two Zebs' relationship has reached a new state
// (or one has moved in with the other): both portraits, the state's name, a
// sentence with both first names, the experience it brings and sharing. A
// wedding's continue makes both Zebs complete. It pays nothing itself: the
// scene pays when it queues it.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IZebObject;
class Portrait;
class UIButton;

// The node's child "PORTRAIT" when the node is a layout widget; null
// otherwise or without that child.
std::shared_ptr<Portrait> GetPortraitFromNode(const scene2d_new::NodePtr& node);

class RelationshipMilestoneDialog : public NotificationWidget {
public:
    explicit RelationshipMilestoneDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RelationshipMilestoneDialog() override;

    // Keeps the portraits, texts and buttons as they are appended.
    void AppendChild(const NodePtr& child) override;
    // Sound, texts, portraits and buttons for the milestone (a relationship
    // state, or ACTION_ASKTOMOVEIN); either Zeb may be null.
    void Setup(const Symbol& milestone, const IZebObject* zeb, const IZebObject* otherZeb);
    // Each of the two Zebs still in the scene starts ACTION_COMPLETE.
    static void PlayActionComplete(const Symbol& zeb, const Symbol& otherZeb);

    // The share buttons' handlers; with either Zeb gone nothing is shared,
    // since the post names both.
    void ShareFacebook(const Symbol& milestone, const IZebObject* zeb, const IZebObject* otherZeb);
    void ShareTwitter(const Symbol& milestone, const IZebObject* zeb, const IZebObject* otherZeb);

private:
    std::shared_ptr<Portrait> m_Portrait1;
    std::shared_ptr<Portrait> m_Portrait2;
    NodePtr m_HeaderText;
    NodePtr m_StatusText;
    NodePtr m_XPText;
    std::shared_ptr<UIButton> m_ContinueButton;
    std::shared_ptr<UIButton> m_FacebookButton;
    std::shared_ptr<UIButton> m_TwitterButton;
};

} // namespace qf::app
