// How the interface talks to a person: the busy bar and the action progress
// panel, the taps on its world icons, finishing or cancelling its action at
// once, and where its censor patch sits.
#include "people/live/ZebUIHooks.h"

#include "people/live/ZebObject.h"

#include "buildmode/IBuildMode.h"
#include "definitions/Action.h"
#include "definitions/Phase.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "people/live/FashionDesignComponent.h"
#include "microedition/m3g/Node.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ActionData.h"
#include "people/live/ZebCatchUp.h"
#include "qf/RefCounted.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/Model.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qf::app {

namespace {

// The censor's scale where no model locator gives one.
constexpr float kUIHooksDefaultCensorScale = 15.0f;
// The budget that runs an action to its end without animation.
constexpr int kUIHooksWholeAction = ZebCatchUp::kMaxPhaseBudgetMS;

IconLayer* UIHooksIcons(const ZebObject& person)
{
    IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    return scene ? scene->GetIconLayer() : nullptr;
}

NotificationDirector* UIHooksDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

// The action's "extra" flag, the action and those it derives from asked in
// order.
bool UIHooksExtraFlag(const Action* action, const char* key)
{
    if (!action)
        return false;
    const serialization::Object extra = action->FindExtraWithKey(key);
    return extra.IsValid() && extra.Get<bool>(key, false);
}

bool UIHooksIsAction(const ZebObject& person, SymbolConstant action)
{
    return person.GetZebActionID() == Symbol(action);
}

// Holds the person while its completion calls out. A person that nobody
// holds yet stays uncounted: letting go of the hold would destroy it.
qf::Ref<ZebObject> UIHooksHold(ZebObject* person)
{
    return person && person->GetRefCount() > 0 ? qf::Ref<ZebObject>(person) : qf::Ref<ZebObject>();
}

// One person whose action the quick completion finishes.
struct UIHooksParticipant {
    ZebObject* m_Person = nullptr;
    qf::Ref<ZebObject> m_Hold;
    Symbol m_Celebration;
    qf::Ref<MapObject> m_CelebrationTarget;
    // Its action ended inside a shell action that goes on.
    bool m_InsideShell = false;
};

void UIHooksAddParticipant(std::vector<UIHooksParticipant>& participants, ZebObject* person)
{
    if (!person)
        return;
    for (const UIHooksParticipant& participant : participants)
        if (participant.m_Person == person)
            return;
    UIHooksParticipant participant;
    participant.m_Person = person;
    participant.m_Hold = UIHooksHold(person);
    participants.push_back(std::move(participant));
}

} // namespace

// ---- Busy bar and progress panel ----

void ZebUIHooks::TryShowBusyBar()
{
    IconLayer* icons = UIHooksIcons(m_Person);
    if (!icons || m_Person.IsAbstractUpdate())
        return;
    const Action* action = m_Person.GetAction();
    // The bar over a person busy with an action that counts, unless the action hides it.
    if (m_Person.DoingSignificantAction() && m_Person.m_Active && m_Person.IsType(Symbol(OBJECT_ABSTRACT_ZEB)) &&
        !UIHooksExtraFlag(action, "suppress_busybar") && !m_Person.GetRuntimeFlag(MapObject::kRuntimeFlagHidden))
        icons->AddBusyEffect(&m_Person);
    // And over a target person, unless the action is an idle one.
    if (action && !action->HasFlag(Action::Idle)) {
        const ZebObject* target = m_Person.GetZebActionArg1ZebObject();
        if (target && target->IsType(Symbol(OBJECT_ABSTRACT_ZEB)) &&
            !target->GetRuntimeFlag(MapObject::kRuntimeFlagHidden))
            icons->AddBusyEffect(target);
    }
}

void ZebUIHooks::DisplayActionProgressPanel()
{
    const ActionData* data = m_Person.GetCurrentActionData();
    if (!data || !data->m_Action)
        return;
    const Action* action = data->m_Action;
    // The leader's panel; a leader that supports someone in turn shows
    // its own, so that two people supporting each other cannot send the
    // tap back and forth for ever.
    if (action->HasFlag(Action::SupportAction)) {
        ZebObject* leader = m_Person.GetZebActionArg1ZebObject();
        if (leader && leader != &m_Person) {
            if (!leader->IsDoingSupportAction() || leader->GetZebActionArg1ZebObject() != &m_Person) {
                leader->DisplayActionProgressPanel();
                return;
            }
        }
    }
    // A hobby's wait icon takes the tap instead.
    if (m_Person.HasHobbyWaitIcon()) {
        WaitIconTapped();
        return;
    }
    // Actions that show no panel.
    if (action->GetID() == Symbol(ACTION_MAKE_CLOTHING_SLOT_MACHINE) ||
        UIHooksExtraFlag(action, "suppress_actionprogresspanel"))
        return;
    // The action shown: the one behind a hidden action, or the shell action that holds the
    // current one, with its own length.
    const ZebObject::ActionQueue& queue = m_Person.m_ActionQueue;
    const Action* shown = action;
    const MapObject* target = data->m_Arg1.get();
    if (action->HasFlag(Action::HiddenAction) && queue.size() >= 2) {
        shown = queue[1]->m_Action;
        target = queue[1]->m_Arg1.get();
    }
    int32_t measure = m_Person.m_ActionLength;
    if (const std::shared_ptr<ActionData>& shell = m_Person.m_ShellAction) {
        shown = shell->m_Action;
        target = nullptr;
        measure = m_Person.m_ShellActionLength;
    }
    // Only an action that takes time and is no idle one shows the panel.
    if (measure <= 0 || !shown || shown->HasFlag(Action::Idle))
        return;
    if (NotificationDirector* director = UIHooksDirector())
        director->AddActionProgressDialog(&m_Person, shown->GetID(), target);
}

