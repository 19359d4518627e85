// The person's action queue: one running action and, as a rule, one waiting
// action that a new command replaces; queueing, beginning, ending,
// interrupting and cancelling its entries.
#include "people/live/ZebActionQueue.h"

#include "people/live/ZebObject.h"

#include "game/IAppEngine.h"
#include "game/Time.h"
#include "people/live/ActionQueueServices.h"
#include "people/live/ZebLoopAnimations.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <memory>

namespace qf::app {

namespace {

// A report of no available actions on the same object is not repeated
// within this many seconds.
constexpr int64_t kNoActionsReportWindowSeconds = 10;

// Builds the entry without queueing it; each caller picks the place where it goes. It is shared,
// so code that begins or ends an entry can hold on to it after the queue has dropped it.
std::shared_ptr<ActionData> MakeQueueEntry(const Action* action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                                      int arg6)
{
    auto entry = std::make_shared<ActionData>(action);
    entry->m_Arg1 = arg1;
    entry->m_ArgTile = argTile;
    entry->m_Arg4 = arg4;
    entry->m_Arg6 = arg6;
    return entry;
}

// Holds the person while the queue calls out, in case the last reference to
// it goes meanwhile. A person that nobody holds yet (one still being made)
// stays uncounted: letting go of the hold would destroy it.
qf::Ref<ZebObject> HoldWhileCallingOut(ZebObject* person)
{
    return person->GetRefCount() > 0 ? qf::Ref<ZebObject>(person) : qf::Ref<ZebObject>();
}

// Lets the model's current animation end after its cycle instead of looping.
void LetAnimationEndItsCycle(Model* model)
{
    // Null is accepted because Interrupt also passes the support model, which may be absent.
    if (!model)
        return;
    if (AnimPlayer3D* player = model->GetAnimPlayer())
        player->m_StateFlags &= ~uint32_t(AnimPlayer3D::FLAG_LOOP);
}

} // namespace

ZebActionQueue::ZebActionQueue(ZebObject& person) : m_Person(person) {}

ZebActionQueue::~ZebActionQueue() = default;

// The list lives in the person, not in this component, so both see the same entries. Index 0 is
// the running action and the entries after it wait in order.
std::vector<std::shared_ptr<ActionData>>& ZebActionQueue::Queue() const { return m_Person.m_ActionQueue; }

// Queues an action behind the running one. An unknown action returns before anything is touched,
// so the waiting action survives a failed look-up.
void ZebActionQueue::QueueZebAction(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                                    int arg6)
{
    const Action* definition = queue::LookUpAction(action);
    if (!definition)
        return;
    // The waiting walk is about to be dropped by the replacement below, so its marker is hidden
    // while the entry can still be recognised.
    if (queue::HasActionFlag(m_Person.GetAction(), Action::HiddenAction) && Queue().size() >= 2 &&
        queue::IsAction(Queue()[1]->m_Action, ACTION_WALKTO))
        m_Person.SetWalkToMarkerVisible(false);
    // The waiting action is replaced.
    if (Queue().size() >= 2) {
        // Only the last entry goes. A queue of three, as QueueZebActionAtFront can leave, shrinks
        // to two and then takes the new action in third place.
        m_Person.m_QueueChanged = true;
        Queue().pop_back();
    }
    // Being extinguished empties the whole queue, running entry included, so the entry pushed
    // below becomes the front.
    if (definition->GetID() == Symbol(ACTION_BEEXTINGUISHED)) {
        m_Person.m_QueueChanged = true;
        Queue().clear();
        m_Person.Interrupt();
    }
    // A walk is abandoned for the new command.
    if (queue::IsAction(m_Person.GetAction(), ACTION_WALKTO))
        m_Person.Interrupt();
    std::shared_ptr<ActionData> entry = MakeQueueEntry(definition, arg1, argTile, arg4, arg6);
    if (arg1 && (definition->IsType(Symbol(ACTION_FEAST)) || definition->IsType(Symbol(ACTION_WATCHTV))))
        entry->m_QualityObjectType = arg1->GetType();
    Queue().push_back(entry);
    // The scene's event completes when the command is queued, not when the action begins or ends.
    if (int(definition->GetEventTrigger()) != 0 && m_Person.GetScene())
        m_Person.GetScene()->CompleteEvent(definition->GetEventTrigger(), &m_Person);
    // The idle action ends and the new one begins in this call.
    if (!definition->HasFlag(Action::Idle) && m_Person.IsIdle()) {
        // The flag makes EndZebAction treat the idle action as cut short, so it earns no hobby
        // skill. Outside an abstract update, a queue of idle and walk becomes just walk, and the
        // walk begins.
        m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, true);
        m_Person.EndZebAction();
    }
}

