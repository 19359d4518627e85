// The phase machine of a person's current action: beginning, ending and
// failing phases, label jumps, injected phases, the loop head and its
// switches, wait phases, the clean-up a phase kind needs when it ends, and
// the person-state transition with each state's exit and entry.
#include "people/live/ZebPhaseMachine.h"

#include "people/live/ZebObject.h"

#include "microedition/m3g/Node.h"
#include "qf/math/Saturate.h"

#include "data/DigReward.h"
#include "definitions/Action.h"
#include "definitions/ActionRelationshipEffect.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "people/live/FashionDesignComponent.h"
#include "house/live/House.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/PathfindComponent.h"
#include "people/live/PhaseTimings.h"
#include "people/live/PostureData.h"
#include "people/live/ZebLoopAnimations.h"
#include "qf/LogBuffer.h"
#include "savegame/CareerFactory.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/Moodgem.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace qf::app {

namespace {

// Set while a phase fails, so that two partners failing each other stop.
constexpr uint32_t kFailing = ZebObject::kRuntimeFlagEndedEarly;
constexpr uint32_t kAnimLoops = MapObject::kRuntimeFlagLoop;
constexpr uint32_t kHidden = MapObject::kRuntimeFlagHidden;
constexpr uint32_t kTargeted = ZebObject::kRuntimeFlagTargetHighlight;
// A stairs tile counts the people on it in three bits.
constexpr uint32_t kStairsCountShift = 12;
constexpr uint32_t kStairsCountMask = 0x7u << kStairsCountShift;
// A tile inside the house (rooms are looked up only for those).
constexpr uint32_t kAttributeIndoors = 0x2;
// Failures since the last update beyond which the special cases are skipped.
constexpr int kMaxFailuresPerUpdate = 10;
// Added to a wait phase's wait when it includes the time-out.
constexpr int64_t kWaitTimeOutMS = 600000;
// The scene state in which a return from a drive does not change scene.
constexpr int32_t kSceneStateNoDriveReturn = 7;
// The object flag of a person that is the target of a random animation.
constexpr uint32_t kObjectFlagRandomAnimTarget = 0x200;

// What a person does shows in the log phase by phase, with the level of the
// need a phase serves (control can pass to another person while an action
// runs, so every person's phases show); a catch-up, which runs hours of
// phases at once, stays out of it.
void LogPhase(const ZebObject& person, const char* verb, const Phase& phase, const Action& action)
{
    if (person.IsAbstractUpdate())
        return;
    std::ostream& line = log::info.GetStream();
    line << "ZebObject: " << person.GetID().c_str() << " " << verb << " " << phase.GetID().c_str() << " of "
         << action.GetID().c_str();
    const Symbol motive = phase.GetMotive();
    if (const ZebRecord* record = person.GetZebRecord(); record && !motive.IsEmpty())
        line << " with " << motive.c_str() << " at " << record->GetMotiveLevel(motive);
    line << "\n";
}

// The front entry when it has a definition; the person then has a current
// action.
std::shared_ptr<ActionData> RunningAction(const ZebObject& person)
{
    const ZebObject::ActionQueue& queue = person.GetActionQueue();
    if (queue.empty() || !queue.front() || !queue.front()->m_Action)
        return nullptr;
    return queue.front();
}

bool IsStillCurrent(const ZebObject& person, const std::shared_ptr<ActionData>& data)
{
    const ZebObject::ActionQueue& queue = person.GetActionQueue();
    return !queue.empty() && queue.front() == data;
}

ZebObject* TargetPerson(const ZebObject& person)
{
    ActionData* data = person.GetCurrentActionData();
    return data && data->m_Arg1 ? data->m_Arg1->ToZebObject() : nullptr;
}

// The other person of a partner action: its target when that is a person,
// else the person its fourth argument names.
ZebObject* Partner(const ZebObject& person)
{
    ActionData* data = person.GetCurrentActionData();
    if (!data)
        return nullptr;
    if (ZebObject* target = data->m_Arg1 ? data->m_Arg1->ToZebObject() : nullptr)
        return target;
    if (data->m_Arg4.IsEmpty() || !person.GetScene())
        return nullptr;
    return dynamic_cast<ZebObject*>(person.GetScene()->GetZeb(data->m_Arg4));
}

IconLayer* Icons()
{
    GameLayer* layer = GameLayer::GetInstance();
    return layer ? layer->GetIconLayer() : nullptr;
}

HUDLayer* Hud()
{
    GameLayer* layer = GameLayer::GetInstance();
    return layer ? layer->GetHUDLayer() : nullptr;
}

TownMapIconLayer* TownIcons()
{
    GameLayer* layer = GameLayer::GetInstance();
    return layer ? layer->GetTownMapIconLayer() : nullptr;
}

bool IsTownMapShown(const ZebObject& person)
{
    const IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    return scene && scene->IsTownMapView();
}

bool IsNotificationShown()
{
    IGameApplication* application = GetApplication();
    if (!application || !application->GetNotificationDirector())
        return false;
    return application->GetNotificationDirector()->IsDisplayingNotification();
}

void ShowFailureBox(const Symbol& title, const Symbol& text)
{
    MessageBox::CreateMessage(title, text, Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

bool IsPetTreasureAction(const Symbol& id)
{
    return id == Symbol(ACTION_DOG_DIGUPTREASURE) || id == Symbol(ACTION_CAT_POUNCETREASURE);
}

// Ends the failed action, or, while actions run without animation, leaves
// that to the abstract runner.
void EndFailedAction(ZebObject& person, const std::shared_ptr<ActionData>& data)
{
    if (person.IsAbstractUpdate()) {
        person.m_QueueChanged = true;
        return;
    }
    if (IsStillCurrent(person, data))
        person.EndZebAction();
}

// The failure of the current phase; `specialCases` false skips the
// absorbing special cases (resume, ignore, label jump).
void FailPhase(ZebObject& person, bool quiet, bool specialCases)
{
    const std::shared_ptr<ActionData> data = RunningAction(person);
    if (!data)
        return;

    // The eleventh failure since the last update takes the normal path.
    if (++person.m_FailuresThisFrame > kMaxFailuresPerUpdate)
        person.m_FailuresThisFrame = 0;
    else if (specialCases && person.GetPhaseMachine().FailZebPhaseSpecialCases())
        return;

    // The person fails from here on; a catch-up reads the phase as failed.
    person.SetRuntimeFlag(kFailing);
    person.m_AbstractPhaseResult = 2;
    Symbol icon;
    const Action* action = data->m_Action;
    const Symbol actionId = action->GetID();
    const Phase failing = data->m_CurrentPhase;
    const Symbol phaseId = failing.GetID();
    const qf::Ref<MapObject> target = data->m_Arg1;
    if (!person.IsAbstractUpdate())
        log::info.GetStream() << "ZebObject: " << person.GetID().c_str() << " fails " << phaseId.c_str() << " of "
                              << actionId.c_str() << (quiet ? " quietly" : "") << "\n";

    // The partner fails too, unless it is already failing.
    const qf::Ref<ZebObject> partner = Partner(person);
    if (partner) {
        if (!partner->GetRuntimeFlag(kFailing)) {
            partner->SetRuntimeFlag(kFailing);
            partner->FailZebPhase(quiet);
        }
    } else if (target) {
        if (!action->IsType(Symbol("ACTION_ABSTRACT_USE_EXTINGUISHER")))
            target->StopSound();
        target->SetPlantPersistence(Symbol(), nullptr);
        target->UnsetRuntimeFlag(kTargeted);
        target->UpdateTint();
    }

    // A looping sound stops with the failure.
    person.m_LoopingSound = Symbol();
    person.StopSoundIfLooping();

    // By the kind of the failing phase.
    switch (int(phaseId)) {
    case PHASE_BINCHECK:
    case PHASE_USE_STAIRS:
    case PHASE_FINDOBJECT:
    case PHASE_FINDZEB:
    case PHASE_FINDSITOBJECTTV:
    case PHASE_USECONSUMABLE:
    case PHASE_FINDDANCEFLOORRADIO:
    case PHASE_FINDDUNKSPOT:
    case PHASE_POSTURE_SITTING_CHAIR:
        icon = Symbol(ICON_FOOTPRINTS);
        break;
    case PHASE_FINDSEAT:
    case PHASE_FINDSITFLOORTV:
        icon = Symbol(ICON_CHAIR);
        break;
    case PHASE_CHECKHAPPY:
        icon = Symbol(ICON_HEART);
        break;
    case PHASE_CHECKINVENTORY_OR_PURCHASE:
    case PHASE_CHECKMONEY:
    case PHASE_PAYMONEY:
        icon = Symbol(ICON_MONEY);
        break;
    case PHASE_GARDENING_PLANT:
        if (target)
            target->SetPlantPersistence(Symbol(), nullptr);
        icon = Symbol(ICON_BAG);
        break;
    case PHASE_GETOCCUPIED:
    case PHASE_OPENMAZSHOP:
    case PHASE_REPOSITION_CHECK:
    case PHASE_WALK:
    case PHASE_WALK_TO: {
        if (target) {
            target->UnsetRuntimeFlag(kTargeted);
            target->UpdateTint();
        }
        // The explanation of a failed walk is shown once per save game.
        const Symbol tutorial(STRING_ACTIONFAIL_WALKTO);
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        if (!person.IsIdle() && !person.GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted) && save &&
            !save->IsTutorialDisabled(tutorial)) {
            ShowFailureBox(Symbol(STRING_ACTIONFAILED), tutorial);
            save->DisableTutorial(tutorial);
        }
        icon = Symbol(ICON_FOOTPRINTS);
        break;
    }
    case PHASE_FINDADULT: {
        Symbol text(STRING_MSG_ADULT_REQUIRED);
        if (actionId == Symbol(ACTION_TODDLER_READ_BOOK) || actionId == Symbol(ACTION_PLAY_SWING)) {
            const bool holdsTarget =
                target && (person.HasOccupied(target.get()) ||
                           (person.m_PostureLock.m_Valid && person.m_PostureLock.m_Object == target.get()));
            if (!holdsTarget)
                text = Symbol(STRING_ACTIONFAIL_WALKTO);
        }
        ShowFailureBox(Symbol(STRING_ACTIONFAILED), text);
        break;
    }
    case PHASE_SINGLEANIM:
        if (actionId == Symbol(ACTION_PUSH_SWING) || actionId == Symbol(ACTION_PLAY_IN_SANDPIT)) {
            if (const qf::Ref<ZebObject> other = target ? target->ToZebObject() : nullptr)
                other->FailZebPhase(quiet);
        }
        break;
    case PHASE_LOOPANIM:
        // The loop plays its end stage and ends the phase itself.
        person.GetLoopAnimations().GetLoopState().m_EndRequested = true;
        return;
    case PHASE_WASH:
        if (actionId == Symbol(ACTION_HAVESHOWER)) {
            // The shower animation plays out: the playing clip stops looping,
            // not only the next one started.
            person.UnsetRuntimeFlag(kAnimLoops);
            if (Model* model = person.GetModel()) {
                if (AnimPlayer3D* player = model->GetAnimPlayer())
                    player->m_StateFlags &= ~uint32_t(AnimPlayer3D::FLAG_LOOP);
            }
            person.m_FeedbackAnimLoops = false;
        } else {
            person.EndZebPhase(false);
        }
        return;
    default:
        break;
    }

    // The phase's own failure message.
    const Symbol failText = failing.LookupExtra<Symbol>("fail_msg_text", Symbol());
    if (!failText.IsEmpty()) {
        Symbol title = failing.LookupExtra<Symbol>("fail_msg_title", Symbol());
        if (title.IsEmpty())
            title = action->GetDescription();
        if (title.IsEmpty())
            title = Symbol(STRING_ACTIONFAILED);
        ShowFailureBox(title, failText);
    }

    // A toddler's bath the adult cannot reach says so, and the toddler's bath fails with it.
    if (actionId == Symbol(ACTION_GIVE_TODDLER_BATH) &&
        (phaseId == Symbol(PHASE_WALK_TO) || phaseId == Symbol(PHASE_FINDWALKTOSPOT))) {
        ShowFailureBox(Symbol(STRING_ACTIONFAILED), Symbol(STRING_ADULT_BATHTUB));
        icon = Symbol(ICON_FOOTPRINTS);
        const qf::Ref<ZebObject> toddler = target ? target->ToZebObject() : nullptr;
        if (toddler && toddler->GetAction() && toddler->GetAction()->IsType(Symbol(ACTION_TODDLER_HAVEBATH)))
            toddler->FailZebPhase(false);
    }

    // The pet's treasure icon goes.
    if (IsPetTreasureAction(actionId)) {
        if (IconLayer* icons = Icons())
            icons->RemovePetActionIcon(&person);
    }

    person.SetWalkToMarkerVisible(false);

    // The waiting action fails as soon as it begins: it needed what the
    // hidden action failed to do. An idle needs nothing done for what waits
    // behind it; ending it only gives way.
    if (action->HasFlag(Action::HiddenAction) && !action->HasFlag(Action::Idle) &&
        person.GetActionQueue().size() >= 2)
        person.SetRuntimeFlag(ZebObject::kRuntimeFlagFailNextAction);

    // A pool too dirty to stay in: the person leaves it instead of reacting.
    if (person.PoolIsTooDirty() && actionId != Symbol(ACTION_FAIL_AND_LEAVE_POOL)) {
        person.QueueZebAction(Symbol(ACTION_FAIL_AND_LEAVE_POOL), nullptr, Tile::NotSet, Symbol(), -1);
        EndFailedAction(person, data);
        return;
    }

    // The reaction shows the icon over a standing person.
    if (!icon.IsEmpty() && !quiet && !person.IsIdle() && !person.IsType(Symbol(OBJECT_INFANT)) &&
        !person.IsType(Symbol(OBJECT_PEE_CLEANER)) && person.GetPosture() == Symbol(POSTURE_STANDING))
        person.QueueZebAction(Symbol(ACTION_FAIL), nullptr, Tile::NotSet, icon, -1);

    EndFailedAction(person, data);
}

// Ends the phase of a target person that waits in a support action for this
// person, unless it has passed its support animation. With the last-phase
// test, only from this action's last phase.
void ReleaseWaitingSupportPartner(ZebObject& person, bool lastPhaseTest)
{
    const qf::Ref<ZebObject> target = TargetPerson(person);
    if (!target || person.m_PhaseLoopTimer > 0)
        return;
    const std::shared_ptr<ActionData> targetData = RunningAction(*target);
    if (!targetData || !targetData->m_Action->HasFlag(Action::SupportAction))
        return;
    if (targetData->m_PhaseIndex > targetData->m_Action->GetPhasePosition(Symbol(PHASE_SUPPORTANIM)))
        return;
    if (lastPhaseTest) {
        const std::shared_ptr<ActionData> own = RunningAction(person);
        if (!own || own->m_PhaseIndex != own->m_Action->GetPhaseCount() - 1)
            return;
    }
    target->EndZebPhase();
}

// Leaving a club toilet's shower steps forward out of it.
void ShowerExit(ZebObject& person)
{
    const Action* action = person.GetAction();
    if (!action || !action->IsType(Symbol(ACTION_CLUB_USE_TOILET)) ||
        person.m_CurrentAnim != Symbol(ANIM_ENTER_SHOWER))
        return;
    const Vectormath::Aos::Vector3 step =
        Facing::GetFacingOffsetWrong(Vectormath::Aos::Vector3(1.0f, 0.0f, 0.0f), person.GetFacing()) * 32.0f;
    person.Reposition(person.GetPos() + step, person.GetFacing());
}

void EndOfWalk(ZebObject& person, MapObject* target)
{
    person.SetWalkToMarkerVisible(false);
    if (target) {
        ZebWorld* world = person.GetZebWorld();
        if (!IsTownMapShown(person) && world) {
            const Tile own = person.GetTilePosition();
            const Tile other = target->GetTilePosition();
            if ((world->GetAttribute(own) & kAttributeIndoors) && (world->GetAttribute(other) & kAttributeIndoors) &&
                world->GetRoomAt(own) != world->GetRoomAt(other)) {
                MapObject* door = person.GetScene() ? person.GetScene()->FindObjectByParentTypeNearest(
                                                          Symbol(OBJECT_ABSTRACT_DOOR), person.GetPos(), false)
                                                    : nullptr;
                if (door)
                    door->DoorOpen(&person);
            }
        }
        if (person.GetPosture() == Symbol(POSTURE_STANDING))
            person.SetFacingFromInterestPoint(target);
        target->UnsetRuntimeFlag(kTargeted);
        target->UpdateTint();
    }
    person.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
}

void ReturnFromDrive(ZebObject& person)
{
    ZebRecord* record = person.GetZebRecord();
    Symbol location;
    if (record) {
        location = record->GetPreviousLocation();
        record->SetPreviousLocation(Symbol());
    }
    person.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
    if (!record)
        return;

    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    std::shared_ptr<HouseRecord> house = save && !location.IsEmpty() ? save->GetHouseRecord(location) : nullptr;
    if (house) {
        record->SetMapLocation(location);
        const Symbol car = house->GetHouseCar();
        if (!car.IsEmpty()) {
            const ObjectRecord carRecord = house->GetFirstObjectRecord(car);
            serialization::Object state = carRecord.IsValid() ? carRecord.GetState() : serialization::Object();
            if (state.IsValid())
                state.Set<bool>("driving", false);
        }
    } else {
        location = record->GetHome();
        record->SetMapLocation(location);
        house = save && !location.IsEmpty() ? save->GetHouseRecord(location) : nullptr;
    }

    ISceneGame* scene = person.GetScene();
    ZebWorld* world = person.GetZebWorld();
    const IPlacedObjectScene* placed = person.GetPlacedObjectScene();
    if (IsTownMapShown(person)) {
        if (world)
            world->RemoveTownCarWithZebInside(&person);
        if (TownMapIconLayer* icons = TownIcons())
            icons->UpdateTownMapIconZebCounts();
        if (scene && !person.IsAbstractUpdate() && person.IsPlayerZeb() && !IsNotificationShown() &&
            placed->GetSceneState() != kSceneStateNoDriveReturn)
            scene->ChangeSceneWithFade(2, -1, location);
        return;
    }
    if (!world || world->GetHouseID() != location)
        return;
    if (scene) {
        if (person.IsActive())
            scene->UnflagZebForRemoval(&person);
        else
            scene->SpawnZebIfInCurrentScene(&person, 1);
    }
    const Symbol car = house ? house->GetHouseCar() : Symbol();
    if (car.IsEmpty())
        return;
    MapObject* carObject = placed ? placed->FindFirstObjectOfType(car) : nullptr;
    if (carObject)
        carObject->UnsetRuntimeFlag(kHidden);
    else
        world->SpawnCarAtHouse(location);
}

void EnterIdle(ZebObject& person)
{
    const Symbol anim = person.GetAnimationSelection().ChooseIdleAnimation();
    person.SetRuntimeFlag(kAnimLoops);
    person.SetAnimation(ZebObject::Animation{anim, true}, true);
    if (!person.IsPlayerZeb() && person.GetScene())
        person.GetScene()->MakeActiveZebPlayer();
}

void EnterFeedback(ZebObject& person)
{
    const qf::Ref<ZebObject> partner = TargetPerson(person);
    const Phase& phase = person.GetZebPhase();
    if (partner && !phase.GetSupportAnim().IsEmpty() &&
        partner->GetCurrentState() == Symbol(ZEB_STATE_FACING_ANIMATION)) {
        person.InjectPhase(Symbol(PHASE_WAIT_FOR_FACING));
        return;
    }
    const Action* action = person.GetAction();
    IconLayer* icons = Icons();
    if (icons && action && !action->GetIconGroupID().IsEmpty())
        icons->AddSpeech(*action, &person, 3.0f);
    const ActionData* data = person.GetCurrentActionData();
    if (icons && data && person.m_FeedbackAnim == Symbol(ANIM_ACTION_FAILED) && !data->m_Arg4.IsEmpty())
        icons->AddSpeech(data->m_Arg4, &person, 1.5f, 0.0f);

    if (partner && action) {
        const auto react = [&partner](SymbolConstant anim) {
            partner->UnsetRuntimeFlag(kAnimLoops);
            partner->SetAnimation(ZebObject::Animation{Symbol(anim), true}, false);
        };
        switch (int(action->GetID())) {
        case ACTION_EMBRACE:
        case ACTION_KISS:
        case ACTION_SNUGGLE:
        case ACTION_TRYFORBABY: {
            const ActionRelationshipEffect effect = person.GetRelationshipEffect(action->GetID(), partner->GetID());
            if (effect.IsValid() && (effect.GetResponseFlags() & 0xA) != 0) {
                react(ANIM_EMBRACE_REJECT);
                person.m_FeedbackAnim = Symbol(ANIM_EMBRACE_FAIL);
            } else if (action->GetID() == Symbol(ACTION_EMBRACE)) {
                react(ANIM_EMBRACE_ACCEPT);
                person.m_FeedbackAnim = Symbol(ANIM_EMBRACE_SUCCESS);
            } else {
                react(ANIM_KISS);
                person.m_FeedbackAnim = Symbol(ANIM_KISS);
            }
            break;
        }
        case ACTION_SLAP:
            react(ANIM_GETSLAPPED);
            break;
        case ACTION_FART:
            react(ANIM_FART_REACTION);
            break;
        case ACTION_JOYBUZZER:
            react(ANIM_RECIEVE_JOYBUZZ);
            break;
        default:
            break;
        }
    }

    person.SetRuntimeFlag(kAnimLoops, person.m_FeedbackAnimLoops);
    person.m_CurrentAnim = Symbol();
    person.SetAnimation(ZebObject::Animation{person.m_FeedbackAnim, phase.GetMagicBlending()}, false);
}

void EnterWait(ZebObject& person)
{
    Symbol anim = person.GetZebPhase().GetAnim();
    if (anim.IsEmpty())
        anim = PostureData::GetInstance()->GetIdleAnimForPosture(person.GetPosture(), 0);
    if (anim.IsEmpty())
        anim = Symbol(ANIM_IDLE);
    if (person.GetPosture() == Symbol(POSTURE_SITTING_CHAIR))
        anim = Symbol(ANIM_SIT_CHAIR_IDLE);
    person.SetAnimation(ZebObject::Animation{anim, true}, false);

    const Symbol actionId = person.GetZebActionID();
    IconLayer* icons = Icons();
    if (IsPetTreasureAction(actionId)) {
        if (icons)
            icons->AddPetActionIcon(&person, actionId);
    } else if (person.HasHobbyWaitIcon()) {
        if (actionId == Symbol(ACTION_SEARCHFORGHOSTS_WAIT)) {
            if (!person.GetZebActionArg1()) {
                person.FailZebPhase(false);
                return;
            }
            ZebWorld* world = person.GetZebWorld();
            if (world && world->GetHouse())
                world->GetHouse()->StartHauntingRightNow();
        }
        if (icons)
            icons->AddHobbyReadyIcon(&person, &person, actionId);
    } else if (actionId == Symbol(ACTION_MAKE_CLOTHING_SLOT_MACHINE) && icons &&
               !icons->HasPlayerSlotMachineEffect(&person) && person.GetFashionComponent()) {
        icons->RemoveMapObjectEffect(&person);
        icons->AddPlayerSlotMachineEffect(&person, person.GetFashionComponent()->GetSpinSpeed());
    }
}

void EnterListen(ZebObject& person)
{
    MapObject* target = person.GetZebActionArg1();
    if (target && person.GetPosture() == Symbol(POSTURE_STANDING))
        person.SetFacingDir(int(target->GetPos().getX() - person.GetPos().getX()),
                            int(target->GetPos().getZ() - person.GetPos().getZ()));
    Symbol anim(person.GetPosture() == Symbol(POSTURE_SITTING_CHAIR) ? ANIM_SEATED_LISTEN : ANIM_LISTEN);
    if (const ZebObject* other = target ? target->ToZebObject() : nullptr) {
        const Symbol otherAction = other->GetZebActionID();
        if (otherAction == Symbol(ACTION_EMBRACE) || otherAction == Symbol(ACTION_KISS))
            anim = Symbol(ANIM_IDLE);
    }
    person.SetAnimation(ZebObject::Animation{anim, true}, false);
}

// Counts the phases begun within one outermost BeginZebPhase.
class PhaseChainScope {
public:
    explicit PhaseChainScope(int32_t& depth) : m_Depth(depth) { ++m_Depth; }
    ~PhaseChainScope() { --m_Depth; }
    PhaseChainScope(const PhaseChainScope&) = delete;
    PhaseChainScope& operator=(const PhaseChainScope&) = delete;

private:
    int32_t& m_Depth;
};

} // namespace

ZebPhaseMachine::ZebPhaseMachine(ZebObject& person) : m_Person(person) {}

ZebPhaseMachine::~ZebPhaseMachine() = default;

// ---- Beginning, ending and failing a phase ----

void ZebPhaseMachine::BeginZebPhase(const Phase& phase)
{
    // The entry stays alive while its phases run, even when a set-up ends it.
    const std::shared_ptr<ActionData> data = RunningAction(m_Person);
    if (!data)
        return;
    const bool outermost = m_PhaseChainDepth == 0;
    if (outermost) {
        m_PhaseChainCount = 0;
        m_PhaseChainFailed = false;
    }
    m_Person.m_AbstractPhaseResult = 0;
    data->m_CurrentPhase = phase;

    if (++m_PhaseChainCount > kMaxChainedPhases) {
        // Phases that end at once chain within this call: the phase stays
        // current without its set-up and the outermost call fails the action
        // once the chain has unwound.
        m_Person.m_PhaseLength = 0;
        if (!m_PhaseChainFailed) {
            m_PhaseChainFailed = true;
            m_PhaseChainRunaway = data;
            log::error.GetStream() << "ZebObject: " << m_Person.GetID().c_str() << ": action "
                                   << data->m_Action->GetID().c_str()
                                   << " began more than " << kMaxChainedPhases << " phases in one call; it fails\n";
        }
        return;
    }

    {
        const PhaseChainScope scope(m_PhaseChainDepth);
        const Phase& current = data->m_CurrentPhase;
        // What a person does shows in the log phase by phase; a catch-up,
        // which runs hours of phases at once, stays out of it.
        LogPhase(m_Person, "begins", current, *data->m_Action);
        // The phase's vocalisation, when it starts with the phase.
        if (current.GetStartSoundWhenPhaseBegins())
            m_Person.BeginVocalisation(current.GetVocalisationEvent());
        // The phase's length, for the target's type.
        MapObject* target = data->m_Arg1.get();
        m_Person.m_PhaseLength = GetLengthOfPhase(&m_Person, data->m_Action,
                                         target ? dynamic_cast<const ObjectType*>(target->GetObjectType()) : nullptr,
                                         current);
        // The kind's own set-up.
        m_Person.BeginZebPhaseSpecificActions(Phase(data->m_CurrentPhase));
        // An interrupted person fails the phase at once, quietly.
        if (m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted))
            m_Person.FailZebPhase(true);
        // The info-panel tutorial of a learning action, from its second
        // phase on.
        const Symbol learning = data->m_Action->GetLearning();
        Symbol tutorial;
        const ZebRecord* record = m_Person.GetZebRecord();
        if (!learning.IsEmpty() && record && learning == record->GetCareerID() && !record->IsCareerMaxed(learning))
            tutorial = Symbol(TUTE_CAREER_PANEL);
        else if (!learning.IsEmpty() && CareerFactory::GetInstance() &&
                 CareerFactory::GetInstance()->GetHobby(learning))
            tutorial = Symbol(TUTE_HOBBY_PANEL);
        if (!tutorial.IsEmpty() && m_Person.m_CompletedPhaseTime > 0) {
            if (HUDLayer* hud = Hud())
                hud->DoInfoPanelTutorial(tutorial, &m_Person);
        }
        // The record learns at the phase's skill rate.
        const float skillFactor = m_Person.GetSkillIncreaseFactor();
        if (skillFactor > 0.0f && m_Person.GetZebRecord())
            m_Person.GetZebRecord()->SetSkillRateFactor(skillFactor);
    }

