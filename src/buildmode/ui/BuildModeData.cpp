// The catalogue read from "build_mode" and the rules asked of it.
#include "buildmode/ui/BuildModeData.h"

#include "data/Triggers.h"
#include "qf/Platform.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/EnumLayout.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectTypePredicates.h"
#include "savegame/SaveGame.h"
#include "toolkit/UIButton.h"

#include <algorithm>
#include <array>

namespace qf::app {

namespace {

// The program's names of the tab kinds; the data's enum is bound to them by
// name, whatever bits it stores.
const serialization::EnumLayout& CatalogueTabKindLayout()
{
    // Built once, on the first call, and shared by later reloads. The names must equal those in
    // the data's enum, since the binding in Reload pairs the two by name.
    static const serialization::EnumLayout s_Layout = [] {
        static const std::array<serialization::EnumLayout::Name, 4> names{{
            {"Garden", BuildModeData::Garden},
            {"House", BuildModeData::House},
            {"Inventory", BuildModeData::Inventory},
            {"Items", BuildModeData::Items},
        }};
        serialization::EnumLayout layout;
        layout.AddBits(names);
        return layout;
    }();
    return s_Layout;
}

// Keeps the length and order of the array. An element that gives no symbol becomes a null one,
// which in an unlock list means that the tab is open.
std::vector<Symbol> CatalogueSymbols(const serialization::Array& array)
{
    std::vector<Symbol> symbols;
    if (!array.IsValid())
        return symbols;
    // A negative size is raised to 0 first; cast straight to size_t, -1 would ask for an enormous
    // reserve.
    symbols.reserve(size_t(std::max(array.Size(), 0)));
    for (int i = 0; i < array.Size(); ++i)
        symbols.push_back(array.Get<Symbol>(i, Symbol()));
    return symbols;
}

std::string CatalogueNarrowString(const serialization::Object& entry, const char* key)
{
    // Building a std::string from a null pointer is undefined, so a null text becomes an empty
    // one.
    const CString text = entry.Get<CString>(key, CString());
    return std::string(text.c_str() != nullptr ? text.c_str() : "");
}

BuyCategory CatalogueCategory(const serialization::Object& entry, const BuyCategorySerializationContext& context)
{
    // A category is stored in two 32-bit fields; a missing one reads as 0. The context turns the
    // stored bits into the program's own.
    return context.Deserialize(entry.Get<int32_t>("category", 0), entry.Get<int32_t>("category_ext", 0));
}

} // namespace

bool BuildModeData::IsTabletLayout()
{
    // Without a platform object the phone's tab list is used.
    const Platform* platform = Platform::GetPlatform();
    return platform != nullptr && platform->IsTargetDeviceiPad();
}

bool BuildModeData::CategoryOrder::operator()(const BuyCategory& a, const BuyCategory& b) const
{
    // The high half is compared as signed and decides first: a high half of 0xFFFFFFFF counts as
    // -1 and sorts before 0. The low half only breaks ties.
    if (a.GetHigh() != b.GetHigh())
        return int32_t(a.GetHigh()) < int32_t(b.GetHigh());
    return a.GetLow() < b.GetLow();
}

BuildModeData::BuildModeData() : m_Database(CString("build_mode"))
{
    // The first load is made by hand; the handler set after it covers the later copies. It
    // captures this, which is why the destructor removes it.
    Reload();
    m_Database.SetChangedHandler([this](const UpdatableDatabase&) { Reload(); });
}

BuildModeData::~BuildModeData()
{
    // A newer copy arriving while the catalogue goes away must not reach it.
    m_Database.SetChangedHandler(nullptr);
}

void BuildModeData::Reload()
{
    // An invalid database leaves the catalogue read before in place. Past this point everything is
    // rebuilt, so pointers and references handed out by FindCategoryTab, GetCategoryTabData or
    // GetItemOrdering must not be kept across a reload.
    if (!m_Database.IsValid())
        return;
    m_CategoryTabData.clear();
    m_GardenUnlocks.clear();
    m_ItemOrdering.clear();
    m_DisplayTypes.clear();

    const std::shared_ptr<serialization::Database> database = m_Database.GetDatabase();
    const serialization::Object root = m_Database.GetRoot();
    const BuyCategorySerializationContext categories(database);
    const serialization::BoundEnumLayout tabKinds(CatalogueTabKindLayout(), m_Database.GetEnum("BuildModeCategory"));

    // Only the list for the current kind of device is read; the other one is ignored.
    const serialization::Array tabs = root.GetArray(IsTabletLayout() ? "category_tabs_ipad" : "category_tabs_iphone");
    if (tabs.IsValid()) {
        m_CategoryTabData.reserve(size_t(std::max(tabs.Size(), 0)));
        for (int i = 0; i < tabs.Size(); ++i) {
            const serialization::Object entry = tabs.GetObject(i);
            CategoryTabData tab;
            tab.m_Category = CatalogueCategory(entry, categories);
            // Translated to the program's values, because Populate compares it for equality with a
            // BuildModeCategory.
            tab.m_BuildCategory = tabKinds.DeserializeBitField(entry.Get<int32_t>("build_category", 0));
            tab.m_Icon = CatalogueNarrowString(entry, "icon");
            tab.m_Thumbnails = CatalogueNarrowString(entry, "thumbnails");
            tab.m_Title = entry.Get<Symbol>("title", Symbol());
            tab.m_UnlockLevel = entry.Get<int32_t>("unlock_level", 0);
            // A missing or empty list and a list holding a null symbol differ: the first leaves
            // the decision to the level, the second opens the tab outright.
            tab.m_UnlockEvents = CatalogueSymbols(entry.GetArray("unlock_event"));
            m_CategoryTabData.push_back(std::move(tab));
        }
    }

    const serialization::Array gardens = root.GetArray("garden_unlocks");
    if (gardens.IsValid()) {
        m_GardenUnlocks.reserve(size_t(std::max(gardens.Size(), 0)));
        for (int i = 0; i < gardens.Size(); ++i) {
            const serialization::Object entry = gardens.GetObject(i);
            m_GardenUnlocks.push_back({entry.Get<int32_t>("level", 0), entry.Get<int32_t>("plots", 0)});
        }
    }

    // For a category listed twice the later entry with items replaces the earlier one whole; the
    // two are not merged.
    const serialization::Array orderings = root.GetArray("ordering");
    for (int i = 0; orderings.IsValid() && i < orderings.Size(); ++i) {
        const serialization::Object entry = orderings.GetObject(i);
        std::vector<Symbol> items = CatalogueSymbols(entry.GetArray("items"));
        // An entry without items never clears what an earlier one gave.
        if (!items.empty())
            m_ItemOrdering[CatalogueCategory(entry, categories)] = std::move(items);
    }

    // The file's order is kept and matters: for an item listed under two display types,
    // GetDisplayTag takes the first.
    const serialization::Array displays = root.GetArray("display_types");
    for (int i = 0; displays.IsValid() && i < displays.Size(); ++i) {
        const serialization::Object entry = displays.GetObject(i);
        DisplayType display;
        display.m_DisplayTypeId = entry.Get<Symbol>("display_type_id", Symbol());
        display.m_IdleAnimation = entry.Get<Symbol>("idle_animation", Symbol());
        display.m_SelectedAnimation = entry.Get<Symbol>("selected_animation", Symbol());
        display.m_Label = entry.Get<Symbol>("label", Symbol());
        display.m_Items = CatalogueSymbols(entry.GetArray("items"));
        m_DisplayTypes.push_back(std::move(display));
    }
}

const BuildModeData::CategoryTabData* BuildModeData::FindCategoryTab(const BuyCategory& category) const
{
    // The whole category must match, not just a shared bit, and the first of several equal tabs
    // wins. The pointer is good until the next Reload.
    for (const CategoryTabData& tab : m_CategoryTabData)
        if (tab.m_Category == category)
            return &tab;
    return nullptr;
}

const BuildModeData::CategoryTabData& BuildModeData::GetCategoryTabData(const BuyCategory& category) const
{
    const CategoryTabData* tab = FindCategoryTab(category);
    // An unknown category falls back to the first tab, so the list must hold at least one.
    return tab != nullptr ? *tab : m_CategoryTabData.front();
}

Symbol BuildModeData::CategoryToSymbol(BuildModeCategory category)
{
    // A value that is none of the four, such as a combination of kinds, falls out of the switch
    // and gives SYMBOL_NULL.
    switch (category) {
    case Garden:
        return Symbol(BUTTON_TAB_GARDEN);
    case House:
        return Symbol(BUTTON_TAB_HOUSE);
    case Inventory:
        return Symbol(BUTTON_TAB_INVENTORY);
    case Items:
        return Symbol(BUTTON_TAB_ITEMS);
    }
    return Symbol(SYMBOL_NULL);
}

BuildModeData::BuildModeCategory BuildModeData::SymbolToCategory(const Symbol& symbol)
{
    if (symbol == BUTTON_TAB_GARDEN)
        return Garden;
    if (symbol == BUTTON_TAB_HOUSE)
        return House;
    if (symbol == BUTTON_TAB_INVENTORY)
        return Inventory;
    // Anything unknown, a null symbol included, counts as Items, so a symbol does not always
    // survive the way here and back through CategoryToSymbol.
    return Items;
}

const std::vector<Symbol>& BuildModeData::GetItemOrdering(const BuyCategory& category) const
{
    const auto found = m_ItemOrdering.find(category);
    // m_EmptyOrdering is a member so that the returned reference still refers to something after
    // the call when a category has no ordering.
    return found != m_ItemOrdering.end() ? found->second : m_EmptyOrdering;
}

std::string BuildModeData::ThumbnailFile(const BuyCategory& category) const
{
    const CategoryTabData* tab = FindCategoryTab(category);
    // The tab's text goes between the two parts: "_a" would give "objects_a.m3g", and a category
    // without a tab gives "objects.m3g".
    return "objects" + (tab != nullptr ? tab->m_Thumbnails : std::string()) + ".m3g";
}

Symbol BuildModeData::GetDisplayTag(const Symbol& item, bool onSale) const
{
    // A sale hides the item's own tag, whatever display types list it.
    if (onSale)
        return Symbol(SHOP_DISPLAY_SALE);
    for (const DisplayType& display : m_DisplayTypes)
        if (std::find(display.m_Items.begin(), display.m_Items.end(), item) != display.m_Items.end())
            return display.m_DisplayTypeId;
    return Symbol();
}

void BuildModeData::SetupItemDisplay(const Symbol& item, const std::shared_ptr<UIButton>& button, bool onSale) const
{
    if (!button)
        return;
    // The tag is looked up again among the display types to find its clips and label. If none
    // carries it, as when a sale has no display type of its own, the button is left untouched.
    const Symbol tag = GetDisplayTag(item, onSale);
    for (const DisplayType& display : m_DisplayTypes) {
        if (display.m_DisplayTypeId != tag)
            continue;
        button->SetStateAnimation(UIButton::ButtonStateIdle, display.m_IdleAnimation.GetSymbol());
        // State 1 is the selected look of a catalogue button.
        button->SetStateAnimation(1, display.m_SelectedAnimation.GetSymbol());
        button->SetStringID("TAG", display.m_Label);
        return;
    }
}

bool BuildModeData::CategoryTabData::ShouldUnlockTab() const
{
    // When events are listed they alone decide, and one is enough: with an unlock level of 5 and
    // an active event, the tab opens at level 1.
    for (const Symbol& event : m_UnlockEvents) {
        if (event == Symbol())
            return true;
        // Asked on every rebuild of the tabs: asking must not use up a
        // one-shot unlock, or the tab would close again at the next one.
        Symbol value;
        if (Triggers::Get().IsActive(event, value))
            return true;
    }
    // Events were listed but none is active, so reaching the unlock level does not help.
    if (!m_UnlockEvents.empty())
        return false;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // No save counts as level 0, which only tabs with an unlock level of 0 or less pass.
    const int level = save ? save->GetMetascoreLevel() : 0;
    if (level < m_UnlockLevel)
        return false;
    // Surface and tool categories open on the level alone, without the search for object types
    // below.
    if (m_Category & (BuyCategory::SurfaceMask | BuyCategory::BuildModeDummyMask))
        return true;
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    // The tab stays closed when no object type falls in its category, so the strip does not offer
    // an empty page; without a factory it stays closed too.
    return factory != nullptr && factory->FirstObjectType(ObjectTypeBuyCategoryPredicate(m_Category, false)) != nullptr;
}

} // namespace qf::app
