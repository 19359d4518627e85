// CollectibleRewardDialog: the queued dialog of a find (first or repeat), a
// completed set or a completed collection. It shows the rewards and pays
// them once, when it leaves the director's queue.
#pragma once

#include "goals/Collectibles.h"
#include "notifications/ui/NotificationWidget.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

struct CollectibleItemSet;
class UIList;

class CollectibleRewardDialog : public NotificationWidget {
public:
    static constexpr NotificationType kNotificationType = 33;
    static constexpr NotificationPriority kNotificationPriority = 0;
    static constexpr uint16_t kNotificationFlags = 0x168;

    explicit CollectibleRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CollectibleRewardDialog() override;

    // The collection is complete.
    void Setup(const Collection& collection);
    // A set of the collection is complete.
    void Setup(const Collection& collection, const CollectibleItemSet& set);
    // The item was found; `flags` are the collectibles' display flags.
    void Setup(const Collection& collection, const CollectibleItem& item, int flags);

    void SetupCommon(const Symbol& title, const Symbol& name, const Symbol& sound, const CString& texturePack,
                     const Symbol& ownerId, const RewardCollection& rewards);
    // The special reward: the Unlock that applying the rewards grants, or
    // else the first amount.
    void DisplayObjectReward();
    // The amount list: one entry per currency, the last entry of a type.
    void DisplayRewards();
    void SetupTextBoxValue(UIList& list, const char* node, const char* textNode, int value);
    void SetupSharing(const Collection& collection, const Symbol& shareTextId, const Symbol& nameId);
    void TransitionToCollection(const Symbol& hobby);

    // Pays the rewards, once.
    void OnNotificationRemoved() override;

    const Symbol& GetOwnerID() const { return m_OwnerID; }
    const RewardCollection& GetRewards() const { return m_Rewards; }
    bool AreRewardsApplied() const { return m_RewardsApplied; }

private:
    Symbol m_OwnerID;
    RewardCollection m_Rewards;
    bool m_RewardsApplied = false;
};

} // namespace qf::app
