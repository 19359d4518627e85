// The phases that coordinate two people (meeting, waking, waiting for a turn,
// support ends, injected and swapped actions), pass arguments between actions
// and steer the phase sequence itself: loops on the UTC loop timer, labelled
// jumps and the end of the action.
#include "people/live/ZebFlowPhases.h"

#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "qf/math/Saturate.h"
#include "world/live/IPlacedObjectScene.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace qf::app {

namespace {

// Holds a person while a set-up calls out, in case the last reference to it
// goes meanwhile. A person that nobody holds yet stays uncounted: letting go
// of the hold would destroy it.
qf::Ref<ZebObject> FlowHold(ZebObject* person)
{
    return person && person->GetRefCount() > 0 ? qf::Ref<ZebObject>(person) : qf::Ref<ZebObject>();
}

// The front entry when it has a definition.
std::shared_ptr<ActionData> FlowRunningAction(const ZebObject& person)
{
    const ZebObject::ActionQueue& queue = person.GetActionQueue();
    if (queue.empty() || !queue.front() || !queue.front()->m_Action)
        return nullptr;
    return queue.front();
}

ZebObject* FlowTargetPerson(const ZebObject& person)
{
    const ActionData* data = person.GetCurrentActionData();
    return data && data->m_Arg1 ? data->m_Arg1->ToZebObject() : nullptr;
}

ZebObject* FlowNamedPerson(const ZebObject& person, const Symbol& id)
{
    if (id.IsEmpty() || !person.GetScene())
        return nullptr;
    IZebObject* named = person.GetScene()->GetZeb(id);
    return named ? named->ToZebObject() : nullptr;
}

// The target when it is a person, else the person the fourth argument names.
ZebObject* FlowPartner(const ZebObject& person)
{
    const ActionData* data = person.GetCurrentActionData();
    if (!data)
        return nullptr;
    if (ZebObject* target = data->m_Arg1 ? data->m_Arg1->ToZebObject() : nullptr)
        return target;
    return FlowNamedPerson(person, data->m_Arg4);
}

bool FlowActionHasFlag(const ZebObject& person, uint32_t flag)
{
    const Action* action = person.GetAction();
    return action && action->HasFlag(flag);
}

// Where a person stood when a set-up began. Ending another person's phase
// begins that person's next phase at once, which may already have settled
// this one; a phase is ended only while its person still stands there, so
// that no phase is skipped.
struct FlowPhaseMark {
    std::shared_ptr<ActionData> m_Data;
    int32_t m_Index = -1;
};

FlowPhaseMark FlowMark(const ZebObject& person)
{
    FlowPhaseMark mark;
    mark.m_Data = FlowRunningAction(person);
    if (mark.m_Data)
        mark.m_Index = mark.m_Data->m_PhaseIndex;
    return mark;
}

void FlowEndPhaseAt(ZebObject& person, const FlowPhaseMark& mark)
{
    const std::shared_ptr<ActionData> data = FlowRunningAction(person);
    if (data && data == mark.m_Data && data->m_PhaseIndex == mark.m_Index)
        person.EndZebPhase(false);
}

// Ends the first person's phase and then the second's, each only where it
// stood before either ended.
void FlowEndBoth(ZebObject& first, ZebObject& second)
{
    const qf::Ref<ZebObject> heldFirst = FlowHold(&first);
    const qf::Ref<ZebObject> heldSecond = FlowHold(&second);
    const FlowPhaseMark firstMark = FlowMark(first);
    const FlowPhaseMark secondMark = FlowMark(second);
    FlowEndPhaseAt(first, firstMark);
    FlowEndPhaseAt(second, secondMark);
}

// The partner's action names the person: as its target or by the id in its
// fourth argument.
bool FlowPointsAt(const ZebObject& partner, const ZebObject& person)
{
    const ActionData* data = partner.GetCurrentActionData();
    if (!data)
        return false;
    if (data->m_Arg1.get() == &person)
        return true;
    return !data->m_Arg4.IsEmpty() && data->m_Arg4 == person.GetID();
}

// a + b, held at the ends of the 64-bit range (saved times are untrusted).
int64_t FlowSaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// Whole seconds from `since` to `now` as a duration: none when the clock went
// back, at most the int range.
int FlowSecondsSince(int64_t now, int64_t since)
{
    int64_t elapsed = 0;
    if (__builtin_sub_overflow(now, since, &elapsed))
        elapsed = since < 0 ? std::numeric_limits<int64_t>::max() : 0;
    return SaturateToInt32(std::max<int64_t>(elapsed, 0));
}

} // namespace