void ZebActionQueue::QueueZebAction(const Symbol& action, IMapObject* object)
{
    // An object that is not a MapObject casts to null, and the action is then still queued,
    // without an object.
    m_Person.QueueZebAction(action, dynamic_cast<MapObject*>(object), Tile::NotSet, Symbol(), -1);
}

// Puts the action next in line without replacing the waiting one: running A and waiting B become
// A, new, B. On an empty queue the new entry becomes the front, but it is not begun here.
void ZebActionQueue::QueueZebActionAtFront(const Symbol& action, MapObject* arg1, const Tile& argTile,
                                           const Symbol& arg4, int arg6)
{
    const Action* definition = queue::LookUpAction(action);
    if (!definition)
        return;
    std::shared_ptr<ActionData> entry = MakeQueueEntry(definition, arg1, argTile, arg4, arg6);
    // Before the waiting action, so the queue may hold three.
    if (Queue().size() < 2)
        Queue().push_back(entry);
    else
        Queue().insert(Queue().begin() + 1, entry);
    if (!definition->HasFlag(Action::Idle) && Queue().size() >= 2 &&
        queue::HasActionFlag(m_Person.GetAction(), Action::Idle)) {
        // A running idle action gives way at once. Its entry is erased directly rather than
        // through EndZebAction, so there is no EndAction call, skill or celebration for it. Having
        // two entries guarantees that the new action is the one left in front.
        m_Person.m_QueueChanged = true;
        Queue().erase(Queue().begin());
        // During an abstract update the new front is left in the queue without being begun.
        if (!m_Person.IsAbstractUpdate())
            m_Person.BeginZebAction();
    }
}

void ZebActionQueue::InterruptWithAction(const Symbol& action, MapObject* arg1, const Tile& argTile,
                                         const Symbol& arg4, int arg6)
{
    const Action* definition = queue::LookUpAction(action);
    if (!definition)
        return;
    // The current action moves back one place without being ended.
    Queue().insert(Queue().begin(), MakeQueueEntry(definition, arg1, argTile, arg4, arg6));
    // The new action runs from the front. When it ends, EndZebAction erases it and the displaced
    // action goes through BeginZebAction again: A, B becomes new, A, B and then A, B once more.
    m_Person.BeginZebAction();
}

