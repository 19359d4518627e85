// The set-up that particular actions perform when they begin, and their
// clean-up when they end, by outcome; and the listeners a speech gathers.
#include "people/live/ActionData.h"

#include "data/Meal.h"
#include "data/MealFactory.h"
#include "data/Triggers.h"
#include "people/live/MinigameComponent.h"
#include "people/live/DollComponent.h"
#include "house/live/House.h"
#include "microedition/m3g/Node.h"
#include "notifications/ui/NotificationDirector.h"
#include "game/IGameApplication.h"
#include "people/live/ActionQueueServices.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/RelationshipData.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "sound/MusicManager.h"
#include "ui/dialogs/MessageBox.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <vector>

namespace qf::app {

namespace {

ZebWorld* ShownWorld(const ZebObject& person)
{
    IPlacedObjectScene* scene = queue::PlacedScene(person);
    return scene ? scene->GetZebWorld() : nullptr;
}

Symbol WorldHouseID(const ZebObject& person)
{
    const ZebWorld* world = ShownWorld(person);
    return world ? world->GetHouseID() : Symbol();
}

// A nightclub role's first-time explanation, shown once per save.
void ShowTutorialOnce(const Symbol& tutorial, const Symbol& title, const Symbol& text)
{
    // The save remembers that the text was shown, so without a save nothing is shown at all.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save || save->IsTutorialDisabled(tutorial))
        return;
    MessageBox::CreateMessage(title, text, Symbol(SOUND_UI_GENERIC_SELECTITEM));
    save->DisableTutorial(tutorial);
}

// Keeps the goal watchers' count of people doing an action: the set-up passes +1 and the common
// clean-up -1, and the two must stay paired or the count drifts.
void RegisterDoingAction(const Action* action, int delta)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    WatcherList& watchers = save->GetGoalList().GetWatcherList();
    const Symbol watcher(WATCHERTYPE_XZEBSDOINGACTION);
    watchers.RegisterConditionalChange(watcher, action->GetSuperType(), delta);
    // An action that is its own super type is reported once; reporting it twice would count one
    // person as two.
    if (action->GetID() != action->GetSuperType())
        watchers.RegisterConditionalChange(watcher, action->GetID(), delta);
}

void CompleteEventForPerson(ZebObject* person, SymbolConstant event)
{
    if (ISceneGame* scene = person->GetScene())
        scene->CompleteEvent(Symbol(event), person);
}

bool IsSpecialZebObject(const MapObject* object)
{
    return object && object->IsType(Symbol(OBJECT_SPECIAL_ZEB));
}

void LogSponsorshipOf(const Symbol& action, const Symbol& objectType)
{
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetTelemetry().LogSponsorshipActionTelemetry(action, objectType);
}

NotificationDirector* ActionDialogDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

// Up to two listeners among the scene's active people: the nearest to the
// speech's target and the one before it.
std::vector<ZebObject*> ChooseSpeechListeners(const ZebObject* speaker, const MapObject* target)
{
    IPlacedObjectScene* scene = queue::PlacedScene(*speaker);
    if (!scene || !target)
        return {};
    const ISceneGame* game = speaker->GetScene();
    const IZebObject* player = game ? game->GetPlayerZeb() : nullptr;
    ZebObject* nearest = nullptr;
    ZebObject* second = nullptr;
    float nearestDistance = 0.0f;
    for (IZebObject* candidate : scene->GetActiveZebObjects()) {
        ZebObject* person = dynamic_cast<ZebObject*>(candidate);
        // Someone busy or with occupants of their own is not pulled away, and neither is the
        // player's current person.
        if (!person || person == speaker || candidate == player || person->IsBusy() ||
            !person->GetOccupants().empty())
            continue;
        const float distance = Vectormath::Aos::dist(person->GetPos(), target->GetPos());
        // The old nearest becomes the second. With people met at distances 5, 3 and 4, the
        // listeners are those at 3 and 5: the one at 4 is not nearer than 3 and the second place
        // is already filled. On a tie the later person takes over.
        if (!nearest || distance <= nearestDistance) {
            second = nearest;
            nearest = person;
            nearestDistance = distance;
        } else if (!second) {
            second = person;
        }
    }
    std::vector<ZebObject*> listeners;
    for (ZebObject* listener : {nearest, second})
        if (listener)
            listeners.push_back(listener);
    return listeners;
}

} // namespace

