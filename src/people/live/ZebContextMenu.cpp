// What a tap on a person offers: the early outs that take the tap at once,
// and the circular menu of what the controlled person can do with the tapped
// one (ageing, its own actions, pet services, the switch entry and the
// person-to-person interactions with their time, experience, colour and lock).
#include "people/live/ZebContextMenu.h"

#include "people/live/ZebObject.h"

#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuItem.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "data/Triggers.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionRelationshipEffect.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "people/live/MinigameComponent.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/RefCounted.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectType.h"
#include "savegame/RelationshipData.h"
#include "savegame/SaveGame.h"
#include "savegame/TraitKeeper.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "qf/Format.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

const Action* MenuLookUpAction(const Symbol& id)
{
    const ActionFactory* factory = ActionFactory::GetInstance();
    return factory && !id.IsEmpty() ? factory->GetAction(id) : nullptr;
}

IGoalKeeper* MenuGoals(const ZebObject& person)
{
    ISceneGame* scene = person.GetScene();
    IGoalKeeper* keeper = scene ? scene->GetGoalKeeper() : nullptr;
    return keeper ? keeper : IGoalKeeper::GetCurrent();
}

bool MenuGoalCompleted(const ZebObject& person, SymbolConstant goal)
{
    const IGoalKeeper* keeper = MenuGoals(person);
    return keeper && keeper->IsCompleted(Symbol(goal));
}

IconLayer* MenuIcons(const ZebObject& person)
{
    const IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    return scene ? scene->GetIconLayer() : nullptr;
}

Symbol MenuHome(const ZebObject* person)
{
    const ZebRecord* record = person ? person->GetZebRecord() : nullptr;
    return record ? record->GetHome() : Symbol();
}

bool MenuHasRelationshipWithState(const ZebObject* person, SymbolConstant state)
{
    const ZebRecord* record = person ? person->GetZebRecord() : nullptr;
    return record && record->HasRelationshipWithState(Symbol(state));
}

// An infant that lies in no cot or seat cannot take part in an interaction.
bool MenuIsLooseInfant(const ZebObject* person)
{
    return person && person->IsType(Symbol(OBJECT_INFANT)) && !person->GetPostureLock().m_Valid;
}

// A person that a chosen entry still acts on: the entry may be chosen after
// the person has gone.
using MenuPersonRef = qf::WeakRef<ZebObject>;

void MenuRunOnGameThread(std::function<void()> work)
{
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->QueueOnGameThread(std::move(work));
}

// Queues the action on the performer with the target (none when null), as a
// command.
std::function<void()> MenuQueueChoice(ZebObject* performer, ZebObject* target, const Symbol& action)
{
    return [performerRef = MenuPersonRef(performer), targetRef = MenuPersonRef(target), hasTarget = target != nullptr,
            action] {
        ZebObject* person = performerRef.Get();
        ZebObject* object = targetRef.Get();
        if (!person || (hasTarget && !object))
            return;
        person->QueueZebAction(action, object, Tile::NotSet, Symbol(), 0);
    };
}

void MenuSetLock(ContextMenuItem& item, const Action& action)
{
    if (!action.IsUnlocked())
        item.Lock(action.GetUnlockedAtLevel());
}

// An entry for one of the tapped person's own actions, queued on it without
// a target.
ContextMenuItem& MenuAddOwnItem(CircularContextMenu& menu, ZebObject& tapped, const Action& action,
                                const IZebObject* timed, const MapObject* timedObject, IMapObject* xpObject)
{
    ContextMenuItem& item =
        menu.AddItem(MenuQueueChoice(&tapped, nullptr, action.GetID()), action.GetDescription(), Symbol(), false);
    item.SetTime(int(action.GetIdealizedTime(timed, timedObject)));
    item.SetXP(action.GetXP(timed, xpObject));
    item.SetMotive(action.GetContextMenuIcon());
    MenuSetLock(item, action);
    return item;
}

