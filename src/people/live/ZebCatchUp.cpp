// The catch-up of a person after a resume: its queued actions run through
// their phases without animation for the time the game was away, each phase
// consuming the time it would have taken, walks jumping to their
// destination, loops consuming whole cycles and needs changing for the time
// used; then the finishing step that hands the person back to live play.
#include "people/live/ZebCatchUp.h"

#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "definitions/Phase.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "people/live/ActionData.h"
#include "people/live/PhaseTimings.h"
#include "people/live/PosturePhase.h"
#include "people/live/ZebLoopAnimations.h"
#include "qf/math/Saturate.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace qf::app {

namespace {

// A person's phase is failing while this runtime flag is set.
constexpr uint32_t kCatchUpFailing = ZebObject::kRuntimeFlagEndedEarly;
// The model's appearance while the person wears nothing.
constexpr int kCatchUpNakedAppearance = 3;
// Rounds of posture stepping of any kind, a backstop behind the bound on
// rounds without progress: a table whose steps cycle for ever stops here.
constexpr int kCatchUpMaxPostureRounds = 1024;

// Milliseconds of a catch-up of `seconds`: truncated, at most seven days;
// a negative time or one that is no number catches up nothing.
int32_t CatchUpMilliseconds(float seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0f)
        return 0;
    if (seconds > 604800.0f)
        return ZebCatchUp::kMaxCatchUpMS;
    return int32_t(std::min<double>(double(seconds) * 1000.0, double(ZebCatchUp::kMaxCatchUpMS)));
}

// The other person of an action: its target when that is a person, else the
// person its fourth argument names.
ZebObject* CatchUpPartner(const ZebObject& person, const ActionData& data)
{
    if (ZebObject* target = data.m_Arg1 ? data.m_Arg1->ToZebObject() : nullptr)
        return target;
    if (data.m_Arg4.IsEmpty() || !person.GetScene())
        return nullptr;
    return dynamic_cast<ZebObject*>(person.GetScene()->GetZeb(data.m_Arg4));
}

bool CatchUpIsAnimationPhase(const Symbol& id)
{
    return id == Symbol(PHASE_RANDOMANIM) || id == Symbol(PHASE_LOOPANIM) || id == Symbol(PHASE_SINGLEANIM);
}

AnimPlayer3D* CatchUpPlayer(const MapObject* object)
{
    Model* model = object ? object->GetModel() : nullptr;
    return model ? model->GetAnimPlayer() : nullptr;
}

bool CatchUpIsNaked(const ZebObject& person)
{
    const Model* model = person.GetModel();
    return model && model->GetAppearanceState() == kCatchUpNakedAppearance;
}

const ObjectType* CatchUpObjectType(const Symbol& id)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory && !id.IsEmpty() ? factory->GetObjectType(id) : nullptr;
}

const ObjectType* CatchUpTypeOf(const MapObject* object)
{
    return object ? dynamic_cast<const ObjectType*>(object->GetObjectType()) : nullptr;
}

} // namespace

ZebCatchUp::ZebCatchUp(ZebObject& person) : m_Person(person) {}

ZebCatchUp::~ZebCatchUp() = default;

// ---- Catching up ----

bool ZebCatchUp::RestoreRealTimeActionState(float seconds)
{
    // Until the finishing step the person runs without playing its animations.
    m_Person.SetAbstractUpdate(true);
    int available = CatchUpMilliseconds(seconds);
    bool stopped = false;
    // The queue's actions in turn, while there is time, for at most kMaxCatchUpActions passes.
    for (int pass = 0; pass < kMaxCatchUpActions && !m_Person.m_ActionQueue.empty(); ++pass) {
        const std::shared_ptr<ActionData> front = m_Person.m_ActionQueue.front();
        // A celebration that has not started waits for the end of the
        // catch-up.
        if (front->m_Action && front->m_Action->IsType(Symbol(ACTION_ABSTRACT_CELEBRATE)) &&
            front->m_PhaseIndex < 1) {
            m_PendingAction = front->m_Action->GetID();
            m_PendingActionTarget = front->m_Arg1;
            m_Person.m_QueueChanged = true;
            m_Person.m_ActionQueue.erase(m_Person.m_ActionQueue.begin());
            return false;
        }
        if (m_Person.m_AbstractPhaseResult != 3) {
            if (pass > 0) {
                m_Person.m_AbstractPhaseResult = 0;
                m_Person.BeginZebAction();
                if (m_Person.m_AbstractPhaseResult == 3)
                    continue;
            }
            available = AbstractExecuteAction(front, available, stopped, kAbstractUpdateCatchUp);
            if (stopped)
                break;
        }
        if (available <= 0 && !m_Person.m_QueueChanged)
            break;
        // The action is finished.
        const int32_t lengthBefore = m_Person.m_ActionLength;
        if (m_Person.m_AbstractPhaseResult != 3)
            m_Person.EndZebAction();
        if (m_Person.m_ShellAction) {
            AbstractExecuteEndShellAction(front, kAbstractUpdateCatchUp, lengthBefore);
            if (m_Person.m_ShellAction) {
                m_Person.m_AbstractPhaseResult = 0;
                continue;
            }
        }
        if (!m_Person.m_ActionQueue.empty())
            m_Person.m_ActionQueue.erase(m_Person.m_ActionQueue.begin());
        m_Person.m_AbstractPhaseResult = 0;
    }
    // Stopped to wait for a partner with time to catch up: the scene passes again.
    return stopped && seconds > 0.0f;
}