// Starts the front entry, unless the person must first put something down or the action is marked
// to fail. It does not remove or end an earlier action; callers have arranged the queue before
// this.
void ZebActionQueue::BeginZebAction()
{
    if (Queue().empty())
        return;
    // A dog puts down what it carries before anything else.
    const Action* action = m_Person.GetAction();
    if (m_Person.m_CarryLock.m_Valid) {
        // Fetching a frisbee counts as needing free hands when the carried object is missing or is
        // something other than a frisbee, even if the action is marked as safe to carry through.
        const bool fetchWithoutFrisbee =
            queue::IsAction(action, ACTION_DOG_FETCH_FRISBEE) &&
            !(m_Person.m_CarryLock.m_Object &&
              m_Person.m_CarryLock.m_Object->IsType(Symbol(OBJECT_ABSTRACT_DOG_FRISBEE)));
        if (!queue::HasActionFlag(action, Action::CarrySafe) || fetchWithoutFrisbee) {
            // InterruptWithAction below calls back into this method. Finding the put-down already
            // queued lets that second call go on and begin it; otherwise a put-down not itself
            // marked CarrySafe would keep inserting another.
            const bool puttingDown = std::any_of(Queue().begin(), Queue().end(), [](const auto& entry) {
                return entry->m_Action && entry->m_Action->IsType(Symbol(ACTION_DOG_PUTDOWN));
            });
            if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_DOG)) && !puttingDown) {
                // The action that was to begin stays behind the put-down and gets its turn when
                // that ends. The nested call has already done the beginning, hence the return.
                m_Person.InterruptWithAction(Symbol(ACTION_DOG_PUTDOWN), nullptr, Tile::NotSet, Symbol(), -1);
                return;
            }
        }
    }
    if (m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagFailNextAction)) {
        // The flag serves one action. It is cleared before the end, because EndZebAction can begin
        // the next action, which would otherwise fail in its turn as well.
        m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagFailNextAction, false);
        m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, true);
        m_Person.EndZebAction();
        return;
    }
    m_Person.TryShowBusyBar();
    m_Person.m_CompletedPhaseTime = 0;
    m_Person.m_PhaseElapsedTime = 0;
    // Cleared before the set-up, so a true value found later comes from a change made during or
    // after BeginAction.
    m_Person.m_QueueChanged = false;
    // Kept alive while it begins: its set-up may change the queue.
    const std::shared_ptr<ActionData> current = Queue().front();
    current->BeginAction(&m_Person);
}