// ---- Pairs of people ----

void ZebFlowPhases::PerformPhaseSync(const Phase& phase)
{
    ZebObject* const partner = FlowPartner(m_Person);
    const qf::Ref<ZebObject> heldPartner = FlowHold(partner);
    if (!partner) {
        m_Person.FailZebPhase(false);
        return;
    }
    const bool meets = partner->GetZebPhaseID() == Symbol(PHASE_SYNC) && FlowPointsAt(*partner, m_Person) &&
                       partner->GetZebPhase().GetLabel() == phase.GetLabel();
    if (!meets) {
        // The partner's sync phase ends both when it begins.
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_WAIT));
        return;
    }
    if (FlowActionHasFlag(m_Person, Action::SupportAction))
        FlowEndBoth(m_Person, *partner);
    else
        FlowEndBoth(*partner, m_Person);
}

void ZebFlowPhases::PerformPhaseWakeZeb()
{
    ZebObject* const partner = FlowPartner(m_Person);
    const qf::Ref<ZebObject> heldPartner = FlowHold(partner);
    if (!partner) {
        m_Person.FailZebPhase(false);
        return;
    }
    if (FlowActionHasFlag(*partner, Action::SupportAction))
        FlowEndBoth(*partner, m_Person);
    else
        FlowEndBoth(m_Person, *partner);
}

void ZebFlowPhases::PerformPhaseWaitForFacing()
{
    const ZebObject* partner = FlowPartner(m_Person);
    if (!partner) {
        m_Person.FailZebPhase(false);
        return;
    }
    // The wait ends once the partner has turned (ZebUpdateWait).
    if (partner->GetCurrentState() == Symbol(ZEB_STATE_FACING_ANIMATION)) {
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_WAIT));
        return;
    }
    m_Person.EndZebPhase(false);
}

void ZebFlowPhases::PerformPhaseInterrupt()
{
    const FlowPhaseMark own = FlowMark(m_Person);
    ZebObject* const target = FlowTargetPerson(m_Person);
    const qf::Ref<ZebObject> heldTarget = FlowHold(target);
    if (target)
        target->Interrupt();
    FlowEndPhaseAt(m_Person, own);
}

void ZebFlowPhases::PerformPhaseEndSupportAnim()
{
    const FlowPhaseMark own = FlowMark(m_Person);
    ZebObject* const target = FlowTargetPerson(m_Person);
    const qf::Ref<ZebObject> heldTarget = FlowHold(target);
    if (target && target->GetCurrentState() == Symbol(ZEB_STATE_SUPPORT))
        target->EndZebPhase(false);
    // During a catch-up the catch-up settles this phase.
    if (!m_Person.IsAbstractUpdate())
        FlowEndPhaseAt(m_Person, own);
}

