// The scene as the meeting point of the people, the goals and the dialogs:
// events offered to the people around and completed for the goals, the
// reward callbacks, the goal presentation, photo goals and the checks of
// every game tick.
#include "app/SceneEvents.h"

#include "app/SceneGame.h"

#include "savegame/Career.h"
#include "savegame/GoalList.h"
#include "savegame/HouseRecord.h"
#include "savegame/RelationshipData.h"
#include "savegame/SaveGame.h"
#include "savegame/WatcherList.h"
#include "savegame/ZebRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "app/AppEngine.h"
#include "data/Triggers.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/TownValueReward.h"
#include "goals/Goal.h"
#include "goals/live/GoalKeeper.h"
#include "goals/live/TimedEventData.h"
#include "goals/ui/CareerChallengeDialog.h"
#include "goals/ui/CompetitionDialogs.h"
#include "notifications/ui/HelpManager.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ZebObject.h"
#include "qf/Format.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/CameraTransition.h"
#include "worldview/ui/gamecamera/Frustum.h"

#include <memory>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// Takes the box straight from a MessageBox factory call, so the callers below need no null test of
// their own.
void EventsShowOnGameLayer(const std::shared_ptr<MessageBoxDialog>& box)
{
    if (box)
        box->SetToGameLayerOnly();
}

// The completion text of a building of `type`; the first matching family
// decides.
Symbol EventsConstructionText(const ObjectType& type)
{
    // The order matters for a type that belongs to several families: one that is both a social
    // building and a workplace gets the social text, because this test returns first.
    if (type.IsType(Symbol(OBJECT_MM_LAKE)) || type.IsType(Symbol(OBJECT_MM_COMMUNITYCENTER)) ||
        type.IsType(Symbol(OBJECT_MM_WORLDRECORDCENTER)) || type.IsType(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL)))
        return Symbol(STRING_CONSTRUCTION_SOCIAL_COMPLETE);
    if (type.IsType(Symbol(OBJECT_ABSTRACT_WORKPLACE)))
        return Symbol(STRING_CONSTRUCTION_WORKPLACE_COMPLETE);
    if (type.IsType(Symbol(OBJECT_ABSTRACT_BUSINESS)))
        return Symbol(STRING_CONSTRUCTION_SHOP_COMPLETE);
    return Symbol(STRING_CONSTRUCTION_COMPLETE);
}

} // namespace

// The neighbours are kept as functions and asked again at each use, so a save or director replaced
// later is seen by the next event. The scene passes itself here while it is still being built, so
// nothing may be called on it yet.
SceneEvents::SceneEvents(SceneGame& scene, Neighbours neighbours)
    : m_Scene(scene), m_Neighbours(std::move(neighbours))
{
}

// Null both without a function and when the function has no save to give. Callers keep the
// returned pointer in a local, which holds the save alive for the whole operation.
std::shared_ptr<SaveGame> SceneEvents::Save() const
{
    return m_Neighbours.m_SaveGame ? m_Neighbours.m_SaveGame() : nullptr;
}

// The director is not owned and not cached; each notice asks for it anew and is dropped when there
// is none.
NotificationDirector* SceneEvents::Director() const
{
    return m_Neighbours.m_Director ? m_Neighbours.m_Director() : nullptr;
}