// Finishes the front entry in a fixed order: rewards, EndAction, celebration, removal, then the
// next action. What follows removal is either the suspended shell, a waiting entry or a fresh idle
// action.
void ZebActionQueue::EndZebAction()
{
    if (Queue().empty())
        return;
    const qf::Ref<ZebObject> self = HoldWhileCallingOut(&m_Person);
    // Read once before the clean-up, so the hobby skill and the choice of celebration rest on the
    // same answer.
    const bool endedEarly =
        m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly | ZebObject::kRuntimeFlagInterrupted);
    if (IconLayer* icons = queue::Icons(m_Person))
        icons->RemoveBusyEffect(&m_Person);
    // The entry is still needed after EndAction, both to find its place in the queue and to mark
    // its phase, even if the clean-up has already dropped it from the queue.
    const std::shared_ptr<ActionData> ended = Queue().front();
    const Action* action = ended->m_Action;
    if (action && !endedEarly) {
        const Symbol hobby = action->GetLearningHobby();
        if (int(hobby) != 0)
            m_Person.HandleHobbySkillIncrease(hobby, m_Person.GetSkillIncreaseFactor());
    }
    MapObject* celebrationTarget = nullptr;
    const Symbol celebration = m_Person.GetActionCompleteCelebration(endedEarly, celebrationTarget);
    // The target is held across EndAction and the event below, since either may release other
    // references to it before it is handed to the celebration action.
    const qf::Ref<MapObject> keptTarget(celebrationTarget);
    // Saved before the reset to zero below, because a resumed shell adds it to its elapsed time.
    const int32_t endedLength = m_Person.m_ActionLength;
    const bool endedShell = queue::HasActionFlag(action, Action::ShellAction);
    ended->EndAction(&m_Person);
    m_Person.m_ActionLength = 0;
    m_Person.m_PhaseLoopTimer = 0;
    if (int(celebration) != 0) {
        if (m_Person.GetScene())
            m_Person.GetScene()->AdvertiseEvent(celebration, &m_Person, nullptr, 0);
        // The same symbol names both the event and the action. The ended entry is normally still
        // in front here, so the celebration lands at index 1, ahead of any waiting action, and
        // moves to the front once the ended entry is erased.
        if (m_Person.m_Active) {
            if (!m_Person.IsAbstractUpdate())
                if (IAppEngine* engine = IAppEngine::GetCanvas())
                    engine->SaveWhenSafe();
            m_Person.QueueZebActionAtFront(celebration, keptTarget.get(), Tile::NotSet, Symbol(), -1);
        }
    }
    m_Person.m_QueueChanged = true;
    // An abstract update stops here: no erasing, no return to the shell, no idle action and no
    // beginning of the next one.
    if (m_Person.IsAbstractUpdate()) {
        // The entry stays; the catch-up removes it.
        if (action)
            ended->m_PhaseIndex = action->GetPhaseCount();
        return;
    }
    // The ended entry, wherever the clean-up moved it.
    const auto position = std::find(Queue().begin(), Queue().end(), ended);
    // The entry may be gone already, for example if the clean-up cleared the queue; then there is
    // nothing to erase, and whatever is in front is kept.
    if (position != Queue().end())
        Queue().erase(position);
    // The shell returns only when nothing else waits, and not when it is the shell itself that
    // ended. With 40 already elapsed and an inner action of length 15, its elapsed time becomes
    // 55.
    if (Queue().empty() && m_Person.m_ShellAction && !endedShell) {
        // The shell waits outside the queue while its inner actions run.
        m_Person.m_ShellElapsedTime += endedLength;
        m_Person.m_QueueChanged = false;
        m_Person.m_AbstractPhaseResult = 0;
        // The very same entry goes back, with the state it had when it was set aside. It continues
        // through EndZebPhase below, as BeginZebAction would run its set-up from the start.
        Queue().insert(Queue().begin(), m_Person.m_ShellAction);
        if (m_Person.m_ShellAction->m_Arg1)
            m_Person.SetOccupied(m_Person.m_ShellAction->m_Arg1.get(), -1, true);
        m_Person.TryShowBusyBar();
        m_Person.EndZebPhase(false);
        return;
    }
    // Only the end of the shell itself clears this state. After an inner action with others still
    // waiting, the shell is kept for a later return.
    if (endedShell) {
        m_Person.m_ShellAction.reset();
        m_Person.m_ShellElapsedTime = 0;
        m_Person.m_ShellActionLength = 0;
    }
    // An idle action fills an empty queue, so that the begin below has an entry to start.
    if (Queue().empty())
        m_Person.QueueZebAction(Symbol(ACTION_IDLE), nullptr, Tile::NotSet, Symbol(), -1);
    m_Person.BeginZebAction();
}