// The motive icon of a person-to-person entry.
Symbol MenuInteractionMotive(const Action& action)
{
    if (action.GetID() == Symbol(ACTION_PROPOSEMARRIAGE))
        return Symbol(PROPOSE);
    if (action.GetID() == Symbol(ACTION_DIVORCE))
        return Symbol(DIVORCE);
    return action.GetContextMenuIcon();
}

bool MenuWantsMarriageAttention(const Action& action)
{
    return action.GetID() == Symbol(ACTION_PROPOSEMARRIAGE) || action.GetID() == Symbol(ACTION_GETMARRIED);
}

} // namespace

MapObject::CreateContextMenuResult ZebContextMenu::CreateContextMenu(ZebObject* actor, bool probe)
{
    (void)probe;
    // On the map a tapped person offers nothing here, and the tap counts as handled.
    if (m_Person.GetScene() && m_Person.GetScene()->IsMapMode() && m_Person.IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        return ZebObject::kContextMenuPrepared;
    // The person's autonomous actions stop; a tap with a meaning of its own ends here.
    m_Person.KillAutonomousActions();
    if (HandleZebSpecificContextMenuEarlyOut(actor))
        return ZebObject::kContextMenuPrepared;
    // Nobody to act: nothing is offered.
    if (!actor)
        return ZebObject::kContextMenuSwitchZeb;

    // The menu (platinum when the actor's mood is) is the one the context-menu layer shows.
    const ZebRecord* actorRecord = actor->GetZebRecord();
    const std::shared_ptr<CircularContextMenu> menu =
        ContextMenuFactory::CreateCircularMenu(&m_Person, actorRecord && actorRecord->HasPlatinumMood());
    IPlacedObjectScene* placed = m_Person.GetPlacedObjectScene();
    if (ContextMenuLayer* layer = placed ? placed->GetSceneContextMenuLayer() : nullptr)
        layer->SetPreparedCircularMenu(menu);
    const auto result = [&menu] {
        return menu->IsEmpty() ? ZebObject::kContextMenuSwitchZeb : ZebObject::kContextMenuPrepared;
    };

    // Titled with the person's name, a pet's with its first name.
    if (const ZebRecord* record = m_Person.GetZebRecord()) {
        const String first = record->GetFirstName();
        menu->SetTitle(m_Person.IsType(Symbol(OBJECT_ABSTRACT_PET)) && !first.empty() ? first : record->GetName());
    }

    // While a house template is edited: the appearance and the name.
    if (m_Person.GetScene() && m_Person.GetScene()->IsHouseTemplateEditing()) {
        menu->AddItem(
            [selfRef = MenuPersonRef(&m_Person)] {
                if (ZebObject* self = selfRef.Get())
                    self->EditAppearance();
            },
            Symbol(STRING_ACTION_EDITZEB), Symbol(), false);
        menu->AddItem(
            [selfRef = MenuPersonRef(&m_Person)] {
                ZebObject* self = selfRef.Get();
                if (self && self->GetScene())
                    self->GetScene()->NameSelectedZeb(self->GetZebRecord());
            },
            Symbol(STRING_ACTION_EDITNAME), Symbol(), false);
    }

    // An infant or a toddler can be aged from its menu.
    if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_CHILD)) && !m_Person.IsType(Symbol(OBJECT_TWEEN))) {
        const Symbol ageing(m_Person.IsType(Symbol(OBJECT_INFANT)) ? ACTION_INFANT_AGE : ACTION_TODDLER_AGE);
        if (const Action* action = MenuLookUpAction(ageing))
            MenuAddOwnItem(*menu, m_Person, *action, &m_Person, nullptr, nullptr);
    }

    const ObjectType* type = m_Person.GetTypeDefinition();
    // The person acted for tapped itself: its supertype's actions, tai chi at the lake for all but
    // children, and its own solo actions, green where they meet a need.
    if (actor == &m_Person) {
        if (const ObjectType* parent = type ? type->GetSuperType() : nullptr) {
            for (const Action* action : parent->m_Actions)
                if (action)
                    MenuAddOwnItem(*menu, m_Person, *action, actor, &m_Person, &m_Person);
        }
        const ZebWorld* world = m_Person.GetZebWorld();
        if (!m_Person.IsType(Symbol(OBJECT_ABSTRACT_CHILD)) && world && world->GetHouseID() == Symbol(LAKE)) {
            if (const Action* taichi = MenuLookUpAction(Symbol(ACTION_TAICHI)))
                MenuAddOwnItem(*menu, m_Person, *taichi, &m_Person, &m_Person, nullptr);
        }
        if (type) {
            for (const Action* action : type->m_Actions) {
                if (!action || !action->HasFlag(Action::Solo))
                    continue;
                ContextMenuItem& item = MenuAddOwnItem(*menu, m_Person, *action, actor, &m_Person, &m_Person);
                item.SetColour(action->GetMotiveAffected().IsEmpty() ? Symbol() : Symbol(IDLE_GREEN));
            }
        }
        return result();
    }

    // Another person: a pet's relocation (once its treasure goal is done) and its new name; then,
    // unless either is busy, the switch to the tapped person and what the two can do together.
    if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_PET))) {
        if (MenuGoalCompleted(m_Person, GOAL_DOG_FINDTREASURE) && !m_Person.IsBusy()) {
            menu->AddItem(
                [petRef = MenuPersonRef(&m_Person)] {
                    MenuRunOnGameThread([petRef] {
                        if (ZebObject* pet = petRef.Get())
                            ContextMenuFactory::CreatePetRelocateMenu(pet);
                    });
                },
                Symbol(STRING_ACTION_RELOCATEPET), Symbol(), false);
        }
        menu->AddItem(
            [petRef = MenuPersonRef(&m_Person)] {
                MenuRunOnGameThread([petRef] {
                    ZebObject* pet = petRef.Get();
                    IGameApplication* application = GetApplication();
                    NotificationDirector* director =
                        application ? application->GetNotificationDirector().get() : nullptr;
                    if (pet && director)
                        director->AddChangePetNameDialog(pet);
                });
            },
            Symbol(STRING_ACTION_RENAMEPET), Symbol(), false);
    }
    if (m_Person.IsBusy() || actor->IsBusy() || !actor->IsActive())
        return result();
    if (!m_Person.IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR))) {
        menu->AddSwitchZebItem([selfRef = MenuPersonRef(&m_Person)] {
            ZebObject* self = selfRef.Get();
            if (self && self->GetScene())
                self->GetScene()->SwitchPlayer(self->GetID(), true);
        });
    }
    if (MenuIsLooseInfant(&m_Person) || MenuIsLooseInfant(actor))
        return ZebObject::kContextMenuSwitchZeb;
    std::vector<const Action*> interactions;
    m_Person.GetAppropriateZebToZebActions(interactions, actor);
    for (const Action* action : interactions)
        AddZebInteractionItem(*menu, actor, action);
    return result();
}

