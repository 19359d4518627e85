// MAZWidget: panel registration by age, the tab strip, the command buttons by
// the layer's mode, the lists of the shown panel with their prices, locks and
// thumbnails, the worn choices selected, and the purchase question.
#include "maz/ui/MAZWidget.h"

#include "game/IGameApplication.h"
#include "maz/MAZEditorUI.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZListItemColor.h"
#include "maz/ui/MAZListItemOutfit.h"
#include "maz/ui/MAZPanelDNA.h"
#include "maz/ui/MAZPanelPersonality.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/Log.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/Persona.h"
#include "savegame/SaveGame.h"
#include "savegame/TraitData.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/MAZPanelTab.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace qf::app {

namespace {

// One list of a category panel: its id, part type (null for outfits) and
// thumbnail pack name.
struct ListRow {
    SymbolConstant m_Category;
    SymbolConstant m_ListId;
    // The address is kept, not a copy, because DoRevertPart finds a part's list by comparing these
    // pointers. Loops over a panel's lists skip a null type, which leaves the outfit list to its
    // own functions.
    const MAZDescription::PartType* m_Type;
    // This becomes the last part of the pack's file name in LoadUnloadPanelTexture.
    const char* m_Pack;
};

// In the order the lists are built: head, hair, torso, legs, feet, outfit.
const ListRow kListRows[] = {
    {CATEGORY_HAIR_AND_FACE, LIST_HEAD, &MAZDescription::HeadType, "head"},
    {CATEGORY_HAIR_AND_FACE, LIST_HAIR, &MAZDescription::HairType, "hair"},
    {CATEGORY_TOPS, LIST_TORSO, &MAZDescription::TorsoType, "torso"},
    {CATEGORY_PANTS, LIST_LEGS, &MAZDescription::LegsType, "legs"},
    {CATEGORY_SHOES, LIST_FEET, &MAZDescription::FeetType, "feet"},
    {CATEGORY_OUTFIT, LIST_OUTFIT, nullptr, "outfits"},
};

// The clothing panels, in the order their lists are emptied and rebuilt.
const SymbolConstant kClearOrder[] = {CATEGORY_HAIR_AND_FACE, CATEGORY_PANTS, CATEGORY_SHOES, CATEGORY_TOPS};
// The outfit and DNA panels are missing from both orders because ClearLists and ResetLists handle
// them with separate calls. This order also drives the clearing of the thumbnails.
const SymbolConstant kResetOrder[] = {CATEGORY_HAIR_AND_FACE, CATEGORY_TOPS, CATEGORY_PANTS, CATEGORY_SHOES};

const char* const kScrollRightArrow = "ARROW_ITEMS_RIGHT";
const char* const kScrollLeftArrow = "ARROW_ITEMS_LEFT";

void PlayItemSelectSound(const UIButton*, uint32_t)
{
    sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAZ_SELECTITEM));
}

} // namespace

// The index into this table is the slot number shared by the worn parts and worn colours in
// UpdateSelectionForOutfit and MatchOutfit, so all three must keep the same order and length.
const MAZDescription::PartType* const MAZWidget::kOutfitSlots[4] = {
    &MAZDescription::HairType, &MAZDescription::TorsoType, &MAZDescription::LegsType, &MAZDescription::FeetType};

// The pool's item layout is read from the layer here, so the layer has to exist before the widget
// is built; without one the pool starts with an empty layout id.
MAZWidget::MAZWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MAZWidgetBase(entity)
    , m_TabSelector(Symbol())
    , m_ItemPool(MAZLayer::s_Singeton != nullptr ? MAZLayer::s_Singeton->GetMAZLayerSetup().GetItemLayoutID()
                                                 : CString())
{
}

// Purchase handlers and the question box hold a weak pointer to m_Alive and test whether it has
// expired, which happens once this widget's members are gone. The packs are released here because
// the layout cache outlives the widget and each load needs its release.
MAZWidget::~MAZWidget()
{
    *m_Alive = false;
    ReleaseThumbnailPacks();
}

// ---- registration ---------------------------------------------------------

Symbol MAZWidget::CurrentAge() const
{
    if (m_Editor != nullptr)
        return m_Editor->GetMAZDescription().m_Age;
    // The layout is built before the layer hands the editor over.
    if (MAZLayer* layer = MAZLayer::s_Singeton) {
        if (const MAZEditorUI* editor = layer->GetMAZEditor())
            return editor->GetMAZDescription().m_Age;
    }
    // With neither an editor nor a layer the age is empty, and AddPanel then takes only panels
    // that have no Age property.
    return Symbol();
}

// Panels are caught here as the layout is being built. An accepted one is registered in m_PanelMap
// and joins the tree hidden; one made for another age is left out of both; nodes that are not
// panels go straight to the base class.
void MAZWidget::AppendChild(const NodePtr& child)
{
    const Symbol id = child ? Symbol(child->GetIdentifier()) : Symbol();
    const bool categoryPanel = id == MAZ_PANEL_TOPS || id == MAZ_PANEL_PANTS || id == MAZ_PANEL_SHOES ||
                               id == MAZ_PANEL_HEAD || id == MAZ_PANEL_HEAD_TWEEN || id == MAZ_PANEL_OUTFIT;
    const bool dnaPanel = id == MAZ_PANEL_DNA;
    if (!categoryPanel && !dnaPanel) {
        MAZWidgetBase::AppendChild(child);
        return;
    }
    const auto panel = std::dynamic_pointer_cast<LayoutWidget>(child);
    const bool shopMode =
        MAZLayer::s_Singeton != nullptr && (MAZLayer::s_Singeton->GetMode() & MAZLayer::kModeClothesOnly) != 0;
    // In clothes-only mode the DNA panel stays in the tree but hidden and unregistered, so
    // ShowPanel cannot find it and m_DNAPanel stays null, which the later DNA steps test for.
    if (dnaPanel && shopMode) {
        child->SetVisible(false);
        MAZWidgetBase::AppendChild(child);
        return;
    }
    if (!panel) {
        MAZWidgetBase::AppendChild(child);
        return;
    }
    // Each panel starts hidden and ShowPanel makes the chosen one visible, so two panels never
    // show together during set-up.
    panel->SetBlocking(true);
    panel->SetVisible(false);
    if (!AddPanel(id, panel))
        return;
    if (dnaPanel)
        m_DNAPanel = std::dynamic_pointer_cast<MAZPanelDNA>(panel);
    MAZWidgetBase::AppendChild(child);
}

