// The goal factory: reads the goal, achievement and parallel-goal databases
// into goal and goal-set records, checks each goal against the other game
// definitions, re-reads a database in place when a newer copy arrives, and
// answers the goal look-ups and goal orders of the save's goal lists.
#pragma once

#include "goals/Goal.h"
#include "goals/GoalSet.h"
#include "qf/String.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>

namespace qf::log {
class LogBuffer;
} // namespace qf::log

namespace qf::serialization {
class Array;
} // namespace qf::serialization

namespace qf::app {

class UpdatableDatabase;

class GoalFactory {
public:
    // The bucket symbols of the three goal databases, and the data sets they
    // are read from, in the order they are registered at start-up.
    static constexpr const char* kGoalBucket = "GOALBUCKET_GOAL";
    static constexpr const char* kAchievementBucket = "GOALBUCKET_ACHIEVEMENT";
    static constexpr const char* kParallelBucket = "GOALBUCKET_PARALLEL";
    static constexpr const char* kGoalDataSet = "goals";
    static constexpr const char* kAchievementDataSet = "achievements";
    static constexpr const char* kParallelDataSet = "parallel_goals";

    // The program's goal flag values.
    enum GoalFlag : int32_t {
        OnceOnly = 0x1,
        Tutorial = 0x2,
        PetStoreRequired = 0x4,
        HasDog = 0x8,
        MultiZeb = 0x10,
        Employed = 0x20,
        ParkRequired = 0x40,
        CaryardRequired = 0x80,
        HobbyShopRequired = 0x100,
        SupermarketRequired = 0x200,
        CommunityCenterRequired = 0x400,
        Unemployed = 0x800,
        Repeatable = 0x1000,
        Disabled = 0x2000,
        HasCat = 0x4000,
        HasToddler = 0x8000,
        HasTween = 0x10000,
        HasInfant = 0x20000,
        SwimmingCenterRequired = 0x40000,
        SchoolRequired = 0x80000,
        CompetitionCenterRequired = 0x100000,
    };

    using GoalMap = vnstl::hash_map<Symbol, std::unique_ptr<Goal>>;

    // What one load hands from entry to entry.
    struct SerializationContext {
        // Records that already exist are re-read in place.
        bool m_Replace = false;
        int32_t m_Index = 0;
        serialization::Object m_Entry;
        serialization::BoundEnumLayout m_Flags;
        serialization::BoundEnumLayout m_GoalTypes;
    };

    // Fills the flag and goal-type layouts; no goals yet.
    GoalFactory();
    // Gives up the instance when it is this factory.
    ~GoalFactory();
    GoalFactory(const GoalFactory&) = delete;
    GoalFactory& operator=(const GoalFactory&) = delete;

    static GoalFactory* m_Instance;
    static GoalFactory* GetInstance() { return m_Instance; }

    // Registers the goal database `name` under `bucket`, loads it and reads
    // it again in place whenever a newer copy replaces it. Every database it
    // replaces stays alive, so goals read from it keep their extra objects.
    void AddDatabase(const Symbol& bucket, const CString& name);
    // Reads one goal database into the maps: `initial` for its first load,
    // otherwise known sets and goals are re-read in place.
    void UpdateDatabase(const Symbol& bucket, const UpdatableDatabase& database, bool initial);
    // A context over `database`, its stored enums bound to the program's.
    SerializationContext BindContext(const UpdatableDatabase& database, bool replace) const;
    // Reads the goal sets of one database, then links the sets that follow
    // sets defined later in the array.
    void AddGoalSets(const serialization::Array& sets, SerializationContext& context);
    // Reads the context's current goal entry.
    void AddGoal(const Symbol& bucket, SerializationContext& context);
    // Fills `goal` from the context's current entry.
    void DeserializeGoal(Goal& goal, const SerializationContext& context) const;

    // The goal of that id, or null (also for a goal that failed its checks).
    const Goal* GetGoal(const Symbol& id) const;
    // Rises with every database read into the maps: a caller that keeps
    // goals it looked up knows they still stand while the count stays.
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    const GoalMap& GetGoalMap() const { return m_Goals; }

    // Each query appends to `out`, never clears it; an empty bucket stands
    // for every bucket.
    // The goals of the set, sorted by index; nothing for an unknown set.
    void GetGoalListFromSet(const Symbol& bucket, const Symbol& setId, vnstl::vector<Symbol>& out) const;
    // The goals whose version is below `version`, in the goal map's order.
    void GetGoalListBeforeVersion(const Symbol& bucket, int32_t version, vnstl::vector<Symbol>& out) const;
    // The goals of exactly that version; the whole vector is then sorted by index.
    void GetGoalListWithVersion(const Symbol& bucket, int32_t version, vnstl::vector<Symbol>& out) const;
    // A fresh goal order for exactly this bucket: its tutorial goals by
    // index, then all its other goals in a uniformly random order.
    void ConstructGoalList(const Symbol& bucket, vnstl::vector<Symbol>& out) const;
    // Whether goal `a` has a lower index than goal `b`. An id without a goal
    // sorts after every goal, so a vector holding one still sorts safely.
    bool SortByIndex(const Symbol& a, const Symbol& b) const;

    // The developers' channel of the validation messages.
    static log::LogBuffer& GetValidationLog();

private:
    // Links `set` to the set `nextId` names, unless that set leads back to
    // `set` (a loop is never linked); false when the id names no set yet.
    bool LinkNextSet(GoalSet& set, const Symbol& nextId);

    serialization::EnumLayout m_FlagLayout;
    serialization::EnumLayout m_GoalTypeLayout;
    GoalMap m_Goals;
    vnstl::hash_map<Symbol, std::unique_ptr<GoalSet>> m_Sets;
    // Buckets in the order of their texts.
    struct BucketOrder {
        bool operator()(const Symbol& a, const Symbol& b) const;
    };
    std::map<Symbol, std::shared_ptr<UpdatableDatabase>, BucketOrder> m_Databases;
    vnstl::vector<std::shared_ptr<UpdatableDatabase>> m_ReplacedDatabases;
    uint64_t m_UpdateCount = 0;
};

// The checks a goal passes before it enters the goal map: every check runs,
// each failing one writes its message to `log` and clears the result.
bool ValidateFocusItems(const Goal& goal, std::ostream& log);
// The same, writing to the factory's validation channel.
bool ValidateFocusItems(const Goal& goal);
// One object type or action reference: empty or known, else a message and
// `valid` cleared.
void ValidateObjectID(const char* kind, const Symbol& id, const Goal& goal, bool& valid, std::ostream& log);
void ValidateActionID(const char* kind, const Symbol& id, const Goal& goal, bool& valid, std::ostream& log);
// Every non-empty element of `array` must satisfy `predicate`; each failing
// element writes its own message.
void ValidateFocusArray(const char* kind, const serialization::Array& array, bool (*predicate)(const Symbol&),
                        const Goal& goal, bool& valid, std::ostream& log);
// Whether the symbol names a house template.
bool IsValidHouseTemplate(const Symbol& id);
// Whether the symbol names a relationship state that has a description.
bool IsValidRelationshipState(const Symbol& id);

} // namespace qf::app
