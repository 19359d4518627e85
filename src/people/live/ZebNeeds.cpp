// A person's needs: they drain while the person is free and fill with what
// the current phase or action gives, in whole half-second steps of the game
// tick. While the game's motive decay is off, needs are held at half.
#include "people/live/ZebNeeds.h"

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
float NeedsDrainFactor(const ZebObject& person)
{
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    if (!motives)
        return 1.0f;
    const IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    return motives->GetMotiveDrainAdjustment(scene ? scene->GetTownmapZebCount() : 0);
}

} // namespace

ZebNeeds::ZebNeeds(ZebObject& person) : m_Person(person) {}

void ZebNeeds::UpdateMotives(int ms)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!record)
        return;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    if (engine && !engine->IsMotiveDecayEnabled()) {
        HoldAtHalf();
        return;
    }
    MotiveKeeper& keeper = record->GetMotiveKeeper();
    // A negative time lowers what waits, never below nothing.
    const int64_t waiting = std::max<int64_t>(int64_t(m_TickAccumulator) + ms, 0);
    // Exactly one step's worth still waits for the next tick.
    if (waiting <= kNeedsStepMs) {
        m_TickAccumulator = int32_t(waiting);
        keeper.SortMotives();
        return;
    }
    const int64_t steps = waiting / kNeedsStepMs;
    m_TickAccumulator = int32_t(waiting - steps * kNeedsStepMs);
    const float seconds = float(steps * kNeedsStepMs) * 0.001f;
    // Cleaning a pool advances with the whole steps only.
    m_Person.UpdatePoolCleaning(seconds);

    const bool busy = m_Person.IsBusy();
    const float drain = NeedsDrainFactor(m_Person);
    // The supported person, when this one supports its action.
    ZebObject* supported = nullptr;
    if (busy && m_Person.GetCurrentActionData()) {
        MapObject* target = m_Person.GetZebActionArg1();
        ZebObject* other = m_Person.GetZebActionArg1ZebObject();
        const Action* otherAction = other ? other->GetAction() : nullptr;
        if (target && target->HasObjectFlag(MapObject::ObjectZeb) && otherAction &&
            otherAction->HasFlag(Action::SupportAction))
            supported = other;
    }
    const Phase& phase = m_Person.GetZebPhase();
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
                const bool gives = supportIncrease != 0.0f && id == supportMotive && m_Person.m_PhaseLength != 0;
                const float given = gives ? float(ms) * supportIncrease / float(m_Person.m_PhaseLength) : 0.0f;
                supported->AdjustMotiveLevel(id, given);
            }
        } else {
            AdjustMotiveLevel(id, increase + seconds * record->GetMotiveDecay(id) * drain);
        }
    }
    keeper.SortMotives();
}

void ZebNeeds::HoldAtHalf()
{
    ZebRecord* const record = m_Person.GetZebRecord();
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    if (!motives)
        return;
    const float half = motives->m_Highest * 0.5f;
    MotiveKeeper& keeper = record->GetMotiveKeeper();
    const serialization::Array& elements = keeper.GetArray();
    for (int index = 0; index < elements.Size(); ++index) {
        const Symbol motive = elements.GetObject(index).Get<Symbol>("motiveid", Symbol());
        if (keeper.HasMotive(motive))
            keeper.SetMotiveLevel(motive, half);
    }
}

void ZebNeeds::SetMotiveLevel(const Symbol& motive, float level)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (record)
        record->SetMotiveLevel(motive, level);
}

void ZebNeeds::AdjustMotiveLevel(const Symbol& motive, float change)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!m_Person.AreMotivesEnabled() || !record || !record->GetMotiveKeeper().HasMotives())
        return;
    const float traitChange = record->GetTraitKeeper().MotiveModifier(motive, change);
    const float buffChange = record->GetBuffKeeper().MotiveModifier(motive, traitChange);
    // The record checks the goals of a need that reaches the top and clamps.
    record->SetMotiveLevel(motive, record->GetMotiveLevel(motive) + buffChange);
}

float ZebNeeds::GetMotiveIncreaseFromAction(const Symbol& motive, int ms) const
{
    if (int(motive) == 0)
        return 0.0f;
    const Phase& phase = m_Person.GetZebPhase();
    float total = 0.0f;
    if (motive == phase.GetMotive())
        total = phase.GetMotiveIncrease();
    else if (motive == phase.LookupExtra<Symbol>("other_motive", Symbol()))
        total = phase.LookupExtra<float>("other_motive_increase", 0.0f);
    if (total != 0.0f) {
        // A phase without a length (one that runs until something ends it)
        // gives its whole amount on every tick.
        return m_Person.m_PhaseLength != 0 ? total / float(m_Person.m_PhaseLength) * float(ms) : total;
    }
    const Action* action = m_Person.GetCurrentActionData() ? m_Person.GetAction() : nullptr;
    if (!action)
        return 0.0f;
    const serialization::Object named = action->FindExtraWithKey("motive");
    if (!named.IsValid() || named.Get<Symbol>("motive", Symbol()) != motive)
        return 0.0f;
    const serialization::Object amount = action->FindExtraWithKey("motive_increase");
    const float increase = amount.IsValid() ? amount.Get<float>("motive_increase", 0.0f) : 0.0f;
    if (increase == 0.0f || m_Person.m_ActionLength == 0)
        return 0.0f;
    return increase * float(ms) / float(m_Person.m_ActionLength);
}

