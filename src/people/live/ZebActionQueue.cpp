// The person's action queue: one running action and, as a rule, one waiting
// action that a new command replaces; queueing, beginning, ending,
// interrupting and cancelling its entries.
#include "people/live/ZebObject.h"

#include "game/IAppEngine.h"
#include "game/Time.h"
#include "people/live/ActionQueueServices.h"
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
    if (!model)
        return;
    if (AnimPlayer3D* player = model->GetAnimPlayer())
        player->m_StateFlags &= ~uint32_t(AnimPlayer3D::FLAG_LOOP);
}

} // namespace

void ZebObject::QueueZebAction(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4, int arg6)
{
    const Action* definition = queue::LookUpAction(action);
    if (!definition)
        return;
    if (queue::HasActionFlag(GetAction(), Action::HiddenAction) && m_ActionQueue.size() >= 2 &&
        queue::IsAction(m_ActionQueue[1]->m_Action, ACTION_WALKTO))
        SetWalkToMarkerVisible(false);
    // The waiting action is replaced.
    if (m_ActionQueue.size() >= 2) {
        m_QueueChanged = true;
        m_ActionQueue.pop_back();
    }
    if (definition->GetID() == Symbol(ACTION_BEEXTINGUISHED)) {
        m_QueueChanged = true;
        m_ActionQueue.clear();
        Interrupt();
    }
    // A walk is abandoned for the new command.
    if (queue::IsAction(GetAction(), ACTION_WALKTO))
        Interrupt();
    std::shared_ptr<ActionData> entry = MakeQueueEntry(definition, arg1, argTile, arg4, arg6);
    if (arg1 && (definition->IsType(Symbol(ACTION_FEAST)) || definition->IsType(Symbol(ACTION_WATCHTV))))
        entry->m_QualityObjectType = arg1->GetType();
    m_ActionQueue.push_back(entry);
    if (int(definition->GetEventTrigger()) != 0 && m_Scene)
        m_Scene->CompleteEvent(definition->GetEventTrigger(), this);
    // The idle action ends and the new one begins in this call.
    if (!definition->HasFlag(Action::Idle) && IsIdle()) {
        SetRuntimeFlag(kRuntimeFlagEndedEarly, true);
        EndZebAction();
    }
}

void ZebObject::QueueZebAction(const Symbol& action, IMapObject* object)
{
    QueueZebAction(action, dynamic_cast<MapObject*>(object), Tile::NotSet, Symbol(), -1);
}

void ZebObject::QueueZebActionAtFront(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                                      int arg6)
{
    const Action* definition = queue::LookUpAction(action);
    if (!definition)
        return;
    std::shared_ptr<ActionData> entry = MakeQueueEntry(definition, arg1, argTile, arg4, arg6);
    // Before the waiting action, so the queue may hold three.
    if (m_ActionQueue.size() < 2)
        m_ActionQueue.push_back(entry);
    else
        m_ActionQueue.insert(m_ActionQueue.begin() + 1, entry);
    if (!definition->HasFlag(Action::Idle) && m_ActionQueue.size() >= 2 &&
        queue::HasActionFlag(GetAction(), Action::Idle)) {
        m_QueueChanged = true;
        m_ActionQueue.erase(m_ActionQueue.begin());
        if (!IsAbstractUpdate())
            BeginZebAction();
    }
}

void ZebObject::InterruptWithAction(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                                    int arg6)
{
    const Action* definition = queue::LookUpAction(action);
    if (!definition)
        return;
    // The current action moves back one place without being ended.
    m_ActionQueue.insert(m_ActionQueue.begin(), MakeQueueEntry(definition, arg1, argTile, arg4, arg6));
    BeginZebAction();
}

