// The autonomy tables at work: which entries are possible for a person now,
// the weighted draw among them, and turning the chosen entry into a queued
// action; the reactions to others' events and a pet called over.
#include "people/live/Autonomy.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/IObjectType.h"
#include "game/ChoiceDistribution.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "goals/IGoalKeeper.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Database.h"
#include "people/live/AutonomyData.h"
#include "people/live/ZebObject.h"
#include "savegame/BuffKeeper.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace qf::app {

namespace {

// Seconds of the other person's action that must remain for someone to
// join in by watching or interrupting.
constexpr float kAutonomyJoinTimeLeftSeconds = 10.0f;
// A motive average at or below this makes a person sad.
constexpr float kAutonomySadAverage = 0.3f;

// Straight-line distance in world units. Height counts too, so two people one above the other are
// not at distance 0. Callers must bring their radius to the same units before comparing.
float AutonomyDistance(const MapObject& a, const MapObject& b)
{
    const Vectormath::Aos::Point3& p = a.GetPos();
    const Vectormath::Aos::Point3& q = b.GetPos();
    const float dx = p.getX() - q.getX();
    const float dy = p.getY() - q.getY();
    const float dz = p.getZ() - q.getZ();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The active people of the person's scene.
std::vector<ZebObject*> AutonomyActivePeople(const ZebObject& zeb)
{
    std::vector<ZebObject*> people;
    // Without a scene the list stays empty, so callers that loop over it find nobody and need no
    // check of their own. The person asked about is not filtered out here; GetZebForAutonomyAction
    // does that itself.
    if (IPlacedObjectScene* scene = zeb.GetPlacedObjectScene()) {
        for (IZebObject* person : scene->GetActiveZebObjects()) {
            // The inner zeb is the listed person and hides the parameter of the same name. Null
            // entries and those that are no ZebObject are dropped, so callers may dereference each
            // result.
            if (ZebObject* zeb = person ? person->ToZebObject() : nullptr)
                people.push_back(zeb);
        }
    }
    return people;
}

// The common test for joining another person: it is not walking and has
// more than ten seconds of its action left.
bool AutonomyCanJoin(ZebObject& other)
{
    return other.GetZebPhaseID() != Symbol(PHASE_WALK) &&
           other.GetCurrentActionTimeLeft() > kAutonomyJoinTimeLeftSeconds;
}

bool AutonomyHasBuff(const ZebObject& zeb, const char* buff)
{
    // A person without a record counts as having no buff.
    const ZebRecord* record = zeb.GetZebRecord();
    return record && record->HasBuff(Symbol(buff));
}

// A required bowl counts only while one of its kind is full.
bool AutonomyAnyBowlFull(const ZebObject& zeb, const Symbol& type)
{
    IPlacedObjectScene* scene = zeb.GetPlacedObjectScene();
    if (!scene)
        return false;
    std::vector<MapObject*> bowls;
    // Looks at every object of the type, since the occupable one found by ActionIsPossible need
    // not be the full one.
    scene->FindObjectsByType(type, bowls);
    return std::any_of(bowls.begin(), bowls.end(), [](MapObject* bowl) { return bowl && bowl->IsBowlFull(); });
}

// Queues the chosen action and says so in the log, so that a run shows what
// people chose by themselves.
void AutonomyQueue(ZebObject& zeb, const Symbol& action, MapObject* target, const Tile& tile)
{
    // An action unknown to the factory is dropped here without a log line. DoAutonomyAction still
    // reports true in that case, because its result tells that a candidate was drawn, not that an
    // action was queued.
    const ActionFactory* factory = ActionFactory::GetInstance();
    if (!factory || !factory->GetAction(action))
        return;
    zeb.QueueZebAction(action, target, tile, Symbol(), -1);
    log::info.GetStream() << "Autonomy: " << zeb.GetID().c_str() << " chose " << action.c_str()
                          << (target ? " on " : "") << (target ? target->GetID().c_str() : "") << "\n";
}

// Builds the positive answer. The negative one is a default ActionData, which callers recognise by
// m_Valid, so a candidate must go through here to be drawn or performed.
Autonomy::ActionData AutonomyCandidate(const Symbol& group, MapObject* object, const Symbol& objectRequired)
{
    Autonomy::ActionData candidate;
    candidate.m_Valid = true;
    candidate.m_Group = group;
    candidate.m_Object = object;
    candidate.m_ObjectRequired = objectRequired;
    return candidate;
}

} // namespace

// Settles one idle adult in a fixed order: sending a visitor home, the scene change test, going on
// with the last conversation, and last the draw from the table. Sending home does not end the
// check; the later steps still run in the same call.
bool Autonomy::CheckNeedsAdult(ZebObject* zeb)
{
    if (!zeb)
        return false;
    ISceneGame* scene = zeb->GetScene();
    ZebRecord* record = zeb->GetZebRecord();
    // Away from home: sent home when housebound, or when the lot holds more
    // people than the device keeps, not counting those already leaving.
    if (record && record->GetMapLocation() != record->GetHome()) {
        bool sendHome = zeb->IsHousebound() && !zeb->IsBabysitting();
        // The crowd is counted only when being housebound has not already decided the matter.
        if (!sendHome && scene) {
            int32_t count = 0;
            int32_t leaving = 0;
            for (ZebObject* other : AutonomyActivePeople(*zeb)) {
                if (!other->IsControllable())
                    continue;
                ++count;
                if (other->IsActionInQueue(Symbol(ACTION_LEAVEAREA)))
                    ++leaving;
            }
            // With 7 controllable people of whom 2 are leaving and a limit of 4, 5 > 4 sends this
            // person home. With 3 leaving, 4 > 4 is false and it stays, so people already on their
            // way are not made up for twice.
            sendHome = count - leaving > scene->GetMaxZebModelsLoaded();
        }
        if (sendHome)
            zeb->QueueLeaveArea(record->GetHome());
    }

    // With the tweak on, a player's adult switches between map and home instead of choosing an
    // action. The result is true even without a scene, so the tables are never reached.
    if (Tweaks::SCENE_CHANGE_TEST && zeb->IsPlayerZeb()) {
        IPlacedObjectScene* placed = zeb->GetPlacedObjectScene();
        if (scene) {
            if (placed && placed->IsTownMapView())
                scene->GoHome(false);
            else
                scene->GotoMap();
        }
        return true;
    }

    // Has a side effect: unless the talk is resumed, the remembered partner is forgotten. It must
    // therefore be asked once per check and its answer used.
    const ActionData again = GetPreviousConversationZeb(zeb);
    if (again.m_Valid) {
        PerformAction(zeb, again);
        return true;
    }
    return DoAutonomyAction(zeb, zeb->IsPlayerZeb() ? "autonomy_adult_player" : "autonomy_adult");
}

bool Autonomy::CheckNeedsToddler(ZebObject* zeb)
{
    return zeb && DoAutonomyAction(zeb, zeb->IsPlayerZeb() ? "autonomy_toddler_player" : "autonomy_toddler");
}

bool Autonomy::CheckNeedsInfant(ZebObject* zeb) { return zeb && DoAutonomyAction(zeb, "autonomy_infant"); }

bool Autonomy::CheckNeedsDog(ZebObject* zeb)
{
    if (!zeb)
        return false;
    // A dog chooses for itself only while the treasure goal is triggered. Without a scene or a
    // goal keeper there is no such goal and the dog does nothing.
    IGoalKeeper* goals = zeb->GetScene() ? zeb->GetScene()->GetGoalKeeper() : nullptr;
    if (!goals || !goals->IsTriggered(Symbol(GOAL_DOG_FINDTREASURE)))
        return false;
    return DoAutonomyAction(zeb, "autonomy_dog");
}

bool Autonomy::CheckNeedsCat(ZebObject* zeb) { return zeb && DoAutonomyAction(zeb, "autonomy_cat"); }

// Filters first and draws afterwards. With importances 10, 30 and 60 where the last is not
// possible, the draw is between 10 and 30 only; an impossible entry never uses up the turn.
bool Autonomy::DoAutonomyAction(ZebObject* zeb, const char* table)
{
    if (!zeb)
        return false;
    // One opening serves the entries and the chosen group's action: the
    // file is read as it is at this choice.
    const std::unique_ptr<serialization::Database> tables = AutonomyData::GetInstance().OpenTables();
    if (!tables)
        return false;
    Random::ChoiceDistribution<ActionData> candidates;
    for (const AutonomyData::ActionGroup& entry :
         AutonomyData::GetActionGroupsForPosture(*tables, table, zeb->GetPosture())) {
        const ActionData candidate = ActionIsPossible(zeb, entry.m_GroupId, entry.m_ObjectRequired);
        // A negative importance (damaged data) counts as 0, so that the
        // running sums of the draw never fall.
        if (candidate.m_Valid)
            candidates.Add(float(std::max(entry.m_Importance, 0)), candidate);
    }
    // An empty distribution has no slot to draw, so this must come before GetRandomSlot.
    if (candidates.GetCount() == 0)
        return false;
    const int slot = candidates.GetRandomSlot();
    // Passes the open tables on, so the group's action is read from the same opening as the
    // entries.
    PerformAction(zeb, candidates.GetItem(size_t(slot)), *tables);
    return true;
}

// Answers whether a group can be chosen now and, where it concerns someone or something, which
// one. Groups with their own condition are tested first and return in their branch; whatever
// remains is judged only by the object it requires.
Autonomy::ActionData Autonomy::ActionIsPossible(ZebObject* zeb, const Symbol& group, const Symbol& objectRequired)
{
    if (!zeb)
        return ActionData();
    IPlacedObjectScene* placed = zeb->GetPlacedObjectScene();
    const ZebRecord* record = zeb->GetZebRecord();

    if (group == Symbol(ACTION_INFANT_PEE)) {
        if (AutonomyHasBuff(*zeb, "BUFF_INFANT_NEEDSTOPEE"))
            return AutonomyCandidate(group, nullptr, objectRequired);
        return ActionData();
    }
    // The candidate may carry another group than the one asked for: FindBestPanicAction picks the
    // toddler's form or running to give notice. Infants never panic.
    if (group == Symbol(ACTION_PANIC)) {
        if (!zeb->IsType(Symbol(OBJECT_INFANT)) && placed && placed->AreObjectsBurning())
            return FindBestPanicAction(zeb);
        return ActionData();
    }
    if (group == Symbol(ACTION_WATCH_SPEECH)) {
        // Two passes over the same list, so a speech anywhere wins over a snuggling person listed
        // earlier. For a speech the target is the object the speaker uses, for a snuggle the
        // person. No radius applies.
        const std::vector<ZebObject*> people = AutonomyActivePeople(*zeb);
        for (ZebObject* other : people) {
            if (other->GetZebActionID() == Symbol(ACTION_MAKE_SPEECH) && other->GetZebActionArg1())
                return AutonomyCandidate(group, other->GetZebActionArg1(), objectRequired);
        }
        for (ZebObject* other : people) {
            if (other->GetZebActionID() == Symbol(ACTION_SNUGGLE) && other->GetZebActionArg1())
                return AutonomyCandidate(group, other, objectRequired);
        }
        return ActionData();
    }
    if (group == Symbol(AUTONOMY_ADMIRE_PRIUS)) {
        MapObject* car = placed ? placed->FindRandomObjectByType(Symbol(OBJECT_CAR_PRIUS)) : nullptr;
        return car ? AutonomyCandidate(group, car, objectRequired) : ActionData();
    }
    if (group == Symbol(AUTONOMY_CHAT_WITH_SOMEONE)) {
        ZebObject* partner = GetZebForAutonomyAction(zeb, [zeb](ZebObject* other) { return zeb->IsZebTalkableTo(other); });
        return partner ? AutonomyCandidate(group, partner, objectRequired) : ActionData();
    }
    if (group == Symbol(AUTONOMY_INTERRUPT)) {
        ZebObject* talker = GetZebForAutonomyAction(zeb, [](ZebObject* other) {
            const Action* action = other->GetAction();
            return action && action->IsType(Symbol(ACTION_CONVERSATION)) && AutonomyCanJoin(*other);
        });
        return talker ? AutonomyCandidate(group, talker, objectRequired) : ActionData();
    }
    if (group == Symbol(AUTONOMY_WATCH_ZEB)) {
        // Only someone busy without another person as first argument is watched; people engaged
        // with each other are left to AUTONOMY_INTERRUPT and its conversation test.
        ZebObject* busy = GetZebForAutonomyAction(zeb, [](ZebObject* other) {
            return other->IsBusy() && other->GetZebActionArg1ZebObject() == nullptr && AutonomyCanJoin(*other);
        });
        return busy ? AutonomyCandidate(group, busy, objectRequired) : ActionData();
    }
    // The rare form passes the same test as the common one, so nothing here makes it rarer.
    if (group == Symbol(AUTONOMY_BE_HAPPY) || group == Symbol(AUTONOMY_BE_HAPPY_RARE)) {
        if (record && record->HasPlatinumMood())
            return AutonomyCandidate(group, nullptr, objectRequired);
        return ActionData();
    }
    if (group == Symbol(AUTONOMY_BE_SAD) || group == Symbol(AUTONOMY_BE_SAD_RARE)) {
        if (record && record->GetMotiveAverage() <= kAutonomySadAverage)
            return AutonomyCandidate(group, nullptr, objectRequired);
        return ActionData();
    }
    if (group == Symbol(AUTONOMY_BE_HUNGRY)) {
        if (AutonomyHasBuff(*zeb, "BUFF_HUNGRY") || AutonomyHasBuff(*zeb, "BUFF_STARVING"))
            return AutonomyCandidate(group, nullptr, objectRequired);
        return ActionData();
    }
    if (group == Symbol(AUTONOMY_BUFF_ACTION)) {
        // Only the existence of a buff action is tested here. Which one it is gets asked again in
        // QueueChosenAction, since the group has no fixed action.
        ZebRecord* buffs = zeb->GetZebRecord();
        if (buffs && buffs->GetBuffKeeper().HasBuffIdleAction())
            return AutonomyCandidate(group, nullptr, objectRequired);
        return ActionData();
    }
    // Reactions come only through events.
    if (group == Symbol(AUTONOMY_REACT_TO_ACCIDENT) || group == Symbol(AUTONOMY_REACT_TO_ACTION))
        return ActionData();

    // A group without a required object is possible at any time.
    if (int(objectRequired) == 0)
        return AutonomyCandidate(group, nullptr, objectRequired);
    ISceneGame* scene = zeb->GetScene();
    // An object of the right type is not enough, it must also be free to occupy. A bowl must pass
    // the fullness test as well.
    MapObject* occupable = scene ? scene->FindOccupableObjectOfType(objectRequired) : nullptr;
    if (!occupable)
        return ActionData();
    if (occupable->IsType(Symbol(OBJECT_ABSTRACT_BOWL)) && !AutonomyAnyBowlFull(*zeb, objectRequired))
        return ActionData();
    // The action finds its object itself.
    return AutonomyCandidate(group, nullptr, objectRequired);
}

// For callers without open tables, such as reactions and a resumed conversation. The draw uses the
// overload below.
void Autonomy::PerformAction(ZebObject* zeb, const ActionData& candidate)
{
    if (!zeb)
        return;
    Symbol action;
    Symbol arg1;
    AutonomyData::GetInstance().GetSpecificActionFromGroup(candidate.m_Group, action, arg1);
    QueueChosenAction(zeb, candidate, action, arg1);
}

void Autonomy::PerformAction(ZebObject* zeb, const ActionData& candidate, serialization::Database& tables)
{
    if (!zeb)
        return;
    Symbol action;
    Symbol arg1;
    AutonomyData::GetSpecificActionFromGroup(tables, candidate.m_Group, action, arg1);
    QueueChosenAction(zeb, candidate, action, arg1);
}

// The common end of both PerformAction overloads. The action is taken by value because a buff's
// idle action replaces the one from the table.
void Autonomy::QueueChosenAction(ZebObject* zeb, const ActionData& candidate, Symbol action, const Symbol& arg1)
{
    if (candidate.m_Group == Symbol(AUTONOMY_BUFF_ACTION)) {
        ZebRecord* record = zeb->GetZebRecord();
        action = record ? record->GetBuffKeeper().GetBuffIdleAction() : Symbol();
    }
    MapObject* target = candidate.m_Object;
    // Without a target, arg1 is not looked at and an empty action is ignored. This is the path of
    // moods, buffs and actions that find their object themselves.
    if (!target) {
        if (int(action) != 0)
            AutonomyQueue(*zeb, action, nullptr, Tile::NotSet);
        return;
    }
    // With a target, arg1 decides the form: the position form also passes the tile of an interest
    // point, the object form only the target. Any other value, an empty one included, queues
    // nothing.
    if (arg1 == Symbol(ARG1POSITION)) {
        const int point = target->GetAppropriateInterestPoint(target->GetPos(), false, zeb, nullptr);
        // A negative index means no suitable point, and GetInterestPoint must not be called with
        // it.
        if (point < 0)
            return;
        AutonomyQueue(*zeb, action, target, WorldToTile(target->GetInterestPoint(point)));
    } else if (arg1 == Symbol(ARG1OBJECT)) {
        AutonomyQueue(*zeb, action, target, Tile::NotSet);
    }
}

ZebObject* Autonomy::GetZebForAutonomyAction(ZebObject* zeb, const std::function<bool(ZebObject*)>& predicate)
{
    if (!zeb)
        return nullptr;
    // The tweak is in tiles.
    const float radius = float(Tweaks::ZEB_AUTONOMY_RADIUS) * 32.0f;
    // Takes the first match in the scene's order, not the nearest. A tweak of 5 tiles gives 160
    // world units, and someone at exactly 160 is already out of reach.
    for (ZebObject* other : AutonomyActivePeople(*zeb)) {
        if (other == zeb || AutonomyDistance(*zeb, *other) >= radius)
            continue;
        // An empty predicate accepts anyone within the radius.
        if (!predicate || predicate(other))
            return other;
    }
    return nullptr;
}

Autonomy::ActionData Autonomy::FindBestPanicAction(ZebObject* zeb)
{
    ISceneGame* scene = zeb ? zeb->GetScene() : nullptr;
    MapObject* burning = scene ? scene->GetClosestBurningObject(zeb->GetPos()) : nullptr;
    if (!burning)
        return ActionData();
    const bool toddler = zeb->IsType(Symbol(OBJECT_TODDLER));
    // A fire in the same room makes anyone panic, the player's people included. A fire elsewhere
    // only sends others running to give notice; a player's person gets no candidate.
    if (burning->GetRoom() == zeb->GetRoom())
        return AutonomyCandidate(Symbol(toddler ? ACTION_PANIC_TODDLER : ACTION_PANIC), burning, Symbol());
    if (!zeb->IsPlayerZeb())
        return AutonomyCandidate(Symbol(toddler ? ACTION_RUNANDNOTICE_TODDLER : ACTION_RUNANDNOTICE), burning,
                                 Symbol());
    return ActionData();
}

// Works in two parts. Haunting and ghosts are handled first, without regard to the causer; then
// the event is read as an action's ID, to react to what another person did nearby.
void Autonomy::ReactToEvent(const Symbol& event, ZebObject* reactor, ZebObject* causer)
{
    if (!reactor || !reactor->IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        return;
    const bool infant = reactor->IsType(Symbol(OBJECT_INFANT));
    if (event == Symbol(EVENT_HAUNTED)) {
        // Needs a room, unlike the ghost below: a person outside any room is not frightened by
        // haunting.
        if (!infant && !reactor->IsBusy() && reactor->GetRoom()) {
            reactor->Interrupt();
            const bool toddler = reactor->IsType(Symbol(OBJECT_TODDLER));
            PerformAction(reactor, AutonomyCandidate(Symbol(toddler ? ACTION_AUTONOMY_FRIGHTENED_TODDLER
                                                                    : ACTION_AUTONOMY_FRIGHTENED),
                                                     nullptr, Symbol()));
        }
    } else if (event == Symbol(EVENT_GHOST)) {
        if (!infant && !reactor->IsBusy() &&
            (!reactor->GetAction() || !reactor->IsActionInQueue(Symbol(ACTION_ABSTRACT_EVENT)))) {
            // Interrupts before queueing, so that the fright does not wait behind what the person
            // was doing.
            reactor->Interrupt();
            PerformAction(reactor, AutonomyCandidate(Symbol(ACTION_SCARED_OF_GHOST), nullptr, Symbol()));
        }
    }

    // Stands after the ghost events on purpose of order: a player's child can still be frightened,
    // but does not react to celebrations or accidents.
    if (reactor->IsPlayerZeb() && reactor->IsType(Symbol(OBJECT_ABSTRACT_CHILD)))
        return;
    Symbol group;
    const ActionFactory* factory = ActionFactory::GetInstance();
    // Events share their symbols with actions, so the factory can tell whether this one is a kind
    // of celebration. An event it does not know gives null and can still match the bladder
    // failure.
    const Action* definition = factory ? factory->GetAction(event) : nullptr;
    if (definition && definition->IsType(Symbol(ACTION_ABSTRACT_CELEBRATE)))
        group = Symbol(AUTONOMY_REACT_TO_ACTION);
    else if (event == Symbol(ACTION_BLADDERFAILURE))
        group = Symbol(AUTONOMY_REACT_TO_ACCIDENT);
    else
        return;
    // The tweak is compared with world units, without the tile factor.
    if (!causer || reactor->IsBusy() ||
        !(AutonomyDistance(*reactor, *causer) < float(Tweaks::ZEB_AUTONOMY_REACT_RADIUS)))
        return;
    // Reached only by an idle person closer than the radius; one at exactly the radius does not
    // react. The causer becomes the target, so the table's arg1 must be one of the two forms
    // QueueChosenAction accepts.
    reactor->Interrupt();
    PerformAction(reactor, AutonomyCandidate(group, causer, Symbol()));
}

Autonomy::ActionData Autonomy::GetPreviousConversationZeb(ZebObject* zeb)
{
    if (!zeb)
        return ActionData();
    ISceneGame* scene = zeb->GetScene();
    const Symbol partnerId = zeb->m_ConversationPartner;
    IZebObject* known = scene && int(partnerId) != 0 ? scene->GetZeb(partnerId) : nullptr;
    // The chance is rolled last, only for a partner who is free and not the player's. With
    // TALK_CHANCE_AGAIN at 30, a roll of 29 resumes the talk and 30 does not.
    if (known && !known->IsBusy() && !known->IsPlayerZeb() &&
        float(Random::GetPercent()) < Tweaks::TALK_CHANCE_AGAIN) {
        // The scene may know a person who is not active on the lot, so the partner is looked up
        // again among the active people, which also yields the ZebObject needed as target.
        for (ZebObject* partner : AutonomyActivePeople(*zeb)) {
            if (partner->GetID() != partnerId)
                continue;
            if (partner->IsActive() && !partner->IsBusy() && !partner->IsInPool())
                return AutonomyCandidate(Symbol(AUTONOMY_CHAT_WITH_SOMEONE), partner, Symbol());
            // The ID has been found but its owner is not available, so searching on is pointless;
            // the partner is forgotten below.
            break;
        }
    }
    // Every failed attempt ends here, a lost roll included, so a partner gets one chance. A
    // resumed talk returns earlier and leaves the partner remembered.
    zeb->m_ConversationPartner = Symbol();
    return ActionData();
}

// Looks up what a pet would do with an object of this type, in the same table its own choices come
// from. It queues nothing and does not ask for the dog's treasure goal. Anyone but a dog or cat
// gets an empty symbol.
Symbol Autonomy::GetAutonomousActionForObject(ZebObject* zeb, const IObjectType* type)
{
    if (!zeb)
        return Symbol();
    const char* table = nullptr;
    if (zeb->IsType(Symbol(OBJECT_ABSTRACT_DOG)))
        table = "autonomy_dog";
    else if (zeb->IsType(Symbol(OBJECT_ABSTRACT_CAT)))
        table = "autonomy_cat";
    if (!table)
        return Symbol();
    return AutonomyData::GetInstance().GetActionWithRequiredObject(table, type);
}

} // namespace qf::app
