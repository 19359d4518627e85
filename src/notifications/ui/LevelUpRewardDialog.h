// LevelUpRewardDialog: the dialog of a new level. It shows the level, the
// lifestyle points it brings and a list of what it unlocks (a Zeb and a house
// for the town map, objects, appearance items, surfaces); setting it up pays
// the points, and when it leaves the queue the level's follow-ups run (the
// experience bar's attention, store and top-level messages, the review
// question, the store's level-up offers) unless a share was asked for.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new {
class Node;
}
namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ObjectType;
class ObjectUnlockedListItem;
class Scrollable;
class UIList;

class LevelUpRewardDialog : public NotificationWidget {
public:
    explicit LevelUpRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~LevelUpRewardDialog() override;

    // The filter of the object types that the level unlocks: offered in a
    // category, not abstract, not disabled, unlocked at exactly the level.
    struct ObjectUnlockedAtLevelPredicate {
        int m_Level = 0;
        bool operator()(const ObjectType* type) const;
    };

    // Texts, the unlock list, the lifestyle points and the buttons; pays the
    // lifestyle points of the save's current level (once, here).
    void Setup(int level);
    void SetLevelNumber(int level);
    // Fills the unlock list for the level and shows the group that fits its
    // number of entries.
    void PrepareUnlockedItems(int level);
    // Shows the named group of BASE_1 ... BASE_MAX and hides the others (all
    // of them for any other symbol).
    void SetScrollVisible(const Symbol& group);
    // The lifestyle points of the save's current level; 0 without a save or
    // metascore table.
    static int GetLSPGainedForLevel();
    // The unlock list's order: by the entries' sort keys' texts.
    static int CompareUnlockedItems(const std::shared_ptr<scene2d_new::Node>& a,
                                    const std::shared_ptr<scene2d_new::Node>& b);
    // The level's follow-ups, run when the dialog leaves the queue.
    void OnDialogFinished();

    // The share buttons' handlers; both mark that a share was asked for
    // since the dialog was last displayed.
    void ShareFacebook(int level);
    void ShareTwitter(int level);
    bool IsShareRequested() const { return m_ShareRequested; }

    const std::shared_ptr<UIList>& GetUnlockedList() const { return m_UnlockedList; }
    const std::shared_ptr<Scrollable>& GetUnlockedScroll() const { return m_UnlockedScroll; }

    void NotificationDisplaying() override;
    void OnNotificationRemoved() override;

private:
    // Adds one entry of the "hud_events_reward_item" layout, sorted in.
    void AddUnlockedItem(const Symbol& identifier, const Symbol& sortKey,
                         const std::function<void(ObjectUnlockedListItem&)>& fill);

    std::shared_ptr<UIList> m_UnlockedList;
    std::shared_ptr<Scrollable> m_UnlockedScroll;
    bool m_ShareRequested = false;
};

} // namespace qf::app
