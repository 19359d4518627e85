// A person's relationships and company: friendship and romance moved by the
// effects of actions, state changes with their milestone rewards, answers to
// others' actions and events, the two conversation states, and the
// household questions (talkable, babysitting, moving in, shared actions).
#include "people/live/ZebRelationships.h"

#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "definitions/ActionRelationshipEffect.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "people/live/ActionQueueServices.h"
#include "people/live/Autonomy.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "savegame/ObjectType.h"
#include "savegame/RelationshipData.h"
#include "savegame/SaveGame.h"
#include "savegame/TraitKeeper.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qf::app {

namespace {

// The bit of a relationship effect's response flags that asks the caller to
// respond, and the bits that keep an effect from being chosen here.
constexpr int32_t kRelResponseFlagRespond = 1024;
// The mask is 15, and one of its bits is enough to pass an effect over. Flags of 1024 are kept and
// ask for a response, while 1026 (1024 and 2) is skipped although it carries the respond bit.
constexpr int32_t kRelResponseFlagsExcluded = 1 | 2 | 4 | 8;
// How long a response icon floats, and the heart's size.
constexpr float kRelResponseIconSeconds = 5.0f;
constexpr int kRelHeartCount = 1;

// An amount that is not finite counts 0: effects and levels come from data
// and saves.
float RelFinite(float amount) { return std::isfinite(amount) ? amount : 0.0f; }

// Whole amounts: the effect's products are truncated toward 0.
float RelTruncate(float amount) { return std::trunc(RelFinite(amount)); }

// A missing type counts as not taking part, so callers can pass on what they get without a check.
bool RelTakesPartInRelationships(const IObjectType* type)
{
    return type && (type->IsType(Symbol(OBJECT_ABSTRACT_ZEB)) ||
                    type->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR)));
}

// A person without a record has no traits, so an effect that depends on a trait does not apply to
// it.
bool RelHasTrait(const ZebObject& person, const Symbol& trait)
{
    ZebRecord* record = person.GetZebRecord();
    return record && record->GetTraitKeeper().HasTrait(trait);
}

bool RelHasBuff(const ZebObject& person, SymbolConstant buff)
{
    const ZebRecord* record = person.GetZebRecord();
    return record && record->HasBuff(Symbol(buff));
}

// Some other person holds a lock on this one (a baby carried, a partner).
bool RelIsHeldByAnyone(const ZebObject& person)
{
    const std::vector<OccupiedLock>& occupants = person.GetOccupants();
    return std::any_of(occupants.begin(), occupants.end(),
                       [](const OccupiedLock& lock) { return lock.m_Holder != nullptr; });
}

// The person of the id among the scene's people; null when not there.
ZebObject* RelFindPerson(const ZebObject& person, const Symbol& id)
{
    // The id 0 stands for nobody and is not looked up. Callers must expect null, also for a person
    // who exists but is not in this scene.
    ISceneGame* scene = person.GetScene();
    IZebObject* found = scene && int(id) != 0 ? scene->GetZeb(id) : nullptr;
    return found ? found->ToZebObject() : nullptr;
}

// The current keeper is only the fallback for a person without a scene. A scene's own answer is
// passed on even when it is null, so callers test the result.
IGoalKeeper* RelGoalKeeper(const ZebObject& person)
{
    ISceneGame* scene = person.GetScene();
    return scene ? scene->GetGoalKeeper() : IGoalKeeper::GetCurrent();
}

void RelAddEventOnce(ActionData& data, const Symbol& event)
{
    // Several state changes can fall within one action. The search keeps the event from being
    // listed once for each of them.
    if (std::find(data.m_Events.begin(), data.m_Events.end(), event) == data.m_Events.end())
        data.m_Events.push_back(event);
}

std::wstring RelMilestoneReason(const Symbol& state)
{
    const RelationshipData* data = RelationshipData::m_Instance;
    const String description =
        StringHelper::GetInstance().GetLocalizedString(data ? data->GetDescription(state) : Symbol());
    return L"Rel stat-" + std::wstring(description.c_str(), description.length());
}

// The localised text with "{0}" replaced by the person's name.
String RelTextWithName(SymbolConstant text, const ZebObject& person)
{
    String result = StringHelper::GetInstance().GetLocalizedString(Symbol(text));
    const ZebRecord* record = person.GetZebRecord();
    // Without a record the placeholder is replaced by an empty string, so "{0}" does not reach the
    // player.
    internal::Replace(FormatOptions::Default, result, 0, record ? record->GetName() : String());
    return result;
}

