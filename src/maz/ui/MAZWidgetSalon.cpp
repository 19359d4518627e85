// MAZWidgetSalon: built from its layout and the shop's data (tabs, panels,
// lists, thumbnail packs), filled per shown panel, and the trying on,
// adding up, charging and the confirmations of its buttons.
#include "maz/ui/MAZWidgetSalon.h"

#include "data/Triggers.h"
#include "game/IGameApplication.h"
#include "maz/MAZEditor_New.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/IMAZSalonLayer.h"
#include "maz/ui/MAZListItemOutfit.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/Log.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/MAZPanel.h"
#include "toolkit/MAZPanelTab.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UITabList.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "worldview/ui/AnimatingNumberPanel.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// The revert item of every list.
const char* const kRevertItem = "none";
const char* const kRevertIcon = "hud_icons/maz_stylist_revert.tif";
const char* const kNumberFormat = "{0:n}";
// The costume whose first try-on explains the gardening costumes.
const char* const kGardeningCostume = "gardening";

// The descendant of that name and class inside `node`.
template <class T>
std::shared_ptr<T> FindInside(const scene2d_new::NodePtr& node, const char* name)
{
    // A null node, or one that is not a Group, fails the cast and gives null, so callers have to
    // test the result.
    const auto group = std::dynamic_pointer_cast<scene2d_new::Group>(node);
    if (!group)
        return nullptr;
    const CString wanted(name);
    return std::dynamic_pointer_cast<T>(
        group->Find([&wanted](const scene2d_new::NodePtr& each) { return LayoutWidget::IsNodeCorrectStringIDAndType<T>(wanted, each); }));
}

// Null is allowed because the subtotal boxes come from FindInside and may not have been found.
// UpdateSubtotal can therefore run before the ITEM_SUBTOTAL child arrives, or without one.
void SetCounterNumber(const std::shared_ptr<TextBox>& text, int value)
{
    if (text)
        text->SetNumber(value, StringFromCString(kNumberFormat));
}

// Null while no salon layer exists; each caller tests for that and goes on without the shop's
// data.
IMAZSalonLayer* SalonLayer()
{
    return IMAZSalonLayer::s_Singleton;
}

} // namespace

// An item without a shop_id reads as the empty Symbol, so it matches no named shop and passes only
// when the shop asked for is empty too.
bool IsFromShop(const MAZItem& item, const Symbol& shop)
{
    return item.m_PartRecord.Get<Symbol>("shop_id", Symbol()) == shop;
}

// The pool's item layout is read from the salon layer once, here, so the layer has to exist before
// the widget is made. Without it the pool is built with a default CString.
MAZWidgetSalon::MAZWidgetSalon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MAZWidgetBase(entity)
    , m_TabList(std::make_shared<UITabList>(Symbol(TABS)))
    , m_ItemPool(SalonLayer() != nullptr ? SalonLayer()->GetShopLayerData().GetItemLayoutID() : CString())
{
}

// Callbacks that may outlive the widget hold a weak pointer to m_Alive and act only while it has
// not expired. It expires when the member is destroyed with the widget, so no other lasting owner
// of m_Alive may be added. The packs of the last shown panel are still loaded at this point and
// are given back to the cache here.
MAZWidgetSalon::~MAZWidgetSalon()
{
    *m_Alive = false;
    ReleaseThumbnailPacks();
}

// ---- building from the layout ------------------------------------------------

void MAZWidgetSalon::Init()
{
    MAZWidgetBase::Init();
    m_TabList->m_WidenSelectedTab = false;
    UITabList::Setup(m_TabList, GetNode(CString("TABS")));

    const std::weak_ptr<bool> alive = m_Alive;
    // Wraps an action for a button. The raw pointer to the widget is used only after the weak
    // pointer has shown that the widget still exists, so a late press does nothing.
    const auto guarded = [this, alive](std::function<void(MAZWidgetSalon&)> action) {
        return [this, alive, action](const UIButton*, uint32_t) {
            if (!alive.expired())
                action(*this);
        };
    };
    // Accept and the two leaving buttons go through a question when there are modifications.
    // TryCancel carries its result along, 2 for BTN_BACK and 3 for GO_TOWN, and reports it only
    // once the cancel goes ahead.
    SetMethodForButton("BTN_ACCEPT", guarded([](MAZWidgetSalon& widget) { widget.TryBuy(); }),
                       Symbol(SOUND_UI_MAZ_TICKBUTTONPRESS));
    SetMethodForButton("BTN_BACK", guarded([](MAZWidgetSalon& widget) { widget.TryCancel(2); }),
                       Symbol(SOUND_UI_GENERIC_BACKBUTTON));
    // Going to the store reports 4 at once, without TryCancel, so what is being tried on is not
    // cleared here.
    SetMethodForButton("MTXSTORE", guarded([](MAZWidgetSalon& widget) { widget.OnMenuResult(4); }),
                       Symbol(SOUND_UI_MAINHUD_GOTOMTX));
    SetMethodForButton("GO_TOWN", guarded([](MAZWidgetSalon& widget) { widget.TryCancel(3); }),
                       Symbol(SOUND_UI_GENERIC_BACKBUTTON));
}