// Called by BeginAction once the first phase is chosen but before it begins, so what is set here,
// such as a new target, is in place for that phase. A case may also end the action, which
// BeginAction checks for on return.
void ActionData::BeginActionSpecificSetup(ZebObject* person)
{
    if (!m_Action)
        return;
    IPlacedObjectScene* scene = queue::PlacedScene(*person);
    MapObject* target = m_Arg1.get();
    // Tested by type ahead of the switch, so one rule covers the whole family of sleep actions,
    // while the cases below match a single id. The common clean-up cancels the person's action
    // alarm again.
    if (m_Action->IsType(Symbol(ACTION_ABSTRACT_SLEEP)) && scene)
        scene->CreateWakeupAlarm(person, m_Action->GetIdealizedTime(person, target));
    switch (int(m_Action->GetID())) {
    case ACTION_BECOMEBARTENDER:
        ShowTutorialOnce(Symbol(TUTORIAL_BARTENDER_MESSAGE), Symbol(STRING_NIGHTCLUB_DIALOG_DRINKS_HEADER),
                         Symbol(STRING_NIGHTCLUB_DIALOG_DRINKS_TEXT));
        break;
    case ACTION_BECOMEDJ:
        ShowTutorialOnce(Symbol(TUTORIAL_DJ_MESSAGE), Symbol(STRING_NIGHTCLUB_DIALOG_DJ_HEADER),
                         Symbol(STRING_NIGHTCLUB_DIALOG_DJ_TEXT));
        break;
    case ACTION_COOK:
        // Kept from the game: cooking this way fails at once.
        person->FailZebPhase(false);
        break;
    case ACTION_FAIL:
        if (!queue::InBuildMode(*person)) {
            // The camera moves when the person stands on another floor than the one shown; on the
            // same floor it is left where it is.
            const ZebWorld* world = ShownWorld(*person);
            if (scene && world && WorldToFloor(person->GetPos().getY()) != world->GetCurrentFloor())
                scene->SetCameraLookAt(person);
        }
        break;
    case ACTION_GOTOMAP:
    case ACTION_GOTOSCHOOL:
    case ACTION_GOTOWORK:
    case ACTION_LEAVEAREA:
        // Follows the player's current person alone. The success clean-up lets go of the camera if
        // it is still on that person.
        if (person->IsPlayerZeb() && person->GetScene())
            person->GetScene()->SetCameraFollow(person);
        break;
    case ACTION_GOTOPARK:
    case ACTION_TAKETOPARK:
        // The house exit replaces whatever target the entry had. The local `target` still holds
        // the old one, which is why the goal check after the switch reads m_Arg1 again.
        if (const ZebWorld* world = ShownWorld(*person); world && world->GetHouse())
            m_Arg1 = world->GetHouse()->GetExit();
        break;
    case ACTION_MAKEMEAL: {
        const MealFactory* meals = MealFactory::m_Instance;
        const Meal* meal = meals ? meals->GetMeal(m_Arg4) : nullptr;
        const ObjectFactory* types = ObjectFactory::GetInstance();
        // The alarm needs both the meal's own data, for its text and time, and an object type
        // under the same id; with either one lacking, cooking goes on without an alarm.
        if (meal && scene && types && types->GetObjectType(m_Arg4))
            scene->CreateBakingAlarm(person, meal->m_AlarmString, float(meal->m_TimeToCook));
        break;
    }
    case ACTION_MAKE_SPEECH:
        for (ZebObject* listener : ChooseSpeechListeners(person, target)) {
            // The listener's queued actions are cancelled first, so that watching the speech does
            // not wait behind them.
            listener->CancelQueuedActions();
            listener->QueueZebAction(Symbol(ACTION_WATCH_SPEECH), target, Tile::NotSet, Symbol(), -1);
        }
        break;
    case ACTION_PAINT:
        if (target)
            target->EaselSwitchCanvas(0);
        break;
    case ACTION_PLANT:
        // No alarm is made while the person is being caught up, when BeginAction does not begin
        // the phase either.
        if (!person->IsAbstractUpdate() && target && scene) {
            const ObjectFactory* types = ObjectFactory::GetInstance();
            const ObjectType* seed = types ? types->GetObjectType(m_Arg4) : nullptr;
            if (seed) {
                const Symbol alarm = seed->GetExtraData<Symbol>("alarm_string", Symbol());
                // The alarm takes the age scaled down by a thousand: an age of 90000 gives 90.
                scene->CreateGardeningAlarm(person, alarm, float(MapObject::GetPlantMaturityAge(m_Arg4)) * 0.001f);
            }
        }
        break;
    default:
        break;
    }
    // Placed after the switch so that it is reached whichever case ran; EndActionSpecificCleanup
    // takes the same amount off again.
    RegisterDoingAction(m_Action, +1);
    // A special person on either side keeps the action out of the timed goals.
    if (!IsSpecialZebObject(person) && !IsSpecialZebObject(m_Arg1.get()))
        if (IGoalKeeper* goals = IGoalKeeper::GetCurrent())
            goals->CheckTimedActionGoalComplete(m_Action, m_Arg1 ? m_Arg1->GetType() : Symbol());
    // Stored on the entry because the mood can change while the action runs, and what counts is
    // the mood at its start.
    if (const ZebRecord* record = person->GetZebRecord())
        m_PlatinumMood = record->HasPlatinumMood();
    if (m_Action->GetID() == Symbol("ACTION_SEARCHFORGHOSTS") || m_Action->IsType(Symbol(ACTION_SEARCHFORGHOSTS_WAIT))) {
        Model* model = person->GetModel();
        ::m3g::Node* node = model ? model->GetNode() : nullptr;
        // IsTriggered wants somewhere to write a symbol; the answer that matters here is its
        // return value.
        Symbol unused;
        if (node && Triggers::Get().IsTriggered(Symbol(EVENT_UNLOCK_GHOST_LEVEL6), unused))
            if (ModelManager* models = ModelManager::GetInstance())
                models->ReplaceTexture(node, CString("texture_object_ghostgun_reward.m3g"),
                                       Symbol("USERID_GHOSTGUN_APPEARANCE"));
    }
}