    if (outermost) {
        const std::shared_ptr<ActionData> runaway = m_PhaseChainRunaway.lock();
        m_PhaseChainRunaway.reset();
        if (runaway && IsStillCurrent(m_Person, runaway)) {
            // The action that follows gets a chain of its own; should it run
            // away too, it only stops where it stands.
            const PhaseChainScope scope(m_PhaseChainDepth);
            m_PhaseChainCount = 0;
            FailPhase(m_Person, true, false);
        }
    }
}

void ZebPhaseMachine::EndZebPhase(bool holdNext)
{
    const std::shared_ptr<ActionData> data = RunningAction(m_Person);
    if (!data || data->m_Action->GetID().IsEmpty())
        return;
    const bool abstract = m_Person.IsAbstractUpdate();
    // A catch-up reads the phase as ended.
    if (abstract)
        m_Person.m_AbstractPhaseResult = 1;
    // A posture change's time carries into the phase that follows it.
    const Phase& ending = data->m_CurrentPhase;
    LogPhase(m_Person, "ends", ending, *data->m_Action);
    if (ending.GetID() != Symbol(PHASE_POSTURE_CHANGE))
        m_Person.m_PhaseElapsedTime = 0;
    m_Person.m_CompletedPhaseTime = SaturateToInt32(int64_t(m_Person.m_CompletedPhaseTime) + m_Person.m_PhaseLength);
    const bool stopSound = ending.GetStopSoundWhenPhaseEnds();
    // The kind's own clean-up, which may end the action.
    EndZebPhaseSpecificCleanup(false);
    if (!IsStillCurrent(m_Person, data))
        return;
    // The phase's looping sound stops when the phase asks for it.
    if (stopSound) {
        m_Person.m_LoopingSound = Symbol();
        m_Person.StopSoundIfLooping();
    }
    // No feedback clip and no support model carry into the next phase.
    m_Person.m_FeedbackAnim = Symbol();
    m_Person.m_FeedbackAnimLoops = false;
    m_Person.m_FeedbackAnimIndex = -1;
    m_Person.m_FeedbackAnimVariation = -1;
    m_Person.ReleaseSupportModel();
    // On to the next phase, past the conditional ones that do not apply.
    if (data->m_PhaseIndex < std::numeric_limits<int32_t>::max())
        ++data->m_PhaseIndex;
    data->SkipConditionalPhases(&m_Person);
    // Idle until the next phase begins.
    data->m_CurrentPhase = Phase(Symbol(PHASE_IDLE));
    // The next phase begins at once, unless held or in a catch-up (which begins it itself). An
    // index outside the action resumes nothing.
    if (holdNext || abstract)
        return;
    if (data->m_PhaseIndex < 0 || data->m_PhaseIndex > data->m_Action->GetPhaseCount() - 1)
        m_Person.EndZebAction();
    else
        m_Person.BeginZebPhase(data->m_Action->GetPhase(data->m_PhaseIndex));
}

