// Test support for the catalogue data: "build_mode" databases built in code,
// whose category and tab-kind enums list their names in orders unlike the
// program's, so that only a translation by name reads them right.
#pragma once

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "symbols/ZebSymbol.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace qf::app::test {

// Gathers catalogue entries as serialization objects and turns them into the bytes of a database.
// Each Add method creates an object in the base builder's database, fills it in and files it in
// m_Arrays under the key of the root array it belongs to. Image then writes those arrays into the
// root and saves the database, so entries have to be added before Image is called. Enum names
// become stored bits through Bits, which relies on the enums that the constructor declares.
class BuildModeDatabaseBuilder : private DefinitionsDatabaseBuilder {
public:
    // A tab as the data lists it; names of the three stored enums.
    struct Tab {
        std::vector<const char*> m_Low;
        std::vector<const char*> m_High;
        std::vector<const char*> m_Kind;
        const wchar_t* m_Icon = L"";
        const wchar_t* m_Thumbnails = L"";
        const char* m_Title = "";
        int32_t m_UnlockLevel = 0;
        // Null entries are stored as the null symbol.
        std::vector<const char*> m_UnlockEvents;
    };

    BuildModeDatabaseBuilder()
    {
        DeclareEnum("BuyCategory", {"Living", "Specials", "Kitchen", "Social", "BestSellers", "OutdoorGarden",
                                    "Disabled", "FutureCategory"});
        DeclareEnum("BuyCategoryExt", {"Roof", "Floors", "Construction", "WallsExterior", "Inventory", "Move",
                                       "FloorConstruction", "WallsInterior", "PoolConstruction"});
        // The program's own order is Garden, House, Inventory, Items, so stored bits taken over
        // unchanged would give wrong kinds. FutureKind has no counterpart in
        // BuildModeData::BuildModeCategory.
        DeclareEnum("BuildModeCategory", {"Inventory", "Items", "Garden", "FutureKind", "House"});
    }

    // Tabs keep the order of the calls under each key, and Image writes them in that order; tests
    // of "the first tab of a category" depend on it.
    void AddTab(const char* deviceKey, const Tab& tab)
    {
        serialization::Object entry = GetDatabase().CreateObject();
        SetCategory(entry, tab.m_Low, tab.m_High);
        entry.Set<int32_t>("build_category", Bits("BuildModeCategory", tab.m_Kind));
        entry.Set("icon", String(tab.m_Icon));
        entry.Set("thumbnails", String(tab.m_Thumbnails));
        entry.Set("title", Symbol(tab.m_Title));
        entry.Set<int32_t>("unlock_level", tab.m_UnlockLevel);
        SetSymbols(entry, "unlock_event", tab.m_UnlockEvents);
        // The list for a key comes into being with its first entry, so a key that nothing was
        // added to has no array in the image, not even an empty one.
        m_Arrays[deviceKey].push_back(entry);
    }
    // The same tab on both kinds of device.
    void AddTabEverywhere(const Tab& tab)
    {
        // Each call creates an object of its own, so the two devices' arrays do not share an
        // entry.
        AddTab("category_tabs_ipad", tab);
        AddTab("category_tabs_iphone", tab);
    }

    // Empty `items` still store an entry, with an array of length 0. That differs from giving no
    // entry for the category.
    void AddOrdering(std::vector<const char*> low, std::vector<const char*> high, std::vector<const char*> items)
    {
        serialization::Object entry = GetDatabase().CreateObject();
        SetCategory(entry, low, high);
        SetSymbols(entry, "items", items);
        m_Arrays["ordering"].push_back(entry);
    }

    void AddDisplayType(const char* id, const char* idle, const char* selected, const char* label,
                        std::vector<const char*> items)
    {
        serialization::Object entry = GetDatabase().CreateObject();
        entry.Set("display_type_id", Symbol(id));
        entry.Set("idle_animation", Symbol(idle));
        entry.Set("selected_animation", Symbol(selected));
        entry.Set("label", Symbol(label));
        SetSymbols(entry, "items", items);
        m_Arrays["display_types"].push_back(entry);
    }

    void AddGardenUnlock(int32_t level, int32_t plots)
    {
        serialization::Object entry = GetDatabase().CreateObject();
        entry.Set<int32_t>("level", level);
        entry.Set<int32_t>("plots", plots);
        m_Arrays["garden_unlocks"].push_back(entry);
    }

    // The database's image; `version` lets a downloaded copy replace the
    // shipped one.
    std::string Image(int32_t version = 1)
    {
        serialization::Object root = GetDatabase().GetRoot();
        root.Set<int32_t>("stream_version", 1);
        root.Set<int32_t>("version", version);
        for (const auto& [key, entries] : m_Arrays) {
            // The array gets its full length here because the loop below fills it by index.
            serialization::Array array = root.GetOrCreateArray(
                key.c_str(), serialization::FieldType(serialization::TYPE_OBJECT, 0), int(entries.size()));
            for (size_t i = 0; i < entries.size(); ++i)
                array.Set(int(i), entries[i]);
        }
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        // A failed save gives an empty string instead of an image.
        if (!GetDatabase().Save(stream))
            return std::string();
        // The length is passed explicitly because the image is binary and may contain zero bytes.
        // The string owns its copy, as the buffer ends with this method.
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    }

    // The stored bit field of `names` in the declared enum `name`.
    int32_t Bits(const char* name, const std::vector<const char*>& names) const
    {
        // An empty list gives 0, and a name listed twice counts once because the bits are joined
        // with OR. The base class has to be named in the call below: plain Bits would find this
        // method, whose vector also accepts {wanted}, and recurse without end.
        int32_t bits = 0;
        for (const char* wanted : names)
            bits |= DefinitionsDatabaseBuilder::Bits(name, {wanted});
        return bits;
    }

private:
    void SetCategory(serialization::Object& entry, const std::vector<const char*>& low,
                     const std::vector<const char*>& high)
    {
        // Both fields are written even when a list is empty, so a category of one field stores 0
        // in the other.
        entry.Set<int32_t>("category", Bits("BuyCategory", low));
        entry.Set<int32_t>("category_ext", Bits("BuyCategoryExt", high));
    }

    void SetSymbols(serialization::Object& entry, const char* key, const std::vector<const char*>& symbols)
    {
        // A null entry keeps its place in the array, so length and order match the list given.
        serialization::Array array = entry.GetOrCreateArray(
            key, serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(symbols.size()));
        for (size_t i = 0; i < symbols.size(); ++i)
            array.Set(int(i), symbols[i] != nullptr ? Symbol(symbols[i]) : Symbol());
    }

    // The map writes its arrays in key order whatever the order of the Add calls; within one key
    // the order of the calls is kept.
    std::map<std::string, std::vector<serialization::Object>> m_Arrays;
};

} // namespace qf::app::test