// The editor's description wins over the stored one. With neither an editor nor a layer the age is
// empty, and AddPanel then accepts only panels that name no age.
Symbol MAZWidgetSalon::CurrentAge() const
{
    if (m_Editor != nullptr)
        return m_Editor->GetMAZDescription().m_Age;
    // The layout is built before the screen hands its editor over: the
    // shop's data holds the description the screen last stored.
    if (IMAZSalonLayer* layer = SalonLayer())
        return layer->GetShopLayerData().GetMAZDescription().m_Age;
    return Symbol();
}

void MAZWidgetSalon::AppendChild(const NodePtr& child)
{
    // A panel that AddPanel turns down for its age is not appended at all, so it never becomes a
    // child of the widget. Accepted panels are set to blocking first.
    if (const auto panel = std::dynamic_pointer_cast<MAZPanel>(child)) {
        panel->SetBlocking(true);
        if (AddPanel(Symbol(child->GetIdentifier()), panel))
            MAZWidgetBase::AppendChild(child);
        return;
    }
    // A null child gets the empty id, matches none of the cases below and is passed on to the base
    // class.
    const Symbol id = child ? Symbol(child->GetIdentifier()) : Symbol();
    if (id == ZEBCOINS || id == LIFEPOINTS) {
        if (const auto counter = std::dynamic_pointer_cast<AnimatingNumberPanel>(child)) {
            counter->SetNeverClickable(true);
            (id == ZEBCOINS ? m_ZebcoinCounter : m_LifestylePointCounter) = counter;
        }
    } else if (id == ITEM_SUBTOTAL) {
        // Both boxes are looked up inside the subtotal child, because their names repeat those of
        // the two large counters. They start at 0 until UpdateSubtotal writes the first sum.
        m_SubtotalLifestylePoints = FindInside<TextBox>(child, "LIFEPOINTS");
        m_SubtotalZebcoins = FindInside<TextBox>(child, "ZEBCOINS");
        SetCounterNumber(m_SubtotalLifestylePoints, 0);
        SetCounterNumber(m_SubtotalZebcoins, 0);
    }
    MAZWidgetBase::AppendChild(child);
}

// Registers a panel under its Category property, or under its own identifier when it has none. A
// panel without an Age suits everyone; one with an Age must match CurrentAge. Two accepted panels
// with the same key share one entry, where the later one replaces the earlier m_Panel while the
// entry's lists stay.
bool MAZWidgetSalon::AddPanel(const Symbol& category, const std::shared_ptr<LayoutWidget>& panel)
{
    const Symbol age = panel->GetCustomPropertySymbol(CString("Age"), Symbol());
    if (!age.IsEmpty() && age != CurrentAge())
        return false;
    const Symbol key = panel->GetCustomPropertySymbol(CString("Category"), category);
    m_PanelMap[key].m_Panel = panel;
    return true;
}

const MAZWidgetBase::PanelData* MAZWidgetSalon::FindPanel(const Symbol& category) const
{
    const auto found = m_PanelMap.find(category);
    return found != m_PanelMap.end() ? &found->second : nullptr;
}

// ---- tabs and lists from the shop's data -------------------------------------

void MAZWidgetSalon::SetupLayouts(PanelShownCallback shown)
{
    // The current panel is forgotten first, since ShowPanel ignores a request for the panel it
    // already shows and a rebuild would otherwise leave that panel empty.
    m_CurrentPanel = Symbol();
    ClearPanelMapLists();
    m_TabList->Clear();
    // The callback has to be stored before InitTabs, because selecting the first tab there can
    // lead to ShowPanel, which calls it.
    m_PanelShown = std::move(shown);
    InitTabs();
    UpdateSubtotal();
}

// Turns the shop's data into tabs and list records: each visible tab gets a button, and each valid
// part of it gets a record filed under the tab's id. That id must equal the key AddPanel used, or
// the lists end up in an entry without a panel. With no layer or no valid shop data the tab list
// stays empty.
void MAZWidgetSalon::InitTabs()
{
    IMAZSalonLayer* layer = SalonLayer();
    if (layer == nullptr)
        return;
    const EditZebLayerData& data = layer->GetShopLayerData();
    const OverridableDataObject& shop = data.GetShopData();
    if (!shop.GetObject().IsValid())
        return;
    // The handler is taken off while tabs are added, so that no panel is shown before its records
    // exist. It is set again after the loop, just before the first tab is selected.
    m_TabList->SetSelectHandler({});
    const MAZDescription description = m_Editor != nullptr ? m_Editor->GetMAZDescription() : MAZDescription();
    const Symbol shopId = GetShopId();
    // The filter keeps its own copy of the shop id, so a later SetShopId reaches the part lists
    // only after SetupLayouts has run again.
    const ItemFilter filter = [shopId](const MAZItem& item) { return IsFromShop(item, shopId); };

    Symbol firstVisible;
    const serialization::Array tabs = shop.GetArray("tabs");
    for (int i = 0; i < tabs.Size(); ++i) {
        const OverridableDataObject tab(tabs.GetObject(i), description);
        if (!tab.GetObject().IsValid() || !tab.GetBoolean("Visible", true))
            continue;
        const Symbol tabId = tab.GetSymbol("tab_id");
        if (const std::shared_ptr<MAZPanelTab> button = m_TabList->AddTab<MAZPanelTab>(tabId))
            button->Setup(tab.GetSymbol("label"), tab.GetCString("icon"));
        // The first visible tab is remembered even when no button could be made for it, which is
        // why HasItem is asked before it is selected.
        if (firstVisible.IsEmpty())
            firstVisible = tabId;
        const serialization::Array parts = tab.GetArray("parts");
        for (int p = 0; p < parts.Size(); ++p) {
            const OverridableDataObject part(parts.GetObject(p), description);
            if (!part.GetObject().IsValid())
                continue;
            const Symbol listId = part.GetSymbol("list_id");
            const Symbol type = part.GetSymbol("maz_type");
            const CString pack = part.GetCString("texture_pack");
            const EditZebLayerData::ListPacking packing = part.GetEnumValue("list_packing", data.m_ListPackingLayout);
            // The type Outfit gives a record without a part type. A null m_PartType is how the
            // rest of this class tells outfit lists from part lists, so a part record must not be
            // made with a null one.
            std::unique_ptr<ListData> record =
                type == Symbol("Outfit")
                    ? std::make_unique<ListData>(listId, filter, pack,
                                                 part.GetEnumValue("target_desc", data.m_DescriptionTypeLayout))
                    : std::make_unique<ListData>(listId, &MAZDescription::GetPartType(type), filter, pack);
            // The widget owns the record from here on; the panel entry gets only the plain
            // pointer, which stays good until ClearPanelMapLists releases it.
            AddListToPanel(tabId, AdoptList(std::move(record)), packing);
        }
    }
    m_TabList->SetSelectHandler([this](const Symbol& identifier, const std::shared_ptr<UIListItem>& item) {
        ShowPanelCallback(identifier, item);
    });
    if (!firstVisible.IsEmpty() && m_TabList->HasItem(firstVisible))
        m_TabList->SelectItem(firstVisible);
}