void ZebPhaseMachine::FailZebPhase(bool quiet)
{
    FailPhase(m_Person, quiet, true);
}

bool ZebPhaseMachine::FailZebPhaseSpecialCases()
{
    const std::shared_ptr<ActionData> data = RunningAction(m_Person);
    if (!data)
        return false;
    const Phase phase = data->m_CurrentPhase;
    switch (int(phase.GetID())) {
    case PHASE_WALK:
        if (m_Person.OnErrorResumeNextEnabled()) {
            m_Person.UnsetRuntimeFlag(kFailing);
            m_Person.m_AbstractPhaseResult = 0;
            return m_Person.ContinueNextPhaseDoLoop(false);
        }
        if (phase.LookupExtra<bool>("ignore_failed_walk", false)) {
            m_Person.EndZebPhase(false);
            return true;
        }
        break;
    case PHASE_USE_STAIRS:
        if (ZebWorld* world = m_Person.GetZebWorld()) {
            const uint32_t attribute = world->GetAttribute(data->m_ArgTile);
            const uint32_t count = (attribute & kStairsCountMask) >> kStairsCountShift;
            const uint32_t left = count > 1 ? count - 1 : 0;
            world->SetAttribute(data->m_ArgTile, (attribute & ~kStairsCountMask) | (left << kStairsCountShift));
        }
        break;
    default:
        break;
    }
    const Symbol jump = phase.LookupExtra<Symbol>("on_fail_jump_to", Symbol());
    return !jump.IsEmpty() && m_Person.JumpToLabeledPhase(jump);
}