void RelShowResponseIcons(const ZebObject& person, const ZebObject& actor, float friendship, float romance)
{
    IconLayer* icons = queue::Icons(person);
    if (!icons)
        return;
    // The tests run in order, so one icon at most appears over each of the two. Friendship above 0
    // wins over romance, and the minus needs a negative sum with neither amount positive.
    // Friendship -3 with romance 2 shows a heart, -3 with 0 a minus, and 0 with 0 nothing.
    for (const ZebObject* over : {&person, &actor}) {
        if (friendship > 0.0f)
            icons->AddPlus(over, 1, kRelResponseIconSeconds);
        else if (romance > 0.0f)
            icons->AddHeart(over, kRelHeartCount, kRelResponseIconSeconds);
        else if (friendship + romance < 0.0f)
            icons->AddMinus(over, 1, kRelResponseIconSeconds);
    }
}

// Responses to a romancing event do not advertise romancing again: two
// partners whose data answers romancing with romance would otherwise pass
// the event back and forth without end.
int s_RelRomancingAdvertisements = 0;

} // namespace

// The person is kept as a reference, so it must outlive this object.
ZebRelationships::ZebRelationships(ZebObject& person) : m_Person(person) {}

// ---- Effects and levels ----

ActionRelationshipEffect ZebRelationships::GetRelationshipEffect(const Symbol& actionId, const Symbol& targetId) const
{
    // Each way of finding nothing returns a default effect rather than an error. Callers have to
    // ask IsValid before they use the amounts or flags.
    ZebRecord* const record = m_Person.GetZebRecord();
    const Action* action = queue::LookUpAction(actionId);
    if (!action || action->GetRelationshipEffectCount() == 0 || !record)
        return ActionRelationshipEffect();
    const ZebObject* other = RelFindPerson(m_Person, targetId);
    if (!RelTakesPartInRelationships(m_Person.GetObjectType()) || !other ||
        !RelTakesPartInRelationships(other->GetObjectType()))
        return ActionRelationshipEffect();
    // The state comes from this person's own record about the target, and the conditions below are
    // matched against it.
    const Symbol state = record->GetRelationship(targetId).GetRelationshipState();
    // The last effect in definition order that applies wins.
    for (int index = action->GetRelationshipEffectCount() - 1; index >= 0; --index) {
        const ActionRelationshipEffect effect = action->GetRelationshipEffect(index);
        // A condition trait of 0 means the effect has no trait condition. Otherwise it is this
        // person, not the target, who must have the trait.
        const Symbol trait = effect.GetConditionTrait();
        if (int(trait) != 0 && !RelHasTrait(m_Person, trait))
            continue;
        if (!effect.GetConditionRelationshipStateMatches(state))
            continue;
        if ((effect.GetResponseFlags() & kRelResponseFlagsExcluded) != 0)
            continue;
        return effect;
    }
    return ActionRelationshipEffect();
}

// Only this person's relationship towards the other is adjusted here. An invalid effect or an
// object that is not a person changes nothing.
void ZebRelationships::ApplyRelationshipEffect(const ActionRelationshipEffect& effect, IZebObject* other, int count)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    ZebObject* person = other ? other->ToZebObject() : nullptr;
    if (!person || !effect.IsValid())
        return;
    // Counts of 0, 1 or below all apply the effect once. The product is truncated after the
    // multiplication, so an amount of 0.5 gives 0 for a count of 1, but 1 for a count of 3 (1.5
    // cut to 1).
    const float times = count >= 2 ? float(count) : 1.0f;
    AdjustRelationshipLevels(person, RelTruncate(times * RelFinite(effect.GetAffectFriendshipAmount())),
                             RelTruncate(times * RelFinite(effect.GetAffectRomanceAmount())));
    // The commodity is neither multiplied by the count nor truncated, unlike the two levels.
    const Symbol commodity = effect.GetAffectCommodity();
    if (int(commodity) != 0 && record)
        record->GetRelationship(person->GetID())
            .AdjustCommodity(commodity, RelFinite(effect.GetAffectCommodityAmount()));
}

