// Work hours in minutes, the work outfit and the level's requirements.
#include "savegame/CareerLevel.h"

#include "savegame/Career.h"
#include "qf/serialization/Array.h"

namespace qf::app {

// Answers questions about one career level by reading its stored entry at each call. Work hours
// come as HHMM from either the level or one of the career's optional ranges, and both pass through
// this conversion: 1345 gives 45 + 13 * 60 = 825. Requirement kinds need the owning career to
// translate them, while the outfit is built from the entry alone.
int CareerLevel::MinutesFromHHMM(int32_t value)
{
    return value % 100 + (value / 100) * 60;
}

int CareerLevel::GetHoursInMinutes(int rangeIndex, int32_t TimeRange::*edge, int32_t levelHours) const
{
    // A level with no career, a negative index or an index equal to the range count all end at the
    // level's own hours, so a caller can pass -1 to mean no range.
    if (m_Career && rangeIndex >= 0 && rangeIndex < m_Career->GetOptionalTimeRangeCount())
        return MinutesFromHHMM(m_Career->GetOptionalTimeRange(rangeIndex).*edge);
    return MinutesFromHHMM(levelHours);
}

int CareerLevel::GetHoursStart(int rangeIndex) const
{
    return GetHoursInMinutes(rangeIndex, &TimeRange::m_Start, GetHoursStart());
}

int CareerLevel::GetHoursEnd(int rangeIndex) const
{
    return GetHoursInMinutes(rangeIndex, &TimeRange::m_End, GetHoursEnd());
}

int CareerLevel::GetRequirementCount() const
{
    return m_Entry.GetArray("requirements").Size();
}

CareerRequirement CareerLevel::GetRequirement(int index) const
{
    const serialization::Array requirements = m_Entry.GetArray("requirements");
    if (index < 0 || index >= requirements.Size())
        return CareerRequirement();
    const serialization::Object entry = requirements.GetObject(index);
    const int stored = entry.Get<int32_t>("type", -1);
    // Without a career the stored kind cannot be translated, so it becomes -1, the kind an empty
    // requirement also has.
    return CareerRequirement(entry, m_Career ? m_Career->GetRequirementType(stored) : -1);
}

MAZDescription CareerLevel::GetOutfit() const
{
    const serialization::Object outfit = m_Entry.GetObject("outfit");
    MAZDescription description;
    const Symbol name = outfit.Get<Symbol>("name", Symbol());
    // Without the flag both hair fields keep their defaults, even when the entry has a
    // "hairColor".
    if (outfit.Get<bool>("has_hair", false)) {
        description.m_Hair = name;
        description.m_HairColor = outfit.Get<Symbol>("hairColor", Symbol());
    }
    description.m_Torso = name;
    description.m_TorsoColor = outfit.Get<Symbol>("torsoColor", Symbol());
    description.m_Legs = name;
    description.m_LegsColor = outfit.Get<Symbol>("legsColor", Symbol());
    description.m_Feet = name;
    description.m_FeetColor = outfit.Get<Symbol>("feetColor", Symbol());
    description.m_Fx = outfit.Get<Symbol>("fx", Symbol());
    return description;
}

} // namespace qf::app