// ---- Jumps, injected phases and loops ----

bool ZebPhaseMachine::JumpToLabeledPhase(const Symbol& label)
{
    const std::shared_ptr<ActionData> data = RunningAction(m_Person);
    if (!data || label.IsEmpty())
        return false;
    const int count = data->m_Action->GetPhaseCount();
    // From the phase after the current one, wrapping around; the current
    // phase comes last.
    for (int step = 1; step <= count; ++step) {
        const int index = int(((int64_t(data->m_PhaseIndex) + step) % count + count) % count);
        if (data->m_Action->GetPhase(index).GetLabel() == label) {
            data->m_PhaseIndex = index - 1;
            m_Person.EndZebPhase(false);
            return true;
        }
    }
    return false;
}

void ZebPhaseMachine::InjectPhase(const Symbol& phaseId)
{
    const std::shared_ptr<ActionData> data = RunningAction(m_Person);
    if (!data)
        return;
    // Ending the injected phase steps the index back to the phase it
    // interrupted, which then begins again.
    if (data->m_PhaseIndex > std::numeric_limits<int32_t>::min())
        --data->m_PhaseIndex;
    m_Person.BeginZebPhase(Phase(phaseId));
}

bool ZebPhaseMachine::ContinueNextPhaseDoLoop(bool onlySetIndex)
{
    const std::shared_ptr<ActionData> data = RunningAction(m_Person);
    if (!data)
        return false;
    const int head = data->m_Action->GetPhasePosition(Symbol(PHASE_DOLOOP));
    if (head < 0)
        return false;
    data->m_PhaseIndex = head;
    if (!onlySetIndex)
        m_Person.BeginZebPhase(data->m_Action->GetPhase(head));
    return true;
}