void ZebObject::BeginZebAction()
{
    if (m_ActionQueue.empty())
        return;
    // A dog puts down what it carries before anything else.
    const Action* action = GetAction();
    if (m_CarryLock.m_Valid) {
        const bool fetchWithoutFrisbee =
            queue::IsAction(action, ACTION_DOG_FETCH_FRISBEE) &&
            !(m_CarryLock.m_Object && m_CarryLock.m_Object->IsType(Symbol(OBJECT_ABSTRACT_DOG_FRISBEE)));
        if (!queue::HasActionFlag(action, Action::CarrySafe) || fetchWithoutFrisbee) {
            const bool puttingDown = std::any_of(m_ActionQueue.begin(), m_ActionQueue.end(), [](const auto& entry) {
                return entry->m_Action && entry->m_Action->IsType(Symbol(ACTION_DOG_PUTDOWN));
            });
            if (IsType(Symbol(OBJECT_ABSTRACT_DOG)) && !puttingDown) {
                InterruptWithAction(Symbol(ACTION_DOG_PUTDOWN), nullptr, Tile::NotSet, Symbol(), -1);
                return;
            }
        }
    }
    if (GetRuntimeFlag(kRuntimeFlagFailNextAction)) {
        SetRuntimeFlag(kRuntimeFlagFailNextAction, false);
        SetRuntimeFlag(kRuntimeFlagEndedEarly, true);
        EndZebAction();
        return;
    }
    TryShowBusyBar();
    m_CompletedPhaseTime = 0;
    m_PhaseElapsedTime = 0;
    m_QueueChanged = false;
    // Kept alive while it begins: its set-up may change the queue.
    const std::shared_ptr<ActionData> current = m_ActionQueue.front();
    current->BeginAction(this);
}

void ZebObject::EndZebAction()
{
    if (m_ActionQueue.empty())
        return;
    const qf::Ref<ZebObject> self = HoldWhileCallingOut(this);
    const bool endedEarly = GetRuntimeFlag(kRuntimeFlagEndedEarly | kRuntimeFlagInterrupted);
    if (IconLayer* icons = queue::Icons())
        icons->RemoveBusyEffect(this);
    const std::shared_ptr<ActionData> ended = m_ActionQueue.front();
    const Action* action = ended->m_Action;
    if (action && !endedEarly) {
        const Symbol hobby = action->GetLearningHobby();
        if (int(hobby) != 0)
            HandleHobbySkillIncrease(hobby, GetSkillIncreaseFactor());
    }
    MapObject* celebrationTarget = nullptr;
    const Symbol celebration = GetActionCompleteCelebration(endedEarly, celebrationTarget);
    const qf::Ref<MapObject> keptTarget(celebrationTarget);
    const int32_t endedLength = m_ActionLength;
    const bool endedShell = queue::HasActionFlag(action, Action::ShellAction);
    ended->EndAction(this);
    m_ActionLength = 0;
    m_PhaseLoopTimer = 0;
    if (int(celebration) != 0) {
        if (m_Scene)
            m_Scene->AdvertiseEvent(celebration, this, nullptr, 0);
        if (m_Active) {
            if (!IsAbstractUpdate())
                if (IAppEngine* engine = IAppEngine::GetCanvas())
                    engine->SaveWhenSafe();
            QueueZebActionAtFront(celebration, keptTarget.get(), Tile::NotSet, Symbol(), -1);
        }
    }
    m_QueueChanged = true;
    if (IsAbstractUpdate()) {
        // The entry stays; the catch-up removes it.
        if (action)
            ended->m_PhaseIndex = action->GetPhaseCount();
        return;
    }
    // The ended entry, wherever the clean-up moved it.
    const auto position = std::find(m_ActionQueue.begin(), m_ActionQueue.end(), ended);
    if (position != m_ActionQueue.end())
        m_ActionQueue.erase(position);
    if (m_ActionQueue.empty() && m_ShellAction && !endedShell) {
        // The shell waits outside the queue while its inner actions run.
        m_ShellElapsedTime += endedLength;
        m_QueueChanged = false;
        m_AbstractPhaseResult = 0;
        m_ActionQueue.insert(m_ActionQueue.begin(), m_ShellAction);
        if (m_ShellAction->m_Arg1)
            SetOccupied(m_ShellAction->m_Arg1.get(), -1, true);
        TryShowBusyBar();
        EndZebPhase(false);
        return;
    }
    if (endedShell) {
        m_ShellAction.reset();
        m_ShellElapsedTime = 0;
        m_ShellActionLength = 0;
    }
    if (m_ActionQueue.empty())
        QueueZebAction(Symbol(ACTION_IDLE), nullptr, Tile::NotSet, Symbol(), -1);
    BeginZebAction();
}

