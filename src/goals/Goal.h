// One goal as the goal factory fills it from the goal databases: its id,
// rewards, focus, watcher and set, with the accessors the save game and the
// goal keeper read.
#pragma once

#include "goals/GoalType.h"
#include "goals/Watcher.h"
#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class GoalSet;

class Goal {
public:
    Goal() = default;

    // The extra's "version"; 1 without a live extra or the key.
    int32_t GetVersion() const;
    // The extra's "zeb_required"; empty when absent.
    Symbol GetZebSpecificType() const;
    // Whether a single Zeb's action completes goals of this type (using an
    // object, gaining a skill, growing a seed, baking).
    bool IsZebCompletable() const
    {
        return m_GoalType == UseObject || m_GoalType == GainSkill || m_GoalType == GrowSeed || m_GoalType == Bake;
    }
    // Whether any bit of `mask` is set in the flags.
    bool HasFlags(int32_t mask) const { return (m_Flags & mask) != 0; }
    bool IsType(GoalType type) const { return m_GoalType == type; }
    // The extra's "amount_int": the slot state and the HUD's count; 0
    // without a live extra or the key.
    int32_t GetGoalAmount() const;
    // The set's notification layouts; the plain goal layouts without a set.
    CString GetLayoutNew() const;
    CString GetLayoutCompleted() const;

    const Symbol& GetID() const { return m_ID; }
    const Symbol& GetBucket() const { return m_Bucket; }
    const Symbol& GetName() const { return m_Name; }
    GoalSet* GetGoalSet() const { return m_GoalSet; }

    Symbol m_ID;
    Symbol m_Bucket;
    int32_t m_Index = 0;
    Symbol m_Name;
    Symbol m_Description;
    int32_t m_Flags = 0;
    GoalType m_GoalType = BuyHouseQuality;
    Watcher m_Watcher;
    int32_t m_Priority = 1;
    int32_t m_UnlockLevel = 0;
    int32_t m_Timer = 0;
    int32_t m_LifestyleReward = 0;
    int32_t m_ZebcoinReward = 0;
    int32_t m_XPReward = 0;
    int32_t m_ThirdCurrencyReward = 0;
    CString m_IconPath;
    Symbol m_HelpEventStart;
    Symbol m_HelpEventFinish;
    Symbol m_FocusObject;
    Symbol m_FocusAction;
    Symbol m_FocusRelationship;
    vnstl::vector<Symbol> m_PrereqGoals;
    vnstl::vector<Symbol> m_PrereqTraits;
    serialization::Object m_Extra;
    GoalSet* m_GoalSet = nullptr;
    int32_t m_IndexInSet = 0;
};

} // namespace qf::app