bool ZebContextMenu::HandleZebSpecificContextMenuEarlyOut(ZebObject* actor)
{
    // A special creature answers the tap itself.
    if (m_Person.GetCreatureComponent()) {
        m_Person.GetCreatureComponent()->OnTapped(&m_Person);
        return true;
    }
    // A housebound person on the way out says why it goes. IsHousebound holds only for people and
    // compares the motive average with the tuning.
    // with the tuning.
    if (m_Person.GetZebActionID() == Symbol(ACTION_LEAVEAREA) && m_Person.IsHousebound()) {
        String text = StringHelper::GetInstance().GetLocalizedString(
            Symbol(STRING_HELP_POPUP_HOUSEBOUND_LEAVING_SCENE));
        if (const ZebRecord* record = m_Person.GetZebRecord())
            qf::internal::Replace(FormatOptions::Default, text, 0, record->GetName());
        MessageBox::CreateMessage(Symbol(STRING_HOUSEBOUND_HEADER), text, Symbol(SOUND_UI_GENERIC_BACKBUTTON));
        return true;
    }
    // A person waiting for the treasure to be tapped digs it up.
    if (m_Person.IsWaitingForTreasureTap()) {
        m_Person.DigUpTreasureIconTapped();
        return true;
    }
    // A hobby's wait icon takes the tap.
    if (m_Person.HasHobbyWaitIcon()) {
        m_Person.WaitIconTapped();
        return true;
    }
    // Nothing interrupts the clothing slot machine.
    if (m_Person.GetZebActionID() == Symbol(ACTION_MAKE_CLOTHING_SLOT_MACHINE))
        return true;
    // A person up high comes down by standing idle.
    if (m_Person.m_Posture == Symbol(POSTURE_UP_HIGH) || m_Person.m_Posture == Symbol(POSTURE_LYING_UP_HIGH) ||
        m_Person.m_Posture == Symbol(POSTURE_SITTING_UP_HIGH)) {
        m_Person.QueueZebAction(Symbol("ACTION_IDLE_STAND"), nullptr, Tile::NotSet, Symbol(), 0);
        return true;
    }
    // The player's person tapping another: with nothing the two can do together, or while either
    // is busy, the tap hands control to the tapped person.
    if (!actor || !m_Person.GetScene() || m_Person.GetScene()->GetPlayerZeb() != static_cast<IZebObject*>(actor))
        return false;
    const bool blocked = actor->IsBusy() || !actor->IsActive() || m_Person.IsBusy();
    if (!blocked) {
        if (actor == &m_Person)
            return false;
        std::vector<const Action*> interactions;
        m_Person.GetAppropriateZebToZebActions(interactions, actor);
        if (!interactions.empty())
            return false;
    }
    if (!m_Person.IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        return false;
    if (!m_Person.IsBusy()) {
        if (IconLayer* icons = MenuIcons(m_Person))
            icons->ShowObjectActionEffects();
    }
    m_Person.GetScene()->SwitchPlayer(m_Person.GetID(), false);
    return true;
}

bool ZebContextMenu::RestrictActionsForTutorial(const Action* action) const
{
    const Symbol id = action ? action->GetID() : Symbol();
    if (!MenuGoalCompleted(m_Person, GOAL_TUTE_INTERACTWITHZEB))
        return id != Symbol(ACTION_CONVERSATION_BEFUNNY);
    if (!MenuGoalCompleted(m_Person, GOAL_MAKE_ACQUAINTANCE))
        return id != Symbol(ACTION_CONVERSATION_BEFUNNY) && id != Symbol(ACTION_CONVERSATION_BENICE);
    return false;
}

void ZebContextMenu::AddZebInteractionItem(CircularContextMenu& menu, ZebObject* actor, const Action* action)
{
    if (!actor || !action)
        return;
    const Symbol id = action->GetID();
    const uint32_t mask = action->GetActorFlags();
    const uint32_t actorFlags = actor->GetActorFlags();
    const uint32_t tappedFlags = m_Person.GetActorFlags();
    const bool poolAction = action->HasFlag(Action::Pool);
    // Only actions between people that the actor's or the tapped person's kind may take.
    if (!action->HasFlag(Action::Zeb) || (mask & (actorFlags | tappedFlags)) == 0)
        return;
    // The tapped person performs the action on the actor, titled with its inverse description,
    // when only it may, or when only the inverse suits where the two are (in the pool or not).
    ZebObject* performer = actor;
    ZebObject* target = &m_Person;
    Symbol title = action->GetDescription();
    if ((mask & tappedFlags) != 0 && !action->GetInvDescription().IsEmpty() &&
        ((mask & actorFlags) == 0 || m_Person.IsInPool() != poolAction)) {
        performer = &m_Person;
        target = actor;
        title = action->GetInvDescription();
    }
    // A pool action needs its target in the pool, any other one out of it.
    if (target->IsInPool() != poolAction)
        return;
    // Not offered: an action for a persona the actor lacks, or one without a description.
    ZebRecord* actorRecord = actor->GetZebRecord();
    const Symbol persona = actorRecord ? actorRecord->GetTraitKeeper().GetPersona() : Symbol();
    if (!action->GetPersonaRequired().IsEmpty() && action->GetPersonaRequired() != persona)
        return;
    if (action->GetDescription().IsEmpty())
        return;
    // The colour by the relationship effect: pink or red for romance, red for unfriendliness; an
    // effect that asks for the relationship's own trigger needs it.
    Symbol colour(IDLE_GREEN);
    if (action->GetRelationshipEffectCount() > 0) {
        const ActionRelationshipEffect effect = m_Person.GetRelationshipEffect(id, actor->GetID());
        if (!effect.IsValid())
            return;
        if (effect.GetAffectCommodity() == Symbol(ROMANTIC))
            colour = Symbol(effect.GetAffectRomanceAmount() > 0.0f ? IDLE_PINK : IDLE_RED);
        else if (effect.GetAffectCommodity() == Symbol(FRIENDLY) && effect.GetAffectFriendshipAmount() < 0.0f)
            colour = Symbol(IDLE_RED);
        if (effect.GetConditionRequiresCode()) {
            const RelationshipData* data = RelationshipData::m_Instance;
            ZebRecord* record = m_Person.GetZebRecord();
            if (!data || !record || !data->HasActionTrigger(record->GetRelationship(actor->GetID()), id))
                return;
        }
    }
    // The tutorial offers only its own conversations until its goals are met.
    if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_ZEB)) && RestrictActionsForTutorial(action))
        return;
    // Actions for a visitor only when the tapped person visits the actor's home, actions at home
    // only when the actor visits the tapped person's; deactivated and solo actions never.
    const ZebWorld* world = m_Person.GetZebWorld();
    const Symbol lot = world ? world->GetHouseID() : Symbol();
    const Symbol tappedHome = MenuHome(&m_Person);
    const Symbol actorHome = MenuHome(actor);
    if (action->HasFlag(Action::Visitor) && !(lot == actorHome && tappedHome != lot))
        return;
    if (action->HasFlag(Action::AtHome) && !(lot == tappedHome && lot != actorHome))
        return;
    if (action->HasFlag(Action::Deactivated) || action->HasFlag(Action::Solo))
        return;
    // Conditions of their own: moving in (never between housemates), getting married and a
    // proposal while engaged or married become refusals; a call to someone at hand, sandpit or
    // swing play without one nearby, a rattle not owned and jokes without a sense of humour are
    // not offered.
    IPlacedObjectScene* placed = m_Person.GetPlacedObjectScene();
    Symbol refusal;
    String refusalText;
    if (id == Symbol(ACTION_ASKTOMOVEIN) && tappedHome == actorHome)
        return;
    if (id == Symbol(ACTION_ASKTOMOVEIN) || id == Symbol(ACTION_GETMARRIED)) {
        if (m_Person.GetAskToMoveInFailMessage(actor, refusalText))
            refusal = action->GetDescription();
    } else if (id == Symbol(ACTION_PROPOSEMARRIAGE)) {
        if (MenuHasRelationshipWithState(&m_Person, RELATIONSHIP_SPOUSE) ||
            MenuHasRelationshipWithState(actor, RELATIONSHIP_SPOUSE))
            refusal = Symbol(STRING_PROPOSE_ALREADYMARRIED_TEXT);
        else if (MenuHasRelationshipWithState(&m_Person, RELATIONSHIP_FIANCEE) ||
                 MenuHasRelationshipWithState(actor, RELATIONSHIP_FIANCEE))
            refusal = Symbol(STRING_PROPOSE_ALREADYENGAGED_TEXT);
    } else if (id == Symbol(ACTION_CALLOVER)) {
        const int dx = int(std::fabs(m_Person.GetPos().getX() - actor->GetPos().getX()));
        const int dz = int(std::fabs(m_Person.GetPos().getZ() - actor->GetPos().getZ()));
        if (dx + dz <= 128)
            return;
    } else if (id == Symbol(ACTION_PLAY_IN_SANDPIT_WITH_TODDLER) || id == Symbol(ACTION_PUSH_SWING_WITH_TODDLER)) {
        const Symbol needed(id == Symbol(ACTION_PLAY_IN_SANDPIT_WITH_TODDLER) ? OBJECT_SANDPIT : OBJECT_SWING);
        if (!placed || !placed->FindObjectByTypeNearest(needed, m_Person.GetPos(), false))
            return;
    } else if (id == Symbol(ACTION_INFANT_RATTLE)) {
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        if (!save || !save->GetInventory().HasObjectType(Symbol(OBJECT_RATTLE)))
            return;
    }
    if (action->GetGroup() == Symbol(STRING_GROUP_BEFUNNY) && actorRecord &&
        actorRecord->GetTraitKeeper().HasTrait(Symbol(TRAIT_NSOH)))
        return;
    // Asking does not consume the trigger: an unlocked entry stays
    // unlocked for every tap and every probe of the menu.
    const serialization::Object extra = action->FindExtraWithKey("unlock_event");
    const Symbol unlockEvent = extra.IsValid() ? extra.Get<Symbol>("unlock_event", Symbol()) : Symbol();
    if (!unlockEvent.IsEmpty() && !Triggers::Get().IsActive(unlockEvent, Triggers::s_empty))
        return;

    const int time = int(action->GetIdealizedTime(performer, target));
    const int xp = action->GetXP(performer, static_cast<IMapObject*>(target));
    const Symbol attention = MenuWantsMarriageAttention(*action) ? Symbol("MARRIAGE_ATTENTION") : Symbol();
    // Refusals: an entry that explains why instead of the action.
    if (!refusal.IsEmpty()) {
        const Symbol header = action->GetDescription();
        std::function<void()> explain;
        if (id == Symbol(ACTION_PROPOSEMARRIAGE)) {
            explain = [header, refusal] {
                MessageBox::CreateMessage(header, refusal, Symbol(SOUND_UI_GENERIC_SELECTITEM));
            };
        } else {
            explain = [header, text = refusalText] {
                MessageBox::CreateMessage(header, text, Symbol(SOUND_UI_GENERIC_SELECTITEM));
            };
        }
        ContextMenuItem& item = menu.AddItem(std::move(explain), header, Symbol(), false);
        item.SetTime(time);
        item.SetXP(xp);
        item.SetMotive(MenuInteractionMotive(*action));
        item.SetColour(colour);
        item.SetSpecialAttentionState(attention);
        return;
    }
    // The entry: the action queued, or the proposal's own menu.
    std::function<void()> choose;
    if (id == Symbol(ACTION_PROPOSEMARRIAGE)) {
        choose = [actorRef = MenuPersonRef(actor), tappedRef = MenuPersonRef(&m_Person)] {
            MenuRunOnGameThread([actorRef, tappedRef] {
                ZebObject* proposer = actorRef.Get();
                ZebObject* partner = tappedRef.Get();
                if (proposer && partner)
                    ContextMenuFactory::CreateProposeMenu(proposer, partner);
            });
        };
    } else {
        choose = MenuQueueChoice(performer, target, id);
    }
    ContextMenuItem& item = menu.AddItem(std::move(choose), title, Symbol(), false);
    item.SetColour(colour);
    item.SetSpecialAttentionState(attention);
    const Action* eating = id == Symbol(ACTION_TODDLER_FEED) ? MenuLookUpAction(Symbol(ACTION_TODDLER_EATFOOD_FLOOR))
                                                              : nullptr;
    if (id == Symbol(ACTION_TODDLER_FEED)) {
        // The feeding shows what the toddler's eating takes; it is never
        // locked.
        if (eating) {
            item.SetTime(int(eating->GetIdealizedTime(target, &m_Person)));
            item.SetXP(eating->GetXP(target, static_cast<IMapObject*>(&m_Person)));
            item.SetMotive(eating->GetContextMenuIcon());
        }
        return;
    }
    item.SetTime(time);
    item.SetXP(xp);
    item.SetMotive(MenuInteractionMotive(*action));
    MenuSetLock(item, *action);
}

// ---- The person's context menu operation ----

MapObject::CreateContextMenuResult ZebObject::CreateContextMenu(ZebObject* actor, bool probe)
{
    return m_ContextMenu->CreateContextMenu(actor, probe);
}

} // namespace qf::app