void ZebObject::Interrupt()
{
    if (m_ActionQueue.empty())
        return;
    const qf::Ref<ZebObject> self = HoldWhileCallingOut(this);
    const std::shared_ptr<ActionData> current = m_ActionQueue.front();
    const Action* action = current->m_Action;
    const Symbol phase = current->m_CurrentPhase.GetID();
    if (queue::IsAction(action, ACTION_FEEDINFANT) && phase == Symbol(PHASE_SYNC)) {
        if (ZebObject* infant = current->m_Arg1 ? current->m_Arg1->ToZebObject() : nullptr) {
            int first = -1;
            int last = -1;
            const ActionQueue& feeding = infant->GetActionQueue();
            for (int index = 0; index < int(feeding.size()); ++index) {
                if (!feeding[size_t(index)]->m_Action ||
                    !feeding[size_t(index)]->m_Action->IsType(Symbol(ACTION_INFANTFEEDING)))
                    continue;
                if (first < 0)
                    first = index;
                last = index;
            }
            if (first == last && first < 1)
                infant->Interrupt();
            else
                infant->RemoveQueuedAction(last);
        }
        FailZebPhase(false);
        // The interrupt was the feeding's: once its failure has ended it, the
        // action that began next is not interrupted in turn.
        if (m_ActionQueue.empty() || m_ActionQueue.front() != current)
            return;
    }
    SetRuntimeFlag(kRuntimeFlagInterrupted, true);
    if (phase == Symbol(PHASE_SUPPORTANIM) && m_SupportController) {
        m_SupportController->Interrupt();
        return;
    }
    if (phase == Symbol(PHASE_LOOPANIM)) {
        // The loop plays its end stage at its next stage end.
        m_LoopAnim.m_EndRequested = true;
        return;
    }
    if (!queue::HasActionFlag(action, Action::SoftInterupt) && current->m_CurrentPhase.IsInterruptable()) {
        ZebObject* partner = current->m_Arg1 ? current->m_Arg1->ToZebObject() : nullptr;
        if (queue::HasActionFlag(action, Action::Zeb) && !queue::HasActionFlag(action, Action::NoResponse) && partner &&
            !partner->GetRuntimeFlag(kRuntimeFlagInterrupted))
            partner->Interrupt();
        if (m_ZebState == Symbol(ZEB_STATE_SUPPORT) && m_SupportController)
            m_SupportController->Interrupt();
        if (queue::IsAction(action, ACTION_MOPUP))
            return;
        // A walk stops itself on the interrupted flag.
        if (phase == Symbol(PHASE_WALK) || phase == Symbol(PHASE_WALK_TO))
            SetWalkToMarkerVisible(false);
        else
            FailZebPhase(true);
        return;
    }
    if (phase == Symbol(PHASE_WALK)) {
        FailZebPhase(true);
        return;
    }
    // The current animation ends after its cycle.
    if (Model* model = GetModel()) {
        LetAnimationEndItsCycle(model);
        LetAnimationEndItsCycle(model->GetSupportModel());
    }
    m_FeedbackIsTimed = false;
}

