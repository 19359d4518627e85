// TownValueRewardDialog: the town value has passed a reward threshold. It
// shows the town value, counts the reward's lifestyle points up from zero and
// tells the next threshold and its reward; with another layout it is the
// welcome back. It pays nothing itself: the scene pays when it queues it.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <list>
#include <memory>

namespace qf::scene2d_new {
class Node;
class Text;
}
namespace qf::scene2d_new::layouts {
class ClipEventLayoutEvent;
class LayoutEntity;
}

namespace qf::app {

class UIButton;
struct TownValueReward;

class TownValueRewardDialog : public NotificationWidget {
public:
    // The time a counting text takes from 0 to its target.
    static constexpr int32_t kCountMilliseconds = 1200;
    // The amount meaning "none": it counts to 0.
    static constexpr int32_t kNoAmount = 2147483647;

    explicit TownValueRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TownValueRewardDialog() override;

    // One text counting up.
    struct CountingEntry {
        bool m_Active = true;
        std::shared_ptr<scene2d_new::Text> m_Node;
        int32_t m_Target = 0;
        int32_t m_Elapsed = 0;
    };

    // Keeps the continue button, the town-value, reward and next-reward
    // texts as they are appended.
    void AppendChild(const NodePtr& child) override;
    // Texts, the next reward, the count of the reward's lifestyle points and
    // the buttons.
    void Setup(int32_t townValue, const TownValueReward& reward);
    // Starts counting the text node up to the target from 0; nothing for a
    // node that is not a text.
    void AddTextNodeToList(const NodePtr& node, int32_t target);

    // The share buttons' handlers.
    void ShareFacebook(int townValue);
    void ShareTwitter(int townValue);

    // "INCREMENT" activates the counting entry of the node it names.
    bool OnClipEventLayoutEvent(const scene2d_new::layouts::ClipEventLayoutEvent& event) override;
    // The counting entries advance.
    void OnUpdate(const Timestep& timestep) override;
    // No idle clip.
    void SetIdleAnimation() override {}
    Symbol GetTransitionInAnim() const override { return m_TransitionIn; }

    const std::list<CountingEntry>& GetCountingEntries() const { return m_Counting; }

private:
    Symbol m_TransitionIn;
    std::list<CountingEntry> m_Counting;
    std::shared_ptr<UIButton> m_ContinueButton;
    NodePtr m_TownValueText;
    NodePtr m_RewardText;
    NodePtr m_NextRewardText;
    bool m_NoHeader = false;
};

} // namespace qf::app
