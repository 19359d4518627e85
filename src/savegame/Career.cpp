// A career's levels, its optional work times and its platform-dependent text.
#include "savegame/Career.h"

#include "qf/Platform.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"

#include <algorithm>
#include <utility>

namespace qf::app {

// Reads a career's data on demand through the handle on its database entry, so nothing is cached
// and a new entry shows at the next call. The entry and the layout that translates its requirement
// kinds belong together and are replaced together. List look-ups accept an index outside the list
// and answer with an empty or default value.
Career::Career(const serialization::Object& entry,
               std::shared_ptr<const serialization::BoundEnumLayout> requirementTypes)
    : m_Entry(entry), m_RequirementTypes(std::move(requirementTypes))
{
}

void Career::UpdateObject(const serialization::Object& entry,
                          std::shared_ptr<const serialization::BoundEnumLayout> requirementTypes)
{
    // Stored kinds are numbered by the entry's own database, so keeping the old layout with a new
    // entry could translate them wrongly.
    m_Entry = entry;
    m_RequirementTypes = std::move(requirementTypes);
}

int Career::GetLevelCount() const
{
    return m_Entry.GetArray("levels").Size();
}

CareerLevel Career::GetLevel(int index) const
{
    const serialization::Array levels = m_Entry.GetArray("levels");
    // With 3 levels, -2 becomes 0 and 7 becomes 3; with none, every index becomes 0, which is also
    // the count.
    const int held = std::clamp(index, 0, levels.Size());
    // At the count the array gives an invalid entry: an empty level.
    return CareerLevel(held < levels.Size() ? levels.GetObject(held) : serialization::Object(), this);
}

int Career::GetOptionalTimeRangeCount() const
{
    return m_Entry.GetArray("times").Size();
}

TimeRange Career::GetOptionalTimeRange(int index) const
{
    const serialization::Array times = m_Entry.GetArray("times");
    TimeRange range;
    if (index < 0 || index >= times.Size())
        return range;
    const serialization::Object entry = times.GetObject(index);
    range.m_Start = entry.Get<int32_t>("start", 0);
    range.m_End = entry.Get<int32_t>("end", 0);
    range.m_Description = entry.Get<Symbol>("description", Symbol());
    range.m_Icon = entry.Get<CString>("icon", CString());
    range.m_FacebookIconPrefix = entry.Get<CString>("facebook_icon_prefix", CString());
    return range;
}

Symbol Career::GetProgressTextFormat() const
{
    const Platform* platform = Platform::GetPlatform();
    // Without a platform the phone's key is used.
    const bool tablet = platform && platform->IsTargetDeviceiPad();
    return GetSymbol(tablet ? "progress_format_ipad" : "progress_format_iphone");
}

int Career::GetRequirementType(int stored) const
{
    return m_RequirementTypes ? m_RequirementTypes->Deserialize(stored) : -1;
}

} // namespace qf::app
