// A person's needs: they drain and fill with every game tick and every
// action. Until the needs work, needs are held at half while the game's
// motive decay is off, and otherwise stay where they are.
#include "people/live/ZebObject.h"

#include "game/IAppEngine.h"
#include "savegame/MotiveFactory.h"
#include "savegame/ZebRecord.h"

namespace qf::app {

void ZebObject::UpdateMotives(int ms)
{
    (void)ms;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    if (!m_ZebRecord || !engine || engine->IsMotiveDecayEnabled())
        return;
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    if (!motives)
        return;
    const float half = motives->m_Highest * 0.5f;
    const serialization::Array& elements = m_ZebRecord->GetMotiveKeeper().GetArray();
    for (int index = 0; index < elements.Size(); ++index) {
        const Symbol motive = elements.GetObject(index).Get<Symbol>("motiveid", Symbol());
        if (m_ZebRecord->GetMotiveKeeper().HasMotive(motive))
            m_ZebRecord->GetMotiveKeeper().SetMotiveLevel(motive, half);
    }
}

void ZebObject::SetMotiveLevel(const Symbol& motive, float level)
{
    if (m_ZebRecord)
        m_ZebRecord->SetMotiveLevel(motive, level);
}

void ZebObject::AdjustMotiveLevel(const Symbol& motive, float change)
{
    (void)motive;
    (void)change;
}

float ZebObject::GetMotiveIncreaseFromAction(const Symbol& motive, int ms) const
{
    (void)motive;
    (void)ms;
    return 0.0f;
}

void ZebObject::UpdateMotivesForPhaseDoLoop(const Phase& phase, TimeValue elapsed)
{
    (void)phase;
    (void)elapsed;
}

float ZebObject::GetPredictedMotiveAverage() const { return 0.0f; }
bool ZebObject::IsHousebound() const { return false; }
bool ZebObject::IsSleeping() const { return false; }
void ZebObject::MaybeInspireOnLoad() {}

} // namespace qf::app
