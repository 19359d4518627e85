// A person's needs: they drain while the person is free and fill with what
// the current phase or action gives, in whole half-second steps of the game
// tick. While the game's motive decay is off, needs are held at half.
#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "definitions/Phase.h"
#include "game/IAppEngine.h"
#include "game/Time.h"
#include "savegame/BuffKeeper.h"
#include "savegame/MotiveFactory.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qf::app {
namespace {

// Needs advance in steps of this many milliseconds; the rest waits.
constexpr int64_t kNeedsStepMs = 500;

// The drain factor of the town population the scene counted at its start.
float NeedsDrainFactor()
{
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    if (!motives)
        return 1.0f;
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return motives->GetMotiveDrainAdjustment(scene ? scene->GetTownmapZebCount() : 0);
}

} // namespace

void ZebObject::UpdateMotives(int ms)
{
    if (!m_ZebRecord)
        return;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    if (engine && !engine->IsMotiveDecayEnabled()) {
        NeedsHoldAtHalf();
        return;
    }
    MotiveKeeper& keeper = m_ZebRecord->GetMotiveKeeper();
    // A negative time lowers what waits, never below nothing.
    const int64_t waiting = std::max<int64_t>(int64_t(m_MotiveTickAccumulator) + ms, 0);
    // Exactly one step's worth still waits for the next tick.
    if (waiting <= kNeedsStepMs) {
        m_MotiveTickAccumulator = int32_t(waiting);
        keeper.SortMotives();
        return;
    }
    const int64_t steps = waiting / kNeedsStepMs;
    m_MotiveTickAccumulator = int32_t(waiting - steps * kNeedsStepMs);
    const float seconds = float(steps * kNeedsStepMs) * 0.001f;
    // Cleaning a pool advances with the whole steps only.
    UpdatePoolCleaning(seconds);

    const bool busy = IsBusy();
    const float drain = NeedsDrainFactor();
    // The supported person, when this one supports its action.
    ZebObject* supported = nullptr;
    if (busy && GetCurrentActionData()) {
        MapObject* target = GetZebActionArg1();
        ZebObject* other = GetZebActionArg1ZebObject();
        const Action* otherAction = other ? other->GetAction() : nullptr;
        if (target && target->HasObjectFlag(MapObject::ObjectZeb) && otherAction &&
            otherAction->HasFlag(Action::SupportAction))
            supported = other;
    }
    const Phase& phase = GetZebPhase();
    const float supportIncrease = phase.GetSupportMotiveIncrease();
    const Symbol supportMotive = phase.GetSupportMotive();

    // Adjusting does not re-sort, but a copy keeps the walk independent of
    // whatever the keeper does to its list.
    const vnstl::vector<const Motive*> motives = keeper.GetMotives();
    for (const Motive* motive : motives) {
        const Symbol& id = motive->GetID();
        // The increase spreads over the whole call, not just its whole steps.
        const float increase = GetMotiveIncreaseFromAction(id, ms);
        if (busy) {
            AdjustMotiveLevel(id, increase);
            if (supported) {
                const bool gives = supportIncrease != 0.0f && id == supportMotive && m_PhaseLength != 0;
                supported->AdjustMotiveLevel(id, gives ? float(ms) * supportIncrease / float(m_PhaseLength) : 0.0f);
            }
        } else {
            AdjustMotiveLevel(id, increase + seconds * m_ZebRecord->GetMotiveDecay(id) * drain);
        }
    }
    keeper.SortMotives();
}

void ZebObject::NeedsHoldAtHalf()
{
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    if (!motives)
        return;
    const float half = motives->m_Highest * 0.5f;
    MotiveKeeper& keeper = m_ZebRecord->GetMotiveKeeper();
    const serialization::Array& elements = keeper.GetArray();
    for (int index = 0; index < elements.Size(); ++index) {
        const Symbol motive = elements.GetObject(index).Get<Symbol>("motiveid", Symbol());
        if (keeper.HasMotive(motive))
            keeper.SetMotiveLevel(motive, half);
    }
}

void ZebObject::SetMotiveLevel(const Symbol& motive, float level)
{
    if (m_ZebRecord)
        m_ZebRecord->SetMotiveLevel(motive, level);
}

void ZebObject::AdjustMotiveLevel(const Symbol& motive, float change)
{
    if (!m_MotivesEnabled || !m_ZebRecord || !m_ZebRecord->GetMotiveKeeper().HasMotives())
        return;
    const float traitChange = m_ZebRecord->GetTraitKeeper().MotiveModifier(motive, change);
    const float buffChange = m_ZebRecord->GetBuffKeeper().MotiveModifier(motive, traitChange);
    // The record checks the goals of a need that reaches the top and clamps.
    m_ZebRecord->SetMotiveLevel(motive, m_ZebRecord->GetMotiveLevel(motive) + buffChange);
}