// Asks the running action to stop. Depending on the phase, it fails the phase now, passes the
// request to a controller, or just leaves a flag and lets the animation run out; the action may
// therefore still be in front on return.
void ZebActionQueue::Interrupt()
{
    if (Queue().empty())
        return;
    const qf::Ref<ZebObject> self = HoldWhileCallingOut(&m_Person);
    const std::shared_ptr<ActionData> current = Queue().front();
    const Action* action = current->m_Action;
    // Copied at the start, so the branches below judge the phase the interrupt arrived in, even if
    // a call in between moves the entry on.
    const Symbol phase = current->m_CurrentPhase.GetID();
    // Stopping a feeding also has to stop the infant's side of it, so the infant's queue is
    // searched for the first and last feeding entry.
    if (queue::IsAction(action, ACTION_FEEDINFANT) && phase == Symbol(PHASE_SYNC)) {
        if (ZebObject* infant = current->m_Arg1 ? current->m_Arg1->ToZebObject() : nullptr) {
            int first = -1;
            int last = -1;
            const ZebObject::ActionQueue& feeding = infant->GetActionQueue();
            for (int index = 0; index < int(feeding.size()); ++index) {
                if (!feeding[size_t(index)]->m_Action ||
                    !feeding[size_t(index)]->m_Action->IsType(Symbol(ACTION_INFANTFEEDING)))
                    continue;
                if (first < 0)
                    first = index;
                last = index;
            }
            // A single feeding at index 0 is running and gets interrupted, as does the infant when
            // none is found. Otherwise only the last one is removed: with feedings at 0 and 2,
            // entry 2 goes and 0 runs on. The removed index is at least 1, so the infant's running
            // entry is not erased this way.
            if (first == last && first < 1)
                infant->Interrupt();
            else
                infant->RemoveQueuedAction(last);
        }
        m_Person.FailZebPhase(false);
        // The interrupt was the feeding's: once its failure has ended it, the
        // action that began next is not interrupted in turn.
        if (Queue().empty() || Queue().front() != current)
            return;
    }
    // EndZebAction includes this flag in its test for an early end, so it must be set before any
    // branch below that may end the action.
    m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted, true);
    if (phase == Symbol(PHASE_SUPPORTANIM) && m_Person.m_SupportController) {
        m_Person.m_SupportController->Interrupt();
        return;
    }
    if (phase == Symbol(PHASE_LOOPANIM)) {
        // The loop plays its end stage at its next stage end.
        m_Person.GetLoopAnimations().GetLoopState().m_EndRequested = true;
        return;
    }
    // The phase is cut off at once only if the action does not ask for a soft interrupt and the
    // phase allows it. Other cases continue with the gentler handling further down.
    if (!queue::HasActionFlag(action, Action::SoftInterupt) && current->m_CurrentPhase.IsInterruptable()) {
        ZebObject* partner = current->m_Arg1 ? current->m_Arg1->ToZebObject() : nullptr;
        // The partner's flag is checked to stop the two from interrupting each other endlessly:
        // this person's flag is already set, so a partner whose action points back here does not
        // call again.
        if (queue::HasActionFlag(action, Action::Zeb) && !queue::HasActionFlag(action, Action::NoResponse) && partner &&
            !partner->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted))
            partner->Interrupt();
        if (m_Person.m_ZebState == Symbol(ZEB_STATE_SUPPORT) && m_Person.m_SupportController)
            m_Person.m_SupportController->Interrupt();
        // Mopping up does not have its phase failed here; the interrupted flag stays set for it.
        if (queue::IsAction(action, ACTION_MOPUP))
            return;
        // A walk stops itself on the interrupted flag.
        if (phase == Symbol(PHASE_WALK) || phase == Symbol(PHASE_WALK_TO))
            m_Person.SetWalkToMarkerVisible(false);
        else
            m_Person.FailZebPhase(true);
        return;
    }
    // Reached by a soft action or a phase that is not interruptable. A plain walk is failed even
    // so, rather than left to an animation's end.
    if (phase == Symbol(PHASE_WALK)) {
        m_Person.FailZebPhase(true);
        return;
    }
    // The current animation ends after its cycle.
    if (Model* model = m_Person.GetModel()) {
        LetAnimationEndItsCycle(model);
        LetAnimationEndItsCycle(model->GetSupportModel());
    }
    m_Person.m_FeedbackIsTimed = false;
}

// Ends the action in this call instead of waiting for a phase or animation. If a support
// controller exists, the work moves to the controller, and its action is ended in place of the
// person's own.
void ZebActionQueue::ActuallyInterruptImmediately(int depth)
{
    ZebObject* person = &m_Person;
    qf::Ref<ZebObject> held = HoldWhileCallingOut(person);
    // Depth limits how far this spreads through controllers and partners. Starting at 0, one
    // further person is reached at 1; a call at 2 does not enter the loop.
    while (depth <= 1) {
        if (person->m_ActionQueue.empty() || !person->m_ActionQueue.front()->m_Action)
            return;
        person->SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, true);
        if (person->m_SupportController) {
            ++depth;
            person = person->m_SupportController.get();
            // The new hold is made before the old one is let go, so the controller is already kept
            // if releasing the previous person destroys it.
            held = HoldWhileCallingOut(person);
            continue;
        }
        MapObject* target = person->m_ActionQueue.front()->m_Arg1.get();
        ZebObject* partner = target ? target->ToZebObject() : nullptr;
        // A partner whose own action points back at this person is left out, which keeps the two
        // from ending each other in turn.
        if (partner && partner->GetZebActionArg1() != person)
            partner->ActuallyInterruptImmediately(depth + 1);
        person->ReleaseSupportModel();
        person->EndZebAction();
        return;
    }
}

