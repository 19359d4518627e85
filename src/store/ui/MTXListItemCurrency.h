// MTXListItemCurrency: one purchasable pack in a list of the currency store:
// its price, amount or title, bonus badge and icon, the keys the store sorts
// its items by, and the purchase handler on a tap.
#pragma once

#include "store/ui/MTXPacks.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf {
class TextureImage;
}
namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MTXListItemCurrency : public UIListItem {
public:
    MTXListItemCurrency(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    explicit MTXListItemCurrency(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MTXListItemCurrency() override;

    void Init() override;
    // Shows the pack and makes `handler` the item's click.
    void Setup(const MTXPacks::ItemPack& pack, const ButtonMethod& handler);
    void SetIcon(const std::shared_ptr<TextureImage>& image);

    // Priced packs by price in cents (truncated); others by amount with the
    // sign bit inverted, so that they follow every priced one, larger first.
    static int PriceSortKey(double price, int amount);
    // The badge's string id for a bonus kind, empty for none.
    static Symbol BonusStringId(MTXPacks::BonusType bonus);

    int GetPriceSortKey() const { return m_PriceSortKey; }
    int GetSortPriority() const { return m_SortPriority; }

private:
    int m_PriceSortKey = 0;
    int m_SortPriority = 0;
};

} // namespace qf::app
