// Reads the phase-timing databases and answers the table's look-ups.
#include "people/live/PhaseTimingData.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

namespace qf::app {

// Loads phase elements into a map with one Timing per phase id, which the const look-ups then
// read. AddDatabase filters types on the way in, so the look-ups only have to handle a missing id
// or a differing type.
PhaseTimingData* PhaseTimingData::m_Instance = nullptr;

void PhaseTimingData::AddDatabase(const CString& path)
{
    serialization::Database database(path);
    if (!database.IsValid())
        return;
    const serialization::Array phases = database.GetRoot().GetArray("phases");
    const int count = phases.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = phases.GetObject(index);
        const Symbol phaseId = element.Get<Symbol>("phaseid", Symbol());
        const Symbol type = element.Get<Symbol>("type", Symbol());
        // A missing "phaseid" reads as the empty symbol, so this keeps such elements from sharing
        // one empty key.
        if (phaseId == Symbol())
            continue;
        Timing timing;
        timing.m_Type = type;
        if (type == Symbol(ANIMATION))
            timing.m_Animation = element.Get<Symbol>("animation", Symbol());
        else if (type == Symbol(VALUE))
            timing.m_Value = element.Get<int32_t>("value", 0);
        else if (type != Symbol(CODE) && type != Symbol(INSTANTANEOUS))
            continue;
        // Replaces the whole Timing: ANIMATION followed by VALUE 3 for one id leaves value 3 and
        // no animation. An element skipped above leaves the earlier entry standing.
        m_Timings[phaseId] = timing;
    }
}

Symbol PhaseTimingData::GetTimingType(const Symbol& phaseId) const
{
    const auto found = m_Timings.find(phaseId);
    return found == m_Timings.end() ? Symbol(INSTANTANEOUS) : found->second.m_Type;
}

Symbol PhaseTimingData::GetTimingAnimation(const Symbol& phaseId) const
{
    const auto found = m_Timings.find(phaseId);
    // An ANIMATION entry without an "animation" field also yields empty, so only GetTimingType
    // tells the cases apart.
    if (found == m_Timings.end() || found->second.m_Type != Symbol(ANIMATION))
        return Symbol();
    return found->second.m_Animation;
}

} // namespace qf::app