// ---- Running an action ----

int ZebCatchUp::AbstractExecuteAction(const std::shared_ptr<ActionData>& data, int remainingMS, bool& stopped,
                                     AbstractUpdateType type)
{
    (void)type;
    // An entry without a definition is done with at once.
    m_Person.m_QueueChanged = false;
    stopped = false;
    int remaining = std::max(remainingMS, 0);
    if (!data || !data->m_Action) {
        m_Person.m_QueueChanged = true;
        return remaining;
    }
    const std::shared_ptr<ActionData> keep = data;
    const Action* action = data->m_Action;
    const int loopHead = action->GetPhasePosition(Symbol(PHASE_DOLOOP));
    const bool hidden = action->HasFlag(Action::HiddenAction);
    bool first = true;
    // An entry that was never begun starts at its first phase.
    data->m_PhaseIndex = std::max(data->m_PhaseIndex, 0);

    // Phase by phase, until the action's last phase or the time runs out.
    while (data->m_PhaseIndex < action->GetPhaseCount()) {
        // The first phase may be one injected into the action or put in
        // its place: that one runs.
        const Phase& definition = action->GetPhase(data->m_PhaseIndex);
        const Symbol running = data->m_CurrentPhase.GetID();
        if (!(first && running != definition.GetID() && running != Symbol(PHASE_IDLE) && !running.IsEmpty()))
            data->m_CurrentPhase = definition;
        Phase phase = data->m_CurrentPhase;
        const Symbol id = phase.GetID();
        // The phase has no result yet; the partner is the one the entry names now.
        m_Person.m_AbstractPhaseResult = 0;
        ZebObject* partner = CatchUpPartner(m_Person, *data);

        // Only the supporting side passes a meeting, once both wait at
        // meetings of the same label.
        if (id == Symbol(PHASE_SYNC)) {
            if (!partner || !partner->GetAction() || m_Person.GetRuntimeFlag(kCatchUpFailing)) {
                m_Person.m_QueueChanged = true;
                return remaining;
            }
            const bool supporting = action->HasFlag(Action::SupportAction) || phase.LookupExtra<bool>("is_support", false);
            const Phase& other = partner->GetZebPhase();
            if (!supporting || other.GetID() != Symbol(PHASE_SYNC) || other.GetLabel() != phase.GetLabel()) {
                m_Person.ZebStateTransition(Symbol(ZEB_STATE_WAIT));
                stopped = true;
                return remaining;
            }
        }

        // Each phase but a walk begins as it would live (a walk is simulated instead); a failing
        // action ends at its walk.
        if (id != Symbol(PHASE_WALK)) {
            m_Person.BeginZebPhase(phase);
            if (m_Person.m_QueueChanged)
                return remaining;
            phase = data->m_CurrentPhase;
        } else if (m_Person.GetRuntimeFlag(kCatchUpFailing)) {
            m_Person.m_QueueChanged = true;
            return remaining;
        }
        const Symbol current = phase.GetID();

        // A loop that may not be run consumes all the time with its needs.
        if (loopHead >= 0 && !action->GetPhase(loopHead).LookupExtra<bool>("allow_abstract_execute", false)) {
            m_Person.UpdateMotivesForPhaseDoLoop(action->GetPhase(loopHead),
                                                 TimeValue(remaining, Denomination::kMilliseconds));
            return 0;
        }

        // Partners wait for each other: an animation for the partner's support phase, a support
        // phase for the partner's animation, the end of a support for the target's support state.
        if (CatchUpIsAnimationPhase(current) && partner && partner->GetCurrentActionData() && partner->GetAction()) {
            const int support = partner->GetAction()->GetPhasePosition(Symbol(PHASE_SUPPORTANIM));
            if (support >= 0 && partner->GetCurrentActionData()->m_PhaseIndex < support &&
                partner->GetZebPhaseID() != Symbol(PHASE_SUPPORTANIM)) {
                stopped = true;
                return remaining;
            }
        }
        if (current == Symbol(PHASE_SUPPORTANIM)) {
            if (remaining >= 1)
                stopped = true;
            return remaining;
        }
        if (current == Symbol(PHASE_ENDSUPPORTANIM)) {
            const ZebObject* target = data->m_Arg1 ? data->m_Arg1->ToZebObject() : nullptr;
            if (target && target->GetCurrentState() != Symbol(ZEB_STATE_SUPPORT)) {
                stopped = true;
                return remaining;
            }
        }

        // Settled by its set-up, or no time for it.
        if ((remaining <= 0 && !first) || m_Person.m_AbstractPhaseResult != 0) {
            if (m_Person.m_AbstractPhaseResult == 1) {
                first = false;
                continue;
            }
            break;
        }

        // The phase runs for what it ran already and the time left, at most a phase's budget.
        const int32_t budget =
            SaturateToInt32(std::min<int64_t>(int64_t(m_Person.m_PhaseElapsedTime) + remaining, kMaxPhaseBudgetMS));
        const int32_t result = std::clamp(AbstractExecutePhase(phase, budget, stopped), 0, std::max(budget, 0));
        if (stopped)
            return remaining;
        const int32_t used = std::max(result - m_Person.m_PhaseElapsedTime, 0);

        // Hidden actions consume no time.
        if (!hidden)
            remaining -= used;
        m_Person.m_LastUpdateTime += used;
        if (m_Person.m_AbstractPhaseResult != 1)
            m_Person.m_PhaseElapsedTime = SaturateToInt32(int64_t(m_Person.m_PhaseElapsedTime) + used);
        if (!m_Person.GetRuntimeFlag(kCatchUpFailing))
            m_Person.UpdateMotives(used);
        if (CatchUpIsAnimationPhase(current) && partner)
            partner->m_LastUpdateTime += used;

        // With time left the phase ends and the next one runs; out of time, a supporting partner's
        // clock stops where this person's does.
        first = false;
        if (m_Person.m_AbstractPhaseResult == 1)
            continue;
        if (remaining > 0) {
            if (m_Person.m_QueueChanged)
                return remaining;
            m_Person.EndZebPhase(true);
            continue;
        }
        if (partner && partner->GetZebPhaseID() == Symbol(PHASE_SUPPORTANIM))
            partner->m_LastUpdateTime = m_Person.m_LastUpdateTime;
        break;
    }

    // Its last phase done, the action is done.
    if (data->m_PhaseIndex >= action->GetPhaseCount())
        m_Person.m_QueueChanged = true;
    return remaining;
}