void ZebRelationships::AdjustRelationshipLevels(ZebObject* other, float friendship, float romance)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!other || !record)
        return;
    // The cheat comes before the check for finite values, so a product that overflows to infinity
    // counts as 0 and does not reach the stored level.
    if (Tweaks::REL_CHEAT_EASY) {
        friendship *= 100.0f;
        romance *= 100.0f;
    }
    friendship = RelFinite(friendship);
    romance = RelFinite(romance);
    ZebRelationship relationship = record->GetRelationship(other->GetID());
    relationship.SetFriendshipLevel(relationship.GetFriendshipLevel() + friendship);
    relationship.SetRomanceLevel(relationship.GetRomanceLevel() + romance);
    // A run's log shows how people grow closer, as it shows what they chose.
    if (friendship != 0.0f || romance != 0.0f)
        log::info.GetStream() << "Relationship: " << m_Person.GetID().c_str() << " with " << other->GetID().c_str()
                              << " friendship " << relationship.GetFriendshipLevel() << " romance "
                              << relationship.GetRomanceLevel() << "\n";
    const RelationshipData* data = RelationshipData::m_Instance;
    if (!data)
        return;
    // The transition is worked out from the levels just set, so this has to follow both setters.
    // An unchanged state stops here, which keeps the rewards and goal checks from running on every
    // small adjustment.
    const Symbol current = relationship.GetRelationshipState();
    const Symbol next = data->GetStateTransition(relationship);
    if (next != current)
        OnRelationshipStateChange(other, current, next);
}

// Sets a state directly, without touching the levels. Unlike AdjustRelationshipLevels it does not
// compare the two states, so the whole state change runs even when the new state equals the old
// one.
void ZebRelationships::ChangeRelationshipState(ZebObject* other, const Symbol& newState)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!other || !record)
        return;
    const Symbol oldState = record->GetRelationship(other->GetID()).GetRelationshipState();
    OnRelationshipStateChange(other, oldState, newState);
}

// Does the work around a state change: events, goals, first-time rewards, then the record itself.
// The record keeps the old state until ChangeRelationshipState near the end, so whatever is called
// before that still reads the old state from it.
void ZebRelationships::OnRelationshipStateChange(ZebObject* other, const Symbol& oldState, const Symbol& newState)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    ISceneGame* const scene = m_Person.GetScene();
    if (!other || !record)
        return;
    // Held: the rewards and the scene may reach code that lets go of people.
    const qf::Ref<ZebObject> self(&m_Person);
    const qf::Ref<ZebObject> held(other);
    // The event goes into the current actions of both people, but the other person's action is
    // only looked at when this person has one.
    if (ActionData* data = m_Person.GetCurrentActionData()) {
        RelAddEventOnce(*data, Symbol(EVENT_RELATIONSHIP_CHANGED));
        if (ActionData* theirs = other->GetCurrentActionData())
            RelAddEventOnce(*theirs, Symbol(EVENT_RELATIONSHIP_CHANGED));
    }
    // Reaching romance from a date does not complete the goal, while reaching it from another
    // state does, once for each of the two people.
    if (oldState != Symbol(RELATIONSHIP_DATE) && newState == Symbol(RELATIONSHIP_ROMANCE) && scene) {
        scene->CompleteEvent(Symbol(GOAL_ROMANTIC), &m_Person);
        scene->CompleteEvent(Symbol(GOAL_ROMANTIC), other);
    }
    if (oldState == Symbol(RELATIONSHIP_ACQUAINTANCE) && newState == Symbol(RELATIONSHIP_FRIEND) && scene)
        scene->CompleteEvent(Symbol(GOAL_FRIENDLYTOURIST_LIKEME), nullptr);

    ZebRelationship relationship = record->GetRelationship(other->GetID());
    // The history must be asked before the record takes the new state further down. A state
    // reached a second time, such as after falling back to an earlier one, pays nothing.
    if (!relationship.IsStateInHistory(newState)) {
        const RelationshipData* data = RelationshipData::m_Instance;
        const std::wstring reason = RelMilestoneReason(newState);
        // The XP and the coins go to the other person, not to the one whose record changes.
        // Without relationship data both amounts are 0, but the scene is still told of the reward.
        other->AdjustXP(data ? data->GetStateTransitionXP(newState) : 0, &reason);
        other->AdjustZebcoins(data ? data->GetStateTransitionZebcoins(newState) : 0, reason);
        if (scene)
            scene->OnRelationshipRewardReceived(newState, &m_Person, other);
    }

    if (SaveGame* save = record->GetSaveGame())
        save->GetGoalList().GetWatcherList().RegisterConditionalChange(Symbol(WATCHERTYPE_RELATIONSHIP), newState, 1);
    IGoalKeeper* goals = RelGoalKeeper(m_Person);
    // The goal is checked for both ids, as the person it names may be on either side of the
    // relationship.
    if (goals) {
        goals->CheckGoalComplete(newState, m_Person.GetID(), RelationshipWithSpecificNPC);
        goals->CheckGoalComplete(newState, other->GetID(), RelationshipWithSpecificNPC);
    }
    // From here on the record holds the new state.
    record->ChangeRelationshipState(other->GetID(), newState);
    log::info.GetStream() << "Relationship: " << m_Person.GetID().c_str() << " with " << other->GetID().c_str()
                          << " from " << oldState.c_str() << " to " << newState.c_str() << "\n";
    // This check comes after the record has changed, so a goal that looks at people's
    // relationships finds the new state there.
    if (goals)
        goals->CheckSpecialGoalTypeComplete(ZebWithRelationships);
}