bool MAZWidget::AddPanel(const Symbol& identifier, const std::shared_ptr<LayoutWidget>& panel)
{
    const Symbol age = panel->GetCustomPropertySymbol(CString("Age"), Symbol());
    if (!age.IsEmpty() && age != CurrentAge())
        return false;
    // The map key is the panel's Category property, or its own identifier without one. Nodes that
    // share a category, such as variants for different ages, therefore share one entry, and the
    // last one accepted becomes its panel.
    const Symbol key = panel->GetCustomPropertySymbol(CString("Category"), identifier);
    m_PanelMap[key].m_Panel = panel;
    return true;
}

const MAZWidgetBase::PanelData* MAZWidget::FindPanel(const Symbol& category) const
{
    const auto found = m_PanelMap.find(category);
    return found != m_PanelMap.end() ? &found->second : nullptr;
}

// ---- set-up ---------------------------------------------------------------

void MAZWidget::SetupLayouts(MAZLayer& layer, PanelShownHandler shown)
{
    // The mode is a set of bits that are tested separately. The new-member bit only matters
    // together with the in-game bit, where it hides the delete button instead of wiring it.
    const int mode = layer.GetMode();
    const bool shopMode = (mode & MAZLayer::kModeClothesOnly) != 0;
    const bool inGame = (mode & MAZLayer::kModeFromGame) != 0;
    const bool newMember = (mode & MAZLayer::kModeNewZeb) != 0;

    if (!m_PersonalityPanel)
        m_PersonalityPanel = GetCastNodeNoCreate<MAZPanelPersonality>(CString("MAZ_PANEL_PERSONALITY"));
    // The lists have to be registered before InitTabList, because choosing the first tab opens a
    // panel through ShowPanel, and that fills the lists of the panel.
    SetupLayoutLists();
    if (!shopMode) {
        if (m_DNAPanel)
            m_DNAPanel->Setup();
        RefreshSelectedPersona();
    }
    InitTabList(shopMode);
    // The handler is stored after the tab strip has picked its first tab, so a panel opened during
    // that choice still sees the previous handler. Moving this line up would change which panels
    // are reported.
    m_PanelShown = std::move(shown);

    MAZLayer* target = &layer;
    // This turns a layer operation into a button handler. The handlers keep a plain pointer to the
    // layer, so the layer must live as long as these buttons can be pressed.
    const auto call = [target](void (MAZLayer::*operation)()) {
        return [target, operation](const UIButton*, uint32_t) { (target->*operation)(); };
    };
    if (shopMode) {
        SetNodeVisibility("BUTTON_RANDOM", false);
        SetNodeVisibility("ZEB_NAME", true);
        if (const std::shared_ptr<ZebRecord>& zeb = layer.GetZebRecord())
            SetStringValue("NAME", zeb->GetName());
    } else {
        SetNodeVisibility("ZEB_NAME", false);
        SetMethodForButton("BUTTON_RANDOM", call(&MAZLayer::RandomizeCurrentMAZ), Symbol());
    }
    if (inGame) {
        if (newMember)
            SetNodeVisibility("BTN_DELETE", false);
        else
            SetMethodForButton("BTN_DELETE", call(&MAZLayer::TryRemoveZeb), Symbol());
        SetMethodForButton("BTN_BACK", call(&MAZLayer::TryExitMAZ), Symbol());
        // Silent as it is, it is the screen's way back: the back key presses
        // it too.
        if (const std::shared_ptr<UIButton> back = GetCastNodeNoCreate<UIButton>(CString("BTN_BACK")))
            back->SetBackButton(true);
    } else {
        SetNodeVisibility("BTN_DELETE", false);
        SetNodeVisibility("BTN_BACK", false);
    }
    SetMethodForButton("BTN_ACCEPT", call(&MAZLayer::TryStartGame), Symbol());
    SetMethodForButton("MTXSTORE", call(&MAZLayer::SetMTXWidgetActive), Symbol());
    if (shopMode)
        SetNodeVisibility("BTN_PERSONALITY", false);
    else
        SetMethodForButton("BTN_PERSONALITY", call(&MAZLayer::StartPersonalityMenu),
                           Symbol(SOUND_UI_MAZ_TICKBUTTONPRESS));
}

void MAZWidget::SetupLayoutLists()
{
    const Symbol shop(SHOP_MAZ);
    // Part lists get a filter that keeps the items of SHOP_MAZ. The outfit row gets none, since
    // its list is filled from GetOutfits, which is given the shop directly.
    for (const ListRow& row : kListRows) {
        ItemFilter filter;
        if (row.m_Type != nullptr)
            filter = [shop](const MAZItem& item) { return IsFromShop(item, shop); };
        AddListToPanel(Symbol(row.m_Category), Symbol(row.m_ListId), row.m_Type, std::move(filter), row.m_Pack);
    }
    const PanelData* outfits = FindPanel(Symbol(CATEGORY_OUTFIT));
    if (outfits != nullptr && !outfits->m_Lists.empty() && outfits->m_Lists.front() != nullptr)
        m_OutfitList = outfits->m_Lists.front()->m_List;
}

