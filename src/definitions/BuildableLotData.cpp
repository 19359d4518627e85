// Loading the buildable-lot data from its database and the lookups on lot
// definitions, house cost rows and prices.
#include "definitions/BuildableLotData.h"

#include "definitions/IObjectType.h"
#include "game/IAppEngine.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "save/ISaveGame.h"
#include "store/CurrencyValue.h"

namespace qf::app {

// The pointer is const as well as the text, so the name cannot be redirected at run time.
const char* const BuildableLotData::kDataSetName = "buildable_lots";
// Starts null and nothing here assigns it, so callers of GetInstance have to allow for null until
// one is installed.
BuildableLotData* BuildableLotData::m_Instance = nullptr;

namespace {

// (count, points): the price is the points of the first pair whose count is
// at least the current count.
struct BuildableLotPricePair {
    // Inclusive upper bound of the step: a count equal to it still pays this pair's points.
    int m_Count;
    int m_Points;
};
// Keep the counts ascending, because the lookup stops at the first pair that is large enough. A
// count of 2 passes over { 1, 2 } and stops at { 4, 3 }, giving 3 points.
constexpr BuildableLotPricePair kBuildableLotPrices[] = {
    { 1, 2 }, { 4, 3 }, { 8, 4 }, { 13, 5 }, { 14, 6 }, { 15, 7 }, { 16, 8 }, { 17, 9 }, { 19, 10 },
};
// Equal to the points of the last pair, so the price stays level once the count goes beyond 19.
constexpr int kBuildableLotTopPrice = 10;

// The root arrays of the four lot types, in the order of loading.
constexpr const char* kBuildableLotArrays[] = { "zebs", "workplaces", "businesses", "social" };

// Pairs the kind names used in the data with the program's own values. The file may number its
// kinds differently, so a kind missing here cannot be translated and its requirements end up with
// type -1.
serialization::EnumLayout MakeRequirementTypeLayout()
{
    serialization::EnumLayout layout;
    layout.Add("Zebs", kReqTypeZebs);
    layout.Add("Zebcoins", kReqTypeZebcoins);
    layout.Add("Lifepoints", kReqTypeLifepoints);
    layout.Add("Level", kReqTypeLevel);
    layout.Add("Friends", kReqTypeFriends);
    return layout;
}

// Returns null both without an engine and without a save, so callers need one check. The shared
// pointer keeps the save alive while the caller reads it.
std::shared_ptr<ISaveGame> BuildableLotCurrentSave()
{
    IAppEngine* canvas = IAppEngine::GetCanvas();
    return canvas ? canvas->GetSaveGame() : nullptr;
}

} // namespace

// Scans in stored order and stops at the first match, so with Level 5 followed by Level 6 the
// answer is 5. A result of 0 can mean either no such requirement or one stored with count 0.
int BuildableLot::GetRequirementCount(int type) const
{
    for (const Requirement& requirement : m_Requirements)
        if (requirement.m_Type == type)
            return requirement.m_Count;
    return 0;
}

// The cost is stored first and the map then points at the stored copy. A repeated id redirects the
// pointer to the new cost, and the earlier one stays in the deque unreferenced. The costs are
// replaced as a whole, not merged field by field.
void HouseCost::SetHouseCost(const Symbol& houseId, const Cost& cost)
{
    m_Costs.push_back(cost);
    m_HouseCosts[houseId] = &m_Costs.back();
}

BuildableLotData::BuildableLotData() = default;
BuildableLotData::~BuildableLotData() = default;

// Opens the database, then fills the lots, the player revenue, the business texts and the house
// cost rows from its root. The database stays open afterwards because ReadRootInt reads prices
// from it on demand.
void BuildableLotData::ApplyDatabaseUpdate(const CString& path)
{
    // Reloading would destroy lots and rows whose raw pointers callers may still hold.
    if (m_Database)
        return;
    // Held in a local until it proves valid, so a failed load leaves m_Database null and a later
    // call can try again.
    auto database = std::make_shared<serialization::Database>(path);
    if (!database->IsValid() || !database->GetRoot().IsValid())
        return;
    // Must be set before the calls to FillArray, which read from m_Database.
    m_Database = database;
    // Joins the program's kinds to the file's own numbering by name; built once and shared by all
    // four lot arrays.
    const serialization::BoundEnumLayout requirements(MakeRequirementTypeLayout(),
                                                      m_Database->GetEnum("RequirementType"));
    // The type serves as index into both kBuildableLotArrays and m_Lots, so the names must stay in
    // the order of the LotType values.
    for (int type = kLotTypeHouse; type <= kLotTypeSocial; ++type)
        FillArray(kBuildableLotArrays[type], LotType(type), requirements);

    const serialization::Object root = m_Database->GetRoot();
    m_PlayerRevenue.m_Zebcoins = root.Get<int32_t>("player_revenue_zebcoins", 0);
    m_PlayerRevenue.m_IntervalSeconds = root.Get<int32_t>("player_revenue_time", 0);
    // No key is read for this one; the assignment replaces the -1 of an unfilled record.
    m_PlayerRevenue.m_XP = 0;
    m_PlayerRevenue.m_Currency3 = root.Get<int32_t>("player_revenue_currency3", 0);
    m_PlayerRevenue.m_Currency3Id = root.GetSymbol("player_revenue_currency3_id");
    m_PlayerRevenue.m_Currency3SpawnChance = root.Get<float>("player_revenue_currency3_spawn_chance", 0.0f);

    const serialization::Array info = root.GetArray("business_info");
    for (int i = 0; i < info.Size(); ++i) {
        const serialization::Object entry = info.GetObject(i);
        BuildingDescription description;
        description.m_Description = entry.GetSymbol("description");
        description.m_Heading = entry.GetSymbol("heading");
        description.m_Thumbnail = entry.Get<CString>("thumbnail");
        description.m_VisitSound = entry.GetSymbol("visit_sound");
        // A building id that occurs twice keeps the later entry.
        m_Descriptions[entry.GetSymbol("buildingid")] = description;
    }

    const serialization::Array houses = root.GetArray("houses");
    for (int i = 0; i < houses.Size(); ++i) {
        const serialization::Object entry = houses.GetObject(i);
        // Rows are held by pointer, since HouseCost cannot be copied and its address must survive
        // growth of the vector.
        auto row = std::make_unique<HouseCost>();
        FillRevenueData(entry, row->m_Revenue);
        // The row's position in the file is its meaning: the number of houses the town already
        // has.
        row->m_Index = i;
        const serialization::Array costs = entry.GetArray("house_costs");
        for (int j = 0; j < costs.Size(); ++j) {
            const serialization::Object cost = costs.GetObject(j);
            row->SetHouseCost(cost.GetSymbol("houseid"),
                              Cost { cost.Get<int32_t>("cost_lifepoints", 0), cost.Get<int32_t>("cost_zebcoins", 0),
                                     cost.Get<int32_t>("townvalue", 0) });
        }
        m_HouseCosts.push_back(std::move(row));
    }
}

// Replaces the list of one lot type with the entries of the named root array, keeping file order
// because lots are looked up by position.
void BuildableLotData::FillArray(const char* arrayName, LotType lotType,
                                 const serialization::BoundEnumLayout& requirements)
{
    LotList& list = m_Lots[lotType];
    list.clear();
    const serialization::Array entries = m_Database->GetRoot().GetArray(arrayName);
    for (int i = 0; i < entries.Size(); ++i)
        AddBuildableLot(requirements, entries.GetObject(i), lotType, i, list);
}

void BuildableLotData::AddBuildableLot(const serialization::BoundEnumLayout& requirements,
                                       const serialization::Object& entry, LotType lotType, int index, LotList& list)
{
    // Allocated separately so that pointers from GetLotByIndex do not depend on where the vector
    // keeps its elements.
    auto lot = std::make_unique<BuildableLot>();
    FillRevenueData(entry, lot->m_Revenue);
    lot->m_BuildingId = entry.GetSymbol("buildingid");
    lot->m_Time = entry.Get<int32_t>("time", 0);
    lot->m_LotType = lotType;
    lot->m_Index = index;
    lot->m_Description = entry.GetSymbol("description");
    lot->m_TownValue = entry.Get<int32_t>("town_value", 0);
    const serialization::Array stored = entry.GetArray("requirements");
    for (int i = 0; i < stored.Size(); ++i) {
        const serialization::Object requirement = stored.GetObject(i);
        // Read as a plain number: a missing kind is the stored value -1,
        // which translates to no kind at all.
        lot->m_Requirements.push_back(
            Requirement { requirements.Deserialize(requirement.Get<int32_t>("req_type", -1)),
                          requirement.Get<int32_t>("count", 0) });
    }
    list.push_back(std::move(lot));
}

// Shared by lots and house cost rows. Missing numeric keys become 0, so a record that was read
// differs from an untouched one, whose integers hold -1.
void BuildableLotData::FillRevenueData(const serialization::Object& entry, BuildingRevenueData& revenue)
{
    revenue.m_Zebcoins = entry.Get<int32_t>("revenue_zebcoins", 0);
    revenue.m_IntervalSeconds = entry.Get<int32_t>("revenue_time_secs", 0);
    revenue.m_XP = entry.Get<int32_t>("revenue_xp", 0);
    revenue.m_Currency3 = entry.Get<int32_t>("revenue_currency3", 0);
    revenue.m_Currency3Id = entry.GetSymbol("revenue_currency3_id");
    revenue.m_Currency3SpawnChance = entry.Get<float>("revenue_currency3_spawn_chance", 0.0f);
}

// Needs no loaded data, as the table is compiled in. Zero and negative counts fall into the first
// pair and cost 2 points.
int BuildableLotData::GetLifestylePointsRequiredToAddZebOrBuilding(int count)
{
    for (const BuildableLotPricePair& pair : kBuildableLotPrices)
        if (pair.m_Count >= count)
            return pair.m_Points;
    return kBuildableLotTopPrice;
}

int BuildableLotData::GetLotCount(int lotType) const
{
    if (lotType < kLotTypeHouse || lotType > kLotTypeSocial)
        return 0;
    return int(m_Lots[lotType].size());
}

const BuildableLot* BuildableLotData::GetLotByIndex(int lotType, unsigned index) const
{
    // The type is tested first, so m_Lots is not indexed outside its four lists.
    if (lotType < kLotTypeHouse || lotType > kLotTypeSocial || index >= m_Lots[lotType].size())
        return nullptr;
    return m_Lots[lotType][index].get();
}

const BuildableLot* BuildableLotData::GetCurrentNPCRequirements() const
{
    const std::shared_ptr<ISaveGame> save = BuildableLotCurrentSave();
    if (!save)
        return nullptr;
    // The first house belongs to lot 0; with no houses n is -1 and the answer is null.
    const int n = save->GetHouseCount() - 1;
    return n < 0 ? nullptr : GetLotByIndex(kLotTypeHouse, unsigned(n));
}

// Uses the house lots too, but picks the position by controllable Zebs instead of houses.
const BuildableLot* BuildableLotData::GetCurrentZebRequirements() const
{
    const std::shared_ptr<ISaveGame> save = BuildableLotCurrentSave();
    if (!save)
        return nullptr;
    const int n = save->GetControllableZebCount() - 1;
    return n < 0 ? nullptr : GetLotByIndex(kLotTypeHouse, unsigned(n));
}

int BuildableLotData::GetTotalZebsUnlockedAtLevel(int level) const
{
    // Counting starts at one Zeb that needs no lot. With unlock levels 3, 5, 7 and 9, level 5
    // gives 1 + 2 = 3.
    int total = 1;
    for (const std::unique_ptr<BuildableLot>& lot : m_Lots[kLotTypeHouse])
        if (lot->GetUnlockLevel() <= level)
            ++total;
    return total;
}

// Tests for a lot opening exactly at this level, not for one opened earlier: with levels 5 and 7,
// level 6 gives false.
bool BuildableLotData::IsNPCLotUnlockedAtLevel(int level) const
{
    for (const std::unique_ptr<BuildableLot>& lot : m_Lots[kLotTypeHouse])
        if (lot->GetUnlockLevel() == level)
            return true;
    return false;
}

int BuildableLotData::GetNextLevelNPCLotUnlocked(int level, int n) const
{
    // Rejected before n - 1 is converted to size_t, where a negative value would wrap to a huge
    // one.
    if (n < 1)
        return 0;
    const LotList& lots = m_Lots[kLotTypeHouse];
    // Takes the first match in file order, which is the lowest such level only if the lots are
    // sorted by level.
    for (size_t i = size_t(n - 1); i < lots.size(); ++i)
        if (lots[i]->GetUnlockLevel() > level)
            return lots[i]->GetUnlockLevel();
    return 0;
}

const BuildableLot* BuildableLotData::GetBuildableLot(const IObjectType* type, int workplaceIndex,
                                                      int businessIndex) const
{
    if (!type)
        return nullptr;
    if (type->IsType(Symbol(OBJECT_ABSTRACT_WORKPLACE)))
        return workplaceIndex < 0 ? nullptr : GetLotByIndex(kLotTypeWorkplace, unsigned(workplaceIndex));
    if (type->IsType(Symbol(OBJECT_ABSTRACT_BUSINESS)))
        return businessIndex < 0 ? nullptr : GetLotByIndex(kLotTypeBusiness, unsigned(businessIndex));
    if (type->IsType(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL))) {
        // Social buildings have no index argument, so they are matched by id and the first match
        // wins.
        for (const std::unique_ptr<BuildableLot>& lot : m_Lots[kLotTypeSocial])
            if (lot->m_BuildingId == type->GetID())
                return lot.get();
    }
    return nullptr;
}

