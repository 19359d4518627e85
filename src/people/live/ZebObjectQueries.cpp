// What a person is doing, as the interface, other people, objects, the
// timings and the catch-up ask it: read-only answers from the action queue
// (setting the current target excepted).
#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/IObjectType.h"
#include "game/ISceneGame.h"
#include "people/live/PhaseTimings.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "savegame/ZebRecord.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

namespace {

// The first entry of the saved queue of the person's record; an invalid
// object without one.
serialization::Object QueriesFirstSavedEntry(const ZebRecord* record)
{
    // Record, persistence and queue size are checked in that order because each is needed to read
    // the next; entry 0 is fetched only once the queue is known to have one.
    if (!record)
        return serialization::Object();
    const serialization::Object persistence = record->GetZebPersistence();
    if (!persistence.IsValid())
        return serialization::Object();
    const serialization::Array queue = persistence.GetArray("action_queue");
    if (queue.Size() == 0)
        return serialization::Object();
    return queue.GetObject(0);
}

// The person a support action supports: the target person while the
// supporter is in the scene, else the one its saved queue names.
const ZebObject* QueriesSupportedPerson(const ZebObject& person)
{
    // Both branches can give null, when there is no target or the target is not a person, so
    // callers test the result.
    return person.IsActive() ? person.GetZebActionArg1ZebObject() : person.GetSerializedActionArg1Zeb();
}

const ZebObject* QueriesPersonInteractingWith(const ZebObject& person)
{
    IZebObject* other = person.FindZebInteractingWithMe();
    return other ? other->ToZebObject() : nullptr;
}

} // namespace

// Null covers two cases: no current queue entry, and an entry that carries no action. Most queries
// below build on this or on GetCurrentActionData and turn null into a neutral answer.
const Action* ZebObject::GetAction() const
{
    const ActionData* entry = GetCurrentActionData();
    return entry ? entry->m_Action : nullptr;
}

Symbol ZebObject::GetZebActionID() const
{
    const Action* action = GetAction();
    return action ? action->GetID() : Symbol();
}

// With a current entry the reference points into that entry, so don't hold it across a change of
// the queue.
const Phase& ZebObject::GetZebPhase() const
{
    const ActionData* entry = GetCurrentActionData();
    return entry ? entry->m_CurrentPhase : Phase::DefaultInstance();
}

Symbol ZebObject::GetZebPhaseID() const
{
    // The default phase, a person's without an action, has no id; the
    // catch-up asks every person in each of its passes.
    const ActionData* entry = GetCurrentActionData();
    return entry ? entry->m_CurrentPhase.GetID() : Symbol();
}

MapObject* ZebObject::GetZebActionArg1() const
{
    const ActionData* entry = GetCurrentActionData();
    return entry ? entry->m_Arg1.get() : nullptr;
}

// Without a current entry the call does nothing and the object is dropped. Otherwise the queries
// that read the target, such as IsObjectInActionQueue, see the new one from then on.
void ZebObject::SetZebActionArg1(MapObject* object)
{
    if (ActionData* entry = GetCurrentActionData())
        entry->m_Arg1 = object;
}

// Null means either no target or a target that is not a person; use GetZebActionArg1 to tell them
// apart.
ZebObject* ZebObject::GetZebActionArg1ZebObject() const
{
    MapObject* target = GetZebActionArg1();
    return target ? target->ToZebObject() : nullptr;
}

IZebObject* ZebObject::GetZebActionArg1Zeb() const
{
    return GetZebActionArg1ZebObject();
}

Tile ZebObject::GetZebActionArgTile() const
{
    const ActionData* entry = GetCurrentActionData();
    return entry ? entry->m_ArgTile : Tile::NotSet;
}

Symbol ZebObject::GetZebActionArg4() const
{
    const ActionData* entry = GetCurrentActionData();
    return entry ? entry->m_Arg4 : Symbol();
}

Symbol ZebObject::GetZebActionQualityObjectType() const
{
    const ActionData* entry = GetCurrentActionData();
    return entry ? entry->m_QualityObjectType : Symbol();
}

bool ZebObject::IsCurrentActionPlatinum() const
{
    const ActionData* entry = GetCurrentActionData();
    return entry && entry->m_PlatinumMood;
}

// Reads m_ShellAction, which is held apart from the action queue, so the result can differ from
// GetZebActionID.
Symbol ZebObject::GetCurrentShellActionID() const
{
    return m_ShellAction && m_ShellAction->m_Action ? m_ShellAction->m_Action->GetID() : Symbol();
}

bool ZebObject::IsDoingSupportAction() const
{
    const Action* action = GetAction();
    return action && action->HasFlag(Action::SupportAction);
}