void MAZWidget::AddListToPanel(const Symbol& category, const Symbol& listId, const MAZDescription::PartType* type,
                               ItemFilter filter, const char* pack)
{
    // A null type selects the constructor for outfit lists, which takes a description type in
    // place of a part type and leaves the record's part type null for the loops that check it.
    std::unique_ptr<ListData> record =
        type != nullptr
            ? std::make_unique<ListData>(listId, type, std::move(filter), CString(pack))
            : std::make_unique<ListData>(listId, std::move(filter), CString(pack), MAZDescription::Default);
    ListData* adopted = AdoptList(std::move(record));
    // AdoptList takes the record over and the panel's entry keeps a plain pointer to it. The
    // lookup creates the entry when no panel registered the category, so an entry can have lists
    // but a null m_Panel; code that walks the map checks for that.
    m_PanelMap[category].m_Lists.push_back(adopted);
    SetupList(adopted->m_List, listId);
}

void MAZWidget::SetupList(const std::shared_ptr<UIList>& list, const Symbol& listId)
{
    if (MAZLayer* layer = MAZLayer::s_Singeton)
        list->SetPackFunction(layer->GetMAZLayerSetup().GetListPacking(listId));
    list->SetSelectionSound(Symbol(SOUND_UI_MAZ_SELECTITEM));
    // The scroller is looked up under the list's own id, so the layout must name the node exactly
    // like the list. If it has none, the list is simply not attached to a scroller.
    SetWidgetToFastScroller(listId.ToCString(), list);
}

void MAZWidget::SetWidgetToFastScroller(const CString& scrollerName, const std::shared_ptr<UIList>& list)
{
    if (const std::shared_ptr<Scrollable> scroller = GetCastNodeNoCreate<Scrollable>(scrollerName)) {
        scroller->SetScrolledNode(list);
        scroller->EnableLowFriction(true);
    }
}

void MAZWidget::InitTabList(bool shopMode)
{
    IMAZLayerSetup* setup = MAZLayer::s_Singeton != nullptr ? &MAZLayer::s_Singeton->GetMAZLayerSetup() : nullptr;
    const CString hairIcon = setup != nullptr ? setup->GetHairCategoryIcon() : CString();
    const CString outfitIcon = setup != nullptr ? setup->GetOutfitCategoryIcon() : CString();
    InitTab(Symbol(CATEGORY_HAIR_AND_FACE), hairIcon, Symbol(STRING_MAZ_PANEL_HEAD));
    InitTab(Symbol(CATEGORY_TOPS), CString("hud_icons/maz_category_tops.tif"), Symbol(STRING_MAZ_PANEL_TOPS));
    InitTab(Symbol(CATEGORY_PANTS), CString("hud_icons/maz_category_pants.tif"), Symbol(STRING_MAZ_PANEL_PANTS));
    InitTab(Symbol(CATEGORY_SHOES), CString("hud_icons/maz_category_shoes.tif"), Symbol(STRING_MAZ_PANEL_SHOES));
    InitTab(Symbol(CATEGORY_OUTFIT), outfitIcon, Symbol(STRING_MAZ_PANEL_OUTFITS));
    // The handler is set before the initial tab is selected at the end of this function, because
    // that selection opens the panel through it.
    m_TabSelector.SetSelectHandler(
        [this](const Symbol& identifier, const std::shared_ptr<UIListItem>& item) { ShowPanelCallback(identifier, item); });

    if (const std::shared_ptr<MAZPanelTab> dna = GetCastNodeNoCreate<MAZPanelTab>(CString(Symbol(CATEGORY_DNA).c_str()))) {
        dna->Setup(Symbol(STRING_MAZ_PANEL_DNA), CString("hud_icons/maz_category_dna.tif"));
        // In clothes-only mode the DNA tab is disabled and kept out of the selector, so it cannot
        // be chosen as the initial tab either.
        if (shopMode)
            dna->SetEnabled(false);
        else
            m_TabSelector.AddListItem(dna);
    }

    Symbol initial;
    const auto holds = [this](SymbolConstant category) { return m_TabSelector.HasItem(Symbol(category)); };
    // Clothes-only mode opens on the tops, or on the outfits if there is no tab for tops; a layout
    // that has just the outfit tab thus opens on the outfits. The other modes open on the DNA tab.
    // When the wanted tab is missing nothing is selected and no panel opens.
    if (shopMode)
        initial = holds(CATEGORY_TOPS) ? Symbol(CATEGORY_TOPS) : holds(CATEGORY_OUTFIT) ? Symbol(CATEGORY_OUTFIT) : Symbol();
    else if (holds(CATEGORY_DNA))
        initial = Symbol(CATEGORY_DNA);
    if (!initial.IsEmpty())
        m_TabSelector.SelectItem(initial);
}

void MAZWidget::InitTab(const Symbol& category, const CString& icon, const Symbol& title)
{
    const std::shared_ptr<MAZPanelTab> tab = GetCastNodeNoCreate<MAZPanelTab>(CString(category.c_str()));
    if (!tab || FindPanel(category) == nullptr)
        return;
    tab->Setup(title, icon);
    m_TabSelector.AddListItem(tab);
}

// ---- showing a panel --------------------------------------------------------

void MAZWidget::ShowPanelCallback(const Symbol& /*identifier*/, const std::shared_ptr<UIListItem>& item)
{
    // The category is read from the tab item itself, whose identifier is the category name, and a
    // null item is ignored.
    if (item)
        ShowPanel(Symbol(item->GetIdentifier()));
}

