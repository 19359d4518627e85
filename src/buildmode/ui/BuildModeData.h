// The catalogue of build mode as its replaceable data set "build_mode" gives
// it: the category tabs of this kind of device with their unlock rules, icons
// and thumbnail packs, the preferred order of the items of each category, the
// display tags that item buttons carry, and the garden unlocks. Read at
// construction and again, in place, whenever a newer copy of the data arrives.
#pragma once

#include "qf/String.h"
#include "savegame/BuyCategory.h"
#include "symbols/UpdatableDatabase.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {

class UIButton;

class BuildModeData {
public:
    // The kind of a catalogue tab; a bit each.
    enum BuildModeCategory : int32_t {
        Garden = 1,
        House = 2,
        Inventory = 4,
        Items = 8,
    };

    // One catalogue tab.
    struct CategoryTabData {
        BuyCategory m_Category;
        // A set of BuildModeCategory bits.
        int32_t m_BuildCategory = 0;
        std::string m_Icon;
        // The suffix of the tab's thumbnail pack file.
        std::string m_Thumbnails;
        Symbol m_Title;
        // Any one of them unlocks the tab; the null symbol always does.
        std::vector<Symbol> m_UnlockEvents;
        int32_t m_UnlockLevel = 0;

        // Whether the player may open the tab now: by any of its unlock
        // events, or, without events, by the player's level and (unless a
        // surface or tool tab) at least one purchasable object type.
        bool ShouldUnlockTab() const;
    };

    // One kind of display tag and the object types that carry it.
    struct DisplayType {
        Symbol m_DisplayTypeId;
        Symbol m_IdleAnimation;
        Symbol m_SelectedAnimation;
        Symbol m_Label;
        std::vector<Symbol> m_Items;
    };

    struct GardenUnlockData {
        int32_t m_Level = 0;
        int32_t m_Plots = 0;
    };

    // The order in which the catalogue keys its item orderings: the high
    // words as signed numbers first, then the low words.
    struct CategoryOrder {
        bool operator()(const BuyCategory& a, const BuyCategory& b) const;
    };
    using ItemOrdering = std::map<BuyCategory, std::vector<Symbol>, CategoryOrder>;

    // Reads the data and rereads it whenever a newer copy replaces it.
    BuildModeData();
    ~BuildModeData();
    BuildModeData(const BuildModeData&) = delete;
    BuildModeData& operator=(const BuildModeData&) = delete;

    // Rereads everything; nothing changes while the data set is not valid.
    // References from the getters stay valid only until the next reload.
    void Reload();

    const std::vector<CategoryTabData>& GetCategoryTabData() const { return m_CategoryTabData; }
    // The first tab of `category`, else the first tab; the tab list must not
    // be empty.
    const CategoryTabData& GetCategoryTabData(const BuyCategory& category) const;
    // The tab button's name of a kind; SYMBOL_NULL for anything but one bit.
    static Symbol CategoryToSymbol(BuildModeCategory category);
    // Whether the catalogue is laid out for a tablet (else for a phone).
    static bool IsTabletLayout();
    // The kind of a tab button's name; Items for every other name.
    static BuildModeCategory SymbolToCategory(const Symbol& symbol);

    // The preferred order of exactly this category's items; empty when the
    // data gives none.
    const std::vector<Symbol>& GetItemOrdering(const BuyCategory& category) const;
    const ItemOrdering& GetItemOrderings() const { return m_ItemOrdering; }
    // "objects" + the thumbnails text of the category's tab + ".m3g", or
    // "objects.m3g" for a category without a tab.
    std::string ThumbnailFile(const BuyCategory& category) const;

    // SHOP_DISPLAY_SALE when on sale; otherwise the tag of the first display
    // type that lists the item; otherwise the empty symbol.
    Symbol GetDisplayTag(const Symbol& item, bool onSale) const;
    // Gives the button the idle and selected clips and the "TAG" label of
    // the item's display type; a button without one keeps its look.
    void SetupItemDisplay(const Symbol& item, const std::shared_ptr<UIButton>& button, bool onSale) const;

    const std::vector<DisplayType>& GetDisplayTypes() const { return m_DisplayTypes; }
    const std::vector<GardenUnlockData>& GetGardenUnlocks() const { return m_GardenUnlocks; }
    const UpdatableDatabase& GetDatabase() const { return m_Database; }
    UpdatableDatabase& GetDatabase() { return m_Database; }

private:
    // The first tab that shows exactly `category`, or null.
    const CategoryTabData* FindCategoryTab(const BuyCategory& category) const;

    std::vector<DisplayType> m_DisplayTypes;
    std::vector<CategoryTabData> m_CategoryTabData;
    std::vector<GardenUnlockData> m_GardenUnlocks;
    ItemOrdering m_ItemOrdering;
    const std::vector<Symbol> m_EmptyOrdering;
    UpdatableDatabase m_Database;
};

} // namespace qf::app
