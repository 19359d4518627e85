// House template look-ups, unlocking, pricing and copying.
#include "data/HouseTemplateData.h"

#include "data/Triggers.h"
#include "game/IAppEngine.h"
#include "qf/math/Saturate.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "save/ISaveGame.h"
#include "symbols/SymbolConstants.h"

namespace qf::app {

// Answers questions about house templates by scanning two arrays of one loaded database: "houses"
// for the records and "house_templates_extra" for the unlock rules. No index is kept beside them,
// so a query sees whatever ApplyDatabaseUpdate or the editing methods last put there. Until a load
// succeeds both arrays are empty and the look-ups fall through to their defaults. Clones go into
// the save game's database, while replacing, adding and saving change the template database
// itself.
const char* const HouseTemplateData::kDataSetName = "houses";
const char* const HouseTemplateData::kSavePath = "/tmp/houses.sb";
HouseTemplateData* HouseTemplateData::m_Instance = nullptr;

void HouseTemplateData::ApplyDatabaseUpdate(const CString& path)
{
    // A copy of the shared pointer from GetDatabase keeps the old database alive past the swap.
    // Indexes found before it may name other templates afterwards.
    auto loaded = std::make_shared<serialization::Database>(path);
    if (loaded->IsValid())
        m_Database = std::move(loaded);
}

serialization::Array HouseTemplateData::GetHouses() const
{
    // The empty array stands in for a missing database, so the callers' loops and range checks
    // need no null test of their own.
    return m_Database ? m_Database->GetRoot().GetArray("houses") : serialization::Array();
}

serialization::Array HouseTemplateData::GetRules() const
{
    return m_Database ? m_Database->GetRoot().GetArray("house_templates_extra") : serialization::Array();
}

Symbol HouseTemplateData::GetHouseIDFromIndex(int index) const
{
    const serialization::Array houses = GetHouses();
    if (index < 0 || index >= houses.Size())
        return Symbol();
    return houses.GetObject(index).GetSymbol("houseid");
}

int HouseTemplateData::FindHouseIndex(const char* field, Symbol value) const
{
    const serialization::Array houses = GetHouses();
    // Data order decides between duplicates: with the ids A, B, A a search for A gives 0, and the
    // last record is out of reach by id.
    for (int i = 0; i < houses.Size(); ++i)
        if (Symbol(houses.GetObject(i).GetSymbol(field)) == value)
            return i;
    return -1;
}

int HouseTemplateData::GetHouseIndexByID(Symbol id) const
{
    return FindHouseIndex("houseid", id);
}

int HouseTemplateData::GetHouseIndexByTownObjectType(Symbol type) const
{
    return FindHouseIndex("town_object_type", type);
}

serialization::Object HouseTemplateData::GetHouseObjectByID(Symbol id) const
{
    const int index = GetHouseIndexByID(id);
    return index == -1 ? serialization::Object() : GetHouses().GetObject(index);
}

Symbol HouseTemplateData::GetHouseTemplateDescription(Symbol id) const
{
    // For an unknown id this reads from an invalid object, which answers with the empty symbol.
    return GetHouseObjectByID(id).GetSymbol("description");
}

CString HouseTemplateData::GetHouseTemplateThumbnail(Symbol id) const
{
    return GetHouseObjectByID(id).Get<CString>("thumbnail", CString());
}

Symbol HouseTemplateData::GetHouseTemplateUnlockEvent(Symbol id) const
{
    const serialization::Array rules = GetRules();
    for (int i = 0; i < rules.Size(); ++i) {
        const serialization::Object rule = rules.GetObject(i);
        // The house count plays no part here. With rules for 3 and then 1 houses and a player who
        // has 2, this gives the first rule's event although HouseTemplateIsUnlocked decides by the
        // second.
        if (Symbol(rule.GetSymbol("houseid")) == id)
            return rule.GetSymbol("unlock_event");
    }
    return Symbol();
}

bool HouseTemplateData::HouseTemplateIsUnlocked(Symbol id) const
{
    IAppEngine* canvas = IAppEngine::GetCanvas();
    const std::shared_ptr<ISaveGame> saveGame = canvas ? canvas->GetSaveGame() : nullptr;
    const int houseCount = saveGame ? saveGame->GetHouseCount() : 0;

    const serialization::Array rules = GetRules();
    for (int i = 0; i < rules.Size(); ++i) {
        const serialization::Object rule = rules.GetObject(i);
        // A rule that needs more houses is passed over and does not lock. If the only rule asks
        // for 5, a player with 4 gets true from the end of the method, and with 5 the event
        // decides.
        if (Symbol(rule.GetSymbol("houseid")) != id || houseCount < rule.Get<int32_t>("required_houses", 0))
            continue;
        const Symbol event = rule.GetSymbol("unlock_event");
        if (int(event) == 0)
            return true;
        // Asking must not consume a one-shot unlock event: the event is
        // consumed where the house is actually placed.
        return Triggers::Get().IsActive(event, Triggers::s_empty);
    }
    return true;
}

void HouseTemplateData::GetHouseTemplateIDs(vnstl::vector<Symbol>& ids, bool includeCommunityLots, int32_t lotWidth,
                                            int32_t lotHeight) const
{
    const serialization::Array houses = GetHouses();
    for (int i = 0; i < houses.Size(); ++i) {
        const serialization::Object house = houses.GetObject(i);
        if (!includeCommunityLots && house.Get<bool>("community_lot", false))
            continue;
        const serialization::Object extra = house.GetObject("extra");
        // A missing side counts as 18, so a template that gives only a width of 36 is listed for
        // 36 x 18.
        if (extra.Get<int32_t>("lot_width", kDefaultLotSide) == lotWidth &&
            extra.Get<int32_t>("lot_height", kDefaultLotSide) == lotHeight)
            ids.push_back(house.GetSymbol("houseid"));
    }
}

int32_t HouseTemplateData::GetHouseTownValueByID(Symbol id, const BuildableLotData::HouseCostMap* costs) const
{
    if (!costs)
        return 0;
    const Cost* cost = nullptr;
    const serialization::Array houses = GetHouses();
    // The scan only proves that a template with the id exists. The cost is looked up by id, so a
    // duplicate template finds the same map entry.
    for (int i = 0; i < houses.Size() && !cost; ++i) {
        if (Symbol(houses.GetObject(i).GetSymbol("houseid")) != id)
            continue;
        const auto found = costs->find(id);
        if (found != costs->end())
            cost = found->second;
    }
    if (!cost)
        return -1;
    if (cost->m_TownValue != 0)
        return cost->m_TownValue;
    if (cost->m_LifestylePointCost == 0)
        return cost->m_ZebcoinCost;
    // With HOUSE_04 at 20000 Zebcoins and 10 lifestyle points the value is 20000 + 500 * 10 +
    // 10000 = 35000. The house's own Zebcoin cost does not enter into it.
    const auto reference = costs->find(Symbol("HOUSE_04"));
    if (reference == costs->end() || !reference->second)
        return -1;
    // Summed wide: large data must not overflow into a negative price.
    const int64_t value = int64_t(reference->second->m_ZebcoinCost) + 500 * int64_t(cost->m_LifestylePointCost) + 10000;
    return SaturateToInt32(value);
}

serialization::Object HouseTemplateData::CloneHouseObjectByIndex(int index) const
{
    const serialization::Array houses = GetHouses();
    // This also covers a null m_Database, dereferenced below: its array has size 0, so no index
    // passes.
    if (index < 0 || index >= houses.Size())
        return serialization::Object();
    IAppEngine* canvas = IAppEngine::GetCanvas();
    const std::shared_ptr<ISaveGame> saveGame = canvas ? canvas->GetSaveGame() : nullptr;
    if (!saveGame)
        return serialization::Object();
    serialization::Database& destination = saveGame->GetDatabase();
    // Every call makes a house of its own: copies of earlier calls are not reused.
    destination.BeginClone(*m_Database);
    return destination.CloneObject(houses.GetObject(index));
}

void HouseTemplateData::ReplaceHouseTemplate(Symbol id, const serialization::Object& object)
{
    const int index = GetHouseIndexByID(id);
    if (index == -1 || !object.IsValid())
        return;
    if (object.GetDatabase())
        m_Database->BeginClone(*object.GetDatabase());
    const serialization::Object copy = m_Database->CloneObject(object);
    // `id` only picks the slot; the copy keeps the "houseid" it came with. After a failed clone
    // the old template stays.
    if (copy.IsValid())
        GetHouses().Set(index, copy);
}

void HouseTemplateData::AddEmptyHouseTemplate(Symbol id)
{
    const int emptyIndex = GetHouseIndexByID(SYMBOL_HOUSE_EMPTY_LOT);
    if (emptyIndex == -1)
        return;
    serialization::Array houses = GetHouses();
    // Source and destination are the same database here. Starting a new clone gives each added
    // template records of its own.
    m_Database->BeginClone(*m_Database);
    serialization::Object copy = m_Database->CloneObject(houses.GetObject(emptyIndex));
    if (!copy.IsValid())
        return;
    copy.Set("houseid", id);
    const int count = houses.Size();
    houses.Resize(count + 1);
    houses.Set(count, copy);
}

bool HouseTemplateData::SaveHouseTemplates()
{
    if (!m_Database)
        return false;
    const serialization::Array houses = GetHouses();
    for (int i = 0; i < houses.Size(); ++i) {
        const serialization::Array objects = houses.GetObject(i).GetArray("objects");
        for (int j = 0; j < objects.Size(); ++j) {
            serialization::Object record = objects.GetObject(j);
            if (!record.IsValid())
                continue;
            // Read the floor before "state" is replaced below, or it is lost. The records edited
            // are the live templates, so later clones carry the reduced state too.
            const int32_t floor = record.GetObject("state").Get<int32_t>("floor", 0);
            record.Set<int32_t>("sid", 0);
            serialization::Object state = m_Database->CreateObject();
            if (floor != 0)
                state.Set<int32_t>("floor", floor);
            record.Set("state", state);
        }
    }
    return m_Database->Save(CString(kSavePath));
}

} // namespace qf::app