// Reads two limits from the flags of the event's action, then asks each person the filters leave.
// An event without an action keeps flags at 0 and so has neither limit.
void SceneEvents::AdvertiseEvent(const Symbol& event, ZebObject* source, MapObject* target, int radius)
{
    const ZebWorld* world = m_Scene.GetZebWorld();
    const Symbol house = world ? world->GetHouseID() : Symbol();
    uint32_t flags = 0;
    if (const ActionFactory* actions = ActionFactory::GetInstance()) {
        if (const Action* action = actions->GetAction(event))
            flags = action->GetFlags();
    }
    const bool householdOnly = (flags & Action::AtHome) != 0;
    const bool singleResponder = (flags & Action::ActionEventOnce) != 0;
    // Compared with a squared distance, which spares a square root for each person. A radius of 5
    // gives 25: someone 3 and 4 units away along two axes (9 + 16 = 25) is still asked, since only
    // a greater distance is skipped.
    const float radiusSquared = float(radius) * float(radius);

    // A copy: a response may change who is in the lot.
    std::vector<ZebObject*> people;
    for (const auto& entry : m_Scene.GetZebRegistry().GetActive())
        people.push_back(entry.second);
    for (ZebObject* zeb : people) {
        // The target can be any placed object; the person is compared as its MapObject base, so
        // this skips the person only when it is the target itself.
        if (zeb == target || zeb == source)
            continue;
        // A person without a record has no known home and is left out of a household event.
        if (householdOnly && !(zeb->GetZebRecord() && zeb->GetZebRecord()->GetHome() == house))
            continue;
        if (radius > 0) {
            // A radius needs a centre, so without a source nobody passes. A radius of 0 or less
            // skips both tests and works without a source.
            if (!source || zeb->GetRoom() != source->GetRoom())
                continue;
            if (Vectormath::Aos::distSqr(zeb->GetPos(), source->GetPos()) > radiusSquared)
                continue;
        }
        // The response stands first in the condition because it must run for events open to
        // everybody too. If the first person declines and the second accepts a single-responder
        // event, the third is not asked.
        if (zeb->RespondToEvent(event, source, target) && singleResponder)
            return;
    }
}

void SceneEvents::CompleteEvent(const Symbol& event, ZebObject* zeb)
{
    if (event == Symbol())
        return;
    // No null test is needed: the scene makes a keeper in its constructor and SetGoalKeeper
    // ignores null.
    m_Scene.GetSceneGoalKeeper()->GoalCompleted(event, zeb, true);
    if (zeb)
        zeb->CompleteEvent(event);
    // The sound depends on the event alone and plays without a person as well.
    if (event == Symbol(GOAL_PLATINUMMOOD))
        sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_EVENT_PLATINUMMOOD));
    if (HelpManager* help = m_Neighbours.m_Help ? m_Neighbours.m_Help() : nullptr)
        help->NotifyCompleteEvent(event);
}

void SceneEvents::WatchedConditionalEvent(const Symbol& type, const Symbol& object)
{
    // Registers a change of 1 for the pair of type and object; without a save the event is lost,
    // not kept for later.
    if (const std::shared_ptr<SaveGame> save = Save())
        save->GetGoalList().GetWatcherList().RegisterConditionalChange(type, object, 1);
}

void SceneEvents::WatchedEvent(const Symbol& event)
{
    if (const std::shared_ptr<SaveGame> save = Save())
        save->GetGoalList().GetWatcherList().RegisterChange(event, 1);
}

// The dialog and the payout are independent. A pair on the dance floor is paid without a dialog,
// and a missing save or table drops only the payout, after the dialog was queued.
void SceneEvents::OnRelationshipRewardReceived(const Symbol& state, const ZebObject* a, const ZebObject* b)
{
    if (!m_Scene.DancefloorContainsZebs(a, b)) {
        if (NotificationDirector* director = Director())
            director->AddRelationshipMilestoneDialog(state, a ? a->GetID().ToCString() : CString(),
                                                     b ? b->GetID().ToCString() : CString());
    }
    const std::shared_ptr<SaveGame> save = Save();
    const RelationshipData* relationships = RelationshipData::m_Instance;
    if (!save || !relationships)
        return;
    save->AdjustMoneyNoTelemetry(relationships->GetStateTransitionZebcoins(state));
    save->AdjustMetascoreXPNoTelemetry(relationships->GetStateTransitionXP(state));
}

void SceneEvents::OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward)
{
    // The dialog gets the same m_GiveLsp that is credited below, so the figure shown and the
    // points paid agree. Without a save the dialog is still queued.
    if (NotificationDirector* director = Director())
        director->AddTownValueRewardDialog(newTownValue, reward.m_GiveLsp);
    const std::shared_ptr<SaveGame> save = Save();
    if (!save)
        return;
    save->AdjustLifestylePoints(reward.m_GiveLsp, L"Town Value Milestone");
    const Symbol tutorial(TUTORIAL_TOWNVALUE);
    // The first reward paid also ends the town-value tutorial; later ones find it disabled and
    // leave it alone.
    if (!save->IsTutorialDisabled(tutorial))
        save->DisableTutorial(tutorial);
}

