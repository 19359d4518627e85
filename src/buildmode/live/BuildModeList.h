// The catalogue's scrolling strip of item buttons: for the tab the player
// opened, the purchasable object types or surfaces of its category, or the
// objects stored in the inventory, each with name, price, thumbnail, display
// tag and lock state. A tap starts placing the object or painting with the
// surface through the build-mode screen. Buttons are pooled, as a catalogue
// is refilled on every change of tab.
#pragma once

#include "toolkit/LayoutPool.h"
#include "savegame/BuyCategory.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIButton.h"

#include <memory>
#include <string>
#include <vector>

namespace qf {
class TextureImage;
}

namespace qf::app {

class BuildMode;
class BuildModeLayer;
class ObjectType;
class Surface;

class BuildModeList : public LayoutWidget {
public:
    enum LockType : int {
        LOCK_NONE = 0,
        // Disabled, "LOCKED" with the level that opens it.
        LOCK_LEVEL = 1,
        LOCK_DISABLED = 2,
        // Disabled, "ITEM_CAP": the lot has reached its limit of distinct items.
        LOCK_ITEM_CAP = 3,
        // Disabled, "MORE_ZEBS": one more needs another Zeb in the town.
        LOCK_MORE_ZEBS = 4,
    };

    // Every button qualifies.
    struct SnapTruePredicate {
        bool operator()(const std::shared_ptr<UIButton>&) const { return true; }
    };

    static constexpr const char* kItemLayout = "btn_item_store_build_buy";
    static constexpr const char* kThumbnailFolder = "/published/texturepacks_thumbnails/";

    BuildModeList(BuildMode* buildMode, std::shared_ptr<Scrollable> scrollable);
    ~BuildModeList() override;

    // The refresh event updates the countdown of the countdown buttons.
    bool OnEvent(const Event& event) override;
    // One row on tablets; columns of three on phones.
    void Repack() override;

    // Fills the list with the category's catalogue; the number of buttons.
    int PopulateItems(const BuyCategory& category);
    // Fills the list with the inventory's objects of the category.
    int PopulateInventory(const BuyCategory& category);
    // Empties the list and releases its thumbnail packs; the buttons go back
    // to the pool only through the populate operations.
    void Clear();

    std::shared_ptr<UIButton> CreateItemButton(const Surface& surface, LockType lock);
    std::shared_ptr<UIButton> CreateItemButton(const ObjectType& type, LockType lock, int count);
    void InitItemButton(const std::shared_ptr<UIButton>& button, const ObjectType& type, LockType lock, int count);

    void OnSurfaceClick(const UIButton* button, int index, const Surface* surface);
    void OnObjectClick(const UIButton* button, int index, const ObjectType* type, bool fromInventory);

    static std::shared_ptr<TextureImage> GetIcon(const Surface& surface);
    // The inventory icon when the cache has it, else the catalogue picture
    // named by the type's id.
    static std::shared_ptr<TextureImage> GetIcon(const ObjectType& type);

    // Loads the thumbnail pack `name` for this fill, once.
    void LoadThumbnails(const std::string& name);

    // Scrolls at once to centre the first enabled button the predicate takes.
    template <class Predicate>
    void SnapToFirstValidItem(Predicate predicate);

    const std::vector<std::shared_ptr<UIButton>>& GetButtons() const { return m_Buttons; }
    const std::vector<std::string>& GetThumbnailPacks() const { return m_ThumbnailPacks; }
    const std::vector<std::weak_ptr<UIButton>>& GetCountdownButtons() const { return m_CountdownButtons; }
    const LayoutPool<UIButton>& GetButtonPool() const { return m_ButtonPool; }

protected:
    BuildMode* GetBuildMode() const { return m_BuildMode; }
    BuildModeLayer* GetLayer() const { return m_Layer; }
    // The button joins the list's children and its buttons.
    void Append(const std::shared_ptr<UIButton>& button);

private:
    // Every shown button back to the pool, then Clear; the thumbnail packs
    // of the fill stay loaded and are given to the caller.
    std::vector<std::string> ReturnButtons();
    // Releases the held packs that the new fill did not load again.
    void ReleaseHeldPacks(const std::vector<std::string>& held);
    // The lock nodes and the enabled state of a lock type.
    static void ShowLock(UIButton& button, LockType lock);
    void SnapCenterOn(const UIButton& button);

    BuildMode* m_BuildMode = nullptr;
    BuildModeLayer* m_Layer = nullptr;
    // Held weakly: the area holds the list as the node it scrolls, and a
    // strong hold both ways would keep the pair alive for ever.
    std::weak_ptr<Scrollable> m_Scrollable;
    std::vector<std::shared_ptr<UIButton>> m_Buttons;
    std::vector<std::weak_ptr<UIButton>> m_CountdownButtons;
    std::vector<std::string> m_ThumbnailPacks;
    LayoutPool<UIButton> m_ButtonPool;
};

// The phone's category list never settles on the move and sell or the
// inventory category buttons.
struct CategorySnapPredicate {
    bool operator()(const std::shared_ptr<UIButton>& button) const;
};

template <class Predicate>
void BuildModeList::SnapToFirstValidItem(Predicate predicate)
{
    for (const std::shared_ptr<UIButton>& button : m_Buttons) {
        if (button->IsEnabled() && predicate(button)) {
            SnapCenterOn(*button);
            return;
        }
    }
}

} // namespace qf::app