void MAZWidgetSalon::AddListToPanel(const Symbol& category, ListData* record, EditZebLayerData::ListPacking packing)
{
    if (record == nullptr)
        return;
    // The entry is created if the layout brought no panel of this category. ShowPanel copes with
    // that by testing m_Panel before using it.
    m_PanelMap[category].m_Lists.push_back(record);
    const std::shared_ptr<UIList>& list = record->m_List;
    if (packing == EditZebLayerData::HorizontalGrid)
        list->SetPackFunction([](UIList& packed, float& width, float& height) {
            UIList::PackHorizontalGrid(packed, width, height, 1);
        });
    else
        list->SetPackFunction([](UIList& packed, float& width, float& height) {
            UIList::PackHorizontally(packed, width, height, 0);
        });
    // The scroller is found by the list's own id, so the layout has to name the two alike. If
    // there is no such scroller, the list is simply not attached to one.
    SetWidgetToFastScroller(CString(list->GetIdentifier().c_str()), list);
    list->SetSelectHandler([this](const Symbol& listId, const std::shared_ptr<UIListItem>& item) {
        OnItemSelected(listId, item);
    });
}

void MAZWidgetSalon::SetWidgetToFastScroller(const CString& scrollerName, const std::shared_ptr<UIList>& list)
{
    if (const std::shared_ptr<Scrollable> scroller = GetCastNodeNoCreate<Scrollable>(scrollerName)) {
        scroller->SetScrolledNode(list);
        scroller->EnableLowFriction(true);
    }
}

// ---- panels ------------------------------------------------------------------

void MAZWidgetSalon::ShowPanelCallback(const Symbol& /*identifier*/, const std::shared_ptr<UIListItem>& item)
{
    // The category is the id of the selected tab, not the first argument. A selection without an
    // item leaves the current panel as it is.
    if (item)
        ShowPanel(Symbol(item->GetIdentifier()));
}

// Switches panels in a fixed order: empty the part lists, swap the texture packs, set the
// visibility, then fill the lists of the new panel. A category that is unknown or already shown
// changes nothing, so a forced refresh must reset m_CurrentPanel first, as SetupLayouts does.
void MAZWidgetSalon::ShowPanel(const Symbol& category)
{
    const PanelData* shown = FindPanel(category);
    if (shown == nullptr || category == m_CurrentPanel)
        return;
    m_CurrentPanel = category;
    // Part lists of all panels are emptied, not just those of the old one. This returns their
    // widgets to the pool for the new panel and clears their thumbnails before the packs behind
    // them are released.
    for (const auto& entry : m_PanelMap) {
        for (ListData* record : entry.second.m_Lists) {
            if (record != nullptr && record->m_PartType != nullptr)
                ClearPartList(*record->m_List);
        }
    }
    LoadUnloadPanelTexture(category);
    // Visibility must be settled before the lists are filled, because SetupListTypeColorCombo
    // leaves a list empty when it or an ancestor is hidden.
    for (const auto& entry : m_PanelMap) {
        if (entry.second.m_Panel)
            entry.second.m_Panel->SetVisible(entry.first == category);
    }
    // Part lists take their items from the salon layer and then mark the selected part. Outfit
    // lists need the editor for the base model and are left alone without one.
    for (ListData* record : shown->m_Lists) {
        if (record == nullptr)
            continue;
        if (record->m_PartType != nullptr) {
            SetupListTypeColorCombo(*record);
            UpdateSelectionForTypeList(*record->m_List, *record->m_PartType);
        } else if (m_Editor != nullptr) {
            SetupListOutfits(*record, m_Editor->GetMAZDescription().GetBaseModel());
        }
    }
    log::info.GetStream() << "MAZWidgetSalon: " << category.c_str() << " shown\n";
    if (m_PanelShown)
        m_PanelShown(category);
}

