// An action's phases, relationship effects, experience, idealized time,
// lifestyle-point cost and its type test along super types.
#include "definitions/Action.h"

#include "definitions/ActionFactory.h"
#include "definitions/ActionServices.h"
#include "definitions/IObjectType.h"
#include "people/ActionLength.h"
#include "people/IZebObject.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "world/IMapObject.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qf::app {

namespace {

// Rounds halves away from zero, held to the int range (not-a-number is 0),
// so that damaged factors never convert out of range.
int ActionRoundToInt(double value)
{
    // This test has to come first: std::clamp hands NaN back unchanged, as its comparisons are all
    // false, and converting NaN to int is undefined.
    if (std::isnan(value))
        return 0;
    return int(std::clamp(std::round(value), double(INT_MIN), double(INT_MAX)));
}

// Truncates toward zero with the same limits.
int ActionTruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

const IObjectType* ActionTypeOf(const IMapObject* placedObject)
{
    return placedObject ? placedObject->GetObjectType() : nullptr;
}

// Experience before bonuses: the fixed "xp", else the whole seconds of use
// times the type's factor and quality, else times the default factor.
int ActionBaseXP(int32_t fixedXP, uint32_t lengthMilliseconds, const IObjectType* type)
{
    // Any non-zero stored value wins, even a negative one; only 0 asks for the computed amount.
    if (fixedXP != 0)
        return fixedXP;
    // The division is on integers, so a started second is lost before the factors apply: 90500 ms
    // with a factor of 0.5 and quality 2 counts as 90 seconds and gives 90.
    const float seconds = float(lengthMilliseconds / 1000);
    if (type)
        return ActionRoundToInt(double(seconds * type->GetXPFactor() * float(type->GetQuality())));
    return ActionRoundToInt(double(seconds * Tweaks::XP_DEFAULT_FACTOR));
}

} // namespace

Phase Action::GetPhase(int index) const
{
    if (index < 0 || index >= GetPhaseCount())
        return Phase();
    return m_Phases[size_t(index)];
}

int Action::GetPhasePosition(const Symbol& phaseId) const
{
    for (size_t index = 0; index < m_Phases.size(); ++index)
        if (m_Phases[index].GetID() == phaseId)
            return int(index);
    return -1;
}

Symbol Action::GetLearningHobby() const
{
    const ActionServices& services = GetActionServices();
    // Without the hobby service no symbol counts as a hobby, so the result is empty even when a
    // learning symbol is stored.
    if (m_Learning != Symbol() && services.m_IsHobby && services.m_IsHobby(m_Learning))
        return m_Learning;
    return Symbol();
}

bool Action::IsUnlocked() const
{
    const ActionServices& services = GetActionServices();
    // With no level service the player counts as level 0, which still unlocks actions whose unlock
    // level was left at 0.
    const int level = services.m_GetPlayerLevel ? services.m_GetPlayerLevel() : 0;
    return level >= m_UnlockedAtLevel;
}

Symbol Action::GetMotiveAffected() const
{
    // Phase order outranks the kind of motive: a support motive in the first phase is returned
    // before a main motive in the second.
    for (const Phase& phase : m_Phases) {
        if (phase.GetMotive() != Symbol())
            return phase.GetMotive();
        const Symbol support = phase.GetSupportMotive();
        if (support != Symbol())
            return support;
    }
    return Symbol();
}

Symbol Action::GetContextMenuIcon() const
{
    const Action* current = this;
    // This walk follows the super pointers fixed at reading, whereas IsType and FindExtraWithKey
    // look each super type up in the table, so it ends where a super was not resolved.
    for (int steps = 0; current && steps < kMaxTypeChainActions; ++steps) {
        const serialization::Object& extra = current->GetExtra();
        // The nearest action that has the field decides, even if its symbol is empty; the motive
        // is used only when no examined action has it.
        if (extra.IsValid() && extra.HasField("context_menu_icon"))
            return extra.Get<Symbol>("context_menu_icon", Symbol());
        current = current->GetSuperAction();
    }
    return GetMotiveAffected();
}

int Action::GetRelationshipEffectCount() const
{
    return m_RelationshipEffects.Size();
}

ActionRelationshipEffect Action::GetRelationshipEffect(int index) const
{
    return ActionRelationshipEffect(m_RelationshipEffects.GetObject(index), index);
}