// ---- Responses ----

bool ZebRelationships::RespondToAction(const Symbol& action, ZebObject* actor)
{
    ISceneGame* const scene = m_Person.GetScene();
    if (!actor)
        return false;
    const ActionRelationshipEffect effect = m_Person.GetRelationshipEffect(action, actor->GetID());
    if (!effect.IsValid())
        return false;
    const qf::Ref<ZebObject> self(&m_Person);
    const qf::Ref<ZebObject> held(actor);
    m_Person.ApplyRelationshipEffect(effect, actor, 1);
    const float friendship = RelFinite(effect.GetAffectFriendshipAmount());
    const float romance = RelFinite(effect.GetAffectRomanceAmount());
    if (romance != 0.0f) {
        // The levels have already been adjusted at this point. A toddler on either side only skips
        // what follows: the romancing event, the icons and the request to respond.
        if (m_Person.IsType(Symbol(OBJECT_TODDLER)) || actor->IsType(Symbol(OBJECT_TODDLER)))
            return false;
        // The count covers answers given inside the AdvertiseEvent call. The first response raises
        // it from 0 to 1 and advertises; a nested RespondToAction sees 1, still applies its own
        // effect, but advertises nothing. Lowering it afterwards lets the next separate response
        // advertise again.
        if (scene && s_RelRomancingAdvertisements == 0) {
            ++s_RelRomancingAdvertisements;
            scene->AdvertiseEvent(Symbol(ACTION_EVENT_ROMANCING), actor, &m_Person, 0);
            --s_RelRomancingAdvertisements;
        }
    }
    // An annoyed response wakes the person: the current action is interrupted only if it is a kind
    // of sleep. Other actions carry on.
    if (effect.GetResponseAction() == Symbol(ACTION_IDLE_ANNOYED)) {
        const Action* current = m_Person.GetAction();
        if (current && current->IsType(Symbol(ACTION_ABSTRACT_SLEEP)))
            m_Person.Interrupt();
    }
    RelShowResponseIcons(m_Person, *actor, friendship, romance);
    return (effect.GetResponseFlags() & kRelResponseFlagRespond) != 0;
}

// The result is false on every path, so callers cannot tell from it whether the person reacted.
bool ZebRelationships::RespondToEvent(const Symbol& event, MapObject* source, MapObject* target)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (m_Person.IsSleeping())
        return false;
    // People who are neither player people nor children only care about romancing when the event's
    // target is their own partner. If A romances B, B's partner goes on to react, and a bystander
    // stops here. Player people and children skip this test and go on.
    if (event == Symbol(ACTION_EVENT_ROMANCING) && !m_Person.IsPlayerZeb() &&
        !m_Person.IsType(Symbol(OBJECT_ABSTRACT_CHILD))) {
        const ZebRelationship partner = record ? record->GetPartnerRelationship() : ZebRelationship();
        if (!target || !partner.IsValid() || partner.GetTarget() != target->GetID())
            return false;
    }
    ZebObject* actor = dynamic_cast<ZebObject*>(source);
    const qf::Ref<ZebObject> self(&m_Person);
    const qf::Ref<ZebObject> held(actor);
    // The actor is null when the source is not a person. The reaction is still asked for, and only
    // the relationship response below needs an actor.
    Autonomy().ReactToEvent(event, &m_Person, actor);
    // The event's id is used as an action id here. An event with no action of that id finds no
    // effect and leaves the relationship alone. The wish to respond is dropped.
    if (actor && actor->IsType(Symbol(OBJECT_ABSTRACT_ZEB)) && m_Person.IsAdult() && !m_Person.IsPlayerZeb())
        RespondToAction(event, actor);
    return false;
}

// ---- Conversations ----