// Runs for both outcomes, before the clean-up for success or for failure. EndAction passes
// `failed` because the person's ended-early flag is already cleared by then.
void ActionData::EndActionSpecificCleanup(ZebObject* person, bool failed)
{
    if (!m_Action)
        return;
    MapObject* target = m_Arg1.get();
    ZebObject* other = target ? target->ToZebObject() : nullptr;
    // May be null for a person without this component, so each case tests it before telling it of
    // an escape or a catch.
    MinigameComponent* creature = person->GetCreatureComponent();
    switch (int(m_Action->GetID())) {
    case ACTION_BEAFISH:
        if (other) {
            other->EndZebPhase();
            other->SetZebActionArg1(nullptr);
            // Holds the other person before m_Arg1 lets go, since that reference could be the last
            // one and the person is still needed to queue the next action.
            const qf::Ref<ZebObject> fish(other);
            // With the target gone from this entry, the icon and charge steps below and the target
            // steps in EndAction are passed over.
            m_Arg1 = nullptr;
            m_Arg4 = Symbol();
            fish->QueueZebAction(Symbol(ACTION_FISH_FAILURE), nullptr, Tile::NotSet, Symbol(), -1);
        }
        if (creature)
            creature->OnActorEscape(person);
        break;
    case ACTION_DOLL_ESCAPE:
    case ACTION_GHOST_ESCAPE:
        if (creature)
            creature->OnActorEscape(person);
        break;
    case ACTION_BEAFISH_CAUGHT:
        if (other) {
            // Read before the queue is cleared, because the argument belongs to the action that
            // clearing removes. It is then handed on to the success action.
            const Symbol catchArg = other->GetZebActionArg4();
            other->ClearActionQueue();
            other->ZebStateTransition(Symbol(ZEB_STATE_IDLE));
            other->QueueZebAction(Symbol(ACTION_FISH_SUCCESS), nullptr, Tile::NotSet, catchArg, -1);
        }
        if (creature)
            creature->OnActorCaught(person);
        break;
    case ACTION_DOLL_CAUGHT:
    case ACTION_GHOST_CAUGHT:
        if (creature)
            creature->OnActorCaught(person);
        break;
    case ACTION_BECOMEDJ:
        // Played however the turn at the desk ended, as this clean-up does not depend on the
        // outcome.
        sound::MusicManager::GetInstance().PlayMusic(Symbol(MUSIC_CLUB), false);
        break;
    case ACTION_DOLL_RUNAROUND:
        if (DollComponent* doll = person->GetDollComponent())
            doll->StartDollFinishAction(person);
        break;
    case ACTION_GETMARRIED:
        person->RemoveFX(Symbol(FX_WEDDING));
        break;
    case ACTION_KARATE_CHOP:
        if (target)
            target->SetAnim3D(Symbol(ANIM_IDLE), false);
        break;
    case ACTION_PLAY_SWING:
    case ACTION_PLAY_SWING_SINGLE:
        if (Model* model = target ? target->GetModel() : nullptr)
            if (AnimPlayer3D* player = model->GetAnimPlayer()) {
                // Started first and halted straight after, so the swing is left in its stationary
                // animation without playing it on.
                player->StartAnim(Symbol(ANIM_SWING_STATIONARY), AnimPlayer3D::OPTION_LOOP);
                player->SetAnimating(false);
            }
        break;
    case ACTION_PRACTICE_FILMING: {
        // The camera in the person's swap argument comes first, then the target, and either is
        // taken if it is a movie camera. When neither is, there is nothing to set idle.
        MapObject* camera = person->GetSwapArgMapObject();
        if (!camera || !camera->IsType(Symbol(OBJECT_MOVIE_CAMERA)))
            camera = target && target->IsType(Symbol(OBJECT_MOVIE_CAMERA)) ? target : nullptr;
        if (camera)
            camera->FilmCameraSetIdle();
        break;
    }
    case ACTION_PUSH_SWING:
        // The person on the swing is released while still waiting; one who has moved on to another
        // state keeps the current phase.
        if (other && other->GetCurrentState() == Symbol(ZEB_STATE_WAIT))
            other->EndZebPhase();
        break;
    case ACTION_SNUGGLE:
        person->RemoveFX(Symbol(FX_SNUGGLE));
        break;
    default:
        break;
    }
    // Takes back the count added by the set-up. It stands outside the switch so that a success and
    // a failure both reach it.
    RegisterDoingAction(m_Action, -1);
    if (IPlacedObjectScene* scene = queue::PlacedScene(*person))
        scene->CancelActionAlarmFor(person);
    if (m_Arg1) {
        if (IconLayer* icons = queue::Icons(*person)) {
            // The action hid only its own prompts when it began; prompts
            // hidden for other reasons (build mode, another action) stay so.
            if (failed)
                icons->ShowObjectActionEffectsOfAction(m_Action->GetID());
            else
                icons->RemoveObjectActionEffects(m_Arg1.get());
        }
        // The charge is used up by a failed action too, since this test does not look at `failed`.
        if (m_Arg1->IsRechargable())
            m_Arg1->DepleteCharge();
    }
}