void ZebCatchUp::AbstractExecuteEndShellAction(const std::shared_ptr<ActionData>& data, AbstractUpdateType type,
                                              int actionMS)
{
    if (data && data->m_Action && data->m_Action->HasFlag(Action::ShellAction)) {
        m_Person.m_ShellAction.reset();
        m_Person.m_ShellElapsedTime = 0;
        m_Person.m_ShellActionLength = 0;
        return;
    }
    if (m_Person.m_ActionQueue.empty() || !m_Person.m_ShellAction)
        return;
    const std::shared_ptr<ActionData> shell = m_Person.m_ShellAction;
    m_Person.m_ActionQueue.erase(m_Person.m_ActionQueue.begin());
    m_Person.m_QueueChanged = false;
    m_Person.m_AbstractPhaseResult = 0;
    m_Person.m_ActionQueue.insert(m_Person.m_ActionQueue.begin(), shell);
    if (shell->m_Arg1)
        m_Person.SetOccupied(shell->m_Arg1.get(), -1, true);
    m_Person.TryShowBusyBar();
    m_Person.EndZebPhase(true);
    if (shell->m_Action && shell->m_PhaseIndex >= 0 && shell->m_PhaseIndex < shell->m_Action->GetPhaseCount()) {
        shell->m_CurrentPhase = shell->m_Action->GetPhase(shell->m_PhaseIndex);
        m_Person.BeginZebPhase(shell->m_CurrentPhase);
    }
    if (type == kAbstractUpdateCatchUp)
        m_Person.m_ShellElapsedTime = SaturateToInt32(int64_t(m_Person.m_ShellElapsedTime) + actionMS);
}

