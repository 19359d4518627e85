// The appearance lists' part-and-colour item.
#include "maz/ui/MAZListItemPart.h"

#include "data/SponsorshipData.h"
#include "maz/MAZModelFactory.h"
#include "qf/Platform.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Node.h"
#include "qf/scene2dnew/TextNode.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIList.h"
#include "ui/StringHelper.h"

#include <utility>

namespace qf::app {

namespace {

// Presents one selectable part and switches it between priced, owned, free and locked looks.
// SetMAZItem comes first: it binds the part and fills in both prices, the frame and the badge. One
// of the set-up calls may then refine that look, and these also settle whether the part counts as
// available. They share SetupCommon, which resets the pressing look, frame and click handler, so
// anything more specific has to be applied after it.
constexpr char kPartIcon[] = "ICON";
constexpr char kLockedText[] = "LOCKED_TEXT";
constexpr char kPrice[] = "PRICE";

} // namespace

MAZListItemPart::MAZListItemPart(const Symbol& identifier,
                                 const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

MAZListItemPart::~MAZListItemPart() = default;

bool MAZListItemPart::OnEvent(const Event& event)
{
    return UIListItem::OnEvent(event);
}

void MAZListItemPart::OnEvaluateLayout()
{
    UIListItem::OnEvaluateLayout();
    // Runs after the base layout, so the picture follows the frame's final place.
    m_Thumbnail.UpdateIconPosition();
}

void MAZListItemPart::Init()
{
    UIListItem::Init();
    SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVE), Symbol(PRESSING), Symbol(PRESSING));
}

void MAZListItemPart::SetMAZItem(const MAZItem* item)
{
    m_Item = item;
    // A null item leaves the prices, frame and handler as they were; only the pointer changes.
    if (item == nullptr)
        return;
    const int zebcoins = item->m_ZebcoinPrice;
    const int lifestylePoints = item->m_LifestylePointPrice;
    // Resets the look before the special cases below, so an item bound earlier as "none" or
    // unpriced does not pass its clips or frame on to the next part.
    SetupCommon();
    SetNumberValue(Symbol(COST_ZEBCOINS), zebcoins, GetPriceFormat(Symbol(COST_ZEBCOINS)));
    SetNumberValue(Symbol(COST_LIFEPOINTS), lifestylePoints, GetPriceFormat(Symbol(COST_LIFEPOINTS)));
    // Only a part with neither price asks for the "ICON_FULL" frame: prices 0 and 0 do, 0 and 5
    // keep "ICON".
    if (zebcoins == 0 && lifestylePoints == 0)
        SetIconBoundsNode(CString("ICON_FULL"));
    if (item->m_Name == Symbol("none")) {
        const Symbol noTick("ACTIVE_NO_TICK");
        SetPressingAnimations(Symbol(IDLE), noTick, noTick, noTick);
    }
    const SponsorshipData* sponsors = SponsorshipData::m_Instance;
    // The sponsor is looked up by name and colour together, so two colours of one garment can
    // differ in their badge.
    const Symbol sponsor = sponsors != nullptr ? sponsors->GetClothingSponsor(item->m_Name, item->m_Color) : Symbol();
    SetNodeVisibility(Symbol(SPONSOR_ADIDAS), sponsor == Symbol(SPONSOR_ADIDAS));
}

Symbol MAZListItemPart::GetPriceFormat(const Symbol& tag)
{
    const Platform* platform = Platform::GetPlatform();
    // With no platform object the phone formats are used.
    if (platform != nullptr && platform->IsTargetDeviceiPad())
        return Symbol(STRING_NUMBER_FORMAT);
    // Any tag other than the lifestyle point one gets the Zebcoin format.
    return Symbol(tag == Symbol(COST_LIFEPOINTS) ? STRING_HUD_LIFEPOINTS : STRING_HUD_ZEBCOINS);
}

void MAZListItemPart::SetupCommon()
{
    SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVE), Symbol(PRESSING), Symbol(PRESSING));
    SetIconBoundsNode(CString(kPartIcon));
    SetHandler(
        this, [](const UIButton*, uint32_t) { sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAZ_SELECTITEM)); },
        ButtonEventClick);
}

