// CollectiblesThingyWidget: one collectible item or one reward, in the
// collection browser's rows and in the reward dialogs: its picture and name,
// the status clip with a special clip played later, the rarity badge, or an
// amount or a piece of unlocked content.
#pragma once

#include "goals/Collectibles.h"
#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CollectiblesThingyWidget : public LayoutWidget {
public:
    enum Status : int {
        STATUS_NOT_FOUND = 0,
        STATUS_FOUND = 1,
        // Plays "NOT_FOUND" now and "JUST_FOUND" when asked.
        STATUS_JUST_FOUND = 2,
        STATUS_NEW_FOUND = 3,
        STATUS_LOCKED = 4,
        STATUS_UNLOCKED = 5,
        // Plays LOCKED now and "UNLOCKING" when asked.
        STATUS_UNLOCKING = 6,
    };

    // Made hidden: a slot that nothing sets up stays out of sight.
    explicit CollectiblesThingyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CollectiblesThingyWidget() override;

    // Shows the item of the collection with the status; a not-found item
    // that is not unlocked yet shows as locked, with its unlock level.
    // Returns the status shown.
    Status SetupStatus(const Collection& collection, const Symbol& itemId, Status status);
    // Plays the status clip and the rarity badge's; true when a special
    // clip waits for `PlaySpecialAnim`.
    bool SetupStatusAnimations(Status status, Prevalence prevalence);
    // The item as a new find.
    void SetupNewFound(const CollectibleItem& item);
    // An amount of a currency (the reward types 2 to 6) with its title.
    void SetupRewardAmount(int type, int amount, const Symbol& title);
    // A piece of content: its picture and name (an empty name hides it).
    void SetupRewardObject(const Symbol& id, const CString& picture, const Symbol& name);
    // The content an unlock event unlocks: an object type, else the free
    // object with the given picture and title, else a look of the character
    // creation, else a surface; else the widget stays as it was.
    void SetupRewardUnlock(const Symbol& unlockEvent, const CString& pictureOverride, const Symbol& title,
                           const Symbol& freeObjectId);
    void SetTextBoxAmount(const char* node, int amount, bool visible);
    void PlayRandomPickAnim();
    // Plays the special clip, with `callback` at its end; without one (or
    // when the layout lacks the clip) nothing plays, the callback is never
    // called and the result is false.
    bool PlaySpecialAnim(AnimEndHandler callback);

    const Symbol& GetItemID() const { return m_ItemID; }
    const Symbol& GetSpecialAnim() const { return m_SpecialAnim; }

private:
    void SetThumbnail(const CString& picture);
    // Starts the clip on this widget's layout: false when it has none.
    bool PlayClip(const Symbol& clip);

    Symbol m_ItemID;
    Symbol m_SpecialAnim;
};

} // namespace qf::app