// Returns a copy, and a default-built description for an unknown id, so callers need no null
// check.
BuildableLotData::BuildingDescription BuildableLotData::GetDescription(const Symbol& buildingId) const
{
    const auto found = m_Descriptions.find(buildingId);
    return found == m_Descriptions.end() ? BuildingDescription() : found->second;
}

// Signed entry point that turns negative numbers into null before the unsigned lookup.
const HouseCost* BuildableLotData::GetHouseCosts(int n) const
{
    return n < 0 ? nullptr : GetHouseCostsByIndex(unsigned(n));
}

const HouseCost* BuildableLotData::GetHouseCostsByIndex(unsigned n) const
{
    return n < m_HouseCosts.size() ? m_HouseCosts[n].get() : nullptr;
}

// Reads the database on each call; before a load, or when the key is missing, the value is 0.
int BuildableLotData::ReadRootInt(const char* name) const
{
    return m_Database ? m_Database->GetRoot().Get<int32_t>(name, 0) : 0;
}

CurrencyValue BuildableLotData::GetMoveZebGroupCost() const
{
    return CurrencyValue { ReadRootInt("zeb_group_move_cost"), 0, 0 };
}

CurrencyValue BuildableLotData::GetMoveZebCost() const
{
    return CurrencyValue { ReadRootInt("zeb_move_cost"), 0, 0 };
}

int BuildableLotData::GetAddBabyPriceLP() const
{
    return ReadRootInt("baby_cost");
}

} // namespace qf::app
