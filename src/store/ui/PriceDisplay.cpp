// A price on a catalogue widget: the four price nodes in the device's number
// formats, each shown with its amount above 0 and hidden otherwise, with the
// free-token count or the free label in the Zebcoins' place.
#include "store/Price.h"

#include "qf/Platform.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/TextBox.h"
#include "ui/StringHelper.h"

namespace qf::app {
namespace {

const Symbol kPriceZebcoins("COST_ZEBCOINS");
const Symbol kPriceLifestylePoints("COST_LIFEPOINTS");
const Symbol kPriceNeighbours("COST_NEIGHBOURS");
const Symbol kPriceConstructionCoins("COST_CONSTRUCT_COINS");

const Symbol kPriceFree("STRING_FREE");
const Symbol kPriceFreeTokens("STRING_FREE_TOKENS");

// The number formats of the four nodes; a tablet shows plain numbers.
struct PriceFormats {
    Symbol m_Zebcoins;
    Symbol m_LifestylePoints;
    Symbol m_Neighbours;
    Symbol m_ConstructionCoins;
};

PriceFormats DevicePriceFormats()
{
    const Platform* platform = Platform::GetPlatform();
    if (platform != nullptr && platform->IsTargetDeviceiPad()) {
        const Symbol number("STRING_NUMBER_FORMAT");
        return PriceFormats{number, number, number, number};
    }
    return PriceFormats{Symbol("STRING_HUD_ZEBCOINS"), Symbol("STRING_HUD_LIFEPOINTS"), Symbol("STRING_HUD_FRIENDS"),
                        Symbol("STRING_HUD_THIRD_CURRENCY")};
}

} // namespace

void UpdateNodeNumber(LayoutWidget& widget, const Symbol& node, int number, const Symbol& format)
{
    LayoutWidget::NodePtr found;
    if (const std::shared_ptr<TextBox> box = widget.GetCastNodeFromSymbolNoCreate<TextBox>(node)) {
        box->SetNumber(number, format);
        found = box;
    } else if (const auto text = widget.GetCastNodeFromSymbolNoCreate<scene2d_new::Text>(node)) {
        text->SetText(StringHelper::GetInstance().IntToString(number, format));
        found = text;
    }
    // The free label reads 0 and must still show.
    if (found)
        found->SetVisible(number > 0 || format == kPriceFree);
}

void Price::DisplayOn(LayoutWidget& widget, int tokenCount) const
{
    const CurrencyValue cost = GetCost(false);
    const PriceFormats formats = DevicePriceFormats();
    if (tokenCount < 0)
        tokenCount = GetFreeTokenCount();
    const bool nothingToPay =
        m_Cost.m_Zebcoins <= 0 && m_Cost.m_LifestylePoints <= 0 && m_Cost.m_Currency3 <= 0;
    int lifestylePoints = 0;
    if (tokenCount > 0) {
        UpdateNodeNumber(widget, kPriceZebcoins, tokenCount, kPriceFreeTokens);
    } else if (nothingToPay || GetFreeTokenCount() >= 1) {
        UpdateNodeNumber(widget, kPriceZebcoins, 0, kPriceFree);
    } else {
        // A social item is paid in friends alone.
        const bool needsFriends = m_FriendsRequired >= 1;
        UpdateNodeNumber(widget, kPriceZebcoins, needsFriends ? 0 : cost.m_Zebcoins, formats.m_Zebcoins);
        lifestylePoints = needsFriends ? 0 : cost.m_LifestylePoints;
    }
    UpdateNodeNumber(widget, kPriceLifestylePoints, lifestylePoints, formats.m_LifestylePoints);
    UpdateNodeNumber(widget, kPriceNeighbours, m_FriendsRequired, formats.m_Neighbours);
    UpdateNodeNumber(widget, kPriceConstructionCoins, cost.m_Currency3, formats.m_ConstructionCoins);
}

void Price::HidePrice(LayoutWidget& widget)
{
    for (const Symbol& node : {kPriceZebcoins, kPriceLifestylePoints, kPriceNeighbours, kPriceConstructionCoins})
        widget.SetNodeVisibility(node, false);
}

} // namespace qf::app
