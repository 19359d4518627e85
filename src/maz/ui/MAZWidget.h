// MAZWidget: the panel widget of the character-creation screen. It registers
// the category panels of its layout (only those of the Zeb's age), builds the
// tab strip that switches between them, wires the screen's command buttons to
// the layer by its mode, fills the shown panel's lists (parts and colours,
// outfits, eye colours) with their prices, locks and thumbnails, selects what
// the Zeb wears, and asks before a priced part is bought.
#pragma once

#include "maz/MAZDescription.h"
#include "maz/ui/MAZListItemPart.h"
#include "maz/ui/MAZWidgetBase.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutPool.h"
#include "toolkit/UIListSelector.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZEditorUI;
class MAZLayer;
class MAZPanelDNA;
class MAZPanelPersonality;
class UIList;
class UIListItem;

class MAZWidget : public MAZWidgetBase {
public:
    using PanelShownHandler = std::function<void(const Symbol& panel)>;

    // How `RefreshSelections` brings the chosen item into view.
    enum UpdateSelectionAnimateType : int {
        kUpdateSelectionAnimate = 0,
        kUpdateSelectionSnap = 1,
    };

    // The updates a shown panel holds touches back for.
    static constexpr int kPanelSwitchUpdates = 2;

    using PanelMap = std::unordered_map<Symbol, PanelData>;

    explicit MAZWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZWidget() override;

    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;
    // Registers the category panels while the layout is built: a panel of
    // another age is not appended at all.
    void AppendChild(const NodePtr& child) override;

    void SetPersona(const Symbol& persona);
    const Symbol& GetPersona() const { return m_Persona; }
    void SetEditor(MAZEditorUI* editor) { m_Editor = editor; }
    MAZEditorUI* GetEditor() const { return m_Editor; }

    // Called once by the layer after the editor and persona are set: the
    // lists, the DNA panel, the tabs and the command buttons, then the first
    // tab's panel.
    void SetupLayouts(MAZLayer& layer, PanelShownHandler shown);
    // Shows the category's panel with freshly built lists; a category
    // without panel changes nothing.
    void ShowPanel(const Symbol& category);
    void ShowPanelCallback(const Symbol& identifier, const std::shared_ptr<UIListItem>& item);
    // The personality button shows the selected persona's name, and the
    // layer hears of the persona.
    void RefreshSelectedPersona();

    void PopulateLists();
    void ClearLists();
    void ResetLists();
    void RefreshSelections(int animateType);
    void SetPart() { ResetListThumbnails(); }
    void ResetListThumbnails();

    // The list item id of a part in a colour: the two names joined, or the
    // part alone without colour.
    static Symbol CreateButtonID(const Symbol& part, const Symbol& color);
    static bool IsFromShop(const MAZItem& item, const Symbol& shop);

    // How a listed part shows its price.
    enum class ItemLook { Free, Owned, ZebcoinCost, LifestyleCost };
    // Owned: free when both prices are below 1, else owned. Not owned: the
    // Zebcoin price first, then the lifestyle points, else free.
    static ItemLook GetItemLook(const MAZItem& item, bool owned);
    // Whether a part list lists the item: user-selectable, its unlock event
    // empty or triggered, and passed by the list's filter (if any).
    static bool IsListed(const MAZItem& item, const std::function<bool(const Symbol&)>& isTriggered,
                         const ItemFilter& filter);
    // The outfit that best matches the worn hair, torso, legs and feet (a
    // slot's part and colour score 3, its part alone 2): it needs one full
    // slot and beats an earlier one only with a higher sum, and the search
    // stops at the first best whose every defined slot matches fully, which
    // sets `complete`. Null when none qualifies.
    static const MAZDescription* MatchOutfit(const vnstl::vector<MAZDescription>& outfits, const Symbol (&worn)[4],
                                             const Symbol (&wornColor)[4], bool& complete);
    // The slots an outfit is matched on, in that order.
    static const MAZDescription::PartType* const kOutfitSlots[4];

    void UpdateSelectionForTypeList(UIList& list, const MAZDescription::PartType& type);
    void UpdateSelectionForOutfit(UIList& list, int animateType);