void ZebFlowPhases::PerformPhaseInjectAction()
{
    const FlowPhaseMark own = FlowMark(m_Person);
    const ActionData* data = own.m_Data.get();
    const Phase& copy = data ? data->m_CurrentPhase : Phase::DefaultInstance();
    const Symbol inject = copy.GetInjectAction();
    ZebObject* const target = FlowTargetPerson(m_Person);
    const qf::Ref<ZebObject> heldTarget = FlowHold(target);
    if (!inject.IsEmpty() && target) {
        const ZebObject::ActionQueue& queue = target->GetActionQueue();
        const bool alreadyHas = std::any_of(queue.begin(), queue.end(), [&inject](const auto& entry) {
            return entry && entry->m_Action && entry->m_Action->IsType(inject);
        });
        if (!alreadyHas) {
            Symbol arg4;
            int arg6 = -1;
            if (copy.LookupExtra<bool>("copy_arg4", false)) {
                arg4 = data ? data->m_Arg4 : Symbol();
                arg6 = data ? data->m_Arg6 : 0;
            }
            target->QueueZebAction(inject, &m_Person, Tile::NotSet, arg4, arg6);
        }
    }
    FlowEndPhaseAt(m_Person, own);
}

void ZebFlowPhases::PerformPhaseSwapActions()
{
    ActionData* own = m_Person.GetCurrentActionData();
    ZebObject* const target = FlowTargetPerson(m_Person);
    const qf::Ref<ZebObject> heldTarget = FlowHold(target);
    const std::shared_ptr<ActionData> other = target ? FlowRunningAction(*target) : nullptr;
    // Without a target person that runs an action nothing happens; this
    // phase keeps running either way.
    if (!own || !other)
        return;
    std::swap(own->m_Action, other->m_Action);
    std::swap(own->m_PhaseIndex, other->m_PhaseIndex);
    std::swap(own->m_CurrentPhase, other->m_CurrentPhase);
    std::swap(m_Person.m_PhaseLoopTimer, target->m_PhaseLoopTimer);
    std::swap(m_Person.m_PhaseLoopLastTime, target->m_PhaseLoopLastTime);
    target->EndZebPhase(false);
}

// ---- Arguments ----

void ZebFlowPhases::PerformPhaseClearArgs()
{
    if (ActionData* data = m_Person.GetCurrentActionData()) {
        data->m_Arg1 = nullptr;
        data->m_Arg4 = Symbol();
        data->m_ArgTile = Tile::NotSet;
        data->m_ArgIndex = 0;
        data->m_Arg6 = -1;
    }
    m_Person.EndZebPhase(false);
}

void ZebFlowPhases::PerformPhaseSwapArg4()
{
    ActionData* data = m_Person.GetCurrentActionData();
    if (!data) {
        m_Person.EndZebPhase(false);
        return;
    }
    const Symbol previousArg4 = data->m_Arg4;
    const int32_t previousArg6 = data->m_Arg6;
    const qf::Ref<MapObject> previousTarget = data->m_Arg1;
    // The current target is remembered first.
    if (previousTarget) {
        if (const ZebObject* person = previousTarget ? previousTarget->ToZebObject() : nullptr) {
            data->m_Arg4 = person->GetID();
            data->m_Arg6 = 0;
        } else {
            data->m_Arg6 = previousTarget->GetRecord().GetSaveID();
            data->m_Arg4 = Symbol();
        }
    }
    MapObject* next = nullptr;
    if (previousArg6 >= 1 && m_Person.GetScene())
        next = m_Person.GetScene()->FindObjectBySaveID(previousArg6, false);
    if (!next)
        next = FlowNamedPerson(m_Person, previousArg4);
    if (next)
        data->m_Arg1 = next;
    m_Person.EndZebPhase(false);
}

// ---- Jumps and the end of the action ----

