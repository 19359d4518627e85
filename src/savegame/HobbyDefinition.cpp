// The hobby view's operations that read the hobby's definition through the
// career factory: the progress step, the icon, the description and whether
// the hobby is maxed. They live with the definitions so that the hobby view
// itself stays below them.
#include "goals/Hobby.h"

#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "ui/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

const Career* HobbyDefinitionOf(const Symbol& id)
{
    const CareerFactory* careers = CareerFactory::GetInstance();
    return careers && id != Symbol() ? careers->GetHobby(id) : nullptr;
}

} // namespace

Hobby::NextState Hobby::GetNextState(const Symbol& hobbyId, float amount, float factor) const
{
    NextState state;
    state.m_Hobby = hobbyId;
    if (IsValid() && GetID() == hobbyId) {
        // An entry without a level (only a damaged save has one) trains as
        // level 0: there is no level -1 to ask the definition about.
        state.m_Level = std::max(GetCurrentLevel(), 0);
        state.m_Progress = GetProgress();
    }
    const Career* definition = HobbyDefinitionOf(hobbyId);
    int top = 1;
    if (definition) {
        top = definition->GetLevelCount() - 1;
        if (state.m_Level < top) {
            const float gained =
                state.m_Progress + amount * factor * definition->GetLevel(state.m_Level).GetSkillRate();
            // A skill rate that is no number (damaged data) adds nothing
            // rather than spoiling the saved progress.
            if (!std::isnan(gained))
                state.m_Progress = gained;
        }
    }
    if (state.m_Progress >= 1.0f) {
        state.m_Level = std::min(state.m_Level + 1, top);
        state.m_Progress = 0.0f;
        state.m_LevelledUp = true;
    }
    return state;
}

bool Hobby::GetCareer(const Career*& career) const
{
    career = HobbyDefinitionOf(GetID());
    return career != nullptr;
}

CString Hobby::GetIconFilename() const
{
    const Career* career = nullptr;
    return GetCareer(career) ? career->GetIconFilename() : CString();
}

String Hobby::GetDescription() const
{
    const Career* career = nullptr;
    const Symbol id = GetCareer(career) ? career->GetDescription() : Symbol();
    return StringHelper::GetInstance().GetLocalizedString(id);
}

bool Hobby::IsMaxed() const
{
    const Career* career = nullptr;
    if (!GetCareer(career))
        return false;
    return GetCurrentLevel() >= career->GetLevelCount() - 1;
}

} // namespace qf::app