// ---- Running a phase ----

int ZebCatchUp::AbstractExecutePhase(const Phase& phase, int budgetMS, bool& stopped)
{
    const int id = int(phase.GetID());
    ActionData* data = m_Person.GetCurrentActionData();
    MapObject* target = data ? data->m_Arg1.get() : nullptr;
    switch (id) {
    case PHASE_WALK:
    case PHASE_WALK_TO:
        SimulateWalk(phase, stopped);
        return 0;
    case PHASE_WORK:
    case PHASE_COMPETE:
    case PHASE_GOFORDRIVE:
        return SimulateFeedback(budgetMS);
    case PHASE_WASH:
    case PHASE_SINGLEANIM:
    case PHASE_SPINCHANGE_NAKED:
    case PHASE_TALK:
    case PHASE_DIVE_NORMAL:
    case PHASE_DIVE_SPECIAL: {
        const int result = SimulateFeedback(budgetMS);
        if (target && target->GetModel() && !target->HasObjectFlag(MapObject::ObjectZeb)) {
            const AnimPlayer3D* player = CatchUpPlayer(target);
            target->AbstractExecuteAnimation(result, player ? player->m_CurrentAnim : Symbol());
        }
        return result;
    }
    case PHASE_DOLOOP:
    case PHASE_IDLE:
    case PHASE_POSTURE_CHANGE:
    case PHASE_SYNC:
    case PHASE_ENDSUPPORTANIM:
    case PHASE_FACE_AWAY:
    case PHASE_SUPPORTANIM:
        return 0;
    case PHASE_ENDLOOP:
        break;
    case PHASE_HAILCARANDWAIT:
        if (ZebRecord* record = m_Person.GetZebRecord())
            record->SetMapLocation(Symbol(TOWN));
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_REMOVE));
        return 0;
    case PHASE_LISTEN:
        m_Person.m_TimeInState = SaturateToInt32(int64_t(m_Person.m_TimeInState) + budgetMS);
        m_Person.ZebUpdateListen(budgetMS);
        return 0;
    case PHASE_LOOPANIM: {
        const int ms = std::min(budgetMS, m_Person.m_PhaseLength);
        SimulateLoopAnim(ms, phase);
        return ms;
    }
    case PHASE_MSGBOX:
        // The box waits for the player.
        return budgetMS;
    case PHASE_RANDOMANIM:
        return SimulateRandomAnim(budgetMS);
    default:
        if (IsPosturePhase(id))
            break;
        switch (int(m_Person.m_ZebState)) {
        case ZEB_STATE_FACING_ANIMATION:
            return SimulateFeedback(budgetMS);
        case ZEB_STATE_GETATTENTION:
            m_Person.m_TimeInState = SaturateToInt32(int64_t(m_Person.m_TimeInState) + budgetMS);
            m_Person.ZebUpdateGetAttention(budgetMS);
            return 0;
        case ZEB_STATE_WAIT:
            m_Person.m_TimeInState = SaturateToInt32(int64_t(m_Person.m_TimeInState) + budgetMS);
            m_Person.ZebUpdateWait(budgetMS);
            return std::min(budgetMS, m_Person.GetWaitPhaseTimeOut(m_Person.GetZebActionID()));
        case ZEB_STATE_BARTENDER: {
            int t = budgetMS;
            const int32_t loop = phase.GetLoopTimer(m_Person.GetActionArgQuality()).GetMilliseconds();
            if (loop >= 0 && int64_t(m_Person.m_ShellElapsedTime) + budgetMS > loop)
                t = std::clamp(loop, 0, budgetMS);
            m_Person.m_ShellElapsedTime = t;
            m_Person.m_TimeInState = t;
            return t;
        }
        default:
            return budgetMS;
        }
    }

    if (id != PHASE_ENDLOOP) {
        // Posture stepping: each round poses what plays for the time left
        // and takes the next step.
        MapObject* postureObject = m_Person.GetPostureObject();
        int used = 0;
        int idleRounds = 0;
        for (int round = 0; round < kCatchUpMaxPostureRounds; ++round) {
            const int posed = std::max(m_Person.AbstractExecuteAnimation(budgetMS - used, m_Person.m_CurrentAnim), 0);
            if (postureObject && postureObject->GetModel()) {
                const AnimPlayer3D* player = CatchUpPlayer(postureObject);
                if (player && !player->m_CurrentAnim.IsEmpty())
                    postureObject->AbstractExecuteAnimation(budgetMS, player->m_CurrentAnim);
            }
            const bool stepPending = m_Person.GetRuntimeFlag(kRuntimeFlagPostureStepPending);
            const Symbol before = m_Person.m_CurrentAnim;
            m_Person.ZebUpdateChangePosture(0);
            used = std::min(used + posed, budgetMS);
            if (m_Person.m_AbstractPhaseResult == 2)
                return used;
            if ((stepPending && !m_Person.GetRuntimeFlag(kRuntimeFlagPostureStepPending)) ||
                m_Person.m_CurrentAnim != before) {
                idleRounds = 0;
                continue;
            }
            if (used >= budgetMS)
                return budgetMS;
            if (m_Person.m_Posture == m_Person.m_TargetPosture)
                return used;
            if (posed == 0 && ++idleRounds >= kMaxIdlePostureRounds)
                break;
        }
        // Stepping that gets nowhere takes the target posture at once, as a
        // change without a step does.
        m_Person.m_Posture = m_Person.m_TargetPosture;
        return used;
    }

    // The loop end.
    if (!data || !data->m_Action)
        return 0;
    const Action* action = data->m_Action;
    const int loopHead = action->GetPhasePosition(Symbol(PHASE_DOLOOP));
    if (m_Person.AllowAbstractUpdateOfLoop()) {
        const int loopEnd = action->GetPhasePosition(Symbol(PHASE_ENDLOOP));
        const ObjectType* type = CatchUpTypeOf(target);
        int64_t cycle = 0;
        for (int index = loopHead; index >= 0 && index < action->GetPhaseCount() && index != loopEnd; ++index)
            cycle += std::max(GetLengthOfPhase(&m_Person, action, type, action->GetPhase(index)), 0);
        // Exact modulo 2^32, as the loop's end and the time stamp are both
        // kept that way. A loop without an end repeats for all the time.
        int64_t toEnd = budgetMS;
        if (m_Person.m_PhaseLoopTimer > 0)
            toEnd = std::min<int64_t>(int32_t(uint32_t(uint64_t(m_Person.m_PhaseLoopTimer) * 1000u) -
                                              uint32_t(uint64_t(m_Person.m_LastUpdateTime))),
                                      budgetMS);
        // A loop of no length cannot be split into cycles: it uses no time.
        if (toEnd < 1 || cycle <= 0)
            return 0;
        const int64_t whole = toEnd - toEnd % cycle;
        if (data->m_PhaseIndex > loopHead) {
            data->m_CurrentPhase = Phase(Symbol(PHASE_DOLOOP));
            data->m_PhaseIndex = loopHead;
        }
        return int(whole);
    }
    const int loopSeconds =
        data->m_CurrentPhase.GetLoopTimer(m_Person.GetActionArgQuality()).Get(Denomination::kSeconds);
    if (loopSeconds > m_Person.m_CompletedPhaseTime / 1000) {
        if (loopHead >= 0 && data->m_PhaseIndex > loopHead) {
            data->m_CurrentPhase = Phase(Symbol(PHASE_DOLOOP));
            data->m_PhaseIndex = loopHead;
        }
        m_Person.EndZebPhase();
        return 0;
    }
    m_Person.m_PhaseLoopTimer = 0;
    const int32_t actionTime = m_Person.m_CompletedPhaseTime;
    m_Person.EndZebPhase();
    if (ZebObject* person = target ? target->ToZebObject() : nullptr) {
        person->m_LastUpdateTime += int64_t(actionTime) + budgetMS;
        if (ActionData* other = person->GetCurrentActionData(); other && other->m_Action)
            other->m_PhaseIndex = other->m_Action->GetPhaseCount();
    }
    return 0;
}