void ZebActionQueue::CancelCurrentActionWith(MapObject* object)
{
    // Looks at the running action only; waiting actions with the same object stay queued.
    if (!Queue().empty() && object && Queue().front()->m_Arg1.get() == object)
        m_Person.ActuallyInterruptImmediately(0);
}

void ZebActionQueue::CancelQueuedActions()
{
    // The running entry at index 0 is kept, so a queue of three shrinks to one.
    while (Queue().size() > 1)
        Queue().pop_back();
    m_Person.m_QueueChanged = true;
}

void ZebActionQueue::CancelQueuedActionsWith(MapObject* object)
{
    if (Queue().empty() || !object)
        return;
    // The running action is only asked to stop, and it leaves the queue through its own ending.
    // That can change the queue, so the size is read afresh below.
    if (Queue().front()->m_Arg1.get() == object)
        m_Person.Interrupt();
    // The search starts at index 1, so the front entry is not erased here without being ended.
    if (Queue().size() > 1)
        Queue().erase(std::remove_if(Queue().begin() + 1, Queue().end(),
                                           [object](const auto& entry) { return entry->m_Arg1.get() == object; }),
                            Queue().end());
}

// Drops the entries without ending them or queueing idle, so the queue stays empty until something
// is added. Posture and occupied objects are therefore released here directly.
void ZebActionQueue::ClearActionQueue()
{
    m_Person.m_QueueChanged = true;
    Queue().clear();
    if (m_Person.m_PostureLock.m_Valid) {
        m_Person.ReleasePostureObject();
        m_Person.m_PostureLock = OccupiedLock();
    }
    m_Person.ReleaseOccupiedObjects();
    m_Person.m_OccupiedObjects.clear();
    // Left set, the interrupted and ended-early flags would make EndZebAction count a later action
    // as cut short.
    m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted | ZebObject::kRuntimeFlagEndedEarly |
                                ZebObject::kRuntimeFlagCleared8 | ZebObject::kRuntimeFlagCleared1000,
                            false);
}

void ZebActionQueue::RemoveQueuedAction(int index)
{
    // An index outside the queue is ignored. Index 0 is accepted, and it drops the running entry
    // without ending it or beginning the next.
    if (index < 0 || index >= int(Queue().size()))
        return;
    Queue().erase(Queue().begin() + index);
    m_Person.m_QueueChanged = true;
}

void ZebActionQueue::KillAutonomousActions()
{
    // A busy person is left alone entirely. A busy target is spared too, but that does not stop
    // the person's own interrupt.
    if (m_Person.IsBusy())
        return;
    ZebObject* target = m_Person.GetZebActionArg1ZebObject();
    if (target && !target->IsBusy())
        target->Interrupt();
    m_Person.Interrupt();
}

void ZebActionQueue::BeginShellAction()
{
    // Shares the entry rather than copying it, so it outlives its place in the queue and
    // EndZebAction can put the same one back.
    if (!Queue().empty() && queue::HasActionFlag(Queue().front()->m_Action, Action::ShellAction))
        m_Person.m_ShellAction = Queue().front();
}