// ---- Taps on the person's icons ----

void ZebUIHooks::WaitIconTapped()
{
    const IPlacedObjectScene* placed = m_Person.GetPlacedObjectScene();
    if (placed && placed->IsMinigameActive())
        return;
    IconLayer* icons = UIHooksIcons(m_Person);
    if (icons && icons->GetMapObjectIconState() == IconLayer::kIconsHidden)
        return;
    if (icons)
        icons->RemoveMapObjectEffect(&m_Person);
    const ActionData* data = m_Person.GetCurrentActionData();
    const bool hasPhase = data && data->m_Action;
    // Beginning the mini-game puts the object icons in their second state,
    // which also keeps further wait-icon taps away.
    if (hasPhase && icons && m_Person.GetZebPhase().GetExtra().Get<bool>("begin_minigame", false))
        icons->ToggleMapObjectIcons(int(true));
    if (hasPhase && m_Person.m_ZebState == Symbol(ZEB_STATE_WAIT) &&
        m_Person.GetZebPhaseID() == Symbol(PHASE_CHANGESTATE))
        m_Person.EndZebPhase();
    if (!UIHooksIsAction(m_Person, ACTION_MAKE_CLOTHING_WAIT))
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const Symbol tutorial(STRING_FIRST_FIRST_FASHION_CREATED);
    if (!save || save->IsTutorialDisabled(tutorial))
        return;
    save->DisableTutorial(tutorial);
    MessageBox::CreateMessage(Symbol(STRING_HOBBY_FASHION_DESIGNER), tutorial, Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

bool ZebUIHooks::IsWaitingForTreasureTap() const
{
    return m_Person.IsType(Symbol(OBJECT_ABSTRACT_PET)) &&
           (UIHooksIsAction(m_Person, ACTION_DOG_DIGUPTREASURE) ||
            UIHooksIsAction(m_Person, ACTION_CAT_POUNCETREASURE)) &&
           m_Person.m_ZebState == Symbol(ZEB_STATE_WAIT);
}

void ZebUIHooks::DigUpTreasureIconTapped()
{
    if (!m_Person.IsWaitingForTreasureTap())
        return;
    if (UIHooksIsAction(m_Person, ACTION_DOG_DIGUPTREASURE))
        m_Person.EndZebPhase();
    else
        m_Person.JumpToLabeledPhase(m_Person.GetZebPhase().GetLabel());
}

void ZebUIHooks::FashionDesignIconTapped(int result)
{
    IconLayer* icons = UIHooksIcons(m_Person);
    if (icons)
        icons->RemovePlayerSlotMachineEffect(&m_Person);
    FashionDesignComponent* fashion = m_Person.GetFashionComponent();
    bool done = false;
    if (m_Person.m_ZebState == Symbol(ZEB_STATE_WAIT) && fashion && fashion->OnIconTapped(&m_Person, result, done)) {
        if (done)
            m_Person.EndZebPhase();
        else
            m_Person.JumpToLabeledPhase(Symbol("bad_design"));
        return;
    }
    if (icons && fashion)
        icons->AddPlayerSlotMachineEffect(&m_Person, fashion->GetSpinSpeed());
}

// ---- Finishing the action at once ----

void ZebUIHooks::CancelCurrentActionForUI()
{
    const qf::Ref<ZebObject> hold = UIHooksHold(&m_Person);
    m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, true);
    m_Person.CompleteCurrentActionForUI(false);
    if (ISceneGame* scene = m_Person.GetScene())
        scene->CompleteEvent(Symbol(GOAL_CANCEL_ACTION), &m_Person);
}

void ZebUIHooks::CompleteCurrentActionForUI(bool nested)
{
    ZebObject& self = m_Person;
    const qf::Ref<ZebObject> hold = UIHooksHold(&self);
    const bool cancelled = self.GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly);
    const ZebCatchUp::AbstractUpdateType type =
        cancelled ? ZebCatchUp::kAbstractUpdateCancel : ZebCatchUp::kAbstractUpdateComplete;
    IPlacedObjectScene* placed = self.GetPlacedObjectScene();
    // The alarm of the action completed is not needed any more.
    if (placed)
        placed->CancelActionAlarmFor(&self);
    // A hidden action ahead of the real one runs out first.
    if (self.IsPerformingHiddenAction() && self.m_ActionQueue.size() >= 2) {
        const std::shared_ptr<ActionData> hidden = self.m_ActionQueue.front();
        self.SetAbstractUpdate(true);
        bool stopped = false;
        self.GetCatchUp().AbstractExecuteAction(hidden, kUIHooksWholeAction, stopped, type);
        const auto position = std::find(self.m_ActionQueue.begin(), self.m_ActionQueue.end(), hidden);
        if (position != self.m_ActionQueue.end())
            self.m_ActionQueue.erase(position);
    }
    // A person out of the scene completes only what may run in the background.
    if (!self.m_Active && !ZebObject::IsValidBackgroundAction(self.GetAction()))
        return;
    // The action's effect shows, and the conversation ends.
    self.DisplayActionEffect(cancelled);
    self.ClearConversation();

    // Everyone in the action (the person, the target person and the one the fourth argument
    // names) completes it without animation, with the celebration each would have.
    std::vector<UIHooksParticipant> participants;
    UIHooksAddParticipant(participants, &self);
    ZebObject* target = self.GetZebActionArg1ZebObject();
    UIHooksAddParticipant(participants, target);
    const Symbol arg4 = self.GetZebActionArg4();
    ISceneGame* scene = self.GetScene();
    if (!arg4.IsEmpty() && scene) {
        ZebObject* named = dynamic_cast<ZebObject*>(scene->GetZeb(arg4));
        if (named != target)
            UIHooksAddParticipant(participants, named);
    }
    for (UIHooksParticipant& participant : participants) {
        ZebObject& person = *participant.m_Person;
        person.SetAbstractUpdate(true);
        if (cancelled)
            person.SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, true);
        MapObject* celebrationTarget = nullptr;
        participant.m_Celebration = person.GetActionCompleteCelebration(cancelled, celebrationTarget);
        participant.m_CelebrationTarget = celebrationTarget;
    }

    // Each runs its action to the end at once; one that waits for a partner with time left goes
    // again in the next pass, and a shell action's own end may follow.
    std::vector<ZebObject*> inPlay;
    for (const UIHooksParticipant& participant : participants)
        inPlay.push_back(participant.m_Person);
    for (int pass = 0; pass < ZebObject::kMaxQuickCompletePasses && !inPlay.empty(); ++pass) {
        std::vector<ZebObject*> nextPass;
        for (ZebObject* person : inPlay) {
            if (person->m_ActionQueue.empty())
                continue;
            const std::shared_ptr<ActionData> front = person->m_ActionQueue.front();
            bool stopped = false;
            const int left = person->GetCatchUp().AbstractExecuteAction(front, kUIHooksWholeAction, stopped, type);
            // Stopped with time left: it waits for a partner that this pass
            // may still move on.
            if (stopped && left >= 1) {
                nextPass.push_back(person);
                continue;
            }
            if (!person->m_QueueChanged)
                continue;
            person->EndZebAction();
            if (!person->m_ShellAction)
                continue;
            person->GetCatchUp().AbstractExecuteEndShellAction(
                front, cancelled ? ZebCatchUp::kAbstractUpdateCancel : ZebCatchUp::kAbstractUpdateComplete, 0);
            if (!person->m_ShellAction)
                continue;
            if (person == &self) {
                nextPass.push_back(person);
            } else {
                for (UIHooksParticipant& participant : participants)
                    if (participant.m_Person == person)
                        participant.m_InsideShell = true;
            }
        }
        inPlay = std::move(nextPass);
    }

    // The toddler being fed finishes its own eating at once.
    if (!nested) {
        for (auto participant = participants.begin(); participant != participants.end(); ++participant) {
            ZebObject& person = *participant->m_Person;
            ZebObject::ActionQueue& queue = person.m_ActionQueue;
            const auto food = std::find_if(queue.begin(), queue.end(), [](const std::shared_ptr<ActionData>& entry) {
                return entry && entry->m_Action && entry->m_Action->IsType(Symbol(ACTION_TODDLER_EATFOOD_FLOOR));
            });
            if (food == queue.end())
                continue;
            if (food == queue.begin() && person.m_AbstractPhaseResult == 3)
                break;
            queue.erase(queue.begin(), food);
            queue.front()->m_Arg1 = nullptr;
            const qf::Ref<ZebObject> toddler = participant->m_Hold;
            participants.erase(participant);
            (void)toddler;
            person.CompleteCurrentActionForUI(true);
            break;
        }
    }

    // Loops that are still running end with the action.
    if (!self.m_QueueChanged) {
        for (const UIHooksParticipant& participant : participants) {
            const Action* action = participant.m_Person->GetAction();
            if (action && action->GetPhasePosition(Symbol(PHASE_DOLOOP)) >= 0)
                participant.m_Person->EndZebAction();
        }
    }

    // Each starts live again with the celebration it earned, or an idle action, unless it is
    // inside a shell action; the camera follows the player's person unless build mode holds it.
    const IBuildMode* buildMode = IBuildMode::GetCurrent();
    const bool cameraHeld = buildMode && buildMode->GetState() == IBuildMode::kStateActive;
    for (const UIHooksParticipant& participant : participants) {
        ZebObject& person = *participant.m_Person;
        if (participant.m_InsideShell) {
            person.SetAbstractUpdate(false);
        } else {
            person.m_QueueChanged = true;
            if (!person.m_ActionQueue.empty())
                person.m_ActionQueue.erase(person.m_ActionQueue.begin());
            const Action* next = person.GetAction();
            if (!(next && next->IsType(Symbol(ACTION_ABSTRACT_CELEBRATE)))) {
                person.m_ActionQueue.clear();
                if (!participant.m_Celebration.IsEmpty())
                    person.QueueZebAction(participant.m_Celebration, participant.m_CelebrationTarget.get(),
                                          Tile::NotSet, Symbol(), -1);
                // A celebration that is not defined counts as none.
                if (person.m_ActionQueue.empty())
                    person.QueueZebAction(Symbol(ACTION_IDLE), nullptr, Tile::NotSet, Symbol(), -1);
            }
            person.m_LastUpdateTime = Time::Get().NowUTC() * 1000;
            person.SerializeCurrentActionOnly();
            person.MuteSound(false);
            if (person.m_CarryLock.m_Valid && !person.IsType(Symbol(OBJECT_ABSTRACT_DOG)))
                person.ReleaseCarryObject(Symbol(ANIM_IDLE));
            person.SetAbstractUpdate(false);
            person.BeginZebAction();
        }
        person.TryShowBusyBar();
        person.ForceUpdateModel();
        if (person.IsPlayerZeb() && !cameraHeld && placed)
            placed->SetCameraLookAt(&person);
    }

    // A cancel is saved at once for everyone in it.
    if (cancelled) {
        for (const UIHooksParticipant& participant : participants)
            participant.m_Person->Serialize(true);
    }
}

