// MAZWidgetSalon: the shop widget of the edit-Zeb shops. A tab strip whose
// tabs, panels and lists come from the shop's data, lists of parts and
// colours and of whole outfits that the player tries on, the running
// subtotal in Zebcoins and lifestyle points, and the accept, back, store and
// town buttons; accepting charges what changed, backing out discards it.
// The widget closes by reporting a menu result: 1 bought, 2 back, 3 to
// town, 4 the currency store.
#pragma once

#include "maz/MAZDescription.h"
#include "maz/ui/MAZListItemPart.h"
#include "maz/ui/MAZWidgetBase.h"
#include "maz/ui/EditZebLayerData.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutPool.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class AnimatingNumberPanel;
class MAZEditor_New;
class TextBox;
class UIList;
class UIListItem;
class UITabList;
class ZebRecord;
struct MAZItem;

// Whether the item is sold by the shop: its "shop_id" (empty when absent)
// is the shop. The filter of every list of the shop widget.
bool IsFromShop(const MAZItem& item, const Symbol& shop);

class MAZWidgetSalon : public MAZWidgetBase {
public:
    using PanelShownCallback = std::function<void(const Symbol& category)>;
    using PanelMap = std::unordered_map<Symbol, PanelData>;

    enum SavedFundsChange : int {
        // Adds the prices up only.
        kSavedFundsAddUp = 0,
        // Also charges them.
        kSavedFundsCharge = 1,
    };

    // The longest label a charge is booked under; a longer one keeps its end.
    static constexpr size_t kChargeLabelLength = 20;

    explicit MAZWidgetSalon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // Releases the thumbnail packs it loaded.
    ~MAZWidgetSalon() override;

    void Init() override;
    // Panels (only those of the Zeb's age), the subtotal texts and the two
    // counters are taken while the layout is built.
    void AppendChild(const NodePtr& child) override;

    void SetEditor(MAZEditor_New* editor) { m_Editor = editor; }
    MAZEditor_New* GetEditor() const { return m_Editor; }
    void SetZebRecord(std::shared_ptr<ZebRecord> zeb) { m_ZebRecord = std::move(zeb); }
    const std::shared_ptr<ZebRecord>& GetZebRecord() const { return m_ZebRecord; }

    // Rebuilds tabs and lists from the shop's data and shows the first
    // visible tab's panel; called each time the shop menu is entered.
    void SetupLayouts(PanelShownCallback shown);
    const PanelShownCallback& GetPanelShownCallback() const { return m_PanelShown; }
    void InitTabs();
    bool AddPanel(const Symbol& category, const std::shared_ptr<LayoutWidget>& panel);
    void AddListToPanel(const Symbol& category, ListData* record, EditZebLayerData::ListPacking packing);
    void SetWidgetToFastScroller(const CString& scrollerName, const std::shared_ptr<UIList>& list);

    // Shows the category's panel with freshly filled lists; the panel shown
    // already, or a category without panel, changes nothing.
    void ShowPanel(const Symbol& category);
    void ShowPanelCallback(const Symbol& identifier, const std::shared_ptr<UIListItem>& item);

    void ClearPanelMapLists();
    void ClearPartList(UIList& list);
    void SetupListTypeColorCombo(ListData& record);
    void SetupListOutfits(ListData& record, const Symbol& baseModel);
    void UpdateSelectionForTypeList(UIList& list, const MAZDescription::PartType& type);
    // The item id of a part in a colour: the two texts joined, or the part
    // alone without colour.
    static Symbol CreateButtonID(const Symbol& part, const Symbol& color);
    // The item id of an outfit: "maz_{who}_outfits_{number}".
    static Symbol CreateOutfitID(const MAZDescription& outfit);

    void LoadUnloadPanelTexture(const Symbol& category);
    void LoadThumbnailTexture(const CString& path);

    // ---- trying on, costs and purchase ----
    void OnItemSelected(const Symbol& listId, const std::shared_ptr<UIListItem>& item);
    // Tries the outfit on, first handing out its token; a token refused
    // applies nothing. False when refused.
    bool SetOutfit(const MAZDescription& outfit);
    void ConfirmModifications(MAZDescription::Type type, std::function<void()> callback);
    // What the changes cost; with kSavedFundsCharge also charged (a
    // free-restyle token used instead when the Zeb's shop has one).
    void GetAndAdjustTotalItemCosts(int& lifestylePoints, int& zebcoins, SavedFundsChange mode);
    void UpdateSubtotal();
    void TryBuy();
    // Charges again only what the funds cover at that moment: otherwise the
    // buy-fail box, nothing charged.
    void DoBuy();
    void TryCancel(MenuResult result);
    void DoCancel(MenuResult result);
    String InsertZebNameInString(const Symbol& stringId) const;
    // "{part}_{colour}", keeping its last kChargeLabelLength characters.
    static String MakeChargeLabel(const Symbol& part, const Symbol& color);

    const Symbol& GetCurrentPanel() const { return m_CurrentPanel; }
    const PanelMap& GetPanels() const { return m_PanelMap; }
    const std::shared_ptr<UITabList>& GetTabList() const { return m_TabList; }
    const std::vector<CString>& GetLoadedThumbnailPacks() const { return m_LoadedPacks; }
    const std::shared_ptr<TextBox>& GetSubtotalZebcoins() const { return m_SubtotalZebcoins; }
    const std::shared_ptr<TextBox>& GetSubtotalLifestylePoints() const { return m_SubtotalLifestylePoints; }
    const std::shared_ptr<AnimatingNumberPanel>& GetZebcoinCounter() const { return m_ZebcoinCounter; }
    const std::shared_ptr<AnimatingNumberPanel>& GetLifestylePointCounter() const { return m_LifestylePointCounter; }
    const LayoutPool<MAZListItemPart>& GetItemPool() const { return m_ItemPool; }

private:
    const PanelData* FindPanel(const Symbol& category) const;
    // Not enough funds: the player is offered the currency store (result 4).
    void ShowBuyFailBox();
    void ReleaseThumbnailPacks();
    Symbol CurrentAge() const;

    std::shared_ptr<UITabList> m_TabList;
    PanelShownCallback m_PanelShown;
    Symbol m_CurrentPanel;
    PanelMap m_PanelMap;
    std::shared_ptr<TextBox> m_SubtotalLifestylePoints;
    std::shared_ptr<TextBox> m_SubtotalZebcoins;
    std::shared_ptr<AnimatingNumberPanel> m_ZebcoinCounter;
    std::shared_ptr<AnimatingNumberPanel> m_LifestylePointCounter;
    std::vector<CString> m_LoadedPacks;
    std::shared_ptr<ZebRecord> m_ZebRecord;
    LayoutPool<MAZListItemPart> m_ItemPool;
    MAZEditor_New* m_Editor = nullptr;
    // Answers of message boxes that come after the widget has gone find it
    // expired.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace qf::app
