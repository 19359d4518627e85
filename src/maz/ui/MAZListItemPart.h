// One part-and-colour choice in the appearance lists (a hair style in a
// colour, a top, a pair of shoes): its thumbnail, its price in Zebcoins or
// lifestyle points, an owned, free or locked look, a sponsor badge and the
// selection sound. The item's own click handler (owner: the item) is the one
// its set-ups replace or remove; handlers a list's owner adds stay.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/ListItemThumbnail.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

struct MAZItem;
class UIList;

class MAZListItemPart : public UIListItem {
public:
    MAZListItemPart(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZListItemPart() override;

    bool OnEvent(const Event& event) override;
    // Keeps the picture fitted to its frame.
    void OnEvaluateLayout() override;
    void Init() override;

    // Binds the item shown (not owned: the factory keeps it) and sets up its
    // prices, frame, pressing look and sponsor badge; null only clears it.
    void SetMAZItem(const MAZItem* item);
    // The pressing look, the "ICON" frame and the selection sound as the
    // item's own click handler.
    void SetupCommon();
    // The named child, else "ICON", frames the picture and is shown; with
    // neither the picture has no frame.
    void SetIconBoundsNode(const CString& name);
    // The picture of that name from the loaded packs.
    void SetThumbnail(const CString& image);
    void ClearThumbnail();
    // True makes the picture fit its frame on every device; false changes
    // nothing.
    void ScaleThumbnailToFit(bool scale);
    // Shows the price on its tag, hides the other tag and makes `handler`
    // the item's own click handler (in place of the selection sound).
    void SetupZebcoinCost(int price, ButtonMethod handler);
    void SetupLSPCost(int price, ButtonMethod handler);
    // No price shown and no click handler of the item's own.
    void SetupOwned();
    void SetupFree();
    void MarkOwned();
    // Below the item's unlock level: the level text, disabled, no prices and
    // no click handler of its own. At or above it nothing changes.
    void SetupLocked(int playerLevel);

    // The number format of a price tag ("COST_ZEBCOINS" or
    // "COST_LIFEPOINTS"): bare numbers on tablets, the currency's own format
    // on phones.
    static Symbol GetPriceFormat(const Symbol& tag);

    const MAZItem* GetMAZItem() const { return m_Item; }
    // Shown free or owned (rather than priced or locked).
    bool IsAvailable() const { return m_Available; }
    void SetList(const std::shared_ptr<UIList>& list) { m_List = list; }
    std::shared_ptr<UIList> GetList() const { return m_List.lock(); }
    const ListItemThumbnail& GetThumbnail() const { return m_Thumbnail; }

private:
    void SetupCost(int price, ButtonMethod handler, const Symbol& shownTag, const Symbol& hiddenTag);
    void HidePrices();

    ListItemThumbnail m_Thumbnail;
    const MAZItem* m_Item = nullptr;
    bool m_Available = false;
    std::weak_ptr<UIList> m_List;
};

} // namespace qf::app
