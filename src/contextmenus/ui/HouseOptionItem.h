// HouseOptionItem: one pressable item of the house options dialog's rows: a
// thumbnail, a text and, when there is something to pay, the price. A
// disabled item only looks disabled; it stays pressable so that its handler
// can tell the player why the action is refused.
#pragma once

#include "qf/String.h"
#include "store/CurrencyValue.h"
#include "toolkit/UIListItem.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf {
class TextureImage;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Price;

class HouseOptionItem : public UIListItem {
public:
    // The layout of the options and of single Zebs.
    static constexpr const char* kLayout = "btn_item_house_relocate";
    // The layouts of households of two, of three, and of four or more.
    static constexpr const char* kTwoZebsLayout = "btn_item_house_relocate_2zebs";
    static constexpr const char* kThreeZebsLayout = "btn_item_house_relocate_3zebs";
    static constexpr const char* kFourZebsLayout = "btn_item_house_relocate_4zebs";

    HouseOptionItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~HouseOptionItem() override;

    // The price of moving one Zeb or a household (the lot data's; nothing
    // without it).
    static CurrencyValue MoveCost(bool household);

    // The thumbnail (none for an empty path), the text and the price; with
    // `hideWhenFree` a price that asks for nothing, or that a token the
    // player holds pays, shows no price nodes at all.
    void Setup(const CString& thumbnail, const String& text, const Price& price, bool hideWhenFree);
    void Setup(const CString& thumbnail, const Symbol& textId, const Price& price, bool hideWhenFree);

    void SetupAddNewZeb(const Price& price);
    void SetupRelocateZeb();
    void SetupRelocateZebGroup();
    void SetupViewHouse();
    // A Zeb that may move in: its portrait, its full name, the move price.
    void SetupRelocateZeb(const Symbol& zebId);
    // A household (ordered by age): its family name, the portraits of up to
    // four of its oldest humans, their number and the household's price.
    void SetupRelocateZebGroup(const std::vector<Symbol>& household);
    void SetupDemolishHouse();

    void SetupThumbnail(const std::shared_ptr<TextureImage>& image);
    // The one "DISABLED" clip for every pressing state.
    void SetDisabled();
    // Calls `click` on every click of the item.
    void SetClickHandler(std::function<void()> click);
};

} // namespace qf::app