void ZebFlowPhases::PerformPhaseJumpIfSeatedConversation(const Phase& phase)
{
    ZebObject* const target = FlowTargetPerson(m_Person);
    const qf::Ref<ZebObject> heldTarget = FlowHold(target);
    if (!target) {
        m_Person.FailZebPhase(false);
        return;
    }
    // Standing beside a seated partner: sit down on the chair in front of it
    // first.
    if (m_Person.m_Posture != Symbol(POSTURE_SITTING_CHAIR) && target->GetPosture() == Symbol(POSTURE_SITTING_CHAIR)) {
        const IPlacedObjectScene* scene = m_Person.GetPlacedObjectScene();
        MapObject* chair =
            scene ? scene->GetObjectAtByType(Symbol(OBJECT_ABSTRACT_CHAIR), target->GetWalkableTilePositionInFront(1),
                                             false)
                  : nullptr;
        if (chair && chair->CanOccupy()) {
            m_Person.InterruptWithAction(Symbol(ACTION_SIT_CHAIR), chair, Tile::NotSet, Symbol(), -1);
            return;
        }
    }
    const std::shared_ptr<ActionData> data = FlowRunningAction(m_Person);
    if (data && m_Person.IsSeatedConversation()) {
        const int count = data->m_Action->GetPhaseCount();
        const int first = data->m_PhaseIndex < 0 ? 0 : std::min(data->m_PhaseIndex, count - 1) + 1;
        for (int index = first; index < count; ++index) {
            if (data->m_Action->GetPhase(index).GetLabel() == phase.GetLabel()) {
                // The phase machine steps forward onto the labelled phase.
                data->m_PhaseIndex = index - 1;
                break;
            }
        }
    }
    m_Person.EndZebPhase(false);
}

void ZebFlowPhases::PerformPhaseEndAction()
{
    // During a catch-up the catch-up ends the action.
    if (m_Person.IsAbstractUpdate()) {
        m_Person.m_QueueChanged = true;
        return;
    }
    m_Person.EndZebAction();
}

// ---- Loops ----

void ZebFlowPhases::PerformPhaseDoLoop(const Phase& phase)
{
    const int64_t now = Time::Get().NowUTC();
    const int32_t loopMS = phase.GetLoopTimer(m_Person.GetActionArgQuality()).GetMilliseconds();
    if (m_Person.m_PhaseLoopTimer == 0 && loopMS != TimeValue::NotSet) {
        m_Person.m_PhaseLoopTimer = FlowSaturatingAdd(loopMS, m_Person.m_LastUpdateTime) / 1000;
        m_Person.m_PhaseLoopLastTime = now;
    }
    m_Person.UpdateMotivesForPhaseDoLoop(
        phase, TimeValue(FlowSecondsSince(now, m_Person.m_PhaseLoopLastTime), Denomination::kSeconds));
    m_Person.m_PhaseLoopLastTime = now;
    m_Person.EndZebPhase(false);
}

void ZebFlowPhases::PerformPhaseEndLoop()
{
    // During a catch-up the catch-up runs the loop.
    if (m_Person.IsAbstractUpdate())
        return;
    const std::shared_ptr<ActionData> data = FlowRunningAction(m_Person);
    if (!data)
        return;
    const int head = data->m_Action->GetPhasePosition(Symbol(PHASE_DOLOOP));
    if (m_Person.m_PhaseLoopTimer > 0 && m_Person.m_PhaseLoopTimer <= Time::Get().NowUTC()) {
        // The loop is over: its time counts as done and the action goes on
        // after the loop.
        m_Person.m_PhaseLoopTimer = 0;
        if (head >= 0) {
            const int32_t loopMS =
                data->m_Action->GetPhase(head).GetLoopTimer(m_Person.GetActionArgQuality()).GetMilliseconds();
            if (loopMS > 0)
                m_Person.m_CompletedPhaseTime = SaturateToInt32(int64_t(m_Person.m_CompletedPhaseTime) + loopMS);
        }
        m_Person.EndZebPhase(false);
        return;
    }
    // The loop goes on from its head. Without a head, or with the end before
    // it, the phase simply ends and the action continues.
    if (head >= 0 && data->m_PhaseIndex > head) {
        data->m_CurrentPhase = Phase(Symbol(PHASE_DOLOOP));
        data->m_PhaseIndex = head - 1;
    }
    m_Person.EndZebPhase(false);
}

} // namespace qf::app
