// What the game data says about the lots of the town map: for each kind of
// lot the ordered lot definitions with their requirements, construction time,
// town value and revenue; the house cost rows; the business texts; and the
// lifestyle-point price of the next Zeb or building.
#pragma once

#include "definitions/Cost.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/Updatable.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace qf::serialization {
class BoundEnumLayout;
class Database;
class Object;
} // namespace qf::serialization

namespace qf::app {

class IObjectType;
struct CurrencyValue;

// The kind of a town lot; kLotTypeNone stands for none in the save.
enum LotType : int32_t {
    kLotTypeHouse = 0,
    kLotTypeWorkplace = 1,
    kLotTypeBusiness = 2,
    kLotTypeSocial = 3,
    kLotTypeNone = 4,
};

// The kinds of requirement, bound by name to the data's "RequirementType".
enum ReqType : int32_t {
    kReqTypeZebs = 0,
    kReqTypeZebcoins = 1,
    kReqTypeLifepoints = 2,
    kReqTypeLevel = 3,
    kReqTypeFriends = 4,
};

// What a building earns. A record no entry filled holds -1 in its integers.
struct BuildingRevenueData {
    int32_t m_Zebcoins = -1;
    int32_t m_IntervalSeconds = -1;
    int32_t m_XP = -1;
    int32_t m_Currency3 = -1;
    Symbol m_Currency3Id;
    float m_Currency3SpawnChance = 0.0f;
};

struct Requirement {
    // -1 for a kind the program does not know.
    int32_t m_Type = -1;
    int32_t m_Count = 0;
};

class BuildableLot {
public:
    virtual ~BuildableLot() = default;

    // The count of the first Level requirement; 0 without one.
    int GetUnlockLevel() const { return GetRequirementCount(kReqTypeLevel); }
    // The count of the first requirement of the kind; 0 without one.
    int GetRequirementCount(int type) const;

    BuildingRevenueData m_Revenue;
    Symbol m_BuildingId;
    int32_t m_Time = 0;
    LotType m_LotType = kLotTypeNone;
    int32_t m_Index = 0;
    Symbol m_Description;
    vnstl::vector<Requirement> m_Requirements;
    int32_t m_TownValue = 0;
};

// The prices of building each house while the town already has as many
// houses as the row's index.
class HouseCost {
public:
    // House id to its cost; callers may also enter null pointers directly.
    using HouseCostMap = vnstl::hash_map<Symbol, Cost*>;

    HouseCost() = default;
    // The map points into the row's own costs, so it is never copied.
    HouseCost(const HouseCost&) = delete;
    HouseCost& operator=(const HouseCost&) = delete;

    HouseCostMap& GetHouseCosts() { return m_HouseCosts; }
    const HouseCostMap& GetHouseCosts() const { return m_HouseCosts; }
    // Keeps a copy of `cost` under `houseId`; a repeated id keeps the later.
    void SetHouseCost(const Symbol& houseId, const Cost& cost);

    BuildingRevenueData m_Revenue;
    int32_t m_Index = 0;

private:
    // Costs never move once stored, so the map's pointers stay valid.
    std::deque<Cost> m_Costs;
    HouseCostMap m_HouseCosts;
};

class BuildableLotData final : public Updatable {
public:
    using HouseCostMap = HouseCost::HouseCostMap;

    struct BuildingDescription {
        Symbol m_Description;
        Symbol m_Heading;
        CString m_Thumbnail;
        Symbol m_VisitSound;
    };

    // The data set the data comes from.
    static const char* const kDataSetName;

    BuildableLotData();
    ~BuildableLotData();
    BuildableLotData(const BuildableLotData&) = delete;
    BuildableLotData& operator=(const BuildableLotData&) = delete;

    static BuildableLotData* GetInstance() { return m_Instance; }

    // Loads the database at `path` when none has loaded yet. The data is
    // read once per run: the definitions handed out must stay valid, so a
    // newer copy takes effect at the next start.
    void ApplyDatabaseUpdate(const CString& path) override;
    bool IsLoaded() const { return m_Database != nullptr; }

    // The lifestyle points to add the next Zeb or building when the town has
    // `count` of them.
    static int GetLifestylePointsRequiredToAddZebOrBuilding(int count);

    int GetLotCount(int lotType) const;
    // Null for a type above 3 or an index not below the count.
    const BuildableLot* GetLotByIndex(int lotType, unsigned index) const;
    const BuildableLot* GetFirstNPCRequirements() const { return GetLotByIndex(kLotTypeHouse, 0); }
    // House lot number (house count - 1) of the current save; null out of range.
    const BuildableLot* GetCurrentNPCRequirements() const;
    // House lot number (controllable Zebs - 1) of the current save; null out
    // of range.
    const BuildableLot* GetCurrentZebRequirements() const;
    int GetTotalZebsUnlockedAtLevel(int level) const;
    bool IsNPCLotUnlockedAtLevel(int level) const;
    // From house lot n - 1 on (n counts from 1), the first unlock level above
    // `level`; 0 when none or n is below 1.
    int GetNextLevelNPCLotUnlocked(int level, int n) const;
    // The definition for a building type: a workplace by its index, a
    // business by its index, a social building by its id; else null.
    const BuildableLot* GetBuildableLot(const IObjectType* type, int workplaceIndex, int businessIndex) const;
    BuildingDescription GetDescription(const Symbol& buildingId) const;
    // House cost row n; null outside the rows.
    const HouseCost* GetHouseCosts(int n) const;
    const HouseCost* GetHouseCostsByIndex(unsigned n) const;
    int GetHouseCostRowCount() const { return int(m_HouseCosts.size()); }
    CurrencyValue GetMoveZebGroupCost() const;
    CurrencyValue GetMoveZebCost() const;
    int GetAddBabyPriceLP() const;
    const BuildingRevenueData& GetPlayerRevenue() const { return m_PlayerRevenue; }

    // The game's buildable-lot data; null until one is installed.
    static BuildableLotData* m_Instance;

private:
    using LotList = vnstl::vector<std::unique_ptr<BuildableLot>>;

    void FillArray(const char* arrayName, LotType lotType, const serialization::BoundEnumLayout& requirements);
    void AddBuildableLot(const serialization::BoundEnumLayout& requirements, const serialization::Object& entry,
                         LotType lotType, int index, LotList& list);
    static void FillRevenueData(const serialization::Object& entry, BuildingRevenueData& revenue);
    int ReadRootInt(const char* name) const;

    BuildingRevenueData m_PlayerRevenue;
    std::shared_ptr<serialization::Database> m_Database;
    vnstl::hash_map<Symbol, BuildingDescription> m_Descriptions;
    LotList m_Lots[4];
    vnstl::vector<std::unique_ptr<HouseCost>> m_HouseCosts;
};

} // namespace qf::app