bool ZebObject::IsPerformingHiddenAction() const
{
    const Action* action = GetAction();
    // The size test makes a lone hidden action count as not hidden, as nothing waits behind it to
    // show instead. It also guarantees that m_ActionQueue[1] exists, which GetCurrentActionIDForUI
    // and GetActionForDisplay rely on when they index it.
    return action && action->HasFlag(Action::HiddenAction) && m_ActionQueue.size() > 1;
}

bool ZebObject::IsInBartendingState() const
{
    return m_ZebState == Symbol(ZEB_STATE_BARTENDER);
}

bool ZebObject::IsIdle() const
{
    // A sick or re-seating person is never free for anything else.
    if (m_ZebState == Symbol(ZEB_STATE_SEASICK) || m_ZebState == Symbol(ZEB_STATE_CHANGEPOSTURE))
        return false;
    // This also guards the next statement: a missing action gives an empty id and returns here, so
    // GetAction() is not null when its flag is read.
    if (int(GetZebActionID()) == 0)
        return true;
    return GetAction()->HasFlag(Action::Idle);
}

bool ZebObject::DoingSignificantAction() const
{
    if (IsIdle())
        return false;
    // Walking somewhere for a command counts as the command only once the
    // command shows (a hidden walk in front of it).
    if (GetCurrentActionIDForUI() == Symbol(ACTION_WALKTO))
        return false;
    // Tests the real current id, not the one shown, so ACTION_WALKTO_AVOID is insignificant even
    // when it is hidden in front of a command.
    return GetZebActionID() != Symbol(ACTION_WALKTO_AVOID);
}

bool ZebObject::IsBusy() const
{
    if (DoingSignificantAction())
        return true;
    // A supporter is as busy as the person it supports, and the answer is final: whoever else
    // interacts with it is not considered. Asking the other person for DoingSignificantAction, not
    // IsBusy, keeps two people who refer to each other from recursing.
    if (IsDoingSupportAction()) {
        const ZebObject* supported = QueriesSupportedPerson(*this);
        return supported && supported->DoingSignificantAction();
    }
    const ZebObject* other = QueriesPersonInteractingWith(*this);
    return other && other->DoingSignificantAction();
}

bool ZebObject::IsPerformingUsefulAction() const
{
    const Action* action = GetAction();
    if (!action || action->HasFlag(Action::Idle))
        return false;
    // The length functions take a mutable person; they only read it here.
    ZebObject* self = const_cast<ZebObject*>(this);
    // Integer division drops short actions: a length of 999 gives 0 and false, 1000 gives 1 and
    // true.
    return GetLengthOfAction(self, action, GetZebActionArg1(), nullptr) / 1000 > 0;
}

bool ZebObject::IsLearning() const
{
    const Action* action = GetAction();
    const ZebRecord* record = GetZebRecord();
    // An action that teaches nothing has to leave here, or its empty learning symbol would equal
    // the empty career of a person without one.
    if (!action || !record || int(action->GetLearning()) == 0)
        return false;
    const Symbol career = record->GetCareerID();
    return action->GetLearning() == career && !record->IsCareerMaxed(career);
}

bool ZebObject::IsValidBackgroundAction(const Action* action)
{
    return action && (action->IsType(Symbol(ACTION_GOTOWORK)) || action->IsType(Symbol(ACTION_GOTO_WORLD_RECORD_CENTER)) ||
                      action->IsType(Symbol(ACTION_GOFORDRIVE)));
}

// Looks at every entry, waiting ones included, and skips entries that are null or have no action.
bool ZebObject::IsActionInQueue(const Symbol& type) const
{
    for (const std::shared_ptr<ActionData>& entry : m_ActionQueue) {
        if (entry && entry->m_Action && entry->m_Action->IsType(type))
            return true;
    }
    return false;
}

bool ZebObject::IsObjectInActionQueue(const IMapObject* object) const
{
    if (!object)
        return false;
    for (const std::shared_ptr<ActionData>& entry : m_ActionQueue) {
        if (entry && entry->m_Arg1 && static_cast<const IMapObject*>(entry->m_Arg1.get()) == object)
            return true;
    }
    return false;
}

// An active person without an action gives the empty symbol, while an inactive one falls back to
// ACTION_IDLE. Saved entries with an empty id are passed over, so saved ids 0, 0, X give X.
Symbol ZebObject::GetCurrentActionID() const
{
    if (m_Active)
        return GetZebActionID();
    // A person outside the scene keeps its queue only in its record.
    const ZebRecord* record = GetZebRecord();
    const serialization::Object persistence = record ? record->GetZebPersistence() : serialization::Object();
    if (persistence.IsValid()) {
        const serialization::Array queue = persistence.GetArray("action_queue");
        for (int index = 0; index < queue.Size(); ++index) {
            const Symbol id = queue.GetObject(index).Get<Symbol>("actionID", Symbol());
            if (int(id) != 0)
                return id;
        }
    }
    return Symbol(ACTION_IDLE);
}