void ZebNeeds::UpdateMotivesForPhaseDoLoop(const Phase& phase, TimeValue elapsed)
{
    if (int(phase.GetMotive()) == 0)
        return;
    const int loopSeconds = phase.GetLoopTimer(m_Person.GetActionArgQuality()).Get(Denomination::kSeconds);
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

float ZebNeeds::GetPredictedMotiveAverage() const
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!record)
        return 0.0f;
    if (record->GetInspireOnLoadFlag())
        return 1.0f;
    const MotiveKeeper& keeper = record->GetMotiveKeeper();
    // Without needs, the record's own average: so the active and the
    // inactive answers agree.
    if (!keeper.HasMotives())
        return 0.0f;
    // Whole seconds on both sides, as the tick keeps them; a clock moved
    // back predicts no change.
    const int64_t elapsedMs =
        std::max<int64_t>((Time::Get().NowUTC() - m_Person.m_LastUpdateTime / 1000) * 1000, 0);
    const int64_t periods = elapsedMs / kNeedsStepMs;
    // Each period is half a second of the per-second rate, as ticking
    // applies it.
    const double periodSeconds = double(kNeedsStepMs) * 0.001;
    const double drain = NeedsDrainFactor(m_Person);
    double sum = 0.0;
    for (const Motive* motive : keeper.GetMotives()) {
        const double level = double(record->GetMotiveLevel(motive->GetID())) +
                             double(periods) * periodSeconds * double(record->GetMotiveDecay(motive->GetID())) *
                                 drain;
        sum += std::clamp(level, 0.0, 1.0);
    }
    return float(sum / double(keeper.GetMotives().size()));
}

bool ZebNeeds::IsHousebound() const
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!record || !m_Person.IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        return false;
    const float average = m_Person.m_Active ? record->GetMotiveAverage() : GetPredictedMotiveAverage();
    return !(average > float(Tweaks::MOOD_HOUSEBOUND));
}

bool ZebNeeds::IsSleeping() const
{
    const Action* action = m_Person.GetCurrentActionData() ? m_Person.GetAction() : nullptr;
    if (!action)
        return false;
    const Symbol id = action->GetID();
    const bool sleeps = id == Symbol(ACTION_NAP) || action->IsType(Symbol(ACTION_ABSTRACT_SLEEP)) ||
                        id == Symbol(ACTION_TODDLER_SLEEP) || id == Symbol(ACTION_INFANT_SLEEP);
    const Symbol& posture = m_Person.m_Posture;
    return sleeps && (posture == Symbol(POSTURE_LYING_BED) || posture == Symbol(POSTURE_LYING_COUCH));
}

void ZebNeeds::MaybeInspireOnLoad()
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!record || !record->GetInspireOnLoadFlag())
        return;
    // Every need of the game to the top, as the scene fills them.
    if (const MotiveFactory* motives = MotiveFactory::GetInstance())
        for (const Motive* motive : motives->GetMotives())
            m_Person.SetMotiveLevel(motive->GetID(), motives->m_Highest);
    record->SetInspireOnLoadFlag(false);
}

// ---- The person's needs operations ----

void ZebObject::UpdateMotives(int ms) { m_Needs->UpdateMotives(ms); }
void ZebObject::SetMotiveLevel(const Symbol& motive, float level) { m_Needs->SetMotiveLevel(motive, level); }
void ZebObject::AdjustMotiveLevel(const Symbol& motive, float change) { m_Needs->AdjustMotiveLevel(motive, change); }
void ZebObject::UpdateMotivesForPhaseDoLoop(const Phase& phase, TimeValue elapsed)
{
    m_Needs->UpdateMotivesForPhaseDoLoop(phase, elapsed);
}
float ZebObject::GetPredictedMotiveAverage() const { return m_Needs->GetPredictedMotiveAverage(); }
bool ZebObject::IsHousebound() const { return m_Needs->IsHousebound(); }
bool ZebObject::IsSleeping() const { return m_Needs->IsSleeping(); }
void ZebObject::MaybeInspireOnLoad() { m_Needs->MaybeInspireOnLoad(); }

} // namespace qf::app
