// One queued action's life for the person that runs it: beginning or
// resuming it, whether it can run now, and finishing it with its rewards,
// reactions, clean-up and lock release.
#include "people/live/ActionData.h"

#include "game/IAppEngine.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ActionQueueServices.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"
#include "toolkit/GameUIEvents.h"
#include "ui/dialogs/MessageBox.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>

namespace qf::app {

namespace {

// The refresh event the game layers take when the hobby being trained
// changes.
constexpr uint8_t kRefreshHobby = 2;

void RefreshHobbyOnGameLayers()
{
    if (GameLayer* layer = GameLayer::GetInstance())
        layer->SendEventToGameLayers(RefreshEvent(kRefreshHobby));
}

// Actions that earn no experience of their own: listening, and the
// creatures' and fishing mini-game actions.
bool EarnsNoExperience(const Action* action, const ZebObject* person)
{
    static const SymbolConstant kIds[] = {ACTION_LISTEN, ACTION_CONVERSATION_LISTEN, ACTION_SEATED_LISTEN,
                                          ACTION_GHOST_CAUGHT, ACTION_GHOST_ESCAPE};
    // These are compared through IsType, while the ids above must be equal to the action's own id.
    static const SymbolConstant kTypes[] = {ACTION_ABSTRACT_GHOST_RUNAROUND, ACTION_BEAFISH, ACTION_BEAFISH_CAUGHT,
                                            ACTION_BEAFISH_TAPPED, ACTION_FISH_WAIT, ACTION_FISH_FAILURE,
                                            ACTION_FISH_SUCCESS, ACTION_DIVE_WAIT};
    for (const SymbolConstant id : kIds)
        if (action->GetID() == Symbol(id))
            return true;
    for (const SymbolConstant type : kTypes)
        if (action->IsType(Symbol(type)))
            return true;
    // The person counts as well as the action: an autonomous actor earns nothing, whatever it has
    // just done.
    return action->IsType(Symbol("ACTION_BEAFISH_ESCAPE")) ||
           action->HasFlag(Action::Idle | Action::SupportAction | Action::Extrinsic) ||
           person->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR));
}

} // namespace

Symbol ActionData::GetActionID() const
{
    return m_Action ? m_Action->GetID() : Symbol();
}

