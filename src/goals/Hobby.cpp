// The hobby view's reads and writes of its saved entry.
#include "goals/Hobby.h"

#include <cstdint>

namespace qf::app {

void Hobby::Setup(const Symbol& hobbyId)
{
    m_Object.Set("hobbyid", hobbyId);
    m_Object.Set<int32_t>("level", 0);
    m_Object.Set("progress", 0.0f);
}

void Hobby::Reset()
{
    // GetID returns its own copy, so the id outlives the overwrite; an entry without an id gets an
    // empty one and level 0.
    Setup(GetID());
}

void Hobby::SetLevel(int level)
{
    m_Object.Set<int32_t>("level", level);
}

Symbol Hobby::GetID() const
{
    return m_Object.Get<Symbol>("hobbyid", Symbol());
}

int Hobby::GetCurrentLevel() const
{
    return m_Object.Get<int32_t>("level", -1);
}

float Hobby::GetProgress() const
{
    return m_Object.Get<float>("progress", 0.0f);
}

void Hobby::ApplyState(const NextState& state)
{
    // A state computed for another hobby must not overwrite this one's level. The id is already
    // equal here, so only level and progress are written.
    if (!IsValid() || GetID() != state.m_Hobby)
        return;
    m_Object.Set<int32_t>("level", state.m_Level);
    m_Object.Set("progress", state.m_Progress);
}

} // namespace qf::app
