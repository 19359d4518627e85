// A buff's parts, and its conditions tested on a live Zeb.
#include "Buff.h"

#include "people/IZebObject.h"

namespace qf::app {

// The sign of the level picks the direction. A level of 50 is met by values of 50 and above, a
// level of -20 by values of 20 and below, and 0 by any value.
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
    // The plain pointer is taken before the move, which leaves condition null. The list only
    // refers to the condition; m_OwnedConditions keeps it alive.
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
    // The modifier is copied to its own heap block, so the pointer in m_Modifiers stays valid when
    // the owning vector grows.
    m_OwnedModifiers.push_back(std::make_unique<ModifierData>(modifier));
    m_Modifiers.push_back(m_OwnedModifiers.back().get());
}

bool Buff::EventCondition::IsSatisfied(const IZebObject& zeb) const
{
    return zeb.HasCompletedEvent(m_EventID);
}

bool Buff::MotiveCondition::IsSatisfied(const IZebObject&) const
{
    return false;
}

bool Buff::HasTraitCondition::IsSatisfied(const IZebObject&) const
{
    return false;
}

bool Buff::IsOutsideCondition::IsSatisfied(const IZebObject&) const
{
    return false;
}

bool Buff::MotiveAverageCondition::IsSatisfied(const IZebObject&) const
{
    return false;
}

bool Buff::MotiveModifierCondition::IsSatisfied(const IZebObject&) const
{
    return false;
}

} // namespace qf::app