void MAZListItemPart::SetIconBoundsNode(const CString& name)
{
    NodePtr bounds = GetNode(name);
    // Lets callers ask for an optional frame such as "ICON_FULL" on layouts that have only "ICON".
    if (!bounds)
        bounds = GetNode(CString(kPartIcon));
    m_Thumbnail.SetFrame(bounds);
    if (bounds)
        bounds->SetVisible(true);
}

void MAZListItemPart::SetThumbnail(const CString& image)
{
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    m_Thumbnail.SetIcon(this, cache != nullptr && !image.empty() ? cache->FindTextureImage(image) : nullptr,
                        nullptr);
}

void MAZListItemPart::ClearThumbnail()
{
    m_Thumbnail.SetIcon(this, nullptr, nullptr);
}

void MAZListItemPart::ScaleThumbnailToFit(bool scale)
{
    if (scale)
        m_Thumbnail.ScaleThumbnailToFit(true);
}

void MAZListItemPart::SetupZebcoinCost(int price, ButtonMethod handler)
{
    SetupCost(price, std::move(handler), Symbol(COST_ZEBCOINS), Symbol(COST_LIFEPOINTS));
}

void MAZListItemPart::SetupLSPCost(int price, ButtonMethod handler)
{
    SetupCost(price, std::move(handler), Symbol(COST_LIFEPOINTS), Symbol(COST_ZEBCOINS));
}

void MAZListItemPart::SetupCost(int price, ButtonMethod handler, const Symbol& shownTag, const Symbol& hiddenTag)
{
    // Has to come before the handler is set below, because it installs the selection sound in the
    // same slot and would replace the caller's handler.
    SetupCommon();
    SetNodeVisibility(hiddenTag, false);
    if (const NodePtr tag = GetNodeFromSymbol(shownTag)) {
        // Uses the bare number format on every device, unlike SetMAZItem, which goes through
        // GetPriceFormat.
        const String text = StringHelper::GetInstance().IntToString(price, Symbol(STRING_NUMBER_FORMAT));
        if (const NodePtr label = FindNodeInNodeFromSymbol(Symbol(kPrice), tag)) {
            // The label may be a TextBox or a plain Text node; a node of another type keeps its
            // content.
            if (auto* box = dynamic_cast<TextBox*>(label.get()))
                box->SetText(text);
            else if (auto* plain = dynamic_cast<scene2d_new::Text*>(label.get()))
                plain->SetText(text);
        }
        // The tag is shown even for a price of 0. If the layout lacks the tag, the handler below
        // is still installed.
        tag->SetVisible(true);
    }
    SetHandler(this, std::move(handler), ButtonEventClick);
    m_Available = false;
}

void MAZListItemPart::HidePrices()
{
    SetNodeVisibility(Symbol(COST_ZEBCOINS), false);
    SetNodeVisibility(Symbol(COST_LIFEPOINTS), false);
}

void MAZListItemPart::SetupOwned()
{
    SetupCommon();
    // The order matters: SetupCommon adds a click handler, and MarkOwned then removes it. Called
    // alone, MarkOwned keeps the current frame and pressing look.
    MarkOwned();
}

void MAZListItemPart::SetupFree()
{
    SetupOwned();
}

void MAZListItemPart::MarkOwned()
{
    HidePrices();
    ClearHandler(this, ButtonEventClick);
    m_Available = true;
}

void MAZListItemPart::SetupLocked(int playerLevel)
{
    // With no item bound the level is 0, so any player level from 0 up returns early. For an
    // unlock level of 12, a player at 11 gets the locked look and one at 12 does not.
    const int unlockLevel = m_Item != nullptr ? m_Item->m_UnlockLevel : 0;
    if (playerLevel >= unlockLevel)
        return;
    SetStringValue(CString(kLockedText),
                   StringHelper::GetInstance().IntToString(unlockLevel, Symbol(STRING_LEVEL_NUM)));
    // No other set-up here enables the item again, so one that was locked stays disabled until a
    // caller changes that.
    SetEnabled(false);
    HidePrices();
    ClearHandler(this, ButtonEventClick);
    m_Available = false;
}

} // namespace qf::app