void ZebRelationships::SetConversation(ZebObject* a, ZebObject* b)
{
    // Works on the two people given, not on the one this object belongs to. The previous partner
    // is written along with the current one, and since ClearConversation resets only the current
    // one, it remains known after the talk has ended.
    if (!a || !b)
        return;
    a->m_ConversationPartner = b->GetID();
    a->m_PreviousConversationPartner = b->GetID();
    b->m_ConversationPartner = a->GetID();
    b->m_PreviousConversationPartner = a->GetID();
}

void ZebRelationships::ClearConversation()
{
    // The partner is looked up before this person's own field is emptied, because that field is
    // the only link to it. A partner who is inactive or no longer in the scene keeps its field,
    // while this person's is cleared in every case.
    ZebObject* partner = RelFindPerson(m_Person, m_Person.m_ConversationPartner);
    if (partner && partner->IsActive())
        partner->m_ConversationPartner = Symbol();
    m_Person.m_ConversationPartner = Symbol();
}

// Goes by the first argument of the current action, not by the stored conversation partner.
bool ZebRelationships::IsSeatedConversation() const
{
    const ZebObject* target = m_Person.GetZebActionArg1ZebObject();
    if (!target || m_Person.m_Posture != Symbol(POSTURE_SITTING_CHAIR) ||
        target->GetPosture() != Symbol(POSTURE_SITTING_CHAIR))
        return false;
    // The distance must be exactly 0, so this holds only for two seated people whose positions
    // coincide. People on chairs at different points, however close, do not count.
    return Vectormath::Aos::distSqr(m_Person.GetPos(), target->GetPos()) == 0.0f;
}

// Runs each frame until the target listens to this person. It fails the phase when the target is
// gone, too far off or too slow, puts a listen action on an idle target, and ends the phase once
// that action has taken hold, which may be some frames later.
void ZebRelationships::ZebUpdateGetAttention(int frameMS)
{
    m_Person.UpdateAnim3D(frameMS);
    const qf::Ref<ZebObject> target(m_Person.GetZebActionArg1ZebObject());
    if (!target || !target->IsActive()) {
        m_Person.FailZebPhase(false);
        return;
    }
    if (m_Person.m_TimeInState > kGetAttentionTimeoutMS) {
        // A toddler still getting up is worth the wait.
        if (target->IsType(Symbol(OBJECT_TODDLER)) && target->GetCurrentState() == Symbol(ZEB_STATE_CHANGEPOSTURE)) {
            // Resetting the time gives the toddler another full timeout, and does so again for as
            // long as it is still changing posture when the time runs out.
            m_Person.m_TimeInState = 0;
        } else {
            m_Person.FailZebPhase(false);
            return;
        }
    }
    // Calling someone over is meant to work from afar, so that action alone has no range limit.
    if (m_Person.GetZebActionID() != Symbol(ACTION_CALLOVER) &&
        Vectormath::Aos::dist(m_Person.GetPos(), target->GetPos()) > kGetAttentionRange) {
        m_Person.FailZebPhase(false);
        return;
    }
    // With more actions waiting in this person's queue, an idle player person is not made to
    // listen. The phase then simply waits, and the timeout above ends it if nothing changes.
    if (target->IsIdle()) {
        if (target->IsPlayerZeb() && m_Person.GetActionQueue().size() > 1)
            return;
        // The choice has to match how the two are placed: the seated variant is used only when
        // both sit on chairs at the same position.
        const Symbol listen(IsSeatedConversation() ? ACTION_SEATED_LISTEN : ACTION_LISTEN);
        target->QueueZebActionAtFront(listen, &m_Person, Tile::NotSet, Symbol(), -1);
    }
    // The target's action is read after the queueing above, which may have changed it. Being in
    // the listen state is not enough, since the target could be listening to somebody else, so its
    // first argument must be this person too.
    const ActionData* theirs = target->GetCurrentActionData();
    if (target->GetCurrentState() == Symbol(ZEB_STATE_LISTEN) && theirs && theirs->m_Arg1.get() == &m_Person)
        m_Person.EndZebPhase(false);
}