int Action::GetXP(const IZebObject* zeb, IMapObject* placedObject) const
{
    const uint32_t length = GetLengthOfAction(zeb, this, placedObject, nullptr);
    int xp = ActionBaseXP(m_XP, length, ActionTypeOf(placedObject));
    // Without a Zeb there are no bonuses and no requirement check, just the base amount.
    if (!zeb)
        return xp;
    ActionZebStanding standing;
    const ActionServices& services = GetActionServices();
    const bool hasRecord = services.m_GetZebStanding && services.m_GetZebStanding(*zeb, standing);
    // The result is truncated after each bonus, so the order shows: were the factors 1.25 and 1.5,
    // a base of 15 would become 18 and then 27, not the 28 of a single step.
    if (hasRecord && !HasFlag(ChangesScene) && standing.m_AtHome)
        xp = ActionTruncateToInt(double(float(xp) * Tweaks::ZEB_AT_HOME_XP_BONUS));
    const bool platinumHere = zeb->IsCurrentActionPlatinum() && zeb->GetZebActionID() == m_ID;
    // Either condition is enough, and both together still apply the factor once. The first needs
    // no record from the services, only that the Zeb's current action is this one.
    if (platinumHere || (hasRecord && standing.m_PlatinumMood))
        xp = ActionTruncateToInt(double(float(xp) * Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER));
    return zeb->CheckXPRequirements(xp, placedObject);
}

int Action::GetXP(const IZebObject* zeb, const IObjectType* objectType) const
{
    return ActionBaseXP(m_XP, GetLengthOfAction(zeb, this, nullptr, objectType), objectType);
}

float Action::GetIdealizedTime(const IZebObject* zeb, const IMapObject* placedObject) const
{
    const IObjectType* type = ActionTypeOf(placedObject);
    const int quality = type ? type->GetQuality() : 0;
    int64_t total = 0;
    for (const Phase& phase : m_Phases) {
        // A closing phase ends the sum only once some time has been counted; if it comes before
        // that, its own loop is added like the others.
        if (total > 0 && phase.GetID() == PHASE_ENDACTION)
            return float(total);
        const TimeValue loop = phase.GetLoopTimer(quality);
        // A loop timer of -1 ms adds nothing to the sum. If that holds for every phase, the total
        // stays 0 and the action's length is used below.
        if (loop.GetMilliseconds() != -1)
            total += loop.Get(Denomination::kSeconds);
    }
    if (total != 0)
        return float(total);
    return float(GetLengthOfAction(zeb, this, nullptr, type) / 1000);
}

int Action::GetLSPCost(const IZebObject* zeb, const IMapObject* placedObject) const
{
    if (m_LSPCost != 0)
        return m_LSPCost;
    // Both divisions drop the remainder: 5,400,000 ms is 5400 seconds, or 1 hour. Anything under
    // an hour is priced as 0 hours.
    const unsigned hours = GetLengthOfAction(zeb, this, placedObject, nullptr) / 1000 / 3600;
    const ActionServices& services = GetActionServices();
    return services.m_GetLPCostForHours ? services.m_GetLPCostForHours(hours) : 0;
}

bool Action::IsType(const Symbol& typeId) const
{
    const Action* current = this;
    for (int examined = 1;; ++examined) {
        // The super type is compared by name before it is looked up, so a match counts even when
        // that super action is not in the table.
        if (current->m_ID == typeId || current->m_SuperType == typeId)
            return true;
        if (examined == kMaxTypeChainActions || current->m_ID == current->m_SuperType)
            return false;
        // The lookup uses the table as it is now, so a super action read after this one is found
        // although m_SuperAction stayed null.
        current = current->m_Factory->GetAction(current->m_SuperType);
        if (!current)
            return false;
    }
}

// ---- occupancy: settings inherited from parent actions ----
serialization::Object Action::FindExtraWithKey(const char* key) const
{
    const Action* current = this;
    for (int examined = 1; current; ++examined) {
        const serialization::Object& extra = current->GetExtra();
        // An action whose entry had no extra already shares its super's object. The walk matters
        // when an entry has its own extra that lacks the key.
        if (extra.IsValid() && extra.HasField(key))
            return extra;
        // A reloaded table may hold a loop: the walk stops as IsType's does.
        if (examined == kMaxTypeChainActions || current->m_ID == current->m_SuperType ||
            int(current->m_SuperType) == 0)
            break;
        current = current->m_Factory->GetAction(current->m_SuperType);
    }
    return serialization::Object();
}

} // namespace qf::app