float ZebObject::GetMotiveIncreaseFromAction(const Symbol& motive, int ms) const
{
    if (int(motive) == 0)
        return 0.0f;
    const Phase& phase = GetZebPhase();
    float total = 0.0f;
    if (motive == phase.GetMotive())
        total = phase.GetMotiveIncrease();
    else if (motive == phase.LookupExtra<Symbol>("other_motive", Symbol()))
        total = phase.LookupExtra<float>("other_motive_increase", 0.0f);
    if (total != 0.0f) {
        // A phase without a length (one that runs until something ends it)
        // gives its whole amount on every tick.
        return m_PhaseLength != 0 ? total / float(m_PhaseLength) * float(ms) : total;
    }
    const Action* action = GetCurrentActionData() ? GetAction() : nullptr;
    if (!action)
        return 0.0f;
    const serialization::Object named = action->FindExtraWithKey("motive");
    if (!named.IsValid() || named.Get<Symbol>("motive", Symbol()) != motive)
        return 0.0f;
    const serialization::Object amount = action->FindExtraWithKey("motive_increase");
    const float increase = amount.IsValid() ? amount.Get<float>("motive_increase", 0.0f) : 0.0f;
    if (increase == 0.0f || m_ActionLength == 0)
        return 0.0f;
    return increase * float(ms) / float(m_ActionLength);
}

void ZebObject::UpdateMotivesForPhaseDoLoop(const Phase& phase, TimeValue elapsed)
{
    if (int(phase.GetMotive()) == 0)
        return;
    const int loopSeconds = phase.GetLoopTimer(GetActionArgQuality()).Get(Denomination::kSeconds);
    const int elapsedSeconds = elapsed.Get(Denomination::kSeconds);
    float fraction = 0.0f;
    if (loopSeconds == 0) {
        fraction = elapsedSeconds > 0 ? 1.0f : 0.0f;
    } else {
        const float ratio = float(elapsedSeconds) / float(loopSeconds);
        fraction = std::isfinite(ratio) ? std::clamp(ratio, 0.0f, 1.0f) : 0.0f;
    }
    AdjustMotiveLevel(phase.GetMotive(), fraction * phase.GetMotiveIncrease());
}

float ZebObject::GetPredictedMotiveAverage() const
{
    if (!m_ZebRecord)
        return 0.0f;
    if (m_ZebRecord->GetInspireOnLoadFlag())
        return 1.0f;
    const MotiveKeeper& keeper = m_ZebRecord->GetMotiveKeeper();
    // Without needs, the record's own average: so the active and the
    // inactive answers agree.
    if (!keeper.HasMotives())
        return 0.0f;
    // Whole seconds on both sides, as the tick keeps them; a clock moved
    // back predicts no change.
    const int64_t elapsedMs =
        std::max<int64_t>((Time::Get().NowUTC() - m_LastUpdateTime / 1000) * 1000, 0);
    const int64_t periods = elapsedMs / kNeedsStepMs;
    // Each period is half a second of the per-second rate, as ticking
    // applies it.
    const double periodSeconds = double(kNeedsStepMs) * 0.001;
    const double drain = NeedsDrainFactor();
    double sum = 0.0;
    for (const Motive* motive : keeper.GetMotives()) {
        const double level = double(m_ZebRecord->GetMotiveLevel(motive->GetID())) +
                             double(periods) * periodSeconds * double(m_ZebRecord->GetMotiveDecay(motive->GetID())) *
                                 drain;
        sum += std::clamp(level, 0.0, 1.0);
    }
    return float(sum / double(keeper.GetMotives().size()));
}

bool ZebObject::IsHousebound() const
{
    if (!m_ZebRecord || !IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        return false;
    const float average = m_Active ? m_ZebRecord->GetMotiveAverage() : GetPredictedMotiveAverage();
    return !(average > float(Tweaks::MOOD_HOUSEBOUND));
}

bool ZebObject::IsSleeping() const
{
    const Action* action = GetCurrentActionData() ? GetAction() : nullptr;
    if (!action)
        return false;
    const Symbol id = action->GetID();
    const bool sleeps = id == Symbol(ACTION_NAP) || action->IsType(Symbol(ACTION_ABSTRACT_SLEEP)) ||
                        id == Symbol(ACTION_TODDLER_SLEEP) || id == Symbol(ACTION_INFANT_SLEEP);
    return sleeps && (m_Posture == Symbol(POSTURE_LYING_BED) || m_Posture == Symbol(POSTURE_LYING_COUCH));
}

void ZebObject::MaybeInspireOnLoad()
{
    if (!m_ZebRecord || !m_ZebRecord->GetInspireOnLoadFlag())
        return;
    // Every need of the game to the top, as the scene fills them.
    if (const MotiveFactory* motives = MotiveFactory::GetInstance())
        for (const Motive* motive : motives->GetMotives())
            SetMotiveLevel(motive->GetID(), motives->m_Highest);
    m_ZebRecord->SetInspireOnLoadFlag(false);
}

} // namespace qf::app