// Here this person is the listener and the action's first argument is the talker. The phase has no
// timeout of its own: it lasts until the talker is gone or idle.
void ZebRelationships::ZebUpdateListen(int frameMS)
{
    m_Person.UpdateAnim3D(frameMS);
    const qf::Ref<ZebObject> talker(m_Person.GetZebActionArg1ZebObject());
    if (!talker) {
        m_Person.EndZebPhase(false);
        return;
    }
    // A talker in the bistro chat action can be idle and still be in conversation, so that action
    // does not end the listening.
    if (talker->IsIdle() && talker->GetZebActionID() != Symbol(ACTION_BISTRO_CUSTOMER_CHAT_IDLE)) {
        m_Person.EndZebPhase(false);
        return;
    }
    if (!RelHasBuff(*talker, BUFF_SMELLY) && !RelHasBuff(*talker, BUFF_FOUL))
        return;
    // A slob does not mind the smell and goes on listening. The flag is set once and the
    // conversation is left as it is.
    if (RelHasTrait(m_Person, Symbol(TRAIT_SLOB))) {
        if (!m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagCleared1000))
            m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagCleared1000, true);
        return;
    }
    // Any other listener breaks off: the talker's action is interrupted and the conversation is
    // cleared on both sides before the listener shows its lack of interest.
    talker->Interrupt();
    m_Person.ClearConversation();
    // Only a neat listener holds it against the talker, losing 1 friendship and 1 romance. This
    // goes through the usual adjustment, so it can also change the relationship's state.
    if (RelHasTrait(m_Person, Symbol(TRAIT_NEAT)))
        AdjustRelationshipLevels(talker.get(), -1.0f, -1.0f);
    m_Person.QueueZebAction(Symbol(ACTION_IDLE_NOTINTERESTED), talker.get(), Tile::NotSet, Symbol(), -1);
}

// ---- Company ----

bool ZebRelationships::IsZebTalkableTo(ZebObject* other) const
{
    // Tells whether this person may start talking to the other. Each test rules the other out on
    // its own, and they cover who the other is, what it is doing, and whether something else has a
    // claim on it.
    ISceneGame* const scene = m_Person.GetScene();
    if (!other || other == &m_Person)
        return false;
    if (other->IsType(Symbol(OBJECT_ABSTRACT_CHILD)) || other->IsPlayerZeb())
        return false;
    // The person whose context menu is open is left alone, so that it is not drawn into a talk
    // while the player is choosing for it.
    if (scene && scene->GetContextMenuObject() == other)
        return false;
    if (!other->IsType(Symbol(OBJECT_ABSTRACT_ZEB)) || other->IsSleeping() || RelIsHeldByAnyone(*other) ||
        other->GetRuntimeFlag(ZebObject::kRuntimeFlagCleared8))
        return false;
    if (RelHasBuff(*other, BUFF_SMELLY) && RelHasTrait(*other, Symbol(TRAIT_SLOB)))
        return false;
    return !other->IsBusy() && !other->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR)) &&
           !other->IsType(Symbol(OBJECT_SPECIAL_ZEB)) && !other->IsInPool();
}

uint32_t ZebRelationships::GetActorFlags() const
{
    ZebRecord* const record = m_Person.GetZebRecord();
    // A person without a record counts as male, which matters only for tweens and adults.
    const bool male = !record || record->IsMale();
    uint32_t flags = 0;
    // The first matching type decides, so a cleaner who is also of an adult type gets the cleaner
    // flag alone. A female tween gets ActorTween and ActorTweenFemale. The dog and cat flags are
    // added on top, and a person of none of these types ends with 0.
    if (m_Person.IsType(Symbol(OBJECT_PEE_CLEANER)) || m_Person.IsType(Symbol(OBJECT_POOL_CLEANER)))
        flags = Action::ActorPoolCleaner;
    else if (m_Person.IsType(Symbol(OBJECT_TODDLER)))
        flags = Action::ActorToddler;
    else if (m_Person.IsType(Symbol(OBJECT_INFANT)))
        flags = Action::ActorInfant;
    else if (m_Person.IsType(Symbol(OBJECT_TWEEN)))
        flags = Action::ActorTween | (male ? Action::ActorTweenMale : Action::ActorTweenFemale);
    else if (m_Person.IsType(Symbol(OBJECT_ADULT_ZEB)))
        flags = Action::ActorAdult | (male ? Action::ActorAdultMale : Action::ActorAdultFemale);
    if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_DOG)))
        flags |= Action::ActorDog;
    if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_CAT)))
        flags |= Action::ActorCat;
    return flags;
}

// Appends to the list without clearing it. Actor flags of 0 match no action, since the masks are
// compared bit by bit.
void ZebRelationships::GetAppropriateZebToZebActions(std::vector<const Action*>& out, ZebObject* other) const
{
    if (!other)
        return;
    const uint32_t own = m_Person.GetActorFlags();
    const uint32_t theirs = other->GetActorFlags();
    // The other's type lists actions done to it, so they are filtered by what this person is.
    if (const ObjectType* type = other->GetTypeDefinition()) {
        for (const Action* action : type->m_Actions)
            if (action && (action->GetActorFlags() & own) != 0)
                out.push_back(action);
    }
    // This person's own type is filtered the other way round, by what the other is. An action
    // already in the list is not added again, as both types may define the same one.
    if (const ObjectType* type = m_Person.GetTypeDefinition()) {
        for (const Action* action : type->m_Actions)
            if (action && (action->GetActorFlags() & theirs) != 0 &&
                std::find(out.begin(), out.end(), action) == out.end())
                out.push_back(action);
    }
}