// ---- Simulated walks ----

void ZebCatchUp::SimulateWalk(const Phase& phase, bool& stopped)
{
    // Decided before the walk: a person naked out of the pool stays as it is after the walk.
    const bool updateNaked = m_Person.IsInPool() || !CatchUpIsNaked(m_Person);
    ActionData* data = m_Person.GetCurrentActionData();
    if (!data)
        return;
    // The walk's end: an interest point of the target (the walk to a person waits while that
    // person gets up), or the argument's tile.
    Point3 destination(0.0f, 0.0f, 0.0f);
    int facing = m_Person.GetFacing();
    if (data->m_Arg1 && phase.GetID() != Symbol(PHASE_WALK_TO)) {
        const bool found = SimulateWalkToObject(stopped, destination, facing);
        if (stopped)
            return;
        if (!found) {
            m_Person.FailZebPhase(false);
            return;
        }
    } else {
        destination = TileToWorld(data->m_ArgTile);
    }
    // A place out of reach fails the walk; otherwise the person is put there at once, and a pool
    // too dirty to stay in fails the walk after all.
    if (!m_Person.ZebCanWalkTo(destination)) {
        m_Person.FailZebPhase(false);
        return;
    }
    m_Person.Reposition(destination, facing);
    if (updateNaked)
        m_Person.UpdateNakedState(m_Person.GetAction());
    if (m_Person.PoolIsTooDirty()) {
        m_Person.FailZebPhase(false);
        return;
    }
    m_Person.CheckForNoLadderTutorial();
}