// ---- Censor ----

Vectormath::Aos::Point3 ZebUIHooks::GetCensorPosition() const
{
    const Model* model = m_Person.GetModel();
    ::m3g::Node* locator = model && !m_Person.IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR))
                               ? model->GetLocator(int32_t(Symbol(USERID_CENSOR_NODE)))
                               : nullptr;
    return locator ? Model::GetLocatorPos(locator, true) : m_Person.GetPos();
}

float ZebUIHooks::GetCensorScale() const
{
    const Model* model = m_Person.GetModel();
    const ::m3g::Node* locator = model && !m_Person.IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR))
                                     ? model->GetLocator(int32_t(Symbol(USERID_CENSOR_NODE)))
                                     : nullptr;
    if (!locator)
        return kUIHooksDefaultCensorScale;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    locator->GetScale(scale);
    return scale[0];
}

// ---- The person's interface hooks ----

void ZebObject::TryShowBusyBar() { m_UIHooks->TryShowBusyBar(); }
void ZebObject::DisplayActionProgressPanel() { m_UIHooks->DisplayActionProgressPanel(); }
void ZebObject::WaitIconTapped() { m_UIHooks->WaitIconTapped(); }
bool ZebObject::IsWaitingForTreasureTap() const { return m_UIHooks->IsWaitingForTreasureTap(); }
void ZebObject::DigUpTreasureIconTapped() { m_UIHooks->DigUpTreasureIconTapped(); }
void ZebObject::FashionDesignIconTapped(int result) { m_UIHooks->FashionDesignIconTapped(result); }
void ZebObject::CompleteCurrentActionForUI(bool nested) { m_UIHooks->CompleteCurrentActionForUI(nested); }
void ZebObject::CancelCurrentActionForUI() { m_UIHooks->CancelCurrentActionForUI(); }
ZebObject::Point3 ZebObject::GetCensorPosition() const { return m_UIHooks->GetCensorPosition(); }
float ZebObject::GetCensorScale() const { return m_UIHooks->GetCensorScale(); }

} // namespace qf::app