void MAZWidgetSalon::ClearPartList(UIList& list)
{
    // ItemsOf returns a separate vector of shared pointers, so the widgets survive list.Clear and
    // can be reused from the pool. Children of another class are not pooled and just leave the
    // list.
    for (const std::shared_ptr<MAZListItemPart>& item : ItemsOf<MAZListItemPart>(list)) {
        item->ClearThumbnail();
        m_ItemPool.Add(item);
    }
    list.Clear();
}

// Empties and deletes every record but keeps the panel entries with their m_Panel, so that
// InitTabs can fill the same layout again.
void MAZWidgetSalon::ClearPanelMapLists()
{
    for (auto& entry : m_PanelMap) {
        for (ListData* record : entry.second.m_Lists) {
            if (record == nullptr)
                continue;
            if (record->m_PartType != nullptr)
                ClearPartList(*record->m_List);
            else
                record->m_List->Clear();
            // The record is deleted here, and its list with it unless a callback still shares it.
            // Part widgets must be back in the pool by now, and the pointers left in m_Lists are
            // dropped right after the loop.
            ReleaseList(record);
        }
        entry.second.m_Lists.clear();
    }
}

// ---- lists -------------------------------------------------------------------

Symbol MAZWidgetSalon::CreateButtonID(const Symbol& part, const Symbol& color)
{
    // Part and colour are joined without a separator: cc_jeans with legs_blue becomes
    // cc_jeanslegs_blue, and cc_tee_free without a colour stays as it is. The lists and
    // UpdateSelectionForTypeList both build ids here, so a change affects filling and selecting
    // alike.
    if (color.IsEmpty())
        return part;
    return Symbol((std::string(part.c_str()) + color.c_str()).c_str());
}

// Builds the id that also names the outfit's thumbnail. An adult is named by sex alone, an infant
// by age alone and anyone else by both, so an adult of sex female with list index 3 gives
// maz_female_outfits_3. Outfits of the same age and sex are told apart only by their list index.
Symbol MAZWidgetSalon::CreateOutfitID(const MAZDescription& outfit)
{
    std::string who;
    if (outfit.m_Age == MAZDescription::AgeAdult)
        who = outfit.m_Sex.c_str();
    else if (outfit.m_Age == MAZDescription::AgeInfant)
        who = outfit.m_Age.c_str();
    else
        who = std::string(outfit.m_Age.c_str()) + "_" + outfit.m_Sex.c_str();
    return Symbol(("maz_" + who + "_outfits_" + std::to_string(outfit.m_ListIndex)).c_str());
}

void MAZWidgetSalon::SetupListTypeColorCombo(ListData& record)
{
    UIList& list = *record.m_List;
    // The list is emptied before the visibility test, so a hidden list ends up empty and does not
    // keep old items.
    ClearPartList(list);
    if (!IsShownWithAncestors(list))
        return;
    IMAZSalonLayer* layer = SalonLayer();
    if (layer == nullptr || record.m_PartType == nullptr)
        return;
    const vnstl::vector<MAZItem>* items = layer->GetItemList(*record.m_PartType);
    if (items == nullptr)
        return;
    for (const MAZItem& item : *items) {
        // An item has to pass three tests: it is user selectable, its unlock event, if it names
        // one, has been triggered, and the record's filter accepts it. A record without a filter
        // lets every item through.
        if (!item.m_UserSelectable)
            continue;
        if (!item.m_UnlockEvent.IsEmpty()) {
            Symbol value;
            if (!Triggers::Get().IsTriggered(item.m_UnlockEvent, value))
                continue;
        }
        if (record.m_Filter && !record.m_Filter(item))
            continue;
        const std::shared_ptr<MAZListItemPart> widget = m_ItemPool.Get(CreateButtonID(item.m_Name, item.m_Color));
        if (!widget)
            continue;
        // The widget receives the address of the element in the layer's vector, and OnItemSelected
        // later reads the part back through it. That vector must therefore not be rebuilt while
        // the widgets are listed.
        widget->SetMAZItem(&item);
        widget->SetList(record.m_List);
        widget->ScaleThumbnailToFit(true);
        widget->SetThumbnail(item.m_Thumbnail);
        widget->OnEvaluateLayout();
        list.AddListItem(widget);
    }
}

// Marks the part and colour the layer reports as selected. When no part and no colour are set the
// id is empty and is not looked up. If the list then has no selection, the revert item is asked
// for.
void MAZWidgetSalon::UpdateSelectionForTypeList(UIList& list, const MAZDescription::PartType& type)
{
    IMAZSalonLayer* layer = SalonLayer();
    if (layer == nullptr)
        return;
    const Symbol id = CreateButtonID(layer->GetSelectedPart(type), layer->GetPartSelectedColor(type));
    if (!id.IsEmpty())
        list.SelectItem(id);
    if (!list.HasSelectedItem())
        list.SelectItem(Symbol(kRevertItem));
}