bool ZebCatchUp::SimulateWalkToObject(bool& stopped, Point3& point, int& facing)
{
    ActionData* data = m_Person.GetCurrentActionData();
    MapObject* object = data ? data->m_Arg1.get() : nullptr;
    if (!object)
        return false;
    // A person still getting up is waited for.
    if (const ZebObject* person = object->ToZebObject();
        person && person->GetZebPhaseID() == Symbol(PHASE_POSTURE_STANDING)) {
        stopped = true;
        return false;
    }
    // An object out of reach fails; a posture change under way ends.
    if (!m_Person.ZebCanWalkTo(object))
        return false;
    if (m_Person.m_ZebState == Symbol(ZEB_STATE_CHANGEPOSTURE))
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
    // The slot: the one held, or another where the held one is out of reach; without one, an
    // appropriate interest point nobody else holds, for the type the action may restrict it to.
    int slot = -1;
    if (m_Person.HasOccupied(object)) {
        slot = m_Person.GetOccupiedObject(object).m_Slot;
        if (slot == -1)
            return false;
        if (!m_Person.ZebCanWalkTo(object->GetInterestPoint(slot))) {
            m_Person.ReleaseOccupiedObject(object);
            m_Person.SetOccupied(object, -1, true);
            slot = m_Person.GetOccupiedObject(object).m_Slot;
            if (slot == -1)
                return false;
        }
    } else {
        const Action* action = m_Person.GetAction();
        const serialization::Object extra = action ? action->FindExtraWithKey("restrict_ip_type")
                                                   : serialization::Object();
        const Symbol restricted = extra.IsValid() ? extra.Get<Symbol>("restrict_ip_type", Symbol()) : Symbol();
        const ObjectType* type = restricted.IsEmpty() ? m_Person.GetTypeDefinition() : CatchUpObjectType(restricted);
        slot = object->GetAppropriateInterestPoint(m_Person.GetPos(), true, static_cast<const IZebObject*>(&m_Person),
                                                   type);
        if (slot == -1)
            return false;
    }
    // The person stands at the slot's interest point, facing its way, and holds the slot.
    point = object->GetInterestPoint(slot);
    facing = object->GetInterestPointFacing(slot);
    m_Person.SetOccupied(object, slot, false);
    return true;
}

void ZebCatchUp::UpdateNakedState(const Action* action)
{
    const bool naked = CatchUpIsNaked(m_Person);
    if (m_Person.IsInPool()) {
        if (!naked)
            m_Person.MakeModelNaked();
    } else if (naked && !(action && action->HasFlag(Action::Bathers))) {
        m_Person.HandleSpinChangeCostume();
    }
}

// ---- Simulated animations ----