void ActionData::BeginAction(ZebObject* person)
{
    if (!m_Action) {
        // Nothing to run: ended at once, as an action that cannot run.
        person->SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, true);
        // EndAction reads the ended-early flag to tell failure from success, so the flag is raised
        // before the person is told to end the action.
        person->EndZebAction();
        return;
    }
    // Resuming goes straight to the phase and repeats neither the validity check nor the set-up.
    // Index -1 is accepted because the stand-up phase inserted below can leave it there; with
    // three phases, -1 to 2 resume and 3 ends the action.
    if (m_AlreadyBegun) {
        // A restored entry resumes where it stood; an index outside the
        // action resumes nothing.
        if (m_PhaseIndex < -1 || m_PhaseIndex >= m_Action->GetPhaseCount()) {
            person->SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, true);
            person->EndZebAction();
            return;
        }
        // A phase that still has an id is kept as it is. That matters for the inserted stand-up
        // phase, which is not in the action's own list and could not be found again by index.
        if (int(m_CurrentPhase.GetID()) == 0)
            m_CurrentPhase = m_Action->GetPhase(m_PhaseIndex);
        person->BeginZebPhase(m_CurrentPhase);
        return;
    }
    m_AlreadyBegun = true;
    // Clears what the previous action left behind, since EndAction would otherwise count an old
    // interruption against this one. It has to come before the validity check, which may raise the
    // ended-early flag again.
    person->SetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted | ZebObject::kRuntimeFlagEndedEarly |
                               ZebObject::kRuntimeFlagCleared8 | ZebObject::kRuntimeFlagCleared1000,
                           false);
    if (ActionNotValid(person)) {
        person->SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, true);
        if (person->IsPerformingHiddenAction())
            person->SetRuntimeFlag(ZebObject::kRuntimeFlagFailNextAction, true);
        person->EndZebAction();
        return;
    }
    // The target is claimed after the validity check, so an action that cannot run leaves it free
    // for others.
    if (MapObject* target = m_Arg1.get()) {
        person->SetOccupied(target, -1, true);
        if (ZebObject* partner = target ? target->ToZebObject() : nullptr; partner && m_Action->HasFlag(Action::Zeb))
            person->SetConversation(person, partner);
    }
    // A fresh entry goes from -1 to 0, while an index set beforehand, say 2, is kept and the
    // action starts at that phase.
    m_PhaseIndex = std::max(m_PhaseIndex, 0);
    // Also loads m_CurrentPhase, which the test for a walk below depends on.
    SkipConditionalPhases(person);
    // Seated on another object, the person stands up first; the walk follows.
    const OccupiedLock& posture = person->GetPostureLock();
    if (posture.m_Valid && posture.m_Object != m_Arg1.get() && m_CurrentPhase.GetID() == Symbol(PHASE_WALK) &&
        person->GetPosture() != Symbol(POSTURE_STANDING)) {
        m_CurrentPhase = Phase(Symbol(PHASE_POSTURE_STANDING));
        // Steps back so that the walk is still the next phase: with the walk at index 0 the index
        // becomes -1, and one step on from there is the walk again.
        --m_PhaseIndex;
    }
    BeginActionSpecificSetup(person);
    // The set-up may have ended this action already.
    if (person->GetCurrentActionData() != this)
        return;
    if (person->IsHobbyTraining()) {
        // A hobby already being trained is left alone. The one chosen here is taken back by
        // EndAction if the action fails before any progress is made.
        if (ZebRecord* record = person->GetZebRecord(); record && !record->GetCurrentHobby().IsValid()) {
            record->SetCurrentHobby(m_Action->GetLearningHobby());
            RefreshHobbyOnGameLayers();
        }
    }
    if (IconLayer* icons = queue::Icons(*person))
        icons->HideObjectActionEffects(m_Action->GetID());
    // The catch-up begins the phases itself.
    if (person->IsAbstractUpdate())
        return;
    person->BeginZebPhase(m_CurrentPhase);
    if (person->DoingSignificantAction() && !m_Action->HasFlag(Action::Idle)) {
        if (IAppEngine* engine = IAppEngine::GetCanvas())
            engine->SaveWhenSafe();
        if (person->IsPlayerZeb() && !person->IsPerformingHiddenAction() && person->GetScene())
            person->GetScene()->MakeActiveZebPlayer();
    }
}

void ActionData::EndAction(ZebObject* person)
{
    // Read before the flags are cleared just below; the rest of the method goes by this copy.
    const bool failed =
        person->GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly | ZebObject::kRuntimeFlagInterrupted);
    person->SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly | ZebObject::kRuntimeFlagCleared8, false);
    person->m_AbstractPhaseResult = 3;
    ZebRecord* record = person->GetZebRecord();
    // Taken before the clean-up, which can empty m_Arg1 (the fish action does), so m_Arg1 is
    // tested afresh after it.
    ZebObject* partner = m_Arg1 ? m_Arg1->ToZebObject() : nullptr;
    if (!failed) {
        if (m_Action && !EarnsNoExperience(m_Action, person)) {
            const int xp = m_Action->GetXP(person, m_Arg1.get());
            if (xp > 0) {
                const CString id = GetActionID().ToCString();
                // Widens the id character by character, which is enough for plain ASCII text.
                const std::wstring reason(id.c_str(), id.c_str() + id.length());
                person->AdjustXP(xp, &reason);
            }
        }
        if (record)
            record->UpdateOnActionEnd(GetActionID(), person, partner);
        // An inactive person still gets a response when the target is a person; an object responds
        // to an active person alone.
        if (m_Arg1 && (person->IsActive() || partner)) {
            m_Arg1->RespondToAction(GetActionID(), person);
            if (m_Action && m_Action->HasFlag(Action::Zeb))
                person->ClearConversation();
        }
        EndActionSpecificCleanup(person, false);
        EndActionSpecificCleanupOnSuccess(person);
    } else if (person->IsHobbyTraining()) {
        if (record) {
            const Hobby hobby = record->GetCurrentHobby();
            // Undoes the choice made in BeginAction when nothing was learned: level 0 with
            // progress 0 drops the hobby, while level 0 with progress 0.2 keeps it.
            if (hobby.IsValid() && hobby.GetCurrentLevel() == 0 && hobby.GetProgress() == 0.0f)
                record->SetCurrentHobby(Symbol());
        }
        RefreshHobbyOnGameLayers();
        EndActionSpecificCleanup(person, true);
        EndActionSpecificCleanupOnFailure(person);
    } else {
        EndActionSpecificCleanup(person, true);
        EndActionSpecificCleanupOnFailure(person);
    }
    // On the stairs only the stairs are let go after a success.
    if (m_Arg1 && m_Arg1->IsType(Symbol(OBJECT_ABSTRACT_STAIRS)) && !failed)
        person->ReleaseOccupiedObject(m_Arg1.get());
    else
        person->ReleaseOccupiedObjects();
    // Comes after the clean-up because the planting reward still asks whether the outfit was
    // changed.
    if (record)
        record->ClearOutfitChanged();
    if (m_Arg1) {
        m_Arg1->SetRuntimeFlag(ZebObject::kRuntimeFlagTargetHighlight, false);
        m_Arg1->UpdateTint();
        // A partner still in the support animation is let out of it, after a success and a failure
        // alike.
        if (partner && partner->GetZebPhaseID() == Symbol(PHASE_SUPPORTANIM))
            partner->EndZebPhase();
    }
}

