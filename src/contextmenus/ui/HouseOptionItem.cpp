// The house option items: the common filling of thumbnail, text and price,
// the main row's five options, the disabled look and the click.
#include "contextmenus/ui/HouseOptionItem.h"

#include "contextmenus/ui/HouseOptionsDialog.h"
#include "definitions/BuildableLotData.h"
#include "qf/Format.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "store/CurrencyValue.h"
#include "store/Price.h"
#include "toolkit/Thumbnail.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"
#include "worldview/ui/IPortraitSource.h"

#include <string>
#include <utility>

namespace qf::app {

namespace {

// A price of exactly that value: no free token, no friends to unlock it.
Price ValuePrice(const CurrencyValue& value)
{
    return Price(value, Symbol(), 0);
}

// One positive amount is enough; zero and negative amounts ask for nothing.
bool AsksForSomething(const CurrencyValue& cost)
{
    return cost.m_Currency3 > 0 || cost.m_LifestylePoints > 0 || cost.m_Zebcoins > 0;
}

// The click adapter: the button and the event kind do not matter to the
// option, only that it was pressed.
void buttonHandlerShim(const std::function<void()>& click, const UIButton* button, uint32_t kind)
{
    (void)button;
    (void)kind;
    // An item may be given an empty handler. Calling an empty std::function throws, so the click
    // is dropped instead.
    if (click)
        click();
}

// The result is null when no portrait source is installed, and callers pass that null on to the
// thumbnail.
std::shared_ptr<TextureImage> NormalPortrait(const Symbol& zebId)
{
    IPortraitSource* portraits = IPortraitSource::Get();
    return portraits != nullptr ? portraits->GetPortrait(zebId, Symbol(PORTRAIT_NORMAL)) : nullptr;
}

// The household items show at most this many portraits.
constexpr int kHouseholdPortraits = 4;

} // namespace

HouseOptionItem::HouseOptionItem(const Symbol& identifier,
                                 const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

HouseOptionItem::~HouseOptionItem() = default;

// Without lot data a move counts as free, and since the relocation items hide free prices, their
// price nodes then disappear as well.
CurrencyValue HouseOptionItem::MoveCost(bool household)
{
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    if (lots == nullptr)
        return CurrencyValue::Free;
    return household ? lots->GetMoveZebGroupCost() : lots->GetMoveZebCost();
}

// All the named set-ups end up here. A move cost of, say, 500 Zebcoins with no token involved asks
// for something under both GetCost calls and is displayed; a free price fails the test and is
// hidden.
void HouseOptionItem::Setup(const CString& thumbnail, const String& text, const Price& price, bool hideWhenFree)
{
    // An empty path leaves the thumbnail node untouched. The single Zeb and household set-ups rely
    // on this, because they put in portrait images themselves after this call.
    if (!thumbnail.empty())
        if (const auto node = GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL")))
            node->SetIcon(thumbnail);
    SetStringValue("TEXT_HOUSE_DESCRIPTION", text);
    SetNodeVisibility("TIME", false);
    // The cost with tokens counted is nothing both when the price asks for
    // nothing and when a free token the player holds pays it.
    if (hideWhenFree && (!AsksForSomething(price.GetCost(true)) || !AsksForSomething(price.GetCost(false))))
        Price::HidePrice(*this);
    else
        price.DisplayOn(*this, -1);
}

void HouseOptionItem::Setup(const CString& thumbnail, const Symbol& textId, const Price& price, bool hideWhenFree)
{
    Setup(thumbnail, StringHelper::GetInstance().GetLocalizedString(textId), price, hideWhenFree);
}

void HouseOptionItem::SetupAddNewZeb(const Price& price)
{
    Setup(CString("hud_house_zeb.tif"), Symbol("STRING_ADD_NEW_ZEB"), price, true);
}

// This is the main row's option that leads to the choice of a Zeb; the overload taking an id fills
// one candidate in that choice. Both show the same single-Zeb move cost.
void HouseOptionItem::SetupRelocateZeb()
{
    Setup(CString("hud_house_relocate_zeb.tif"), Symbol("STRING_RELOCATE_ZEB_TITLE"), ValuePrice(MoveCost(false)),
          true);
}

void HouseOptionItem::SetupRelocateZebGroup()
{
    Setup(CString("hud_house_relocate_zebgroup.tif"), Symbol("STRING_RELOCATE_HOUSEHOLD_TITLE"),
          ValuePrice(MoveCost(true)), true);
}

// Viewing costs nothing, so the free price combined with `hideWhenFree` serves only to remove the
// price nodes from the layout.
void HouseOptionItem::SetupViewHouse()
{
    Setup(CString("hud_house_build.tif"), Symbol("STRING_VIEW_HOUSE"), ValuePrice(CurrencyValue::Free), true);
}

void HouseOptionItem::SetupDemolishHouse()
{
    Setup(CString("hud_house_demolish.tif"), Symbol("STRING_DEMOLISH_HOUSE"), ValuePrice(CurrencyValue::Free), true);
}

void HouseOptionItem::SetupRelocateZeb(const Symbol& zebId)
{
    const std::shared_ptr<TextureImage> portrait = NormalPortrait(zebId);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<ZebRecord> record = save ? save->GetZebRecord(zebId) : nullptr;
    // A Zeb without a record, or a missing save, gives an empty text; the item is still built with
    // its price and portrait.
    Setup(CString(), record ? record->GetName() : String(), ValuePrice(MoveCost(false)), true);
    SetupThumbnail(portrait);
}

void HouseOptionItem::SetupRelocateZebGroup(const std::vector<Symbol>& household)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // The emptiness test must precede front(), which is undefined on an empty vector. Without a
    // first member the family pattern is filled with an empty last name.
    const std::shared_ptr<ZebRecord> first =
        save && !household.empty() ? save->GetZebRecord(household.front()) : nullptr;
    const String text = Format(StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_FAMILY")),
                               first ? first->GetLastName() : String());
    Setup(CString(), text, ValuePrice(MoveCost(true)), true);
    const int humans = HouseOptionsDialog::GetNumHumanZebsInGroup(household);
    // Nodes count from 1 and members from 0, so THUMBNAIL_1 shows household[0]. The loop stops at
    // the smallest of the human count, the four portraits and the list's size: five members with
    // five humans fill THUMBNAIL_1 to THUMBNAIL_4. The list's order decides who is pictured.
    for (int t = 1; t <= humans && t <= kHouseholdPortraits && t <= int(household.size()); ++t) {
        const auto node = GetCastNodeNoCreate<Thumbnail>(CString(("THUMBNAIL_" + std::to_string(t)).c_str()));
        // The smaller household layouts need not have every numbered node, so a missing one is
        // skipped and the loop goes on.
        if (!node)
            continue;
        node->SetIcon(NormalPortrait(household[size_t(t - 1)]));
        node->SetFlags(Thumbnail::ScaleToFit);
    }
    // The amount is the full human count, not the number of portraits: a household of five humans
    // shows 5 beside four pictures.
    SetStringValue("AMOUNT", Format(String(L"{0}"), humans));
}

void HouseOptionItem::SetupThumbnail(const std::shared_ptr<TextureImage>& image)
{
    if (const auto node = GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL")))
        node->SetIcon(image);
}

void HouseOptionItem::SetDisabled()
{
    SetSingleAnimation(Symbol("DISABLED"));
}

void HouseOptionItem::SetClickHandler(std::function<void()> click)
{
    // The function is moved into the handler, which then owns it, so the caller's object need not
    // outlive this call.
    AddHandler(
        this,
        [click = std::move(click)](const UIButton* button, uint32_t kind) { buttonHandlerShim(click, button, kind); },
        ButtonEventClick);
}

} // namespace qf::app