// ---- Household ----

bool ZebRelationships::IsMarried() const
{
    const ZebRecord* record = m_Person.GetZebRecord();
    return record && record->IsMarried();
}

bool ZebRelationships::IsBabysitting() const
{
    ZebRecord* const record = m_Person.GetZebRecord();
    SaveGame* save = record ? record->GetSaveGame() : nullptr;
    if (!save || !m_Person.IsAdult())
        return false;
    const Symbol place = record->GetMapLocation();
    if (!save->IsChildAtHouse(place, false))
        return false;
    // The count decides whether this person is needed. Normally fewer than two adults at the house
    // is enough, so a count of 1 gives true and 2 gives false. While the active action changes the
    // scene only a count of 0 gives true.
    const int adults = save->GetAdultCountAtHouse(place);
    const Action* active = queue::LookUpAction(record->GetActiveAction());
    if (active && active->HasFlag(Action::ChangesScene))
        return adults == 0;
    return adults < 2;
}

bool ZebRelationships::NeedsToTakeCareOfBabyInCot() const
{
    ZebRecord* const record = m_Person.GetZebRecord();
    SaveGame* save = record ? record->GetSaveGame() : nullptr;
    if (!save || !m_Person.IsAdult())
        return false;
    const Symbol place = record->GetMapLocation();
    // The count must be exactly 1: with a second adult at the house nobody in particular is tied
    // to the baby, and the baby's house must be the one this person is at.
    return save->GetAdultCountAtHouse(place) == 1 && save->GetBuildings().GetBabyConstructionHouse() == place;
}

// Reduces XP to 0 for an infant with anyone but its parent. With 50 XP, two grown people keep 50,
// an infant with its parent keeps 50, an infant with another adult gets 0, and two infants get 0.
// Something that is not another person leaves the amount unchanged.
int ZebRelationships::CheckXPRequirements(int xp, IMapObject* placedObject) const
{
    const ZebObject* other = dynamic_cast<const ZebObject*>(placedObject);
    if (!other || other == &m_Person)
        return xp;
    const bool infant = m_Person.IsType(Symbol(OBJECT_INFANT));
    const bool otherInfant = other->IsType(Symbol(OBJECT_INFANT));
    if (!infant && !otherInfant)
        return xp;
    if (infant && otherInfant)
        return 0;
    // Either of the two may be the infant, so they are sorted out first and the parent question is
    // put to the infant's record. A missing record gives 0.
    const ZebObject& baby = infant ? m_Person : *other;
    const ZebObject& grown = infant ? *other : m_Person;
    const ZebRecord* record = baby.GetZebRecord();
    return record && record->IsParent(grown.GetID()) ? xp : 0;
}

// True means the move is refused and the text says why. On false the text is left untouched, which
// covers a permitted move, two people who both live here already, and missing records. The order
// of the tests decides which reason is shown when several apply.
bool ZebRelationships::GetAskToMoveInFailMessage(ZebObject* other, String& text) const
{
    ZebRecord* const record = m_Person.GetZebRecord();
    ZebRecord* theirs = other ? other->GetZebRecord() : nullptr;
    SaveGame* save = record ? record->GetSaveGame() : nullptr;
    if (!theirs || !save)
        return false;
    const ZebWorld* world = m_Person.GetZebWorld();
    const Symbol shown = world ? world->GetHouseID() : Symbol();
    const Symbol home = record->GetHome();
    const Symbol otherHome = theirs->GetHome();
    // A married person who lives elsewhere cannot be asked to leave that home. Being married and
    // already living in the shown house is no obstacle.
    if ((m_Person.IsMarried() && home != shown) || (other->IsMarried() && otherHome != shown)) {
        text = StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_RELOCATE_MARRIED_TEXT));
        return true;
    }
    if (home == shown && otherHome == shown)
        return false;
    // One of the two has to live in the shown house. Past this test exactly one of them does, and
    // the other is the one who would move.
    if (home != shown && otherHome != shown) {
        text = RelTextWithName(STRING_MOVEIN_LOCATION, m_Person);
        return true;
    }
    // A house holds four people: with 3 occupants there is room for one more, with 4 the move is
    // refused.
    if (save->GetOccupantsOfHouse(shown).size() > 3) {
        text = StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_ZEB_MAX));
        return true;
    }
    // Moving out must not leave a child without its only adult.
    for (const ZebObject* mover : {static_cast<const ZebObject*>(&m_Person), static_cast<const ZebObject*>(other)}) {
        // Both records were checked at the top, so they can be used here. The person who already
        // lives in the shown house is passed over by the next test, leaving only the one who would
        // move. If that person's home has a child and one adult the move is refused; with two
        // adults it is not.
        const Symbol moverHome = mover->GetZebRecord()->GetHome();
        if (moverHome != shown && mover->IsAdult() && save->IsChildLivingAtHouse(moverHome) &&
            save->GetAdultCountLivingAtHouse(moverHome) == 1) {
            text = RelTextWithName(STRING_DELETE_ZEB_BABYSITTER, *mover);
            return true;
        }
    }
    return false;
}

