// The scene's needs: refilling one person or everybody, and the sea-sickness
// a shake of the device brings on.
#include "app/SceneNeeds.h"

#include "savegame/MotiveFactory.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "app/SceneGame.h"
#include "people/live/ZebObject.h"

#include <utility>
#include <vector>

namespace qf::app {
namespace {

// Every motive of the game at `level` on the person.
void NeedsSetEveryMotive(ZebObject& zeb, float level)
{
    if (const MotiveFactory* motives = MotiveFactory::GetInstance())
        for (const Motive* motive : motives->GetMotives())
            zeb.SetMotiveLevel(motive->GetID(), level);
}

// The 0 fallback reaches nobody through MaxMotives: without a factory NeedsSetEveryMotive has no
// motives to walk and writes nothing.
float NeedsMaximum()
{
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    return motives ? motives->m_Highest : 0.0f;
}

} // namespace

SceneNeeds::SceneNeeds(const ZebRegistry& zebs, EngineOfScene engine, std::function<void()> startSeaSicknessAll)
    : m_Zebs(zebs), m_Engine(std::move(engine)), m_StartSeaSicknessAll(std::move(startSeaSicknessAll))
{
}

void SceneNeeds::MaxMotives(ZebObject* zeb)
{
    if (zeb)
        NeedsSetEveryMotive(*zeb, NeedsMaximum());
}

void SceneNeeds::MaxMotivesForAll()
{
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    for (const auto& [id, zeb] : m_Zebs.GetZebs()) {
        ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
        if (!record)
            continue;
        if (motives) {
            for (const Motive* motive : motives->GetMotives())
                if (record->GetMotiveKeeper().HasMotive(motive->GetID()))
                    zeb->SetMotiveLevel(motive->GetID(), motives->m_Highest);
        }
        // Set outside the motive check, so a person with a record gets the flag even when there is
        // no motive factory.
        record->SetInspireOnLoadFlag(true);
    }
    if (AppEngine* engine = m_Engine())
        engine->SaveWhenSafe();
}

void SceneNeeds::StepSeaSickness(int32_t ms, bool shaken)
{
    // Time is taken off before the shake is handled, so a shake in the very frame the sickness
    // runs out still leaves it active. The timer may stop below 0 (10 left, a 16 ms frame: -6) and
    // stays there until the next shake.
    if (m_SeaSicknessActive) {
        m_SeaSicknessTimer -= ms;
        if (m_SeaSicknessTimer <= 0)
            m_SeaSicknessActive = false;
    }
    if (shaken) {
        m_SeaSicknessActive = true;
        if (m_StartSeaSicknessAll)
            m_StartSeaSicknessAll();
        // Restarted only after the callback, because StartSeaSicknessAll reads the old remainder;
        // a full timer there would always be above the vomit limit, and nobody would vomit.
        m_SeaSicknessTimer = SceneGame::kSeaSicknessMs;
    }
}

void SceneNeeds::StartSeaSicknessAll()
{
    // The timer still holds what the previous shake left of it.
    const bool vomit = m_SeaSicknessTimer <= SceneGame::kSeaSickVomitTimerMs;
    // Gathered first, so that the state changes below do not run inside the walk over the active
    // people.
    std::vector<ZebObject*> active;
    for (const auto& [id, zeb] : m_Zebs.GetActive())
        if (zeb)
            active.push_back(zeb);
    for (ZebObject* zeb : active) {
        // On a first shake the timer is 0 and `vomit` is true, yet people not sea-sick only fall
        // sick; vomiting takes a later shake.
        if (zeb->GetCurrentState() == Symbol(ZEB_STATE_SEASICK)) {
            if (vomit)
                zeb->StartVomit();
        } else {
            zeb->StartSeaSickness();
        }
    }
}

} // namespace qf::app