bool ActionData::ActionNotValid(ZebObject* person)
{
    if (!m_Action)
        return true;
    const Symbol id = m_Action->GetID();
    MapObject* target = m_Arg1.get();
    const bool repair = id == Symbol(ACTION_REPAIR);
    // A broken object refuses everything but its repair and walking to it.
    if (target && target->HasObjectFlag(ObjectType::GetsBroken) && target->IsBroken() && !repair &&
        id != Symbol(ACTION_WALKTO))
        return true;
    // The reverse of the test above: a repair needs something broken. Without a target neither
    // test applies.
    if (repair && target && (!target->IsBroken() || target->IsOccupiedByBuildMode()))
        return true;
    if (!repair && target && target->IsOccupiedByBuildMode())
        return true;
    if (id == Symbol(ACTION_FAIL) && person->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR)))
        return true;
    if (m_Action->HasFlag(Action::DisabledInBuildMode) && queue::InBuildMode(*person))
        return true;
    if (id == Symbol(ACTION_GOFORDRIVE)) {
        // The answer is a reason symbol, and the empty one means that the person may leave.
        const Symbol reason = person->CanLeaveScene();
        if (int(reason) != 0) {
            // An active person tells the player why.
            if (person->IsActive())
                MessageBox::CreateMessage(Symbol(STRING_ZEB_CANNOTLEAVE), reason, Symbol());
            return true;
        }
    }
    return m_Action->IsType(Symbol(ACTION_ABSTRACT_CELEBRATE)) && person->IsInPool();
}

void ActionData::SkipConditionalPhases(ZebObject* person)
{
    if (!m_Action)
        return;
    m_CurrentPhase = m_Action->GetPhase(m_PhaseIndex);
    while (m_PhaseIndex < m_Action->GetPhaseCount()) {
        // A phase without a "conditional" entry yields the empty symbol and ends the search. If
        // phases 0 and 1 fail their conditions and phase 2 has none, the index stops at 2; if they
        // all fail, it ends equal to the phase count.
        const Symbol condition = m_CurrentPhase.LookupExtra<Symbol>("conditional", Symbol());
        if (int(condition) == 0 || person->IsPhaseConditionalSatisfied(condition))
            break;
        ++m_PhaseIndex;
        m_CurrentPhase = m_Action->GetPhase(m_PhaseIndex);
    }
}

void ActionData::MoveInZebs(ZebObject* a, ZebObject* b, const Symbol& house)
{
    ZebRecord* first = a ? a->GetZebRecord() : nullptr;
    ZebRecord* second = b ? b->GetZebRecord() : nullptr;
    if (!first || !second)
        return;
    // The order settles nothing when both already live in `house`, as the second gets the home it
    // has. When neither does, no home changes.
    if (first->GetHome() == house)
        second->SetHome(first->GetHome());
    else if (second->GetHome() == house)
        first->SetHome(second->GetHome());
}

} // namespace qf::app