// ---- The person's relationship operations ----

ActionRelationshipEffect ZebObject::GetRelationshipEffect(const Symbol& actionId, const Symbol& targetId) const
{
    // These members hand the work to m_Relationships. Some of its methods call back through the
    // person, as RespondToAction does for this one, so a change here also affects calls made from
    // inside it.
    return m_Relationships->GetRelationshipEffect(actionId, targetId);
}
void ZebObject::ApplyRelationshipEffect(const ActionRelationshipEffect& effect, IZebObject* other, int count)
{
    m_Relationships->ApplyRelationshipEffect(effect, other, count);
}
void ZebObject::AdjustRelationshipLevels(ZebObject* other, float friendship, float romance)
{
    m_Relationships->AdjustRelationshipLevels(other, friendship, romance);
}
void ZebObject::ChangeRelationshipState(ZebObject* other, const Symbol& newState)
{
    m_Relationships->ChangeRelationshipState(other, newState);
}
void ZebObject::OnRelationshipStateChange(ZebObject* other, const Symbol& oldState, const Symbol& newState)
{
    m_Relationships->OnRelationshipStateChange(other, oldState, newState);
}
void ZebObject::RespondToAction(const Symbol& action, IZebObject* actor)
{
    // Both branches have the type ZebObject*, which selects the overload below that returns a
    // bool. Passing an IZebObject* instead would call this function again without end. The answer
    // is dropped.
    RespondToAction(action, actor ? actor->ToZebObject() : nullptr);
}
bool ZebObject::RespondToAction(const Symbol& action, ZebObject* actor)
{
    return m_Relationships->RespondToAction(action, actor);
}
bool ZebObject::RespondToEvent(const Symbol& event, MapObject* source, MapObject* target)
{
    return m_Relationships->RespondToEvent(event, source, target);
}
void ZebObject::SetConversation(ZebObject* a, ZebObject* b) { m_Relationships->SetConversation(a, b); }
void ZebObject::ClearConversation() { m_Relationships->ClearConversation(); }
bool ZebObject::IsSeatedConversation() const { return m_Relationships->IsSeatedConversation(); }
void ZebObject::ZebUpdateGetAttention(int frameMS) { m_Relationships->ZebUpdateGetAttention(frameMS); }
void ZebObject::ZebUpdateListen(int frameMS) { m_Relationships->ZebUpdateListen(frameMS); }
bool ZebObject::IsZebTalkableTo(ZebObject* other) const { return m_Relationships->IsZebTalkableTo(other); }
uint32_t ZebObject::GetActorFlags() const { return m_Relationships->GetActorFlags(); }
void ZebObject::GetAppropriateZebToZebActions(std::vector<const Action*>& out, ZebObject* other) const
{
    m_Relationships->GetAppropriateZebToZebActions(out, other);
}
bool ZebObject::IsMarried() const { return m_Relationships->IsMarried(); }
bool ZebObject::IsBabysitting() const { return m_Relationships->IsBabysitting(); }
bool ZebObject::NeedsToTakeCareOfBabyInCot() const { return m_Relationships->NeedsToTakeCareOfBabyInCot(); }
int ZebObject::CheckXPRequirements(int xp, IMapObject* placedObject) const
{
    return m_Relationships->CheckXPRequirements(xp, placedObject);
}
bool ZebObject::GetAskToMoveInFailMessage(ZebObject* other, String& text) const
{
    return m_Relationships->GetAskToMoveInFailMessage(other, text);
}

} // namespace qf::app