void MAZWidget::ShowPanel(const Symbol& category)
{
    if (FindPanel(category) == nullptr)
        return;
    m_PanelChangeFrames = kPanelSwitchUpdates;
    // The current panel is set before the lists are rebuilt because SetupListOutfits and
    // RefreshSelections decide by it what to do.
    m_CurrentPanel = category;
    // The lists are emptied before the textures are changed, so that the items have let go of
    // their thumbnails when the old packs are released.
    ClearLists();
    LoadUnloadPanelTexture(category);
    for (const auto& entry : m_PanelMap) {
        if (entry.second.m_Panel)
            entry.second.m_Panel->SetVisible(false);
    }
    // The panel must be visible before ResetLists runs: SetupListTypeColorCombo fills a list only
    // if it is shown together with its ancestors, so doing this later would leave the new panel
    // empty.
    if (const PanelData* shown = FindPanel(category); shown != nullptr && shown->m_Panel)
        shown->m_Panel->SetVisible(true);
    ResetLists();
    RefreshSelections(kUpdateSelectionSnap);
    // Said for whoever drives the screen from outside (a scripted run
    // pictures a panel once it shows).
    log::info.GetStream() << "MAZWidget: " << category.c_str() << " shown\n";
    if (m_PanelShown)
        m_PanelShown(category);
}

void MAZWidget::SetPersona(const Symbol& persona)
{
    // The persona is remembered even when there is no personality panel. With one, the choice goes
    // to the panel first, and RefreshSelectedPersona then reads it back and passes it to the
    // button and the layer.
    m_Persona = persona;
    if (!m_PersonalityPanel)
        return;
    m_PersonalityPanel->SetSelectedPersona(persona);
    RefreshSelectedPersona();
}

void MAZWidget::RefreshSelectedPersona()
{
    if (!m_PersonalityPanel)
        return;
    const Symbol selected = m_PersonalityPanel->GetSelectedPersona();
    const TraitData* traits = TraitData::GetInstance();
    const Persona* persona = traits != nullptr ? traits->GetPersona(selected) : nullptr;
    if (const NodePtr button = GetNode(CString("BTN_PERSONALITY"))) {
        if (const auto widget = std::dynamic_pointer_cast<LayoutWidget>(button); widget && persona != nullptr)
            widget->SetStringID("LABEL", persona->m_Name);
        // The button is hidden when the trait data or the selected persona cannot be found, rather
        // than showing a stale label.
        button->SetVisible(persona != nullptr);
    }
    // An empty choice stops here, so it does not overwrite the persona held by this widget and the
    // layer.
    if (selected.IsEmpty())
        return;
    m_Persona = selected;
    if (MAZLayer* layer = MAZLayer::s_Singeton)
        layer->SetPersona(selected);
}

bool MAZWidget::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh)
        ++m_RefreshCount;
    return MAZWidgetBase::OnEvent(event);
}

void MAZWidget::OnUpdate(const Timestep& timestep)
{
    MAZWidgetBase::OnUpdate(timestep);
    if (m_PanelChangeFrames > 0)
        --m_PanelChangeFrames;
    // A content update rebuilds the factory's items, which the list items
    // point at: the lists are built again before anything reads them.
    if (ItemsRebuilt())
        PopulateLists();
}

size_t MAZWidget::FactoryUpdateCount() const
{
    // The number of applied update paths serves as a version number of the factory's items.
    // Without an editor it is 0.
    return m_Editor != nullptr ? m_Editor->GetFactory().GetAppliedPaths().size() : 0;
}

bool MAZWidget::ItemsRebuilt() const
{
    // The lists are out of date when this number differs from the one ResetLists stored. Items
    // then have to be rebuilt before their MAZItem pointers are read.
    return m_Editor != nullptr && FactoryUpdateCount() != m_ListedFactoryUpdates;
}

// ---- lists ----------------------------------------------------------------

Symbol MAZWidget::CreateButtonID(const Symbol& part, const Symbol& color)
{
    // The id joins part and colour without a separator: part "shirt" with colour "red" gives
    // "shirtred", and an empty colour gives just "shirt". Filling a list and selecting in it both
    // use this function, so a change here keeps the two in step.
    if (color.IsEmpty())
        return part;
    return Symbol((std::string(part.c_str()) + color.c_str()).c_str());
}

bool MAZWidget::IsFromShop(const MAZItem& item, const Symbol& shop)
{
    // An item without a shop_id reads as the empty symbol and so does not match a named shop.
    return item.m_PartRecord.Get<Symbol>("shop_id", Symbol()) == shop;
}

void MAZWidget::PopulateLists()
{
    ResetLists();
    RefreshSelections(kUpdateSelectionSnap);
}

void MAZWidget::ClearLists()
{
    if (m_DNAPanel)
        m_DNAPanel->ClearLists();
    for (SymbolConstant category : kClearOrder) {
        if (const PanelData* panel = FindPanel(Symbol(category))) {
            for (ListData* record : panel->m_Lists) {
                // This skips the outfit list, whose items do not come from the pool;
                // ClearOutfitList below disposes of them instead.
                if (record != nullptr && record->m_PartType != nullptr)
                    ClearListTypeColorCombo(*record->m_List);
            }
        }
    }
    ClearOutfitList();
    ClearListThumbnails();
    if (m_EyeColorList) {
        m_EyeColorList->DisposeChildren();
        m_EyeColorList->Clear();
    }
}

void MAZWidget::ClearOutfitList()
{
    if (!m_OutfitList)
        return;
    m_OutfitList->DisposeChildren();
    m_OutfitList->Clear();
}

void MAZWidget::ClearListTypeColorCombo(UIList& list)
{
    // The items go back to the pool with their thumbnails cleared before the list lets go of them.
    // The list is then emptied with ClearChildren and not DisposeChildren, because the same
    // widgets are handed out again by the next fill.
    for (const std::shared_ptr<MAZListItemPart>& item : ItemsOf<MAZListItemPart>(list)) {
        item->ClearThumbnail();
        m_ItemPool.Add(item);
    }
    list.ClearChildren();
}