void MAZWidgetSalon::SetupListOutfits(ListData& record, const Symbol& baseModel)
{
    UIList& list = *record.m_List;
    IGameApplication* application = GetApplication();
    const MAZModelFactory* factory = application != nullptr ? application->GetMAZModelFactory() : nullptr;
    vnstl::vector<MAZDescription> outfits;
    if (factory != nullptr) {
        // The shop id is passed directly here; the record's m_Filter plays no part for outfits.
        // Without an application or a factory the list holds at most the revert item.
        factory->GetOutfits(baseModel, outfits, GetShopId(), record.m_TargetDescriptionType,
                            [](const Symbol& event) {
                                Symbol value;
                                return Triggers::Get().IsTriggered(event, value);
                            });
    }
    // Outfit items are disposed of and made anew each time, unlike part items, which go through
    // the pool.
    list.DisposeChildren();
    list.Clear();
    // Outfits sharing a number keep their table order.
    std::stable_sort(outfits.begin(), outfits.end(), [](const MAZDescription& a, const MAZDescription& b) {
        return a.m_ListIndex < b.m_ListIndex;
    });
    IMAZSalonLayer* layer = SalonLayer();
    const CString layout = layer != nullptr ? layer->GetShopLayerData().GetOutfitItemLayoutID() : CString();
    // Lists for the Naked description get no revert item. Elsewhere it carries an empty
    // description of the list's kind and comes first.
    if (record.m_TargetDescriptionType != MAZDescription::Naked) {
        if (const auto revert = UILayoutFactory::CreateLayoutOfType<MAZListItemOutfit>(Symbol(kRevertItem), layout)) {
            MAZDescription empty;
            empty.m_Type = record.m_TargetDescriptionType;
            revert->SetDescription(empty, CString(kRevertIcon));
            list.AddListItem(revert);
        }
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    for (const MAZDescription& outfit : outfits) {
        const Symbol id = CreateOutfitID(outfit);
        // Toddlers of both sexes share one image folder named by age, while others use their base
        // model. With the base model adult_female and the id maz_female_outfits_3 the path is
        // images_maz_adult_female/maz_female_outfits_3.tif.
        const std::string root =
            outfit.m_Age == MAZDescription::AgeToddler ? outfit.m_Age.c_str() : outfit.GetBaseModel().c_str();
        const CString thumbnail(("images_maz_" + root + "/" + id.c_str() + ".tif").c_str());
        const auto item = UILayoutFactory::CreateLayoutOfType<MAZListItemOutfit>(id, layout);
        if (!item)
            continue;
        item->SetDescription(outfit, thumbnail);
        const bool free = save && save->GetTokens().IsTokenFree(outfit.m_Token);
        const bool held = m_ZebRecord && m_ZebRecord->HasToken(outfit.m_Token);
        // An outfit is shown locked only when it needs a token that is neither free in the save
        // game nor already held by this Zeb. It is still listed.
        if (!outfit.m_Token.IsEmpty() && !free && !held)
            item->SetupLocked();
        list.AddListItem(item);
        if (m_Editor == nullptr)
            continue;
        // Worn already when trying it on would change nothing of its kind.
        MAZEditor_New copy(*m_Editor);
        // The trial runs on a copy so that the real editor keeps its modifications. Settling the
        // pending ones first, without a Zeb record, makes the current look the starting point; any
        // modification found after ApplyOutfit then comes from this outfit alone.
        copy.ApplyModifications(nullptr, 0);
        copy.ApplyOutfit(outfit, 4);
        if (!copy.HasModifications(outfit.m_Type))
            list.SelectItem(id);
    }
    if (!list.HasSelectedItem())
        list.SelectItem(Symbol(kRevertItem));
}

// ---- thumbnails --------------------------------------------------------------

void MAZWidgetSalon::ReleaseThumbnailPacks()
{
    if (scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache()) {
        // There is one release for each recorded load. A pack used by two lists of a panel was
        // loaded and recorded twice, so it is released twice as well.
        for (const CString& path : m_LoadedPacks)
            cache->ReleaseTexturePack(path);
    }
    m_LoadedPacks.clear();
}

// Releases the old packs and clears both the object cache and unused graphics objects before
// loading anything, so that the pictures of two panels need not be in memory together. An unknown
// category stops after this cleanup.
void MAZWidgetSalon::LoadUnloadPanelTexture(const Symbol& category)
{
    ReleaseThumbnailPacks();
    if (IGameApplication* application = GetApplication())
        application->ClearObjectCache();
    gles::ContextBinder::CollectGarbage();
    const PanelData* panel = FindPanel(category);
    if (panel == nullptr)
        return;
    std::string base;
    if (m_Editor != nullptr) {
        const MAZDescription& description = m_Editor->GetMAZDescription();
        // Follows the same rule as the outfit images: toddlers by age, others by base model.
        base = description.m_Age == MAZDescription::AgeToddler ? description.m_Age.c_str()
                                                                : description.GetBaseModel().c_str();
    }
    for (const ListData* record : panel->m_Lists) {
        if (record == nullptr)
            continue;
        std::string pack = record->m_ThumbnailPack.c_str();
        // Only the first placeholder is replaced, and 3 is its length. A pack called hair_{0} with
        // the base adult_female is loaded from
        // /published/texturepacks_thumbnails/hair_adult_female.m3g.
        if (const size_t at = pack.find("{0}"); at != std::string::npos)
            pack.replace(at, 3, base);
        LoadThumbnailTexture(CString(("/published/texturepacks_thumbnails/" + pack + ".m3g").c_str()));
    }
}

void MAZWidgetSalon::LoadThumbnailTexture(const CString& path)
{
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    if (cache == nullptr)
        return;
    cache->LoadTexturePack(path);
    // The path is recorded before the pack is looked up, so that even a load that found nothing is
    // matched by a release.
    m_LoadedPacks.push_back(path);
    if (cache->FindTexturePack(path))
        return;
    // A missing pack leaves its items without pictures; say so once.
    static std::set<std::string> s_Reported;
    if (s_Reported.insert(path.c_str()).second)
        log::warn.GetStream() << "MAZWidgetSalon: no thumbnail pack \"" << path << "\"\n";
}

// ---- trying on ---------------------------------------------------------------

void MAZWidgetSalon::OnItemSelected(const Symbol& listId, const std::shared_ptr<UIListItem>& item)
{
    const PanelData* panel = m_CurrentPanel.IsEmpty() ? nullptr : FindPanel(m_CurrentPanel);
    // The list is searched for only in the current panel, so a selection reported by a list of
    // another panel changes nothing in the editor.
    ListData* record = panel != nullptr ? panel->FindList(listId) : nullptr;
    if (record != nullptr && item && m_Editor != nullptr) {
        const bool revert = Symbol(item->GetIdentifier()) == Symbol(kRevertItem);
        UIList& list = *record->m_List;
        if (record->m_PartType != nullptr) {
            const MAZDescription::PartType& type = *record->m_PartType;
            if (revert) {
                const MAZDescription& working = m_Editor->GetMAZDescription();
                // Reverting acts only if the part now worn is one of this list's items, in both
                // name and colour. A part that came from elsewhere is left on even though it has
                // the same type.
                for (const std::shared_ptr<MAZListItemPart>& other : ItemsOf<MAZListItemPart>(list)) {
                    const MAZItem* shown = other->GetMAZItem();
                    if (other == item || shown == nullptr)
                        continue;
                    if (shown->m_Name == working.GetPart(type) && shown->m_Color == working.GetPartColor(type)) {
                        m_Editor->ApplyPart(type, Symbol(), Symbol());
                        // The loop has to stop here: working refers to the editor's own
                        // description, which ApplyPart may just have changed.
                        break;
                    }
                }
            } else if (const auto part = std::dynamic_pointer_cast<MAZListItemPart>(item);
                       part && part->GetMAZItem() != nullptr) {
                if (IMAZSalonLayer* layer = SalonLayer())
                    layer->SetPart(type, *part->GetMAZItem());
                // The callback shares the list itself and not the record, so the list stays alive
                // even if the records are released while the question is open.
                const std::shared_ptr<UIList> shared = record->m_List;
                const MAZDescription::PartType* typePointer = &type;
                const std::weak_ptr<bool> alive = m_Alive;
                // Once the question is settled, the selection is taken from the layer again, since
                // what is worn may no longer be the item that was tapped.
                ConfirmModifications(MAZDescription::Default, [this, alive, shared, typePointer] {
                    if (!alive.expired())
                        UpdateSelectionForTypeList(*shared, *typePointer);
                });
            }
        } else if (const auto outfit = std::dynamic_pointer_cast<MAZListItemOutfit>(item)) {
            if (revert) {
                // The outfit to take off is the first listed one fully contained in what the
                // editor holds for its kind. The snapshot of that kind is then applied in its
                // place.
                for (const std::shared_ptr<MAZListItemOutfit>& other : ItemsOf<MAZListItemOutfit>(list)) {
                    if (other == outfit)
                        continue;
                    const MAZDescription& worn = other->GetDescription();
                    if (m_Editor->GetMAZDescription(worn.m_Type).Contains(worn)) {
                        // Put back as an outfit of the kind it was worn as.
                        MAZDescription began = m_Editor->GetSnapshot(worn.m_Type);
                        began.m_Type = worn.m_Type;
                        m_Editor->ApplyOutfit(began, 4);
                        break;
                    }
                }
            } else {
                // A copy is taken because the callback below may rebuild the list, which disposes
                // of its items.
                const MAZDescription description = outfit->GetDescription();
                SetOutfit(description);
                const std::weak_ptr<bool> alive = m_Alive;
                ConfirmModifications(description.m_Type, [this, alive, record] {
                    if (!alive.expired() && m_Editor != nullptr)
                        SetupListOutfits(*record, m_Editor->GetMAZDescription().GetBaseModel());
                });
            }
        }
    }
    UpdateSubtotal();
}

// Puts an outfit on in the editor, first giving the Zeb the outfit's token if it needs one. False
// means that there is no editor or that the token could not be obtained, and then the editor is
// unchanged. Without a Zeb record the token step is skipped.
bool MAZWidgetSalon::SetOutfit(const MAZDescription& outfit)
{
    if (m_Editor == nullptr)
        return false;
    if (!outfit.m_Token.IsEmpty() && m_ZebRecord && !m_ZebRecord->HasToken(outfit.m_Token)) {
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        if (!save || !save->AdjustTokenCount(outfit.m_Token, 1))
            return false;
        // The token is given when the outfit is tried on, before anything is bought. DoCancel has
        // the record check its clothing tokens again once the modifications are cleared.
        m_ZebRecord->AddToken(outfit.m_Token, Symbol(TOKEN_CONTEXT_CLOTHING));
        const Symbol notice(STRING_COSTUME_SHOP_GARDENING_DESC);
        if (outfit.ContainsCostumeType(Symbol(kGardeningCostume)) && !save->IsTutorialDisabled(notice)) {
            // The notice is disabled before it is shown, so it appears once per save game.
            save->DisableTutorial(notice);
            MessageBox::CreateMessage(Symbol("STRING_OBJECT_MM_COSTUMESHOP"), notice,
                                      Symbol(SOUND_UI_GENERIC_SELECTITEM));
        }
    }
    m_Editor->ApplyOutfit(outfit, 4);
    return true;
}

// Adds the shop id and the button text for the editor's question. Without an editor the callback
// is not run at all.
void MAZWidgetSalon::ConfirmModifications(MAZDescription::Type type, std::function<void()> callback)
{
    if (m_Editor != nullptr)
        m_Editor->ConfirmModifications(type, GetShopId(), Symbol("STRING_CONFIRM"), std::move(callback));
}

// ---- costs -------------------------------------------------------------------

String MAZWidgetSalon::MakeChargeLabel(const Symbol& part, const Symbol& color)
{
    // The parts are joined with an underscore, as in cc_jeans_legs_blue. If the label is too long
    // its beginning is cut off, so the colour at the end is what survives.
    String label = StringFromCString(part.c_str());
    label += L'_';
    label += StringFromCString(color.c_str());
    if (label.size() > kChargeLabelLength)
        label = label.substr(label.size() - kChargeLabelLength);
    return label;
}

// Adds up what the modifications cost and, in charge mode, also takes the money. Both modes share
// this loop so that the sum shown and the sum taken follow the same rules. The two results are
// zeroed first, so that every early return reports a cost of 0.
void MAZWidgetSalon::GetAndAdjustTotalItemCosts(int& lifestylePoints, int& zebcoins, SavedFundsChange mode)
{
    lifestylePoints = 0;
    zebcoins = 0;
    if (m_Editor == nullptr)
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const Symbol freeToken = m_Editor->GetFreeRestyleToken();
    // A free restyle token makes the whole visit cost 0 whatever was picked. Charging then uses up
    // one token and touches no money.
    if (save && !freeToken.IsEmpty() && save->GetTokenCount(freeToken, Symbol(TOKEN_CONTEXT_FREE)) > 0) {
        if (mode == kSavedFundsCharge)
            save->AdjustTokenCount(freeToken, -1);
        return;
    }
    const MAZDescription::Type types[] = {MAZDescription::Default, MAZDescription::Naked,
                                          MAZDescription::UserSelectableOutfit, MAZDescription::Work};
    // One list for the four kinds: the subtotal is added up on every pick.
    std::vector<MAZEditor_New::AppliedItem> applied;
    for (MAZDescription::Type type : types) {
        // AppendAppliedItems adds to the vector, so without this the items of the previous kind
        // would be counted again.
        applied.clear();
        m_Editor->AppendAppliedItems(type, applied);
        for (const auto& [partType, item] : applied) {
            // Items of the right eye's type are left out of both the sum and the charge.
            if (partType == &MAZDescription::RightEyeType || item == nullptr)
                continue;
            // Negative prices count as 0, so an item at -1 Zebcoins and 5 lifestyle points adds 0
            // and 5 and can never pay money out.
            const int points = std::max(item->m_LifestylePointPrice, 0);
            const int coins = std::max(item->m_ZebcoinPrice, 0);
            lifestylePoints += points;
            zebcoins += coins;
            if (mode != kSavedFundsCharge || !save)
                continue;
            const String label = MakeChargeLabel(item->m_Name, item->m_Color);
            const std::wstring source(label.c_str());
            save->GetProgress().AdjustMoney(-coins, source);
            // The town value grows by the Zebcoin price, or by 50 per lifestyle point when the
            // item costs no Zebcoins: 10 points alone add 500, while 200 Zebcoins with 10 points
            // add 200.
            save->GetBuildings().AdjustTownmapValue(coins != 0 ? coins : points * 50);
            save->AdjustLifestylePoints(-points, source);
        }
    }
}

void MAZWidgetSalon::UpdateSubtotal()
{
    int lifestylePoints = 0;
    int zebcoins = 0;
    // Adding up leaves the save game untouched, so this can run after every pick.
    GetAndAdjustTotalItemCosts(lifestylePoints, zebcoins, kSavedFundsAddUp);
    SetCounterNumber(m_SubtotalZebcoins, zebcoins);
    SetCounterNumber(m_SubtotalLifestylePoints, lifestylePoints);
}

// ---- accept and back ---------------------------------------------------------

String MAZWidgetSalon::InsertZebNameInString(const Symbol& stringId) const
{
    String text = StringHelper::GetInstance().GetLocalizedString(stringId);
    const String name = m_ZebRecord ? m_ZebRecord->GetName() : String();
    const String placeholder = StringFromCString("{0}");
    // Only the first placeholder in the text is replaced; a text without one is returned
    // unchanged.
    if (const size_t at = text.find(placeholder); at != String::npos)
        text.replace(at, placeholder.size(), name);
    return text;
}

// With nothing modified, accepting reports 2, the same result as the back button. Otherwise the
// funds decide between the question that leads to DoBuy and the box that offers the store.
// Answering no does nothing, so the clothes being tried on stay on.
void MAZWidgetSalon::TryBuy()
{
    if (m_Editor == nullptr || !m_Editor->HasModifications()) {
        OnMenuResult(2);
        return;
    }
    int lifestylePoints = 0;
    int zebcoins = 0;
    GetAndAdjustTotalItemCosts(lifestylePoints, zebcoins, kSavedFundsAddUp);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::weak_ptr<bool> alive = m_Alive;
    // HasSufficientFunds takes the Zebcoins first, the reverse of the order in
    // GetAndAdjustTotalItemCosts. A missing save game is treated like missing funds.
    if (save && save->GetProgress().HasSufficientFunds(zebcoins, lifestylePoints)) {
        MessageBox::CreateYesNo(
            Symbol(STRING_SALON_CHANGES_ACCEPT_TITLE), InsertZebNameInString(Symbol(STRING_SALON_CHANGES_ACCEPT)),
            [this, alive](const UIButton*, uint32_t) {
                if (!alive.expired())
                    DoBuy();
            },
            [](const UIButton*, uint32_t) {}, Symbol(SOUND_UI_GENERIC_BUYITEM), Symbol(SOUND_UI_GENERIC_BUYREJECT));
        return;
    }
    ShowBuyFailBox();
}

// Accepting the offer reports 4, just as the MTXSTORE button does.
void MAZWidgetSalon::ShowBuyFailBox()
{
    const std::weak_ptr<bool> alive = m_Alive;
    MessageBox::CreateCustomOpenBuyFailMTX(
        CString("Salon"), Symbol(STRING_PURCHASE), Symbol(STRING_MSG_BUY_MULTIPLE_FAIL),
        [this, alive](const UIButton*, uint32_t) {
            if (!alive.expired())
                OnMenuResult(4);
        },
        Symbol(SOUND_UI_MAINHUD_GOTOMTX), Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

void MAZWidgetSalon::DoBuy()
{
    if (m_Editor == nullptr)
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    // The question may have stayed open while the store changed the funds:
    // what is charged is checked again, so that nothing goes negative.
    int lifestylePoints = 0;
    int zebcoins = 0;
    GetAndAdjustTotalItemCosts(lifestylePoints, zebcoins, kSavedFundsAddUp);
    if (!save->GetProgress().HasSufficientFunds(zebcoins, lifestylePoints)) {
        ShowBuyFailBox();
        return;
    }
    const Symbol swimsuit(STRING_DIALOG_ZEB_CHANGED_INTO_SWIMSUIT);
    // This has to be asked before ApplyModifications below, while the modifications are still
    // pending.
    const bool notice = m_Editor->HasModifications(MAZDescription::Naked) && !save->IsTutorialDisabled(swimsuit);
    if (notice) {
        const std::weak_ptr<bool> alive = m_Alive;
        // When the notice is shown, result 1 waits for its button; otherwise it is reported right
        // after the purchase.
        MessageBox::CreateMessage(
            Symbol(STRING_DIALOG_ZEB_CHANGED_INTO_SWIMSUIT_HEADER), swimsuit,
            [this, alive](const UIButton*, uint32_t) {
                if (!alive.expired())
                    OnMenuResult(1);
            },
            Symbol(SOUND_UI_GENERIC_SELECTITEM));
        // The notice is switched off for good once its counter reaches 2.
        if (save->IncrementCounter(swimsuit.c_str()) >= 2)
            save->DisableTutorial(swimsuit);
    }
    // The charge comes before ApplyModifications because the costs are worked out from the items
    // still pending in the editor.
    GetAndAdjustTotalItemCosts(lifestylePoints, zebcoins, kSavedFundsCharge);
    m_Editor->ApplyModifications(m_ZebRecord.get(), 10);
    if (!notice)
        OnMenuResult(1);
    if (m_ZebcoinCounter)
        m_ZebcoinCounter->FinishInterpolating();
    if (m_LifestylePointCounter)
        m_LifestylePointCounter->FinishInterpolating();
}

// Asks before throwing modifications away; with none it cancels at once. The result is captured by
// value, so the answer still leads where the pressed button meant to go.
void MAZWidgetSalon::TryCancel(MenuResult result)
{
    if (m_Editor == nullptr || !m_Editor->HasModifications()) {
        DoCancel(result);
        return;
    }
    const std::weak_ptr<bool> alive = m_Alive;
    MessageBox::CreateYesNo(
        Symbol(STRING_SALON_CHANGES_CANCEL_TITLE), InsertZebNameInString(Symbol(STRING_SALON_CHANGES_CANCEL)),
        [this, alive, result](const UIButton*, uint32_t) {
            if (!alive.expired())
                DoCancel(result);
        },
        [](const UIButton*, uint32_t) {}, Symbol(SOUND_UI_MAZ_REJECTZEBYES), Symbol(SOUND_UI_MAZ_REJECTZEBNO));
}

// The modifications go first, so that the token check and the subtotal both see the Zeb without
// the clothes that were being tried on. The result is reported last, after the widget is back in
// order.
void MAZWidgetSalon::DoCancel(MenuResult result)
{
    if (m_Editor != nullptr)
        m_Editor->ClearModifications();
    if (m_ZebRecord)
        m_ZebRecord->CheckTokens(Symbol(TOKEN_CONTEXT_CLOTHING));
    UpdateSubtotal();
    OnMenuResult(result);
}

} // namespace qf::app
