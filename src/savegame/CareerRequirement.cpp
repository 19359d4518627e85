// Counting what a Zeb has toward a promotion requirement.
#include "savegame/CareerRequirement.h"

#include "savegame/ZebRecord.h"

#include <cstdint>

namespace qf::app {

int CareerRequirement::GetRequiredCount() const
{
    return m_Entry.Get<int32_t>("value", 0);
}

Symbol CareerRequirement::GetDescription() const
{
    return m_Entry.Get<Symbol>("description", Symbol());
}

float CareerRequirement::GetCurrentCount(const ZebRecord& record) const
{
    switch (m_Type) {
    case CookedAllMeals:
    case CareerBuildingBuilt:
    case FriendsWithBoss:
        // Checked by the simulation before it offers the promotion.
        return 1.0f;
    case HasChild:
        return record.GetChildren().empty() ? 0.0f : 1.0f;
    case StarsDiscovered:
        return float(record.GetStarsDiscovered());
    default:
        return 0.0f;
    }
}

bool CareerRequirement::IsSatisfied(const ZebRecord& record) const
{
    return GetCurrentCount(record) >= float(GetRequiredCount());
}

} // namespace qf::app