    // A priced item was tapped: a yes/no box buys it or puts back what was
    // worn before.
    void TryPurchasePart(const std::shared_ptr<MAZListItemPart>& item, const MAZDescription::PartType& type,
                         const Symbol& part, const Symbol& color);
    void DoPurchasePart(const std::shared_ptr<MAZListItemPart>& item, const MAZDescription::PartType& type,
                        const Symbol& part, const Symbol& color);
    void DoRevertPart(const std::weak_ptr<MAZListItemPart>& item, const MAZDescription::PartType& type,
                      const Symbol& part, const Symbol& color);

    int GetPanelSwitchCounter() const { return m_PanelChangeFrames; }
    const Symbol& GetCurrentPanel() const { return m_CurrentPanel; }
    const PanelMap& GetPanels() const { return m_PanelMap; }
    UIListSelector& GetTabSelector() { return m_TabSelector; }
    const std::shared_ptr<UIList>& GetEyeColorList() const { return m_EyeColorList; }
    const std::shared_ptr<UIList>& GetOutfitList() const { return m_OutfitList; }
    const std::shared_ptr<MAZPanelDNA>& GetDNAPanel() const { return m_DNAPanel; }
    const std::shared_ptr<MAZPanelPersonality>& GetPersonalityPanel() const { return m_PersonalityPanel; }
    const std::vector<CString>& GetLoadedThumbnailPacks() const { return m_LoadedPacks; }
    const LayoutPool<MAZListItemPart>& GetItemPool() const { return m_ItemPool; }
    // How many refresh events reached the panel.
    int GetRefreshCount() const { return m_RefreshCount; }

private:
    bool AddPanel(const Symbol& identifier, const std::shared_ptr<LayoutWidget>& panel);
    void SetupLayoutLists();
    void AddListToPanel(const Symbol& category, const Symbol& listId, const MAZDescription::PartType* type,
                        ItemFilter filter, const char* pack);
    void SetupList(const std::shared_ptr<UIList>& list, const Symbol& listId);
    void SetWidgetToFastScroller(const CString& scrollerName, const std::shared_ptr<UIList>& list);
    void InitTabList(bool shopMode);
    void InitTab(const Symbol& category, const CString& icon, const Symbol& title);

    void SetupListTypeColorCombo(ListData& record);
    void ClearListTypeColorCombo(UIList& list);
    void SetupListOutfits(const Symbol& baseModel);
    void SetupEyeColorList();
    void GetSortedOutfits(vnstl::vector<MAZDescription>& outfits) const;
    void ClearOutfitList();
    void SetupListThumbnailsTypeColorCombo(UIList& list);
    void ClearListThumbnails(const Symbol& category);
    void ClearListThumbnails();

    void LoadUnloadPanelTexture(const Symbol& category);
    void LoadThumbnailTexture(const CString& path);
    void ReleaseThumbnailPacks();

    const PanelData* FindPanel(const Symbol& category) const;
    size_t FactoryUpdateCount() const;
    bool ItemsRebuilt() const;
    Symbol CurrentAge() const;

    UIListSelector m_TabSelector;
    PanelShownHandler m_PanelShown;
    Symbol m_CurrentPanel;
    int m_PanelChangeFrames = 0;
    PanelMap m_PanelMap;
    std::shared_ptr<MAZPanelDNA> m_DNAPanel;
    std::shared_ptr<UIList> m_EyeColorList;
    std::shared_ptr<UIList> m_OutfitList;
    std::shared_ptr<MAZPanelPersonality> m_PersonalityPanel;
    std::vector<CString> m_LoadedPacks;
    LayoutPool<MAZListItemPart> m_ItemPool;
    MAZEditorUI* m_Editor = nullptr;
    Symbol m_Persona;
    int m_RefreshCount = 0;
    // The factory's content updates when the lists were built.
    size_t m_ListedFactoryUpdates = 0;
    // Handlers that outlive a rebuild of the lists (a message box's answer)
    // check this before they touch the widget.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace qf::app
