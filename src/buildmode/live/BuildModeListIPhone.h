// The phone catalogue's lists: the same strip as the item list, which also
// fills itself with one button per catalogue tab, so that the phone screen
// can drill down from categories to their items.
#pragma once

#include "buildmode/live/BuildModeList.h"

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
};

} // namespace qf::app