int ZebCatchUp::SimulateLoopAnim(int ms, const Phase& phase)
{
    ActionData* data = m_Person.GetCurrentActionData();
    ZebLoopAnimations& animations = m_Person.GetLoopAnimations();
    ZebLoopAnimations::LoopState& loop = animations.GetLoopState();
    MapObject* target = data ? data->m_Arg1.get() : nullptr;
    // The intro.
    m_Person.UnsetRuntimeFlag(ZebObject::kRuntimeFlagLoop);
    if (target)
        target->UnsetRuntimeFlag(ZebObject::kRuntimeFlagLoop);
    int used = 0;
    animations.LoopAnimStageStartSpecialCases(0);
    loop.m_Stage = 0;
    animations.PlayNextLoopAnimStage(0);
    used += std::max(m_Person.AbstractExecuteAnimation(ms - used, m_Person.m_CurrentAnim), 0);
    if (used >= ms)
        return ms;
    // The loop's count and cycle.
    animations.LoopAnimStageStartSpecialCases(1);
    const ObjectType* type = data ? CatchUpObjectType(data->m_QualityObjectType) : nullptr;
    if (!type)
        type = CatchUpTypeOf(m_Person.GetMapObjectForQuality());
    const Symbol actionId = m_Person.GetZebActionID();
    loop.m_Loops =
        CalculateNumLoopsFromRequiredTime(&m_Person, phase, type, actionId, data ? data->m_Arg4 : Symbol());
    const bool sequence = phase.IsLoopSequence();
    const int count = sequence ? phase.GetLoopSequenceCount() : -1;
    int64_t cycle = 0;
    if (!sequence) {
        cycle = LengthOfAnim(m_Person.GetTypeDefinition(), m_Person.LoopAnimGetAnimForStage(phase, 1, -1));
    } else {
        for (int index = 1; index <= count; ++index)
            cycle += LengthOfAnim(m_Person.GetTypeDefinition(), m_Person.LoopAnimGetAnimForStage(phase, 1, index));
    }
    // Whole cycles at once.
    if (actionId != Symbol(ACTION_STARGAZE)) {
        int64_t loops = loop.m_Loops;
        const int64_t left = ms - used;
        if (cycle > 0 && cycle * loops >= left)
            loops = left / cycle;
        loop.m_LoopsDone = int32_t(loops);
        animations.LoopAnimLoopEndSpecialCases();
        used = int(std::min<int64_t>(used + cycle * std::max<int64_t>(loops, 0), ms));
    }
    // The rest of the loop, animation by animation.
    while (loop.m_LoopsDone < loop.m_Loops) {
        const int before = used;
        int32_t& sequenceIndex = loop.m_SequenceIndex;
        for (sequenceIndex = 1; sequenceIndex <= (sequence ? count : 1); ++sequenceIndex) {
            animations.PlayNextLoopAnimStage(1);
            used += std::max(m_Person.AbstractExecuteAnimation(ms - used, m_Person.m_CurrentAnim), 0);
            if (used >= ms)
                return ms;
        }
        animations.LoopAnimLoopEndSpecialCases();
        // A cycle that takes no time would never use the time up.
        if (loop.m_EndRequested || used == before)
            break;
        ++loop.m_LoopsDone;
    }
    // The outro, then done.
    if (!m_Person.LoopAnimGetAnimForStage(phase, 2, -1).IsEmpty()) {
        animations.LoopAnimStageStartSpecialCases(2);
        loop.m_Stage = 2;
        animations.PlayNextLoopAnimStage(2);
        used += std::max(m_Person.AbstractExecuteAnimation(ms - used, m_Person.m_CurrentAnim), 0);
        if (used >= ms)
            return ms;
    }
    loop.m_Stage = 3;
    animations.LoopAnimStageStartSpecialCases(3);
    return used;
}

int ZebCatchUp::SimulateRandomAnim(int ms)
{
    const int time = std::min(ms, m_Person.m_PhaseLength);
    m_Person.ZebUpdateRandomAnim(std::max(time - m_Person.m_PhaseElapsedTime, 0));
    AnimPlayer3D* player = CatchUpPlayer(&m_Person);
    if (m_Person.IsActive() && player && player->m_CurrentAnim == m_Person.m_CurrentAnim) {
        const int32_t length = player->GetAnimDuration();
        const int32_t at = length > 0 ? ms % length : 0;
        player->SetAnimTime(at);
        ZebObject* partner = m_Person.GetZebActionArg1ZebObject();
        if (partner && partner->IsActive())
            if (AnimPlayer3D* other = CatchUpPlayer(partner))
                other->SetAnimTime(at);
        Model* attached = m_Person.GetModel()->GetSupportModel();
        if (AnimPlayer3D* support = attached ? attached->GetAnimPlayer() : nullptr)
            support->SetAnimTime(at);
    }
    return time;
}