void ZebObject::ActuallyInterruptImmediately(int depth)
{
    ZebObject* person = this;
    qf::Ref<ZebObject> held = HoldWhileCallingOut(person);
    while (depth <= 1) {
        if (person->m_ActionQueue.empty() || !person->m_ActionQueue.front()->m_Action)
            return;
        person->SetRuntimeFlag(kRuntimeFlagEndedEarly, true);
        if (person->m_SupportController) {
            ++depth;
            person = person->m_SupportController.get();
            held = HoldWhileCallingOut(person);
            continue;
        }
        MapObject* target = person->m_ActionQueue.front()->m_Arg1.get();
        ZebObject* partner = target ? target->ToZebObject() : nullptr;
        if (partner && partner->GetZebActionArg1() != person)
            partner->ActuallyInterruptImmediately(depth + 1);
        person->ReleaseSupportModel();
        person->EndZebAction();
        return;
    }
}

void ZebObject::CancelCurrentActionWith(MapObject* object)
{
    if (!m_ActionQueue.empty() && object && m_ActionQueue.front()->m_Arg1.get() == object)
        ActuallyInterruptImmediately(0);
}

void ZebObject::CancelQueuedActions()
{
    while (m_ActionQueue.size() > 1)
        m_ActionQueue.pop_back();
    m_QueueChanged = true;
}

void ZebObject::CancelQueuedActionsWith(MapObject* object)
{
    if (m_ActionQueue.empty() || !object)
        return;
    if (m_ActionQueue.front()->m_Arg1.get() == object)
        Interrupt();
    if (m_ActionQueue.size() > 1)
        m_ActionQueue.erase(std::remove_if(m_ActionQueue.begin() + 1, m_ActionQueue.end(),
                                           [object](const auto& entry) { return entry->m_Arg1.get() == object; }),
                            m_ActionQueue.end());
}

void ZebObject::ClearActionQueue()
{
    m_QueueChanged = true;
    m_ActionQueue.clear();
    if (m_PostureLock.m_Valid) {
        ReleasePostureObject();
        m_PostureLock = OccupiedLock();
    }
    ReleaseOccupiedObjects();
    m_OccupiedObjects.clear();
    SetRuntimeFlag(kRuntimeFlagInterrupted | kRuntimeFlagEndedEarly | kRuntimeFlagCleared8 | kRuntimeFlagCleared1000,
                   false);
}

void ZebObject::RemoveQueuedAction(int index)
{
    if (index < 0 || index >= int(m_ActionQueue.size()))
        return;
    m_ActionQueue.erase(m_ActionQueue.begin() + index);
    m_QueueChanged = true;
}

void ZebObject::KillAutonomousActions()
{
    if (IsBusy())
        return;
    ZebObject* target = GetZebActionArg1ZebObject();
    if (target && !target->IsBusy())
        target->Interrupt();
    Interrupt();
}

void ZebObject::BeginShellAction()
{
    if (!m_ActionQueue.empty() && queue::HasActionFlag(m_ActionQueue.front()->m_Action, Action::ShellAction))
        m_ShellAction = m_ActionQueue.front();
}

void ZebObject::HandleNoAvailableActions(MapObject* object, bool& alreadyReported)
{
    alreadyReported = false;
    if ((object && object->ToZebObject()) || !m_Active || IsBusy())
        return;
    const int64_t now = Time::Get().NowUTC();
    if (object == m_LastNoActionsReportObject.get() && now - m_LastNoActionsReportTime < kNoActionsReportWindowSeconds) {
        m_LastNoActionsReportTime = now;
        alreadyReported = true;
        return;
    }
    m_LastNoActionsReportObject = object;
    m_LastNoActionsReportTime = now;
    // The person shrugs with the no-actions icon.
    if (m_Posture == Symbol(POSTURE_STANDING))
        InterruptWithAction(Symbol(ACTION_FAIL), nullptr, Tile::NotSet, Symbol("ICON_NOACTIONS"), -1);
}

void ZebObject::ResetNoAvailableActions()
{
    m_LastNoActionsReportObject = nullptr;
}

} // namespace qf::app
