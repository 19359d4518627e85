// A price on a catalogue widget: the four price nodes, each shown with its
// amount above 0 and hidden otherwise. The store's price display replaces
// this with the device's number formats and the free labels.
#include "store/Price.h"

#include "toolkit/LayoutWidget.h"

#include <string>

namespace qf::app {
namespace {

constexpr const char* kPriceZebcoins = "COST_ZEBCOINS";
constexpr const char* kPriceLifestylePoints = "COST_LIFEPOINTS";
constexpr const char* kPriceNeighbours = "COST_NEIGHBOURS";
constexpr const char* kPriceConstructionCoins = "COST_CONSTRUCT_COINS";

void ShowPriceNode(LayoutWidget& widget, const char* node, int amount)
{
    if (amount > 0) {
        const std::wstring text = std::to_wstring(amount);
        widget.SetStringValue(node, String(text.c_str()));
    }
    widget.SetNodeVisibility(node, amount > 0);
}

} // namespace

void Price::DisplayOn(LayoutWidget& widget, int tokenCount) const
{
    const CurrencyValue cost = GetCost(false);
    const bool needsFriends = m_FriendsCount >= 1;
    int zebcoins = needsFriends ? 0 : cost.m_Zebcoins;
    int lifestylePoints = needsFriends ? 0 : cost.m_LifestylePoints;
    // Held tokens show in the Zebcoins' place.
    if (tokenCount > 0) {
        zebcoins = tokenCount;
        lifestylePoints = 0;
    }
    ShowPriceNode(widget, kPriceZebcoins, zebcoins);
    ShowPriceNode(widget, kPriceLifestylePoints, lifestylePoints);
    ShowPriceNode(widget, kPriceNeighbours, m_FriendsCount);
    ShowPriceNode(widget, kPriceConstructionCoins, cost.m_Currency3);
}

void Price::HidePrice(LayoutWidget& widget)
{
    for (const char* node : {kPriceZebcoins, kPriceLifestylePoints, kPriceNeighbours, kPriceConstructionCoins})
        widget.SetNodeVisibility(node, false);
}

} // namespace qf::app
