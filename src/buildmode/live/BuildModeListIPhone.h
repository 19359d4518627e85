// The phone catalogue's lists: the same strip as the item list, which also
// fills itself with one button per catalogue tab, so that the phone screen
// can drill down from categories to their items.
#pragma once

#include "buildmode/live/BuildModeList.h"
#include "toolkit/LayoutPool.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {

class BuildModeListIPhone : public BuildModeList {
public:
    static constexpr const char* kCategoryLayout = "btn_hud_store_category";

    BuildModeListIPhone(BuildMode* buildMode, std::shared_ptr<Scrollable> scrollable);

    // One button per tab the player may open now: in inventory mode only the
    // tabs whose category the inventory holds, otherwise every tab but the
    // inventory's own; the number of buttons.
    int PopulateCategories(bool inventoryMode);
    // A category button was tapped: the screen opens its category.
    void OnCategoryClick(const UIButton* button, int index, BuyCategory category);

    // The layout of a tab's button: the base name with the suffix of the
    // tab's kind of category.
    static std::string CategoryLayoutName(const BuyCategory& category);

private:
    // The tab's icon, looked for once per list: the search may read a loose
    // picture from the disk, and the panel is rebuilt on every refresh.
    std::shared_ptr<TextureImage> FindIcon(const std::string& name);

    std::map<std::string, std::shared_ptr<TextureImage>> m_Icons;
    // The category buttons are pooled per layout, as the panel is rebuilt on
    // every refresh.
    std::map<std::string, LayoutPool<UIButton>> m_CategoryPools;
    // The category buttons shown, each with its layout.
    std::vector<std::pair<std::shared_ptr<UIButton>, std::string>> m_CategoryButtons;
};

} // namespace qf::app