void MAZWidget::ResetLists()
{
    // The count is stored before anything else. ResetListThumbnails, called below, starts
    // PopulateLists when the count looks out of date, and that calls this function again; storing
    // it late would make the two call each other without end.
    m_ListedFactoryUpdates = FactoryUpdateCount();
    if (m_DNAPanel)
        m_DNAPanel->ResetLists();
    for (SymbolConstant category : kResetOrder) {
        if (const PanelData* panel = FindPanel(Symbol(category))) {
            for (ListData* record : panel->m_Lists) {
                if (record != nullptr && record->m_PartType != nullptr)
                    SetupListTypeColorCombo(*record);
            }
        }
    }
    if (m_Editor != nullptr)
        SetupListOutfits(m_Editor->GetMAZDescription().GetBaseModel());
    ResetListThumbnails();
    SetupEyeColorList();
}

void MAZWidget::SetupListTypeColorCombo(ListData& record)
{
    UIList& list = *record.m_List;
    // The list is emptied even if it turns out to be hidden, so the lists of the hidden panels
    // stay empty and only the shown panel holds widgets from the pool.
    ClearListTypeColorCombo(list);
    if (!IsShownWithAncestors(list))
        return;
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr || m_Editor == nullptr)
        return;
    const MAZDescription::PartType& type = *record.m_PartType;
    const vnstl::vector<MAZItem>* items = layer->GetItemList(type);
    if (items == nullptr)
        return;
    const std::shared_ptr<SaveGame>& save = layer->GetSaveGame();
    const MAZEditorUI* editor = m_Editor;
    const auto isTriggered = [editor](const Symbol& event) { return editor->IsEventTriggered(event); };
    for (const MAZItem& item : *items) {
        if (!IsListed(item, isTriggered, record.m_Filter))
            continue;
        const Symbol id = CreateButtonID(item.m_Name, item.m_Color);
        const std::shared_ptr<MAZListItemPart> widget = m_ItemPool.Get(id);
        if (!widget)
            continue;
        // The widget keeps the address of the factory's item, not a copy. This is why OnUpdate and
        // ResetListThumbnails rebuild the lists after the items have changed.
        widget->SetMAZItem(&item);
        widget->SetList(record.m_List);

        const bool owned = save && save->GetInventory().HasClothing(type.GetName(), item.m_Name, item.m_Color);
        const std::weak_ptr<MAZListItemPart> weak = widget;
        const MAZDescription::PartType* typePointer = &type;
        // The handlers below capture the names by value and not the item, which may have been
        // rebuilt by the time of a tap. The part type is captured by address, since the types in
        // kListRows outlive the lists.
        const Symbol part = item.m_Name;
        const Symbol color = item.m_Color;
        const std::weak_ptr<bool> alive = m_Alive;
        // The alive check comes before the first use of this, and the list item is held weakly
        // because the handler is stored in that item and a shared pointer would keep it alive.
        const ButtonMethod purchase = [this, alive, weak, typePointer, part, color](const UIButton*, uint32_t) {
            if (alive.expired())
                return;
            if (const std::shared_ptr<MAZListItemPart> tapped = weak.lock())
                TryPurchasePart(tapped, *typePointer, part, color);
        };
        switch (GetItemLook(item, owned)) {
        case ItemLook::Free:
            widget->SetupFree();
            break;
        case ItemLook::Owned:
            widget->SetupOwned();
            break;
        case ItemLook::ZebcoinCost:
            widget->SetupZebcoinCost(item.m_ZebcoinPrice, purchase);
            break;
        case ItemLook::LifestyleCost:
            widget->SetupLSPCost(item.m_LifestylePointPrice, purchase);
            break;
        }
        // The lock state is applied after the look was chosen, so it also covers items that cost
        // nothing but are not in the inventory.
        if (!owned)
            widget->SetupLocked(0);
        // One handler: a tap tries the part on; the layer asks about paying.
        widget->ClearAllHandlers(UIButton::ButtonEventClick);
        // A pooled item may still carry a click handler from its last use, so the old ones are
        // removed first; otherwise one tap would also try on an earlier part. The new handler
        // looks the layer up at the moment of the tap.
        widget->AddHandler(
            this,
            [typePointer, part, color](const UIButton*, uint32_t) {
                if (MAZLayer* current = MAZLayer::s_Singeton)
                    current->SetColoredPartType(*typePointer, part, color);
            },
            UIButton::ButtonEventClick);
        list.AddListItem(widget);
    }
}

void MAZWidget::GetSortedOutfits(vnstl::vector<MAZDescription>& outfits) const
{
    // The result is emptied before the editor is checked, so a caller without an editor gets an
    // empty list and not old entries.
    outfits.clear();
    if (m_Editor == nullptr)
        return;
    m_Editor->GetOutfits(m_Editor->GetMAZDescription().GetBaseModel(), outfits, Symbol(SHOP_MAZ),
                         MAZDescription::Default);
    // Stable: outfits that share a number keep their table order.
    std::stable_sort(outfits.begin(), outfits.end(), [](const MAZDescription& a, const MAZDescription& b) {
        // Indices 3, 1, 3 become 1, 3, 3, with the two outfits numbered 3 in the order they came.
        return a.m_ListIndex < b.m_ListIndex;
    });
}