Symbol ZebObject::GetCurrentActionIDForUI() const
{
    if (IsPerformingHiddenAction()) {
        const ActionData* waiting = m_ActionQueue[1].get();
        if (waiting && waiting->m_Action)
            return waiting->m_Action->GetID();
    }
    // Also reached when the waiting entry has no action; the hidden action's own id is then
    // reported.
    return GetZebActionID();
}

const Action* ZebObject::GetActionForDisplay(int depth) const
{
    // The depth limit ends mutual references. If A and B interact with each other and neither does
    // anything significant, A at depth 0 asks B at 1, which asks A at 2, and A then answers from
    // its own queue.
    if (depth < 2) {
        if (m_ShellAction)
            return m_ShellAction->m_Action;
        const bool support = IsDoingSupportAction();
        // A supporter takes this path even when its own action is significant. The supported
        // person is preferred, and the one interacting with this person is asked only if there is
        // none.
        if (!DoingSignificantAction() || support) {
            const ZebObject* supported = support ? QueriesSupportedPerson(*this) : nullptr;
            if (supported)
                return supported->GetActionForDisplay(depth + 1);
            if (const ZebObject* other = QueriesPersonInteractingWith(*this))
                return other->GetActionForDisplay(depth + 1);
        }
    }
    if (IsPerformingHiddenAction() && m_ActionQueue[1]->m_Action)
        return m_ActionQueue[1]->m_Action;
    // The factory's definition for the id is preferred; the queue's own action object serves when
    // there is no factory or it returns nothing.
    const ActionFactory* factory = ActionFactory::GetInstance();
    const Action* shown = factory ? factory->GetAction(GetZebActionID()) : nullptr;
    return shown ? shown : GetAction();
}

IZebObject* ZebObject::GetActionAssociatedZeb() const
{
    const ActionData* entry = GetCurrentActionData();
    if (!entry)
        return nullptr;
    // A target person wins over the one named by m_Arg4 and is returned whether active or not; the
    // named one must be active.
    if (ZebObject* target = GetZebActionArg1ZebObject())
        return target;
    if (!m_Scene || int(entry->m_Arg4) == 0)
        return nullptr;
    IZebObject* named = m_Scene->GetZeb(entry->m_Arg4);
    return named && named->IsActive() ? named : nullptr;
}

MapObject* ZebObject::GetSwapArgMapObject() const
{
    const ActionData* entry = GetCurrentActionData();
    if (!entry || !m_Scene)
        return nullptr;
    // A positive save id is tried first. If the scene finds no such object, the search goes on to
    // the person named by m_Arg4.
    if (entry->m_Arg6 > 0) {
        if (MapObject* object = m_Scene->FindObjectBySaveID(entry->m_Arg6, false))
            return object;
    }
    if (int(entry->m_Arg4) == 0)
        return nullptr;
    IZebObject* named = m_Scene->GetZeb(entry->m_Arg4);
    // IZebObject is converted to MapObject by a checked cast, which gives null if the person is no
    // MapObject.
    return named && named->IsActive() ? dynamic_cast<MapObject*>(named) : nullptr;
}

MapObject* ZebObject::GetMapObjectForQuality() const
{
    MapObject* target = GetZebActionArg1();
    // A person as target is passed over in favour of the swap argument, which may itself resolve
    // to a person through m_Arg4.
    if (target && !target->HasObjectFlag(ObjectZeb))
        return target;
    return GetSwapArgMapObject();
}

int ZebObject::GetActionArgQuality() const
{
    const MapObject* object = GetMapObjectForQuality();
    const IObjectType* type = object ? object->GetObjectType() : nullptr;
    // Quality 1 stands in when there is no object or the object has no type, so callers get a
    // number in every case.
    return type ? type->GetQuality() : 1;
}

ZebObject* ZebObject::GetSerializedActionArg1Zeb() const
{
    const serialization::Object first = QueriesFirstSavedEntry(GetZebRecord());
    // The saved entry holds only an id, so a scene is needed to turn it into an object, even for a
    // person who is not active.
    if (!first.IsValid() || !m_Scene)
        return nullptr;
    const int32_t saveId = first.Get<int32_t>("obj_id", 0);
    MapObject* found = m_Scene->FindObjectBySaveID(saveId, false);
    return found ? found->ToZebObject() : nullptr;
}

} // namespace qf::app
