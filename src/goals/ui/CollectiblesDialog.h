// CollectiblesDialog: the collection browser. One tab per collection, a row
// per counted set with its items and reward, a last row with the
// collection's reward, and the buttons to go on, to buy a random unlock and
// to reset a complete collection.
#pragma once

#include "game/ChoiceDistribution.h"
#include "goals/Collectibles.h"
#include "notifications/ui/NotificationWidget.h"
#include "ui/dialogs/UICommon.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CollectiblesThingyWidget;
class UIList;
class UIListItem;
class UITabList;

// The last item won by the random unlock of each hobby and how often in a
// row, for the program's run: the same item is won at most twice in a row.
class HobbyRandomUnlockCount {
public:
    static HobbyRandomUnlockCount& GetInstance();

    // Whether the draw of `item` for the hobby is accepted: at most
    // `m_Limit` times in a row, or after 50 refusals in a row.
    bool AddItem(const Symbol& hobby, const Symbol& item);
    void Clear() { m_Entries.clear(); }

private:
    std::unordered_map<Symbol, std::pair<Symbol, int>> m_Entries;
    int m_Limit = 2;
};

class CollectiblesDialog : public NotificationWidget {
public:
    static constexpr NotificationType kNotificationType = 32;
    static constexpr NotificationPriority kNotificationPriority = 0;
    static constexpr uint16_t kNotificationFlags = 0x168;
    // Each widget of the spin lights this long before the next.
    static constexpr int32_t kSpinStepMs = 150;

    enum RandomUnlockState : int { kIdle = 0, kSpinning = 1, kWon = 2 };

    using ThingyPtr = std::shared_ptr<CollectiblesThingyWidget>;

    explicit CollectiblesDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CollectiblesDialog() override;

    void Init() override;
    void OnUpdate(const Timestep& timestep) override;

    // Shows the hobby's collection with `selectedItem` (empty: none) as just
    // found; also rebuilds after a change.
    void Setup(const Symbol& hobby, const Symbol& selectedItem);
    void OnTabSelected(const Symbol& tab);
    // Empties the shown collection (no confirmation) and shows it again.
    void ResetCollection();
    void TryUnlockRandomItem();
    void DoUnlockRandomItem();
    void UnlockItem(const ThingyPtr& widget);
    void DisplayRewards(const std::shared_ptr<UIListItem>& row, const RewardCollection& rewards, int status,
                        const Symbol& lastUnlocked);
    // Plays the special clips of the highlighted widgets with `callback` at
    // their ends; true when at least one clip started.
    bool HighlightUnlockedItems(const std::function<void()>& callback);

    // Shown, then the unlocked items' clips play.
    void OnTransitionInEnded() override;
    void NotificationDisplaying() override;
    void CloseNotification() override;
    bool CanClearBackground() const override { return m_ClearBackground; }
    // The node "BG", taken out of the dialog for the director; null without.
    NodePtr GetBackground() override;

    const Symbol& GetHobby() const { return m_Hobby; }
    int GetRandomUnlockPrice() const { return m_RandomUnlockPrice; }
    int GetRandomUnlockState() const { return m_RandomUnlockState; }
    const ThingyPtr& GetChosen() const { return m_Chosen; }
    const std::vector<ThingyPtr>& GetSpinSequence() const { return m_SpinSequence; }
    size_t GetSpinCursor() const { return m_SpinCursor; }
    const std::shared_ptr<UIList>& GetItemList() const { return m_ItemList; }
    const std::shared_ptr<UITabList>& GetTabs() const { return m_Tabs; }
    const UICommon::CountdownTimer& GetDelayTimer() const { return m_DelayTimer; }

private:
    // The random unlock's end: the dialog closes, the find is recorded and
    // the price taken.
    void FinishRandomUnlock();
    void ReleaseTexturePacks();
    void ClearDraw();

    Symbol m_Hobby;
    int m_RandomUnlockPrice = 0;
    std::vector<ThingyPtr> m_Highlighted;
    Symbol m_ScrollTarget;
    std::shared_ptr<UIList> m_ItemList;
    Random::ChoiceDistribution<ThingyPtr> m_RandomChoice;
    std::vector<ThingyPtr> m_SpinSequence;
    size_t m_SpinCursor = 0;
    ThingyPtr m_Chosen;
    bool m_ClearBackground = true;
    int m_RandomUnlockState = kIdle;
    UICommon::CountdownTimer m_SpinStepTimer;
    UICommon::CountdownTimer m_DelayTimer;
    std::shared_ptr<UITabList> m_Tabs;
};

} // namespace qf::app