void MAZWidget::SetupListOutfits(const Symbol& baseModel)
{
    // ResetLists calls this for every panel, so the check makes the outfit items get built only
    // while the outfit panel is the current one.
    if (m_CurrentPanel != CATEGORY_OUTFIT || !m_OutfitList || m_Editor == nullptr)
        return;
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr)
        return;
    vnstl::vector<MAZDescription> outfits;
    m_Editor->GetOutfits(baseModel, outfits, Symbol(SHOP_MAZ), MAZDescription::Default);
    std::stable_sort(outfits.begin(), outfits.end(), [](const MAZDescription& a, const MAZDescription& b) {
        return a.m_ListIndex < b.m_ListIndex;
    });
    ClearOutfitList();
    const IMAZLayerSetup& setup = layer->GetMAZLayerSetup();
    const std::string outfitsBase = setup.GetOutfitsBaseModel().c_str();
    const std::string root = setup.GetTexturePackRoot().c_str();
    const CString layout = setup.GetOutfitItemLayoutID();
    for (const MAZDescription& outfit : outfits) {
        // With base model "x" and list index 7 the id is "maz_x_outfits_7", and the thumbnail path
        // uses the same id. UpdateSelectionForOutfit builds the id again to find the item, so both
        // places must keep the same pattern.
        const std::string id = "maz_" + outfitsBase + "_outfits_" + std::to_string(outfit.m_ListIndex);
        const CString thumbnail(("images_maz_" + root + "/" + id + ".tif").c_str());
        const std::shared_ptr<MAZListItemOutfit> item =
            UILayoutFactory::CreateLayoutOfType<MAZListItemOutfit>(Symbol(id.c_str()), layout);
        if (!item)
            continue;
        item->SetDescription(outfit, thumbnail);
        // The handler is stored in the item it reads from, so a plain pointer is enough and lives
        // exactly as long as needed; a shared pointer would make the item own itself.
        const MAZListItemOutfit* raw = item.get();
        item->AddHandler(
            this,
            [raw](const UIButton*, uint32_t) {
                if (MAZLayer* current = MAZLayer::s_Singeton)
                    current->SetOutfit(raw->GetDescription());
            },
            UIButton::ButtonEventClick);
        m_OutfitList->AddListItem(item);
    }
}

void MAZWidget::SetupEyeColorList()
{
    // The list is created and tied to its scroller and arrows on the first call. Later calls just
    // empty it, which keeps that connection.
    if (m_EyeColorList) {
        m_EyeColorList->Clear();
    } else {
        m_EyeColorList = std::make_shared<UIList>(Symbol());
        AssignWidgetToScroller(CString("LIST_EYECOLOR"), m_EyeColorList, CString(kScrollRightArrow),
                               CString(kScrollLeftArrow));
    }
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr || m_Editor == nullptr)
        return;
    // Swatches are made from the left eye's items and carry their names as ids. RefreshSelections
    // selects by the left eye's part for the same reason, while a tap sets both through SetEyes.
    const vnstl::vector<MAZItem>* eyes =
        m_Editor->GetFactory().GetItems(m_Editor->GetMAZDescription().GetBaseModel(), MAZDescription::LeftEyeType);
    if (eyes == nullptr)
        return;
    for (const MAZItem& eye : *eyes) {
        if (!m_Editor->IsUserSelectable(MAZDescription::LeftEyeType, eye.m_Name, Symbol(), 2))
            continue;
        const std::shared_ptr<MAZListItemColor> swatch =
            UILayoutFactory::CreateLayoutOfType<MAZListItemColor>(eye.m_Name, CString("maz_colour_picker_new"));
        if (!swatch)
            continue;
        swatch->SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVATED), Symbol(PRESS), Symbol(PRESS));
        const MAZLayer::SwatchColour colour = layer->GetEyeColor(eye.m_Name);
        swatch->SetColor(Color(colour.m_Red, colour.m_Green, colour.m_Blue, colour.m_Alpha));
        const Symbol part = eye.m_Name;
        swatch->AddHandler(
            this,
            [part](const UIButton*, uint32_t) {
                if (MAZLayer* current = MAZLayer::s_Singeton)
                    current->SetEyes(part);
            },
            UIButton::ButtonEventClick);
        swatch->AddHandler(this, &PlayItemSelectSound, UIButton::ButtonEventClick);
        m_EyeColorList->AddListItem(swatch);
    }
}

// ---- selections -----------------------------------------------------------

void MAZWidget::RefreshSelections(int animateType)
{
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (m_CurrentPanel == CATEGORY_DNA) {
        if (m_DNAPanel)
            m_DNAPanel->RefreshSelections();
        return;
    }
    const bool outfitPanel = m_CurrentPanel == CATEGORY_OUTFIT;
    if (outfitPanel) {
        if (m_OutfitList)
            UpdateSelectionForOutfit(*m_OutfitList, animateType);
        // On the outfit panel the rest applies only to an infant, for whom the eye colour and the
        // typed lists of that panel are refreshed as well; for other ages the outfit selection is
        // all there is to do.
        if (layer == nullptr || !layer->IsCurrentZebInfant())
            return;
    }
    if (outfitPanel || m_CurrentPanel == CATEGORY_HAIR_AND_FACE) {
        const Symbol eye = layer != nullptr ? layer->GetSelectedPart(MAZDescription::LeftEyeType) : Symbol();
        if (!eye.IsEmpty() && m_EyeColorList)
            m_EyeColorList->SelectItem(eye);
    } else if (m_CurrentPanel != CATEGORY_TOPS && m_CurrentPanel != CATEGORY_PANTS &&
               m_CurrentPanel != CATEGORY_SHOES) {
        return;
    }
    if (const PanelData* panel = FindPanel(m_CurrentPanel)) {
        for (ListData* record : panel->m_Lists) {
            // The outfit list has no part type and was already handled above, so it is skipped
            // here.
            if (record != nullptr && record->m_PartType != nullptr)
                UpdateSelectionForTypeList(*record->m_List, *record->m_PartType);
        }
    }
}

MAZWidget::ItemLook MAZWidget::GetItemLook(const MAZItem& item, bool owned)
{
    // Owning an item hides its price: an owned item that costs something shows as Owned, and one
    // without a price as Free. For an item not owned, zebcoins are checked first, so a price of 5
    // zebcoins and 2 lifestyle points shows as ZebcoinCost.
    if (owned)
        return item.m_ZebcoinPrice < 1 && item.m_LifestylePointPrice < 1 ? ItemLook::Free : ItemLook::Owned;
    if (item.m_ZebcoinPrice >= 1)
        return ItemLook::ZebcoinCost;
    if (item.m_LifestylePointPrice >= 1)
        return ItemLook::LifestyleCost;
    return ItemLook::Free;
}