int ZebCatchUp::SimulateFeedback(int ms)
{
    AnimPlayer3D* player = CatchUpPlayer(&m_Person);
    const int32_t length = LengthOfAnim(m_Person.GetTypeDefinition(), m_Person.m_FeedbackAnim);
    if (m_Person.m_FeedbackIsTimed && m_Person.m_StateDeadline > 0) {
        // Where the catch-up stands once this phase has used its time.
        const int64_t now = m_Person.m_LastUpdateTime + (int64_t(ms) - m_Person.m_PhaseElapsedTime);
        if (now < m_Person.m_StateDeadline * 1000) {
            if (player)
                player->SetAnimTime(length > 0 ? ms % length : 0);
            return ms;
        }
        m_Person.m_FeedbackAnim = Symbol();
        m_Person.m_StateDeadline = -1;
        m_Person.m_FeedbackIsTimed = false;
        if (player) {
            player->SetAnimTime(player->GetAnimDuration());
            player->m_StateFlags &= ~uint32_t(AnimPlayer3D::FLAG_LOOP);
        }
        return m_Person.m_PhaseLength;
    }
    if (ms < length) {
        if (player)
            player->SetAnimTime(ms);
        return ms;
    }
    if (m_Person.m_FeedbackAnim == Symbol(ANIM_SPINCHANGE))
        m_Person.HandleSpinChangeCostume();
    if (player)
        player->SetAnimTime(player->GetAnimDuration());
    m_Person.m_FeedbackAnim = Symbol();
    m_Person.m_StateDeadline = -1;
    m_Person.m_FeedbackIsTimed = true;
    return length;
}

int ZebCatchUp::AbstractExecuteAnimation(int ms, const Symbol& animation)
{
    Model* model = m_Person.GetModel();
    if (!model)
        return ms;
    m_Person.SetAnimation(ZebObject::Animation{animation, false}, false);
    return ZebObject::PoseModelAfter(*model, ms);
}

// ---- Finishing ----

void ZebCatchUp::PostRestoreRealTimeActionState(float seconds)
{
    // A snuggle whose posture change has reached its posture stands idle.
    if (m_Person.m_ZebState == Symbol(ZEB_STATE_CHANGEPOSTURE) && m_Person.m_Posture == m_Person.m_TargetPosture &&
        m_Person.GetZebActionID() == Symbol(ACTION_SNUGGLE))
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
    // The needs for the whole time caught up.
    m_Person.UpdateMotives(CatchUpMilliseconds(seconds));
    // Live again from now.
    m_Person.m_LastUpdateTime = Time::Get().NowUTC() * 1000;
    m_Person.SetAbstractUpdate(false);
    m_Person.MaybeInspireOnLoad();
    // The action set aside, else an idle one.
    const Symbol pending = m_PendingAction;
    const qf::Ref<MapObject> pendingTarget = m_PendingActionTarget;
    m_PendingAction = Symbol();
    m_PendingActionTarget = nullptr;
    if (!pending.IsEmpty() && m_Person.m_ActionQueue.empty()) {
        m_Person.QueueZebActionAtFront(pending, pendingTarget.get(), Tile::NotSet, Symbol(), -1);
        m_Person.BeginZebAction();
    }
    if (m_Person.m_ActionQueue.empty()) {
        m_Person.QueueZebAction(Symbol(ACTION_IDLE), nullptr, Tile::NotSet, Symbol(), -1);
        m_Person.BeginZebAction();
    }
    // Sound, the path-finding footprint (none while out of sight in a bath, a bed or a shower),
    // the model and the busy bar, as a live person has them.
    m_Person.MuteSound(false);
    const bool hidden = m_Person.m_Posture == Symbol(POSTURE_BATH) || m_Person.m_Posture == Symbol(POSTURE_LYING_BED) ||
                        m_Person.m_Posture == Symbol(POSTURE_SHOWER);
    m_Person.ApplyPathfindOccupiedFootprint(!hidden);
    m_Person.ForceUpdateModel();
    m_Person.TryShowBusyBar();
}

// ---- The person's catch-up operations ----

bool ZebObject::RestoreRealTimeActionState(float seconds) { return m_CatchUp->RestoreRealTimeActionState(seconds); }

void ZebObject::PostRestoreRealTimeActionState(float seconds) { m_CatchUp->PostRestoreRealTimeActionState(seconds); }

void ZebObject::UpdateNakedState(const Action* action) { m_CatchUp->UpdateNakedState(action); }

int ZebObject::AbstractExecuteAnimation(int ms, const Symbol& animation)
{
    return m_CatchUp->AbstractExecuteAnimation(ms, animation);
}

} // namespace qf::app