// Turns the camera to the person for a goal a person can complete, hands over the notice, then
// completes the general goal event and asks for a save.
void SceneEvents::ShowGoalCompleted(ZebObject* zeb, const Goal* goal)
{
    if (!goal)
        return;
    // Read now and captured by value, because the notice may run only when the camera arrives; it
    // then shows the price as it was at completion.
    const int price = m_Scene.GetSceneGoalKeeper()->GetGoalPrice(*goal);
    // Goals are re-read in place by a content update, so the pointer stays
    // valid until the notice is queued.
    auto notify = [this, goal, price] {
        // Looked up when the notice is due, which can be frames after this call has returned.
        if (NotificationDirector* director = Director())
            director->AddGoalFinished(*goal, price);
    };
    // Stays null for a goal without a person or one no person can complete. SceneGame itself
    // returns the address of its camera blend, so with it a null here means the branch below was
    // not taken.
    gamecamera::CameraTransition* transition = nullptr;
    if (zeb && goal->IsZebCompletable()) {
        m_Scene.SetCameraLookAt(zeb);
        m_Scene.SetZoom(m_Scene.GetCameraMinZoom());
        transition = m_Scene.GetCameraTransition();
    }
    // Without a camera to wait for, the notice is not held back.
    if (transition)
        transition->SetOnTransitionEnd(notify);
    else
        notify();
    // Queued for the person whether or not the goal is one a person can complete.
    if (zeb)
        zeb->QueueZebAction(Symbol(ACTION_PERSONALITY), nullptr, Tile::NotSet, Symbol(), -1);
    // Completed for nobody even when a person was given: the keeper and the help hear of it, but
    // the person's own CompleteEvent is not called.
    CompleteEvent(Symbol(EVENT_GOALCOMPLETE), nullptr);
    // Requested last, once the goal event has been completed.
    if (AppEngine* engine = m_Neighbours.m_Engine ? m_Neighbours.m_Engine() : nullptr)
        engine->SaveWhenSafe();
}

void SceneEvents::CheckPhotoGoalComplete()
{
    if (m_Scene.GetWorldMode() == SceneGame::kWorldTownMap)
        return;
    GoalKeeper* keeper = m_Scene.GetSceneGoalKeeper();
    std::vector<const Goal*> goals;
    // Collected into a list of its own before anything is completed, so a completion cannot
    // disturb the walk over the goals.
    keeper->ActiveGoalsWithType(Photo, goals);
    const Symbol zebType(OBJECT_ABSTRACT_ZEB);
    const Symbol petType(OBJECT_ABSTRACT_PET);
    // Taken once, so every person and pet is tested against the same view.
    const gamecamera::Frustum frustum = m_Scene.GetCameraFrustum();
    for (const Goal* goal : goals) {
        const Symbol focus = goal->m_FocusObject;
        for (const auto& object : m_Scene.GetObjectList().GetObjects()) {
            if (!object || !object->IsType(focus))
                continue;
            // People and pets count by their position against the frustum; other objects answer
            // through their own IsInView.
            const bool living = object->IsType(zebType) || object->IsType(petType);
            if (living ? frustum.TestPoint(object->GetPos(), 0.0f) : object->IsInView()) {
                keeper->CheckGoalComplete(focus, Photo);
                // One hit is enough: two lamps in view check a lamp goal once. Leaving right after
                // the call also means the walk does not go on in an object list the completion may
                // have changed.
                break;
            }
        }
    }
}

// Asks two triggers, buildings before houses, and shows at most one box in a call.
void SceneEvents::CheckForBuildingCompletion()
{
    const std::shared_ptr<SaveGame> save = Save();
    if (!save)
        return;
    Triggers& triggers = Triggers::Get();
    Symbol building;
    // IsTriggered fills `building` before the unlock test reads it, so the order of the two
    // conditions must stay. A building already unlocked falls through to the house trigger.
    if (triggers.IsTriggered(Symbol(EVENT_BUILDING_BUILT), building) && !save->IsBuildingUnlocked(building)) {
        const ObjectFactory* factory = ObjectFactory::GetInstance();
        const ObjectType* type = factory ? factory->GetObjectType(building) : nullptr;
        // An unknown type ends the whole check; the house trigger is not asked in this call
        // either.
        if (!type)
            return;
        String text = StringHelper::GetInstance().GetLocalizedString(EventsConstructionText(*type));
        // The type's id is also the key of its localized name, which replaces slot 0 of the text.
        const String name = StringHelper::GetInstance().GetLocalizedString(type->GetID());
        qf::internal::Replace(FormatOptions::Default, text, 0, name);
        EventsShowOnGameLayer(MessageBox::CreateMessage(Symbol(STRING_CONSTRUCTION_COMPLETE_TITLE), text,
                                                        Symbol(SOUND_UI_GENERIC_SELECTITEM)));
        return;
    }
    if (triggers.IsTriggered(Symbol(EVENT_HOUSE_BUILT), building) && !save->IsBuildingUnlocked(building))
        EventsShowOnGameLayer(MessageBox::CreateMessage(Symbol(STRING_CONSTRUCTION_COMPLETE_TITLE),
                                                        Symbol(STRING_NPC_CONSTRUCTION_COMPLETE),
                                                        Symbol(SOUND_UI_GENERIC_SELECTITEM)));
}