bool ZebPhaseMachine::IsPhaseConditionalSatisfied(const Symbol& condition) const
{
    switch (int(condition)) {
    case INITIATED_BY_PLAYER: {
        const Action* action = m_Person.GetAction();
        return !action || m_Person.m_ActionQueue.size() < 2 || !action->HasFlag(Action::HiddenAction);
    }
    case CLUB: {
        const ZebWorld* world = m_Person.GetZebWorld();
        return world && world->GetHouseID() == Symbol(CLUB);
    }
    default:
        return false;
    }
}

bool ZebPhaseMachine::OnErrorResumeNextEnabled() const
{
    const std::shared_ptr<ActionData> data = RunningAction(m_Person);
    if (!data)
        return false;
    const int head = data->m_Action->GetPhasePosition(Symbol(PHASE_DOLOOP));
    if (head < 0)
        return false;
    const int end = data->m_Action->GetPhasePosition(Symbol(PHASE_ENDLOOP));
    if (!(head < data->m_PhaseIndex && data->m_PhaseIndex < end))
        return false;
    return data->m_Action->GetPhase(head).LookupExtra<bool>("on_error_resume_next", false);
}

bool ZebPhaseMachine::AllowAbstractUpdateOfLoop() const
{
    const std::shared_ptr<ActionData> data = RunningAction(m_Person);
    if (!data)
        return false;
    const int head = data->m_Action->GetPhasePosition(Symbol(PHASE_DOLOOP));
    return head >= 0 && data->m_Action->GetPhase(head).LookupExtra<bool>("allow_abstract_execute", false);
}