bool MAZWidget::IsListed(const MAZItem& item, const std::function<bool(const Symbol&)>& isTriggered,
                         const ItemFilter& filter)
{
    if (!item.m_UserSelectable)
        return false;
    // An item with an unlock event stays out of the list until that event has been triggered, and
    // also when no function is given to ask about it. An empty filter lets the item through.
    if (!item.m_UnlockEvent.IsEmpty() && !(isTriggered && isTriggered(item.m_UnlockEvent)))
        return false;
    return !filter || filter(item);
}

const MAZDescription* MAZWidget::MatchOutfit(const vnstl::vector<MAZDescription>& outfits, const Symbol (&worn)[4],
                                             const Symbol (&wornColor)[4], bool& complete)
{
    const MAZDescription* best = nullptr;
    int bestScore = 0;
    complete = false;
    for (const MAZDescription& outfit : outfits) {
        int score = 0;
        int full = 0;
        int defined = 0;
        for (size_t slot = 0; slot < 4; ++slot) {
            const Symbol part = outfit.GetPart(*kOutfitSlots[slot]);
            if (part.IsEmpty())
                continue;
            ++defined;
            if (part != worn[slot])
                continue;
            // A worn part in the same colour scores 3 and in another colour 2. If an outfit
            // defines torso and legs, and the torso matches fully while the legs differ in colour,
            // its score is 5 with full at 1 and defined at 2, so it is a partial match.
            if (outfit.GetPartColor(*kOutfitSlots[slot]) == wornColor[slot]) {
                score += 3;
                ++full;
            } else {
                score += 2;
            }
        }
        // At least one part must match in colour too, so an outfit that is worn entirely in other
        // colours is passed over. On equal scores the earlier outfit stays, which makes the order
        // of the list decide.
        if (full < 1 || score <= bestScore)
            continue;
        best = &outfit;
        bestScore = score;
        complete = full == defined;
        // A complete match that takes the lead ends the search. The returned pointer refers into
        // the caller's vector, which must therefore outlive its use.
        if (complete)
            break;
    }
    return best;
}

void MAZWidget::UpdateSelectionForTypeList(UIList& list, const MAZDescription::PartType& type)
{
    // Everything is deselected first, so a part type with nothing selected, or a missing layer,
    // leaves the list without a highlighted item.
    list.DeselectAll();
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr)
        return;
    const Symbol id = CreateButtonID(layer->GetSelectedPart(type), layer->GetPartSelectedColor(type));
    if (!id.IsEmpty())
        list.SelectItem(id);
}

void MAZWidget::UpdateSelectionForOutfit(UIList& list, int animateType)
{
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr)
        return;
    Symbol worn[4];
    Symbol wornColor[4];
    for (size_t slot = 0; slot < 4; ++slot) {
        worn[slot] = layer->GetSelectedPart(*kOutfitSlots[slot]);
        wornColor[slot] = layer->GetPartSelectedColor(*kOutfitSlots[slot]);
    }
    vnstl::vector<MAZDescription> outfits;
    GetSortedOutfits(outfits);
    bool bestComplete = false;
    const MAZDescription* best = MatchOutfit(outfits, worn, wornColor, bestComplete);
    // When no outfit matches, the function ends without touching the list's selection or position.
    if (best == nullptr)
        return;
    const IMAZLayerSetup& setup = layer->GetMAZLayerSetup();
    const Symbol id(("maz_" + std::string(setup.GetOutfitsBaseModel().c_str()) + "_outfits_" +
                     std::to_string(best->m_ListIndex))
                        .c_str());
    list.Repack();
    // Only an outfit worn in full is marked as selected. A partial match is still scrolled to, so
    // the player sees the closest outfit without it looking chosen.
    if (bestComplete)
        list.SelectItem(id);
    list.ScrollToItem(id, animateType == kUpdateSelectionSnap);
}

// ---- thumbnails -----------------------------------------------------------

void MAZWidget::ReleaseThumbnailPacks()
{
    if (scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache()) {
        // One release is made for each recorded load, and the record is emptied afterwards, so a
        // second call releases nothing twice.
        for (const CString& path : m_LoadedPacks)
            cache->ReleaseTexturePack(path);
    }
    m_LoadedPacks.clear();
}

void MAZWidget::LoadUnloadPanelTexture(const Symbol& category)
{
    // The old packs, the object cache and the unused GL objects are let go before the new packs
    // are loaded, so the textures of two panels need not be in memory together.
    ReleaseThumbnailPacks();
    if (IGameApplication* application = GetApplication())
        application->ClearObjectCache();
    gles::ContextBinder::CollectGarbage();
    const PanelData* panel = FindPanel(category);
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (panel == nullptr || layer == nullptr)
        return;
    const std::string root = layer->GetMAZLayerSetup().GetTexturePackRoot().c_str();
    for (const ListData* record : panel->m_Lists) {
        if (record == nullptr)
            continue;
        // With root "a" and pack "hair" the path is
        // "/published/texturepacks_thumbnails/maz_a_hair.m3g". Each list of the category loads its
        // own pack, so the hair and face panel loads two.
        LoadThumbnailTexture(CString(("/published/texturepacks_thumbnails/maz_" + root + "_" +
                                      record->m_ThumbnailPack.c_str() + ".m3g")
                                         .c_str()));
    }
}

void MAZWidget::LoadThumbnailTexture(const CString& path)
{
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    if (cache == nullptr)
        return;
    cache->LoadTexturePack(path);
    // The path is recorded even if the pack turns out to be missing, so each load call is matched
    // by one release.
    m_LoadedPacks.push_back(path);
    if (cache->FindTexturePack(path))
        return;
    // A missing pack leaves its items without pictures; say so once.
    static std::set<std::string> s_Reported;
    // The insertion succeeds only for a path not seen before. The set is static, so the warning
    // comes once per path for the whole run and not once per widget.
    if (s_Reported.insert(path.c_str()).second)
        log::warn.GetStream() << "MAZWidget: no thumbnail pack \"" << path << "\"\n";
}