void SceneEvents::CheckForGotoWorkMessages()
{
    // One entry for each career. The first person is used only while the count stays at 1.
    struct Reminder {
        const Career* m_Career;
        std::shared_ptr<ZebRecord> m_First;
        int m_Count;
    };
    std::vector<Reminder> reminders;
    // Walks every live person, not just the active ones, since someone due at work may be outside
    // the lot shown.
    for (const auto& entry : m_Scene.GetZebRegistry().GetZebs()) {
        ZebObject* zeb = entry.second.get();
        if (!zeb || !zeb->GoToWorkMessageNeeded())
            continue;
        // Noted while gathering, before any box exists, so each person enters the count once for
        // this reminder.
        zeb->GotoWorkMessageShown();
        const Career* career = zeb->GetZebRecord() ? zeb->GetZebRecord()->GetCareer() : nullptr;
        bool counted = false;
        for (Reminder& reminder : reminders) {
            // Careers are compared by address, so people are grouped only when their records hand
            // out the same Career object.
            if (reminder.m_Career == career) {
                ++reminder.m_Count;
                counted = true;
                break;
            }
        }
        if (!counted)
            reminders.push_back({ career, zeb->GetRecordPointer(), 1 });
    }
    // Three people due, two in one career and one in another, give counts of 2 and 1: one box
    // naming the career with its count and one for the single person.
    for (const Reminder& reminder : reminders) {
        EventsShowOnGameLayer(reminder.m_Count == 1 ? MessageBox::CreateGoToWorkReminder(reminder.m_First)
                                                    : MessageBox::CreateGoToWorkReminder(reminder.m_Career,
                                                                                         reminder.m_Count));
    }
}

void SceneEvents::CheckChallengeDialogTrigger()
{
    Triggers& triggers = Triggers::Get();
    Symbol value;
    if (triggers.IsTriggered(Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER_DIALOG), value)) {
        NotificationDirector* director = Director();
        // The dialog is built only when there is a director to queue it.
        if (const std::shared_ptr<CareerChallengeDialog> dialog = director ? BuildCareerChallengeDialog() : nullptr)
            director->AddNotification(dialog);
    }
    if (triggers.IsTriggered(Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER_MSG), value))
        MessageBox::CreateMessage(Symbol("STRING_SCHOOL_CHALLENGE_TITLE"), Symbol("STRING_SCHOOL_CHALLENGE_TIP"),
                                  Symbol());
    // Runs on every call, whether or not a trigger above fired.
    if (TimedEventData* events = TimedEventData::Get())
        events->ShowTriggeredNotifications();
}

// Compares the home in the player's record with the house shown. It does not ask whether the
// person stands in the lot, as a live object exists for people elsewhere too.
bool SceneEvents::IsPlayerAtHome() const
{
    const ZebWorld* world = m_Scene.GetZebWorld();
    if (m_Scene.GetWorldMode() != SceneGame::kWorldHouse || !world)
        return false;
    const IZebObject* player = m_Scene.GetPlayerZeb();
    const ZebRecord* record = player ? player->GetZebRecord() : nullptr;
    return record && record->GetHome() == world->GetHouseID();
}

bool SceneEvents::IsPlayerAtCommunityLot() const
{
    const std::shared_ptr<SaveGame> save = Save();
    if (!save)
        return false;
    // Goes by the scene's location, not by the person's position; a location without a house
    // record is no community lot.
    const auto house = save->GetHouseRecord(m_Scene.GetLocation());
    return house && house->IsCommunityLot();
}

} // namespace qf::app