// ---- Wait phases ----

int ZebPhaseMachine::GetWaitPhaseWait(const Symbol& actionId, const Phase& phase) const
{
    if (IsPetTreasureAction(actionId) && DigReward::m_Instance) {
        TimeValue timeout;
        if (DigReward::m_Instance->GetTimeout(m_Person.GetObjectType(), timeout))
            return timeout.GetMilliseconds();
    }
    return SaturateToInt32(int64_t(phase.LookupExtra<int32_t>("wait_time", 0)) * 1000);
}

int ZebPhaseMachine::GetWaitPhaseTimeOut(const Symbol& actionId) const
{
    const Phase& phase = m_Person.GetZebPhase();
    int64_t wait = m_Person.GetWaitPhaseWait(actionId, phase);
    if (phase.IncludeTimeoutForWait())
        wait += kWaitTimeOutMS;
    return SaturateToInt32(wait);
}

void ZebPhaseMachine::ZebUpdateWait(int frameMS)
{
    m_Person.UpdateAnim3D(frameMS);
    const std::shared_ptr<ActionData> data = RunningAction(m_Person);
    if (!data)
        return;
    const Symbol actionId = data->m_Action->GetID();
    const Symbol phaseId = m_Person.GetZebPhaseID();

    // A support action waits for its partner's sync phase.
    const qf::Ref<ZebObject> target = TargetPerson(m_Person);
    if (data->m_Action->HasFlag(Action::SupportAction) && target) {
        if (target->GetZebPhaseID() == Symbol(PHASE_SYNC)) {
            m_Person.EndZebPhase();
            target->EndZebPhase();
            return;
        }
        if (phaseId == Symbol(PHASE_SYNC) && target->GetZebPhaseID() == Symbol(PHASE_IDLE)) {
            m_Person.FailZebPhase(false);
            return;
        }
    }

    // Waiting for the partner to turn: until it faces.
    if (phaseId == Symbol(PHASE_WAIT_FOR_FACING)) {
        const ZebObject* partner = Partner(m_Person);
        if (!partner)
            m_Person.FailZebPhase(false);
        else if (partner->GetCurrentState() != Symbol(ZEB_STATE_FACING_ANIMATION))
            m_Person.EndZebPhase();
        return;
    }

    // The doll catching waits as long as the doll is about; any other wait times out, except
    // while the partner still walks.
    if (actionId == Symbol(ACTION_WOODWORKING_DOLL_CATCHING)) {
        ISceneGame* scene = m_Person.GetScene();
        const ZebObject* doll = scene ? scene->FindZebByType(Symbol(OBJECT_ABSTRACT_DOLL)) : nullptr;
        if (!doll || !doll->IsActive())
            m_Person.FailZebPhase(false);
        return;
    }
    if (m_Person.m_TimeInState <= m_Person.GetWaitPhaseTimeOut(actionId))
        return;
    const ZebObject* partner = Partner(m_Person);
    if (partner && partner->GetCurrentState() == Symbol(ZEB_STATE_WALKING))
        return;
    m_Person.FailZebPhase(false);
}