void MAZWidget::ResetListThumbnails()
{
    // The items the lists show would be read here: after a content update
    // they are built afresh first.
    if (ItemsRebuilt()) {
        // PopulateLists comes back here through ResetLists, which has stored the new count by
        // then, so the inner call fills the thumbnails and this outer one has nothing left to do.
        PopulateLists();
        return;
    }
    for (const auto& entry : m_PanelMap) {
        const PanelData& panel = entry.second;
        if (!panel.m_Panel)
            continue;
        // Only the items of visible panels hold thumbnails. Hidden panels have theirs cleared,
        // since their packs are not the ones loaded for the current panel.
        if (panel.m_Panel->GetVisible()) {
            for (ListData* record : panel.m_Lists) {
                if (record != nullptr && record->m_PartType != nullptr)
                    SetupListThumbnailsTypeColorCombo(*record->m_List);
            }
        } else {
            ClearListThumbnails(entry.first);
        }
    }
    const PanelData* outfits = FindPanel(Symbol(CATEGORY_OUTFIT));
    // Outfit items receive their thumbnail when they are created, so refreshing their pictures
    // means building the list again.
    if (outfits != nullptr && outfits->m_Panel && outfits->m_Panel->GetVisible() && m_Editor != nullptr)
        SetupListOutfits(m_Editor->GetMAZDescription().GetBaseModel());
}

void MAZWidget::SetupListThumbnailsTypeColorCombo(UIList& list)
{
    for (const std::shared_ptr<MAZListItemPart>& item : ItemsOf<MAZListItemPart>(list)) {
        // An item without a MAZItem keeps its present picture but still has its layout evaluated.
        if (const MAZItem* shown = item->GetMAZItem())
            item->SetThumbnail(shown->m_Thumbnail);
        item->OnEvaluateLayout();
    }
}

void MAZWidget::ClearListThumbnails(const Symbol& category)
{
    const PanelData* panel = FindPanel(category);
    if (panel == nullptr)
        return;
    for (ListData* record : panel->m_Lists) {
        if (record == nullptr || record->m_PartType == nullptr)
            continue;
        for (const std::shared_ptr<MAZListItemPart>& item : ItemsOf<MAZListItemPart>(*record->m_List))
            item->ClearThumbnail();
    }
}

void MAZWidget::ClearListThumbnails()
{
    for (SymbolConstant category : kResetOrder)
        ClearListThumbnails(Symbol(category));
}

// ---- purchases --------------------------------------------------------------

void MAZWidget::TryPurchasePart(const std::shared_ptr<MAZListItemPart>& item, const MAZDescription::PartType& type,
                                const Symbol& part, const Symbol& color)
{
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr || !item)
        return;
    // The part and colour selected at the moment the question opens are captured here, so that the
    // No answer can put them back later whatever the player has tried on in between.
    const Symbol previousPart = layer->GetSelectedPart(type);
    const Symbol previousColor = layer->GetPartSelectedColor(type);
    const MAZDescription::PartType* typePointer = &type;
    const std::weak_ptr<bool> alive = m_Alive;
    const std::weak_ptr<MAZListItemPart> weak = item;
    // The box may outlive the list (a panel switch) or the screen: its
    // answers check that the widget and the item are still there.
    MessageBox::CreateYesNo(
        Symbol(STRING_PURCHASE), Symbol(STRING_MAZ_PURCHASE_PART),
        [this, alive, weak, typePointer, part, color](const UIButton*, uint32_t) {
            if (alive.expired())
                return;
            if (const std::shared_ptr<MAZListItemPart> bought = weak.lock())
                DoPurchasePart(bought, *typePointer, part, color);
        },
        [this, alive, weak, typePointer, previousPart, previousColor](const UIButton*, uint32_t) {
            // The No answer passes the weak pointer on without testing it, because the layer's
            // part has to be put back even if the tapped item is gone. The Yes answer needs the
            // item, which it marks as owned.
            if (!alive.expired())
                DoRevertPart(weak, *typePointer, previousPart, previousColor);
        },
        Symbol(), Symbol(SOUND_UI_MAZ_ACCEPTZEBNO));
}

void MAZWidget::DoPurchasePart(const std::shared_ptr<MAZListItemPart>& item, const MAZDescription::PartType& type,
                               const Symbol& part, const Symbol& color)
{
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr || !item || m_Editor == nullptr)
        return;
    // Looked up again: a content update while the question was open may
    // have rebuilt the item the list item was made from.
    const MAZItem* bought =
        m_Editor->GetFactory().FindItem(m_Editor->GetMAZDescription().GetBaseModel(), type, part, color);
    // The item is marked as owned only if it still exists in the factory and the layer reports the
    // purchase as done; otherwise it keeps its price.
    if (bought != nullptr && layer->PurchasePart(type, *bought))
        item->MarkOwned();
}

void MAZWidget::DoRevertPart(const std::weak_ptr<MAZListItemPart>& item, const MAZDescription::PartType& type,
                             const Symbol& part, const Symbol& color)
{
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr)
        return;
    // The layer is changed before the list, because UpdateSelectionForTypeList reads the selected
    // part and colour back from the layer.
    layer->SetColoredPartType(type, part, color);
    // The item's list, when it is still shown; a rebuilt list is the current
    // one of the part type.
    std::shared_ptr<UIList> list;
    if (const std::shared_ptr<MAZListItemPart> tapped = item.lock())
        list = tapped->GetList();
    if (!list) {
        for (const auto& entry : m_PanelMap) {
            for (ListData* record : entry.second.m_Lists) {
                // The comparison is by address, which works because both the record and the
                // captured type come from the same entry of kListRows.
                if (record != nullptr && record->m_PartType == &type)
                    list = record->m_List;
            }
        }
    }
    if (list)
        UpdateSelectionForTypeList(*list, type);
}

} // namespace qf::app