void ActionData::EndActionSpecificCleanupOnSuccess(ZebObject* person)
{
    if (!m_Action)
        return;
    MapObject* target = m_Arg1.get();
    ZebObject* other = target ? target->ToZebObject() : nullptr;
    ZebRecord* record = person->GetZebRecord();
    ZebRecord* otherRecord = other ? other->GetZebRecord() : nullptr;
    ISceneGame* game = person->GetScene();
    IPlacedObjectScene* scene = queue::PlacedScene(*person);
    // Worked out before the switch, where MoveInZebs may change one of the homes. It is false when
    // either side has no record.
    const bool livesElsewhere = record && otherRecord && record->GetHome() != otherRecord->GetHome();
    switch (int(m_Action->GetID())) {
    case ACTION_ASKTOMOVEIN:
        if (livesElsewhere) {
            // Asked before the state transition further down, which may replace the relationship
            // that this goal depends on.
            if (otherRecord->GetRelationship(person->GetID()).GetRelationshipState() == Symbol(RELATIONSHIP_FIANCEE))
                CompleteEventForPerson(person, GOAL_TUTE_ZEBS_MOVEIN);
            // The house being shown decides who moves: the one who lives there stays and the other
            // takes that home, whichever of them asked.
            MoveInZebs(person, other, WorldHouseID(*person));
            if (NotificationDirector* director = ActionDialogDirector())
                director->AddRelationshipMilestoneDialog(Symbol(ACTION_ASKTOMOVEIN), person->GetID().ToCString(),
                                                         other->GetID().ToCString());
        }
        break;
    case ACTION_AUTONOMY_ADMIRE_PRIUS:
        if (target)
            LogSponsorshipOf(m_Action->GetID(), target->GetType());
        break;
    case ACTION_CLUB_ORDERDRINK:
    case ACTION_FISH_SING:
        if (record)
            record->SetMotivesMax();
        break;
    case ACTION_CONVERSATION_LISTEN:
        person->ZebStateTransition(Symbol(ZEB_STATE_IDLE));
        break;
    case ACTION_FEED_RABBIT:
        if (target && target->IsType(Symbol(OBJECT_ABSTRACT_RABBIT_HUTCH)))
            target->ToggleLettuce(true);
        break;
    case ACTION_FILL_BOWL:
        if (target)
            target->FillBowl();
        break;
    case ACTION_GETMARRIED:
        if (livesElsewhere)
            MoveInZebs(person, other, WorldHouseID(*person));
        break;
    case ACTION_GOFORDRIVE:
        if (record) {
            // The place the person was at before is preferred, and home stands in when there is
            // none. The house record found there names the car that is logged.
            const Symbol destination =
                int(record->GetPreviousLocation()) != 0 ? record->GetPreviousLocation() : record->GetHome();
            const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
            if (int(destination) != 0 && save)
                if (const auto house = save->GetHouseRecord(destination))
                    LogSponsorshipOf(m_Action->GetID(), house->GetHouseCar());
        }
        break;
    case ACTION_GOTOMAP:
        if (game)
            game->GotoMap();
        break;
    case ACTION_MAKEMEAL:
        if (target && int(m_Arg4) != 0)
            target->SetMealCooked(m_Arg4);
        break;
    case ACTION_MAKE_SPEECH:
        if (scene)
            for (IZebObject* active : scene->GetActiveZebObjects())
                if (ZebObject* listener = dynamic_cast<ZebObject*>(active);
                    listener && listener->GetZebActionID() == Symbol(ACTION_WATCH_SPEECH))
                    listener->EndZebPhase();
        break;
    case ACTION_MEET:
    case ACTION_VISIT:
        if (scene)
            scene->GotoMapForObject(target);
        break;
    case ACTION_MYSTERY_BOX:
        if (target) {
            person->AwardTreasure();
            // The box leaves the world here, but m_Arg1 still holds a reference, so `target` stays
            // usable for the goal check at the end.
            if (ZebWorld* world = ShownWorld(*person))
                world->RemoveObject(target->GetRecord());
        }
        break;
    case ACTION_PLANT:
        if (target) {
            // The bonus needs the gardening token and an outfit that was not changed. EndAction
            // clears the changed mark after this clean-up, so the answer still concerns the action
            // now ending.
            if (record && !record->HasOutfitChanged() && record->HasToken(Symbol("gardening")))
                target->SetPersistentValue("gardening_bonus", true);
            target->SetPlantGrowthComplete();
            CompleteEventForPerson(person, GOAL_TUTE_PLANT_SOMETHING);
        }
        break;
    case ACTION_PLAY_SWING:
        // The lock is still held at this point, since EndAction releases it after the clean-up. A
        // person on slot 1 is turned to the opposite facing, and the snap brings the angle into
        // line with it.
        if (target && person->GetOccupiedObject(target).m_Slot == 1) {
            person->SetFacing(Facing::ReverseFacing(person->GetFacing()));
            person->SnapFacingAngle();
        }
        break;
    case ACTION_QUITJOB:
        if (scene)
            scene->ShowQuitJobFor(person);
        break;
    case ACTION_USETOILET:
        CompleteEventForPerson(person, GOAL_TUTE_USE_TOILET);
        CompleteEventForPerson(person, EVENT_USELOO);
        break;
    case ACTION_VISITNPC:
        if (game)
            game->GotoMapForNPCFamily(m_Arg4);
        break;
    default:
        break;
    }
    const Symbol id = m_Action->GetID();
    const bool leaves = id == Symbol(ACTION_GOTOMAP) || id == Symbol(ACTION_GOTOSCHOOL) ||
                        id == Symbol(ACTION_GOTOWORK) || id == Symbol(ACTION_LEAVEAREA);
    // The camera is let go if it is on this person; a camera following someone else stays with
    // them.
    if (leaves && game && game->GetCameraTarget() == person)
        game->SetCameraFollow(nullptr);
    if (other) {
        const ActionRelationshipEffect effect = person->GetRelationshipEffect(id, other->GetID());
        const RelationshipData* relationships = RelationshipData::m_Instance;
        // The state changes by action alone when the effect is marked as needing code. The table
        // is then asked with the present relationship and the action id, and an empty answer means
        // no change.
        if (effect.GetConditionRequiresCode() && relationships && record) {
            const Symbol state = relationships->GetStateTransitionByAction(record->GetRelationship(other->GetID()), id);
            if (int(state) != 0) {
                person->ChangeRelationshipState(other, state);
                if (scene)
                    scene->RefreshCotIconVisibility();
            }
        }
    }
    // By type, like the alarm in the set-up, so the various sleep actions complete the same event.
    if (m_Action->IsType(Symbol(ACTION_ABSTRACT_SLEEP)))
        CompleteEventForPerson(person, EVENT_NAP);
    // The same exclusion of special people as at the start, here for goals that are checked when
    // the action ends.
    if (!IsSpecialZebObject(person) && !IsSpecialZebObject(target))
        if (IGoalKeeper* goals = IGoalKeeper::GetCurrent())
            goals->CheckGoalCompleteOnActionEnd(m_Action, person, target, m_Arg4);
}

// Takes back what a broken-off action left on the person or target. It follows the common
// clean-up, so alarms and the goal count are already settled, and an action without a case here
// needs nothing more.
void ActionData::EndActionSpecificCleanupOnFailure(ZebObject* person)
{
    if (!m_Action)
        return;
    switch (int(m_Action->GetID())) {
    case ACTION_DOG_PUTDOWN:
        person->ReleaseCarryObject(Symbol(ANIM_IDLE));
        break;
    case ACTION_GOTOWORK:
        person->PutOnHomeClothes();
        break;
    case ACTION_PLANT:
        if (m_Arg1)
            m_Arg1->ClearActivePlants();
        break;
    default:
        break;
    }
    // Tested by type after the switch, so it covers the family of dives and the waiting before
    // one. The person is put back at the target first, and the naked state is updated from there.
    if (m_Action->IsType(Symbol(ACTION_ABSTRACT_DIVE)) || m_Action->IsType(Symbol(ACTION_DIVE_WAIT))) {
        person->RepositionToObject(m_Arg1.get());
        person->UpdateNakedState(nullptr);
    }
}

} // namespace qf::app