void ZebPhaseMachine::OnPhaseMsgBoxDismissed(const Symbol& tutorialId)
{
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->DisableTutorial(tutorialId);
    m_Person.EndZebPhase();
}

// ---- The person-state transition ----

void ZebPhaseMachine::ZebStateTransition(const Symbol& newState)
{
    // Leave the old state.
    switch (int(m_Person.m_ZebState)) {
    case ZEB_STATE_CHANGEPOSTURE:
        if (m_Person.m_PostureLock.m_Valid && m_Person.m_Posture == Symbol(POSTURE_STANDING) &&
            !m_Person.IsType(Symbol(OBJECT_INFANT))) {
            if (m_Person.m_PostureLock.m_Object)
                m_Person.m_PostureLock.m_Object->OccupiedRelease(m_Person.m_PostureLock);
            m_Person.m_PostureLock.Reset();
        }
        break;
    case ZEB_STATE_WALKING:
        if (newState != Symbol(ZEB_STATE_WALKING) && newState != Symbol(ZEB_STATE_FACING_ANIMATION) &&
            m_Person.m_PathfindComponent)
            m_Person.m_PathfindComponent->Cancel();
        break;
    case ZEB_STATE_FACING_ANIMATION:
        m_Person.m_FacingAngle = float(Facing::FacingToRotation(m_Person.GetFacing()));
        break;
    case ZEB_STATE_HIDE:
        m_Person.UnsetRuntimeFlag(kHidden);
        if (m_Person.m_Moodgem)
            m_Person.m_Moodgem->SetVisible(true);
        break;
    case ZEB_STATE_WAIT:
        if (IconLayer* icons = Icons()) {
            const Symbol actionId = m_Person.GetZebActionID();
            if (IsPetTreasureAction(actionId)) {
                icons->RemovePetActionIcon(&m_Person);
            } else if (actionId == Symbol(ACTION_SEARCHFORGHOSTS_WAIT)) {
                if (MapObject* target = m_Person.GetZebActionArg1())
                    icons->RemoveMapObjectEffect(target);
            } else if (actionId == Symbol(ACTION_FISH_WAIT) || actionId == Symbol(ACTION_DIVE_WAIT)) {
                icons->RemoveMapObjectEffect(&m_Person);
            }
        }
        break;
    default:
        break;
    }

    // Only a supporter keeps its support node.
    if (newState != Symbol(ZEB_STATE_SUPPORT))
        m_Person.m_SupportNode.reset();

    // The new state's clips loop, from no time in the state.
    m_Person.SetRuntimeFlag(kAnimLoops);
    m_Person.m_ZebState = newState;
    m_Person.m_TimeInState = 0;

    // Enter the new state.
    switch (int(newState)) {
    case ZEB_STATE_IDLE:
        EnterIdle(m_Person);
        break;
    case ZEB_STATE_CHANGEPOSTURE:
        m_Person.ZebStateTransitionChangePosture();
        break;
    case ZEB_STATE_WALKING:
        m_Person.SetWalkToMarkerVisible(true);
        break;
    case ZEB_STATE_FEEDBACK:
        EnterFeedback(m_Person);
        break;
    case ZEB_STATE_GETATTENTION:
    case ZEB_STATE_GETOCCUPIED:
    case ZEB_STATE_WAITFORPOSTURE:
    case ZEB_STATE_WAIT:
        EnterWait(m_Person);
        break;
    case ZEB_STATE_LISTEN:
        EnterListen(m_Person);
        break;
    case ZEB_STATE_HIDE:
        m_Person.SetRuntimeFlag(kHidden);
        if (m_Person.m_Moodgem)
            m_Person.m_Moodgem->SetVisible(false);
        break;
    case ZEB_STATE_REMOVE:
        // Never kept: the person hides at once, without the hiding entry.
        if (m_Person.IsActive() && m_Person.GetScene())
            m_Person.GetScene()->FlagZebForRemoval(&m_Person);
        m_Person.m_ZebState = Symbol(ZEB_STATE_HIDE);
        break;
    case ZEB_STATE_SUPPORT:
        if (m_Person.m_CurrentAnim == Symbol(ANIM_TURN90_LEFT) || m_Person.m_CurrentAnim == Symbol(ANIM_TURN90_RIGHT) ||
            m_Person.m_CurrentAnim == Symbol(ANIM_TURN180)) {
            m_Person.SetAnimation(ZebObject::Animation{Symbol(ANIM_IDLE), true}, false);
            m_Person.UpdateAnim3D(0);
        }
        break;
    case ZEB_STATE_RANDOMANIM:
        m_Person.UnsetRuntimeFlag(kAnimLoops);
        m_Person.SetRandomAnim();
        break;
    case ZEB_STATE_BARTENDER:
        m_Person.UnsetRuntimeFlag(kAnimLoops);
        m_Person.SetAnimation(ZebObject::Animation{Symbol(ANIM_IDLE), true}, false);
        break;
    default:
        break;
    }
}

