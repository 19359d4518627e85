// A buff's parts, and its conditions tested on a live Zeb.
#include "savegame/Buff.h"

#include "savegame/MotiveKeeper.h"
#include "savegame/TraitKeeper.h"
#include "savegame/ZebRecord.h"
#include "definitions/IObjectType.h"
#include "people/IZebObject.h"
#include "symbols/SymbolConstants.h"
#include "world/IMapObject.h"

namespace qf::app {

// The sign of the level picks the direction. A level of 25 needs a value of at least 25, so 30
// meets it; a level of -25 needs at most 25, so 30 does not. A level of 0 is met by any value, so
// "at most 0" cannot be asked for.
bool Buff::IsThresholdMet(float value, float level)
{
    if (level == 0.0f)
        return true;
    if (level > 0.0f)
        return value >= level;
    return value <= -level;
}

void Buff::AddStartCondition(std::unique_ptr<BuffCondition> condition)
{
    if (!condition)
        return;
    // The plain pointer is stored before the move, which leaves `condition` null. Start and end
    // conditions share one owning list; its growth moves only the owners, so the pointers stay
    // valid.
    m_StartConditions.push_back(condition.get());
    m_OwnedConditions.push_back(std::move(condition));
}

void Buff::AddEndCondition(std::unique_ptr<BuffCondition> condition)
{
    if (!condition)
        return;
    m_EndConditions.push_back(condition.get());
    m_OwnedConditions.push_back(std::move(condition));
}

void Buff::AddModifier(const ModifierData& modifier)
{
    // The modifier is copied into its own allocation, so the caller's may go away and the plain
    // pointers survive the growth of the owning list.
    m_OwnedModifiers.push_back(std::make_unique<ModifierData>(modifier));
    m_Modifiers.push_back(m_OwnedModifiers.back().get());
}

bool Buff::EventCondition::IsSatisfied(const IZebObject& zeb) const
{
    return zeb.HasCompletedEvent(m_EventID);
}

bool Buff::MotiveCondition::IsSatisfied(const IZebObject& zeb) const
{
    // A Zeb without a record holds no motives, so it reads the level of a
    // motive it lacks.
    const ZebRecord* record = zeb.GetZebRecord();
    const float level = record ? record->GetMotiveLevel(m_MotiveID) : MotiveKeeper::kMissingMotiveLevel;
    return IsThresholdMet(level, m_Level);
}

bool Buff::HasTraitCondition::IsSatisfied(const IZebObject& zeb) const
{
    ZebRecord* record = zeb.GetZebRecord();
    return record && record->GetTraitKeeper().HasTrait(m_TraitID);
}

bool Buff::IsOutsideCondition::IsSatisfied(const IZebObject& zeb) const
{
    const ZebRecord* record = zeb.GetZebRecord();
    if (!record)
        return false;
    // Only these two locations count as outside; any other, an empty one included, does not.
    const Symbol location = record->GetMapLocation();
    return location == SYMBOL_TOWN || location == SYMBOL_LAKE;
}

bool Buff::MotiveAverageCondition::IsSatisfied(const IZebObject& zeb) const
{
    const ZebRecord* record = zeb.GetZebRecord();
    // A Zeb without a record counts as average 0: it fails a positive level but meets a negative
    // one, as 0 is at most 20 for a level of -20.
    return IsThresholdMet(record ? record->GetMotiveAverage() : 0.0f, m_Level);
}

bool Buff::MotiveModifierCondition::IsSatisfied(const IZebObject& zeb) const
{
    // The object the posture uses decides when it meets the level; else the
    // action's first target does.
    for (const IMapObject* object : {zeb.GetPostureObject(), zeb.GetZebActionArg1()}) {
        // A missing object, or one without a type, is passed over. Even a level of 0 therefore
        // needs at least one typed object, since the threshold is not tested otherwise.
        const IObjectType* type = object ? object->GetObjectType() : nullptr;
        if (type && IsThresholdMet(float(type->GetQuality()), m_Level))
            return true;
    }
    return false;
}

} // namespace qf::app