void ZebActionQueue::HandleNoAvailableActions(MapObject* object, bool& alreadyReported)
{
    // Set first, so every early return leaves the caller with a definite answer.
    alreadyReported = false;
    if ((object && object->ToZebObject()) || !m_Person.m_Active || m_Person.IsBusy())
        return;
    const int64_t now = Time::Get().NowUTC();
    if (object == m_LastNoActionsReportObject.get() &&
        now - m_LastNoActionsReportTime < kNoActionsReportWindowSeconds) {
        // Each repeat restarts the window. Reports at seconds 100, 108 and 116 count as one, since
        // every gap is 8, though the last comes 16 after the first; a gap of exactly 10 is
        // reported anew.
        m_LastNoActionsReportTime = now;
        alreadyReported = true;
        return;
    }
    // Remembered even when the person is not standing and so does not shrug; a repeat soon after
    // still counts as already reported.
    m_LastNoActionsReportObject = object;
    m_LastNoActionsReportTime = now;
    // The person shrugs with the no-actions icon.
    if (m_Person.m_Posture == Symbol(POSTURE_STANDING))
        m_Person.InterruptWithAction(Symbol(ACTION_FAIL), nullptr, Tile::NotSet, Symbol("ICON_NOACTIONS"), -1);
}

void ZebActionQueue::ResetNoAvailableActions()
{
    // The time is kept, but a non-null object no longer matches, so its next report is treated as
    // new.
    m_LastNoActionsReportObject = nullptr;
}

// ---- The person's action queue operations ----

void ZebObject::QueueZebAction(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4, int arg6)
{
    // The person's methods from here on hold no queue logic of their own. They pass the call to
    // the component, which works on this person's list and flags.
    m_ActionQueueComponent->QueueZebAction(action, arg1, argTile, arg4, arg6);
}

void ZebObject::QueueZebAction(const Symbol& action, IMapObject* object)
{
    m_ActionQueueComponent->QueueZebAction(action, object);
}

void ZebObject::QueueZebAction(const Symbol& action, IMapObject* object, const Symbol& argument, int value)
{
    // Goes through the full overload above, so the same replacement rules apply; an object that is
    // not a MapObject becomes null.
    QueueZebAction(action, dynamic_cast<MapObject*>(object), Tile::NotSet, argument, value);
}

void ZebObject::QueueZebActionAtFront(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                                      int arg6)
{
    m_ActionQueueComponent->QueueZebActionAtFront(action, arg1, argTile, arg4, arg6);
}

void ZebObject::InterruptWithAction(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                                    int arg6)
{
    m_ActionQueueComponent->InterruptWithAction(action, arg1, argTile, arg4, arg6);
}

void ZebObject::BeginZebAction() { m_ActionQueueComponent->BeginZebAction(); }

void ZebObject::EndZebAction() { m_ActionQueueComponent->EndZebAction(); }

void ZebObject::Interrupt() { m_ActionQueueComponent->Interrupt(); }

// Depth counts the links already followed. A fresh request passes 0, as CancelCurrentActionWith
// does.
void ZebObject::ActuallyInterruptImmediately(int depth) { m_ActionQueueComponent->ActuallyInterruptImmediately(depth); }

void ZebObject::CancelCurrentActionWith(MapObject* object) { m_ActionQueueComponent->CancelCurrentActionWith(object); }

void ZebObject::CancelQueuedActions() { m_ActionQueueComponent->CancelQueuedActions(); }

void ZebObject::CancelQueuedActionsWith(MapObject* object) { m_ActionQueueComponent->CancelQueuedActionsWith(object); }

void ZebObject::ClearActionQueue() { m_ActionQueueComponent->ClearActionQueue(); }

void ZebObject::RemoveQueuedAction(int index) { m_ActionQueueComponent->RemoveQueuedAction(index); }

void ZebObject::KillAutonomousActions() { m_ActionQueueComponent->KillAutonomousActions(); }

void ZebObject::BeginShellAction() { m_ActionQueueComponent->BeginShellAction(); }

void ZebObject::HandleNoAvailableActions(MapObject* object, bool& alreadyReported)
{
    m_ActionQueueComponent->HandleNoAvailableActions(object, alreadyReported);
}

void ZebObject::ResetNoAvailableActions() { m_ActionQueueComponent->ResetNoAvailableActions(); }

bool ZebObject::HasNoAvailableActions() const { return m_ActionQueueComponent->HasNoAvailableActions(); }

} // namespace qf::app