// ---- Clean-up by the kind of the phase that ends ----

void ZebPhaseMachine::EndZebPhaseSpecificCleanup(bool unused)
{
    (void)unused;
    const std::shared_ptr<ActionData> data = RunningAction(m_Person);
    if (!data)
        return;
    const qf::Ref<MapObject> target = data->m_Arg1;
    switch (int(data->m_CurrentPhase.GetID())) {
    case PHASE_USE_STAIRS:
        m_Person.PerformPhaseUseStairsEnd();
        break;
    case PHASE_GOFORDRIVE:
        ReturnFromDrive(m_Person);
        break;
    case PHASE_LOOPANIM:
        ReleaseWaitingSupportPartner(m_Person, false);
        break;
    case PHASE_POSTURE_SITTING_CHAIR:
        m_Person.RepositionForChairSitting();
        if (m_Person.IsType(Symbol(OBJECT_TODDLER)))
            m_Person.SetAnimation(ZebObject::Animation{Symbol(ANIM_SIT_CHAIR_IDLE), true}, false);
        break;
    case PHASE_POSTURE_CHANGE:
        if (m_Person.m_Posture == Symbol(POSTURE_UP_HIGH))
            m_Person.RepositionForUpHigh();
        else if (m_Person.m_Posture == Symbol(POSTURE_COSTUME))
            m_Person.ApplyCostume();
        break;
    case PHASE_RANDOMANIM:
        m_Person.GetLoopAnimations().ResetRandomAnim();
        if (data->m_Action->GetID() == Symbol(ACTION_PAINT) && target) {
            IGameApplication* application = GetApplication();
            target->EaselSwitchCanvas(application ? application->Rand(1, 7) : 1);
        }
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
        data->m_ArgIndex = 0;
        if (const qf::Ref<ZebObject> other = target ? target->ToZebObject() : nullptr) {
            ReleaseWaitingSupportPartner(m_Person, true);
            other->UnsetFlag(kObjectFlagRandomAnimTarget);
        }
        break;
    case PHASE_SINGLEANIM:
    case PHASE_TALK:
        m_Person.m_FeedbackAnim = Symbol();
        m_Person.m_FeedbackAnimLoops = false;
        m_Person.m_FeedbackAnimIndex = -1;
        m_Person.m_FeedbackAnimVariation = -1;
        m_Person.ReleaseSupportModel();
        ReleaseWaitingSupportPartner(m_Person, true);
        if (m_Person.m_CurrentAnim == Symbol(ANIM_SPINCHANGE))
            m_Person.HandleSpinChangeCostume();
        else
            ShowerExit(m_Person);
        break;
    case PHASE_CHANGESTATE:
        if (m_Person.m_Posture == Symbol(POSTURE_SITTING_CHAIR))
            m_Person.RepositionForChairSitting();
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
        break;
    case PHASE_WALK:
        EndOfWalk(m_Person, target.get());
        break;
    case PHASE_WASH:
        if (target && target->IsType(Symbol(OBJECT_ABSTRACT_SHOWER))) {
            if (m_Person.GetScene()) {
                m_Person.GetScene()->CompleteEvent(Symbol(EVENT_SHOWER), &m_Person);
                m_Person.GetScene()->CompleteEvent(Symbol(GOAL_TUTE_HAVE_SHOWER), &m_Person);
            }
        } else if (target && target->IsType(Symbol(OBJECT_ABSTRACT_BASIN))) {
            target->BasinEnd();
        }
        break;
    case PHASE_WORK:
        m_Person.PerformPhaseWorkEnd();
        break;
    case PHASE_COMPETE:
        m_Person.PerformPhaseCompeteEnd();
        break;
    default:
        break;
    }
}

// ---- The person's phase machine operations ----

void ZebObject::BeginZebPhase(const Phase& phase) { m_PhaseMachine->BeginZebPhase(phase); }

void ZebObject::EndZebPhase(bool holdNext) { m_PhaseMachine->EndZebPhase(holdNext); }

void ZebObject::FailZebPhase(bool quiet) { m_PhaseMachine->FailZebPhase(quiet); }

bool ZebObject::JumpToLabeledPhase(const Symbol& label) { return m_PhaseMachine->JumpToLabeledPhase(label); }

void ZebObject::InjectPhase(const Symbol& phaseId) { m_PhaseMachine->InjectPhase(phaseId); }

bool ZebObject::ContinueNextPhaseDoLoop(bool onlySetIndex)
{
    return m_PhaseMachine->ContinueNextPhaseDoLoop(onlySetIndex);
}

bool ZebObject::IsPhaseConditionalSatisfied(const Symbol& condition) const
{
    return m_PhaseMachine->IsPhaseConditionalSatisfied(condition);
}

bool ZebObject::OnErrorResumeNextEnabled() const { return m_PhaseMachine->OnErrorResumeNextEnabled(); }

bool ZebObject::AllowAbstractUpdateOfLoop() const { return m_PhaseMachine->AllowAbstractUpdateOfLoop(); }

int ZebObject::GetWaitPhaseWait(const Symbol& actionId, const Phase& phase) const
{
    return m_PhaseMachine->GetWaitPhaseWait(actionId, phase);
}

int ZebObject::GetWaitPhaseTimeOut(const Symbol& actionId) const
{
    return m_PhaseMachine->GetWaitPhaseTimeOut(actionId);
}

void ZebObject::ZebUpdateWait(int frameMS) { m_PhaseMachine->ZebUpdateWait(frameMS); }

void ZebObject::OnPhaseMsgBoxDismissed(const Symbol& tutorialId) { m_PhaseMachine->OnPhaseMsgBoxDismissed(tutorialId); }

void ZebObject::ZebStateTransition(const Symbol& newState) { m_PhaseMachine->ZebStateTransition(newState); }

} // namespace qf::app
